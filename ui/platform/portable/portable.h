// What the GTK and headless backends share: pixel surfaces with device contexts on them,
// the resources embedded in the program and UTF-16 text conversion. The contract's CDC,
// CBitmap, CPen and icon loading are defined here once for both backends; the registry
// calls are in kolvane_registry (registry_store.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/platform/portable/utf.h"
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

// 0x00RRGGBB from a COLORREF (0x00BBGGRR) and back.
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

// The pixels of an icon loaded with CWinApp::LoadIcon, 0xAARRGGBB with straight alpha,
// at the size stored in the resource.
struct IconImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};
const IconImage* IconImageOf(win::HICON icon);

// The raw bytes of an embedded resource file (a .bmp or the .ico), empty when there is
// no resource with that id.
enum class ResourceKind { Bitmap, Icon };
std::span<const uint8_t> FindEmbeddedResource(ResourceKind kind, uint32_t id);

} // namespace portable
