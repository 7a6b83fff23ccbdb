// The random source and the ball drops: reproducible draws with a fixed clock, the order
// of the draws, and drops on crowded boards.
#include <gtest/gtest.h>

#include <climits>

#include "engine_test_support.h"

using namespace kolvane_test;

namespace {

// Pins the random source and the drops to exact values by repeating the draws in the test:
// ReferenceOutput advances a state of the test's own in step with the engine's generator, while
// the clock reading is set by hand. A draw is the reading plus the generator output, wrapped to 32
// bits and reduced to the range asked for. The expected values rely on a test starting with
// generator state 1 and reading 0, where the first output is 41.
class SpawnerTest : public EngineTest { };

} // namespace

TEST_F(SpawnerTest, FirstGameWithAStoppedClock)
{
    CGame game;
    // The first output, 41, over 100 empty cells picks index 41, which is (1,4). The second ball's
    // cell (8,9) has index 98 but is empty cell 97 counted from zero, because 41 is taken by then.
    Board expected {};
    expected[CellIndex(1, 4)] = 2;
    expected[CellIndex(8, 9)] = 6;
    expected[CellIndex(0, 6)] = 3;
    for (int32_t i = 0; i < kCellCount; ++i)
        EXPECT_EQ(game.m_board[i], expected[static_cast<size_t>(i)]) << "cell " << i;
    EXPECT_EQ(game.m_score, 0);
    EXPECT_EQ(game.m_level, 1);
    EXPECT_EQ(game.m_selected, 0);
    EXPECT_EQ(game.m_gameOver, 0);
    EXPECT_EQ(game.m_movePath.GetCount(), 0);
}

TEST_F(SpawnerTest, RandomBetweenIgnoresArgumentOrder)
{
    EXPECT_EQ(RandomBetween(1, 5), 2); // 1 + 41 mod 5
    // Rewinds the generator so that the swapped bounds meet the same output, 41.
    SetGeneratorState(1);
    EXPECT_EQ(RandomBetween(5, 1), 2);
}

TEST_F(SpawnerTest, EveryDrawAddsTheClockToTheGeneratorOutput)
{
    uint32_t state = 1;
    const uint32_t readings[] = { 0U, 7U, 123456U, 0xFFFFFFFFU, 0x80000000U };
    for (uint32_t reading : readings) {
        g_clockReading = reading;
        // The sum wraps: a reading of 0xFFFFFFFF gives the output less one.
        uint32_t sum = reading + ReferenceOutput(state);
        EXPECT_EQ(RandomBetween(0, 99), static_cast<int32_t>(sum % 100U)) << reading;
        EXPECT_EQ(GetGeneratorState(), state);
    }
    // The remainder of the wrapped unsigned sum, also for negative bounds.
    g_clockReading = 0xFFFFFFF0U;
    // From -10 to -4 there are seven values, so the remainder 0 to 6 is added to the lower bound.
    uint32_t sum = 0xFFFFFFF0U + ReferenceOutput(state);
    EXPECT_EQ(RandomBetween(-10, -4), -10 + static_cast<int32_t>(sum % 7U));
}

TEST_F(SpawnerTest, EqualBoundsDrawNothing)
{
    EXPECT_EQ(RandomBetween(3, 3), 3);
    EXPECT_EQ(RandomBetween(INT32_MIN, INT32_MIN), INT32_MIN);
    // The state has not moved, so the next call still gets the output 41 and answers 2.
    EXPECT_EQ(GetGeneratorState(), 1U);
    EXPECT_EQ(RandomBetween(1, 5), 2);
}

TEST_F(SpawnerTest, WidestRangesAreDefined)
{
    // The full range has 2^32 values, a count that wraps to 0 in uint32_t and cannot serve as a
    // divisor. With reading 5 and output 41 the answer is INT32_MIN + 46. The range one value
    // shorter has 0xFFFFFFFF values and takes the ordinary remainder.
    uint32_t state = 1;
    uint32_t output = ReferenceOutput(state);
    g_clockReading = 5;
    // Over the whole 32-bit range the sum itself is the offset from the lower bound.
    EXPECT_EQ(RandomBetween(INT32_MAX, INT32_MIN), static_cast<int32_t>(0x80000000U + 5U + output));
    uint32_t second = ReferenceOutput(state);
    int32_t value = RandomBetween(INT32_MIN + 1, INT32_MAX);
    EXPECT_EQ(value, static_cast<int32_t>(0x80000001U + (5U + second) % 0xFFFFFFFFU));
}

TEST_F(SpawnerTest, FindEmptyCellCountsEmptyCellsRowByRow)
{
    Board empty {};
    struct Case {
        int32_t n;
        CellPos cell;
    };
    const Case cases[] = { { 0, { 0, 0 } }, { 13, { 3, 1 } }, { 99, { 9, 9 } }, { 100, { -1, -1 } }, { -1, { -1, -1 } },
        { INT32_MIN, { -1, -1 } }, { INT32_MAX, { -1, -1 } } };
    for (const Case& c : cases)
        EXPECT_EQ(FindEmptyCell(empty.data(), c.n), c.cell) << c.n;

    Board crowded = BoardFromRows({ "1111111111", "1.1.111111", "1111111111", "1111111111", "1111111111", "1111111111",
        "1111111111", "1111111111", "1111111111", "111111111." });
    // The empty cells are (1,1), (3,1) and (9,9), numbered from 0, so 3 is already one too many.
    EXPECT_EQ(FindEmptyCell(crowded.data(), 1), (CellPos { 3, 1 }));
    EXPECT_EQ(FindEmptyCell(crowded.data(), 2), (CellPos { 9, 9 }));
    EXPECT_EQ(FindEmptyCell(crowded.data(), 3), (CellPos { -1, -1 }));
    EXPECT_EQ(CountEmptyCells(crowded.data()), 3);
}

TEST_F(SpawnerTest, CountEmptyCellsTreatsEveryNonZeroValueAsABall)
{
    Board board {};
    EXPECT_EQ(CountEmptyCells(board.data()), 100);
    board.fill(-1);
    EXPECT_EQ(CountEmptyCells(board.data()), 0);
    board[50] = 0;
    board[0] = INT32_MIN;
    EXPECT_EQ(CountEmptyCells(board.data()), 1);
}

TEST_F(SpawnerTest, DropDrawsTheCellBeforeTheColour)
{
    Board board {};
    uint32_t state = 1;
    g_clockReading = 1000;
    // 1000 + 41 = 1041, and 1041 % 100 picks empty cell 41. Drawing the colour first would shift
    // both results.
    uint32_t cellDraw = 1000U + ReferenceOutput(state);
    uint32_t colourDraw = 1000U + ReferenceOutput(state);
    ASSERT_TRUE(DropRandomBall(board.data()));
    CellPos cell = FindEmptyCell(Board {}.data(), static_cast<int32_t>(cellDraw % 100U));
    EXPECT_EQ(board[static_cast<size_t>(CellIndex(cell.x, cell.y))], static_cast<int32_t>(colourDraw % 7U) + 1);
    EXPECT_EQ(BallCount(board.data()), 1);
}

TEST_F(SpawnerTest, DropOnTheLastEmptyCellDrawsOnlyTheColour)
{
    Board board {};
    board.fill(4);
    board[static_cast<size_t>(CellIndex(6, 3))] = 0;
    uint32_t state = 1;
    // With one empty cell the bounds of the cell draw are equal and use no output, so the colour
    // gets the first one: 41 % 7 + 1 = 7.
    int32_t colour = static_cast<int32_t>(ReferenceOutput(state) % 7U) + 1;
    ASSERT_TRUE(DropRandomBall(board.data()));
    EXPECT_EQ(board[static_cast<size_t>(CellIndex(6, 3))], colour);
    EXPECT_EQ(GetGeneratorState(), state);
}

TEST_F(SpawnerTest, DropOnAFullBoardChangesNothing)
{
    Board board {};
    board.fill(3);
    Board before = board;
    EXPECT_FALSE(DropRandomBall(board.data()));
    EXPECT_EQ(board, before);
    EXPECT_EQ(GetGeneratorState(), 1U);
}

TEST_F(SpawnerTest, DropBallsCounts)
{
    Board board {};
    for (int32_t count : { 0, -3, INT32_MIN }) {
        EXPECT_TRUE(DropBalls(board.data(), count));
        EXPECT_EQ(BallCount(board.data()), 0);
    }
    EXPECT_TRUE(DropBalls(board.data(), 7));
    EXPECT_EQ(BallCount(board.data()), 7);

    board.fill(2);
    board[10] = 0;
    board[77] = 0;
    // Two of the five balls find a cell; the answer is false, but those two stay on the board.
    EXPECT_FALSE(DropBalls(board.data(), 5));
    EXPECT_EQ(CountEmptyCells(board.data()), 0);
    uint32_t state = GetGeneratorState();
    EXPECT_FALSE(DropBalls(board.data(), INT32_MAX)); // a full board ends the drops at once
    EXPECT_EQ(GetGeneratorState(), state);
}

TEST_F(SpawnerTest, DropsWriteOnlyColoursOneToSevenOnEmptyCells)
{
    for (uint32_t reading = 0; reading < 40; ++reading) {
        g_clockReading = reading * 7919U;
        Board board {};
        for (int32_t i = 0; i < 40; i += 3)
            board[static_cast<size_t>(i)] = 9; // balls the drops must not touch
        Board before = board;
        // Asks for more balls than the 86 empty cells, so each of them gets filled. The 9s lie
        // outside the colours 1 to 7, which makes an overwritten one show.
        DropBalls(board.data(), 100);
        for (size_t i = 0; i < board.size(); ++i) {
            if (before[i] != 0)
                EXPECT_EQ(board[i], before[i]);
            else
                EXPECT_TRUE(board[i] >= 1 && board[i] <= 7) << board[i];
        }
    }
}
