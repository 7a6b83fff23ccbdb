// Pens, MoveTo and LineTo: the pixels a width-2 pen covers, as GDI covers them, and the
// Bresenham lines of a one-pixel pen.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "tests/ui/portable/test_support.h"

namespace {

using portable_test::Canvas;
using Pixels = std::set<std::pair<int32_t, int32_t>>;

constexpr win::COLORREF kGrid = win::RGB(10, 104, 139);
constexpr uint32_t kGridPixel = 0x0A688B;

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
    canvas.dc.SelectObject(previous);
    return Covered(canvas, kGridPixel);
}

// The board's grid lines: width 2 covers the rows y - 1 and y (columns x - 1 and x), and
// the round caps reach one pixel before the start and to the end point itself.
TEST(Lines, WidthTwoCoversTheRowAboveAndBothEnds)
{
    EXPECT_EQ(DrawWithPen(2, 40, 60, 440, 60, 630, 520), Rectangle(39, 59, 440, 60));
    EXPECT_EQ(DrawWithPen(2, 40, 60, 40, 460, 630, 520), Rectangle(39, 59, 40, 460));
    EXPECT_EQ(DrawWithPen(2, 440, 460, 440, 60, 630, 520), Rectangle(439, 59, 440, 460));
    EXPECT_EQ(DrawWithPen(2, 440, 100, 40, 100, 630, 520), Rectangle(39, 99, 440, 100));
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
        const Pixels band = Rectangle(39, y - 1, 440, y);
        expected.insert(band.begin(), band.end());
    }
    for (int32_t line = 0; line <= 10; ++line) {
        const int32_t x = 40 + 40 * line;
        canvas.dc.MoveTo(x, 60);
        canvas.dc.LineTo(x, 460);
        const Pixels band = Rectangle(x - 1, 59, x, 460);
        expected.insert(band.begin(), band.end());
    }
    EXPECT_EQ(Covered(canvas, kGridPixel), expected);
}

TEST(Lines, AZeroLengthWideLineLeavesItsCap)
{
    EXPECT_EQ(DrawWithPen(2, 10, 10, 10, 10), Rectangle(9, 9, 10, 10));
    EXPECT_EQ(DrawWithPen(1, 10, 10, 10, 10), Pixels {});
}

TEST(Lines, WiderPensHaveRoundCaps)
{
    // Width 4: rows y - 2 .. y + 1; the tip is a disc in a 4 × 4 box, so the caps lose
    // their corner pixels.
    Pixels expected = Rectangle(9, 18, 20, 18);
    for (const Pixels& part : { Rectangle(8, 19, 21, 20), Rectangle(9, 21, 20, 21) })
        expected.insert(part.begin(), part.end());
    EXPECT_EQ(DrawWithPen(4, 10, 20, 20, 20), expected);
}

struct CosmeticCase {
    const char* name;
    int32_t fromX, fromY, toX, toY;
    std::vector<std::pair<int32_t, int32_t>> pixels;
};

// One-pixel lines leave out their end point. On a tie between two pixels, lines that go
// left and up, right and up (shallow), or left and down (steep) take the pixel away from
// the start, the others the one towards it.
const CosmeticCase kCosmeticCases[] = {
    { "horizontal", 0, 0, 5, 0, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 } } },
    { "horizontal leftwards", 5, 1, 0, 1, { { 5, 1 }, { 4, 1 }, { 3, 1 }, { 2, 1 }, { 1, 1 } } },
    { "vertical", 2, 0, 2, 3, { { 2, 0 }, { 2, 1 }, { 2, 2 } } },
    { "diagonal", 0, 0, 3, 3, { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
    { "shallow, right and down: tie towards the start", 0, 0, 4, 1, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 1 } } },
    { "shallow, left and up: tie away from the start", 4, 1, 0, 0, { { 4, 1 }, { 3, 1 }, { 2, 0 }, { 1, 0 } } },
    { "shallow, right and up: tie away from the start", 0, 1, 4, 0, { { 0, 1 }, { 1, 1 }, { 2, 0 }, { 3, 0 } } },
    { "shallow, left and down: tie towards the start", 4, 0, 0, 1, { { 4, 0 }, { 3, 0 }, { 2, 0 }, { 1, 1 } } },
    { "steep, left and down: tie away from the start", 1, 0, 0, 4, { { 1, 0 }, { 1, 1 }, { 0, 2 }, { 0, 3 } } },
    { "steep, right and down: tie towards the start", 0, 0, 1, 4, { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 3 } } },
    { "off the surface's left edge", -3, 2, 3, 2, { { 0, 2 }, { 1, 2 }, { 2, 2 } } },
};

TEST(Lines, WidthOneFollowsBresenhamWithoutTheEndPoint)
{
    for (const CosmeticCase& entry : kCosmeticCases) {
        const Pixels expected(entry.pixels.begin(), entry.pixels.end());
        EXPECT_EQ(DrawWithPen(1, entry.fromX, entry.fromY, entry.toX, entry.toY), expected) << entry.name;
    }
}

TEST(Lines, FarCoordinatesAreClippedNotWalked)
{
    EXPECT_EQ(DrawWithPen(2, INT32_MIN, 5, INT32_MAX, 5, 8, 8), Rectangle(0, 4, 7, 5));
    EXPECT_EQ(DrawWithPen(1, 3, INT32_MAX, 3, INT32_MIN, 8, 8), Rectangle(3, 0, 3, 7));
    // A slanted line through the whole coordinate range still finds its few pixels.
    const Pixels diagonal { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 2, 1 }, { 2, 2 }, { 2, 3 }, { 3, 2 },
        { 3, 3 } };
    EXPECT_EQ(DrawWithPen(2, INT32_MIN + 1, INT32_MIN + 1, INT32_MAX, INT32_MAX, 4, 4), diagonal);
}

TEST(Lines, MoveToAnswersThePreviousPositionAndLineToMovesIt)
{
    Canvas canvas(8, 8, 0xFFFFFF);
    const CPoint start = canvas.dc.MoveTo(3, 4);
    EXPECT_EQ(start.x, 0);
    EXPECT_EQ(start.y, 0);
    canvas.dc.LineTo(6, 4);
    const CPoint afterLine = canvas.dc.MoveTo(0, 0);
    EXPECT_EQ(afterLine.x, 6);
    EXPECT_EQ(afterLine.y, 4);
}

TEST(Lines, TheDefaultPenIsBlackAndOnePixelWide)
{
    Canvas canvas(8, 4, 0xFFFFFF);
    canvas.dc.MoveTo(1, 2);
    canvas.dc.LineTo(5, 2);
    EXPECT_EQ(Covered(canvas, 0x000000), Rectangle(1, 2, 4, 2));
}

TEST(Lines, ThePenCanBeSelectedOutAndBackIn)
{
    Canvas canvas(16, 8, 0xFFFFFF);
    CPen pen;
    ASSERT_TRUE(pen.CreatePen(win::PS_SOLID, 2, kGrid));
    win::HGDIOBJ defaultPen = canvas.dc.SelectObject(&pen);
    ASSERT_NE(defaultPen, nullptr);
    EXPECT_EQ(canvas.dc.SelectObject(defaultPen), pen.GetSafeHandle());
    canvas.dc.MoveTo(1, 1);
    canvas.dc.LineTo(5, 1);
    EXPECT_EQ(Covered(canvas, 0x000000), Rectangle(1, 1, 4, 1));
    EXPECT_EQ(canvas.dc.SelectObject(pen.GetSafeHandle()), defaultPen);
    canvas.dc.MoveTo(1, 5);
    canvas.dc.LineTo(5, 5);
    EXPECT_EQ(Covered(canvas, kGridPixel), Rectangle(0, 4, 5, 5));
}

TEST(Lines, OnlySolidPensAreMade)
{
    CPen dashed;
    EXPECT_FALSE(dashed.CreatePen(1 /* PS_DASH */, 1, 0));
    EXPECT_EQ(dashed.GetSafeHandle(), nullptr);
    CPen solid;
    EXPECT_TRUE(solid.CreatePen(win::PS_SOLID, 0, 0));
    EXPECT_FALSE(solid.CreatePen(win::PS_SOLID, 2, 0)) << "a pen is made once";
}

} // namespace
