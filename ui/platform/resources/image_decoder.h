// Decodes the image files that the program embeds, Windows bitmaps (.bmp) and icons (.ico),
// held in memory; one decoder for every backend but Win32, which leaves this to Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace portable {

// Straight (not premultiplied) RGBA, four bytes a pixel, row by row from the top.
struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// An uncompressed device-independent bitmap with a file header: 1, 4 or 8 bits a pixel with
// a colour table, 16 or 32 bits (BI_RGB or BI_BITFIELDS) and 24 bits, bottom-up or top-down.
// Every pixel is opaque: the fourth byte of a 32-bit BI_RGB pixel means nothing, as in GDI.
// Answers nothing when the bytes are not such a bitmap or are cut short; nothing is reported.
std::optional<DecodedImage> DecodeBitmapFile(std::span<const uint8_t> bytes);

// The largest image of an icon file (the deepest among equals), whose transparency comes
// from its alpha channel when it has one (32 bits a pixel, not all zero) and from its
// AND mask otherwise. Images stored as PNG are not read. Answers nothing when no image of
// the file decodes.
std::optional<DecodedImage> DecodeIconFile(std::span<const uint8_t> bytes);

} // namespace portable
