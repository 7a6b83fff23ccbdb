// Shows a surface on a screen with more device pixels than the surface has pixels: every
// pixel enlarged to a square of whole device pixels (nearest neighbour), and the text runs
// drawn again by Pango at the device resolution, so that bitmaps, fills and lines stay
// sharp-edged and the texts are as sharp as the screen allows.
#pragma once

#include <cairo.h>

#include "ui/platform/drawing/drawing.h"

namespace portable {

// How many device pixels one unit of the context's user space spans, when that is a whole
// number, the same across and down, and user pixels fall on whole device pixels; 0 for
// anything else (a fractional scale, a rotation, an offset by part of a device pixel).
int32_t WholeDeviceScale(cairo_t* context);

// Paints the surface with its top-left corner at the origin of the context's user space,
// replacing what was there; scale is the context's WholeDeviceScale, 2 or more.
void PaintScaled(cairo_t* context, Surface& surface, int32_t scale);

// Draws a run's text, without its band, at the run's place in the context's user space
// and at the resolution of the context's device (defined with the text drawing).
void ShowTextRun(cairo_t* context, const TextRun& run);

} // namespace portable
