// A device context on a surface the test owns, for the tests of drawing and of what draws
// with it, with pixel access.
#pragma once

#include "ui/platform/afx.h"
#include "ui/platform/drawing/drawing.h"

namespace portable_test {

// A surface with a CDC drawing on it, released the way a backend releases its window
// contexts (DeleteSurfaceDC, then m_hDC cleared).
struct Canvas {
    portable::Surface surface;
    CDC dc;

    Canvas(int32_t width, int32_t height, uint32_t fill = 0)
        : surface(width, height, fill)
    {
        dc.m_hDC = portable::CreateSurfaceDC(&surface);
    }
    ~Canvas()
    {
        portable::DeleteSurfaceDC(dc.m_hDC);
        dc.m_hDC = nullptr;
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint32_t& At(int32_t x, int32_t y)
    {
        return surface.pixels[static_cast<size_t>(y) * static_cast<size_t>(surface.width) + static_cast<size_t>(x)];
    }
};

} // namespace portable_test
