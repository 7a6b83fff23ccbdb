// The game record and the turn: levels, restarts, clicks, steps and the resolution of a
// turn with lines or drops.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine_test_support.h"

using namespace kolvane_test;

namespace {

// Drives CGame through whole turns and checks its board, score, level and flags. A first ClickCell
// selects a ball, a second one on a reachable empty cell fills m_movePath, StepMove walks the ball
// along it, and FinishTurn either scores the lines at the target or drops new balls. Constructing
// a game already places three balls from the shared generator. The generator, the clock and the
// drop toggle are global: they are reset before each test but not between games inside one, so
// predictions must be made after the game is constructed.
class GameTest : public EngineTest {
protected:
    // Replaces the cells only; score, level, selection, move path and generator stay as the game
    // had them.
    static void SetBoard(CGame& game, const std::vector<std::string>& rows)
    {
        Board board = BoardFromRows(rows);
        std::copy(board.begin(), board.end(), game.m_board);
    }
    // A copy in a std::array lets one EXPECT_EQ compare all the cells.
    static Board BoardOf(const CGame& game)
    {
        Board board {};
        std::copy(game.m_board, game.m_board + kCellCount, board.begin());
        return board;
    }
    // Plays a whole move of the selected ball at (sx, sy) to (tx, ty).
    static int32_t PlayMove(CGame& game, int32_t sx, int32_t sy, int32_t tx, int32_t ty,
        SourceLocation caller = SourceLocation::current())
    {
        CallerTrace trace(caller);
        EXPECT_EQ(game.ClickCell(sx, sy), kClickSelected);
        EXPECT_EQ(game.ClickCell(tx, ty), kClickMoveStarted);
        // The step onto the target answers something other than kStepMoved, which ends the loop
        // with the target still in the path.
        while (game.StepMove() == kStepMoved) { }
        // Takes the cell left in the path as the place to look for lines, so it must come after
        // the last step.
        return game.FinishTurn();
    }
};

// The gap at (4, 3) separates the row of four from a fifth ball one move away at (5, 4).
const std::vector<std::string> kRowOfFourAndOne = { "..........", "..........", "..........", "1111......",
    ".....1....", "..........", "..........", "..........", "..........", ".........." };

} // namespace

TEST_F(GameTest, LevelRule)
{
    struct Case {
        int32_t points;
        int32_t score;
        // Level 2 starts at 500, level 3 at 3000 and level 4 at 5001, so a score of exactly 5000
        // is still level 3. Negative scores are level 1.
        int32_t level;
    };
    // Cumulative from a score of 0.
    const Case cases[] = { { 499, 499, 1 }, { 1, 500, 2 }, { 0, 500, 2 }, { 2499, 2999, 2 }, { 1, 3000, 3 },
        { 2000, 5000, 3 }, { 1, 5001, 4 }, { -4502, 499, 1 }, { -600, -101, 1 } };
    CGame game;
    for (const Case& c : cases) {
        game.AddScore(c.points);
        EXPECT_EQ(game.m_score, c.score);
        EXPECT_EQ(game.m_level, c.level) << c.score;
    }
    // The level follows the score even when the stored level disagrees.
    game.m_level = 4;
    // Even zero points make AddScore work the level out afresh: the score is 499 - 600 = -101, so
    // the 4 becomes 1.
    game.AddScore(0);
    EXPECT_EQ(game.m_level, 1);
}

TEST_F(GameTest, ScoreStaysAtTheLimitsInsteadOfWrapping)
{
    CGame game;
    game.AddScore(INT32_MAX);
    game.AddScore(INT32_MAX);
    // The second addition would pass the upper limit, so the score stops there.
    EXPECT_EQ(game.m_score, INT32_MAX);
    EXPECT_EQ(game.m_level, 4);
    game.AddScore(INT32_MIN);
    // INT32_MAX plus INT32_MIN is -1, an ordinary sum that needs no limiting.
    EXPECT_EQ(game.m_score, -1);
    game.AddScore(INT32_MIN);
    game.AddScore(INT32_MIN);
    // The first of the two additions, from -1, would already pass the lower limit; the second
    // starts at it and stays.
    EXPECT_EQ(game.m_score, INT32_MIN);
    EXPECT_EQ(game.m_level, 1);
}

// Keeping the level sets the score to the lowest one of that level, for example 2750 at level 2
// becomes 500. Otherwise both start over at 0 and 1.
TEST_F(GameTest, Restart)
{
    struct Case {
        bool keepLevel;
        int32_t score;
        int32_t newScore;
        int32_t newLevel;
    };
    const Case cases[] = {
        { true, 120, 0, 1 },
        { false, 120, 0, 1 },
        { true, 2750, 500, 2 },
        { false, 2750, 0, 1 },
        { true, 4600, 3000, 3 },
        { false, 4600, 0, 1 },
        { true, 9000, 5001, 4 },
        { false, 9000, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        CGame game;
        game.AddScore(c.score);
        // An extra ball and the game-over flag that Restart has to clear; the count of 3 below
        // holds only if the old board was wiped before the new balls were placed.
        game.m_board[42] = 6;
        game.m_gameOver = 1;
        game.Restart(c.keepLevel);
        EXPECT_EQ(game.m_score, c.newScore);
        EXPECT_EQ(game.m_level, c.newLevel);
        EXPECT_EQ(game.m_gameOver, 0);
        EXPECT_EQ(BallCount(game.m_board), 3);
        // A restarted game at level 4 stays at level 4 after a turn without points.
        game.AddScore(0);
        EXPECT_EQ(game.m_level, c.newLevel);
    }
}

// Restart changes neither the flag nor the coordinates, so the selection may point at a cell whose
// ball is gone.
TEST_F(GameTest, RestartKeepsTheSelection)
{
    CGame game;
    game.m_selected = 1;
    game.m_selX = 4;
    game.m_selY = 7;
    game.Restart(false);
    EXPECT_EQ(game.m_selected, 1);
    EXPECT_EQ(game.m_selX, 4);
    EXPECT_EQ(game.m_selY, 7);
}

TEST_F(GameTest, IsBoardFull)
{
    Board board {};
    EXPECT_FALSE(IsBoardFull(board.data()));
    board.fill(1);
    // The last cell is the free one, so a scan that stops early would wrongly report a full board.
    board[99] = 0;
    EXPECT_FALSE(IsBoardFull(board.data()));
    // Any value other than 0 counts as occupied, even one that is no colour.
    board[99] = -7;
    EXPECT_TRUE(IsBoardFull(board.data()));
}

TEST_F(GameTest, ClickingBallsSelectsThem)
{
    CGame game; // balls at (1, 4), (8, 9) and (0, 6)
    const Board before = BoardOf(game);
    // The first three lie one step outside an edge; the last pair holds the extreme values, which
    // must be rejected before an index is computed from them.
    for (CellPos off : { CellPos { 10, 3 }, CellPos { 3, 10 }, CellPos { -1, 0 }, CellPos { INT32_MIN, INT32_MAX } })
        EXPECT_EQ(game.ClickCell(off.x, off.y), 0) << off;
    // An empty cell has no meaning as a target while nothing is selected.
    EXPECT_EQ(game.ClickCell(5, 5), 0);
    EXPECT_EQ(game.m_selected, 0);

    EXPECT_EQ(game.ClickCell(1, 4), 1);
    // A second click on the selected ball does not deselect it.
    EXPECT_EQ(game.ClickCell(1, 4), 1);
    EXPECT_EQ(game.m_selX, 1);
    EXPECT_EQ(game.m_selY, 4);
    // Clicking another ball moves the selection to it and starts no move.
    EXPECT_EQ(game.ClickCell(8, 9), 1);
    EXPECT_EQ(game.m_selected, 1);
    EXPECT_EQ(game.m_selX, 8);
    EXPECT_EQ(game.m_selY, 9);
    EXPECT_EQ(game.ClickCell(-1, 0), 0);
    EXPECT_EQ(game.m_selected, 1);
    EXPECT_EQ(BoardOf(game), before);
    EXPECT_EQ(game.m_movePath.GetCount(), 0);
}

// The ball at (1, 1) has a ball above, below, left and right of it. Its diagonal neighbours are
// empty, but a path does not go through them.
TEST_F(GameTest, UnreachableTargetKeepsTheSelection)
{
    CGame game;
    SetBoard(game,
        { ".2........", "212.......", ".2........", "..........", "..........", "..........", "..........",
            "..........", "..........", ".........." });
    const Board before = BoardOf(game);
    EXPECT_EQ(game.ClickCell(1, 1), 1);
    EXPECT_EQ(game.ClickCell(5, 5), 0);
    EXPECT_EQ(game.m_selected, 1);
    EXPECT_EQ(BoardOf(game), before);
}

TEST_F(GameTest, MoveToANeighbour)
{
    CGame game;
    EXPECT_EQ(game.ClickCell(1, 4), 1);
    EXPECT_EQ(game.ClickCell(2, 4), 2);
    EXPECT_EQ(game.m_selected, 1);
    EXPECT_EQ(game.StepMove(), 2);
    EXPECT_EQ(game.m_selected, 0);
    EXPECT_EQ(game.m_board[CellIndex(2, 4)], 2);
    EXPECT_EQ(game.m_board[CellIndex(1, 4)], 0);
    // The target stays in the path after the ball has arrived, because FinishTurn still needs it.
    EXPECT_EQ(game.m_movePath.GetCount(), 1);
    EXPECT_EQ(game.StepMove(), 0); // only the target is left
    EXPECT_EQ(game.m_board[CellIndex(2, 4)], 2);
}

TEST_F(GameTest, MoveAlongSixCells)
{
    CGame game;
    // (1, 4) to (4, 6): right to column 4, then down: six cells.
    EXPECT_EQ(game.ClickCell(1, 4), 1);
    ASSERT_EQ(game.ClickCell(4, 6), 2);
    ASSERT_EQ(game.m_movePath.GetCount(), 6);
    const CellPos route[] = { { 1, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 }, { 4, 5 }, { 4, 6 } };
    // Six cells include the start, so there are five steps; the last one answers 2 to report the
    // arrival.
    const int32_t results[] = { 1, 1, 1, 1, 2 };
    for (int step = 0; step < 5; ++step) {
        EXPECT_EQ(game.StepMove(), results[step]);
        // The selection is gone from the first step on, not only on arrival.
        EXPECT_EQ(game.m_selected, 0);
        EXPECT_EQ(game.m_board[CellIndex(route[step + 1].x, route[step + 1].y)], 2);
        EXPECT_EQ(game.m_board[CellIndex(route[step].x, route[step].y)], 0);
    }
    EXPECT_EQ(BallCount(game.m_board), 3);
}

TEST_F(GameTest, StepMoveWithoutAMoveOnlyClearsTheSelection)
{
    CGame game;
    game.ClickCell(1, 4);
    const Board before = BoardOf(game);
    EXPECT_EQ(game.StepMove(), 0);
    EXPECT_EQ(game.m_selected, 0);
    // Only the flag is cleared; the coordinates keep their old values.
    EXPECT_EQ(game.m_selX, 1);
    EXPECT_EQ(BoardOf(game), before);
}

// Each step handles a pair of cells, first (1, 4) to (-1, 4), then (-1, 4) to (2, 4). Both pairs
// touch a cell off the board, so nothing moves, yet the path is used up and the answers are those
// of a normal walk.
TEST_F(GameTest, StepMoveSkipsTheExchangeForCellsOffTheBoard)
{
    CGame game;
    const Board before = BoardOf(game);
    game.m_movePath.Push(1, 4);
    game.m_movePath.Push(-1, 4);
    game.m_movePath.Push(2, 4);
    EXPECT_EQ(game.StepMove(), 1);
    EXPECT_EQ(game.StepMove(), 2);
    EXPECT_EQ(BoardOf(game), before);
}

// Level 1 drops 2 balls and level 2 drops 3. Level 3 drops 1 to 5, and level 4 drops 2 to 5 or 2
// to 6 depending on the toggle.
TEST_F(GameTest, BallsDroppedByLevel)
{
    for (int32_t level = 1; level <= 4; ++level) {
        for (uint32_t reading : { 0U, 3U, 17U, 1234U }) {
            SCOPED_TRACE(testing::Message() << "level " << level << " clock " << reading);
            // Set before the game is constructed, since its opening balls are drawn with this
            // reading too.
            g_clockReading = reading;
            CGame game;
            game.m_level = level;
            game.m_score = level == 1 ? 0 : level == 2 ? 500 : level == 3 ? 3000 : 5001;
            // Read before the turn, because a level 4 turn flips it.
            bool toggle = g_dropToggle;
            // A draw is the clock reading plus the generator's next output, wrapping at 32 bits.
            // At levels 3 and 4 the turn's first draw decides the number of balls.
            uint32_t countDraw = reading + PeekOutput(GetGeneratorState());
            int32_t expected = level == 1 ? 2
                : level == 2              ? 3
                : level == 3              ? 1 + static_cast<int32_t>(countDraw % 5U)
                                          : 2 + static_cast<int32_t>(countDraw % (!toggle ? 4U : 5U));
            EXPECT_EQ(game.FinishTurn(), 0); // an empty path: a turn without a line
            EXPECT_EQ(BallCount(game.m_board), 3 + expected);
            EXPECT_EQ(g_dropToggle, level == 4 ? !toggle : toggle);
            EXPECT_EQ(game.m_gameOver, 0);
        }
    }
}

TEST_F(GameTest, LevelFourRangesAlternateAcrossGames)
{
    std::vector<bool> toggles;
    for (int turn = 0; turn < 6; ++turn) {
        CGame game; // a new game between turns does not reset the toggle
        game.AddScore(6000);
        // The clock is at 0 in this test, so the output alone is the draw.
        uint32_t draw = PeekOutput(GetGeneratorState());
        // The toggle starts off, so even turns use the range of four and odd turns the range of
        // five.
        int32_t expected = 2 + static_cast<int32_t>(draw % (turn % 2 == 0 ? 4U : 5U));
        game.FinishTurn();
        EXPECT_EQ(BallCount(game.m_board), 3 + expected) << turn;
        toggles.push_back(g_dropToggle);
    }
    EXPECT_EQ(toggles, (std::vector<bool> { true, false, true, false, true, false }));
}

TEST_F(GameTest, ScoringMoveDropsNothing)
{
    CGame game;
    SetBoard(game, kRowOfFourAndOne);
    game.AddScore(480);
    // Taken after construction, so an unchanged state at the end proves that the scoring turn made
    // no draw.
    uint32_t state = GetGeneratorState();
    bool toggle = g_dropToggle;
    // (5, 4) walks to (4, 3) and completes the row.
    EXPECT_EQ(PlayMove(game, 5, 4, 4, 3), 50);
    EXPECT_EQ(BallCount(game.m_board), 0);
    // 480 + 50 = 530, which also passes the 500 points of level 2.
    EXPECT_EQ(game.m_score, 530);
    EXPECT_EQ(game.m_level, 2);
    EXPECT_EQ(game.m_gameOver, 0);
    EXPECT_EQ(GetGeneratorState(), state);
    EXPECT_EQ(g_dropToggle, toggle);
    EXPECT_EQ(game.m_movePath.GetCount(), 0);
}

TEST_F(GameTest, FillingTheBoardEndsTheGame)
{
    // Level 1 drops two balls. With two free cells they fit exactly; with one, only the first
    // finds a place. The game ends either way.
    for (int free : { 2, 1 }) {
        SCOPED_TRACE(free);
        CGame game;
        FillWithoutLines(game.m_board);
        game.m_board[CellIndex(0, 0)] = 0;
        if (free == 2)
            game.m_board[CellIndex(9, 9)] = 0;
        // The ball at (1, 0) steps left; it leaves its own cell free.
        EXPECT_EQ(PlayMove(game, 1, 0, 0, 0), 0);
        EXPECT_EQ(CountEmptyCells(game.m_board), 0);
        EXPECT_EQ(game.m_gameOver, 1);
    }
}

TEST_F(GameTest, DroppedRunsStayOnTheBoard)
{
    CGame game;
    // Two cells will be free after the move, (1, 0) and (4, 9); predict the colour that the
    // two drops give (4, 9) and line up four balls of that colour beside it.
    uint32_t state = GetGeneratorState();
    uint32_t first = ReferenceOutput(state);
    uint32_t second = ReferenceOutput(state);
    uint32_t third = ReferenceOutput(state);
    // An odd first output sends the first drop to (4, 9), with the second output as its colour. An
    // even one sends it to (1, 0) and leaves (4, 9) to the second drop, coloured by the third
    // output. The remainder by 7 plus 1 gives a colour from 1 to 7.
    int32_t colour = static_cast<int32_t>((first % 2U == 1U ? second : third) % 7U) + 1;
    FillWithoutLines(game.m_board);
    for (int32_t x = 0; x < 4; ++x)
        game.m_board[CellIndex(x, 9)] = colour;
    game.m_board[CellIndex(4, 9)] = 0;
    game.m_board[CellIndex(0, 0)] = 0;

    EXPECT_EQ(PlayMove(game, 1, 0, 0, 0), 0);
    // The drop completes five in a row, but they stay and score nothing: lines are looked for at
    // the move's target, not at dropped balls.
    for (int32_t x = 0; x < 5; ++x)
        EXPECT_EQ(game.m_board[CellIndex(x, 9)], colour) << x;
    EXPECT_EQ(game.m_gameOver, 1);
}

TEST_F(GameTest, FinishTurnWithAnEmptyPathDropsBalls)
{
    CGame game;
    EXPECT_EQ(game.FinishTurn(), 0);
    // Three opening balls and the two drops of level 1.
    EXPECT_EQ(BallCount(game.m_board), 5);
    EXPECT_EQ(game.m_score, 0);
}
