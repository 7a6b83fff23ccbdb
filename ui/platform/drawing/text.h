// TextOut's text: one line in the program's font on an opaque band. Drawing calls these
// and the platform defines them: text.cpp here on Linux, with Pango; the web backend's
// text.cpp in the browser.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/platform/drawing/drawing.h"

namespace portable {

// Draws a line of text with the context's text attributes: an opaque band of the
// background colour (the text's advance width by its line height) with its top-left
// corner at (x, y), then the glyphs in the text colour.
void DrawTextLine(Surface& surface, int32_t x, int32_t y, std::u16string_view text, win::COLORREF backgroundColour,
    win::COLORREF textColour);
// The size of the band that DrawTextLine fills for the text, and how many of its
// characters no installed font could show (drawn as boxes).
struct TextExtent {
    int32_t width = 0;
    int32_t height = 0;
    int32_t unknownGlyphs = 0;
};
TextExtent MeasureTextLine(std::u16string_view text);

} // namespace portable
