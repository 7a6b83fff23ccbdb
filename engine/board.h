// The board: 100 signed cells, row by row from the top, cell (x, y) at y * 10 + x.
// 0 is an empty cell; every other value is a ball (the engine writes only 1 to 7).
#pragma once

#include <cstdint>

inline constexpr int32_t kBoardWidth = 10;
inline constexpr int32_t kBoardHeight = 10;
inline constexpr int32_t kCellCount = kBoardWidth * kBoardHeight;
inline constexpr int32_t kColourCount = 7;

// A coordinate is on the board when it lies in 0..9; negative values are outside.
constexpr bool IsOnBoard(int32_t x, int32_t y)
{
    return x >= 0 && x < kBoardWidth && y >= 0 && y < kBoardHeight;
}

constexpr int32_t CellIndex(int32_t x, int32_t y)
{
    return y * kBoardWidth + x;
}

bool IsBoardFull(const int32_t* board);
