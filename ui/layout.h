// The fixed layout of the game window in client pixels, its colours, timers and hot key.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "ui/platform/afx.h"

inline constexpr int32_t kBoardLeft = 40;
inline constexpr int32_t kBoardTop = 60;
inline constexpr int32_t kCellPixels = 40;
inline constexpr int32_t kWindowWidth = 630;
inline constexpr int32_t kWindowHeight = 520;

// The pale field under the cells, and the frame around it that shows ten pixels on each side.
inline constexpr int32_t kBoardRight = kBoardLeft + kBoardWidth * kCellPixels;
inline constexpr int32_t kBoardBottom = kBoardTop + kBoardHeight * kCellPixels;
inline constexpr CRect kBoardField { kBoardLeft, kBoardTop, kBoardRight, kBoardBottom };
inline constexpr CRect kBoardFrame { kBoardField.left - 10, kBoardField.top - 10, kBoardField.right + 10,
    kBoardField.bottom + 10 };

// The square a cell covers.
constexpr CRect CellRect(int32_t x, int32_t y)
{
    return { kBoardLeft + kCellPixels * x, kBoardTop + kCellPixels * y, kBoardLeft + kCellPixels * (x + 1),
        kBoardTop + kCellPixels * (y + 1) };
}

// Each button's area is the rectangle its picture covers.
inline constexpr CRect kExitArea { 480, 180, 540, 240 };
inline constexpr CRect kReplayArea { 480, 120, 540, 180 };
inline constexpr CRect kAboutArea { 480, 420, 585, 452 };

// The top-left corners of the three text lines.
inline constexpr CPoint kScoreLinePosition { 460, 50 };
inline constexpr CPoint kLevelLinePosition { 460, 90 };
inline constexpr CPoint kRecordLinePosition { 30, 20 };

inline constexpr win::COLORREF kBackgroundColour = win::RGB(0, 51, 204);
inline constexpr win::COLORREF kFrameColour = win::RGB(80, 134, 220);
inline constexpr win::COLORREF kFieldColour = win::RGB(204, 204, 254);
inline constexpr win::COLORREF kGridColour = win::RGB(10, 104, 139);
inline constexpr int32_t kGridPenWidth = 2;

inline constexpr uintptr_t TIMER_MOVE = 1;
inline constexpr uintptr_t TIMER_SETTLE = 2;
inline constexpr win::UINT kMoveTickMilliseconds = 30;
inline constexpr win::UINT kSettleMilliseconds = 100;

// Ctrl+Alt+Shift+F2 swaps the balls for the picture tiles.
inline constexpr int HOTKEY_PHOTOS = 40968;

// The keys of the three buttons: N (or Ctrl+N) for Replay, Q (or Ctrl+Q) for Exit, A for
// About. Browsers keep Ctrl+N and Ctrl+Q for themselves, so the letters alone work too.
inline constexpr win::UINT kReplayKey = 'N';
inline constexpr win::UINT kExitKey = 'Q';
inline constexpr win::UINT kAboutKey = 'A';
// The cell that the keyboard's marks start on when no cell is marked and no ball is selected.
inline constexpr int32_t kKeyboardStartX = 0;
inline constexpr int32_t kKeyboardStartY = 0;
