// BitBlt and FillSolidRect on the software raster: clipping, overlaps and the cases GDI
// refuses. The bitwise rules of the raster operations are held on every backend by the
// conformance suite.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tests/ui/platform/drawing/canvas.h"
#include "ui/platform/drawing/gdi_objects.h"

namespace {

using portable_test::Canvas;

TEST(RasterOperations, OthersDoNothingAndFail)
{
    const win::DWORD unsupported[] = { 0x00EE0086 /* SRCPAINT */, 0x00660046 /* SRCINVERT */, 0x00F00021 /* PATCOPY */,
        0x00000042 /* BLACKNESS */, 0 };
    for (const win::DWORD code : unsupported) {
        // Both canvases are made anew for each code, so a pixel changed by one code cannot affect
        // the check of the next.
        Canvas source(2, 2, 0x123456);
        Canvas destination(2, 2, 0xABCDEF);
        EXPECT_FALSE(destination.dc.BitBlt(0, 0, 2, 2, &source.dc, 0, 0, code)) << std::hex << code;
        EXPECT_EQ(destination.surface.pixels, std::vector<uint32_t>(4, 0xABCDEF)) << std::hex << code;
    }
}

TEST(RasterOperations, NeedASource)
{
    Canvas destination(2, 2, 0xABCDEF);
    EXPECT_FALSE(destination.dc.BitBlt(0, 0, 2, 2, nullptr, 0, 0, win::SRCCOPY));
    CDC empty;
    // A CDC that was never given a context counts as no source, just like null. A memory context
    // without a bitmap is a different case, for which BitBlt succeeds.
    EXPECT_FALSE(destination.dc.BitBlt(0, 0, 2, 2, &empty, 0, 0, win::SRCCOPY));
    EXPECT_EQ(destination.surface.pixels, std::vector<uint32_t>(4, 0xABCDEF));
}

// Source pixels are numbered 1, 2, 3... row by row, the destination starts at 0, so every
// destination pixel tells which source pixel (if any) reached it.
struct ClipCase {
    const char* name;
    // The block's corner in the destination, its size, and the source pixel that belongs to that
    // corner.
    int32_t x, y, width, height, sourceX, sourceY;
};

// In "past the destination's left and top" the block starts at (-2, -1), so destination pixel (0,
// 0) has offset (2, 1) and shows source pixel (2, 1), numbered 1 * 4 + 2 + 1 = 7.
const ClipCase kClipCases[] = {
    { "inside both", 1, 1, 2, 2, 1, 0 },
    { "whole source", 0, 0, 4, 3, 0, 0 },
    { "past the destination's right and bottom", 3, 2, 4, 3, 0, 0 },
    { "past the destination's left and top", -2, -1, 4, 3, 0, 0 },
    { "negative source origin", 0, 0, 4, 3, -2, -1 },
    { "source partly past its right and bottom", 0, 0, 4, 3, 2, 1 },
    { "larger than both surfaces", -10, -10, 100, 100, -9, -8 },
    { "entirely left of the destination", -10, 0, 4, 3, 0, 0 },
    { "entirely outside the source", 0, 0, 4, 3, 4, 0 },
    { "zero width", 0, 0, 0, 3, 0, 0 },
    { "zero height", 0, 0, 4, 0, 0, 0 },
    { "negative width", 3, 0, -2, 3, 2, 0 },
    { "negative height", 0, 2, 3, -2, 0, 2 },
    { "far beyond any coordinate", INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX, 0, 0 },
    { "from the lowest coordinates", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN },
    { "huge size from the origin", 0, 0, INT32_MAX, INT32_MAX, 0, 0 },
};

TEST(RasterOperations, TouchOnlyPixelsInsideBothSurfaces)
{
    // The four sizes are chosen so that the destination is larger than the source each way; a clip
    // against the wrong surface then changes the result.
    constexpr int32_t kSourceWidth = 4, kSourceHeight = 3, kDestinationWidth = 5, kDestinationHeight = 4;
    for (const ClipCase& entry : kClipCases) {
        Canvas source(kSourceWidth, kSourceHeight);
        for (int32_t index = 0; index < kSourceWidth * kSourceHeight; ++index)
            source.surface.pixels[static_cast<size_t>(index)] = static_cast<uint32_t>(index + 1);
        Canvas destination(kDestinationWidth, kDestinationHeight);
        // The answer of BitBlt is not checked for these cases, only the pixels it leaves.
        destination.dc.BitBlt(
            entry.x, entry.y, entry.width, entry.height, &source.dc, entry.sourceX, entry.sourceY, win::SRCCOPY);

        // The reference: every destination pixel whose offset from (x, y) is inside the
        // block, and whose source pixel exists, gets that source pixel.
        for (int32_t y = 0; y < kDestinationHeight; ++y) {
            for (int32_t x = 0; x < kDestinationWidth; ++x) {
                // Widened before subtracting because x - INT32_MIN does not fit an int32_t. In
                // "from the lowest coordinates" the offset at x = 0 is 2147483648, one past the
                // last column of a block INT32_MAX wide plus one, so nothing is copied.
                const int64_t offsetX = int64_t { x } - entry.x;
                const int64_t offsetY = int64_t { y } - entry.y;
                const int64_t fromX = entry.sourceX + offsetX;
                const int64_t fromY = entry.sourceY + offsetY;
                uint32_t expected = 0;
                // A zero or negative size fails these tests for every offset, so the reference
                // expects such blocks to copy nothing rather than to mirror.
                if (offsetX >= 0 && offsetX < entry.width && offsetY >= 0 && offsetY < entry.height && fromX >= 0
                    && fromX < kSourceWidth && fromY >= 0 && fromY < kSourceHeight)
                    expected = static_cast<uint32_t>(fromY * kSourceWidth + fromX + 1);
                EXPECT_EQ(destination.At(x, y), expected) << entry.name << " at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(RasterOperations, OverlappingBlitWithinOneSurfaceReadsTheOriginal)
{
    Canvas canvas(6, 1);
    for (int32_t x = 0; x < 6; ++x)
        canvas.At(x, 0) = static_cast<uint32_t>(x + 1);
    // Copying in place from left to right would read pixels already overwritten and spread the
    // first 1 over the whole row.
    canvas.dc.BitBlt(1, 0, 5, 1, &canvas.dc, 0, 0, win::SRCCOPY);
    EXPECT_EQ(canvas.surface.pixels, (std::vector<uint32_t> { 1, 1, 2, 3, 4, 5 }));
    // The shift the other way needs the opposite order: in place from right to left, the last 5
    // would spread instead. The last pixel lies outside the block and keeps its 5.
    canvas.dc.BitBlt(0, 0, 5, 1, &canvas.dc, 1, 0, win::SRCCOPY);
    EXPECT_EQ(canvas.surface.pixels, (std::vector<uint32_t> { 1, 2, 3, 4, 5, 5 }));
}

TEST(RasterOperations, ContextsWithoutABitmapNeitherGiveNorTake)
{
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    Canvas canvas(3, 3, 0x445566);
    // The memory context exists but has no surface, so the call succeeds while no pixel changes,
    // and the same holds for the calls that draw on it below.
    EXPECT_TRUE(canvas.dc.BitBlt(0, 0, 3, 3, &memory, 0, 0, win::SRCCOPY));
    EXPECT_EQ(canvas.surface.pixels, std::vector<uint32_t>(9, 0x445566));
    EXPECT_TRUE(memory.BitBlt(0, 0, 3, 3, &canvas.dc, 0, 0, win::SRCCOPY));
    memory.FillSolidRect(0, 0, 3, 3, 0x00FF00);
    memory.MoveTo(0, 0);
    EXPECT_TRUE(memory.LineTo(3, 3));
}

TEST(FillSolidRect, TakesANegativeSizeFromTheOtherCorner)
{
    Canvas canvas(4, 2, 0);
    // From corner (3, 2), the width of -2 takes columns 1 and 2 and the height of -1 takes row 1,
    // which are indexes 5 and 6 of the pixels. The colour 0x0000FF is red as a COLORREF and is
    // stored as 0xFF0000.
    canvas.dc.FillSolidRect(3, 2, -2, -1, 0x0000FF);
    EXPECT_EQ(canvas.surface.pixels, (std::vector<uint32_t> { 0, 0, 0, 0, 0, 0xFF0000, 0xFF0000, 0 }));
}

TEST(FillSolidRect, EmptyAndFarRectanglesFillNothing)
{
    Canvas canvas(3, 3, 0x777777);
    canvas.dc.FillSolidRect(0, 0, 0, 3, 0);
    canvas.dc.FillSolidRect(0, 0, 3, 0, 0);
    // Corner plus size exceeds the range of an int32_t here, and a sum that wrapped round could
    // turn into a rectangle reaching the canvas.
    canvas.dc.FillSolidRect(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0);
    // This rectangle ends at INT32_MIN + 5, still far to the left of and above the canvas.
    canvas.dc.FillSolidRect(INT32_MIN, INT32_MIN, 5, 5, 0);
    EXPECT_EQ(canvas.surface.pixels, std::vector<uint32_t>(9, 0x777777));
}

} // namespace
