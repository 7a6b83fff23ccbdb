// The objects behind drawing's GDI handles: device contexts on surfaces, bitmaps and pens
// with the selection rules of GDI (an object selected into a context is deleted only when
// it leaves its last context), and icons. For drawing itself, the resources that make
// bitmaps and icons from the program's files, and tests; the window model and the
// backends use drawing.h.
#pragma once

#include <cstdint>

#include "ui/platform/drawing/drawing.h"
#include "ui/platform/win_types.h"

namespace win {

struct GdiObject {
    enum class Kind {
        Bitmap, // a surface of its own
        Pen,
        // The stand-in for the 1 × 1 monochrome bitmap that a new memory context holds:
        // it has no pixels, so blits to or from a context that holds it do nothing.
        DefaultBitmap,
    };

    Kind kind = Kind::Bitmap;
    portable::Surface surface; // Bitmap
    int32_t penWidth = 1; // Pen
    COLORREF penColour = 0; // Pen
    bool stock = false; // never deleted
    int32_t selections = 0; // contexts it is selected into
    bool deletePending = false; // deleted while selected: freed when the last context lets go
};

struct DeviceContextObject {
    enum class Kind {
        Memory, // made by CreateCompatibleDC, owned by its CDC, draws on its selected bitmap
        Surface, // made by portable::CreateSurfaceDC on a surface its backend owns
    };

    Kind kind = Kind::Memory;
    portable::Surface* target = nullptr; // Surface contexts
    GdiObject* bitmap = nullptr; // Memory contexts
    GdiObject* pen = nullptr;
    COLORREF backgroundColour = 0x00FFFFFF;
    COLORREF textColour = 0x00000000;
    int32_t positionX = 0;
    int32_t positionY = 0;
};

} // namespace win

namespace portable {

// The surface a context draws on, or null when it has none (a memory context holding its
// default bitmap).
Surface* DrawingSurface(win::HDC dc);

// Makes a memory context holding the default bitmap and the default pen, and deletes one
// (letting go of the objects selected into it).
win::HDC CreateMemoryDC();
void DestroyDC(win::HDC dc);

// Selects an object into a context with GDI's rules and answers the object it replaces,
// or null when the object cannot be selected there.
win::HGDIOBJ SelectIntoDC(win::HDC dc, win::HGDIOBJ object);

// Makes a bitmap or pen object, and deletes one (deferred while it is selected).
win::HGDIOBJ CreateBitmapObject(Surface surface);
win::HGDIOBJ CreatePenObject(int32_t width, win::COLORREF colour);
void DeleteGdiObject(win::HGDIOBJ object);

// The pixels of a bitmap handle, or null when the handle is not a live bitmap.
const Surface* BitmapSurface(win::HGDIOBJ object);

// Makes an icon of the image, which lives until the program ends, as icons loaded from a
// module do, and whose image IconImageOf answers; null when the pixels do not fill the
// image's size.
win::HICON CreateIconObject(IconImage image);
// Draws an icon at SM_CXICON × SM_CYICON, alpha-blended over the surface.
void DrawIconOnSurface(Surface& surface, int32_t x, int32_t y, win::HICON icon);

} // namespace portable
