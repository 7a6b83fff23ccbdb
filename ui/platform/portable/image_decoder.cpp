// Image decoding through GdkPixbufLoader, copied out into plain RGBA bytes.
#include "ui/platform/portable/image_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace portable {

std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, const char* format)
{
    // FindEmbeddedResource answers an empty span for an unknown id, so a missing resource ends
    // here.
    if (bytes.empty())
        return std::nullopt;
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(format, &error);
    if (loader == nullptr) {
        g_clear_error(&error);
        return std::nullopt;
    }
    // GLib expects error to be null on entry, hence the clearing after each call.
    const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error);
    g_clear_error(&error);
    // A loader is always closed, even after a failed write.
    const bool closed = gdk_pixbuf_loader_close(loader, &error);
    g_clear_error(&error);

    std::optional<DecodedImage> image;
    // The pixbuf is borrowed from the loader, so its pixels must be copied before the loader is
    // released below.
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf != nullptr && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB
        && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        const int width = gdk_pixbuf_get_width(pixbuf);
        const int height = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
        const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
        // Four channels are taken only when the fourth is alpha.
        if (width > 0 && height > 0 && (channels == 3 || (channels == 4 && alpha))) {
            image.emplace();
            image->width = width;
            image->height = height;
            image->rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
            uint8_t* out = image->rgba.data();
            for (int y = 0; y < height; ++y) {
                // Rows may be padded, so each start comes from the stride: five 3-byte pixels fill
                // 15 bytes, while the next row may begin at 16. Widening y keeps the product from
                // overflowing an int.
                const guint8* in = pixels + static_cast<ptrdiff_t>(y) * stride;
                for (int x = 0; x < width; ++x, in += channels, out += 4) {
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                    // Pixels without alpha become fully opaque.
                    out[3] = channels == 4 ? in[3] : 0xFF;
                }
            }
        }
    }
    // Reached on failure as well, with image still empty.
    g_object_unref(loader);
    return image;
}

} // namespace portable
