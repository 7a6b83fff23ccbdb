// The high-score record: when a name is asked for, the name dialog, what reaches the
// key file, records read back from files that hold good, odd or broken values, and games
// that run at the same time as others.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <source_location>
#include <sstream>

#include "tests/support/lock_faults.h"
#include "tests/support/mutex_holder.h"
#include "ui/format.h"
#include "window_test_support.h"

using namespace window_test;
using headless::DialogDriver;
using headless::ExpectDialog;
using headless::ExpectMessageBox;
using headless::WindowDriver;

namespace {

const std::string kGroup = "[HKEY_LOCAL_MACHINE\\Software\\Ulvetta\\Kolvane\\TopUser]\n";

class RecordTest : public WindowTest {
protected:
    void WriteRegistryFile(const std::string& contents)
    {
        std::filesystem::create_directories(RegistryFile().parent_path());
        std::ofstream(RegistryFile(), std::ios::binary) << contents;
    }

    std::filesystem::path LockFile() const { return m_dataHome / "kolvane" / "Ulvetta.Kolvane.TopUser.lock"; }

    std::string RegistryText()
    {
        std::ifstream file(RegistryFile(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Ends a game whose final score is score: the board full but for (0, 0), one move.
    static void EndGame(CKolvaneDlg& window, WindowDriver& driver, int32_t score,
        std::source_location caller = std::source_location::current())
    {
        CallerTrace trace(caller);
        FillWithoutLines(window.m_game.m_board);
        window.m_game.m_board[CellIndex(0, 0)] = 0;
        window.m_game.m_score = 0;
        window.m_game.AddScore(score);
        window.m_shownLevel = window.m_game.m_level;
        Click(driver, CellCentre(1, 0));
        Click(driver, CellCentre(0, 0));
        driver.AdvanceTime(1000);
        ASSERT_EQ(window.m_game.m_gameOver, 1);
    }

    // The restart question at the end, declined, so that the game stays over.
    static void DeclineRestart() { ExpectMessageBox(win::IDCANCEL, u"" TEXT_GAME_OVER_RESTART); }

    // The name dialog, answered with name.
    static void EnterName(std::u16string name)
    {
        ExpectDialog(IDD_USERINFO, [name](DialogDriver& dialog) {
            dialog.TypeText(IDC_NAME, name);
            dialog.PressButton(win::IDOK);
        });
    }
};

std::u16string NameOf(const TopUserRecord& record)
{
    return std::u16string(record.userName, BoundedLength(record.userName, kNameUnits));
}

} // namespace

TEST_F(RecordTest, NameIsAskedOnlyForAScoreAboveTheRecord)
{
    struct Case {
        const char* name;
        std::string file;
        int32_t finalScore;
        bool asked;
    };
    const Case cases[] = {
        { "no record, score 0", "", 0, false },
        { "no record, score 1", "", 1, true },
        { "equal to the record", kGroup + "username=expand_sz:Ann\nScores=dword:000004b0\n", 1200, false },
        { "one more than the record", kGroup + "username=expand_sz:Ann\nScores=dword:000004b0\n", 1201, true },
        { "a negative record", kGroup + "Scores=dword:fffffffb\n", 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dataHome / "kolvane");
        if (!c.file.empty())
            WriteRegistryFile(c.file);
        headless::ResetDesktop([](const std::string& message) { ADD_FAILURE() << message; });
        if (c.asked)
            ExpectDialog(IDD_USERINFO, [](DialogDriver& dialog) { dialog.PressEscape(); });
        DeclineRestart();
        RunWindow([&c](CKolvaneDlg& window, WindowDriver& driver) { EndGame(window, driver, c.finalScore); });
    }
}

TEST_F(RecordTest, EmptyNameIsRefusedThenANameIsStored)
{
    WriteRegistryFile("[Other]\nkept=sz:yes\n" + kGroup + "username=expand_sz:Somebody Long\nScores=dword:00000064\n");
    ExpectDialog(IDD_USERINFO, [](DialogDriver& dialog) {
        EXPECT_EQ(dialog.FocusedControl(), win::IDOK);
        EXPECT_EQ(dialog.TextLimit(IDC_NAME), 32);
        EXPECT_EQ(dialog.Caption(), u"" TEXT_USERINFO_CAPTION);
        dialog.PressButton(win::IDOK); // with the field empty
        EXPECT_EQ(headless::PendingExpectations(), 1U) << "the empty-name box was not shown";
        EXPECT_TRUE(dialog.IsOpen());
        dialog.TypeText(IDC_NAME, u"小明");
        dialog.PressEnter(); // the focus is back on OK
    });
    ExpectMessageBox(win::IDOK, u"" TEXT_EMPTY_NAME);
    DeclineRestart();
    RunWindow([this](CKolvaneDlg& window, WindowDriver& driver) {
        EXPECT_EQ(window.m_topUser.score, 100);
        EndGame(window, driver, 850);
        EXPECT_EQ(NameOf(window.m_topUser), u"小明");
        EXPECT_EQ(window.m_topUser.score, 850);
        std::string text = RegistryText();
        EXPECT_NE(text.find("username=expand_sz:小明\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Scores=dword:00000352\n"), std::string::npos) << text;
        EXPECT_NE(text.find("kept=sz:yes"), std::string::npos) << text;
    });
    const auto& shown = headless::Transcript();
    ASSERT_GE(shown.size(), 2U);
    EXPECT_EQ(shown[0].kind, headless::ShownBox::Kind::Dialog);
    EXPECT_EQ(shown[0].answer, win::IDOK);
    // The empty-name box belongs to the name dialog.
    EXPECT_EQ(shown[1].text, u"" TEXT_EMPTY_NAME);
    EXPECT_EQ(shown[1].type, win::MB_OK);
    EXPECT_EQ(shown[1].ownerTemplate, static_cast<uint32_t>(IDD_USERINFO));
    EXPECT_EQ(shown[1].caption, u"" TEXT_MESSAGE_CAPTION);

    // The next run reads the new record back, the shorter name whole.
    RunWindow([](CKolvaneDlg& window, WindowDriver&) {
        EXPECT_EQ(NameOf(window.m_topUser), u"小明");
        EXPECT_EQ(window.m_topUser.score, 850);
    });
}

TEST_F(RecordTest, EscapeOrCloseKeepTheOldRecord)
{
    const std::string file = kGroup + "username=expand_sz:Ann\nScores=dword:0000000a\n";
    for (bool useClose : { false, true }) {
        SCOPED_TRACE(useClose);
        WriteRegistryFile(file);
        headless::ResetDesktop([](const std::string& message) { ADD_FAILURE() << message; });
        ExpectDialog(IDD_USERINFO, [useClose](DialogDriver& dialog) {
            dialog.TypeText(IDC_NAME, u"Bob");
            if (useClose)
                dialog.Close();
            else
                dialog.PressEscape();
        });
        DeclineRestart();
        RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
            EndGame(window, driver, 500);
            EXPECT_EQ(NameOf(window.m_topUser), u"Ann");
            EXPECT_EQ(window.m_topUser.score, 10);
        });
        EXPECT_EQ(RegistryText(), file);
    }
}

TEST_F(RecordTest, NameFieldTakesAtMost32UnitsAndBlanks)
{
    ExpectDialog(IDD_USERINFO, [](DialogDriver& dialog) {
        dialog.TypeText(IDC_NAME, std::u16string(40, u'长'));
        EXPECT_EQ(dialog.ControlText(IDC_NAME).size(), 32U);
        dialog.PressButton(win::IDOK);
    });
    DeclineRestart();
    ExpectDialog(IDD_USERINFO, [](DialogDriver& dialog) {
        dialog.TypeText(IDC_NAME, u"   ");
        dialog.PressButton(win::IDOK);
    });
    DeclineRestart();
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        EndGame(window, driver, 40);
        EXPECT_EQ(NameOf(window.m_topUser), std::u16string(32, u'长'));
        // Replay after the game; a better score replaces the record with a name of blanks.
        driver.Click(510, 150);
        EndGame(window, driver, 41);
        EXPECT_EQ(NameOf(window.m_topUser), u"   ");
        EXPECT_EQ(window.m_topUser.score, 41);
    });
}

TEST_F(RecordTest, HotKeyWorksWhileTheNameDialogIsOpen)
{
    CKolvaneDlg* game = nullptr;
    ExpectDialog(IDD_USERINFO, [&game](DialogDriver& dialog) {
        dialog.PressHotKey();
        EXPECT_EQ(game->m_photoMode, 1);
        dialog.PressEscape();
    });
    DeclineRestart();
    RunWindow([&game](CKolvaneDlg& window, WindowDriver& driver) {
        game = &window;
        EndGame(window, driver, 5);
    });
}

TEST_F(RecordTest, ARecordThatCannotBeWrittenStaysInMemory)
{
    // A plain file where the record's folder should be: nothing can be written below it.
    std::ofstream(m_dataHome / "kolvane") << "not a folder";
    ExpectDialog(IDD_USERINFO, [](DialogDriver& dialog) {
        dialog.TypeText(IDC_NAME, u"Eve");
        dialog.PressButton(win::IDOK);
    });
    DeclineRestart();
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        EndGame(window, driver, 77);
        EXPECT_EQ(NameOf(window.m_topUser), u"Eve");
        EXPECT_EQ(window.m_topUser.score, 77);
    });
    RunWindow([](CKolvaneDlg& window, WindowDriver&) { EXPECT_EQ(window.m_topUser.score, 0); });
}

TEST_F(RecordTest, RecordsReadFromOddFiles)
{
    struct Case {
        const char* name;
        std::string contents;
        std::u16string userName;
        int32_t score;
    };
    const std::string sixtyFour(64, 'x');
    const Case cases[] = {
        { "no file", "", u"", 0 },
        { "empty file", "\n", u"", 0 },
        { "a record", kGroup + "username=expand_sz:阿强\nScores=dword:00000bb8\n", u"阿强", 3000 },
        { "a plain string name", kGroup + "username=sz:Ann\nScores=dword:00000001\n", u"Ann", 1 },
        { "a score and no name", kGroup + "Scores=dword:00000063\n", u"", 99 },
        { "a negative score", kGroup + "username=expand_sz:Ann\nScores=dword:fffffffb\n", u"Ann", -5 },
        { "truncated", kGroup + "username=expand_sz:An", u"An", 0 },
        { "cut inside the group", "[HKEY_LOCAL_MACHINE\\Software\\Ulv", u"", 0 },
        { "garbage", std::string("\x01\x02\xff\xfe garbage [[[ ===\n", 22), u"", 0 },
        { "a name of 64 units", kGroup + "username=sz:" + sixtyFour + "\nScores=dword:00000002\n", u"", 2 },
        { "a name of 63 units", kGroup + "username=sz:" + sixtyFour.substr(1) + "\n", std::u16string(63, u'x'), 0 },
        { "a score of the wrong type", kGroup + "username=sz:Ann\nScores=sz:1234\n", u"Ann", 0 },
        { "a score of 2 bytes", kGroup + "Scores=sz:\n", u"", 0 },
        { "a malformed number", kGroup + "Scores=dword:12zz\n", u"", 0 },
        { "an unknown type", kGroup + "Scores=qword:0000000000000001\n", u"", 0 },
        { "another key only", "[HKEY_LOCAL_MACHINE\\Software\\Other]\nScores=dword:00000005\n", u"", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dataHome / "kolvane");
        if (!c.contents.empty())
            WriteRegistryFile(c.contents);
        RunWindow([&c](CKolvaneDlg& window, WindowDriver&) {
            EXPECT_LT(BoundedLength(window.m_topUser.userName, kNameUnits), kNameUnits);
            EXPECT_EQ(NameOf(window.m_topUser), c.userName);
            EXPECT_EQ(window.m_topUser.score, c.score);
        });
    }
}

TEST_F(RecordTest, InvalidTextInTheFileNeverBreaksTheRecord)
{
    WriteRegistryFile(kGroup
        + "username=expand_sz:A\xff\xfe"
          "B\nScores=dword:00000010\n");
    RunWindow([](CKolvaneDlg& window, WindowDriver&) {
        EXPECT_LT(BoundedLength(window.m_topUser.userName, kNameUnits), kNameUnits);
        EXPECT_EQ(window.m_topUser.score, 16);
    });
}

// Stores an editor or a slip may leave behind: the game starts with what it can read,
// a new record is stored, and nothing the store held is lost: a store that could not be
// read, or whose record could not be, lies whole beside the new file, and a readable one
// keeps its other lines.
TEST_F(RecordTest, OddStoresStartNormallyAndLoseNothing)
{
    struct Case {
        const char* name;
        std::string contents;
        int32_t scoreAtStart;
        bool keptAside;
        bool readable; // its other lines go on in the new file
    };
    const std::string record = kGroup + "username=expand_sz:Ann\nScores=dword:00000064\n";
    const Case cases[] = {
        { "a byte-order mark", "\xEF\xBB\xBF# mine\n" + record, 100, false, true },
        { "a stray line", record + "oops\n", 0, true, false },
        { "a missing bracket", "[HKEY_LOCAL_MACHINE\\Software\\Ulvetta\\Kolvane\\TopUser\n# mine\n", 0, true, false },
        { "values of the wrong types", "# mine\n" + kGroup + "username=dword:00000001\nScores=sz:100\n", 0, true,
            true },
        { "a malformed score", "# mine\n" + kGroup + "username=sz:Ann\nScores=dword:1f4\n", 0, true, true },
        { "a huge value", kGroup + "username=sz:" + std::string(2 << 20, 'x') + "\n", 0, true, false },
        { "a huge value that fits the file", "# mine\n" + kGroup + "username=sz:" + std::string(4000, 'x') + "\n", 0,
            false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dataHome / "kolvane");
        WriteRegistryFile(c.contents);
        headless::ResetDesktop([](const std::string& message) { ADD_FAILURE() << message; });
        ExpectDialog(IDD_USERINFO, [](DialogDriver& dialog) {
            dialog.TypeText(IDC_NAME, u"小明");
            dialog.PressButton(win::IDOK);
        });
        DeclineRestart();
        RunWindow([&c](CKolvaneDlg& window, WindowDriver& driver) {
            EXPECT_EQ(window.m_topUser.score, c.scoreAtStart);
            EndGame(window, driver, 5000);
        });
        RunWindow([](CKolvaneDlg& window, WindowDriver&) {
            EXPECT_EQ(NameOf(window.m_topUser), u"小明");
            EXPECT_EQ(window.m_topUser.score, 5000);
        });
        // Beside the file: what was kept aside, and the record's lock file, which is empty.
        std::vector<std::filesystem::path> beside;
        for (const auto& entry : std::filesystem::directory_iterator(m_dataHome / "kolvane")) {
            if (entry.path() == LockFile())
                EXPECT_EQ(std::filesystem::file_size(entry.path()), 0U);
            else if (entry.path().filename() != "registry.ini")
                beside.push_back(entry.path());
        }
        if (c.keptAside) {
            ASSERT_EQ(beside.size(), 1U);
            std::ifstream kept(beside[0], std::ios::binary);
            std::stringstream text;
            text << kept.rdbuf();
            EXPECT_EQ(text.str(), c.contents) << "kept whole";
        } else {
            EXPECT_TRUE(beside.empty());
        }
        // A file that could be read keeps its other lines in the new one too.
        if (c.readable && c.contents.find("# mine\n") != std::string::npos) {
            EXPECT_NE(RegistryText().find("# mine\n"), std::string::npos) << "the rest of the file stays";
        }
    }
}

// Two games run at once, as in two windows or two tabs, both started against a record of
// -5: each ends above the -5 it read and asks for a name, but whichever order they end in,
// the better record stays, and the game that ends last shows it.
TEST_F(RecordTest, TwoGamesAtOnceKeepTheBetterRecord)
{
    struct Case {
        const char* name;
        int32_t firstScore;
        std::u16string firstName;
        int32_t secondScore;
        std::u16string secondName;
        int32_t keptScore;
        std::u16string keptName;
    };
    const Case cases[] = {
        { "the better game ends first", 3000, u"乙", 600, u"甲", 3000, u"乙" },
        { "the better game ends last", 600, u"甲", 3000, u"乙", 3000, u"乙" },
        { "equal scores: the first stays", 600, u"乙", 600, u"甲", 600, u"乙" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dataHome / "kolvane");
        WriteRegistryFile(kGroup + "Scores=dword:fffffffb\n");
        headless::ResetDesktop([](const std::string& message) { ADD_FAILURE() << message; });
        CKolvaneDlg first;
        CKolvaneDlg second;
        ASSERT_EQ(first.m_topUser.score, -5);
        ASSERT_EQ(second.m_topUser.score, -5);

        EnterName(c.firstName);
        DeclineRestart();
        RunWindow(first, [&c](CKolvaneDlg& window, WindowDriver& driver) { EndGame(window, driver, c.firstScore); });
        EnterName(c.secondName);
        DeclineRestart();
        RunWindow(second, [&c](CKolvaneDlg& window, WindowDriver& driver) {
            EndGame(window, driver, c.secondScore);
            EXPECT_EQ(NameOf(window.m_topUser), c.keptName) << "the record line shows the stored record";
            EXPECT_EQ(window.m_topUser.score, c.keptScore);
        });
        EXPECT_EQ(headless::Transcript().size(), 4U) << "a name dialog and the restart question each";
        RunWindow([&c](CKolvaneDlg& window, WindowDriver&) {
            EXPECT_EQ(NameOf(window.m_topUser), c.keptName);
            EXPECT_EQ(window.m_topUser.score, c.keptScore);
        });
    }
}

// Another game stores a record while this one runs, and the window hears of it as the page
// hears of another tab (WM_SETTINGCHANGE without a section): a better record shows at once;
// a lower one, or a change of another key, changes nothing.
TEST_F(RecordTest, ABetterRecordStoredElsewhereShowsAtOnce)
{
    struct Case {
        const char* name;
        std::string stored;
        const char16_t* section;
        std::u16string shownName;
        int32_t shownScore;
    };
    const std::string better = kGroup + "username=expand_sz:丙\nScores=dword:77359400\n";
    const Case cases[] = {
        { "a better record", better, nullptr, u"丙", 2000000000 },
        { "a better record, its key named", better, u"Software\\Ulvetta\\Kolvane\\TopUser", u"丙", 2000000000 },
        { "a lower record", kGroup + "username=expand_sz:丁\nScores=dword:00000005\n", nullptr, u"Ann", 100 },
        { "another key's change", better, u"Environment", u"Ann", 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRegistryFile(kGroup + "username=expand_sz:Ann\nScores=dword:00000064\n");
        RunWindow([this, &c](CKolvaneDlg& window, WindowDriver& driver) {
            WriteRegistryFile(c.stored);
            const int frames = driver.FrameCount();
            portable::SendSettingChange(c.section);
            EXPECT_EQ(NameOf(window.m_topUser), c.shownName);
            EXPECT_EQ(window.m_topUser.score, c.shownScore);
            EXPECT_EQ(driver.FrameCount() > frames, c.shownScore != 100) << "drawn again when it changed";
        });
    }
}

// Another game holds the record's lock, in a process of its own: a new record waits for it
// at most two seconds. Let go in time, the record is written; held on, it is not, one line
// on standard error says so, and the game shows its record for the rest of the run, as it
// does when the registry cannot be written.
TEST_F(RecordTest, ARecordWaitsForTheLockOfAnotherGame)
{
    struct Case {
        const char* name;
        int holdMilliseconds;
        bool written;
        std::string said;
    };
    const Case cases[] = {
        { "let go in time", 300, true, "" },
        { "held on", 60000, false, "kolvane: the new record was not stored: another game kept the record locked\n" },
    };
    const std::string before = kGroup + "username=expand_sz:Ann\nScores=dword:0000000a\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRegistryFile(before);
        kolvane_test::MutexHolder holder(u"Ulvetta.Kolvane.TopUser", c.holdMilliseconds);
        ASSERT_TRUE(holder.Holds());
        headless::ResetDesktop([](const std::string& message) { ADD_FAILURE() << message; });
        EnterName(u"Bob");
        DeclineRestart();
        testing::internal::CaptureStderr();
        RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
            EndGame(window, driver, 500);
            EXPECT_EQ(NameOf(window.m_topUser), u"Bob");
            EXPECT_EQ(window.m_topUser.score, 500);
        });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        holder.End();
        if (c.written) {
            EXPECT_NE(RegistryText().find("Scores=dword:000001f4\n"), std::string::npos) << RegistryText();
        } else {
            EXPECT_EQ(RegistryText(), before);
        }
    }
}

// The record's lock cannot be had at all: flock answers ENOLCK (a home folder on a network
// file system without locks), or the lock file cannot be made. The game then reads the
// record again, compares and writes without the lock, and says so in one line: a new
// record is stored, and a better one that another game stored meanwhile stays and shows.
TEST_F(RecordTest, ARecordIsStoredWhenTheLockCannotBeHad)
{
    struct Case {
        const char* name;
        bool lockFileAFolder; // else flock fails
        bool betterStoredMeanwhile;
    };
    const Case cases[] = {
        { "flock answers ENOLCK", false, false },
        { "the lock file cannot be made", true, false },
        { "flock answers ENOLCK, a better record stored meanwhile", false, true },
    };
    const std::string before = kGroup + "username=expand_sz:Ann\nScores=dword:0000000a\n";
    const std::string better = kGroup + "username=expand_sz:丙\nScores=dword:00002328\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dataHome / "kolvane");
        WriteRegistryFile(before);
        if (c.lockFileAFolder)
            std::filesystem::create_directories(LockFile());
        std::optional<kolvane_test::LockFailure> noLocks;
        if (!c.lockFileAFolder)
            noLocks.emplace(ENOLCK);
        headless::ResetDesktop([](const std::string& message) { ADD_FAILURE() << message; });
        EnterName(u"Bob");
        DeclineRestart();
        testing::internal::CaptureStderr();
        RunWindow([&](CKolvaneDlg& window, WindowDriver& driver) {
            if (c.betterStoredMeanwhile)
                WriteRegistryFile(better);
            EndGame(window, driver, 500);
            EXPECT_EQ(NameOf(window.m_topUser), c.betterStoredMeanwhile ? u"丙" : u"Bob");
            EXPECT_EQ(window.m_topUser.score, c.betterStoredMeanwhile ? 9000 : 500);
        });
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kolvane: the record's lock could not be taken: the new record is stored without it\n");
        EXPECT_EQ(RegistryText(),
            c.betterStoredMeanwhile ? better : kGroup + "username=expand_sz:Bob\nScores=dword:000001f4\n");
    }
}
