// TextOut's text in the browser: one line in the font the page carries, 14 pixels to the em
// in lines 16 pixels tall with the baseline 13 pixels down, as the Linux program draws it
// with Pango, on an opaque band of the background colour. The page draws a line's glyphs
// once, in their colour on nothing, and hands back their pixels, of which the coverage is
// kept; every later frame blends that coverage here, so that the three lines of a frame cost
// no call into the page. Each line is remembered on the surface as a text run, which a screen
// of more device pixels shows again at its own resolution (frames.cpp).
#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "ui/platform/drawing/raster.h"
#include "ui/platform/drawing/text.h"
#include "ui/platform/drawing/text_runs.h"
#include "ui/platform/web/page.h"

namespace portable {

namespace {

constexpr int32_t kLinePixels = 16;
constexpr int32_t kBaseline = 13;
// Room around the band for accents above it and descenders and overhangs beside and below,
// which the glyphs may reach beyond the band.
constexpr int32_t kInkMargin = 4;
// Lines kept drawn: a frame has three, and they change only when the score, the level or
// the record does.
constexpr size_t kKeptLines = 24;

// A line's glyphs: the band's width, the coverage (0 to 255) of the text colour over the
// band and its margin, row by row, and the box of the pixels the glyphs cover, in the
// coordinates of the coverage (empty for a line of blanks).
struct DrawnLine {
    std::u16string text;
    win::COLORREF textColour = 0;
    int32_t bandWidth = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> coverage;
    PixelRect ink;
};

// The most recently used first.
std::list<DrawnLine>& DrawnLines()
{
    static std::list<DrawnLine> lines;
    return lines;
}

const DrawnLine& LineFor(std::u16string_view text, win::COLORREF textColour)
{
    std::list<DrawnLine>& lines = DrawnLines();
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        if (line->textColour == textColour && line->text == text) {
            lines.splice(lines.begin(), lines, line);
            return lines.front();
        }
    }
    DrawnLine line;
    line.text = std::u16string(text);
    line.textColour = textColour;
    line.bandWidth = kolvane_measure_text(text.data(), static_cast<int32_t>(text.size()));
    line.width = line.bandWidth + 2 * kInkMargin;
    line.height = kLinePixels + 2 * kInkMargin;
    const size_t count = static_cast<size_t>(line.width) * static_cast<size_t>(line.height);
    std::vector<uint8_t> pixels(count * 4);
    kolvane_text_pixels(pixels.data(), line.width, line.height, kInkMargin, kInkMargin + kBaseline, text.data(),
        static_cast<int32_t>(text.size()), PixelFromColorref(textColour));
    line.coverage.resize(count);
    for (size_t index = 0; index < count; ++index)
        line.coverage[index] = pixels[index * 4 + 3];
    line.ink = { line.width, line.height, 0, 0 };
    for (int32_t row = 0; row < line.height; ++row) {
        for (int32_t column = 0; column < line.width; ++column) {
            if (line.coverage[static_cast<size_t>(row) * static_cast<size_t>(line.width) + static_cast<size_t>(column)]
                != 0) {
                line.ink.left = std::min(line.ink.left, column);
                line.ink.top = std::min(line.ink.top, row);
                line.ink.right = std::max(line.ink.right, column + 1);
                line.ink.bottom = std::max(line.ink.bottom, row + 1);
            }
        }
    }
    lines.push_front(std::move(line));
    if (lines.size() > kKeptLines)
        lines.pop_back();
    return lines.front();
}

uint32_t Blend(uint32_t below, uint32_t colour, uint32_t coverage)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t under = (below >> shift) & 0xFF;
        const uint32_t over = (colour >> shift) & 0xFF;
        out |= ((over * coverage + under * (255 - coverage) + 127) / 255) << shift;
    }
    return out;
}

} // namespace

TextExtent MeasureTextLine(std::u16string_view text)
{
    if (text.empty())
        return {};
    // The browser falls back to its own fonts for what the page's font lacks; it cannot
    // tell when none of them has a character.
    return { kolvane_measure_text(text.data(), static_cast<int32_t>(text.size())), kLinePixels, 0 };
}

void DrawTextLine(Surface& surface, int32_t x, int32_t y, std::u16string_view text, win::COLORREF backgroundColour,
    win::COLORREF textColour)
{
    if (text.empty())
        return;
    // Far outside the surface nothing is drawn, nor asked of the page.
    const int64_t left = static_cast<int64_t>(x) - kInkMargin;
    const int64_t top = static_cast<int64_t>(y) - kInkMargin;
    if (top >= surface.height || top + kLinePixels + 2 * kInkMargin <= 0 || left >= surface.width
        || static_cast<int64_t>(x) + static_cast<int64_t>(text.size()) * 64 + kInkMargin <= 0)
        return;
    const DrawnLine& line = LineFor(text, textColour);
    FillRectangle(surface, x, y, line.bandWidth, kLinePixels, PixelFromColorref(backgroundColour));
    const PixelRect band = RectOf(x, y, line.bandWidth, kLinePixels);
    ForgetTextRuns(surface, band);

    const uint32_t colour = PixelFromColorref(textColour);
    const int64_t firstRow = std::max<int64_t>(0, -top);
    const int64_t lastRow = std::min<int64_t>(line.height, surface.height - top);
    const int64_t firstColumn = std::max<int64_t>(0, -left);
    const int64_t lastColumn = std::min<int64_t>(line.width, surface.width - left);
    for (int64_t row = firstRow; row < lastRow; ++row) {
        const uint8_t* coverage = line.coverage.data() + row * line.width;
        const int64_t rowStart = (top + row) * surface.width + left;
        for (int64_t column = firstColumn; column < lastColumn; ++column) {
            if (coverage[column] != 0) {
                uint32_t& pixel = surface.pixels[static_cast<size_t>(rowStart + column)];
                pixel = Blend(pixel, colour, coverage[column]);
            }
        }
    }

    // The line is kept beside the pixels, so that a screen with more device pixels can show
    // it again at its own resolution.
    PixelRect extent = band;
    if (!line.ink.Empty()) {
        const PixelRect ink = RectOf(
            left + line.ink.left, top + line.ink.top, line.ink.right - line.ink.left, line.ink.bottom - line.ink.top);
        extent = { std::min(band.left, ink.left), std::min(band.top, ink.top), std::max(band.right, ink.right),
            std::max(band.bottom, ink.bottom) };
    }
    RememberTextLine(surface, x, y, text, backgroundColour, textColour, band, extent);
}

} // namespace portable
