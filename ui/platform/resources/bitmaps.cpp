// Bitmap resources: the embedded .bmp files decoded into 0x00RRGGBB surfaces, and
// CBitmap::LoadBitmap, which makes a bitmap of drawing from one.
#include <optional>

#include "ui/platform/afx.h"
#include "ui/platform/drawing/gdi_objects.h"
#include "ui/platform/resources/image_decoder.h"
#include "ui/platform/resources/resources.h"

namespace portable {

// The decoder widens the 5-bit channels of 16-bit (5-5-5) files as Windows does when it
// converts such a bitmap for a 32-bit screen: white stays 0xFFFFFF and 0x1F red becomes
// 0xFF. Bitmaps are opaque; only the colours are kept.
bool DecodeBitmapResource(uint32_t resourceId, Surface* out)
{
    const std::optional<DecodedImage> image = DecodeBitmapFile(FindEmbeddedResource(ResourceKind::Bitmap, resourceId));
    if (!image)
        return false;
    Surface surface(image->width, image->height, 0);
    for (size_t index = 0; index < surface.pixels.size(); ++index) {
        const uint8_t* rgba = image->rgba.data() + index * 4;
        surface.pixels[index]
            = (static_cast<uint32_t>(rgba[0]) << 16) | (static_cast<uint32_t>(rgba[1]) << 8) | rgba[2];
    }
    *out = std::move(surface);
    return true;
}

} // namespace portable

bool CBitmap::LoadBitmap(uint32_t resourceId)
{
    if (m_handle != nullptr)
        return false;
    portable::Surface surface;
    if (!portable::DecodeBitmapResource(resourceId, &surface))
        return false;
    m_handle = portable::CreateBitmapObject(std::move(surface));
    return true;
}
