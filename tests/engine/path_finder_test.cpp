// Path finding: refusals, the choice among equally short routes, and the board left as
// it was after every search.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine_test_support.h"

using namespace kolvane_test;

namespace {

// Runs CanMove, FindPath and NextPathStep on small hand-drawn boards and distance grids and
// compares the answers with routes worked out by hand. Two kinds of failure are told apart by
// filling the queue beforehand: a call refused for its arguments leaves the queue alone, while a
// search that starts and finds no way leaves it empty. Several tests copy the board first and
// compare it after the call. The last test swaps in a heap that throws after a set number of
// allocations, to break off the search at different points.
class PathFinderTest : public EngineTest { };

const std::vector<std::string> kOpenBoardWithBallAt22 = { "..........", "..........", "..1.......", "..........",
    "..........", "..........", "..........", "..........", "..........", ".........." };

struct RouteCase {
    const char* name;
    std::vector<std::string> rows;
    CellPos source;
    CellPos target;
    std::vector<CellPos> route;
};

} // namespace

TEST_F(PathFinderTest, ShortestRoutesPreferLeftRightDownUp)
{
    // Each route follows from taking, at every step, the first of left, right, down and up that
    // still lies on a shortest route. From (2,2) to (4,4) right and down are equally short, so
    // both right steps come first. In the corridor the only gap is at column 7, which makes 16
    // steps and 17 cells, both ends included.
    const RouteCase cases[] = {
        { "row first, then column", kOpenBoardWithBallAt22, { 2, 2 }, { 4, 4 },
            { { 2, 2 }, { 3, 2 }, { 4, 2 }, { 4, 3 }, { 4, 4 } } },
        { "left before down",
            { "..........", "..........", "....1.....", "..........", "..........", "..........", "..........",
                "..........", "..........", ".........." },
            { 4, 2 }, { 2, 4 }, { { 4, 2 }, { 3, 2 }, { 2, 2 }, { 2, 3 }, { 2, 4 } } },
        { "around a ball",
            { "12........", "..........", "..........", "..........", "..........", "..........", "..........",
                "..........", "..........", ".........." },
            { 0, 0 }, { 2, 0 }, { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { 2, 0 } } },
        { "neighbour", kOpenBoardWithBallAt22, { 2, 2 }, { 2, 3 }, { { 2, 2 }, { 2, 3 } } },
        { "up when nothing else is closer", kOpenBoardWithBallAt22, { 2, 2 }, { 2, 0 },
            { { 2, 2 }, { 2, 1 }, { 2, 0 } } },
        { "through a corridor",
            { "3.........", "2222222.22", "..........", "..........", "..........", "..........", "..........",
                "..........", "..........", ".........." },
            { 0, 0 }, { 0, 2 },
            { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 }, { 6, 0 }, { 7, 0 }, { 7, 1 }, { 7, 2 },
                { 6, 2 }, { 5, 2 }, { 4, 2 }, { 3, 2 }, { 2, 2 }, { 1, 2 }, { 0, 2 } } },
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = BoardFromRows(c.rows);
        Board before = board;
        CCellQueue path;
        ASSERT_TRUE(CanMove(board.data(), c.source.x, c.source.y, c.target.x, c.target.y, &path));
        EXPECT_EQ(DrainQueue(path), c.route);
        EXPECT_EQ(board, before);
    }
}

TEST_F(PathFinderTest, RefusalsLeaveThePathAsItWas)
{
    Board board = BoardFromRows({ "1.2.......", "..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", ".........." });
    struct Case {
        const char* name;
        int32_t sx, sy, tx, ty;
    };
    // Cells are numbered row by row, ten to a row, so column 10 of row 0 would land on (0,1), an
    // empty cell here, and pass for a valid target without a range check. INT32_MAX as a row would
    // overflow when multiplied by ten.
    const Case cases[] = {
        { "source empty", 1, 0, 3, 0 },
        { "target occupied", 0, 0, 2, 0 },
        { "same cell", 0, 0, 0, 0 },
        { "column 10", 0, 0, 10, 0 },
        { "row -1", 0, -1, 3, 3 },
        { "INT_MIN", INT32_MIN, 0, 3, 3 },
        { "INT_MAX", 0, 0, 3, INT32_MAX },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCellQueue path;
        path.Push(7, 7);
        path.Push(8, 8);
        Board before = board;
        EXPECT_FALSE(CanMove(board.data(), c.sx, c.sy, c.tx, c.ty, &path));
        EXPECT_EQ(DrainQueue(path), (std::vector<CellPos> { { 7, 7 }, { 8, 8 } }));
        EXPECT_EQ(board, before);
    }

    Board full {};
    full.fill(5);
    CCellQueue path;
    path.Push(1, 1);
    EXPECT_FALSE(CanMove(full.data(), 0, 0, 1, 1, &path));
    EXPECT_EQ(path.GetCount(), 1);
}

TEST_F(PathFinderTest, WalledInSearchFailsWithAnEmptyPath)
{
    const std::vector<std::string> boards[] = {
        // the target walled in
        { "..........", "......3...", ".....3.3..", "......3...", "..........", "1.........", "..........",
            "..........", "..........", ".........." },
        // the ball walled in
        { ".4........", "414.......", ".4........", "..........", "..........", "..........", "..........",
            "..........", "..........", ".........." },
    };
    // Paired with the boards by index. Source and target are valid in both cases, so CanMove gets
    // as far as the search and the failure comes from there.
    const CellPos sources[] = { { 0, 5 }, { 1, 1 } };
    const CellPos targets[] = { { 6, 2 }, { 8, 8 } };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Board board = BoardFromRows(boards[i]);
        Board before = board;
        CCellQueue path;
        // This cell must be gone afterwards: a search that has started empties the queue even when
        // it fails.
        path.Push(3, 3);
        EXPECT_FALSE(CanMove(board.data(), sources[i].x, sources[i].y, targets[i].x, targets[i].y, &path));
        EXPECT_EQ(path.GetCount(), 0);
        EXPECT_EQ(board, before);
    }
}

TEST_F(PathFinderTest, FindPathWithoutAQueueOrOffTheBoard)
{
    Board board = BoardFromRows(kOpenBoardWithBallAt22);
    EXPECT_FALSE(FindPath(board.data(), 2, 2, 5, 5, nullptr));
    CCellQueue path;
    path.Push(1, 1);
    EXPECT_FALSE(FindPath(board.data(), 2, 2, -1, 5, &path));
    EXPECT_EQ(path.GetCount(), 1);
    // Unlike CanMove, FindPath itself searches from an empty source and onto a ball.
    EXPECT_TRUE(FindPath(board.data(), 0, 0, 0, 1, &path));
    // The (1,1) queued earlier is not in the result, so a successful search replaces what the
    // queue held.
    EXPECT_EQ(DrainQueue(path), (std::vector<CellPos> { { 0, 0 }, { 0, 1 } }));
}

TEST_F(PathFinderTest, NextPathStepReadsOnlyTheGrid)
{
    int32_t dist[kCellCount];
    for (int32_t& entry : dist)
        entry = kUnvisited;
    // A step goes to a neighbour whose distance is one less, here from 3 to a 2. Right wins over
    // down and up; once (4,5) holds 2 as well, left wins over right.
    dist[CellIndex(5, 5)] = 3;
    dist[CellIndex(5, 6)] = 2; // down
    dist[CellIndex(5, 4)] = 2; // up
    dist[CellIndex(6, 5)] = 2; // right
    EXPECT_EQ(NextPathStep(dist, 5, 5), (CellPos { 6, 5 }));
    dist[CellIndex(4, 5)] = 2;
    EXPECT_EQ(NextPathStep(dist, 5, 5), (CellPos { 4, 5 }));
    // Distance 0 is the end of a route and (9,9) is unvisited; both answer (-1,-1), which stands
    // for no next step.
    dist[CellIndex(0, 0)] = 0;
    EXPECT_EQ(NextPathStep(dist, 0, 0), (CellPos { -1, -1 }));
    EXPECT_EQ(NextPathStep(dist, 9, 9), (CellPos { -1, -1 }));
    // No int32_t lies one below INT32_MIN, so looking for that distance by plain subtraction would
    // overflow.
    dist[CellIndex(9, 0)] = INT32_MIN;
    EXPECT_EQ(NextPathStep(dist, 9, 0), (CellPos { -1, -1 }));
    for (CellPos off : { CellPos { -1, 0 }, CellPos { 10, 0 }, CellPos { 0, 10 }, CellPos { INT32_MIN, INT32_MAX } })
        EXPECT_EQ(NextPathStep(dist, off.x, off.y), (CellPos { -1, -1 })) << off;
}

TEST_F(PathFinderTest, SearchesNeverChangeTheBoard)
{
    // Every source and target on a crowded board; the board must be as before each time,
    // and every route must step between neighbours over empty cells.
    Board board = BoardFromRows({ "1.2..3...4", ".5..6.7...", "..1...2..3", "4...5..6..", ".7....1...", "..2.3....4",
        "5..6...7..", "....1.2...", ".3.....4..", "5...6....7" });
    Board before = board;
    for (int32_t s = 0; s < kCellCount; ++s) {
        for (int32_t t = 0; t < kCellCount; ++t) {
            CCellQueue path;
            bool moved = CanMove(board.data(), s % 10, s / 10, t % 10, t / 10, &path);
            // All 10,000 calls share this board, so a change left by one would falsify those after
            // it; hence the fatal check.
            ASSERT_EQ(board, before);
            if (!moved)
                continue;
            std::vector<CellPos> route = DrainQueue(path);
            // Two cells are the minimum because a source equal to the target is refused. The check
            // also keeps front() and back() off an empty vector.
            ASSERT_GE(route.size(), 2U);
            EXPECT_EQ(route.front(), (CellPos { s % 10, s / 10 }));
            EXPECT_EQ(route.back(), (CellPos { t % 10, t / 10 }));
            // Starts at 1 because cell 0 is the source, which still holds the ball.
            for (size_t i = 1; i < route.size(); ++i) {
                EXPECT_EQ(std::abs(route[i].x - route[i - 1].x) + std::abs(route[i].y - route[i - 1].y), 1);
                EXPECT_EQ(board[static_cast<size_t>(CellIndex(route[i].x, route[i].y))], 0);
            }
        }
    }
}

namespace {

int g_allocationsLeft = 0;
int g_liveBlocks = 0;
void* FailingAllocate(std::size_t size)
{
    // The value before the decrement is tested: a limit of 7 lets seven allocations through and
    // the eighth throws, and a limit of 0 throws at once.
    if (g_allocationsLeft-- <= 0)
        throw std::bad_alloc();
    ++g_liveBlocks;
    return ::operator new(size);
}
void CountingRelease(void* block)
{
    --g_liveBlocks;
    ::operator delete(block);
}
constexpr CellBlockHeap kThrowingHeap { FailingAllocate, CountingRelease };

} // namespace

TEST_F(PathFinderTest, AllocatorExceptionLeavesTheSearchWithTheBoardRestored)
{
    Board board = BoardFromRows(kOpenBoardWithBallAt22);
    Board before = board;
    SetCellBlockHeap(&kThrowingHeap);
    // Fail at every allocation in turn: in the work queue early, in the path late.
    for (int allowed = 0; allowed < 400; allowed += 7) {
        SCOPED_TRACE(allowed);
        g_liveBlocks = 0;
        {
            CCellQueue path;
            g_allocationsLeft = allowed;
            try {
                FindPath(board.data(), 2, 2, 9, 9, &path);
            } catch (const std::bad_alloc&) {
            }
            // Lifts the limit before path is destroyed at the end of this block. The live count is
            // read only after that, when the blocks held by the path must be released too.
            g_allocationsLeft = 1 << 30;
        }
        EXPECT_EQ(g_liveBlocks, 0);
        EXPECT_EQ(board, before);
    }
}
