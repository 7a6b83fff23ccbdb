// The path finder: a distance grid filled breadth-first from the target, then a walk from
// the source down the distances to the target.
#include "path_finder.h"

#include "board.h"

namespace {

// The source cell is emptied for the search so that the search may enter it; this puts
// its ball back on every way out of FindPath, including an allocator's exception.
class SourceCellGuard {
public:
    explicit SourceCellGuard(int32_t* cell)
        : m_cell(cell)
        , m_value(*cell)
    {
        *m_cell = 0;
    }
    ~SourceCellGuard() { *m_cell = m_value; }
    SourceCellGuard(const SourceCellGuard&) = delete;
    SourceCellGuard& operator=(const SourceCellGuard&) = delete;

private:
    int32_t* m_cell;
    int32_t m_value;
};

bool IsNoCell(CellPos cell)
{
    return cell.x == -1 && cell.y == -1;
}

} // namespace

bool CanMove(int32_t* board, int32_t sx, int32_t sy, int32_t tx, int32_t ty, CCellQueue* path)
{
    if (!IsOnBoard(sx, sy) || !IsOnBoard(tx, ty))
        return false;
    if (IsBoardFull(board))
        return false;
    if (board[CellIndex(tx, ty)] != 0)
        return false;
    if (board[CellIndex(sx, sy)] == 0)
        return false;
    if (sx == tx && sy == ty)
        return false;
    return FindPath(board, sx, sy, tx, ty, path);
}

bool FindPath(int32_t* board, int32_t sx, int32_t sy, int32_t tx, int32_t ty, CCellQueue* path)
{
    if (!IsOnBoard(sx, sy) || !IsOnBoard(tx, ty) || path == nullptr)
        return false;

    path->Clear();
    SourceCellGuard source(&board[CellIndex(sx, sy)]);

    int32_t dist[kCellCount];
    for (int32_t& entry : dist)
        entry = kUnvisited;
    dist[CellIndex(tx, ty)] = 0;

    CCellQueue work;
    work.Push(tx, ty);

    static constexpr CellPos kExpandOrder[] = { { 0, -1 }, { -1, 0 }, { 0, 1 }, { 1, 0 } };
    CellPos cell {};
    while (work.Pop(&cell)) {
        if (cell.x == sx && cell.y == sy) {
            path->Push(sx, sy);
            for (CellPos step = NextPathStep(dist, sx, sy); !IsNoCell(step); step = NextPathStep(dist, step.x, step.y))
                path->Push(step.x, step.y);
            return true;
        }
        int32_t next_distance = dist[CellIndex(cell.x, cell.y)] + 1;
        for (CellPos offset : kExpandOrder) {
            int32_t x = cell.x + offset.x;
            int32_t y = cell.y + offset.y;
            if (!IsOnBoard(x, y) || board[CellIndex(x, y)] != 0 || dist[CellIndex(x, y)] != kUnvisited)
                continue;
            dist[CellIndex(x, y)] = next_distance;
            work.Push(x, y);
        }
    }
    return false;
}

CellPos NextPathStep(const int32_t* dist, int32_t x, int32_t y)
{
    // A cell off the board has no entry to read.
    if (!IsOnBoard(x, y))
        return { -1, -1 };
    int32_t distance = dist[CellIndex(x, y)];
    if (distance == kUnvisited || distance == 0)
        return { -1, -1 };

    // Compared in 64 bits: one less than the smallest entry matches no entry at all.
    int64_t closer = static_cast<int64_t>(distance) - 1;
    static constexpr CellPos kStepOrder[] = { { -1, 0 }, { 1, 0 }, { 0, 1 }, { 0, -1 } };
    for (CellPos offset : kStepOrder) {
        int32_t nx = x + offset.x;
        int32_t ny = y + offset.y;
        if (IsOnBoard(nx, ny) && dist[CellIndex(nx, ny)] == closer)
            return { nx, ny };
    }
    return { -1, -1 };
}
