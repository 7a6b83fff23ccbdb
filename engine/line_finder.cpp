// The line finder collects the cells of every long enough run on one stack, undoing the
// cells of a short run as soon as its axis has been measured.
#include "line_finder.h"

#include <cstdint>

#include "board.h"
#include "cell_lists.h"

namespace {

inline constexpr int32_t kShortestLine = 5;

struct Axis {
    int32_t dx;
    int32_t dy;
};

// Each axis is walked first along (dx, dy), then along (-dx, -dy).
constexpr Axis kAxes[] = {
    { 1, 0 }, // the row
    { 0, 1 }, // the column
    { 1, 1 }, // the diagonal down to the right
    { 1, -1 }, // the anti-diagonal up to the right
};

// Pushes the cells of colour that follow (x, y) in one direction; returns how many.
int32_t CollectRun(
    const int32_t* board, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t colour, CCellStack& cells)
{
    int32_t found = 0;
    for (int32_t cx = x + dx, cy = y + dy; IsOnBoard(cx, cy) && board[CellIndex(cx, cy)] == colour;
         cx += dx, cy += dy) {
        cells.Push(cx, cy);
        ++found;
    }
    return found;
}

} // namespace

int32_t RemoveLinesAt(int32_t* board, int32_t x, int32_t y)
{
    if (!IsOnBoard(x, y))
        return 0;
    int32_t colour = board[CellIndex(x, y)];
    if (colour == 0)
        return 0;

    CCellStack cells;
    cells.Push(x, y);
    for (Axis axis : kAxes) {
        int32_t run = 1;
        run += CollectRun(board, x, y, axis.dx, axis.dy, colour, cells);
        run += CollectRun(board, x, y, -axis.dx, -axis.dy, colour, cells);
        // The stack's top holds exactly the cells this axis added.
        if (run >= 2 && run < kShortestLine) {
            for (int32_t i = 1; i < run; ++i)
                cells.Pop();
        }
    }

    int32_t total = cells.m_count;
    if (total < kShortestLine)
        return 0;

    CellPos cell {};
    while (cells.Pop(&cell))
        board[CellIndex(cell.x, cell.y)] = 0;
    return LineScore(total);
}

int32_t LineScore(int32_t n)
{
    if (n < kShortestLine)
        return 0;

    // Every step is rounded to single precision through a store, so that no compiler keeps
    // excess precision in a register: with 21 balls the product lies just below 882.
    volatile float balls = static_cast<float>(n);
    volatile double quotient = static_cast<double>(balls) / 5.0;
    volatile float fifth = static_cast<float>(quotient);
    volatile float tenfold = static_cast<float>(static_cast<double>(balls) * 10.0);
    volatile float points = fifth * tenfold;

    float result = points;
    if (result >= 2147483648.0F)
        return INT32_MAX;
    return static_cast<int32_t>(result);
}
