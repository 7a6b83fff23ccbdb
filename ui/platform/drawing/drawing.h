// What the window model and the backends use of drawing: pixel surfaces, the device
// contexts on them that a window hands out, and the pixels of a loaded icon. The contract's
// CDC, CBitmap and CPen are defined on these once for every backend but Win32.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/platform/win_types.h"

class CDC;

namespace portable {

// A rectangle of surface pixels: left and top inside, right and bottom outside.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool Empty() const { return left >= right || top >= bottom; }
    bool Intersects(const PixelRect& other) const;
    PixelRect Intersection(const PixelRect& other) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A line of text as TextOut drew it on a surface, kept beside the pixels so that a window
// shown on a high-density screen can draw the text again at the screen's resolution.
struct TextRun {
    int32_t x = 0; // where TextOut put the text
    int32_t y = 0;
    std::u16string text;
    win::COLORREF backgroundColour = 0;
    win::COLORREF textColour = 0;
    // The opaque band behind the text, and the part of it that still shows the text:
    // a copy of part of the band carries only that part.
    PixelRect band;
    PixelRect visible;
    // Every pixel the text touched, band and glyphs; drawing over any of them forgets the run.
    PixelRect extent;
};

// A 32-bit pixel buffer, row by row from the top; each pixel is 0x00RRGGBB, the layout of
// cairo's CAIRO_FORMAT_RGB24 and of a 32-bit device-independent bitmap. The top byte is
// always 0. Beside the pixels it keeps the text runs that still show on it.
struct Surface {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    std::vector<TextRun> textRuns;

    Surface() = default;
    Surface(int32_t surfaceWidth, int32_t surfaceHeight, uint32_t fill = 0);
    uint32_t At(int32_t x, int32_t y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// 0x00RRGGBB from a COLORREF (0x00BBGGRR).
constexpr uint32_t PixelFromColorref(win::COLORREF colour)
{
    return (static_cast<uint32_t>(win::GetRValue(colour)) << 16) | (static_cast<uint32_t>(win::GetGValue(colour)) << 8)
        | win::GetBValue(colour);
}

// A device context that draws straight onto a surface the backend owns, such as a
// window's client area. The surface must outlive the context.
win::HDC CreateSurfaceDC(Surface* surface);
void DeleteSurfaceDC(win::HDC dc);

// A window's device context as CDialog::GetDC hands it out: a CDC on the heap drawing on
// the window's surface, and its release.
CDC* NewWindowDC(Surface* surface);
void DeleteWindowDC(CDC* dc);

// The pixels of an icon, 0xAARRGGBB with straight alpha, at the size it was made with (for
// an icon loaded with CWinApp::LoadIcon, the size stored in the resource); null for a
// handle that is not an icon.
struct IconImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};
const IconImage* IconImageOf(win::HICON icon);

} // namespace portable
