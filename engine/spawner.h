// The program's random source and the ball drops that use it.
#pragma once

#include <cstdint>

#include "cell_lists.h"

// A millisecond tick counter that wraps around; every raw draw reads it once.
using TickSource = uint32_t (*)();

// Installs the clock that feeds every draw; nullptr restores the default, a portable
// millisecond counter.
void SetTickSource(TickSource source);
// The generator state is 1 at program start and is never seeded again by the game.
void SetGeneratorState(uint32_t state);
uint32_t GetGeneratorState();

int32_t CountEmptyCells(const int32_t* board);
CellPos FindEmptyCell(const int32_t* board, int32_t n);
int32_t RandomBetween(int32_t a, int32_t b);
bool DropRandomBall(int32_t* board);
bool DropBalls(int32_t* board, int32_t count);
