// Runs of five or more balls of one colour through a cell: measured on the row, the column
// and both diagonals, removed together, and scored by the number of balls removed.
#pragma once

#include <cstdint>

int32_t RemoveLinesAt(int32_t* board, int32_t x, int32_t y);
int32_t LineScore(int32_t n);
