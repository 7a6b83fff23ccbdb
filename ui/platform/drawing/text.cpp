// TextOut's text: one line drawn with Pango onto a surface, in a font sized like the
// Windows system font, on an opaque band of the background colour; and the same line drawn
// again at a screen's device resolution.
#include "ui/platform/drawing/text.h"
#include "ui/platform/drawing/cairo_target.h"
#include "ui/platform/drawing/raster.h"
#include "ui/platform/drawing/scaled_paint.h"
#include "ui/platform/drawing/text_runs.h"
#include "ui/platform/unicode/utf.h"

// Pango comes after the contract's headers: GLib's TRUE and FALSE macros must not reach
// win_types.h.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace portable {

namespace {

// The system font of a Chinese Windows draws 16-pixel lines with glyphs that fill most of
// them. WenQuanYi Micro Hei (fonts-wqy-microhei) has the Chinese texts; fontconfig falls
// back to any sans-serif face when it is missing. At 14 pixels to the em its glyphs fill
// most of a line too, and every line is made exactly 16 pixels tall.
constexpr const char* kFontFamilies = "WenQuanYi Micro Hei,sans-serif";
constexpr int kFontPixels = 14;
constexpr int kLinePixels = 16;

// One font map, context and layout for the whole program: the board draws three lines
// of text on every frame, and building these each time would cost far more than drawing.
// Text is drawn from the window's thread only.
class TextRenderer {
public:
    TextRenderer()
        : m_fontMap(pango_cairo_font_map_new())
        , m_context(pango_font_map_create_context(m_fontMap))
    {
        // Fixed options, so that the same text gives the same pixels on every desktop:
        // greyscale antialiasing, slight hinting, advances on whole pixels.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
        pango_cairo_context_set_font_options(m_context, options);
        cairo_font_options_destroy(options);
        pango_context_set_language(m_context, pango_language_from_string("zh-cn"));
        pango_context_set_base_dir(m_context, PANGO_DIRECTION_LTR);

        m_layout = pango_layout_new(m_context);
        PangoFontDescription* font = pango_font_description_from_string(kFontFamilies);
        pango_font_description_set_absolute_size(font, kFontPixels * PANGO_SCALE);
        pango_layout_set_font_description(m_layout, font);
        pango_font_description_free(font);
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_line_height_new_absolute(kLinePixels * PANGO_SCALE));
        pango_layout_set_attributes(m_layout, attributes);
        pango_attr_list_unref(attributes);
        // TextOut draws one line whatever the text holds: line breaks are shown, not obeyed.
        pango_layout_set_single_paragraph_mode(m_layout, TRUE);
        pango_layout_set_auto_dir(m_layout, FALSE);
    }

    ~TextRenderer()
    {
        g_object_unref(m_layout);
        g_object_unref(m_context);
        g_object_unref(m_fontMap);
    }

    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Lays the text out and answers its band: the advance width by the line height. A
    // line measured before it is drawn (the record line) is laid out once, not twice.
    PangoRectangle Layout(std::u16string_view text)
    {
        std::string utf8 = ToUtf8(text);
        if (utf8 != m_text) {
            pango_layout_set_text(m_layout, utf8.data(), static_cast<int>(utf8.size()));
            m_text = std::move(utf8);
        }
        PangoRectangle logical {};
        pango_layout_get_pixel_extents(m_layout, nullptr, &logical);
        return logical;
    }

    PangoRectangle Ink()
    {
        PangoRectangle ink {};
        pango_layout_get_pixel_extents(m_layout, &ink, nullptr);
        return ink;
    }

    PangoLayout* LaidOut() const { return m_layout; }

private:
    PangoFontMap* m_fontMap;
    PangoContext* m_context;
    PangoLayout* m_layout = nullptr;
    std::string m_text; // what m_layout holds
};

TextRenderer& Renderer()
{
    static TextRenderer renderer;
    return renderer;
}

int32_t ClampedSum(int32_t base, int32_t offset)
{
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(base) + offset, INT32_MIN, INT32_MAX));
}

// Draws the text last laid out with its top-left corner at (x, y) of the context's user
// space; the glyphs are made at whatever resolution the context's device has.
void ShowLaidOutText(cairo_t* context, int32_t x, int32_t y, win::COLORREF textColour)
{
    SetSourceColour(context, textColour);
    cairo_move_to(context, x, y);
    pango_cairo_show_layout(context, Renderer().LaidOut());
}

} // namespace

TextExtent MeasureTextLine(std::u16string_view text)
{
    if (text.empty())
        return {};
    TextRenderer& renderer = Renderer();
    const PangoRectangle logical = renderer.Layout(text);
    return { logical.width, logical.height, pango_layout_get_unknown_glyphs_count(renderer.LaidOut()) };
}

void DrawTextLine(Surface& surface, int32_t x, int32_t y, std::u16string_view text, win::COLORREF backgroundColour,
    win::COLORREF textColour)
{
    if (text.empty())
        return;
    TextRenderer& renderer = Renderer();
    const PangoRectangle band = renderer.Layout(text);
    const PangoRectangle ink = renderer.Ink();
    FillRectangle(surface, ClampedSum(x, band.x), ClampedSum(y, band.y), band.width, band.height,
        PixelFromColorref(backgroundColour));
    const PixelRect bandRect
        = RectOf(static_cast<int64_t>(x) + band.x, static_cast<int64_t>(y) + band.y, band.width, band.height);
    ForgetTextRuns(surface, bandRect);

    // Glyphs are drawn only when they can reach the surface: cairo's fixed-point
    // coordinates would wrap around far outside it.
    const int64_t left = static_cast<int64_t>(x) + std::min(band.x, ink.x);
    const int64_t top = static_cast<int64_t>(y) + std::min(band.y, ink.y);
    const int64_t right = static_cast<int64_t>(x) + std::max(band.x + band.width, ink.x + ink.width);
    const int64_t bottom = static_cast<int64_t>(y) + std::max(band.y + band.height, ink.y + ink.height);
    if (right <= 0 || bottom <= 0 || left >= surface.width || top >= surface.height)
        return;
    cairo_surface_t* target = WrapSurface(surface);
    if (target == nullptr)
        return;
    cairo_t* cr = cairo_create(target);
    ShowLaidOutText(cr, x, y, textColour);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    ClearUnusedBytes(surface, left, top, right, bottom);

    RememberTextLine(
        surface, x, y, text, backgroundColour, textColour, bandRect, RectOf(left, top, right - left, bottom - top));
}

void ShowTextRun(cairo_t* context, const TextRun& run)
{
    if (run.text.empty())
        return;
    Renderer().Layout(run.text);
    ShowLaidOutText(context, run.x, run.y, run.textColour);
}

} // namespace portable
