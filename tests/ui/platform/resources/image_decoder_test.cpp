// The bitmap and icon decoder on small files built here: every pixel format it reads, the
// row order, the colour table, the masks, an icon's alpha and AND mask, and files that are
// cut short or describe more than they hold, which decode to nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ui/platform/resources/image_decoder.h"

namespace {

using portable::DecodeBitmapFile;
using portable::DecodedImage;
using portable::DecodeIconFile;

void Put16(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

// A BITMAPINFOHEADER; height is negative for top-down rows.
std::vector<uint8_t> InfoHeader(
    int32_t width, int32_t height, uint16_t bitCount, uint32_t compression = 0, uint32_t coloursUsed = 0)
{
    std::vector<uint8_t> header;
    Put32(header, 40);
    Put32(header, static_cast<uint32_t>(width));
    Put32(header, static_cast<uint32_t>(height));
    Put16(header, 1);
    Put16(header, bitCount);
    Put32(header, compression);
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, coloursUsed);
    Put32(header, 0);
    return header;
}

// A .bmp file: file header, then the DIB (header, tables, rows) as given.
std::vector<uint8_t> BitmapFile(
    const std::vector<uint8_t>& header, const std::vector<uint8_t>& tables, const std::vector<uint8_t>& rows)
{
    std::vector<uint8_t> file { 'B', 'M' };
    Put32(file, static_cast<uint32_t>(14 + header.size() + tables.size() + rows.size()));
    Put32(file, 0);
    Put32(file, static_cast<uint32_t>(14 + header.size() + tables.size()));
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), tables.begin(), tables.end());
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

uint32_t Rgba(const DecodedImage& image, int32_t x, int32_t y)
{
    const uint8_t* pixel = image.rgba.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    return (static_cast<uint32_t>(pixel[0]) << 24) | (static_cast<uint32_t>(pixel[1]) << 16)
        | (static_cast<uint32_t>(pixel[2]) << 8) | pixel[3];
}

struct FormatCase {
    const char* name;
    std::vector<uint8_t> file;
    // Expected RRGGBBAA of the 2 × 2 image, row by row from the top.
    uint32_t topLeft, topRight, bottomLeft, bottomRight;
};

std::vector<FormatCase> FormatCases()
{
    std::vector<FormatCase> cases;
    // 24 bits, bottom-up: the first row stored is the bottom one; rows are padded to 4 bytes.
    cases.push_back({ "24-bit bottom-up",
        BitmapFile(InfoHeader(2, 2, 24), {},
            { 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0, //
                0xFF, 0x00, 0x00, 0x10, 0x20, 0x30, 0, 0 }),
        0x0000FFFF, 0x302010FF, 0xFF0000FF, 0x00FF00FF });
    cases.push_back({ "24-bit top-down",
        BitmapFile(InfoHeader(2, -2, 24), {},
            { 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0, //
                0xFF, 0x00, 0x00, 0x10, 0x20, 0x30, 0, 0 }),
        0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0x302010FF });
    // 32 bits BI_RGB: the fourth byte means nothing and the pixel is opaque.
    cases.push_back({ "32-bit",
        BitmapFile(InfoHeader(2, 2, 32), {}, { 1, 2, 3, 0x00, 4, 5, 6, 0x80, 7, 8, 9, 0xFF, 10, 11, 12, 0x01 }),
        0x090807FF, 0x0C0B0AFF, 0x030201FF, 0x060504FF });
    // 16 bits 5-5-5: channels widen by repeating their top bits (3 becomes 0x18); the top
    // bit is unused.
    {
        std::vector<uint8_t> rows;
        for (uint32_t pixel : { 0x7C00U, 0x03E0U, 0x001FU | 0x8000U, 0x0C63U })
            Put16(rows, pixel);
        cases.push_back({ "16-bit 5-5-5", BitmapFile(InfoHeader(2, 2, 16), {}, rows), 0x0000FFFF, 0x181818FF,
            0xFF0000FF, 0x00FF00FF });
    }
    // 16 bits with masks 5-6-5.
    {
        std::vector<uint8_t> masks;
        Put32(masks, 0xF800);
        Put32(masks, 0x07E0);
        Put32(masks, 0x001F);
        std::vector<uint8_t> rows;
        for (uint32_t pixel : { 0x07E0U, 0x0020U, 0xF800U, 0x001FU })
            Put16(rows, pixel);
        cases.push_back({ "16-bit 5-6-5 bit fields", BitmapFile(InfoHeader(2, 2, 16, 3), masks, rows), 0xFF0000FF,
            0x0000FFFF, 0x00FF00FF, 0x000400FF });
    }
    // 8 bits with a colour table of three entries (red, green, blue): index 3 lies past it
    // and shows black.
    {
        std::vector<uint8_t> table { 0x00, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0, 0xFF, 0x00, 0x00, 0 };
        cases.push_back({ "8-bit palette", BitmapFile(InfoHeader(2, 2, 8, 0, 3), table, { 2, 3, 0, 0, 0, 1, 0, 0 }),
            0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0x000000FF });
    }
    // 1 bit: the leftmost pixel is the top bit of the byte.
    {
        std::vector<uint8_t> table { 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0 };
        cases.push_back({ "1-bit", BitmapFile(InfoHeader(2, 2, 1), table, { 0x40, 0, 0, 0, 0x80, 0, 0, 0 }), 0xFFFFFFFF,
            0x000000FF, 0x000000FF, 0xFFFFFFFF });
    }
    // 4 bits.
    {
        std::vector<uint8_t> table(16 * 4, 0);
        table[1 * 4 + 2] = 0xFF; // index 1: red
        table[15 * 4 + 0] = 0xFF; // index 15: blue
        cases.push_back({ "4-bit", BitmapFile(InfoHeader(2, 2, 4), table, { 0x10, 0, 0, 0, 0xF1, 0, 0, 0 }), 0x0000FFFF,
            0xFF0000FF, 0xFF0000FF, 0x000000FF });
    }
    return cases;
}

TEST(BitmapDecoder, ReadsEveryFormatItKnows)
{
    for (const FormatCase& format : FormatCases()) {
        const std::optional<DecodedImage> image = DecodeBitmapFile(format.file);
        ASSERT_TRUE(image) << format.name;
        ASSERT_EQ(image->width, 2) << format.name;
        ASSERT_EQ(image->height, 2) << format.name;
        EXPECT_EQ(Rgba(*image, 0, 0), format.topLeft) << format.name;
        EXPECT_EQ(Rgba(*image, 1, 0), format.topRight) << format.name;
        EXPECT_EQ(Rgba(*image, 0, 1), format.bottomLeft) << format.name;
        EXPECT_EQ(Rgba(*image, 1, 1), format.bottomRight) << format.name;
    }
}

TEST(BitmapDecoder, RefusesWhatItCannotRead)
{
    const std::vector<uint8_t> good = BitmapFile(InfoHeader(2, 2, 24), {}, std::vector<uint8_t>(16, 0));
    ASSERT_TRUE(DecodeBitmapFile(good));
    // Cut short anywhere, the file decodes to nothing (and nothing is read past its end).
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(DecodeBitmapFile(std::span(good.data(), size))) << size << " bytes";

    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } refused[] = {
        { "run-length compression", BitmapFile(InfoHeader(2, 2, 8, 1), std::vector<uint8_t>(1024, 0), { 0, 0 }) },
        { "no width", BitmapFile(InfoHeader(0, 2, 24), {}, {}) },
        { "no height", BitmapFile(InfoHeader(2, 0, 24), {}, {}) },
        { "negative width", BitmapFile(InfoHeader(-2, 2, 24), {}, std::vector<uint8_t>(16, 0)) },
        { "huge", BitmapFile(InfoHeader(1 << 30, 1 << 30, 32), {}, std::vector<uint8_t>(16, 0)) },
        { "2 bits a pixel", BitmapFile(InfoHeader(2, 2, 2), std::vector<uint8_t>(16, 0), std::vector<uint8_t>(8, 0)) },
        { "rows missing", BitmapFile(InfoHeader(2, 3, 24), {}, std::vector<uint8_t>(16, 0)) },
        { "colour table cut", BitmapFile(InfoHeader(2, 2, 8), std::vector<uint8_t>(12, 0), {}) },
    };
    for (const auto& file : refused)
        EXPECT_FALSE(DecodeBitmapFile(file.file)) << file.name;

    std::vector<uint8_t> notBitmap = good;
    notBitmap[0] = 'X';
    EXPECT_FALSE(DecodeBitmapFile(notBitmap));
    // Rows said to start inside the header.
    std::vector<uint8_t> early = good;
    early[10] = 20;
    EXPECT_FALSE(DecodeBitmapFile(early));
}

// An icon file with one 2 × 2 image: bits a pixel, the XOR rows and the AND mask rows as stored.
std::vector<uint8_t> IconFile(uint16_t bitCount, const std::vector<uint8_t>& tables, const std::vector<uint8_t>& rows,
    const std::vector<uint8_t>& mask)
{
    std::vector<uint8_t> image = InfoHeader(2, 4, bitCount);
    image.insert(image.end(), tables.begin(), tables.end());
    image.insert(image.end(), rows.begin(), rows.end());
    image.insert(image.end(), mask.begin(), mask.end());
    std::vector<uint8_t> file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, 1);
    file.push_back(2);
    file.push_back(2);
    file.push_back(0);
    file.push_back(0);
    Put16(file, 1);
    Put16(file, bitCount);
    Put32(file, static_cast<uint32_t>(image.size()));
    Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

TEST(IconDecoder, TakesAlphaFromTheChannelOrElseFromTheMask)
{
    // 32 bits with alpha: the alpha bytes count and the mask does not.
    const std::vector<uint8_t> alphaRows { 0, 0, 0xFF, 0x80, 0, 0xFF, 0, 0x00, 0xFF, 0, 0, 0xFF, 1, 2, 3, 0x40 };
    const std::vector<uint8_t> fullMask { 0xC0, 0, 0, 0, 0xC0, 0, 0, 0 };
    std::optional<DecodedImage> image = DecodeIconFile(IconFile(32, {}, alphaRows, fullMask));
    ASSERT_TRUE(image);
    EXPECT_EQ(Rgba(*image, 0, 0), 0x0000FFFFu);
    EXPECT_EQ(Rgba(*image, 1, 0), 0x03020140u);
    EXPECT_EQ(Rgba(*image, 0, 1), 0xFF000080u);
    EXPECT_EQ(Rgba(*image, 1, 1), 0x00FF0000u);

    // 32 bits whose alpha bytes are all zero: the AND mask decides (set bit: transparent).
    std::vector<uint8_t> noAlpha = alphaRows;
    for (size_t index = 3; index < noAlpha.size(); index += 4)
        noAlpha[index] = 0;
    image = DecodeIconFile(IconFile(32, {}, noAlpha, { 0x40, 0, 0, 0, 0x80, 0, 0, 0 }));
    ASSERT_TRUE(image);
    EXPECT_EQ(Rgba(*image, 0, 0) & 0xFF, 0x00u) << "top row, left: bit set";
    EXPECT_EQ(Rgba(*image, 1, 0) & 0xFF, 0xFFu);
    EXPECT_EQ(Rgba(*image, 0, 1) & 0xFF, 0xFFu);
    EXPECT_EQ(Rgba(*image, 1, 1) & 0xFF, 0x00u);

    // 24 bits always take the mask; without it the image does not decode.
    const std::vector<uint8_t> rows24(16, 0x7F);
    image = DecodeIconFile(IconFile(24, {}, rows24, { 0x80, 0, 0, 0, 0x00, 0, 0, 0 }));
    ASSERT_TRUE(image);
    EXPECT_EQ(Rgba(*image, 0, 1), 0x7F7F7F00u);
    EXPECT_EQ(Rgba(*image, 0, 0), 0x7F7F7FFFu);
    EXPECT_FALSE(DecodeIconFile(IconFile(24, {}, rows24, {})));
}

TEST(IconDecoder, RefusesWhatItCannotRead)
{
    const std::vector<uint8_t> good = IconFile(24, {}, std::vector<uint8_t>(16, 0), std::vector<uint8_t>(8, 0));
    ASSERT_TRUE(DecodeIconFile(good));
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(DecodeIconFile(std::span(good.data(), size))) << size << " bytes";

    // An image stored as PNG is not read.
    std::vector<uint8_t> png = good;
    const uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    std::copy(std::begin(signature), std::end(signature), png.begin() + 22);
    EXPECT_FALSE(DecodeIconFile(png));
    // A cursor file (type 2) is not an icon.
    std::vector<uint8_t> cursor = good;
    cursor[2] = 2;
    EXPECT_FALSE(DecodeIconFile(cursor));
    // An entry that points past the end of the file.
    std::vector<uint8_t> pastTheEnd = good;
    pastTheEnd[18] = 0xFF;
    EXPECT_FALSE(DecodeIconFile(pastTheEnd));
}

} // namespace
