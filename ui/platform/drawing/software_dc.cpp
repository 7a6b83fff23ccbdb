// The contract's CDC on the software raster: memory contexts that draw on bitmaps,
// contexts on surfaces owned by a backend, and the drawing calls the board renderer uses.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "ui/platform/afx.h"
#include "ui/platform/drawing/gdi_objects.h"
#include "ui/platform/drawing/raster.h"
#include "ui/platform/drawing/text.h"
#include "ui/platform/drawing/text_runs.h"

namespace portable {

// A width or height of 0 or less makes both 0, so a surface of 5 by -1 holds no pixels. The pixel
// count is taken from the members rather than the parameters, so width and height must be declared
// before pixels. The fill loses its top byte: 0xFF123456 is stored as 0x00123456.
Surface::Surface(int32_t surfaceWidth, int32_t surfaceHeight, uint32_t fill)
    : width(surfaceWidth > 0 && surfaceHeight > 0 ? surfaceWidth : 0)
    , height(surfaceWidth > 0 && surfaceHeight > 0 ? surfaceHeight : 0)
    , pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill & 0x00FFFFFF)
{
}

win::HDC CreateSurfaceDC(Surface* surface)
{
    if (surface == nullptr)
        return nullptr;
    // It holds the default bitmap, which it never uses: it draws on the backend's surface.
    win::HDC dc = CreateMemoryDC();
    // This kind makes ~CDC and DeleteDC leave the context alone; DeleteSurfaceDC is the call that
    // accepts it.
    dc->kind = win::DeviceContextObject::Kind::Surface;
    // The context draws straight into the caller's surface, which must therefore outlive it.
    dc->target = surface;
    return dc;
}

void DeleteSurfaceDC(win::HDC dc)
{
    if (dc != nullptr && dc->kind == win::DeviceContextObject::Kind::Surface)
        DestroyDC(dc);
}

CDC* NewWindowDC(Surface* surface)
{
    auto* dc = new CDC;
    // A null surface still yields a CDC, but one without a context, whose drawing calls do
    // nothing. The result has to go to DeleteWindowDC, because ~CDC does not release a surface
    // context.
    dc->m_hDC = CreateSurfaceDC(surface);
    return dc;
}

void DeleteWindowDC(CDC* dc)
{
    if (dc == nullptr)
        return;
    DeleteSurfaceDC(dc->m_hDC);
    // Cleared before the delete because ~CDC reads the kind through m_hDC, which by now points to
    // a destroyed context.
    dc->m_hDC = nullptr;
    delete dc;
}

} // namespace portable

namespace {

// What SetBkColor answers when there is no context, and so no previous colour.
constexpr win::COLORREF kInvalidColour = 0xFFFFFFFF;

std::optional<portable::RasterOperation> RasterOperationOf(win::DWORD code)
{
    switch (code) {
    case win::SRCCOPY:
        return portable::RasterOperation::SourceCopy;
    case win::SRCAND:
        return portable::RasterOperation::SourceAnd;
    case win::MERGEPAINT:
        return portable::RasterOperation::MergePaint;
    // BitBlt turns the empty result into a false return before it touches pixels or text runs.
    default:
        return std::nullopt;
    }
}

} // namespace

CDC::~CDC()
{
    // A context on a backend's surface belongs to that backend, which releases it.
    if (m_hDC != nullptr && m_hDC->kind == win::DeviceContextObject::Kind::Memory)
        DeleteDC();
}

bool CDC::CreateCompatibleDC(CDC*)
{
    // A context already held is refused, since overwriting m_hDC would lose the only handle this
    // object has to it.
    if (m_hDC != nullptr)
        return false;
    m_hDC = portable::CreateMemoryDC();
    return true;
}

bool CDC::DeleteDC()
{
    if (m_hDC == nullptr || m_hDC->kind != win::DeviceContextObject::Kind::Memory)
        return false;
    portable::DestroyDC(m_hDC);
    // With the handle cleared, a second DeleteDC returns false, ~CDC has nothing left to destroy,
    // and CreateCompatibleDC can be called again.
    m_hDC = nullptr;
    return true;
}

win::HGDIOBJ CDC::SelectObject(CBitmap* bitmap)
{
    if (bitmap == nullptr || bitmap->m_handle == nullptr)
        return nullptr;
    return portable::SelectIntoDC(m_hDC, bitmap->m_handle);
}

win::HGDIOBJ CDC::SelectObject(CPen* pen)
{
    if (pen == nullptr || pen->m_handle == nullptr)
        return nullptr;
    return portable::SelectIntoDC(m_hDC, pen->m_handle);
}

win::HGDIOBJ CDC::SelectObject(win::HGDIOBJ object)
{
    return portable::SelectIntoDC(m_hDC, object);
}

bool CDC::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, CDC* source, int32_t sourceX, int32_t sourceY,
    win::DWORD rasterOperation)
{
    const std::optional<portable::RasterOperation> operation = RasterOperationOf(rasterOperation);
    if (!operation || m_hDC == nullptr || source == nullptr || source->m_hDC == nullptr)
        return false;
    portable::Surface* destinationSurface = portable::DrawingSurface(m_hDC);
    const portable::Surface* sourceSurface = portable::DrawingSurface(source->m_hDC);
    // A context without a surface counts as success with nothing drawn; false is kept for unknown
    // operations and missing contexts.
    if (destinationSurface == nullptr || sourceSurface == nullptr)
        return true;
    // The runs go first: the blit may copy a surface onto itself.
    if (*operation == portable::RasterOperation::SourceCopy) {
        portable::CopyTextRuns(*destinationSurface, x, y, width, height, *sourceSurface, sourceX, sourceY);
    } else {
        // AND and MERGEPAINT mix source and destination, so the result can no longer be repainted
        // from a run's text and colours. Runs in the changed area are dropped and the source's
        // runs are not carried over. BlitTarget limits this to pixels the blit can reach, so text
        // beside a clipped block keeps its run.
        portable::ForgetTextRuns(*destinationSurface,
            portable::BlitTarget(*destinationSurface, x, y, width, height, *sourceSurface, sourceX, sourceY));
    }
    portable::Blit(*destinationSurface, x, y, width, height, *sourceSurface, sourceX, sourceY, *operation);
    return true;
}

void CDC::FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height, win::COLORREF colour)
{
    if (m_hDC == nullptr)
        return;
    // The colour stays behind as the context's background, so a later TextOut draws its band in
    // it. This happens even when there is no surface to fill.
    SetBkColor(colour);
    if (portable::Surface* surface = portable::DrawingSurface(m_hDC)) {
        // A rectangle of negative size is taken from its other corner, as the fill takes it.
        const int64_t left = std::min<int64_t>(x, static_cast<int64_t>(x) + width);
        const int64_t top = std::min<int64_t>(y, static_cast<int64_t>(y) + height);
        // With x = 10 and width = -4, left is 6 and the size 4, which covers columns 6 to 9. The
        // sums and absolute values are taken in 64 bits, as x + width may not fit in 32 and the
        // smallest int32_t has no positive counterpart there.
        portable::ForgetTextRuns(*surface,
            portable::RectOf(left, top, std::abs(static_cast<int64_t>(width)), std::abs(static_cast<int64_t>(height))));
        portable::FillRectangle(*surface, x, y, width, height, portable::PixelFromColorref(colour));
    }
}

win::COLORREF CDC::SetBkColor(win::COLORREF colour)
{
    if (m_hDC == nullptr)
        return kInvalidColour;
    const win::COLORREF previous = m_hDC->backgroundColour;
    m_hDC->backgroundColour = colour;
    return previous;
}

CPoint CDC::MoveTo(int32_t x, int32_t y)
{
    if (m_hDC == nullptr)
        return {};
    const CPoint previous { m_hDC->positionX, m_hDC->positionY };
    // LineTo starts from this position, which is kept in the context and not in the CDC.
    m_hDC->positionX = x;
    m_hDC->positionY = y;
    return previous;
}

bool CDC::LineTo(int32_t x, int32_t y)
{
    if (m_hDC == nullptr)
        return false;
    if (portable::Surface* surface = portable::DrawingSurface(m_hDC)) {
        const win::GdiObject* pen = m_hDC->pen;
        // The pen's tip reaches at most its width beyond either end.
        const int64_t reach = std::max(pen->penWidth, 1);
        const int64_t left = std::min(m_hDC->positionX, x) - reach;
        const int64_t top = std::min(m_hDC->positionY, y) - reach;
        // The + 1 makes the far edge exclusive. A pen of width 3 going from (10, 5) to (20, 5) has
        // a reach of 3, so left is 7 and the width 20 + 3 + 1 - 7 = 17, covering columns 7 to 23;
        // likewise rows 2 to 8.
        portable::ForgetTextRuns(*surface,
            portable::RectOf(left, top, std::max(m_hDC->positionX, x) + reach + 1 - left,
                std::max(m_hDC->positionY, y) + reach + 1 - top));
        portable::StrokeLine(*surface, m_hDC->positionX, m_hDC->positionY, x, y, pen->penWidth,
            portable::PixelFromColorref(pen->penColour));
    }
    // The position moves even when nothing could be drawn, so a chain of LineTo calls continues
    // from the right point.
    m_hDC->positionX = x;
    m_hDC->positionY = y;
    return true;
}

bool CDC::TextOut(int32_t x, int32_t y, const char16_t* text, int32_t count)
{
    // A negative count must be stopped here, as the cast to size_t below would turn it into a huge
    // length. Null text is accepted with a count of 0.
    if (m_hDC == nullptr || count < 0 || (text == nullptr && count > 0))
        return false;
    if (count == 0)
        return true;
    if (portable::Surface* surface = portable::DrawingSurface(m_hDC)) {
        // DrawTextLine forgets the runs it covers and records the new one itself, so unlike the
        // other drawing calls this one does not call ForgetTextRuns.
        portable::DrawTextLine(*surface, x, y, std::u16string_view(text, static_cast<size_t>(count)),
            m_hDC->backgroundColour, m_hDC->textColour);
    }
    return true;
}

// The font is the same in every context, so no surface is needed to measure.
CSize CDC::GetTextExtent(const char16_t* text, int32_t count) const
{
    if (m_hDC == nullptr || count < 0 || (text == nullptr && count > 0))
        return {};
    // A count of 0 gives an empty view, which measures as 0 by 0, without the line height.
    const portable::TextExtent extent
        = portable::MeasureTextLine(std::u16string_view(text, static_cast<size_t>(count)));
    return { extent.width, extent.height };
}

bool CDC::DrawIcon(int32_t x, int32_t y, win::HICON icon)
{
    if (m_hDC == nullptr || portable::IconImageOf(icon) == nullptr)
        return false;
    if (portable::Surface* surface = portable::DrawingSurface(m_hDC)) {
        portable::ForgetTextRuns(*surface,
            portable::RectOf(x, y, win::GetSystemMetrics(win::SM_CXICON), win::GetSystemMetrics(win::SM_CYICON)));
        portable::DrawIconOnSurface(*surface, x, y, icon);
    }
    return true;
}
