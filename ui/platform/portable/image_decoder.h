// Decodes an image file held in memory (a .bmp or an .ico) with gdk-pixbuf's loaders.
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

// format is a gdk-pixbuf loader name ("bmp", "ico"). Answers nothing when the bytes do not
// decode; nothing is reported.
std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, const char* format);

} // namespace portable
