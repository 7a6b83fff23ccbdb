// The choice of a language, held to the table every platform's rules are held to, and the
// player's languages read from a POSIX environment as gettext reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ui/platform/language/language.h"

namespace {

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

struct Choice {
    std::vector<std::string> preferences;
    std::vector<std::string> catalogs;
    std::string chosen;
};

std::vector<Choice> ReadChoices()
{
    std::ifstream file(std::string(KOLVANE_SOURCE_DIR) + "/tests/ui/platform/language/choices.txt");
    std::vector<Choice> choices;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.front() == '#')
            continue;
        const size_t first = line.find('|');
        const size_t second = line.find('|', first + 1);
        Choice choice { Words(line.substr(0, first)), Words(line.substr(first + 1, second - first - 1)),
            Words(line.substr(second + 1)).at(0) };
        if (choice.preferences == std::vector<std::string> { "none" })
            choice.preferences.clear();
        if (choice.chosen == "original")
            choice.chosen.clear();
        choices.push_back(choice);
    }
    return choices;
}

TEST(ChooseLanguage, FollowsTheTableOfEveryPlatform)
{
    const std::vector<Choice> choices = ReadChoices();
    ASSERT_GT(choices.size(), 20u);
    for (const Choice& choice : choices) {
        std::string asked;
        for (const std::string& preference : choice.preferences)
            asked += preference + " ";
        const std::string chosen = portable::ChooseLanguage(choice.preferences, [&](std::string_view catalog) {
            return std::find(choice.catalogs.begin(), choice.catalogs.end(), catalog) != choice.catalogs.end();
        });
        EXPECT_EQ(chosen, choice.chosen) << "preferences: " << asked;
    }
}

// A catalog is looked for only as long as no earlier candidate was found.
TEST(ChooseLanguage, AsksForCandidatesInTurnAndStopsAtTheFirstFound)
{
    std::vector<std::string> asked;
    const std::vector<std::string> preferences { "de_AT.UTF-8", "en_GB", "fr" };
    const std::string chosen = portable::ChooseLanguage(preferences, [&](std::string_view catalog) {
        asked.emplace_back(catalog);
        return catalog == "en";
    });
    EXPECT_EQ(chosen, "en");
    EXPECT_EQ(asked, (std::vector<std::string> { "de_AT", "de", "en_GB", "en" }));
}

TEST(PosixLanguagePreferences, FollowGettextsRules)
{
    struct Case {
        std::map<std::string, std::string> environment;
        std::vector<std::string> preferences;
    };
    const Case cases[] = {
        { {}, {} },
        { { { "LANG", "C" } }, {} },
        { { { "LANG", "POSIX" }, { "LANGUAGE", "en" } }, {} },
        { { { "LANGUAGE", "en" } }, {} },
        { { { "LANG", "" }, { "LC_ALL", "" } }, {} },
        { { { "LANG", "C.UTF-8" } }, { "C.UTF-8" } },
        { { { "LANG", "C.UTF-8" }, { "LANGUAGE", "en" } }, { "en" } },
        { { { "LANG", "de_DE.UTF-8" } }, { "de_DE.UTF-8" } },
        { { { "LANG", "de_DE.UTF-8" }, { "LANGUAGE", "de:en" } }, { "de", "en" } },
        { { { "LANG", "de_DE.UTF-8" }, { "LANGUAGE", ":en::zh_TW:" } }, { "en", "zh_TW" } },
        { { { "LANG", "zh_CN.UTF-8" }, { "LC_MESSAGES", "en_GB.UTF-8" } }, { "en_GB.UTF-8" } },
        { { { "LC_ALL", "zh_TW.UTF-8" }, { "LC_MESSAGES", "en_US.UTF-8" }, { "LANG", "de_DE" } }, { "zh_TW.UTF-8" } },
        { { { "LC_ALL", "C" }, { "LANG", "en_US.UTF-8" }, { "LANGUAGE", "en" } }, {} },
        { { { "LC_MESSAGES", "" }, { "LANG", "en_US.UTF-8" } }, { "en_US.UTF-8" } },
    };
    for (const Case& entry : cases) {
        std::string described;
        for (const auto& [name, value] : entry.environment)
            described += name + "=" + value + " ";
        const std::vector<std::string> preferences = portable::PosixLanguagePreferences([&](const char* name) {
            auto found = entry.environment.find(name);
            return found != entry.environment.end() ? found->second.c_str() : nullptr;
        });
        EXPECT_EQ(preferences, entry.preferences) << described;
    }
}

} // namespace
