// Random events against the real game window: clicks on and off the board and on the
// buttons, moves of a ball, mouse moves, time, the hot key, every answer to every box and dialog, the
// window closed and started again, and new records stored; the window's and the game's
// invariants are checked after each event, and the record read back after each write
// and each start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "ui/format.h"
#include "ui/platform/unicode/utf.h"
#include "window_test_support.h"

using namespace window_test;
using headless::WindowDriver;

// Tens of thousands of events take seconds; the sanitizer build runs fewer. The long soak
// sets KOLVANE_SOAK_EVENTS.
#ifndef KOLVANE_SOAK_EVENTS
#define KOLVANE_SOAK_EVENTS 20000
#endif

namespace {

class SoakTest : public WindowTest { };

int SoakEvents()
{
    const char* configured = std::getenv("KOLVANE_SOAK_EVENTS");
    return configured != nullptr ? std::atoi(configured) : KOLVANE_SOAK_EVENTS;
}

// Events lean towards the board and the buttons, where things happen.
CPoint RandomPoint(std::mt19937& random)
{
    std::uniform_int_distribution<int> kind(0, 9);
    switch (kind(random)) {
    case 0:
        return { std::uniform_int_distribution<int32_t>(-20, 650)(random),
            std::uniform_int_distribution<int32_t>(-20, 510)(random) };
    case 1:
        return { std::uniform_int_distribution<int32_t>(478, 587)(random),
            std::uniform_int_distribution<int32_t>(118, 455)(random) };
    default:
        return CellCentre(
            std::uniform_int_distribution<int32_t>(0, 9)(random), std::uniform_int_distribution<int32_t>(0, 9)(random));
    }
}

// Names of every kind the field takes: blanks, Chinese, a pair of surrogates, the longest.
std::u16string RandomName(std::mt19937& random)
{
    static const std::u16string kNames[]
        = { u"小明", u"   ", u"Ann", u"a😀b", std::u16string(40, u'名'), std::u16string(31, u'x') + u"😀" };
    return kNames[std::uniform_int_distribution<size_t>(0, std::size(kNames) - 1)(random)];
}

std::u16string NameOf(const TopUserRecord& record)
{
    return std::u16string(record.userName, BoundedLength(record.userName, kNameUnits));
}

// The name as the key file gives it back: an unpaired surrogate (a pair cut by the field's
// limit) is stored as U+FFFD.
std::u16string StoredName(const TopUserRecord& record)
{
    return portable::FromUtf8(portable::ToUtf8(NameOf(record)));
}

void CheckWindow(const CKolvaneDlg& window, const WindowDriver& driver)
{
    std::vector<uintptr_t> timers = driver.RunningTimers();
    ASSERT_LE(timers.size(), 1U) << "both timers run";
    bool moving = !timers.empty();
    ASSERT_EQ(window.m_busy, moving ? 1 : 0);
    // A move under way is in the path; otherwise the path is empty.
    ASSERT_EQ(window.m_game.m_movePath.GetCount() > 0, moving);
    for (int32_t cell : window.m_game.m_board)
        ASSERT_TRUE(cell >= 0 && cell <= 7);
    ASSERT_EQ(window.m_game.m_level, LevelForScore(window.m_game.m_score));
    if (window.m_game.m_gameOver != 0) {
        ASSERT_TRUE(IsBoardFull(window.m_game.m_board));
    }
    ASSERT_TRUE(window.m_photoMode == 0 || window.m_photoMode == 1);
    ASSERT_LT(BoundedLength(window.m_topUser.userName, kNameUnits), kNameUnits);
}

// The record as the store holds it now.
TopUserRecord StoredRecord()
{
    TopUserRecord record {};
    ReadTopUser(&record);
    return record;
}

} // namespace

TEST_F(SoakTest, RandomEventsKeepTheWindowSound)
{
    const int kEvents = SoakEvents();
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> perMille(0, 999);
    std::map<intptr_t, int> answers;
    int dialogs = 0;
    headless::SetFallbacks(
        [&](const headless::ShownBox& box) -> intptr_t {
            intptr_t answer = win::IDOK;
            switch (box.type & win::MB_TYPEMASK) {
            case win::MB_OKCANCEL:
                answer = percent(random) < 70 ? win::IDOK : win::IDCANCEL;
                break;
            case win::MB_YESNO:
                answer = percent(random) < 50 ? win::IDYES : win::IDNO;
                break;
            default:
                break;
            }
            ++answers[answer];
            return answer;
        },
        [&](headless::DialogDriver& dialog) {
            ++dialogs;
            for (int step = 0; step < 4 && dialog.IsOpen(); ++step) {
                switch (percent(random) % 6) {
                case 0:
                    if (dialog.TemplateId() == IDD_USERINFO)
                        dialog.TypeText(IDC_NAME, RandomName(random));
                    break;
                case 1:
                    dialog.PressHotKey();
                    break;
                case 2:
                    dialog.PressEscape();
                    break;
                case 3:
                    dialog.Close();
                    break;
                default:
                    dialog.PressButton(win::IDOK);
                    break;
                }
            }
        });

    int events = 0;
    int windows = 0;
    int recordWrites = 0;
    int damaged = 0;
    TopUserRecord expected {}; // what the next window must read at its start
    const auto start = std::chrono::steady_clock::now();
    while (events < kEvents && !HasFatalFailure()) {
        ++windows;
        RunWindow([&](CKolvaneDlg& window, WindowDriver& driver) {
            ASSERT_EQ(NameOf(window.m_topUser), StoredName(expected)) << "the record survives a restart";
            ASSERT_EQ(window.m_topUser.score, expected.score);
            for (; events < kEvents && driver.IsOpen() && !HasFatalFailure(); ++events) {
                const int choice = perMille(random);
                const bool busy = window.m_busy == 1;
                int32_t board[kCellCount];
                std::copy(window.m_game.m_board, window.m_game.m_board + kCellCount, board);
                const TopUserRecord recordBefore = window.m_topUser;
                if (choice < 450) {
                    const CPoint point = RandomPoint(random);
                    // Exit and Replay end the window or the game when the game is over or
                    // the player agrees; they are let through rarely, so that games last
                    // until the board is full.
                    if ((kExitArea.PtInRect(point) || kReplayArea.PtInRect(point)) && window.m_game.m_gameOver == 0
                        && percent(random) >= 3)
                        continue;
                    Click(driver, point);
                    if (busy) {
                        // Nothing at all reaches the game while a move is under way.
                        ASSERT_TRUE(std::equal(board, board + kCellCount, window.m_game.m_board));
                    }
                } else if (choice < 550) {
                    // A ball, then an empty cell: a move when a way leads there.
                    std::vector<int32_t> balls;
                    std::vector<int32_t> empty;
                    for (int32_t cell = 0; cell < kCellCount; ++cell)
                        (window.m_game.m_board[cell] != 0 ? balls : empty).push_back(cell);
                    if (balls.empty() || empty.empty())
                        continue;
                    const int32_t from = balls[std::uniform_int_distribution<size_t>(0, balls.size() - 1)(random)];
                    const int32_t to = empty[std::uniform_int_distribution<size_t>(0, empty.size() - 1)(random)];
                    Click(driver, CellCentre(from % 10, from / 10));
                    if (driver.IsOpen())
                        Click(driver, CellCentre(to % 10, to / 10));
                } else if (choice < 700) {
                    CPoint point = RandomPoint(random);
                    driver.MoveMouse(point.x, point.y);
                } else if (choice < 967) {
                    driver.AdvanceTime(static_cast<uint64_t>(percent(random) * 3));
                } else if (choice < 999 || percent(random) >= 20) {
                    headless::PressHotKey();
                } else {
                    // Enter, Esc and the close button end the program at once.
                    switch (percent(random) % 3) {
                    case 0:
                        driver.PressEnter();
                        break;
                    case 1:
                        driver.PressEscape();
                        break;
                    default:
                        driver.Close();
                        break;
                    }
                }
                if (!driver.IsOpen())
                    break;
                CheckWindow(window, driver);
                if (NameOf(window.m_topUser) != NameOf(recordBefore) || window.m_topUser.score != recordBefore.score) {
                    ++recordWrites;
                    const TopUserRecord stored = StoredRecord();
                    ASSERT_EQ(NameOf(stored), StoredName(window.m_topUser)) << "the new record is stored";
                    ASSERT_EQ(stored.score, window.m_topUser.score);
                }
                // Now and then a jump in score, to reach the higher levels and new records.
                if (percent(random) == 0 && window.m_busy == 0)
                    window.m_game.AddScore(percent(random) * 40);
            }
            expected = window.m_topUser;
        });
        if (events < kEvents)
            ++events; // the event that closed the window
        // Between two runs the player may delete the record, or an editor may damage it:
        // either way the next run starts without one, and nothing is lost.
        const int betweenRuns = percent(random);
        if (betweenRuns < 20) {
            std::filesystem::remove(RegistryFile());
            expected = TopUserRecord {};
        } else if (betweenRuns < 40 && std::filesystem::exists(RegistryFile())) {
            std::ofstream(RegistryFile(), std::ios::app) << "a slip\n";
            expected = TopUserRecord {};
            ++damaged;
        }
    }
    // Each damaged file that a new record replaced lies beside it, whole.
    int keptAside = 0;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(m_dataHome / "kolvane", missing)) {
        if (!entry.path().filename().string().starts_with("registry.ini.unreadable-"))
            continue;
        ++keptAside;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
        EXPECT_TRUE(text.ends_with("a slip\n")) << entry.path();
    }
    EXPECT_LE(keptAside, damaged) << "only damaged files are kept aside";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d events in %d windows, %d records stored, %d damaged files, %d dialogs, answers: OK %d, "
                "Cancel %d, Yes %d, No %d; %.1f s\n",
        events, windows, recordWrites, damaged, dialogs, answers[win::IDOK], answers[win::IDCANCEL],
        answers[win::IDYES], answers[win::IDNO], seconds);
    EXPECT_EQ(events, kEvents);
    RecordProperty("events", events);
    RecordProperty("windows", windows);
    RecordProperty("recordWrites", recordWrites);
    EXPECT_GT(dialogs, 0);
    // A run this long reaches every kind of event; a shorter one (under the sanitizers)
    // may miss some.
    if (kEvents >= 20000) {
        EXPECT_GT(windows, 1) << "no restart";
        EXPECT_GT(recordWrites, 0) << "no record stored";
        for (const intptr_t answer : { win::IDOK, win::IDCANCEL, win::IDYES, win::IDNO })
            EXPECT_GT(answers[answer], 0) << "answer " << answer << " never given";
    }
}
