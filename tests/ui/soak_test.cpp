// Random events against the real game window: clicks anywhere, mouse moves, time, the
// hot key, and random answers to every box and dialog, with the window's and the game's
// invariants checked after each.
#include <gtest/gtest.h>

#include <random>

#include "ui/format.h"
#include "window_test_support.h"

using namespace window_test;
using headless::WindowDriver;

// Tens of thousands of events take seconds; the sanitizer build runs fewer.
#ifndef KOLVANE_SOAK_EVENTS
#define KOLVANE_SOAK_EVENTS 20000
#endif

namespace {

constexpr int kEvents = KOLVANE_SOAK_EVENTS;

class SoakTest : public WindowTest { };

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

} // namespace

TEST_F(SoakTest, RandomEventsKeepTheWindowSound)
{
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> percent(0, 99);
    int boxes = 0;
    int dialogs = 0;
    headless::SetFallbacks(
        [&](const headless::ShownBox& box) -> intptr_t {
            ++boxes;
            switch (box.type & win::MB_TYPEMASK) {
            case win::MB_OKCANCEL:
                return percent(random) < 70 ? win::IDOK : win::IDCANCEL;
            case win::MB_YESNO:
                return percent(random) < 50 ? win::IDYES : win::IDNO;
            default:
                return win::IDOK;
            }
        },
        [&](headless::DialogDriver& dialog) {
            ++dialogs;
            for (int step = 0; step < 4 && dialog.IsOpen(); ++step) {
                switch (percent(random) % 6) {
                case 0:
                    dialog.TypeText(IDC_NAME, std::u16string(static_cast<size_t>(percent(random) % 40), u'名'));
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
    RunWindow([&](CKolvaneDlg& window, WindowDriver& driver) {
        for (; events < kEvents && driver.IsOpen() && !HasFatalFailure(); ++events) {
            int choice = percent(random);
            bool busy = window.m_busy == 1;
            int32_t board[kCellCount];
            std::copy(window.m_game.m_board, window.m_game.m_board + kCellCount, board);
            if (choice < 45) {
                CPoint point = RandomPoint(random);
                // Exit and Escape would end the run; they are tested elsewhere.
                if (kExitArea.PtInRect(point))
                    continue;
                Click(driver, point);
                if (busy) {
                    // Nothing at all reaches the game while a move is under way.
                    ASSERT_TRUE(std::equal(board, board + kCellCount, window.m_game.m_board));
                }
            } else if (choice < 70) {
                CPoint point = RandomPoint(random);
                driver.MoveMouse(point.x, point.y);
            } else if (choice < 97) {
                driver.AdvanceTime(static_cast<uint64_t>(percent(random) * 3));
            } else {
                headless::PressHotKey();
            }
            CheckWindow(window, driver);
            // Now and then a jump in score, to reach the higher levels.
            if (percent(random) == 0 && window.m_busy == 0)
                window.m_game.AddScore(percent(random) * 40);
        }
    });
    EXPECT_EQ(events, kEvents);
    RecordProperty("boxes", boxes);
    RecordProperty("dialogs", dialogs);
    EXPECT_GT(boxes, 0);
    EXPECT_GT(dialogs, 0);
}
