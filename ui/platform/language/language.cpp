// The choice of a language from the player's preferences, and gettext's reading of them
// from a POSIX environment.
#include "ui/platform/language/language.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace portable {

namespace {

// A preference taken apart: its language in lower case, its script in title case and its
// region in upper case, each empty when it has none.
struct LanguageName {
    std::string language;
    std::string script;
    std::string region;
};

std::string Lower(std::string_view text)
{
    std::string result(text);
    for (char& character : result)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return result;
}

std::string Upper(std::string_view text)
{
    std::string result(text);
    for (char& character : result)
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    return result;
}

bool IsAlphabetic(std::string_view text)
{
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

bool IsNumeric(std::string_view text)
{
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A POSIX locale name loses its codeset (.UTF-8) and modifier (@euro); then the language,
// an optional script of four letters and an optional region of two letters or three digits
// follow one another, joined by '_' or '-'. Anything else is no language.
std::optional<LanguageName> ParseName(std::string_view name)
{
    name = name.substr(0, name.find_first_of(".@"));
    LanguageName parsed;
    size_t position = 0;
    int part = 0;
    while (position <= name.size()) {
        size_t end = name.find_first_of("_-", position);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view piece = name.substr(position, end - position);
        if (part == 0) {
            if (!IsAlphabetic(piece) || piece.size() < 1 || piece.size() > 8)
                return std::nullopt;
            parsed.language = Lower(piece);
        } else if (piece.size() == 4 && IsAlphabetic(piece) && parsed.script.empty() && parsed.region.empty()) {
            parsed.script = Upper(piece.substr(0, 1)) + Lower(piece.substr(1));
        } else if (((piece.size() == 2 && IsAlphabetic(piece)) || (piece.size() == 3 && IsNumeric(piece)))
            && parsed.region.empty()) {
            parsed.region = Upper(piece);
        }
        // Other subtags (variants, extensions) change nothing here.
        ++part;
        position = end + 1;
    }
    return parsed;
}

bool IsTraditionalChinese(const LanguageName& name)
{
    if (name.script == "Hant")
        return true;
    if (!name.script.empty())
        return false;
    return name.region == "TW" || name.region == "HK" || name.region == "MO";
}

} // namespace

std::string ChooseLanguage(
    std::span<const std::string> preferences, const std::function<bool(std::string_view catalog)>& hasCatalog)
{
    for (const std::string& preference : preferences) {
        const std::optional<LanguageName> name = ParseName(preference);
        if (!name)
            continue;
        // The C locale's messages are the original texts.
        if (name->language == "c" || name->language == "posix")
            return {};
        std::vector<std::string> candidates;
        if (name->language == "zh") {
            if (!IsTraditionalChinese(*name))
                return {};
            // Traditional characters in a region of simplified ones take Taiwan's.
            if (!name->region.empty() && name->region != "CN" && name->region != "SG")
                candidates.push_back("zh_" + name->region);
            candidates.push_back("zh_TW");
        } else {
            if (!name->region.empty())
                candidates.push_back(name->language + "_" + name->region);
            candidates.push_back(name->language);
        }
        for (const std::string& candidate : candidates) {
            if (hasCatalog(candidate))
                return candidate;
        }
    }
    return {};
}

std::vector<std::string> PosixLanguagePreferences(const std::function<const char*(const char* name)>& variable)
{
    auto value = [&variable](const char* name) {
        const char* text = variable(name);
        return text != nullptr ? std::string_view(text) : std::string_view();
    };
    std::string_view locale;
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        locale = value(name);
        if (!locale.empty())
            break;
    }
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return {};
    std::vector<std::string> preferences;
    const std::string_view languages = value("LANGUAGE");
    if (languages.empty()) {
        preferences.emplace_back(locale);
        return preferences;
    }
    size_t position = 0;
    while (position <= languages.size()) {
        size_t end = languages.find(':', position);
        if (end == std::string_view::npos)
            end = languages.size();
        if (end > position)
            preferences.emplace_back(languages.substr(position, end - position));
        position = end + 1;
    }
    return preferences;
}

} // namespace portable
