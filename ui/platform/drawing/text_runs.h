// The text runs of a surface through later drawing: drawing over a run forgets it, and a
// plain copy (SRCCOPY) carries the runs it copies to its destination, clipped to the block.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/platform/drawing/drawing.h"

namespace portable {

// The rectangle of a position and a size, computed without overflow and clamped to the
// 32-bit range; a negative size gives an empty rectangle.
PixelRect RectOf(int64_t x, int64_t y, int64_t width, int64_t height);

// Forgets every run that has a pixel under the rectangle: its pixels no longer show that
// text alone.
void ForgetTextRuns(Surface& surface, const PixelRect& touched);

// Keeps the line of text that TextOut has just drawn at (x, y) as a run, all of its band
// showing, and forgets the runs it covers; extent holds every pixel that the band and the
// glyphs touched. The run's visible part and extent are clipped to the surface.
void RememberTextLine(Surface& surface, int32_t x, int32_t y, std::u16string_view text, win::COLORREF backgroundColour,
    win::COLORREF textColour, const PixelRect& band, const PixelRect& extent);

// What a SRCCOPY blit does to the runs: the destination's runs under the copied pixels
// are forgotten, and the source's runs there are copied along with the pixels. The two
// surfaces may be the same.
void CopyTextRuns(Surface& destination, int32_t x, int32_t y, int32_t width, int32_t height, const Surface& source,
    int32_t sourceX, int32_t sourceY);

// The pixels of the destination that a blit of width × height from source at
// (sourceX, sourceY) to (x, y) writes: those inside both surfaces.
PixelRect BlitTarget(const Surface& destination, int32_t x, int32_t y, int32_t width, int32_t height,
    const Surface& source, int32_t sourceX, int32_t sourceY);

} // namespace portable
