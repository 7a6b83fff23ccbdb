// The board renderer: every call composes the whole client area in an off-screen bitmap
// (background, board, balls or tiles, grid, frames, buttons, text) and copies it to the
// window in one transfer. A minimised window paints only its icon.
#include "res/resource.h"
#include "ui/dc_scope.h"
#include "ui/format.h"
#include "ui/kolvane_dlg.h"
#include "ui/layout.h"
#include "ui/record_line.h"

namespace {

void FillRect(CDC& target, const CRect& area, win::COLORREF colour)
{
    target.FillSolidRect(area.left, area.top, area.Width(), area.Height(), colour);
}

void BlitCell(CDC& target, int32_t x, int32_t y, CDC& source, int32_t sourceX, win::DWORD rasterOperation)
{
    CRect cell = CellRect(x, y);
    target.BitBlt(cell.left, cell.top, cell.Width(), cell.Height(), &source, sourceX, 0, rasterOperation);
}

// A mask whitens the destination where its picture is opaque; the picture then shows
// there, and its white surround leaves the destination as it was.
void DrawMasked(CDC& target, const CRect& area, CDC& mask, CDC& picture)
{
    target.BitBlt(area.left, area.top, area.Width(), area.Height(), &mask, 0, 0, win::MERGEPAINT);
    target.BitBlt(area.left, area.top, area.Width(), area.Height(), &picture, 0, 0, win::SRCAND);
}

void DrawLine(CDC& target, CPoint position, std::u16string_view text)
{
    target.TextOut(position.x, position.y, text.data(), static_cast<int32_t>(text.size()));
}

} // namespace

void CKolvaneDlg::DrawBoard()
{
    WindowDC windowDc(*this);
    if (windowDc.Get() == nullptr)
        return;
    if (m_dcReady == 0)
        CreateSpriteContexts(windowDc.Get());

    // The buffer has the window's outer size; the copy to the client area clips the rest.
    CRect windowRect;
    GetWindowRect(&windowRect);
    int32_t width = windowRect.Width();
    int32_t height = windowRect.Height();

    // Declared in this order, the objects outlive their selection: the context gets its
    // own objects back first, then the pen, the buffer and the context itself go.
    CDC offscreen;
    offscreen.CreateCompatibleDC(nullptr);
    CBitmap buffer;
    buffer.CreateCompatibleBitmap(windowDc.Get(), width, height);
    CPen gridPen;
    gridPen.CreatePen(win::PS_SOLID, kGridPenWidth, kGridColour);
    ScopedSelection selection(offscreen);
    selection.Select(&buffer);

    FillRect(offscreen, CRect { 0, 0, width, height }, kBackgroundColour);
    FillRect(offscreen, kBoardFrame, kFrameColour);
    FillRect(offscreen, kBoardField, kFieldColour);

    for (int32_t x = 0; x < kBoardWidth; ++x) {
        for (int32_t y = 0; y < kBoardHeight; ++y) {
            int32_t colour = m_game.m_board[CellIndex(x, y)];
            if (colour == 0 || colour == -1)
                continue;
            int32_t sourceX = (colour - 1) * kCellPixels;
            if (m_photoMode != 0) {
                BlitCell(offscreen, x, y, m_dcPhotos, sourceX, win::SRCCOPY);
            } else {
                BlitCell(offscreen, x, y, m_dcBallMask, 0, win::MERGEPAINT);
                BlitCell(offscreen, x, y, m_dcBalls, sourceX, win::SRCAND);
            }
        }
    }

    // The grid runs over the edges of every cell, tiles included.
    selection.Select(&gridPen);
    for (int32_t y = kBoardField.top; y <= kBoardField.bottom; y += kCellPixels) {
        offscreen.MoveTo(kBoardField.left, y);
        offscreen.LineTo(kBoardField.right, y);
    }
    for (int32_t x = kBoardField.left; x <= kBoardField.right; x += kCellPixels) {
        offscreen.MoveTo(x, kBoardField.top);
        offscreen.LineTo(x, kBoardField.bottom);
    }

    // The frames tint whatever the cell shows; the selection is not range-tested, since
    // the game keeps it on the board while a ball is selected.
    if (m_game.m_selected != 0)
        BlitCell(offscreen, m_game.m_selX, m_game.m_selY, m_dcSelect, 0, win::SRCAND);
    if (IsOnBoard(m_hoverX, m_hoverY))
        BlitCell(offscreen, m_hoverX, m_hoverY, m_dcSelect, 0, win::SRCAND);

    DrawMasked(offscreen, kReplayArea, m_dcButtonMask, m_dcReplay);
    DrawMasked(offscreen, kExitArea, m_dcButtonMask, m_dcExit);
    DrawMasked(offscreen, kAboutArea, m_dcAboutMask, m_dcAbout);

    DrawTextLines(offscreen);

    windowDc.Get()->BitBlt(0, 0, width, height, &offscreen, 0, 0, win::SRCCOPY);
}

// The three lines use the context's defaults: the system font, black, on a band of the
// background colour that the last fill left, the pale field colour.
void CKolvaneDlg::DrawTextLines(CDC& dc)
{
    char16_t line[kTextBufferUnits] = {};

    size_t length = FormatBounded(line, kTextBufferUnits, AfxLoadString(IDS_SCORE_LINE), { m_game.m_score });
    DrawLine(dc, kScoreLinePosition, std::u16string_view(line, length));

    length = FormatBounded(line, kTextBufferUnits, AfxLoadString(IDS_LEVEL_LINE), { m_shownLevel });
    DrawLine(dc, kLevelLinePosition, std::u16string_view(line, length));

    // A long name must not push the score out of the window: the line is kept within the
    // client area.
    CRect client;
    GetClientRect(&client);
    length = FormatRecordLineWithin(line, kTextBufferUnits, m_topUser, client.Width() - kRecordLinePosition.x,
        [&dc](std::u16string_view text) { return dc.GetTextExtent(text).cx; });
    DrawLine(dc, kRecordLinePosition, std::u16string_view(line, length));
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
