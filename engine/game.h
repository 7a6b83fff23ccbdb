// The record of one game and the operations that carry a turn from the click to its
// resolution.
#pragma once

#include <cstdint>

#include "board.h"
#include "cell_lists.h"

// Chooses between the two ranges of the level-4 drops; flipped at every level-4 turn
// without a line and shared by every game of the program run.
extern bool g_dropToggle;

// The level of a score: 500 and 3000 open levels 2 and 3, level 4 begins above 5000.
int32_t LevelForScore(int32_t score);

// What CGame::ClickCell did.
inline constexpr int32_t kClickNothing = 0; // off the board, an empty cell without a selection, or no way there
inline constexpr int32_t kClickSelected = 1; // the ball on the cell is selected
inline constexpr int32_t kClickMoveStarted = 2; // a move was accepted and its path stored

// What CGame::StepMove did.
inline constexpr int32_t kStepNothing = 0; // no move to step
inline constexpr int32_t kStepMoved = 1; // the ball moved one cell and more steps follow
inline constexpr int32_t kStepArrived = 2; // the ball reached the target

class CGame {
public:
    int32_t m_score = 0;
    int32_t m_level = 1;
    int32_t m_selected = 0;
    int32_t m_selX = 0;
    int32_t m_selY = 0;
    int32_t m_gameOver = 0;
    int32_t m_board[kCellCount] = {};
    CCellQueue m_movePath;

    CGame();
    // The move path owns its cells; a copy would be a second owner of them.
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    void Restart(bool keepLevel);
    void AddScore(int32_t points);

    // kClickNothing, kClickSelected or kClickMoveStarted.
    int32_t ClickCell(int32_t x, int32_t y);
    // kStepNothing, kStepMoved or kStepArrived.
    int32_t StepMove();
    // The points the turn scored; 0 when the target formed no line and balls dropped.
    int32_t FinishTurn();

private:
    void DropForLevel();
};
