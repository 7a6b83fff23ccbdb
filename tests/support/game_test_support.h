// Helpers that the engine tests and the window tests share: boards set up for a test and
// a reference of the random generator written apart from the engine.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "tests/support/caller_trace.h"

namespace kolvane_test {

// Neighbouring cells never share a colour in this pattern, so no move on it makes a line.
inline void FillWithoutLines(int32_t* board)
{
    for (int32_t i = 0; i < kCellCount; ++i)
        board[i] = 1 + (i + i / 10) % 7;
}

inline void ClearBoard(int32_t* board)
{
    for (int32_t i = 0; i < kCellCount; ++i)
        board[i] = 0;
}

inline int32_t BallCount(const int32_t* board)
{
    return kCellCount - CountEmptyCells(board);
}

// The generator as the rules define it, independent of the engine's code: each draw
// steps the state and answers bits 16 to 30 of the new state.
inline uint32_t NextGeneratorState(uint32_t state)
{
    return state * 214013U + 2531011U;
}

// Steps state and answers the output of that step.
inline uint32_t ReferenceOutput(uint32_t& state)
{
    state = NextGeneratorState(state);
    return (state >> 16) & 0x7FFFU;
}

// The next output from a given state, without changing it.
inline uint32_t PeekOutput(uint32_t state)
{
    return ReferenceOutput(state);
}

} // namespace kolvane_test
