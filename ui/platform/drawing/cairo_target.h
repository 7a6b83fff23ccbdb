// Lets cairo draw straight onto a Surface, in the contract's colours: a surface's rows are
// laid out as CAIRO_FORMAT_RGB24 (32 bits a pixel, 0x00RRGGBB, stride width × 4), so
// cairo works on the pixels in place.
#pragma once

#include <cairo.h>

#include "ui/platform/drawing/drawing.h"

namespace portable {

// A cairo image surface on the pixels of surface, or null when the surface is empty or
// cairo's row layout would differ. The caller destroys it before the surface changes size.
cairo_surface_t* WrapSurface(Surface& surface);

// Sets the context's source to the colour, opaque.
void SetSourceColour(cairo_t* context, win::COLORREF colour);

// cairo may write the unused top byte of RGB24 pixels; this clears it again over the
// rectangle (clipped to the surface), keeping the surface's 0x00RRGGBB invariant.
void ClearUnusedBytes(Surface& surface, int64_t left, int64_t top, int64_t right, int64_t bottom);

} // namespace portable
