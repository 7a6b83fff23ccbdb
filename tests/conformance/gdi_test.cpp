// The drawing calls as GDI defines them, on every backend: the three raster operations bit
// by bit, fills, pen lines with their caps, text on an opaque band and its extent, the
// default objects of a memory context, and the resources found by number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "res/resource.h"
#include "tests/conformance/driver.h"

namespace {

using conformance::TheDriver;
using Points = std::set<std::pair<int32_t, int32_t>>;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr win::COLORREF kGrid = win::RGB(10, 104, 139);
constexpr uint32_t kGridPixel = 0x0A688B;

win::COLORREF ColourOf(uint32_t pixel)
{
    return win::RGB(static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel));
}

// A memory context holding a bitmap of its own, filled with one colour.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    win::HGDIOBJ kept = nullptr;
    int32_t width;
    int32_t height;

    Canvas(int32_t canvasWidth, int32_t canvasHeight, uint32_t fill)
        : width(canvasWidth)
        , height(canvasHeight)
    {
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, width, height));
        kept = dc.SelectObject(&bitmap);
        EXPECT_NE(kept, nullptr);
        dc.FillSolidRect(0, 0, width, height, ColourOf(fill));
    }
    ~Canvas() { dc.SelectObject(kept); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Set(int32_t x, int32_t y, uint32_t pixel) { dc.FillSolidRect(x, y, 1, 1, ColourOf(pixel)); }
    // GDI reads a bitmap's pixels only while no context holds it.
    std::vector<uint32_t> Pixels()
    {
        dc.SelectObject(kept);
        std::vector<uint32_t> pixels = TheDriver().Pixels(bitmap, width, height);
        kept = dc.SelectObject(&bitmap);
        return pixels;
    }

    Points Covered(uint32_t pixel)
    {
        std::vector<uint32_t> pixels = Pixels();
        Points covered;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                if (pixels[static_cast<size_t>(y * width + x)] == pixel)
                    covered.insert({ x, y });
            }
        }
        return covered;
    }
};

Points Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) // inclusive
{
    Points points;
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x)
            points.insert({ x, y });
    }
    return points;
}

Points operator+(Points first, const Points& second)
{
    first.insert(second.begin(), second.end());
    return first;
}

Points DrawLine(int32_t width, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
{
    Canvas canvas(64, 48, kWhite);
    CPen pen;
    EXPECT_TRUE(pen.CreatePen(win::PS_SOLID, width, kGrid));
    win::HGDIOBJ previous = canvas.dc.SelectObject(&pen);
    EXPECT_NE(previous, nullptr);
    canvas.dc.MoveTo(fromX, fromY);
    EXPECT_TRUE(canvas.dc.LineTo(toX, toY));
    canvas.dc.SelectObject(previous);
    return canvas.Covered(kGridPixel);
}

struct OperationCase {
    uint32_t source;
    uint32_t destination;
    uint32_t sourceCopy;
    uint32_t sourceAnd;
    uint32_t mergePaint;
};

// Worked by hand from GDI's definitions: SRCCOPY = S, SRCAND = S & D, MERGEPAINT = ~S | D,
// on the 24 colour bits.
const OperationCase kOperationCases[] = {
    { 0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF },
    { 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0x000000 },
    { 0x000000, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF },
    { 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF },
    { 0xFF00FF, 0x00FFFF, 0xFF00FF, 0x0000FF, 0x00FFFF },
    { 0x123456, 0xFECCCC, 0x123456, 0x120444, 0xFFCFED },
    { 0x32B247, 0x0033CC, 0x32B247, 0x003244, 0xCD7FFC },
    { 0xC6C6C6, 0x5086DC, 0xC6C6C6, 0x4086C4, 0x79BFFD },
    { 0xF0F0F0, 0x0F0F0F, 0xF0F0F0, 0x000000, 0x0F0F0F },
};

TEST(Gdi, RasterOperationsCombineEachPixelBitwise)
{
    struct Operation {
        win::DWORD code;
        uint32_t OperationCase::*expected;
    };
    const Operation operations[] = {
        { win::SRCCOPY, &OperationCase::sourceCopy },
        { win::SRCAND, &OperationCase::sourceAnd },
        { win::MERGEPAINT, &OperationCase::mergePaint },
    };
    const int32_t count = static_cast<int32_t>(std::size(kOperationCases));
    for (const Operation& operation : operations) {
        Canvas source(count, 1, 0);
        Canvas destination(count, 1, 0);
        for (int32_t index = 0; index < count; ++index) {
            source.Set(index, 0, kOperationCases[index].source);
            destination.Set(index, 0, kOperationCases[index].destination);
        }
        ASSERT_TRUE(destination.dc.BitBlt(0, 0, count, 1, &source.dc, 0, 0, operation.code));
        std::vector<uint32_t> pixels = destination.Pixels();
        for (int32_t index = 0; index < count; ++index) {
            const OperationCase& entry = kOperationCases[index];
            EXPECT_EQ(pixels[static_cast<size_t>(index)], entry.*operation.expected)
                << std::hex << "operation 0x" << operation.code << ", source 0x" << entry.source << ", destination 0x"
                << entry.destination;
        }
    }
}

TEST(Gdi, FillSolidRectFillsTheClippedRectangleAndSetsTheBackground)
{
    Canvas canvas(4, 3, 0x111111);
    canvas.dc.FillSolidRect(-1, 1, 3, 5, win::RGB(0x12, 0x34, 0x56));
    const std::vector<uint32_t> expected {
        0x111111, 0x111111, 0x111111, 0x111111, //
        0x123456, 0x123456, 0x111111, 0x111111, //
        0x123456, 0x123456, 0x111111, 0x111111, //
    };
    EXPECT_EQ(canvas.Pixels(), expected);
    EXPECT_EQ(canvas.dc.SetBkColor(0), win::RGB(0x12, 0x34, 0x56));
}

// The board's grid lines: width 2 covers the rows y - 1 and y (columns x - 1 and x), and
// the round caps reach one pixel before the start and to the end point itself.
TEST(Gdi, AWidthTwoPenCoversTheRowAboveAndBothEnds)
{
    EXPECT_EQ(DrawLine(2, 4, 6, 44, 6), Rectangle(3, 5, 44, 6));
    EXPECT_EQ(DrawLine(2, 4, 6, 4, 40), Rectangle(3, 5, 4, 40));
    EXPECT_EQ(DrawLine(2, 44, 40, 44, 6), Rectangle(43, 5, 44, 40));
    EXPECT_EQ(DrawLine(2, 44, 10, 4, 10), Rectangle(3, 9, 44, 10));
    EXPECT_EQ(DrawLine(2, 10, 10, 10, 10), Rectangle(9, 9, 10, 10)) << "a zero-length line leaves its cap";
    EXPECT_EQ(DrawLine(1, 10, 10, 10, 10), Points {});
}

TEST(Gdi, WiderPensHaveRoundCaps)
{
    // Width 4: rows y - 2 .. y + 1; the tip is a disc in a 4 × 4 box, so the caps lose
    // their corner pixels.
    Points expected = Rectangle(9, 18, 20, 18);
    for (const Points& part : { Rectangle(8, 19, 21, 20), Rectangle(9, 21, 20, 21) })
        expected.insert(part.begin(), part.end());
    EXPECT_EQ(DrawLine(4, 10, 20, 20, 20), expected);
}

TEST(Gdi, OnePixelLinesFollowBresenhamWithoutTheEndPoint)
{
    struct Case {
        const char* name;
        int32_t fromX, fromY, toX, toY;
        std::vector<std::pair<int32_t, int32_t>> points;
    };
    // On a tie between two pixels, lines that go left and up, right and up (shallow), or
    // left and down (steep) take the pixel away from the start, the others the one towards it.
    const Case cases[] = {
        { "horizontal", 0, 0, 5, 0, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 } } },
        { "horizontal leftwards", 5, 1, 0, 1, { { 5, 1 }, { 4, 1 }, { 3, 1 }, { 2, 1 }, { 1, 1 } } },
        { "vertical", 2, 0, 2, 3, { { 2, 0 }, { 2, 1 }, { 2, 2 } } },
        { "diagonal", 0, 0, 3, 3, { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
        { "shallow, right and down", 0, 0, 4, 1, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 1 } } },
        { "shallow, left and up", 4, 1, 0, 0, { { 4, 1 }, { 3, 1 }, { 2, 0 }, { 1, 0 } } },
        { "shallow, right and up", 0, 1, 4, 0, { { 0, 1 }, { 1, 1 }, { 2, 0 }, { 3, 0 } } },
        { "shallow, left and down", 4, 0, 0, 1, { { 4, 0 }, { 3, 0 }, { 2, 0 }, { 1, 1 } } },
        { "steep, left and down", 1, 0, 0, 4, { { 1, 0 }, { 1, 1 }, { 0, 2 }, { 0, 3 } } },
        { "steep, right and down", 0, 0, 1, 4, { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 3 } } },
        { "off the left edge", -3, 2, 3, 2, { { 0, 2 }, { 1, 2 }, { 2, 2 } } },
    };
    for (const Case& entry : cases) {
        const Points expected(entry.points.begin(), entry.points.end());
        EXPECT_EQ(DrawLine(1, entry.fromX, entry.fromY, entry.toX, entry.toY), expected) << entry.name;
    }
}

TEST(Gdi, MoveToAnswersThePreviousPositionAndLineToMovesIt)
{
    Canvas canvas(8, 8, kWhite);
    const CPoint start = canvas.dc.MoveTo(3, 4);
    EXPECT_EQ(start.x, 0);
    EXPECT_EQ(start.y, 0);
    canvas.dc.LineTo(6, 4);
    const CPoint afterLine = canvas.dc.MoveTo(0, 0);
    EXPECT_EQ(afterLine.x, 6);
    EXPECT_EQ(afterLine.y, 4);
}

TEST(Gdi, TheDefaultPenIsBlackAndOnePixelWideAndComesBackWhenSelected)
{
    Canvas canvas(16, 8, kWhite);
    canvas.dc.MoveTo(1, 2);
    canvas.dc.LineTo(5, 2);
    EXPECT_EQ(canvas.Covered(0x000000), Rectangle(1, 2, 4, 2));

    CPen pen;
    ASSERT_TRUE(pen.CreatePen(win::PS_SOLID, 2, kGrid));
    win::HGDIOBJ defaultPen = canvas.dc.SelectObject(&pen);
    ASSERT_NE(defaultPen, nullptr);
    EXPECT_EQ(canvas.dc.SelectObject(defaultPen), pen.GetSafeHandle());
    canvas.dc.MoveTo(1, 4);
    canvas.dc.LineTo(5, 4);
    EXPECT_EQ(canvas.Covered(0x000000), Rectangle(1, 2, 4, 2) + Rectangle(1, 4, 4, 4));
    EXPECT_EQ(canvas.dc.SelectObject(pen.GetSafeHandle()), defaultPen);
    canvas.dc.MoveTo(1, 7);
    canvas.dc.LineTo(5, 7);
    EXPECT_EQ(canvas.Covered(kGridPixel), Rectangle(0, 6, 5, 7));
    canvas.dc.SelectObject(defaultPen);
}

// Text in the stock font: black glyphs on an opaque band of the background colour whose
// top-left corner is the point given; nothing outside the band changes.
TEST(Gdi, TextIsBlackOnAnOpaqueBandOfTheBackgroundColour)
{
    constexpr uint32_t kBlue = 0x0033CC;
    constexpr uint32_t kPale = 0xCCCCFE;
    Canvas canvas(200, 40, kBlue);
    canvas.dc.SetBkColor(ColourOf(kPale));
    ASSERT_TRUE(canvas.dc.TextOut(10, 12, std::u16string(u"您的分数为：0")));
    std::vector<uint32_t> pixels = canvas.Pixels();
    int32_t left = 200, top = 40, right = -1, bottom = -1;
    int32_t inked = 0;
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            uint32_t pixel = pixels[static_cast<size_t>(y * 200 + x)];
            if (pixel == kBlue)
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
            // Each pixel is the band's colour darkened towards black, never another hue.
            double remaining = static_cast<double>(pixel & 0xFF) / (kPale & 0xFF);
            EXPECT_LE(std::abs(static_cast<double>((pixel >> 16) & 0xFF) - ((kPale >> 16) & 0xFF) * remaining), 2.0)
                << std::hex << pixel;
            inked += pixel != kPale ? 1 : 0;
        }
    }
    EXPECT_EQ(left, 10);
    EXPECT_EQ(top, 12);
    EXPECT_GT(bottom - top + 1, 10) << "the band is a line of text high";
    EXPECT_LT(bottom - top + 1, 24);
    EXPECT_GT(inked, 30) << "glyphs were drawn";
    EXPECT_EQ(pixels[static_cast<size_t>(top * 200 + left)], kPale) << "the band's corner is its colour";
    EXPECT_EQ(pixels[static_cast<size_t>(bottom * 200 + right)], kPale);
}

// GetTextExtent answers the size of the band that TextOut fills for the same text.
TEST(Gdi, TextExtentIsTheBandOfTheText)
{
    constexpr uint32_t kBlue = 0x0033CC;
    for (const std::u16string& text : { std::u16string(u"您的分数为：0"), std::u16string(u"Ann…,分数：5") }) {
        Canvas canvas(200, 40, kBlue);
        canvas.dc.SetBkColor(ColourOf(0xCCCCFE));
        ASSERT_TRUE(canvas.dc.TextOut(10, 12, text));
        std::vector<uint32_t> pixels = canvas.Pixels();
        int32_t right = -1, bottom = -1;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 200; ++x) {
                if (pixels[static_cast<size_t>(y * 200 + x)] != kBlue) {
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        }
        const CSize extent = canvas.dc.GetTextExtent(text);
        EXPECT_EQ(extent.cx, right - 10 + 1);
        EXPECT_EQ(extent.cy, bottom - 12 + 1);
        // A count takes that many units of the text.
        const CSize prefix = canvas.dc.GetTextExtent(text.c_str(), 3);
        EXPECT_GT(prefix.cx, 0);
        EXPECT_LT(prefix.cx, extent.cx);
        EXPECT_EQ(prefix.cx, canvas.dc.GetTextExtent(text.substr(0, 3)).cx);
    }
    Canvas canvas(10, 10, kBlue);
    EXPECT_EQ(canvas.dc.GetTextExtent(u"").cx, 0);
    const CSize refused = canvas.dc.GetTextExtent(nullptr, 3);
    EXPECT_EQ(refused.cx, 0);
    EXPECT_EQ(refused.cy, 0);
}

TEST(Gdi, AMemoryContextStartsWithWhiteBackgroundAndAnEmptyBitmap)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_EQ(dc.SetBkColor(0), win::COLORREF { 0x00FFFFFF });
    CBitmap empty;
    EXPECT_EQ(dc.SelectObject(&empty), nullptr) << "a bitmap that holds nothing selects nothing";
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 3, 3));
    win::HGDIOBJ defaultBitmap = dc.SelectObject(&bitmap);
    EXPECT_NE(defaultBitmap, nullptr) << "selecting a bitmap answers the one it replaces";
    EXPECT_EQ(dc.SelectObject(defaultBitmap), bitmap.GetSafeHandle());
    EXPECT_EQ(TheDriver().Pixels(bitmap, 3, 3), std::vector<uint32_t>(9, 0)) << "a new bitmap is black";
}

TEST(Resources, AreFoundByTheirNumbers)
{
    for (uint32_t id : { IDB_BALLMASK, IDB_BALLS, IDB_SELECT, IDB_REPLAY, IDB_EXIT, IDB_BUTTONMASK, IDB_PHOTOS,
             IDB_ABOUT, IDB_ABOUTMASK }) {
        CBitmap bitmap;
        EXPECT_TRUE(bitmap.LoadBitmap(id)) << "bitmap " << id;
    }
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(4321));
    // The ball's mask is black where the ball is and white around it.
    CBitmap mask;
    ASSERT_TRUE(mask.LoadBitmap(IDB_BALLMASK));
    std::vector<uint32_t> pixels = TheDriver().Pixels(mask, 40, 40);
    EXPECT_EQ(pixels[20 * 40 + 20], 0U);
    EXPECT_EQ(pixels[0], kWhite);

    ASSERT_NE(AfxGetApp(), nullptr);
    EXPECT_NE(AfxGetApp()->LoadIcon(IDR_MAINFRAME), nullptr);
    EXPECT_EQ(AfxGetApp()->LoadIcon(4321), nullptr);
    EXPECT_NE(win::LoadCursor(win::IDC_HAND), nullptr);
    EXPECT_EQ(win::GetSystemMetrics(win::SM_CXICON), 32);
    EXPECT_EQ(win::GetSystemMetrics(win::SM_CYICON), 32);
}

} // namespace
