// Icon resources: the embedded .ico decoded once per id into an icon of drawing, which
// CWinApp::LoadIcon hands out.
#include <map>
#include <optional>

#include "ui/platform/afx.h"
#include "ui/platform/drawing/gdi_objects.h"
#include "ui/platform/resources/image_decoder.h"
#include "ui/platform/resources/resources.h"

namespace portable {

namespace {

win::HICON DecodeIcon(uint32_t resourceId)
{
    const std::optional<DecodedImage> image = DecodeIconFile(FindEmbeddedResource(ResourceKind::Icon, resourceId));
    if (!image)
        return nullptr;
    IconImage icon;
    icon.width = image->width;
    icon.height = image->height;
    const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    icon.pixels.resize(count);
    for (size_t index = 0; index < count; ++index) {
        const uint8_t* rgba = image->rgba.data() + index * 4;
        icon.pixels[index] = (static_cast<uint32_t>(rgba[3]) << 24) | (static_cast<uint32_t>(rgba[0]) << 16)
            | (static_cast<uint32_t>(rgba[1]) << 8) | rgba[2];
    }
    return CreateIconObject(std::move(icon));
}

} // namespace

win::HICON LoadIconResource(uint32_t resourceId)
{
    // Each id is decoded once; its icon lives until the program ends.
    static std::map<uint32_t, win::HICON> loaded;
    auto found = loaded.find(resourceId);
    if (found != loaded.end())
        return found->second;
    win::HICON icon = DecodeIcon(resourceId);
    if (icon != nullptr)
        loaded.emplace(resourceId, icon);
    return icon;
}

} // namespace portable

win::HICON CWinApp::LoadIcon(uint32_t resourceId) const
{
    return portable::LoadIconResource(resourceId);
}
