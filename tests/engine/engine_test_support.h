// Shared helpers for the engine tests: a fixed clock, a clean random source for every
// test, and boards written as pictures. Helpers shared with the window tests live in
// tests/support.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/game_test_support.h"

namespace kolvane_test {

using Board = std::array<int32_t, kCellCount>;

// The clock reading that every draw of the current test sees.
inline uint32_t g_clockReading = 0;
inline uint32_t FixedClock()
{
    return g_clockReading;
}

// Each test starts from the program's start state: generator at 1, toggle off, clock at 0.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_clockReading = 0;
        SetTickSource(FixedClock);
        SetGeneratorState(1);
        g_dropToggle = false;
    }
    void TearDown() override
    {
        SetTickSource(nullptr);
        SetCellBlockHeap(nullptr);
    }
};

// Ten rows of ten characters: '.' is empty, '1' to '7' a colour.
inline Board BoardFromRows(const std::vector<std::string>& rows)
{
    Board board {};
    for (int32_t y = 0; y < kBoardHeight; ++y) {
        for (int32_t x = 0; x < kBoardWidth; ++x) {
            char c = rows.at(static_cast<size_t>(y)).at(static_cast<size_t>(x));
            board[static_cast<size_t>(CellIndex(x, y))] = c == '.' ? 0 : c - '0';
        }
    }
    return board;
}

inline std::vector<CellPos> DrainQueue(CCellQueue& queue)
{
    std::vector<CellPos> cells;
    CellPos cell {};
    while (queue.Pop(&cell))
        cells.push_back(cell);
    return cells;
}

} // namespace kolvane_test

inline bool operator==(CellPos a, CellPos b)
{
    return a.x == b.x && a.y == b.y;
}

inline std::ostream& operator<<(std::ostream& out, CellPos cell)
{
    return out << '(' << cell.x << ", " << cell.y << ')';
}
