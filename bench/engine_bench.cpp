// Engine timings: path searches on an open board and through the longest corridor, the
// largest line removal, and one whole random turn.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>

#include "engine/engine.h"

namespace {

using Board = std::array<int32_t, kCellCount>;

uint32_t g_benchClock = 0;
uint32_t BenchClock()
{
    return g_benchClock;
}

void FindPathCornerToCorner(benchmark::State& state)
{
    Board board {};
    board[0] = 1;
    for (auto _ : state) {
        CCellQueue path;
        bool found = FindPath(board.data(), 0, 0, 9, 9, &path);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(FindPathCornerToCorner);

// Walls on every other row, each open at alternate ends, make a corridor that visits
// every cell of the free rows: the longest route a board allows.
void FindPathSerpentine(benchmark::State& state)
{
    Board board {};
    for (int32_t y = 1; y < kBoardHeight; y += 2) {
        for (int32_t x = 0; x < kBoardWidth; ++x)
            board[static_cast<size_t>(CellIndex(x, y))] = 3;
        int32_t gap = (y / 2) % 2 == 0 ? 9 : 0;
        board[static_cast<size_t>(CellIndex(gap, y))] = 0;
    }
    board[0] = 1;
    CCellQueue probe;
    if (!FindPath(board.data(), 0, 0, 9, 8, &probe) || probe.GetCount() < 50)
        state.SkipWithError("the corridor is not a single long route");
    state.counters["route_cells"] = probe.GetCount();
    for (auto _ : state) {
        CCellQueue path;
        bool found = FindPath(board.data(), 0, 0, 9, 8, &path);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(FindPathSerpentine);

// The 36-ball star through (4, 4): its row, its column and both diagonals.
void RemoveLinesAtStar(benchmark::State& state)
{
    Board star {};
    for (int32_t i = 0; i < 10; ++i) {
        star[static_cast<size_t>(CellIndex(i, 4))] = 5;
        star[static_cast<size_t>(CellIndex(4, i))] = 5;
        star[static_cast<size_t>(CellIndex(i, i))] = 5;
        if (8 - i >= 0)
            star[static_cast<size_t>(CellIndex(i, 8 - i))] = 5;
    }
    Board board {};
    int32_t points = 0;
    for (auto _ : state) {
        board = star;
        points = RemoveLinesAt(board.data(), 4, 4);
        benchmark::DoNotOptimize(points);
    }
    if (points != 2592)
        state.SkipWithError("the star did not score 2592");
}
BENCHMARK(RemoveLinesAtStar);

// One turn as the window plays it: a ball is selected, a random reachable target is
// clicked, the ball walks, the turn is resolved. Setting up the board is not timed.
void WholeRandomTurn(benchmark::State& state)
{
    SetTickSource(BenchClock);
    SetGeneratorState(1);
    std::mt19937 random(7);
    CGame game;
    for (auto _ : state) {
        state.PauseTiming();
        if (game.m_gameOver != 0 || CountEmptyCells(game.m_board) < 30)
            game.Restart(false);
        int32_t source = 0;
        while (game.m_board[source] == 0)
            source = static_cast<int32_t>(random() % kCellCount);
        int32_t target = 0;
        do
            target = static_cast<int32_t>(random() % kCellCount);
        while (game.m_board[target] != 0);
        g_benchClock = random();
        state.ResumeTiming();

        game.ClickCell(source % 10, source / 10);
        if (game.ClickCell(target % 10, target / 10) == 2) {
            while (game.StepMove() == 1) { }
            benchmark::DoNotOptimize(game.FinishTurn());
        }
    }
    SetTickSource(nullptr);
}
BENCHMARK(WholeRandomTurn);

} // namespace

BENCHMARK_MAIN();
