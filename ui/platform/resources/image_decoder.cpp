// Decoding of device-independent bitmaps, alone in a .bmp file or as the images of an .ico
// file, into straight RGBA. Every read is checked against the bytes at hand: a file that is
// cut short or describes more than it holds decodes to nothing.
#include "ui/platform/resources/image_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace portable {

namespace {

// Far beyond any picture of the program, and small enough that no size computed from it
// overflows.
constexpr int64_t kMaximumSide = 16384;

constexpr uint32_t kRgb = 0; // BI_RGB
constexpr uint32_t kBitFields = 3; // BI_BITFIELDS
constexpr size_t kFileHeaderSize = 14; // BITMAPFILEHEADER
constexpr size_t kCoreHeaderSize = 12; // BITMAPCOREHEADER
constexpr size_t kInfoHeaderSize = 40; // BITMAPINFOHEADER
constexpr size_t kIconDirectorySize = 6;
constexpr size_t kIconEntrySize = 16;

class Bytes {
public:
    explicit Bytes(std::span<const uint8_t> bytes)
        : m_bytes(bytes)
    {
    }

    bool Has(size_t offset, size_t count) const { return offset <= m_bytes.size() && count <= m_bytes.size() - offset; }
    uint8_t U8(size_t offset) const { return m_bytes[offset]; }
    uint16_t U16(size_t offset) const { return static_cast<uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8)); }
    uint32_t U32(size_t offset) const
    {
        return static_cast<uint32_t>(m_bytes[offset]) | (static_cast<uint32_t>(m_bytes[offset + 1]) << 8)
            | (static_cast<uint32_t>(m_bytes[offset + 2]) << 16) | (static_cast<uint32_t>(m_bytes[offset + 3]) << 24);
    }
    std::span<const uint8_t> Span() const { return m_bytes; }

private:
    std::span<const uint8_t> m_bytes;
};

// What the header of a device-independent bitmap says, and where its colour table is.
struct DibLayout {
    int64_t width = 0;
    int64_t height = 0; // rows stored, positive
    bool topDown = false;
    uint32_t bitCount = 0;
    std::array<uint32_t, 3> masks {}; // red, green, blue, for 16 and 32 bits a pixel
    size_t colourTable = 0; // offset from the header's start
    size_t colourCount = 0;
    size_t colourEntrySize = 4;
    size_t headerEnd = 0; // offset of what follows the header, its masks and its colour table
    size_t pixels = 0; // offset of the pixel rows from the header's start, in an icon

    size_t Stride() const { return static_cast<size_t>((width * bitCount + 31) / 32 * 4); }
};

std::optional<DibLayout> ReadDibHeader(const Bytes& dib)
{
    if (!dib.Has(0, 4))
        return std::nullopt;
    DibLayout layout;
    const size_t headerSize = dib.U32(0);
    uint32_t compression = kRgb;
    size_t coloursUsed = 0;
    if (headerSize == kCoreHeaderSize) {
        if (!dib.Has(0, kCoreHeaderSize))
            return std::nullopt;
        layout.width = dib.U16(4);
        layout.height = dib.U16(6);
        layout.bitCount = dib.U16(10);
        layout.colourEntrySize = 3;
        if (dib.U16(8) != 1)
            return std::nullopt;
    } else if (headerSize >= kInfoHeaderSize) {
        if (!dib.Has(0, headerSize))
            return std::nullopt;
        layout.width = static_cast<int32_t>(dib.U32(4));
        const int64_t height = static_cast<int32_t>(dib.U32(8));
        layout.topDown = height < 0;
        layout.height = height < 0 ? -height : height;
        layout.bitCount = dib.U16(14);
        compression = dib.U32(16);
        coloursUsed = dib.U32(32);
        if (dib.U16(12) != 1)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (layout.width <= 0 || layout.height <= 0 || layout.width > kMaximumSide || layout.height > kMaximumSide)
        return std::nullopt;

    size_t afterHeader = headerSize;
    switch (layout.bitCount) {
    case 1:
    case 4:
    case 8:
        if (compression != kRgb)
            return std::nullopt;
        layout.colourCount = size_t { 1 } << layout.bitCount;
        if (coloursUsed != 0)
            layout.colourCount = std::min(layout.colourCount, coloursUsed);
        break;
    case 16:
    case 32:
        if (compression == kBitFields) {
            // The masks follow a plain info header; later headers hold them themselves.
            const size_t at = kInfoHeaderSize;
            if (headerSize == kInfoHeaderSize)
                afterHeader += 12;
            if (!dib.Has(at, 12))
                return std::nullopt;
            layout.masks = { dib.U32(at), dib.U32(at + 4), dib.U32(at + 8) };
        } else if (compression == kRgb) {
            layout.masks = layout.bitCount == 16 ? std::array<uint32_t, 3> { 0x7C00, 0x03E0, 0x001F }
                                                 : std::array<uint32_t, 3> { 0xFF0000, 0x00FF00, 0x0000FF };
        } else {
            return std::nullopt;
        }
        break;
    case 24:
        if (compression != kRgb)
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    if (layout.bitCount <= 8) {
        layout.colourTable = afterHeader;
        if (!dib.Has(layout.colourTable, layout.colourCount * layout.colourEntrySize))
            return std::nullopt;
        afterHeader += layout.colourCount * layout.colourEntrySize;
    }
    layout.headerEnd = afterHeader;
    // A deeper bitmap may carry a colour table too, which it does not use; in an icon the
    // rows follow it.
    if (layout.bitCount > 8 && coloursUsed <= (size_t { 1 } << 16))
        afterHeader += coloursUsed * layout.colourEntrySize;
    layout.pixels = afterHeader;
    return layout;
}

// A channel of mask widened to eight bits by repeating its bits, as Windows widens the
// 5-bit channels of a 16-bit bitmap for a 32-bit screen: (v << 3) | (v >> 2).
uint8_t Channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t field = mask >> shift;
    const int bits = std::bit_width(field);
    const uint32_t value = (pixel >> shift) & field;
    if (bits >= 8)
        return static_cast<uint8_t>(value >> (bits - 8));
    uint32_t widened = 0;
    int filled = 0;
    while (filled < 8) {
        widened = (widened << bits) | value;
        filled += bits;
    }
    return static_cast<uint8_t>(widened >> (filled - 8));
}

// Decodes the pixel rows at pixelOffset of the header's bytes into opaque RGBA; alpha, when
// not null, receives the fourth byte of each 32-bit BI_RGB pixel.
std::optional<DecodedImage> DecodeRows(
    const Bytes& dib, const DibLayout& layout, size_t pixelOffset, std::vector<uint8_t>* alpha)
{
    const size_t stride = layout.Stride();
    const auto width = static_cast<size_t>(layout.width);
    const auto height = static_cast<size_t>(layout.height);
    if (!dib.Has(pixelOffset, stride * height))
        return std::nullopt;
    const bool alphaByte = alpha != nullptr && layout.bitCount == 32 && layout.masks[0] == 0xFF0000
        && layout.masks[1] == 0x00FF00 && layout.masks[2] == 0x0000FF;
    if (alpha != nullptr)
        alpha->assign(width * height, 0);

    DecodedImage image;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.rgba.resize(width * height * 4);
    for (size_t row = 0; row < height; ++row) {
        const size_t sourceRow = pixelOffset + (layout.topDown ? row : height - 1 - row) * stride;
        uint8_t* out = image.rgba.data() + row * width * 4;
        for (size_t x = 0; x < width; ++x, out += 4) {
            uint8_t red = 0, green = 0, blue = 0;
            switch (layout.bitCount) {
            case 1:
            case 4:
            case 8: {
                const size_t bit = x * layout.bitCount;
                const uint8_t packed = dib.U8(sourceRow + bit / 8);
                const unsigned index = (packed >> (8 - layout.bitCount - bit % 8)) & ((1U << layout.bitCount) - 1);
                // An index past the colour table shows black.
                if (index < layout.colourCount) {
                    const size_t entry = layout.colourTable + index * layout.colourEntrySize;
                    blue = dib.U8(entry);
                    green = dib.U8(entry + 1);
                    red = dib.U8(entry + 2);
                }
                break;
            }
            case 16: {
                const uint32_t pixel = dib.U16(sourceRow + x * 2);
                red = Channel(pixel, layout.masks[0]);
                green = Channel(pixel, layout.masks[1]);
                blue = Channel(pixel, layout.masks[2]);
                break;
            }
            case 24:
                blue = dib.U8(sourceRow + x * 3);
                green = dib.U8(sourceRow + x * 3 + 1);
                red = dib.U8(sourceRow + x * 3 + 2);
                break;
            case 32: {
                const uint32_t pixel = dib.U32(sourceRow + x * 4);
                red = Channel(pixel, layout.masks[0]);
                green = Channel(pixel, layout.masks[1]);
                blue = Channel(pixel, layout.masks[2]);
                if (alphaByte)
                    (*alpha)[row * width + x] = static_cast<uint8_t>(pixel >> 24);
                break;
            }
            default:
                return std::nullopt;
            }
            out[0] = red;
            out[1] = green;
            out[2] = blue;
            out[3] = 0xFF;
        }
    }
    return image;
}

// One image of an icon: a device-independent bitmap whose header counts the rows of the
// picture and of the AND mask that follows it.
std::optional<DecodedImage> DecodeIconImage(std::span<const uint8_t> bytes)
{
    static constexpr uint8_t kPngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (bytes.size() >= sizeof kPngSignature
        && std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin()))
        return std::nullopt;
    const Bytes dib(bytes);
    std::optional<DibLayout> layout = ReadDibHeader(dib);
    if (!layout || layout->topDown || layout->height % 2 != 0)
        return std::nullopt;
    layout->height /= 2;
    std::vector<uint8_t> alpha;
    std::optional<DecodedImage> image = DecodeRows(dib, *layout, layout->pixels, &alpha);
    if (!image)
        return std::nullopt;

    const auto width = static_cast<size_t>(layout->width);
    const auto height = static_cast<size_t>(layout->height);
    const bool hasAlpha = std::any_of(alpha.begin(), alpha.end(), [](uint8_t value) { return value != 0; });
    if (hasAlpha) {
        for (size_t index = 0; index < width * height; ++index)
            image->rgba[index * 4 + 3] = alpha[index];
        return image;
    }
    // The AND mask: a set bit makes the pixel transparent.
    const size_t maskOffset = layout->pixels + layout->Stride() * height;
    const size_t maskStride = (width + 31) / 32 * 4;
    if (!dib.Has(maskOffset, maskStride * height))
        return std::nullopt;
    for (size_t row = 0; row < height; ++row) {
        const size_t sourceRow = maskOffset + (height - 1 - row) * maskStride;
        for (size_t x = 0; x < width; ++x) {
            if (((dib.U8(sourceRow + x / 8) >> (7 - x % 8)) & 1) != 0)
                image->rgba[(row * width + x) * 4 + 3] = 0;
        }
    }
    return image;
}

} // namespace

std::optional<DecodedImage> DecodeBitmapFile(std::span<const uint8_t> bytes)
{
    const Bytes file(bytes);
    if (!file.Has(0, kFileHeaderSize) || file.U8(0) != 'B' || file.U8(1) != 'M')
        return std::nullopt;
    const Bytes dib(bytes.subspan(kFileHeaderSize));
    const std::optional<DibLayout> layout = ReadDibHeader(dib);
    if (!layout)
        return std::nullopt;
    // The rows start where the file header says, which may leave a gap after the table.
    const size_t offset = file.U32(10);
    if (offset < kFileHeaderSize + layout->headerEnd)
        return std::nullopt;
    return DecodeRows(dib, *layout, offset - kFileHeaderSize, nullptr);
}

std::optional<DecodedImage> DecodeIconFile(std::span<const uint8_t> bytes)
{
    const Bytes file(bytes);
    if (!file.Has(0, kIconDirectorySize) || file.U16(0) != 0 || file.U16(2) != 1)
        return std::nullopt;
    const size_t count = file.U16(4);
    if (!file.Has(kIconDirectorySize, count * kIconEntrySize))
        return std::nullopt;

    struct Entry {
        uint32_t area;
        uint32_t bitCount;
        std::span<const uint8_t> bytes;
    };
    std::vector<Entry> entries;
    for (size_t index = 0; index < count; ++index) {
        const size_t at = kIconDirectorySize + index * kIconEntrySize;
        const uint32_t width = file.U8(at) == 0 ? 256 : file.U8(at);
        const uint32_t height = file.U8(at + 1) == 0 ? 256 : file.U8(at + 1);
        const uint32_t size = file.U32(at + 8);
        const uint32_t offset = file.U32(at + 12);
        if (file.Has(offset, size))
            entries.push_back({ width * height, file.U16(at + 6), bytes.subspan(offset, size) });
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& first, const Entry& second) {
        return first.area != second.area ? first.area > second.area : first.bitCount > second.bitCount;
    });
    for (const Entry& entry : entries) {
        if (std::optional<DecodedImage> image = DecodeIconImage(entry.bytes))
            return image;
    }
    return std::nullopt;
}

} // namespace portable
