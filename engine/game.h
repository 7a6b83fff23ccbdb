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

    // 0: nothing happened; 1: a ball is selected; 2: a move was accepted and its path stored.
    int32_t ClickCell(int32_t x, int32_t y);
    // 0: no move to step; 1: the ball moved and more steps follow; 2: the ball reached the target.
    int32_t StepMove();
    // The points the turn scored; 0 when the target formed no line and balls dropped.
    int32_t FinishTurn();

private:
    void DropForLevel();
};
