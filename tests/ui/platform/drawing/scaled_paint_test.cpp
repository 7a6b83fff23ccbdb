// Text runs and the crisp copy to a high-density screen: what TextOut drew is kept beside
// the pixels, forgotten where later drawing covers it, carried by SRCCOPY; at a whole
// device scale the pixels are enlarged by nearest neighbour and the texts drawn again at
// the device resolution.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/platform/drawing/canvas.h"
#include "ui/platform/drawing/gdi_objects.h"
#include "ui/platform/drawing/scaled_paint.h"
#include "ui/platform/drawing/text.h"

namespace {

using portable::PixelRect;
using portable_test::Canvas;

// Text is drawn on small surfaces through the GDI-style calls, and the tests then look at the
// surface's run list and at its pixels. The first group settles when a run is dropped by later
// drawing and how a copy moves and clips it. The next asks which cairo transforms amount to a
// whole scale. The last enlarges a surface into a cairo image and compares it with the source
// pixel by pixel. Those enlargements depend on the run rules: a live run is redrawn sharply where
// it is visible, while a dropped one leaves just its enlarged pixels.
constexpr uint32_t kBlue = 0x0033CC;
// Colours given to the drawing calls and kept in a run are COLORREFs, while colours read back from
// a surface are pixels with red in the high byte. 204 is 0xCC and 254 is 0xFE, so this colour
// reads back as 0xCCCCFE. The two forms must not be compared with each other, since red and blue
// differ here.
constexpr win::COLORREF kPale = win::RGB(204, 204, 254);
constexpr uint32_t kPalePixel = 0xCCCCFE;
const std::u16string kScoreLine = u"您的分数为：123";

// A memory context holding a bitmap of its own, as the board renderer composes a frame.
struct MemoryCanvas {
    CDC dc;
    CBitmap bitmap;
    // The bitmap the context held before ours; the destructor puts it back.
    win::HGDIOBJ kept = nullptr;

    MemoryCanvas(int32_t width, int32_t height)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, width, height);
        kept = dc.SelectObject(&bitmap);
    }
    ~MemoryCanvas()
    {
        // GDI does not delete a bitmap properly while a context has it selected, so the old one
        // goes back first, then the bitmap is deleted, then the context.
        dc.SelectObject(kept);
        bitmap.DeleteObject();
        dc.DeleteDC();
    }
    // The reference leads to the selected bitmap's pixels and runs, so it must not be used after
    // this canvas is gone. The pointer is not checked, which relies on the bitmap still being
    // selected.
    portable::Surface& Surface() { return *portable::DrawingSurface(dc.m_hDC); }
};

// The band is worked out from the measured text and not from a recorded run, so it can serve as an
// independent expectation. Right and bottom are exclusive.
PixelRect ScoreBand(int32_t x, int32_t y)
{
    const portable::TextExtent extent = portable::MeasureTextLine(kScoreLine);
    return { x, y, x + extent.width, y + extent.height };
}

// The background colour is set on each call because FillSolidRect leaves its own colour in the
// context, and the band would otherwise take the colour of the last fill.
void WriteScore(CDC& dc, int32_t x, int32_t y)
{
    dc.SetBkColor(kPale);
    dc.TextOut(x, y, kScoreLine);
}

TEST(TextRunTest, TextOutKeepsWhatItDrew)
{
    Canvas canvas(300, 60, kBlue);
    WriteScore(canvas.dc, 20, 10);
    ASSERT_EQ(canvas.surface.textRuns.size(), 1U);
    const portable::TextRun& run = canvas.surface.textRuns[0];
    EXPECT_EQ(run.text, kScoreLine);
    EXPECT_EQ(run.x, 20);
    EXPECT_EQ(run.y, 10);
    EXPECT_EQ(run.backgroundColour, kPale);
    EXPECT_EQ(run.band, ScoreBand(20, 10));
    EXPECT_EQ(run.visible, run.band);
    // The band is what TextOut painted: its corners show the background colour.
    EXPECT_EQ(canvas.At(run.band.left, run.band.top), kPalePixel);
    EXPECT_EQ(canvas.At(run.band.right - 1, run.band.bottom - 1), kPalePixel);
    // Right is exclusive: right - 1 is the band's last column, and this pixel one further on must
    // still show the field.
    EXPECT_NE(canvas.At(run.band.right, run.band.top), kPalePixel);
}

// Each drawing call, near the run at (20, 10) or clear of it, and whether the run lives on.
TEST(TextRunTest, DrawingOverARunForgetsIt)
{
    struct Case {
        const char* what;
        std::function<void(CDC&, CDC&)> draw; // the canvas's context, and a memory context with a picture
        bool kept;
    };
    // The cases below capture the band and the icon by reference, so both have to be declared
    // before the list and outlive it.
    const PixelRect band = ScoreBand(20, 10);
    // A black icon of drawing's own; the program's icon is the resources'.
    const win::HICON icon = portable::CreateIconObject({ 32, 32, std::vector<uint32_t>(32 * 32, 0xFF000000) });
    ASSERT_NE(icon, nullptr);
    // The first fill shares exactly one pixel with the band, (right - 1, bottom - 1), which
    // catches an overlap test that is off by one. The fill of negative size starts 2 pixels inside
    // and runs 10 back, so it overlaps only if its corners are put in order first.
    const std::vector<Case> cases = {
        { "a fill over one corner", [&](CDC& dc, CDC&) { dc.FillSolidRect(band.right - 1, band.bottom - 1, 5, 5, 0); },
            false },
        { "a fill of negative size ending in it",
            [&](CDC& dc, CDC&) { dc.FillSolidRect(band.left + 2, band.top + 2, -10, -10, 0); }, false },
        { "a fill beside it", [&](CDC& dc, CDC&) { dc.FillSolidRect(band.right + 3, band.top, 5, 5, 0); }, true },
        { "a wide line through it",
            [&](CDC& dc, CDC&) {
                CPen pen;
                pen.CreatePen(win::PS_SOLID, 2, 0);
                win::HGDIOBJ old = dc.SelectObject(&pen);
                // With a line height of 16 the band covers rows 10 to 25 and this path runs along
                // row 27. The run is still expected to go, so the area a line forgets has to reach
                // beyond its path to allow for the pen's width.
                dc.MoveTo(0, band.bottom + 1);
                dc.LineTo(290, band.bottom + 1);
                dc.SelectObject(old);
                pen.DeleteObject();
            },
            false },
        { "a line well below it",
            [&](CDC& dc, CDC&) {
                // No pen is selected here, so the context's initial one draws along row 36, far
                // enough away for the run to stay.
                dc.MoveTo(0, band.bottom + 10);
                dc.LineTo(290, band.bottom + 10);
            },
            true },
        { "SRCAND over it",
            [&](CDC& dc, CDC& picture) { dc.BitBlt(band.left, band.top, 4, 4, &picture, 0, 0, win::SRCAND); }, false },
        { "MERGEPAINT over it",
            [&](CDC& dc, CDC& picture) { dc.BitBlt(band.left, band.top, 4, 4, &picture, 0, 0, win::MERGEPAINT); },
            false },
        { "SRCCOPY of pixels over it",
            [&](CDC& dc, CDC& picture) { dc.BitBlt(band.left + 5, band.top, 4, 4, &picture, 0, 0, win::SRCCOPY); },
            false },
        { "SRCCOPY from outside the picture", // nothing is written
            [&](CDC& dc, CDC& picture) { dc.BitBlt(band.left, band.top, 4, 4, &picture, 100, 100, win::SRCCOPY); },
            true },
        { "an icon over it", [&](CDC& dc, CDC&) { dc.DrawIcon(band.left - 20, band.top - 20, icon); }, false },
        { "another text over it", [&](CDC& dc, CDC&) { dc.TextOut(band.left + 30, band.top + 8, u"x"); }, false },
    };
    // Each case gets a fresh canvas and run, because a draw that drops the run would decide the
    // result of the cases after it.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Canvas canvas(300, 60, kBlue);
        MemoryCanvas picture(8, 8);
        // The picture holds pixels but no text, so copying from it brings no run along. It is 8 by
        // 8, which puts the source point (100, 100) of one case wholly outside it.
        picture.dc.FillSolidRect(0, 0, 8, 8, win::RGB(255, 0, 0));
        WriteScore(canvas.dc, 20, 10);
        test.draw(canvas.dc, picture.dc);
        // Runs are counted by their text and not by the size of the list, as the case that writes
        // another text adds a run of its own.
        const auto scoreRuns = std::count_if(canvas.surface.textRuns.begin(), canvas.surface.textRuns.end(),
            [](const portable::TextRun& run) { return run.text == kScoreLine; });
        EXPECT_EQ(scoreRuns, test.kept ? 1 : 0);
    }
}

TEST(TextRunTest, SourceCopyCarriesRunsClippedToTheBlock)
{
    struct Case {
        const char* what;
        int32_t x, y, width, height, sourceX, sourceY;
        PixelRect visible; // in the destination; empty when no run arrives
    };
    const PixelRect band = ScoreBand(20, 10); // in the source
    // A column in the middle of the text, so that the block ends inside the band and the run has
    // to be clipped.
    const int32_t half = (band.left + band.right) / 2;
    // The expected rectangle is the band moved to the destination and cut to the block. For the
    // top rows the block is 10 + 3 = 13 high, so of the band only rows 10, 11 and 12 show and the
    // visible bottom is 13.
    const std::vector<Case> cases = {
        { "the whole frame", 0, 0, 300, 60, 0, 0, band },
        { "moved by (5, 7)", 5, 7, 300, 60, 0, 0, { band.left + 5, band.top + 7, band.right + 5, band.bottom + 7 } },
        { "the left half of the text", 0, 0, half, 60, 0, 0, { band.left, band.top, half, band.bottom } },
        { "the frame's top rows only", 0, 0, 300, band.top + 3, 0, 0,
            { band.left, band.top, band.right, band.top + 3 } },
        { "a block beside the text", 0, 0, band.left, 60, 0, 0, {} },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        MemoryCanvas frame(300, 60);
        frame.dc.FillSolidRect(0, 0, 300, 60, win::RGB(0, 51, 204));
        WriteScore(frame.dc, 20, 10);
        Canvas window(300, 60, 0);
        WriteScore(window.dc, 20, 40); // an older run of the window, under every copied block
        window.dc.BitBlt(test.x, test.y, test.width, test.height, &frame.dc, test.sourceX, test.sourceY, win::SRCCOPY);
        std::vector<PixelRect> visible;
        // A copied run arrives at y 10, or at 17 in the moved case, so y 40 singles out the
        // window's own run. It is passed over whether it survived or not, leaving just the
        // arrivals to be checked.
        for (const portable::TextRun& run : window.surface.textRuns) {
            if (run.y != 40)
                visible.push_back(run.visible);
        }
        if (test.visible.Empty()) {
            EXPECT_TRUE(visible.empty());
        } else {
            ASSERT_EQ(visible.size(), 1U);
            EXPECT_EQ(visible[0], test.visible);
        }
    }
}

TEST(TextRunTest, CopyWithinOneSurfaceMovesTheRun)
{
    Canvas canvas(300, 60, kBlue);
    WriteScore(canvas.dc, 20, 10);
    const PixelRect band = ScoreBand(20, 10);
    // Rows 0 to 29 go to rows 30 to 59. The original band ends above row 30, so the copy does not
    // cover it: the first run stays, and a second one follows it in the list at y 10 + 30 = 40.
    canvas.dc.BitBlt(0, 30, 300, 30, &canvas.dc, 0, 0, win::SRCCOPY);
    ASSERT_EQ(canvas.surface.textRuns.size(), 2U);
    EXPECT_EQ(canvas.surface.textRuns[1].band, (PixelRect { band.left, band.top + 30, band.right, band.bottom + 30 }));
    EXPECT_EQ(canvas.surface.textRuns[1].y, 40);
}

struct ContextCase {
    const char* what;
    double deviceScale;
    double userScale;
    // Applied in both directions, in user units before the user scale, so the device pixels moved
    // are this times the device scale.
    double translate;
    // In radians, as cairo_rotate takes it.
    double rotate;
    // The whole number of device pixels per user unit, or 0 when the transform does not qualify.
    int32_t expected;
};

TEST(WholeDeviceScaleTest, OnlyWholeUnshiftedScalesCount)
{
    // What counts is the product of both scales and the shift in device pixels. At device scale 2
    // a shift of 0.25 is half a device pixel and gives 0, while 0.5 is one whole device pixel and
    // gives 2. The last case multiplies to 2.5, which is not whole.
    const std::vector<ContextCase> cases = {
        { "scale 1", 1, 1, 0, 0, 1 },
        { "device scale 2", 2, 1, 0, 0, 2 },
        { "device scale 3, moved by whole pixels", 3, 1, 7, 0, 3 },
        { "device scale 4", 4, 1, 0, 0, 4 },
        { "a user space scaled by 2", 1, 2, 0, 0, 2 },
        { "device scale 1.5", 1.5, 1, 0, 0, 0 },
        { "device scale 2, moved by a quarter pixel", 2, 1, 0.25, 0, 0 },
        { "device scale 2, moved by half a user pixel", 2, 1, 0.5, 0, 2 },
        { "rotated", 2, 1, 0, 0.3, 0 },
        { "device scale 1.25 by a user scale 2", 1.25, 2, 0, 0, 0 },
    };
    for (const ContextCase& test : cases) {
        SCOPED_TRACE(test.what);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16);
        cairo_surface_set_device_scale(surface, test.deviceScale, test.deviceScale);
        cairo_t* context = cairo_create(surface);
        // The shift comes before the user scale, so cairo does not multiply it by that scale.
        cairo_translate(context, test.translate, test.translate);
        cairo_rotate(context, test.rotate);
        cairo_scale(context, test.userScale, test.userScale);
        EXPECT_EQ(portable::WholeDeviceScale(context), test.expected);
        cairo_destroy(context);
        cairo_surface_destroy(surface);
    }
}

// A frame painted at a whole device scale: its pixels and band as device pixels.
struct ScaledFrame {
    int32_t scale = 1;
    int32_t width = 0;
    int32_t height = 0;
    // Rows follow one another without padding, top row first, so a pixel's index is y * width + x.
    std::vector<uint32_t> pixels;

    uint32_t At(int32_t x, int32_t y) const
    {
        // In CAIRO_FORMAT_RGB24 the top byte is unused and may hold anything, so it is masked off
        // before colours are compared.
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0x00FFFFFF;
    }
};

ScaledFrame PaintAt(portable::Surface& surface, int32_t scale)
{
    ScaledFrame frame { scale, surface.width * scale, surface.height * scale, {} };
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width, frame.height);
    // User space keeps the surface's own size while the image has scale times as many pixels each
    // way: a 200 by 50 surface at scale 3 fills 600 by 150 device pixels.
    cairo_surface_set_device_scale(target, scale, scale);
    cairo_t* context = cairo_create(target);
    portable::PaintScaled(context, surface, scale);
    cairo_destroy(context);
    // Cairo requires a flush before its image memory is read directly, as drawing may still be
    // pending.
    cairo_surface_flush(target);
    const int stride = cairo_image_surface_get_stride(target);
    const unsigned char* data = cairo_image_surface_get_data(target);
    for (int32_t y = 0; y < frame.height; ++y) {
        // The stride is in bytes and may be larger than the row's pixels, so the row is found in
        // bytes before the cast. Copying just width pixels then drops any padding.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        frame.pixels.insert(frame.pixels.end(), row, row + frame.width);
    }
    // The image memory belongs to the surface, so it is released only after the last row has been
    // copied.
    cairo_surface_destroy(target);
    return frame;
}

bool Inside(const PixelRect& rect, int32_t x, int32_t y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

TEST(PaintScaledTest, PixelsEnlargeByWholeDevicePixelsAndTextIsDrawnAtDeviceResolution)
{
    for (int32_t scale : { 2, 3 }) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        Canvas canvas(200, 50, kBlue);
        // A pen line and a fill whose edges blur at once when smoothed.
        canvas.dc.FillSolidRect(5, 35, 30, 9, win::RGB(255, 0, 0));
        CPen pen;
        pen.CreatePen(win::PS_SOLID, 2, win::RGB(10, 104, 139));
        win::HGDIOBJ old = canvas.dc.SelectObject(&pen);
        // The line and the fill lie below the text's band, so neither touches it, and the text is
        // drawn after them.
        canvas.dc.MoveTo(40, 40);
        canvas.dc.LineTo(190, 40);
        canvas.dc.SelectObject(old);
        pen.DeleteObject();
        WriteScore(canvas.dc, 10, 10);
        // at() throws when no run was recorded, which fails the test here instead of reading past
        // an empty list.
        const PixelRect band = canvas.surface.textRuns.at(0).band;

        const ScaledFrame frame = PaintAt(canvas.surface, scale);
        int mismatches = 0;
        int mixedBlocks = 0; // device squares of one surface pixel that hold more than one colour
        int inked = 0;
        for (int32_t y = 0; y < canvas.surface.height; ++y) {
            for (int32_t x = 0; x < canvas.surface.width; ++x) {
                const bool inBand = Inside(band, x, y);
                bool mixed = false;
                for (int32_t dy = 0; dy < scale; ++dy) {
                    for (int32_t dx = 0; dx < scale; ++dx) {
                        // Surface pixel (x, y) becomes a square of scale by scale device pixels.
                        // At scale 3 pixel (10, 10) covers device columns and rows 30 to 32.
                        const uint32_t device = frame.At(x * scale + dx, y * scale + dy);
                        if (!inBand && device != canvas.At(x, y))
                            ++mismatches;
                        // Each device pixel is compared with its square's top left one; a plain
                        // enlargement would give a single colour per square.
                        if (device != frame.At(x * scale, y * scale))
                            mixed = true;
                        if (inBand && device != kPalePixel)
                            ++inked;
                    }
                }
                if (inBand && mixed)
                    ++mixedBlocks;
            }
        }
        EXPECT_EQ(mismatches, 0) << "outside the text band the frame must be the pixels enlarged";
        // Glyph edges drawn at the device resolution fall inside surface pixels; an
        // enlarged picture has none of these.
        EXPECT_GT(mixedBlocks, 40);
        // Ink is counted in device pixels, so the threshold grows with the square of the scale: 80
        // at scale 2 and 180 at scale 3.
        EXPECT_GT(inked, 20 * scale * scale);
        // The band keeps its background around the glyphs: its corners.
        EXPECT_EQ(frame.At(band.left * scale, band.top * scale), kPalePixel);
        // The band's last device pixel is (right - 1) * scale + scale - 1, which comes to right *
        // scale - 1.
        EXPECT_EQ(frame.At(band.right * scale - 1, band.bottom * scale - 1), kPalePixel);
    }
}

TEST(PaintScaledTest, TextThatLaterDrawingCoveredIsEnlargedAsDrawn)
{
    Canvas canvas(200, 40, kBlue);
    WriteScore(canvas.dc, 10, 10);
    // The fill covers a small patch inside the band, yet the whole run has to go: redrawing the
    // text would put it over the red.
    canvas.dc.FillSolidRect(12, 12, 6, 6, win::RGB(255, 0, 0));
    ASSERT_TRUE(canvas.surface.textRuns.empty());
    const ScaledFrame frame = PaintAt(canvas.surface, 2);
    for (int32_t y = 0; y < frame.height; ++y) {
        // Halving with integer division leads back to the source pixel, device columns 0 and 1 to
        // column 0. The old glyphs are compared too, since they now exist only as pixels.
        for (int32_t x = 0; x < frame.width; ++x)
            ASSERT_EQ(frame.At(x, y), canvas.At(x / 2, y / 2)) << "at device pixel (" << x << ", " << y << ")";
    }
}

TEST(PaintScaledTest, APartlyCopiedTextIsRedrawnOnlyWhereItShows)
{
    MemoryCanvas composed(200, 40);
    composed.dc.FillSolidRect(0, 0, 200, 40, win::RGB(0, 51, 204));
    WriteScore(composed.dc, 10, 10);
    const PixelRect band = composed.Surface().textRuns.at(0).band;
    // The block ends 20 pixels into the text, so the window's run has the full string but a
    // visible part that stops at column 30, which is device column 60.
    const int32_t cut = band.left + 20;
    Canvas window(200, 40, 0);
    window.dc.BitBlt(0, 0, cut, 40, &composed.dc, 0, 0, win::SRCCOPY);
    const ScaledFrame frame = PaintAt(window.surface, 2);
    // Right of the cut the window was never drawn: black, not text.
    for (int32_t y = band.top * 2; y < band.bottom * 2; ++y) {
        for (int32_t x = cut * 2; x < band.right * 2; ++x)
            ASSERT_EQ(frame.At(x, y), 0U) << "at device pixel (" << x << ", " << y << ")";
    }
    EXPECT_EQ(frame.At(band.left * 2, band.top * 2), kPalePixel);
}

} // namespace
