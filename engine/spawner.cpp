// Random draws add a millisecond tick count to the next output of a linear congruential
// generator; ball drops draw the cell first and the colour second.
#include "spawner.h"

#include <chrono>

#include "board.h"

namespace {

uint32_t SteadyMilliseconds()
{
    auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count();
    return static_cast<uint32_t>(milliseconds);
}

TickSource g_tickSource = SteadyMilliseconds;
uint32_t g_generatorState = 1;

uint32_t NextGeneratorOutput()
{
    g_generatorState = g_generatorState * 214013U + 2531011U;
    return (g_generatorState >> 16) & 0x7FFFU;
}

// The clock is read before the generator steps; the sum wraps modulo 2^32.
uint32_t RawDraw()
{
    uint32_t ticks = g_tickSource();
    return ticks + NextGeneratorOutput();
}

} // namespace

void SetTickSource(TickSource source)
{
    g_tickSource = source != nullptr ? source : SteadyMilliseconds;
}

void SetGeneratorState(uint32_t state)
{
    g_generatorState = state;
}

uint32_t GetGeneratorState()
{
    return g_generatorState;
}

int32_t CountEmptyCells(const int32_t* board)
{
    int32_t empty = 0;
    for (int32_t i = 0; i < kCellCount; ++i) {
        if (board[i] == 0)
            ++empty;
    }
    return empty;
}

CellPos FindEmptyCell(const int32_t* board, int32_t n)
{
    int32_t number = 0;
    for (int32_t y = 0; y < kBoardHeight; ++y) {
        for (int32_t x = 0; x < kBoardWidth; ++x) {
            if (board[CellIndex(x, y)] != 0)
                continue;
            if (number == n)
                return { x, y };
            ++number;
        }
    }
    return { -1, -1 };
}

int32_t RandomBetween(int32_t a, int32_t b)
{
    if (a == b)
        return a;
    int32_t low = a < b ? a : b;
    int32_t high = a < b ? b : a;

    uint32_t draw = RawDraw();
    // The width is taken unsigned; over the whole 32-bit range it wraps to 0, and then
    // every sum is already a member of the range.
    uint32_t width = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1U;
    uint32_t offset = width == 0 ? draw : draw % width;
    return static_cast<int32_t>(static_cast<uint32_t>(low) + offset);
}

bool DropRandomBall(int32_t* board)
{
    int32_t empty = CountEmptyCells(board);
    if (empty == 0)
        return false;

    int32_t index = RandomBetween(0, empty - 1);
    CellPos cell = FindEmptyCell(board, index);
    int32_t colour = static_cast<int32_t>(RawDraw() % kColourCount) + 1;
    board[CellIndex(cell.x, cell.y)] = colour;
    return true;
}

bool DropBalls(int32_t* board, int32_t count)
{
    // Once one drop has found the board full every later one would too, without a draw,
    // so the loop may end there with the same result and the same generator state.
    for (int32_t i = 0; i < count; ++i) {
        if (!DropRandomBall(board))
            return false;
    }
    return true;
}
