// Shortest routes of empty cells between orthogonal neighbours, found breadth-first from
// the target back to the moving ball.
#pragma once

#include <cstdint>

#include "cell_lists.h"

inline constexpr int32_t kUnvisited = -2;

bool CanMove(int32_t* board, int32_t sx, int32_t sy, int32_t tx, int32_t ty, CCellQueue* path);
bool FindPath(int32_t* board, int32_t sx, int32_t sy, int32_t tx, int32_t ty, CCellQueue* path);
// The neighbour of (x, y) one step closer to the target on the distance grid, looked for
// left, right, down, up; (-1, -1) when there is none.
CellPos NextPathStep(const int32_t* dist, int32_t x, int32_t y);
