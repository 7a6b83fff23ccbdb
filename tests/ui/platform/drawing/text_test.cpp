// TextOut: black glyphs on an opaque band of the background colour, one line 16 pixels
// tall from (x, y), limited to count units; Chinese text shown with real glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/ui/platform/drawing/canvas.h"
#include "ui/platform/drawing/gdi_objects.h"
#include "ui/platform/drawing/text.h"

namespace {

using portable_test::Canvas;

// A line of text is drawn on a blue field and the pixels are read back, since the field colour
// makes the extent of the painted band measurable. The fixture prepares that field and a pale
// background colour, and the helpers find the changed area and decide whether a pixel is black
// blended over the background. With these the tests check the band's place and size, the glyphs,
// the count argument, refused input and clipping. One test does without the fixture to see a new
// context's initial colours.
constexpr uint32_t kBlue = 0x0033CC; // the window background, as a pixel
constexpr win::COLORREF kPale = win::RGB(204, 204, 254);
// The same colour as kPale in pixel form, with red in the high byte, for comparing with what is
// read from the surface.
constexpr uint32_t kPalePixel = 0xCCCCFE;
const std::u16string kRecordLine = u"笑林匹克记录保存者：小明,分数：123。党看好你能打破这个记录，加油哦！";
const std::u16string kScoreLine = u"您的分数为：123";

// The limits start out crossed, so the first pixel found sets all four through min and max, and a
// box that met no pixel still has left beyond right. Both ends belong to the box, so its width is
// right - left + 1.
struct Box {
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN; // inclusive
    bool Empty() const { return left > right; }
};

// The smallest box around every pixel that is no longer the field colour.
Box ChangedBox(Canvas& canvas, uint32_t field)
{
    Box box;
    for (int32_t y = 0; y < canvas.surface.height; ++y) {
        for (int32_t x = 0; x < canvas.surface.width; ++x) {
            // A pixel painted in the field's own colour cannot be told from an untouched one, so
            // the text's background has to differ from the field.
            if (canvas.At(x, y) != field) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

// Greyscale glyph coverage a of black over the background gives background × (1 − a) in
// every channel alike.
bool IsBlackOver(uint32_t pixel, uint32_t background)
{
    const int red = static_cast<int>((pixel >> 16) & 0xFF), green = static_cast<int>((pixel >> 8) & 0xFF),
              blue = static_cast<int>(pixel & 0xFF);
    const int backgroundRed = static_cast<int>((background >> 16) & 0xFF),
              backgroundGreen = static_cast<int>((background >> 8) & 0xFF),
              backgroundBlue = static_cast<int>(background & 0xFF);
    // The share of background left is taken from blue, so the background's blue must not be 0.
    // Over 0xCCCCFE a pixel with blue 127 leaves 127 / 254 = 0.5, and red and green must then be
    // near 102.
    const double remaining = static_cast<double>(blue) / backgroundBlue;
    // The margin of 2 allows for rounding in the blend. The blue field itself fails over the pale
    // background: its blue leaves about 0.8, which asks for a red near 163, and its red is 0.
    return remaining <= 1.0 && std::abs(red - backgroundRed * remaining) <= 2.0
        && std::abs(green - backgroundGreen * remaining) <= 2.0;
}

class TextOutTest : public ::testing::Test {
protected:
    TextOutTest()
        : m_canvas(630, 120, 0)
    {
        // The board's order: the last fill leaves the pale background for the text.
        m_canvas.dc.FillSolidRect(0, 0, 630, 120, win::RGB(0, 51, 204));
        // A fill of no width and height paints nothing but still sets the context's background
        // colour, so the field stays evenly blue for ChangedBox.
        m_canvas.dc.FillSolidRect(0, 119, 0, 0, kPale);
    }

    Canvas m_canvas;
};

TEST_F(TextOutTest, DrawsBlackOnABandOfTheBackgroundColour)
{
    ASSERT_TRUE(m_canvas.dc.TextOut(460, 50, kScoreLine));
    const portable::TextExtent extent = portable::MeasureTextLine(kScoreLine);
    const Box band = ChangedBox(m_canvas, kBlue);
    ASSERT_FALSE(band.Empty());
    EXPECT_EQ(band.left, 460);
    EXPECT_EQ(band.top, 50);
    EXPECT_EQ(band.bottom - band.top + 1, 16) << "the system font's line height";
    EXPECT_EQ(band.right - band.left + 1, extent.width);
    EXPECT_EQ(extent.height, 16);

    int32_t inked = 0;
    uint32_t darkest = 0xFFFFFF;
    for (int32_t y = band.top; y <= band.bottom; ++y) {
        for (int32_t x = band.left; x <= band.right; ++x) {
            const uint32_t pixel = m_canvas.At(x, y);
            EXPECT_TRUE(IsBlackOver(pixel, kPalePixel))
                << std::hex << pixel << std::dec << " at (" << x << ", " << y << ")";
            if (pixel != kPalePixel)
                ++inked;
            // Comparing blue alone is enough, because the check above has each channel darken in
            // the same proportion.
            if ((pixel & 0xFF) < (darkest & 0xFF))
                darkest = pixel;
        }
    }
    EXPECT_EQ(darkest, 0x000000u) << "the glyphs' stems are solid black";
    // At least a tenth of the band's area, width times 16 rows, must differ from the background.
    EXPECT_GT(inked, extent.width * 16 / 10) << "glyphs were drawn";
    EXPECT_EQ(m_canvas.At(band.left, band.top), kPalePixel);
    EXPECT_EQ(m_canvas.At(band.right, band.bottom), kPalePixel);
}

TEST_F(TextOutTest, ShowsChineseWithRealGlyphs)
{
    for (const std::u16string& text : { kRecordLine, kScoreLine, std::u16string(u"当前为第 2 关"),
             std::u16string(u"还没有最高纪录者，党把希望寄托在你身上了。") }) {
        const portable::TextExtent extent = portable::MeasureTextLine(text);
        EXPECT_EQ(extent.unknownGlyphs, 0) << "a font has every character";
        // More than 6 pixels per UTF-16 unit on average, which rules out characters that were
        // measured as having next to no width.
        EXPECT_GT(extent.width, static_cast<int32_t>(text.size()) * 6);
    }
    // Distinct characters give distinct pictures (boxes of a missing font would not).
    Canvas first(40, 20, 0xFFFFFF);
    Canvas second(40, 20, 0xFFFFFF);
    first.dc.TextOut(0, 0, u"笑");
    second.dc.TextOut(0, 0, u"林");
    EXPECT_NE(first.surface.pixels, second.surface.pixels);
}

TEST_F(TextOutTest, CountLimitsTheUnitsDrawn)
{
    Canvas prefix(630, 120, 0);
    prefix.dc.FillSolidRect(0, 0, 630, 120, win::RGB(0, 51, 204));
    // The colour is set directly here and by an empty fill in the fixture; the equal pixels below
    // also show that both ways leave the same background.
    prefix.dc.SetBkColor(kPale);
    ASSERT_TRUE(prefix.dc.TextOut(30, 20, kRecordLine.substr(0, 4)));
    // The string goes on after the fourth unit, so the count and not a terminator has to end the
    // text.
    ASSERT_TRUE(m_canvas.dc.TextOut(30, 20, kRecordLine.c_str(), 4));
    EXPECT_EQ(m_canvas.surface.pixels, prefix.surface.pixels);
    const Box band = ChangedBox(m_canvas, kBlue);
    EXPECT_EQ(band.right - band.left + 1, portable::MeasureTextLine(kRecordLine.substr(0, 4)).width);
    EXPECT_LT(band.right - band.left + 1, portable::MeasureTextLine(kRecordLine).width);
}

TEST_F(TextOutTest, EmptyTextDrawsNothing)
{
    const std::vector<uint32_t> before = m_canvas.surface.pixels;
    // A count of 0 succeeds even with a null pointer, while a negative count, or a null pointer
    // with units to read, is refused. In none of these calls may even the background band appear.
    EXPECT_TRUE(m_canvas.dc.TextOut(30, 20, kRecordLine.c_str(), 0));
    EXPECT_TRUE(m_canvas.dc.TextOut(30, 20, nullptr, 0));
    EXPECT_TRUE(m_canvas.dc.TextOut(30, 20, std::u16string()));
    EXPECT_FALSE(m_canvas.dc.TextOut(30, 20, kRecordLine.c_str(), -1));
    EXPECT_FALSE(m_canvas.dc.TextOut(30, 20, nullptr, 3));
    EXPECT_EQ(m_canvas.surface.pixels, before);
}

TEST_F(TextOutTest, SameTextGivesSamePixelsWhereverItIsDrawn)
{
    m_canvas.dc.TextOut(0, 0, kRecordLine);
    // A different text in between would expose anything that one call leaves behind for the next.
    m_canvas.dc.TextOut(0, 30, u"当前为第 4 关");
    m_canvas.dc.TextOut(0, 60, kRecordLine);
    for (int32_t y = 0; y < 16; ++y) {
        // The whole width is compared, including the field to the right of the text, so the bands
        // must also end at the same column.
        for (int32_t x = 0; x < 630; ++x)
            ASSERT_EQ(m_canvas.At(x, y), m_canvas.At(x, y + 60)) << "at (" << x << ", " << y << ")";
    }
}

TEST_F(TextOutTest, ClipsAtTheSurfaceEdges)
{
    // The band starts at row -6 and is 16 high, so rows 0 to 9 remain visible and row 30 below
    // must keep the field colour.
    EXPECT_TRUE(m_canvas.dc.TextOut(-40, -6, kRecordLine));
    EXPECT_TRUE(m_canvas.dc.TextOut(600, 110, kRecordLine));
    // Adding the text's width to this x goes past the int32 range. The call must still succeed and
    // put nothing on the surface by wrapping round.
    EXPECT_TRUE(m_canvas.dc.TextOut(INT32_MAX - 5, INT32_MIN, kRecordLine));
    EXPECT_TRUE(IsBlackOver(m_canvas.At(0, 0), kPalePixel)) << "the band reaches the corner";
    EXPECT_EQ(m_canvas.At(0, 30), kBlue);
    // The column just left of the second text, which starts at 600 and is cut off by the right and
    // bottom edges.
    EXPECT_EQ(m_canvas.At(599, 115), kBlue);
    EXPECT_TRUE(IsBlackOver(m_canvas.At(600, 110), kPalePixel));
    for (const uint32_t pixel : m_canvas.surface.pixels)
        ASSERT_EQ(pixel & 0xFF000000, 0u) << "the top byte stays 0";
}

TEST(TextOutDefaults, AFreshMemoryContextDrawsOnWhite)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 200, 30));
    dc.SelectObject(&bitmap);
    ASSERT_TRUE(dc.TextOut(5, 7, u"您的分数为：0"));
    const portable::Surface* surface = portable::BitmapSurface(bitmap.GetSafeHandle());
    ASSERT_NE(surface, nullptr);
    // No colour was set, so the band shows the context's initial white. Text at (5, 7) fills rows
    // 7 to 22, and the neighbours at column 4, row 6 and row 23 keep the new bitmap's black.
    EXPECT_EQ(surface->At(5, 7), 0xFFFFFFu);
    EXPECT_EQ(surface->At(4, 7), 0x000000u);
    EXPECT_EQ(surface->At(5, 6), 0x000000u);
    EXPECT_EQ(surface->At(5, 22), 0xFFFFFFu);
    EXPECT_EQ(surface->At(5, 23), 0x000000u);
}

} // namespace
