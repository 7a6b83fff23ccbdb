// The game window: a modal dialog that owns the game, turns clicks and timer ticks into
// turns, talks to the player and draws everything.
#pragma once

#include <cstdint>
#include <span>

#include "engine/engine.h"
#include "ui/platform/afx.h"
#include "ui/top_user.h"

// The board cell under a client point; false when the point is off the board.
bool CellFromPoint(int32_t x, int32_t y, CellPos* cell);

class CKolvaneDlg : public CDialog {
public:
    CKolvaneDlg();

    win::BOOL PreTranslateMessage(win::MSG* message) override;
    win::BOOL OnInitDialog() override;

    void OnPaint() override;
    win::HICON OnQueryDragIcon() override;
    void OnLButtonDown(win::UINT flags, CPoint point) override;
    void OnMouseMove(win::UINT flags, CPoint point) override;
    void OnTimer(uintptr_t timerId) override;
    void OnSettingChange(win::UINT flags, const char16_t* section) override;

    // Composes the whole client area off-screen and copies it to the window at once.
    void DrawBoard();

    // The sprites: each is one line of the table in sprites.cpp. The bitmaps come before
    // the contexts, so that the contexts are destroyed first: a bitmap leaves its context
    // before it is deleted, as GDI requires.
    CBitmap m_bmpBallMask;
    CBitmap m_bmpButtonMask;
    CBitmap m_bmpBalls;
    CBitmap m_bmpSelect;
    CBitmap m_bmpReplay;
    CBitmap m_bmpExit;
    CBitmap m_bmpAbout;
    CBitmap m_bmpAboutMask;
    CBitmap m_bmpPhotos;
    CDC m_dcBallMask;
    CDC m_dcButtonMask;
    CDC m_dcBalls;
    CDC m_dcSelect;
    CDC m_dcReplay;
    CDC m_dcExit;
    CDC m_dcAbout;
    CDC m_dcAboutMask;
    CDC m_dcPhotos;
    int32_t m_dcReady;
    win::HICON m_hIcon;
    CGame m_game;
    int32_t m_hoverX;
    int32_t m_hoverY;
    int32_t m_busy;
    int32_t m_shownLevel;
    int32_t m_photoMode;
    TopUserRecord m_topUser;
    // 1 while the hover marks are on the keyboard's cell: the arrow keys put them there,
    // and only a mouse that really moves over the board takes them back.
    int32_t m_hoverFromKeys;
    // Where the last mouse move was, so that a move to the same point (which the system
    // sends when a window under a resting pointer opens or goes) is no move.
    CPoint m_lastMouse;
    bool m_mouseSeen;

private:
    // One sprite: its bitmap resource and the members holding the bitmap and its context.
    struct Sprite {
        uint32_t resourceId;
        CBitmap CKolvaneDlg::*bitmap;
        CDC CKolvaneDlg::*dc;
    };
    static std::span<const Sprite> Sprites();

    void LoadSprites();
    void CreateSpriteContexts(CDC* windowDc);
    void DrawTextLines(CDC& dc);
    void StepMove();
    void FinishTurn();
    void RunRecordStep();
    void OfferNewGame();
    // A message box with the caption of every box the game shows.
    int Ask(const char16_t* text, win::UINT type);

    // What a click on a button or a board cell does, for the mouse and the keys alike.
    void PressExit();
    void PressReplay();
    void PressAbout();
    void PressCell(CellPos cell);
    // The keyboard's play: the arrow keys, Space and the buttons' keys; answers whether
    // the key was one of them.
    bool PlayKey(win::UINT virtualKey, bool repeated);
    void MoveKeyboardCell(int32_t dx, int32_t dy);
    bool HasKeyboardCell() const;
    void ShowKeyboardCell();
};
