// Icon resources: the embedded .ico decoded once per id, drawn at the system icon size
// (32 × 32, as GetSystemMetrics answers) with cairo's filtering and alpha blending. Also
// the two small system calls of the contract that concern no window.
#include <map>
#include <memory>

#include "ui/platform/afx.h"
#include "ui/platform/portable/cairo_target.h"
#include "ui/platform/portable/image_decoder.h"
#include "ui/platform/portable/software_dc.h"

namespace win {

struct IconObject {
    portable::IconImage image;
    // The same pixels premultiplied by alpha, in cairo's ARGB32 layout.
    std::vector<uint32_t> premultiplied;
};

} // namespace win

namespace portable {

namespace {

constexpr int32_t kSystemIconSize = 32;

// Loaded icons live until the program ends, as icons loaded from a module do.
std::map<uint32_t, std::unique_ptr<win::IconObject>>& LoadedIcons()
{
    static std::map<uint32_t, std::unique_ptr<win::IconObject>> icons;
    return icons;
}

std::unique_ptr<win::IconObject> DecodeIcon(uint32_t resourceId)
{
    const std::optional<DecodedImage> image = DecodeImage(FindEmbeddedResource(ResourceKind::Icon, resourceId), "ico");
    if (!image)
        return nullptr;
    auto icon = std::make_unique<win::IconObject>();
    icon->image.width = image->width;
    icon->image.height = image->height;
    const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    icon->image.pixels.resize(count);
    icon->premultiplied.resize(count);
    for (size_t index = 0; index < count; ++index) {
        const uint8_t* rgba = image->rgba.data() + index * 4;
        const uint32_t alpha = rgba[3];
        icon->image.pixels[index]
            = (alpha << 24) | (static_cast<uint32_t>(rgba[0]) << 16) | (static_cast<uint32_t>(rgba[1]) << 8) | rgba[2];
        const auto premultiply = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
        icon->premultiplied[index]
            = (alpha << 24) | (premultiply(rgba[0]) << 16) | (premultiply(rgba[1]) << 8) | premultiply(rgba[2]);
    }
    return icon;
}

} // namespace

win::HICON LoadIconResource(uint32_t resourceId)
{
    auto& icons = LoadedIcons();
    auto found = icons.find(resourceId);
    if (found != icons.end())
        return found->second.get();
    std::unique_ptr<win::IconObject> icon = DecodeIcon(resourceId);
    if (!icon)
        return nullptr;
    win::HICON handle = icon.get();
    icons.emplace(resourceId, std::move(icon));
    return handle;
}

const IconImage* IconImageOf(win::HICON icon)
{
    if (icon == nullptr)
        return nullptr;
    for (const auto& [id, loaded] : LoadedIcons()) {
        if (loaded.get() == icon)
            return &loaded->image;
    }
    return nullptr;
}

void DrawIconOnSurface(Surface& surface, int32_t x, int32_t y, win::HICON icon)
{
    if (IconImageOf(icon) == nullptr || icon->image.width <= 0 || icon->image.height <= 0)
        return;
    // Far outside the surface cairo's fixed-point coordinates would wrap around.
    if (static_cast<int64_t>(x) + kSystemIconSize <= 0 || static_cast<int64_t>(y) + kSystemIconSize <= 0
        || x >= surface.width || y >= surface.height)
        return;
    cairo_surface_t* target = WrapSurface(surface);
    if (target == nullptr)
        return;
    cairo_surface_t* picture
        = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(icon->premultiplied.data()),
            CAIRO_FORMAT_ARGB32, icon->image.width, icon->image.height, icon->image.width * 4);
    cairo_t* cr = cairo_create(target);
    cairo_rectangle(cr, x, y, kSystemIconSize, kSystemIconSize);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, static_cast<double>(kSystemIconSize) / icon->image.width,
        static_cast<double>(kSystemIconSize) / icon->image.height);
    cairo_set_source_surface(cr, picture, 0, 0);
    // Padding keeps the edge pixels of an opaque icon from fading into the surround.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(picture);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    ClearUnusedBytes(
        surface, x, y, static_cast<int64_t>(x) + kSystemIconSize, static_cast<int64_t>(y) + kSystemIconSize);
}

} // namespace portable

win::HICON CWinApp::LoadIcon(uint32_t resourceId) const
{
    return portable::LoadIconResource(resourceId);
}

namespace win {

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    // GTK's widgets need no registration.
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return portable::kSystemIconSize;
    default:
        return 0;
    }
}

} // namespace win
