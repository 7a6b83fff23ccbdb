// The game window's behaviour: where clicks land, moves played out by the timers, the
// busy lock, the end of a turn with its messages, hover, the hot key and closing.
#include <gtest/gtest.h>

#include "ui/about.h"
#include "window_test_support.h"

using namespace window_test;
using headless::ExpectDialog;
using headless::ExpectMessageBox;
using headless::ShownBox;
using headless::WindowDriver;

namespace {

// The helpers are static because the session lambdas below mostly capture nothing and so have no
// fixture object to call them on. They write straight into the window's game state to set the
// scene, then let clicks and the stopped clock carry the turn through the window's own code.
class GameWindowTest : public WindowTest {
protected:
    // The board full but for (0, 0): moving the ball at (1, 0) there and dropping any
    // ball ends the game, at whatever level the score gives.
    static void PrepareLastTurn(CKolvaneDlg& window, int32_t score)
    {
        FillWithoutLines(window.m_game.m_board);
        // The hole lies beside the ball that will fill it, so the walk is a single step.
        // Afterwards (1, 0) is the one free cell, and the first dropped ball closes the board.
        window.m_game.m_board[CellIndex(0, 0)] = 0;
        // AddScore adds to what is there, so the score starts from zero to make the final value
        // exactly the one asked for.
        window.m_game.m_score = 0;
        window.m_game.AddScore(score);
        // The score may have jumped several levels at once. Matching the shown level keeps a
        // level-up box out of a turn that is meant to show the game-over questions alone.
        window.m_shownLevel = window.m_game.m_level;
    }

    // 480 points and four balls of colour 1 in row 3: moving the ball at (5, 4) to (4, 3)
    // clears a line of five and reaches level 2.
    static void PrepareLevelUp(CKolvaneDlg& window)
    {
        ClearBoard(window.m_game.m_board);
        for (int32_t x = 0; x < 4; ++x)
            window.m_game.m_board[CellIndex(x, 3)] = 1;
        // Two steps from the gap at (4, 3), by way of (4, 4) or (5, 3), both empty on the cleared
        // board.
        window.m_game.m_board[CellIndex(5, 4)] = 1;
        // Relies on a new game's score of 0: 480 plus 50 for the line gives 530, past the 500
        // where level 2 begins. The shown level is left at 1 so that the turn has something to
        // announce.
        window.m_game.AddScore(480);
    }

    // Plays the move of the ball at from to to, through the timers, to the turn's end.
    static void PlayMove(WindowDriver& driver, CellPos from, CellPos to)
    {
        Click(driver, CellCentre(from.x, from.y));
        Click(driver, CellCentre(to.x, to.y));
        // A step takes 30 ms and the pause 100 ms, so 2000 ms covers walks of up to 63 steps.
        // Boxes raised by the turn open inside this call, so their answers must be queued before
        // PlayMove.
        driver.AdvanceTime(2000);
    }

    // Plays a move step by step; answers the frame count once only the pause remains.
    static int FramesBeforeTheTurnEnds(WindowDriver& driver, CellPos from, CellPos to)
    {
        Click(driver, CellCentre(from.x, from.y));
        Click(driver, CellCentre(to.x, to.y));
        // Advancing one tick at a time stops right after the last step, before the pause can run
        // out. The move must be one the game accepts: the loop ends only when the settle timer is
        // the sole one running.
        while (driver.RunningTimers() != std::vector<uintptr_t> { TIMER_SETTLE })
            driver.AdvanceTime(kMoveTickMilliseconds);
        // The frame that ends the turn is not in this count; it comes once the caller lets the
        // pause elapse.
        return driver.FrameCount();
    }
};

// The u literal in front makes the joined text UTF-16, the type in which the shown boxes keep
// their captions.
const std::u16string kCaption = u"" TEXT_MESSAGE_CAPTION;

} // namespace

TEST(CellFromPointTest, BoardEdges)
{
    struct Case {
        int32_t x, y;
        bool onBoard;
        CellPos cell;
    };
    // Ten cells of 40 pixels from (40, 60) give columns 40 to 439 and rows 60 to 459. For (80,
    // 100) both offsets are 40, hence cell (1, 1). The INT32 extremes check points where
    // subtracting the board's origin could overflow.
    const Case cases[] = {
        { 39, 100, false, {} },
        { 100, 59, false, {} },
        { 40, 60, true, { 0, 0 } },
        { 79, 99, true, { 0, 0 } },
        { 80, 100, true, { 1, 1 } },
        { 439, 459, true, { 9, 9 } },
        { 440, 100, false, {} },
        { 100, 460, false, {} },
        { -5, -5, false, {} },
        { INT32_MIN, INT32_MIN, false, {} },
        { INT32_MAX, 100, false, {} },
    };
    for (const Case& c : cases) {
        // No board cell has negative coordinates, so a result that was not written fails the
        // comparison below.
        CellPos cell { -7, -7 };
        EXPECT_EQ(CellFromPoint(c.x, c.y, &cell), c.onBoard) << c.x << "," << c.y;
        // What a point off the board leaves in the cell is not part of the check.
        if (c.onBoard) {
            EXPECT_EQ(cell.x, c.cell.x);
            EXPECT_EQ(cell.y, c.cell.y);
        }
    }
}

TEST_F(GameWindowTest, SetUpGivesIconsSizeAndTheHotKey)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        EXPECT_EQ(driver.Caption(), u"" TEXT_MAIN_CAPTION);
        EXPECT_NE(window.m_hIcon, nullptr);
        EXPECT_EQ(driver.Icon(true), window.m_hIcon);
        EXPECT_EQ(driver.Icon(false), window.m_hIcon);
        EXPECT_EQ(window.OnQueryDragIcon(), window.m_hIcon);
        EXPECT_EQ(driver.RegisteredHotKeys(), std::vector<int> { 40968 });
        EXPECT_EQ(window.m_dcReady, 0); // nothing drawn yet
        EXPECT_EQ(window.m_hoverX, -1);
        EXPECT_EQ(window.m_shownLevel, 1);
        // A new game opens with three balls; later tests count from this number.
        EXPECT_EQ(BallCount(window.m_game.m_board), 3);
        // This first paint is frame 1. Sessions that skip it count from 0, which is why a first
        // click that redraws leaves them at 1.
        driver.Paint();
        EXPECT_EQ(window.m_dcReady, 1);
        EXPECT_EQ(driver.FrameCount(), 1);
    });
}

TEST_F(GameWindowTest, ButtonAreasAtTheirEdges)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        // The answer is queued before the click because the box is opened and answered while the
        // click is being handled. Cancel leaves the game running for the clicks that follow.
        ExpectMessageBox(win::IDCANCEL, u"" TEXT_CONFIRM_REPLAY);
        driver.Click(539, 179); // the Replay area's last pixel
        ExpectMessageBox(win::IDCANCEL, u"" TEXT_CONFIRM_EXIT);
        driver.Click(480, 180); // Exit, not Replay
        driver.Click(540, 179); // in no area
        ExpectDialog(IDD_ABOUTBOX, [](headless::DialogDriver& about) { about.PressButton(win::IDOK); });
        driver.Click(584, 451);
        driver.Click(500, 452); // just below About
        EXPECT_TRUE(driver.IsOpen());
        EXPECT_EQ(window.m_game.m_score, 0);
    });
    const std::vector<ShownBox>& shown = headless::Transcript();
    // Three entries for five clicks: the ones at (540, 179) and (500, 452) opened nothing. The
    // assertion also guards the indexing below.
    ASSERT_EQ(shown.size(), 3U);
    for (size_t i : { 0, 1 }) {
        EXPECT_EQ(shown[i].caption, kCaption);
        EXPECT_EQ(shown[i].type, win::MB_OKCANCEL | win::MB_ICONQUESTION);
        EXPECT_EQ(shown[i].ownerTemplate, static_cast<uint32_t>(IDD_MAIN));
    }
    EXPECT_EQ(shown[2].kind, ShownBox::Kind::Dialog);
    EXPECT_EQ(shown[2].templateId, static_cast<uint32_t>(IDD_ABOUTBOX));
    EXPECT_EQ(shown[2].ownerTemplate, static_cast<uint32_t>(IDD_MAIN));
}

TEST_F(GameWindowTest, AMoveIsPlayedOutByTheTimers)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        // SetUp seeds the generator with 1, so the opening board is the same on each run. This
        // test and several below depend on its ball of colour 2 at (1, 4).
        Click(driver, CellCentre(1, 4));
        EXPECT_EQ(window.m_game.m_selected, 1);
        int frames = driver.FrameCount();
        EXPECT_EQ(frames, 1);

        // (1, 4) to (4, 6): six cells, five steps.
        Click(driver, CellCentre(4, 6));
        EXPECT_EQ(window.m_busy, 1);
        EXPECT_EQ(driver.FrameCount(), frames); // the first tick repaints
        EXPECT_EQ(driver.RunningTimers(), std::vector<uintptr_t> { TIMER_MOVE });

        // The cells entered, without the starting one: along the row first, then down the column.
        const CellPos route[] = { { 2, 4 }, { 3, 4 }, { 4, 4 }, { 4, 5 }, { 4, 6 } };
        for (CellPos cell : route) {
            // 29 ms changes nothing and one more completes the 30 ms tick, which pins the interval
            // from both sides. Each tick moves the ball one cell and draws one frame.
            driver.AdvanceTime(29);
            EXPECT_EQ(window.m_game.m_board[CellIndex(cell.x, cell.y)], 0);
            driver.AdvanceTime(1);
            EXPECT_EQ(window.m_game.m_board[CellIndex(cell.x, cell.y)], 2);
            EXPECT_EQ(driver.FrameCount(), ++frames);
            EXPECT_EQ(window.m_busy, 1);
        }
        // The last step swaps the walk's timer for the pause's. The ball has arrived, but new
        // balls wait for the pause to end.
        EXPECT_EQ(driver.RunningTimers(), std::vector<uintptr_t> { TIMER_SETTLE });
        EXPECT_EQ(BallCount(window.m_game.m_board), 3);

        driver.AdvanceTime(99);
        EXPECT_EQ(window.m_busy, 1);
        EXPECT_EQ(BallCount(window.m_game.m_board), 3);
        driver.AdvanceTime(1);
        EXPECT_EQ(window.m_busy, 0);
        // The turn drops two balls, 3 + 2 = 5, and does so in the same tick that releases the busy
        // lock.
        EXPECT_EQ(BallCount(window.m_game.m_board), 5);
        EXPECT_TRUE(driver.RunningTimers().empty());
        // Seven frames in all: one for the selection, five for the steps and one for the end of
        // the turn.
        EXPECT_EQ(driver.FrameCount(), ++frames);
        EXPECT_EQ(window.m_game.m_selected, 0);
    });
}

TEST_F(GameWindowTest, ClicksAreIgnoredDuringTheWalkAndThePause)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        Click(driver, CellCentre(1, 4));
        Click(driver, CellCentre(9, 0));
        // The pauses add up, so the clicks come 0, 30 and 330 ms into the move. The target is at
        // least 12 steps away, which holds the lock for 12 * 30 + 100 = 460 ms or more.
        for (uint64_t pause : { 0, 30, 300 }) {
            driver.AdvanceTime(pause);
            ASSERT_EQ(window.m_busy, 1);
            int32_t before[kCellCount];
            // The clock stands still between this copy and the comparison, so a difference could
            // come only from the clicks, not from the walking ball.
            std::copy(window.m_game.m_board, window.m_game.m_board + kCellCount, before);
            int32_t selected = window.m_game.m_selected;
            // Exit, Replay, About and board clicks: no box, no dialog, no change.
            for (CPoint point :
                { CPoint { 500, 200 }, CPoint { 500, 150 }, CPoint { 530, 430 }, CellCentre(8, 9), CellCentre(5, 5) })
                Click(driver, point);
            EXPECT_TRUE(std::equal(before, before + kCellCount, window.m_game.m_board));
            EXPECT_EQ(window.m_game.m_selected, selected);
        }
        // The walk of 13 steps and its pause are over by now.
        driver.AdvanceTime(1000);
        EXPECT_EQ(window.m_busy, 0);
        EXPECT_EQ(window.m_game.m_board[CellIndex(9, 0)], 2);
    });
    // A box or dialog opened by one of the ignored button clicks would have been recorded here.
    EXPECT_TRUE(headless::Transcript().empty());
}

TEST_F(GameWindowTest, RefusedMoveKeepsTheSelectionAndStartsNothing)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        ClearBoard(window.m_game.m_board);
        // The ball at (1, 1) is walled in.
        window.m_game.m_board[CellIndex(1, 1)] = 4;
        // The diagonal neighbours stay empty: the ball counts as walled in because a walk goes
        // through cell sides, not corners.
        for (CellPos wall : { CellPos { 1, 0 }, CellPos { 0, 1 }, CellPos { 2, 1 }, CellPos { 1, 2 } })
            window.m_game.m_board[CellIndex(wall.x, wall.y)] = 5;
        Click(driver, CellCentre(1, 1));
        int frames = driver.FrameCount();
        Click(driver, CellCentre(6, 6));
        EXPECT_EQ(window.m_busy, 0);
        EXPECT_TRUE(driver.RunningTimers().empty());
        // The selection outlives the refusal, so the player can choose another target without
        // picking the ball again.
        EXPECT_EQ(window.m_game.m_selected, 1);
        EXPECT_EQ(driver.FrameCount(), frames);
        // An empty cell with nothing selected does nothing either.
        window.m_game.m_selected = 0;
        Click(driver, CellCentre(6, 6));
        EXPECT_EQ(driver.FrameCount(), frames);
    });
}

TEST_F(GameWindowTest, GameOverDeclinedThenReplayAndExitAskNothing)
{
    intptr_t result = RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        // A final score of 0 brings up no name dialog, so no record has to be planted here as in
        // the level cases below.
        PrepareLastTurn(window, 0);
        ExpectMessageBox(win::IDCANCEL, u"" TEXT_GAME_OVER_RESTART);
        PlayMove(driver, { 1, 0 }, { 0, 0 });
        ASSERT_EQ(window.m_game.m_gameOver, 1);
        EXPECT_EQ(window.m_busy, 0);

        // The board takes no clicks.
        Click(driver, CellCentre(5, 5));
        // The board is full, so (5, 5) holds a ball that a running game would have selected.
        EXPECT_EQ(window.m_game.m_selected, 0);

        Click(driver, { 500, 150 }); // Replay, without a question
        EXPECT_EQ(window.m_game.m_gameOver, 0);
        EXPECT_EQ(window.m_game.m_level, 1);
        EXPECT_EQ(window.m_game.m_score, 0);
        EXPECT_EQ(BallCount(window.m_game.m_board), 3);

        // Replay began a new game, so the board is filled again to reach a second game over and
        // try Exit from there.
        PrepareLastTurn(window, 0);
        ExpectMessageBox(win::IDCANCEL, u"" TEXT_GAME_OVER_RESTART);
        PlayMove(driver, { 1, 0 }, { 0, 0 });
        Click(driver, { 500, 200 }); // Exit, without a question
        EXPECT_FALSE(driver.IsOpen());
    });
    EXPECT_EQ(result, win::IDOK);
    const std::vector<ShownBox>& shown = headless::Transcript();
    // One box for each game over. Replay and Exit added none, since with the game finished there
    // is nothing left to lose.
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0].type, win::MB_OKCANCEL | win::MB_ICONQUESTION);
    EXPECT_EQ(shown[0].caption, kCaption);
}

TEST_F(GameWindowTest, RestartQuestionsByLevel)
{
    struct Case {
        const char* name;
        int32_t score;
        // Empty when the question about keeping the level must not come.
        std::optional<intptr_t> keepAnswer;
        int32_t level;
        int32_t newScore;
        std::u16string question;
    };
    // With 4600 points the game is at level 3: Yes restarts there with the level's starting 3000
    // points, No goes back to level 1 and 0. The starting score for level 4 is 5001, not a round
    // 5000.
    const Case cases[] = {
        { "level 1 asks nothing more", 300, std::nullopt, 1, 0, u"" },
        { "level 3 kept", 4600, win::IDYES, 3, 3000, u"是否接着第 3 关开始玩？" },
        { "level 3 not kept", 4600, win::IDNO, 1, 0, u"是否接着第 3 关开始玩？" },
        { "level 2 kept", 2750, win::IDYES, 2, 500, u"是否接着第 2 关开始玩？" },
        { "level 4 kept", 9000, win::IDYES, 4, 5001, u"是否接着第 4 关开始玩？" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each case needs its own reset; otherwise the
        // transcript would still hold the boxes of the cases before it.
        headless::ResetDesktop([](const std::string& message) { ADD_FAILURE() << message; });
        // A record above every final score here keeps the name dialog out of the way.
        RunWindow([&c](CKolvaneDlg& window, WindowDriver& driver) {
            window.m_topUser.score = 100000;
            PrepareLastTurn(window, c.score);
            // The order of the queue is the order of the questions: first whether to restart, then
            // whether to keep the level.
            ExpectMessageBox(win::IDOK, u"" TEXT_GAME_OVER_RESTART);
            if (c.keepAnswer)
                ExpectMessageBox(*c.keepAnswer, c.question);
            PlayMove(driver, { 1, 0 }, { 0, 0 });
            EXPECT_EQ(window.m_game.m_gameOver, 0);
            EXPECT_EQ(window.m_game.m_level, c.level);
            EXPECT_EQ(window.m_game.m_score, c.newScore);
            EXPECT_EQ(window.m_shownLevel, c.level);
            // Both answers were given inside PlayMove, so the new game is already laid out when it
            // returns.
            EXPECT_EQ(BallCount(window.m_game.m_board), 3);
        });
        const std::vector<ShownBox>& shown = headless::Transcript();
        // The exact count also shows that no level-up box or name dialog slipped in between the
        // questions.
        ASSERT_EQ(shown.size(), c.keepAnswer ? 2U : 1U);
        if (c.keepAnswer) {
            EXPECT_EQ(shown[1].type, win::MB_YESNO | win::MB_ICONQUESTION);
        }
    }
}

TEST_F(GameWindowTest, LevelUpIsAnnouncedOnce)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        PrepareLevelUp(window);
        ExpectMessageBox(win::IDOK, u"恭喜您过关了，欢迎进入第 2 关");
        // The fifth ball completes row 3 and earns 50 points, taking the score from 480 to 530 and
        // over the level's edge.
        PlayMove(driver, { 5, 4 }, { 4, 3 });
        EXPECT_EQ(window.m_game.m_score, 530);
        EXPECT_EQ(window.m_shownLevel, 2);

        // Another line at level 2 announces nothing.
        for (int32_t x = 0; x < 4; ++x)
            window.m_game.m_board[CellIndex(x, 7)] = 6;
        window.m_game.m_board[CellIndex(6, 8)] = 6;
        PlayMove(driver, { 6, 8 }, { 4, 7 });
        // Another 50 points, still well inside level 2, which the restart cases show reaching at
        // least 2750.
        EXPECT_EQ(window.m_game.m_score, 580);
    });
    const std::vector<ShownBox>& shown = headless::Transcript();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].type, win::MB_OK);
    EXPECT_EQ(shown[0].caption, kCaption);
}

// The level-up box and the game-over questions come only after the frame that shows the
// turn (the cleared lines, or the full board) and once clicks are taken again.
TEST_F(GameWindowTest, MessagesComeAfterTheFrameThatShowsTheTurn)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        PrepareLevelUp(window);
        int boxes = 0;
        int framesBefore = 0;
        // A fallback is used instead of a queued answer because its code runs while the box is
        // open and can look at the window at that moment. It holds references to this session's
        // locals, so it must not be called after the session ends.
        headless::SetFallbacks(
            [&](const ShownBox& box) -> intptr_t {
                ++boxes;
                EXPECT_EQ(box.text, u"恭喜您过关了，欢迎进入第 2 关");
                EXPECT_EQ(box.ownerFrames, framesBefore + 1) << "the turn's frame was drawn first";
                EXPECT_TRUE(box.ownerTimers.empty()) << "the move and its pause are over";
                EXPECT_EQ(window.m_busy, 0) << "clicks are taken again";
                // Five cells: the four balls placed beforehand and the one that walked in. The
                // field's colour at a cell's centre means that no ball is drawn there.
                for (int32_t x = 0; x < 5; ++x) {
                    CPoint centre = CellCentre(x, 3);
                    EXPECT_EQ(PixelAt(driver.Frame(), centre.x, centre.y), kField) << "the line is gone at " << x;
                }
                return win::IDOK;
            },
            nullptr);
        // The count is 3 here, one frame for the selection and two for the steps, so the box must
        // find 4. It has to be stored before the pause runs out, because the box reads it.
        framesBefore = FramesBeforeTheTurnEnds(driver, { 5, 4 }, { 4, 3 });
        driver.AdvanceTime(kSettleMilliseconds);
        // The fallback would answer repeated boxes as well, so the number has to be checked
        // separately.
        EXPECT_EQ(boxes, 1);
    });

    headless::ResetDesktop([](const std::string& message) { ADD_FAILURE() << message; });
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        window.m_topUser.score = 100000;
        PrepareLastTurn(window, 300);
        int boxes = 0;
        int framesBefore = 0;
        headless::SetFallbacks(
            [&](const ShownBox& box) -> intptr_t {
                ++boxes;
                EXPECT_EQ(box.text, u"" TEXT_GAME_OVER_RESTART);
                EXPECT_EQ(box.ownerFrames, framesBefore + 1) << "the full board was drawn first";
                EXPECT_TRUE(box.ownerTimers.empty());
                EXPECT_EQ(window.m_busy, 0);
                EXPECT_EQ(window.m_game.m_gameOver, 1);
                CPoint target = CellCentre(0, 0);
                // (0, 0) was the only hole before the move, so a ball showing there means that the
                // picture includes the finished walk.
                EXPECT_NE(PixelAt(driver.Frame(), target.x, target.y), kField) << "the frame shows the full board";
                return win::IDCANCEL;
            },
            nullptr);
        // A single step this time: the count is 2 before the pause ends and 3 when the question
        // appears.
        framesBefore = FramesBeforeTheTurnEnds(driver, { 1, 0 }, { 0, 0 });
        driver.AdvanceTime(kSettleMilliseconds);
        EXPECT_EQ(boxes, 1);
    });
}

TEST_F(GameWindowTest, ReplayMidGameResetsLevelLineAndKeepsSelectionAndHover)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        // 3500 points put the game at level 3, so the return to level 1 is a visible change.
        window.m_game.AddScore(3500);
        window.m_shownLevel = 3;
        driver.MoveMouse(CellCentre(2, 2).x, CellCentre(2, 2).y);
        Click(driver, CellCentre(1, 4));
        ExpectMessageBox(win::IDOK, u"" TEXT_CONFIRM_REPLAY);
        Click(driver, { 510, 150 });
        EXPECT_EQ(window.m_shownLevel, 1);
        EXPECT_EQ(window.m_game.m_level, 1);
        // Replay renews the board, score and level but leaves the selection, even though the
        // selected ball is gone with the old board.
        EXPECT_EQ(window.m_game.m_selected, 1);
        EXPECT_EQ(window.m_game.m_selX, 1);
        EXPECT_EQ(window.m_game.m_selY, 4);
        EXPECT_EQ(window.m_hoverX, 2);
        EXPECT_EQ(window.m_hoverY, 2);

        // With the kept selection on an empty cell, empty cells take no clicks...
        window.m_game.m_board[CellIndex(1, 4)] = 0;
        // The new game's balls may lie anywhere, so both cells are set by hand before the kept
        // selection is tried.
        window.m_game.m_board[CellIndex(2, 4)] = 0;
        Click(driver, CellCentre(2, 4));
        EXPECT_EQ(window.m_busy, 0);
        // ...and with a ball on it, that ball moves.
        window.m_game.m_board[CellIndex(1, 4)] = 7;
        Click(driver, CellCentre(2, 4));
        EXPECT_EQ(window.m_busy, 1);
        // One step and the pause take 130 ms, so the turn is over well before this ends.
        driver.AdvanceTime(500);
        EXPECT_EQ(window.m_game.m_board[CellIndex(2, 4)], 7);
    });
}

TEST_F(GameWindowTest, HoverRepaintsOnlyWhenTheCellChanges)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        // Offsets of 5 pixels give cell (0, 0). No cell was hovered before, so entering the first
        // one already draws a frame.
        driver.MoveMouse(45, 65);
        EXPECT_EQ(driver.FrameCount(), 1);
        driver.MoveMouse(70, 90); // the same cell
        EXPECT_EQ(driver.FrameCount(), 1);
        driver.MoveMouse(85, 65);
        EXPECT_EQ(driver.FrameCount(), 2);
        EXPECT_EQ(window.m_hoverX, 1);
        driver.MoveMouse(10, 10); // off the board: only the column is cleared
        EXPECT_EQ(driver.FrameCount(), 3);
        EXPECT_EQ(window.m_hoverX, -1);
        EXPECT_EQ(window.m_hoverY, 0);
        // The pointer moves from one place off the board to another; the column is already -1, so
        // nothing is redrawn.
        driver.MoveMouse(5, 300);
        driver.MoveMouse(600, 300);
        EXPECT_EQ(driver.FrameCount(), 3);
    });
}

TEST_F(GameWindowTest, HandCursorOverTheThreeButtons)
{
    RunWindow([](CKolvaneDlg&, WindowDriver& driver) {
        struct Case {
            int32_t x, y;
            bool hand;
        };
        // Replay and Exit share columns 480 to 539 and together span rows 120 to 239; About
        // reaches to column 584. Points inside and outside alternate, so the cursor must change
        // back as well as turn into the hand.
        const Case cases[] = { { 480, 120, true }, { 539, 239, true }, { 540, 200, false }, { 584, 451, true },
            { 585, 440, false }, { 100, 100, false }, { 479, 150, false } };
        for (const Case& c : cases) {
            driver.MoveMouse(c.x, c.y);
            EXPECT_EQ(headless::CurrentCursor() == win::IDC_HAND, c.hand) << c.x << "," << c.y;
        }
    });
}

TEST_F(GameWindowTest, HotKeySwapsPicturesInEveryState)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        // Each press flips the mode and redraws at once, without waiting for a paint or a tick.
        headless::PressHotKey();
        EXPECT_EQ(window.m_photoMode, 1);
        EXPECT_EQ(driver.FrameCount(), 1);
        headless::PressHotKey();
        EXPECT_EQ(window.m_photoMode, 0);
        EXPECT_EQ(driver.FrameCount(), 2);

        Click(driver, CellCentre(1, 4));
        Click(driver, CellCentre(9, 4));
        // Two of the walk's steps are done by now, with at least six still to go.
        driver.AdvanceTime(60);
        headless::PressHotKey(); // while the ball walks
        EXPECT_EQ(window.m_photoMode, 1);
        EXPECT_EQ(window.m_busy, 1);
        // Lets the walk and its pause finish, to show that the end of the turn leaves the chosen
        // pictures alone.
        driver.AdvanceTime(1000);
        EXPECT_EQ(window.m_photoMode, 1);
    });
}

TEST_F(GameWindowTest, HotKeyWorksWhileTheAboutBoxIsOpen)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        // This code runs while the dialog is open. The game window is disabled against clicks
        // then, yet the hot key still gets through to it.
        ExpectDialog(IDD_ABOUTBOX, [&window, &driver](headless::DialogDriver& about) {
            EXPECT_FALSE(driver.IsEnabled());
            about.PressHotKey();
            EXPECT_EQ(window.m_photoMode, 1);
            about.PressEnter();
        });
        Click(driver, { 530, 430 });
        EXPECT_TRUE(driver.IsEnabled());
        // Counted only now, because the hot key press during the first visit redrew the window.
        int frames = driver.FrameCount();
        // The About box can be opened again and again, and changes nothing.
        ExpectDialog(IDD_ABOUTBOX, [](headless::DialogDriver& about) { about.PressEscape(); });
        Click(driver, { 530, 430 });
        ExpectDialog(IDD_ABOUTBOX, [](headless::DialogDriver& about) { about.Close(); });
        Click(driver, { 530, 430 });
        EXPECT_EQ(driver.FrameCount(), frames);
        EXPECT_EQ(BallCount(window.m_game.m_board), 3);
    });
}

TEST_F(GameWindowTest, EnterEscapeAndCloseEndTheGameAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(WindowDriver&)> close;
        intptr_t result;
    };
    // Enter ends the window with the same result as a confirmed Exit; Esc and the close button
    // both report a cancel.
    const Case cases[] = {
        { "Enter", [](WindowDriver& driver) { driver.PressEnter(); }, win::IDOK },
        { "Esc", [](WindowDriver& driver) { driver.PressEscape(); }, win::IDCANCEL },
        { "close button", [](WindowDriver& driver) { driver.Close(); }, win::IDCANCEL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        intptr_t result = RunWindow([&c](CKolvaneDlg&, WindowDriver& driver) {
            // In the middle of a walk: the move is abandoned with the window.
            Click(driver, CellCentre(1, 4));
            Click(driver, CellCentre(9, 4));
            // One step is done at 30 ms and the next is due at 60, so the window closes with the
            // walk's timer still running.
            driver.AdvanceTime(45);
            c.close(driver);
            EXPECT_FALSE(driver.IsOpen());
            EXPECT_TRUE(driver.RunningTimers().empty());
            // The window gives up its hot key as it closes, so the press below has no owner to
            // reach.
            EXPECT_TRUE(driver.RegisteredHotKeys().empty());
            driver.AdvanceTime(1000); // no tick reaches the closed window
            headless::PressHotKey();
        });
        EXPECT_EQ(result, c.result);
    }
    // The desktop is not reset between the cases, so this covers the three of them: unlike the
    // Exit button, none of these ways out asks for confirmation.
    EXPECT_TRUE(headless::Transcript().empty());
}

TEST_F(GameWindowTest, ExitQuestion)
{
    intptr_t result = RunWindow([](CKolvaneDlg&, WindowDriver& driver) {
        // The question comes even in a game with no move played yet. Cancel must leave the window
        // open, or the second click would have nothing to land on.
        ExpectMessageBox(win::IDCANCEL, u"" TEXT_CONFIRM_EXIT);
        Click(driver, { 510, 210 });
        EXPECT_TRUE(driver.IsOpen());
        ExpectMessageBox(win::IDOK, u"" TEXT_CONFIRM_EXIT);
        Click(driver, { 510, 210 });
        EXPECT_FALSE(driver.IsOpen());
    });
    EXPECT_EQ(result, win::IDOK);
}

TEST_F(GameWindowTest, HelpKeyOpensNothing)
{
    RunWindow([](CKolvaneDlg&, WindowDriver& driver) {
        driver.PressF1();
        EXPECT_TRUE(driver.IsOpen());
    });
    // F1 must leave no trace: a help box or dialog would be listed here.
    EXPECT_TRUE(headless::Transcript().empty());
}

TEST_F(GameWindowTest, ApplicationRunsTheWindowAndEndsWhenItCloses)
{
    bool ran = false;
    // InitInstance creates and runs the window itself, so the session has to be handed over
    // beforehand. The flag proves that it ran; without it, skipped checks would pass unnoticed.
    headless::SetNextSession([&ran](WindowDriver& driver) {
        ran = true;
        // The application points to its main window only while that window runs; the pointer is
        // null again once InitInstance returns.
        EXPECT_NE(theApp.m_pMainWnd, nullptr);
        EXPECT_EQ(driver.WindowRect().Width(), 630);
        driver.PressEscape();
    });
    // In MFC, FALSE from InitInstance makes the application exit instead of entering its message
    // loop, which is right here because the game is over once the modal window closes.
    EXPECT_EQ(theApp.InitInstance(), win::FALSE);
    EXPECT_TRUE(ran);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_EQ(theApp.m_registryKey, u"" TEXT_PROFILE_KEY);
}
