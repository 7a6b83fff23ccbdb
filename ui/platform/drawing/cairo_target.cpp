// Wraps a Surface's pixels in a cairo image surface, and gives cairo the contract's colours.
#include "ui/platform/drawing/cairo_target.h"

#include <algorithm>

namespace portable {

cairo_surface_t* WrapSurface(Surface& surface)
{
    if (surface.width <= 0 || surface.height <= 0)
        return nullptr;
    // Surface rows are packed with no padding, so cairo must agree on exactly four bytes a pixel:
    // width 100 gives 400.
    const int stride = surface.width * 4;
    if (cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, surface.width) != stride)
        return nullptr;
    cairo_surface_t* target
        = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(surface.pixels.data()),
            CAIRO_FORMAT_RGB24, surface.width, surface.height, stride);
    // cairo reports failure through an error surface, not a null pointer, so the status has to be
    // checked before the target is used.
    if (cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(target);
        return nullptr;
    }
    return target;
}

void SetSourceColour(cairo_t* context, win::COLORREF colour)
{
    // Red sits in the lowest byte of a COLORREF: 0x00FF8000 gives red 0, green 128 / 255 and blue
    // 1.
    const auto channel = [colour](int shift) { return static_cast<double>((colour >> shift) & 0xFF) / 255.0; };
    cairo_set_source_rgb(context, channel(0), channel(8), channel(16));
}

void ClearUnusedBytes(Surface& surface, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    // After clipping, an empty, reversed or wholly outside rectangle leaves a loop with nothing to
    // visit, so no pixel is indexed out of range.
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, surface.width);
    bottom = std::min<int64_t>(bottom, surface.height);
    for (int64_t y = top; y < bottom; ++y) {
        uint32_t* row = surface.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(surface.width);
        for (int64_t x = left; x < right; ++x)
            row[x] &= 0x00FFFFFF;
    }
}

} // namespace portable
