// Line removal and scoring: which cells a move's target takes with it, and the points.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <new>

#include "engine_test_support.h"

using namespace kolvane_test;

namespace {

// Checks RemoveLinesAt on boards drawn as pictures, and LineScore on plain numbers. RemoveLinesAt
// looks along the row, the column and both diagonals through one cell, takes every run of at least
// five balls of that cell's colour, empties those cells and returns the points for their number. A
// ball shared by several runs counts once. The cells are gathered in a list from the cell heap
// before the board is changed, which the last test shows by making that heap fail at each possible
// allocation.
class LineFinderTest : public EngineTest { };

// One call and its expected outcome. An empty after means that the board must stay as it was
// before.
struct RemovalCase {
    const char* name;
    std::vector<std::string> before;
    CellPos cell;
    int32_t points;
    std::vector<std::string> after;
};

} // namespace

TEST_F(LineFinderTest, RunsThroughTheCellAreRemovedAndScored)
{
    const std::vector<std::string> untouched;
    // The points are twice the square of the balls removed. A row and a column of five share one
    // ball, so 9 go and earn 2 * 81 = 162. On all four axes the runs have 10, 10, 10 and 9 balls
    // and share the centre, which gives 39 - 3 = 36 balls and 2592 points.
    const RemovalCase cases[] = {
        { "row of five",
            { "..........", "..........", "..........", "11111.....", "..........", "..........", "..........",
                "..........", "..........", ".........." },
            { 4, 3 }, 50,
            { "..........", "..........", "..........", "..........", "..........", "..........", "..........",
                "..........", "..........", ".........." } },
        { "a short column on the removed row stays",
            { "..........", "..........", "..........", "11111.....", "..1.......", "..1.......", "..........",
                "..........", "..........", ".........." },
            { 2, 3 }, 50,
            { "..........", "..........", "..........", "..........", "..1.......", "..1.......", "..........",
                "..........", "..........", ".........." } },
        { "row and column together",
            { "..........", "..........", "..........", "11111.....", "..1.......", "..1.......", "..1.......",
                "..1.......", "..........", ".........." },
            { 2, 3 }, 162,
            { "..........", "..........", "..........", "..........", "..........", "..........", "..........",
                "..........", "..........", ".........." } },
        { "four is not enough",
            { "..........", "..........", "..........", "1111......", "..........", "..........", "..........",
                "..........", "..........", ".........." },
            { 3, 3 }, 0, untouched },
        { "six between other colours",
            { "21111112..", "..........", "..........", "..........", "..........", "..........", "..........",
                "..........", "..........", ".........." },
            { 3, 0 }, 72,
            { "2......2..", "..........", "..........", "..........", "..........", "..........", "..........",
                "..........", "..........", ".........." } },
        { "anti-diagonal",
            { "..........", "..........", "......4...", ".....4....", "....4.....", "...4......", "..4.......",
                "..........", "..........", ".........." },
            { 4, 4 }, 50,
            { "..........", "..........", "..........", "..........", "..........", "..........", "..........",
                "..........", "..........", ".........." } },
        { "main diagonal from the corner",
            { "6.........", ".6........", "..6.......", "...6......", "....6.....", "..........", "..........",
                "..........", "..........", ".........." },
            { 0, 0 }, 50,
            { "..........", "..........", "..........", "..........", "..........", "..........", "..........",
                "..........", "..........", ".........." } },
        { "a gap breaks the run",
            { "1111.11...", "..........", "..........", "..........", "..........", "..........", "..........",
                "..........", "..........", ".........." },
            { 3, 0 }, 0, untouched },
        { "runs elsewhere are left alone",
            { "77777.....", "..........", "..........", "..........", "..........", "..........", "..........",
                "..........", "..........", "7........." },
            { 0, 9 }, 0, untouched },
        { "all four axes: 36 balls",
            { "3...3...3.", ".3..3..3..", "..3.3.3...", "...333....", "3333333333", "...333....", "..3.3.3...",
                ".3..3..3..", "3...3...3.", "....3....3" },
            { 4, 4 }, 2592,
            { "..........", "..........", "..........", "..........", "..........", "..........", "..........",
                "..........", "..........", ".........." } },
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = BoardFromRows(c.before);
        EXPECT_EQ(RemoveLinesAt(board.data(), c.cell.x, c.cell.y), c.points);
        // Compares the whole board, so a ball removed outside the runs fails the case just as one
        // left behind does.
        EXPECT_EQ(board, BoardFromRows(c.after.empty() ? c.before : c.after));
    }
}

TEST_F(LineFinderTest, EmptyOrOffBoardCellsScoreNothing)
{
    Board board = BoardFromRows({ "11111.....", "..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", ".........." });
    Board before = board;
    // The cell (5, 0) is empty and touches a run of five, yet scores nothing: the run has to pass
    // through a ball on the given cell itself.
    for (CellPos cell : { CellPos { 5, 0 }, CellPos { -1, -1 }, CellPos { 10, 0 }, CellPos { 0, 10 },
             CellPos { INT32_MIN, 0 }, CellPos { 0, INT32_MAX } }) {
        EXPECT_EQ(RemoveLinesAt(board.data(), cell.x, cell.y), 0) << cell;
        EXPECT_EQ(board, before);
    }
}

TEST_F(LineFinderTest, TwentyOneBallsEarn881)
{
    // The given cell, nine more along its row, seven along its column, four on a diagonal.
    Board board = BoardFromRows({ "..........", "....5.....", "..5.5.....", "...55.....", "5555555555", "....55....",
        "....5.5...", "....5.....", "....5.....", ".........." });
    // 1 + 9 + 7 + 4 = 21 balls. The usual rule would give 2 * 441 = 882, but 21 is the one count
    // in the table with a value of its own.
    EXPECT_EQ(RemoveLinesAt(board.data(), 4, 4), 881);
    // Every ball on this board belongs to one of the runs, so nothing may remain.
    EXPECT_EQ(CountEmptyCells(board.data()), 100);
}

TEST_F(LineFinderTest, ScoreTable)
{
    for (int32_t n = 5; n <= 40; ++n)
        EXPECT_EQ(LineScore(n), n == 21 ? 881 : 2 * n * n) << n;
    // Counts below five earn nothing, and neither do negative ones, whose squares would otherwise
    // turn into points.
    for (int32_t n : { 4, 1, 0, -1, INT32_MIN })
        EXPECT_EQ(LineScore(n), 0) << n;
    // Points that do not fit 32 bits stay at the largest value.
    EXPECT_EQ(LineScore(INT32_MAX), INT32_MAX);
    // 2 * 40000 * 40000 is 3200000000, above the largest 32-bit signed value of 2147483647.
    EXPECT_EQ(LineScore(40000), INT32_MAX);
    // This one still fits, so it must come back exact and not limited.
    EXPECT_EQ(LineScore(30000), 1800000000);
}

namespace {

// How many more allocations succeed before the heap starts to throw.
int g_allowed = 0;
int g_live = 0;
void* ThrowingAllocate(std::size_t size)
{
    // Tested before it is lowered: with 2 allowed, two requests succeed and the third throws, as
    // does each one after it.
    if (g_allowed-- <= 0)
        throw std::bad_alloc();
    ++g_live;
    return ::operator new(size);
}
void CountingRelease(void* block)
{
    --g_live;
    ::operator delete(block);
}
// The two functions belong together: blocks come from the global operator new and must go back
// through operator delete.
constexpr CellBlockHeap kThrowingHeap { ThrowingAllocate, CountingRelease };

} // namespace

// The row and the column through (2, 3) hold 9 balls, and each list element takes two blocks, so a
// full list needs 18 allocations. Allowing 0 to 17 puts the exception at each of them in turn.
TEST_F(LineFinderTest, AllocatorExceptionRemovesNothingAndFreesTheList)
{
    const Board start = BoardFromRows({ "..........", "..........", "..........", "11111.....", "..1.......",
        "..1.......", "..1.......", "..1.......", "..........", ".........." });
    SetCellBlockHeap(&kThrowingHeap);
    for (int allowed = 0; allowed < 18; ++allowed) {
        SCOPED_TRACE(allowed);
        Board board = start;
        g_allowed = allowed;
        // Starts at 0 in each round, so the check below counts only the blocks of this call.
        g_live = 0;
        EXPECT_THROW(RemoveLinesAt(board.data(), 2, 3), std::bad_alloc);
        // An unchanged board shows that no cell is emptied until the list is complete.
        EXPECT_EQ(board, start);
        EXPECT_EQ(g_live, 0);
    }
}
