// Pixel operations on surfaces, free of device contexts: the three raster operations of
// BitBlt, rectangle fills and the pen's line rasteriser. Every operation is clipped to the
// surfaces it touches.
#pragma once

#include <cstdint>

#include "ui/platform/drawing/drawing.h"

namespace portable {

enum class RasterOperation {
    SourceCopy, // SRCCOPY: dst = src
    SourceAnd, // SRCAND: dst = src AND dst
    MergePaint, // MERGEPAINT: dst = (NOT src) OR dst
};

// Combines the width × height block of source at (sourceX, sourceY) into destination at
// (x, y). Only pixels that lie inside both surfaces are read or written; a width or height
// of 0 or less combines nothing. The two surfaces may be the same.
void Blit(Surface& destination, int32_t x, int32_t y, int32_t width, int32_t height, const Surface& source,
    int32_t sourceX, int32_t sourceY, RasterOperation operation);

// Sets every pixel of the rectangle that lies inside the surface. A rectangle with a
// negative width or height is taken from its other corner, as GDI orders rectangles.
void FillRectangle(Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixel);

// Draws a solid line of the given pen width from `from` to `to` (see raster.cpp for the
// exact pixels).
void StrokeLine(
    Surface& surface, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t penWidth, uint32_t pixel);

} // namespace portable
