// Pens, MoveTo and LineTo on the software raster: the whole grid, far coordinates and the
// pens that can be made. The rules GDI gives lines (caps, Bresenham, the default pen) are
// held on every backend by the conformance suite.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "tests/ui/platform/drawing/canvas.h"

namespace {

using portable_test::Canvas;
using Pixels = std::set<std::pair<int32_t, int32_t>>;

constexpr win::COLORREF kGrid = win::RGB(10, 104, 139);
// The same colour as kGrid in the byte order of a surface: 10, 104 and 139 are 0x0A, 0x68 and
// 0x8B, with red in the high byte here and in the low byte of a COLORREF.
constexpr uint32_t kGridPixel = 0x0A688B;

// Collects the pixels that match exactly. Comparing sets catches pixels that are missing as well
// as pixels drawn where none belong.
Pixels Covered(Canvas& canvas, uint32_t pixel)
{
    Pixels covered;
    for (int32_t y = 0; y < canvas.surface.height; ++y) {
        for (int32_t x = 0; x < canvas.surface.width; ++x) {
            if (canvas.At(x, y) == pixel)
                covered.insert({ x, y });
        }
    }
    return covered;
}

Pixels Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) // inclusive
{
    Pixels pixels;
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x)
            pixels.insert({ x, y });
    }
    return pixels;
}

// Answers the pixels one line leaves on a fresh white canvas. Whatever falls outside the canvas is
// absent from the result, so expected sets must be clipped too.
Pixels DrawWithPen(int32_t width, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t canvasWidth = 64,
    int32_t canvasHeight = 48)
{
    Canvas canvas(canvasWidth, canvasHeight, 0xFFFFFF);
    CPen pen;
    EXPECT_TRUE(pen.CreatePen(win::PS_SOLID, width, kGrid));
    win::HGDIOBJ previous = canvas.dc.SelectObject(&pen);
    EXPECT_NE(previous, nullptr);
    canvas.dc.MoveTo(fromX, fromY);
    EXPECT_TRUE(canvas.dc.LineTo(toX, toY));
    // The pen is destroyed before the canvas, so the previous one is selected back while both
    // still exist.
    canvas.dc.SelectObject(previous);
    return Covered(canvas, kGridPixel);
}

TEST(Lines, TheWholeGridCoversElevenBandsEachWay)
{
    Canvas canvas(630, 520, 0xFFFFFF);
    CPen pen;
    ASSERT_TRUE(pen.CreatePen(win::PS_SOLID, 2, kGrid));
    canvas.dc.SelectObject(&pen);
    Pixels expected;
    for (int32_t line = 0; line <= 10; ++line) {
        const int32_t y = 60 + 40 * line;
        canvas.dc.MoveTo(40, y);
        canvas.dc.LineTo(440, y);
        // The pen of width 2 covers the row above y and y itself, and its cap reaches one pixel
        // left of the start. The first line, from (40, 60) to (440, 60), gives columns 39 to 440
        // of rows 59 and 60.
        const Pixels band = Rectangle(39, y - 1, 440, y);
        expected.insert(band.begin(), band.end());
    }
    for (int32_t line = 0; line <= 10; ++line) {
        const int32_t x = 40 + 40 * line;
        canvas.dc.MoveTo(x, 60);
        canvas.dc.LineTo(x, 460);
        const Pixels band = Rectangle(x - 1, 59, x, 460);
        // Bands cross each other, and the set keeps each shared pixel once.
        expected.insert(band.begin(), band.end());
    }
    EXPECT_EQ(Covered(canvas, kGridPixel), expected);
}

TEST(Lines, FarCoordinatesAreClippedNotWalked)
{
    // The ends lie 4294967295 apart, more than an int32_t holds, and a walk over every step would
    // take billions of turns. Only the 8 columns of rows 4 and 5 remain.
    EXPECT_EQ(DrawWithPen(2, INT32_MIN, 5, INT32_MAX, 5, 8, 8), Rectangle(0, 4, 7, 5));
    EXPECT_EQ(DrawWithPen(1, 3, INT32_MAX, 3, INT32_MIN, 8, 8), Rectangle(3, 0, 3, 7));
    // A slanted line through the whole coordinate range still finds its few pixels.
    const Pixels diagonal { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 2, 1 }, { 2, 2 }, { 2, 3 }, { 3, 2 },
        { 3, 3 } };
    // Starting at INT32_MIN + 1 makes the ends mirror each other, so the line passes exactly
    // through (0, 0). At each point (n, n) the pen covers columns and rows n - 1 to n, and those
    // blocks overlap into the ten pixels above.
    EXPECT_EQ(DrawWithPen(2, INT32_MIN + 1, INT32_MIN + 1, INT32_MAX, INT32_MAX, 4, 4), diagonal);
}

TEST(Lines, OnlySolidPensAreMade)
{
    CPen dashed;
    EXPECT_FALSE(dashed.CreatePen(1 /* PS_DASH */, 1, 0));
    EXPECT_EQ(dashed.GetSafeHandle(), nullptr);
    CPen solid;
    // Width 0 is accepted, unlike a style other than solid.
    EXPECT_TRUE(solid.CreatePen(win::PS_SOLID, 0, 0));
    EXPECT_FALSE(solid.CreatePen(win::PS_SOLID, 2, 0)) << "a pen is made once";
}

} // namespace
