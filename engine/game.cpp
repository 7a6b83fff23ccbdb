// A game: new games and restarts, the level rule, and the three steps of a turn (a click,
// the walk one cell at a time, the resolution with lines or drops).
#include "game.h"

#include "line_finder.h"
#include "path_finder.h"
#include "spawner.h"

bool g_dropToggle = false;

namespace {

inline constexpr int32_t kStartingBalls = 3;

void DropStartingBalls(int32_t* board)
{
    for (int32_t i = 0; i < kStartingBalls; ++i)
        DropRandomBall(board);
}

} // namespace

bool IsBoardFull(const int32_t* board)
{
    for (int32_t y = 0; y < kBoardHeight; ++y) {
        for (int32_t x = 0; x < kBoardWidth; ++x) {
            if (board[CellIndex(x, y)] == 0)
                return false;
        }
    }
    return true;
}

int32_t LevelForScore(int32_t score)
{
    if (score < 500)
        return 1;
    if (score < 3000)
        return 2;
    if (score <= 5000)
        return 3;
    return 4;
}

CGame::CGame()
{
    DropStartingBalls(m_board);
}

void CGame::Restart(bool keepLevel)
{
    m_gameOver = 0;
    for (int32_t& cell : m_board)
        cell = 0;
    DropStartingBalls(m_board);

    if (keepLevel && m_level == 2) {
        m_score = 500;
    } else if (keepLevel && m_level == 3) {
        m_score = 3000;
    } else if (keepLevel && m_level == 4) {
        // The lowest score of level 4, so that the first turn cannot fall back to level 3.
        m_score = 5001;
    } else {
        m_level = 1;
        m_score = 0;
    }
}

void CGame::AddScore(int32_t points)
{
    // A score cannot reach the 32-bit limits in play; should it, it stays at the limit
    // rather than wrapping around to the other sign.
    int64_t score = static_cast<int64_t>(m_score) + points;
    if (score > INT32_MAX)
        score = INT32_MAX;
    if (score < INT32_MIN)
        score = INT32_MIN;
    m_score = static_cast<int32_t>(score);
    m_level = LevelForScore(m_score);
}

int32_t CGame::ClickCell(int32_t x, int32_t y)
{
    if (static_cast<uint32_t>(x) > 9 || static_cast<uint32_t>(y) > 9)
        return kClickNothing;
    if (m_board[CellIndex(x, y)] != 0) {
        m_selX = x;
        m_selY = y;
        m_selected = 1;
        return kClickSelected;
    }
    if (m_selected == 0)
        return kClickNothing;
    return CanMove(m_board, m_selX, m_selY, x, y, &m_movePath) ? kClickMoveStarted : kClickNothing;
}

int32_t CGame::StepMove()
{
    m_selected = 0;
    int32_t remaining = m_movePath.GetCount();
    if (remaining <= 1)
        return kStepNothing;

    CellPos current { 0, 0 };
    CellPos next { 0, 0 };
    m_movePath.Pop(&current);
    m_movePath.Peek(&next);
    if (IsOnBoard(current.x, current.y) && IsOnBoard(next.x, next.y)) {
        int32_t& from = m_board[CellIndex(current.x, current.y)];
        int32_t& to = m_board[CellIndex(next.x, next.y)];
        int32_t moving = from;
        from = to;
        to = moving;
    }
    return remaining == 2 ? kStepArrived : kStepMoved;
}

void CGame::DropForLevel()
{
    switch (m_level) {
    case 1:
        DropRandomBall(m_board);
        DropRandomBall(m_board);
        break;
    case 2:
        DropRandomBall(m_board);
        DropRandomBall(m_board);
        DropRandomBall(m_board);
        break;
    case 3:
        DropBalls(m_board, RandomBetween(1, 5));
        break;
    case 4:
        g_dropToggle = !g_dropToggle;
        DropBalls(m_board, RandomBetween(2, g_dropToggle ? 5 : 6));
        break;
    default:
        // The level rule only ever gives 1 to 4.
        break;
    }
}

int32_t CGame::FinishTurn()
{
    CellPos target { -1, -1 };
    m_movePath.Pop(&target);

    int32_t points = RemoveLinesAt(m_board, target.x, target.y);
    if (points == 0) {
        DropForLevel();
        if (IsBoardFull(m_board))
            m_gameOver = 1;
    }
    AddScore(points);
    return points;
}
