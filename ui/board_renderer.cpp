// The board renderer: every call composes the whole client area in an off-screen bitmap
// (background, board, balls or tiles, grid, frames, buttons, text) and copies it to the
// window in one transfer. A minimised window paints only its icon.
#include "res/texts.h"
#include "ui/format.h"
#include "ui/kolvane_dlg.h"
#include "ui/layout.h"

namespace {

constexpr int32_t kGridPenWidth = 2;
constexpr int32_t kButtonPixels = 60;

// A mask whitens the destination where its picture is opaque; the picture then shows
// there, and its white surround leaves the destination as it was.
void DrawMasked(CDC& target, const CRect& area, CDC& mask, CDC& picture)
{
    target.BitBlt(area.left, area.top, area.Width(), area.Height(), &mask, 0, 0, win::MERGEPAINT);
    target.BitBlt(area.left, area.top, area.Width(), area.Height(), &picture, 0, 0, win::SRCAND);
}

} // namespace

void CKolvaneDlg::CreateSpriteContexts(CDC* windowDc)
{
    struct Sprite {
        CDC& dc;
        CBitmap& bitmap;
    };
    const Sprite sprites[] = {
        { m_dcBalls, m_bmpBalls },
        { m_dcBallMask, m_bmpBallMask },
        { m_dcSelect, m_bmpSelect },
        { m_dcButtonMask, m_bmpButtonMask },
        { m_dcReplay, m_bmpReplay },
        { m_dcExit, m_bmpExit },
        { m_dcAbout, m_bmpAbout },
        { m_dcAboutMask, m_bmpAboutMask },
        { m_dcPhotos, m_bmpPhotos },
    };
    // The contexts' default bitmaps are not kept: each context holds its sprite until the
    // window is destroyed.
    for (const Sprite& sprite : sprites) {
        sprite.dc.CreateCompatibleDC(windowDc);
        sprite.dc.SelectObject(&sprite.bitmap);
    }
    m_dcReady = 1;
}

void CKolvaneDlg::DrawBoard()
{
    CDC* windowDc = GetDC();
    if (windowDc == nullptr)
        return;
    if (m_dcReady == 0)
        CreateSpriteContexts(windowDc);

    // The buffer has the window's outer size; the copy to the client area clips the rest.
    CRect windowRect;
    GetWindowRect(&windowRect);
    int32_t width = windowRect.Width();
    int32_t height = windowRect.Height();

    CDC offscreen;
    offscreen.CreateCompatibleDC(nullptr);
    CBitmap buffer;
    buffer.CreateCompatibleBitmap(windowDc, width, height);
    win::HGDIOBJ keptBitmap = offscreen.SelectObject(&buffer);

    offscreen.FillSolidRect(0, 0, width, height, kBackgroundColour);
    offscreen.FillSolidRect(30, 50, 420, 420, kFrameColour);
    offscreen.FillSolidRect(kBoardLeft, kBoardTop, kBoardWidth * kCellPixels, kBoardHeight * kCellPixels, kFieldColour);

    for (int32_t x = 0; x < kBoardWidth; ++x) {
        for (int32_t y = 0; y < kBoardHeight; ++y) {
            int32_t colour = m_game.m_board[CellIndex(x, y)];
            if (colour == 0 || colour == -1)
                continue;
            int32_t left = kBoardLeft + kCellPixels * x;
            int32_t top = kBoardTop + kCellPixels * y;
            int32_t sourceX = (colour - 1) * kCellPixels;
            if (m_photoMode != 0) {
                offscreen.BitBlt(left, top, kCellPixels, kCellPixels, &m_dcPhotos, sourceX, 0, win::SRCCOPY);
            } else {
                offscreen.BitBlt(left, top, kCellPixels, kCellPixels, &m_dcBallMask, 0, 0, win::MERGEPAINT);
                offscreen.BitBlt(left, top, kCellPixels, kCellPixels, &m_dcBalls, sourceX, 0, win::SRCAND);
            }
        }
    }

    // The grid runs over the edges of every cell, tiles included. The pen stays selected
    // until the off-screen context is deleted.
    CPen gridPen;
    gridPen.CreatePen(win::PS_SOLID, kGridPenWidth, kGridColour);
    offscreen.SelectObject(&gridPen);
    int32_t boardRight = kBoardLeft + kBoardWidth * kCellPixels;
    int32_t boardBottom = kBoardTop + kBoardHeight * kCellPixels;
    for (int32_t y = kBoardTop; y <= boardBottom; y += kCellPixels) {
        offscreen.MoveTo(kBoardLeft, y);
        offscreen.LineTo(boardRight, y);
    }
    for (int32_t x = kBoardLeft; x <= boardRight; x += kCellPixels) {
        offscreen.MoveTo(x, kBoardTop);
        offscreen.LineTo(x, boardBottom);
    }

    // The frames tint whatever the cell shows; the selection is not range-tested, since
    // the game keeps it on the board while a ball is selected.
    if (m_game.m_selected != 0) {
        offscreen.BitBlt(kBoardLeft + kCellPixels * m_game.m_selX, kBoardTop + kCellPixels * m_game.m_selY, kCellPixels,
            kCellPixels, &m_dcSelect, 0, 0, win::SRCAND);
    }
    if (m_hoverX >= 0 && m_hoverX <= 9 && m_hoverY >= 0 && m_hoverY <= 9) {
        offscreen.BitBlt(kBoardLeft + kCellPixels * m_hoverX, kBoardTop + kCellPixels * m_hoverY, kCellPixels,
            kCellPixels, &m_dcSelect, 0, 0, win::SRCAND);
    }

    DrawMasked(offscreen, kReplayArea, m_dcButtonMask, m_dcReplay);
    DrawMasked(offscreen, kExitArea, m_dcButtonMask, m_dcExit);
    DrawMasked(offscreen, kAboutArea, m_dcAboutMask, m_dcAbout);
    static_assert(kReplayArea.right - kReplayArea.left == kButtonPixels);

    DrawTextLines(offscreen);

    windowDc->BitBlt(0, 0, width, height, &offscreen, 0, 0, win::SRCCOPY);

    offscreen.SelectObject(keptBitmap);
    ReleaseDC(windowDc);
    buffer.DeleteObject();
    offscreen.DeleteDC();
    gridPen.DeleteObject();
}

// The three lines use the context's defaults: the system font, black, on a band of the
// background colour that the last fill left, the pale field colour.
void CKolvaneDlg::DrawTextLines(CDC& dc)
{
    char16_t line[kTextBufferUnits] = {};

    FormatBounded(line, kTextBufferUnits, u"" TEXT_SCORE_LINE, { m_game.m_score });
    dc.TextOut(460, 50, std::u16string(line));

    FormatBounded(line, kTextBufferUnits, u"" TEXT_LEVEL_LINE, { m_shownLevel });
    dc.TextOut(460, 90, std::u16string(line));

    FormatRecordLine(line, kTextBufferUnits, m_topUser);
    dc.TextOut(30, 20, std::u16string(line));
}

void CKolvaneDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(win::WM_ICONERASEBKGND, reinterpret_cast<win::WPARAM>(dc.GetSafeHdc()), 0);
        int32_t iconWidth = win::GetSystemMetrics(win::SM_CXICON);
        int32_t iconHeight = win::GetSystemMetrics(win::SM_CYICON);
        CRect client;
        GetClientRect(&client);
        int32_t x = (client.Width() - iconWidth + 1) / 2;
        int32_t y = (client.Height() - iconHeight + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
        return;
    }
    CDialog::OnPaint();
    DrawBoard();
}
