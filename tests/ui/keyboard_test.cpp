// The game played from the keyboard: the arrow keys move the keyboard's cell, shown with the
// hover marks; Space on it is a click there; N, Q and A (N and Q with Ctrl too) are the three
// buttons; the mouse takes the marks back when it moves over the board.
#include <gtest/gtest.h>

#include "window_test_support.h"

using namespace window_test;
using headless::ExpectDialog;
using headless::ExpectMessageBox;
using headless::ShownBox;
using headless::WindowDriver;

namespace {

constexpr win::UINT kLeft = win::VK_LEFT;
constexpr win::UINT kRight = win::VK_RIGHT;
constexpr win::UINT kUp = win::VK_UP;
constexpr win::UINT kDown = win::VK_DOWN;
constexpr win::UINT kSpace = win::VK_SPACE;

// The cells whose corner marks the frame shows: a pixel of the top left mark, which lies
// off a ball's disc and off the grid, shows the field colour unless the cell is framed.
std::vector<std::pair<int32_t, int32_t>> FramedCells(const portable::Surface& frame)
{
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t y = 0; y < kBoardHeight; ++y) {
        for (int32_t x = 0; x < kBoardWidth; ++x) {
            if (PixelAt(frame, kBoardLeft + kCellPixels * x + 2, kBoardTop + kCellPixels * y + 7) != kField)
                cells.emplace_back(x, y);
        }
    }
    return cells;
}

using Cells = std::vector<std::pair<int32_t, int32_t>>;

class KeyboardTest : public WindowTest {
protected:
    // Presses key count times: the first press from rest, the others as the key's repeat.
    static void Hold(WindowDriver& driver, win::UINT key, int count)
    {
        for (int press = 0; press < count; ++press)
            EXPECT_TRUE(driver.PressKey(key, 0, press > 0));
    }

    // One ball of colour 3 at (2, 3) on an empty board, and the marks nowhere.
    static void OneBall(CKolvaneDlg& window)
    {
        ClearBoard(window.m_game.m_board);
        window.m_game.m_board[CellIndex(2, 3)] = 3;
    }
};

} // namespace

TEST_F(KeyboardTest, AWholeMoveFromTheKeyboardAlone)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        OneBall(window);
        // The first arrow shows the keyboard's cell where it starts, the board's first cell.
        EXPECT_TRUE(driver.PressKey(kRight));
        EXPECT_EQ(window.m_hoverX, 0);
        EXPECT_EQ(window.m_hoverY, 0);
        EXPECT_EQ(FramedCells(driver.Frame()), (Cells { { 0, 0 } }));
        Hold(driver, kRight, 2);
        Hold(driver, kDown, 3);
        EXPECT_EQ(FramedCells(driver.Frame()), (Cells { { 2, 3 } }));

        // Space picks the ball up, as a click on it does.
        int frames = driver.FrameCount();
        EXPECT_TRUE(driver.PressKey(kSpace));
        EXPECT_EQ(window.m_game.m_selected, 1);
        EXPECT_EQ(window.m_game.m_selX, 2);
        EXPECT_EQ(window.m_game.m_selY, 3);
        EXPECT_EQ(driver.FrameCount(), frames + 1);

        // Space on a free cell that it can reach moves it there: four steps, three ticks.
        Hold(driver, kRight, 3);
        EXPECT_EQ(FramedCells(driver.Frame()), (Cells { { 2, 3 }, { 5, 3 } })) << "the selection and the cell";
        EXPECT_TRUE(driver.PressKey(kSpace));
        EXPECT_EQ(window.m_busy, 1);
        EXPECT_EQ(driver.RunningTimers(), std::vector<uintptr_t> { TIMER_MOVE });
        driver.AdvanceTime(3 * kMoveTickMilliseconds + kSettleMilliseconds);
        EXPECT_EQ(window.m_busy, 0);
        EXPECT_EQ(window.m_game.m_board[CellIndex(5, 3)], 3);
        EXPECT_EQ(BallCount(window.m_game.m_board), 3) << "a turn without a line drops two balls";
        EXPECT_EQ(window.m_hoverX, 5) << "the keyboard's cell stays where the ball went";
    });
    EXPECT_TRUE(headless::Transcript().empty());
}

TEST_F(KeyboardTest, SpaceDuringTheWalkAndItsPauseIsIgnoredAsClicksAre)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        OneBall(window);
        window.m_game.m_board[CellIndex(7, 7)] = 5;
        // Picked up and sent off with the mouse; the keys then try to pick up another ball.
        Click(driver, CellCentre(2, 3));
        Click(driver, CellCentre(9, 0));
        ASSERT_EQ(window.m_busy, 1);
        driver.MoveMouse(600, 20);
        for (uint64_t pause : { 0, 30, 330 }) {
            driver.AdvanceTime(pause);
            ASSERT_EQ(window.m_busy, 1);
            // The arrows move the marks in every state; Space and the buttons' keys do nothing.
            EXPECT_TRUE(driver.PressKey(kDown));
            window.m_hoverX = 7;
            window.m_hoverY = 7;
            EXPECT_TRUE(driver.PressKey(kSpace));
            EXPECT_TRUE(driver.PressKey(win::UINT { 'N' }, win::MOD_CONTROL));
            EXPECT_TRUE(driver.PressKey(win::UINT { 'Q' }));
            EXPECT_TRUE(driver.PressKey(win::UINT { 'A' }));
            EXPECT_FALSE(window.m_game.m_selected == 1 && window.m_game.m_selX == 7 && window.m_game.m_selY == 7)
                << "the ball at (7, 7) was picked up during the walk";
        }
        driver.AdvanceTime(1000);
        EXPECT_EQ(window.m_busy, 0);
        EXPECT_EQ(window.m_game.m_board[CellIndex(9, 0)], 3);
        // Space held down since the walk: its repeat presses nothing; a new press does.
        EXPECT_TRUE(driver.PressKey(kSpace, 0, true));
        EXPECT_EQ(window.m_game.m_selected, 0);
        EXPECT_TRUE(driver.PressKey(kSpace));
        EXPECT_EQ(window.m_game.m_selected, 1);
    });
    EXPECT_TRUE(headless::Transcript().empty()) << "no question and no About box during the walk";
}

TEST_F(KeyboardTest, TheButtonsKeysAskAsTheirButtonsDo)
{
    struct Case {
        const char* name;
        win::UINT key;
        win::UINT modifiers;
        std::u16string question;
    };
    const Case cases[] = {
        { "Ctrl+N", 'N', win::MOD_CONTROL, u"" TEXT_CONFIRM_REPLAY },
        { "N", 'N', 0, u"" TEXT_CONFIRM_REPLAY },
        { "Shift+N", 'N', win::MOD_SHIFT, u"" TEXT_CONFIRM_REPLAY },
        { "Ctrl+Q", 'Q', win::MOD_CONTROL, u"" TEXT_CONFIRM_EXIT },
        { "Q", 'Q', 0, u"" TEXT_CONFIRM_EXIT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::ResetDesktop([](const std::string& message) { ADD_FAILURE() << message; });
        const bool exits = c.question == u"" TEXT_CONFIRM_EXIT;
        intptr_t result = RunWindow([&c, exits](CKolvaneDlg& window, WindowDriver& driver) {
            window.m_game.m_score = 40;
            // Cancel keeps the game as it is.
            ExpectMessageBox(win::IDCANCEL, c.question);
            EXPECT_TRUE(driver.PressKey(c.key, c.modifiers));
            EXPECT_TRUE(driver.IsOpen());
            EXPECT_EQ(window.m_game.m_score, 40);
            // OK does what the button does.
            ExpectMessageBox(win::IDOK, c.question);
            EXPECT_TRUE(driver.PressKey(c.key, c.modifiers));
            EXPECT_EQ(driver.IsOpen(), !exits);
            if (!exits) {
                EXPECT_EQ(window.m_game.m_score, 0);
                EXPECT_EQ(BallCount(window.m_game.m_board), 3);
                // Once the game is over the key acts without a question, as its button does.
                window.m_game.m_gameOver = 1;
                EXPECT_TRUE(driver.PressKey(c.key, c.modifiers));
                EXPECT_EQ(window.m_game.m_gameOver, 0);
                driver.Close();
            }
        });
        EXPECT_EQ(result, exits ? win::IDOK : win::IDCANCEL);
        const std::vector<ShownBox>& shown = headless::Transcript();
        ASSERT_EQ(shown.size(), 2U);
        for (const ShownBox& box : shown) {
            EXPECT_EQ(box.type, win::MB_OKCANCEL | win::MB_ICONQUESTION);
            EXPECT_EQ(box.ownerTemplate, static_cast<uint32_t>(IDD_MAIN));
        }
    }

    // A opens the About box over the game window; Q once the game is over ends it at once.
    headless::ResetDesktop([](const std::string& message) { ADD_FAILURE() << message; });
    intptr_t result = RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        ExpectDialog(IDD_ABOUTBOX, [](headless::DialogDriver& about) { about.PressEnter(); });
        EXPECT_TRUE(driver.PressKey(win::UINT { 'A' }));
        window.m_game.m_gameOver = 1;
        EXPECT_TRUE(driver.PressKey(win::UINT { 'Q' }, win::MOD_CONTROL));
        EXPECT_FALSE(driver.IsOpen());
    });
    EXPECT_EQ(result, win::IDOK);
    ASSERT_EQ(headless::Transcript().size(), 1U);
    EXPECT_EQ(headless::Transcript()[0].templateId, static_cast<uint32_t>(IDD_ABOUTBOX));
    EXPECT_EQ(headless::Transcript()[0].ownerTemplate, static_cast<uint32_t>(IDD_MAIN));
}

// What the game does not take goes on to the system: Alt's chords, Ctrl with the other keys,
// other letters, and every key of a dialog or box that the game window owns.
TEST_F(KeyboardTest, KeysTheGameDoesNotTakeGoOn)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        struct Key {
            win::UINT key;
            win::UINT modifiers;
        };
        for (Key key : { Key { 'N', win::MOD_ALT }, Key { 'Q', win::MOD_ALT | win::MOD_CONTROL }, Key { 'A', win::MOD_CONTROL },
                 Key { kRight, win::MOD_CONTROL }, Key { kSpace, win::MOD_ALT }, Key { 'X', 0 }, Key { '1', 0 } })
            EXPECT_FALSE(driver.PressKey(key.key, key.modifiers)) << key.key << " with " << key.modifiers;
        EXPECT_EQ(window.m_hoverX, -1);
        EXPECT_EQ(driver.FrameCount(), 0);

        // Q typed in the About box is the box's, not the game's Exit.
        ExpectDialog(IDD_ABOUTBOX, [](headless::DialogDriver& about) {
            EXPECT_FALSE(about.PressKey(win::UINT { 'Q' }));
            EXPECT_FALSE(about.PressKey(kRight));
            about.PressEscape();
        });
        EXPECT_TRUE(driver.PressKey(win::UINT { 'A' }));
        EXPECT_TRUE(driver.IsOpen());
        EXPECT_EQ(window.m_hoverX, -1);
    });
    EXPECT_EQ(headless::Transcript().size(), 1U);
}

TEST_F(KeyboardTest, TheCellStopsAtTheEdgesAndStartsOnTheSelectedBall)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        OneBall(window);
        // Space with no cell marked shows where it would act, and picks nothing up.
        EXPECT_TRUE(driver.PressKey(kSpace));
        EXPECT_EQ(FramedCells(driver.Frame()), (Cells { { 0, 0 } }));
        int frames = driver.FrameCount();
        EXPECT_TRUE(driver.PressKey(kLeft));
        EXPECT_TRUE(driver.PressKey(kUp));
        EXPECT_EQ(driver.FrameCount(), frames) << "at the edge nothing moves and nothing is drawn";
        Hold(driver, kRight, 15);
        Hold(driver, kDown, 15);
        EXPECT_EQ(window.m_hoverX, 9);
        EXPECT_EQ(window.m_hoverY, 9);
        EXPECT_EQ(driver.FrameCount(), frames + 18);

        // With a ball selected, the keys start on the ball: with no cell marked, and with
        // the mouse's marks on another cell.
        for (bool mouseOnBoard : { false, true }) {
            driver.MoveMouse(CellCentre(2, 3).x, CellCentre(2, 3).y);
            Click(driver, CellCentre(2, 3));
            if (mouseOnBoard) {
                driver.MoveMouse(CellCentre(8, 8).x, CellCentre(8, 8).y);
            } else {
                driver.MoveMouse(10, 10);
                EXPECT_EQ(window.m_hoverX, -1) << "the mouse's own marks go when it leaves the board";
            }
            EXPECT_TRUE(driver.PressKey(kDown));
            EXPECT_EQ(window.m_hoverX, 2);
            EXPECT_EQ(window.m_hoverY, 3);
            EXPECT_TRUE(driver.PressKey(kDown));
            EXPECT_EQ(window.m_hoverY, 4);
        }
    });
}

TEST_F(KeyboardTest, TheMouseTakesTheMarksBackWhenItMovesOverTheBoard)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        // The mouse marks (1, 1); the first arrow shows the keyboard's own cell instead, and
        // the next one moves it.
        CPoint mouse = CellCentre(1, 1);
        driver.MoveMouse(mouse.x, mouse.y);
        EXPECT_EQ(FramedCells(driver.Frame()), (Cells { { 1, 1 } }));
        EXPECT_TRUE(driver.PressKey(kDown));
        EXPECT_EQ(FramedCells(driver.Frame()), (Cells { { 0, 0 } }));
        EXPECT_TRUE(driver.PressKey(kDown));
        EXPECT_EQ(FramedCells(driver.Frame()), (Cells { { 0, 1 } }));
        // A move to where the mouse already was (the system sends one when a window under a
        // resting pointer opens or closes) is no move; the mouse leaving the board leaves
        // the keyboard's marks too.
        int frames = driver.FrameCount();
        driver.MoveMouse(mouse.x, mouse.y);
        driver.MoveMouse(600, 300);
        driver.MoveMouse(5, 5);
        EXPECT_EQ(driver.FrameCount(), frames);
        EXPECT_EQ(window.m_hoverX, 0);
        EXPECT_EQ(window.m_hoverY, 1);
        // Over the board the mouse takes them back to its own cell...
        driver.MoveMouse(CellCentre(6, 6).x, CellCentre(6, 6).y);
        EXPECT_EQ(FramedCells(driver.Frame()), (Cells { { 6, 6 } }));
        // ...and they are the mouse's again: they go when it leaves the board, and Space
        // first shows the keyboard's cell rather than clicking where the mouse was.
        driver.MoveMouse(CellCentre(2, 3).x, CellCentre(2, 3).y);
        window.m_game.m_board[CellIndex(2, 3)] = 6;
        EXPECT_TRUE(driver.PressKey(kSpace));
        EXPECT_EQ(window.m_game.m_selected, 0);
        EXPECT_EQ(FramedCells(driver.Frame()), (Cells { { 0, 0 } }));
        driver.MoveMouse(CellCentre(2, 3).x + 1, CellCentre(2, 3).y);
        driver.MoveMouse(600, 300);
        EXPECT_EQ(window.m_hoverX, -1);
        EXPECT_TRUE(FramedCells(driver.Frame()).empty());

        // A move within the cell the keys have marked takes the marks without a repaint.
        EXPECT_TRUE(driver.PressKey(kRight));
        Hold(driver, kRight, 3);
        Hold(driver, kDown, 3);
        EXPECT_EQ(FramedCells(driver.Frame()), (Cells { { 3, 3 } }));
        frames = driver.FrameCount();
        driver.MoveMouse(CellCentre(3, 3).x + 5, CellCentre(3, 3).y);
        EXPECT_EQ(driver.FrameCount(), frames);
        driver.MoveMouse(600, 300);
        EXPECT_EQ(window.m_hoverX, -1) << "the marks are the mouse's again";
    });
}
