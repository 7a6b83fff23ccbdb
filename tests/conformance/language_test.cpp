// The program in each of its languages, on every backend: its string table speaks the
// language, every text of its dialogs fits its control in the dialog's font, and the three
// lines of the board fit the window in the font that draws them, as the game formats them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/conformance/driver.h"

namespace {

using conformance::TheDriver;

constexpr uint32_t kRescueMilliseconds = 20000;
// The game window's client area, and where its lines start (ui/layout.h).
constexpr int32_t kWindowWidth = 630;
constexpr int32_t kWindowHeight = 520;
constexpr int32_t kScoreLineLeft = 460;
constexpr int32_t kRecordLineLeft = 30;

// The texts of the string table that the game loads.
constexpr uint32_t kStrings[]
    = { IDS_MESSAGE_CAPTION, IDS_CONFIRM_EXIT, IDS_CONFIRM_REPLAY, IDS_LEVEL_UP, IDS_GAME_OVER_RESTART, IDS_KEEP_LEVEL,
          IDS_EMPTY_NAME, IDS_SCORE_LINE, IDS_LEVEL_LINE, IDS_RECORD_LINE, IDS_NO_RECORD_LINE, IDS_NAME_SHORTENED };

std::string Narrow(std::u16string_view text)
{
    std::string narrow;
    for (char16_t unit : text)
        narrow.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return narrow;
}

// The game's formatting of its lines, for what they need: %s and %d in turn.
std::u16string Format(std::u16string_view format, std::u16string_view name, int32_t number)
{
    std::u16string line;
    for (size_t index = 0; index < format.size(); ++index) {
        if (format[index] == u'%' && index + 1 < format.size()) {
            const char16_t directive = format[++index];
            if (directive == u's') {
                line += name;
                continue;
            }
            if (directive == u'd') {
                for (char digit : std::to_string(number))
                    line.push_back(static_cast<char16_t>(digit));
                continue;
            }
        }
        line.push_back(format[index]);
    }
    return line;
}

class Probe : public CDialog {
public:
    using CDialog::CDialog;
};

// Restores the original language whatever a test did, so that the tests after it see the
// original templates.
class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override { TheDriver().UseLanguage(""); }

    intptr_t RunMain(CDialog& main)
    {
        AfxGetApp()->m_pMainWnd = &main;
        TheDriver().ArmRescue(kRescueMilliseconds);
        intptr_t result = main.DoModal();
        EXPECT_FALSE(TheDriver().DisarmRescue()) << "the steps lost their way";
        AfxGetApp()->m_pMainWnd = nullptr;
        return result;
    }
};

TEST_F(LanguageTest, TheStringTableSpeaksEachLanguage)
{
    const std::vector<std::string> languages = TheDriver().Languages();
    ASSERT_GE(languages.size(), 2u) << "the original and at least one translation";
    EXPECT_EQ(languages.front(), "");
    std::u16string originalQuestion;
    for (const std::string& language : languages) {
        SCOPED_TRACE("language " + language);
        TheDriver().UseLanguage(language);
        EXPECT_EQ(Narrow(AfxLoadString(IDS_LANGUAGE)), language.empty() ? "zh_CN" : language);
        for (uint32_t id : kStrings)
            EXPECT_FALSE(AfxLoadString(id).empty()) << "string " << id;
        // Another language asks its questions in its own words.
        if (language.empty())
            originalQuestion = AfxLoadString(IDS_CONFIRM_EXIT);
        else
            EXPECT_NE(AfxLoadString(IDS_CONFIRM_EXIT), originalQuestion);
    }
}

TEST_F(LanguageTest, EveryTextOfTheDialogsFitsItsControl)
{
    size_t measured = 0;
    for (const std::string& language : TheDriver().Languages()) {
        TheDriver().UseLanguage(language);
        Probe main(IDD_MAIN);
        for (uint32_t templateId : { IDD_ABOUTBOX, IDD_USERINFO }) {
            auto dialog = std::make_shared<Probe>(templateId);
            TheDriver().ThenModal([dialog] { dialog->DoModal(); });
            TheDriver().Then([dialog, language, templateId, &measured] {
                for (const conformance::ControlFit& fit : TheDriver().MeasureControls(*dialog)) {
                    ++measured;
                    EXPECT_LE(fit.needed.cx, fit.room.cx)
                        << "language " << language << ", dialog " << templateId << ", control " << fit.id << " \""
                        << Narrow(fit.text) << "\" is too wide";
                    EXPECT_LE(fit.needed.cy, fit.room.cy)
                        << "language " << language << ", dialog " << templateId << ", control " << fit.id << " \""
                        << Narrow(fit.text) << "\" is too tall";
                }
                dialog->EndDialog(win::IDOK);
            });
        }
        TheDriver().Then([&main] { main.EndDialog(win::IDOK); });
        RunMain(main);
    }
    EXPECT_GT(measured, 0u) << "no control of the dialogs was measured";
}

TEST_F(LanguageTest, TheBoardsLinesFitTheWindow)
{
    for (const std::string& language : TheDriver().Languages()) {
        SCOPED_TRACE("language " + language);
        TheDriver().UseLanguage(language);
        Probe main(IDD_MAIN);
        TheDriver().Then([&main] {
            main.SetWindowPos(nullptr, 0, 0, kWindowWidth, kWindowHeight, win::SWP_NOZORDER | win::SWP_NOMOVE);
            CRect client;
            main.GetClientRect(&client);
            // The lines are drawn in the system font of a memory context, as DrawBoard draws them.
            CDC dc;
            ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
            auto width = [&dc](std::u16string_view text) { return dc.GetTextExtent(text).cx; };
            const int32_t beside = client.Width() - kScoreLineLeft;
            const int32_t above = client.Width() - kRecordLineLeft;
            // A score of five digits, the highest level.
            EXPECT_LE(width(Format(AfxLoadString(IDS_SCORE_LINE), u"", 99999)), beside);
            EXPECT_LE(width(Format(AfxLoadString(IDS_LEVEL_LINE), u"", 4)), beside);
            EXPECT_LE(width(AfxLoadString(IDS_NO_RECORD_LINE)), above);
            // The record line shortens a long name to fit, never its words: they fit with the
            // largest score and the shortened name's mark alone, and a name of the length
            // most have, with a five-digit score, fits whole.
            EXPECT_LE(
                width(Format(AfxLoadString(IDS_RECORD_LINE), AfxLoadString(IDS_NAME_SHORTENED), 2147483647)), above);
            EXPECT_LE(width(Format(AfxLoadString(IDS_RECORD_LINE), u"Tester Tester", 99999)), above);
            main.EndDialog(win::IDOK);
        });
        RunMain(main);
    }
}

} // namespace
