// The raster operations, fills and lines of the software device context, computed on
// 0x00RRGGBB pixels and clipped to the surfaces.
#include "ui/platform/drawing/raster.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace portable {

namespace {

constexpr uint32_t kColourBits = 0x00FFFFFF;

// The half-open range [first, last) of offsets i in [0, length) for which both start + i
// and otherStart + i fall inside [0, size) and [0, otherSize). Computed in 64 bits, so
// no coordinate can overflow.
struct Span {
    int64_t first;
    int64_t last;
};

Span OverlapOffsets(int64_t start, int64_t size, int64_t otherStart, int64_t otherSize, int64_t length)
{
    const int64_t first = std::max({ int64_t { 0 }, -start, -otherStart });
    const int64_t last = std::min({ length, size - start, otherSize - otherStart });
    return { first, std::max(first, last) };
}

// Bresenham's error terms for lines across the whole 32-bit coordinate range need more
// than 64 bits.
__extension__ typedef __int128 Wide;

int64_t CeilDivideWide(Wide numerator, Wide denominator)
{
    Wide quotient = numerator / denominator;
    if (numerator % denominator != 0 && ((numerator < 0) == (denominator < 0)))
        ++quotient;
    return static_cast<int64_t>(quotient);
}

void SetPixel(Surface& surface, int64_t x, int64_t y, uint32_t pixel)
{
    if (x >= 0 && y >= 0 && x < surface.width && y < surface.height)
        surface.pixels[static_cast<size_t>(y) * static_cast<size_t>(surface.width) + static_cast<size_t>(x)] = pixel;
}

void FillSpan(Surface& surface, int64_t left, int64_t right, int64_t y, uint32_t pixel)
{
    if (y < 0 || y >= surface.height)
        return;
    left = std::max<int64_t>(left, 0);
    right = std::min<int64_t>(right, surface.width);
    if (left >= right)
        return;
    uint32_t* row = surface.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(surface.width);
    std::fill(row + left, row + right, pixel);
}

// The round tip of a geometric pen: the pixels of a disc of diameter `width` inside the
// width × width box whose top-left corner is (-(width / 2), -(width / 2)) from the point.
// A pixel belongs to it when its centre lies in the disc. For width 2 that is the whole
// 2 × 2 box: the point's pixel and its neighbours to the left, above and above-left.
struct TipRow {
    int64_t offsetY;
    int64_t left; // offsets from the point, [left, right)
    int64_t right;
};

std::vector<TipRow> PenTip(int32_t width)
{
    std::vector<TipRow> rows;
    const int64_t first = -(width / 2);
    const int64_t last = first + width;
    const int64_t centreTwice = width % 2; // twice the disc centre's offset from the box's middle
    const int64_t radiusSquaredFour = static_cast<int64_t>(width) * width;
    for (int64_t j = first; j < last; ++j) {
        const int64_t dy = 2 * j + 1 - centreTwice;
        int64_t left = last;
        int64_t right = first;
        for (int64_t i = first; i < last; ++i) {
            const int64_t dx = 2 * i + 1 - centreTwice;
            if (dx * dx + dy * dy <= radiusSquaredFour) {
                left = std::min(left, i);
                right = std::max(right, i + 1);
            }
        }
        if (left < right)
            rows.push_back({ j, left, right });
    }
    return rows;
}

} // namespace

void Blit(Surface& destination, int32_t x, int32_t y, int32_t width, int32_t height, const Surface& source,
    int32_t sourceX, int32_t sourceY, RasterOperation operation)
{
    if (width <= 0 || height <= 0)
        return;
    const Span columns = OverlapOffsets(x, destination.width, sourceX, source.width, width);
    const Span rows = OverlapOffsets(y, destination.height, sourceY, source.height, height);
    if (columns.first >= columns.last || rows.first >= rows.last)
        return;

    // A blit within one surface reads from a copy, so that overlapping blocks combine as
    // if the whole source had been read first.
    const size_t blockWidth = static_cast<size_t>(columns.last - columns.first);
    std::vector<uint32_t> copy;
    const uint32_t* sourceBase = nullptr;
    size_t sourceStride = 0;
    if (&source == &destination) {
        copy.resize(blockWidth * static_cast<size_t>(rows.last - rows.first));
        for (int64_t row = rows.first; row < rows.last; ++row) {
            const uint32_t* from = source.pixels.data()
                + static_cast<size_t>(sourceY + row) * static_cast<size_t>(source.width)
                + static_cast<size_t>(sourceX + columns.first);
            std::copy(from, from + blockWidth,
                copy.begin() + static_cast<ptrdiff_t>(blockWidth * static_cast<size_t>(row - rows.first)));
        }
        sourceBase = copy.data();
        sourceStride = blockWidth;
    } else {
        sourceBase = source.pixels.data()
            + static_cast<size_t>(sourceY + rows.first) * static_cast<size_t>(source.width)
            + static_cast<size_t>(sourceX + columns.first);
        sourceStride = static_cast<size_t>(source.width);
    }

    // One loop per operation, with no choice left inside it.
    const auto combineRows = [&](auto combine) {
        for (int64_t row = rows.first; row < rows.last; ++row) {
            const uint32_t* from = sourceBase + static_cast<size_t>(row - rows.first) * sourceStride;
            uint32_t* to = destination.pixels.data()
                + static_cast<size_t>(y + row) * static_cast<size_t>(destination.width)
                + static_cast<size_t>(x + columns.first);
            for (size_t column = 0; column < blockWidth; ++column)
                to[column] = combine(from[column], to[column]);
        }
    };
    switch (operation) {
    case RasterOperation::SourceCopy:
        combineRows([](uint32_t source, uint32_t) { return source & kColourBits; });
        break;
    case RasterOperation::SourceAnd:
        combineRows([](uint32_t source, uint32_t target) { return source & target & kColourBits; });
        break;
    case RasterOperation::MergePaint:
        combineRows([](uint32_t source, uint32_t target) { return (~source | target) & kColourBits; });
        break;
    }
}

void FillRectangle(Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixel)
{
    int64_t left = x;
    int64_t top = y;
    int64_t right = left + width;
    int64_t bottom = top + height;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    top = std::max<int64_t>(top, 0);
    bottom = std::min<int64_t>(bottom, surface.height);
    for (int64_t row = top; row < bottom; ++row)
        FillSpan(surface, left, right, row, pixel & kColourBits);
}

// The pixels of a line. Microsoft documents only that a pen wider than 1 is geometric,
// with round end caps by default, and that GDI draws it by widening the path and filling
// the result. The exact pixels below are those of Wine's DIB driver (dlls/win32u/dibdrv),
// which draws the Windows build's memory bitmaps when it runs under wine; this is the one
// function to change if the Windows program is ever seen to differ.
//
// - Width 1 (a cosmetic pen): the Bresenham points from the start to the end, the end
//   point excluded. Where the exact line passes midway between two pixels, lines that run
//   up and to the right with a shallow slope (dx > 0 >= dy, |dx| > |dy|), up and to the
//   left (dx < 0, dy <= 0) or down and to the left with a steep slope (dx <= 0 < dy,
//   |dx| <= |dy|) round the minor coordinate away from the start, all other lines towards
//   it.
// - Width 2 or more: for a horizontal line from (x1, y) to (x2, y) the body is the
//   rectangle x1 .. x2 - 1 by y - width / 2 .. y - width / 2 + width - 1, and each end
//   point adds the pen's round tip (PenTip above). For width 2 that covers exactly
//   x1 - 1 .. x2 (both ends included) by rows y - 1 and y: the line from (40, 60) to
//   (440, 60) fills x 39..440 on rows 59 and 60. Vertical lines are the same with the
//   axes swapped, columns x - 1 and x. This is computed here by placing the tip on every
//   Bresenham point from the start to the end inclusive, which for horizontal and
//   vertical lines gives exactly that body with its caps; for slanted wide lines (which
//   the game never draws) it approximates the widened polygon.
void StrokeLine(
    Surface& surface, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t penWidth, uint32_t pixel)
{
    pixel &= kColourBits;
    const int64_t dx = static_cast<int64_t>(toX) - fromX;
    const int64_t dy = static_cast<int64_t>(toY) - fromY;
    const int64_t absDx = dx < 0 ? -dx : dx;
    const int64_t absDy = dy < 0 ? -dy : dy;
    const bool wide = penWidth > 1;
    if (!wide && dx == 0 && dy == 0)
        return;

    const bool xMajor = absDx > absDy;
    bool bias = false;
    if (dy > 0)
        bias = dx <= 0 && !xMajor;
    else
        bias = dx < 0 || xMajor;

    const int64_t major = xMajor ? absDx : absDy;
    const int64_t minor = xMajor ? absDy : absDx;
    const int64_t majorStart = xMajor ? fromX : fromY;
    const int64_t minorStart = xMajor ? fromY : fromX;
    const int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t majorSize = xMajor ? surface.width : surface.height;

    // Only the steps whose major coordinate can reach the surface are visited.
    const int64_t margin = wide ? penWidth : 0;
    const int64_t lastStep = wide ? major : major - 1;
    int64_t firstVisited = 0;
    int64_t lastVisited = lastStep;
    if (majorStep > 0) {
        firstVisited = std::max<int64_t>(firstVisited, -margin - majorStart);
        lastVisited = std::min<int64_t>(lastVisited, majorSize - 1 + margin - majorStart);
    } else {
        firstVisited = std::max<int64_t>(firstVisited, majorStart - (majorSize - 1 + margin));
        lastVisited = std::min<int64_t>(lastVisited, majorStart + margin);
    }

    const std::vector<TipRow> tip = wide ? PenTip(penWidth) : std::vector<TipRow> {};
    if (wide && minor == 0) {
        // A horizontal or vertical line: the tips on consecutive points merge, row by row
        // of the tip, into one span from the first point's tip to the last point's.
        const int64_t low = std::min<int64_t>(majorStart, majorStart + majorStep * major);
        const int64_t high = std::max<int64_t>(majorStart, majorStart + majorStep * major);
        for (const TipRow& row : tip) {
            if (xMajor) {
                FillSpan(surface, low + row.left, high + row.right, minorStart + row.offsetY, pixel);
            } else {
                // Tip rows run across a vertical line: each fills the columns of its row.
                for (int64_t column = minorStart + row.left; column < minorStart + row.right; ++column) {
                    const int64_t top = std::max<int64_t>(low + row.offsetY, 0);
                    const int64_t bottom = std::min<int64_t>(high + row.offsetY + 1, surface.height);
                    for (int64_t y = top; y < bottom; ++y)
                        SetPixel(surface, column, y, pixel);
                }
            }
        }
        return;
    }
    for (int64_t step = firstVisited; step <= lastVisited; ++step) {
        // The number of minor steps taken before this point, from Bresenham's error term
        // (error = 2 * minor - major at the start, a minor step whenever error + bias > 0).
        const int64_t minorSteps
            = major == 0 ? 0 : CeilDivideWide(Wide { 2 } * step * minor - major + (bias ? 1 : 0), Wide { 2 } * major);
        const int64_t majorAt = majorStart + step * majorStep;
        const int64_t minorAt = minorStart + minorSteps * minorStep;
        const int64_t pointX = xMajor ? majorAt : minorAt;
        const int64_t pointY = xMajor ? minorAt : majorAt;
        if (!wide) {
            SetPixel(surface, pointX, pointY, pixel);
            continue;
        }
        for (const TipRow& row : tip)
            FillSpan(surface, pointX + row.left, pointX + row.right, pointY + row.offsetY, pixel);
    }
}

} // namespace portable
