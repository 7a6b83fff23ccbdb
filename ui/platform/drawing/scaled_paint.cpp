// The crisp copy of a surface to a high-density screen: the pixels by nearest neighbour,
// then each text run's band painted again from a small patch drawn at device resolution.
#include "ui/platform/drawing/scaled_paint.h"

#include <cmath>

#include "ui/platform/drawing/cairo_target.h"

namespace portable {

namespace {

bool IsWhole(double value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

// Paints a source on the context over the rectangle without smoothing: at whole device
// pixels a unit, nearest neighbour gives each source pixel a square of device pixels.
void FillNearest(cairo_t* context, cairo_surface_t* source, const PixelRect& area)
{
    cairo_set_source_surface(context, source, area.left, area.top);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_NEAREST);
    cairo_rectangle(context, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_fill(context);
}

// The run's band, drawn at scale device pixels a unit: the background, then the glyphs.
cairo_surface_t* DrawBandPatch(const TextRun& run, const PixelRect& area, int32_t scale)
{
    cairo_surface_t* patch = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, (area.right - area.left) * scale, (area.bottom - area.top) * scale);
    if (cairo_surface_status(patch) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(patch);
        return nullptr;
    }
    cairo_surface_set_device_scale(patch, scale, scale);
    cairo_t* context = cairo_create(patch);
    cairo_translate(context, -area.left, -area.top);
    SetSourceColour(context, run.backgroundColour);
    cairo_paint(context);
    ShowTextRun(context, run);
    cairo_destroy(context);
    cairo_surface_flush(patch);
    return patch;
}

} // namespace

int32_t WholeDeviceScale(cairo_t* context)
{
    cairo_surface_t* target = cairo_get_group_target(context);
    double scaleX = 1;
    double scaleY = 1;
    double offsetX = 0;
    double offsetY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    const double across = matrix.xx * scaleX;
    const double down = matrix.yy * scaleY;
    if (matrix.xy != 0 || matrix.yx != 0 || !IsWhole(across) || std::abs(across - down) > 1e-6 || across < 1
        || across > 64)
        return 0;
    if (!IsWhole(matrix.x0 * scaleX + offsetX) || !IsWhole(matrix.y0 * scaleY + offsetY))
        return 0;
    return static_cast<int32_t>(std::lround(across));
}

void PaintScaled(cairo_t* context, Surface& surface, int32_t scale)
{
    cairo_surface_t* image = WrapSurface(surface);
    if (image == nullptr)
        return;
    cairo_save(context);
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(context, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_NEAREST);
    cairo_paint(context);
    cairo_surface_destroy(image);

    const PixelRect bounds { 0, 0, surface.width, surface.height };
    for (const TextRun& run : surface.textRuns) {
        const PixelRect area = run.visible.Intersection(run.band).Intersection(bounds);
        if (area.Empty())
            continue;
        cairo_surface_t* patch = DrawBandPatch(run, area, scale);
        if (patch == nullptr)
            continue;
        FillNearest(context, patch, area);
        cairo_surface_destroy(patch);
    }
    cairo_restore(context);
}

} // namespace portable
