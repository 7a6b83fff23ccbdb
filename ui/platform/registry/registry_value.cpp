// The registry value parser and writer: "sz:", "expand_sz:" and "dword:" data in the key
// file, and the bytes of the same values as the registry calls take and give them.
#include "ui/platform/registry/registry_value.h"

#include <cstdio>

#include "ui/platform/unicode/utf.h"

namespace portable {

// Text of n units takes (n + 1) * 2 bytes, so "ab" gives 6 and an empty text still gives 2 for its
// zero unit. CopyTo writes exactly this many bytes, so the two must change together.
win::DWORD StoredValue::Size() const
{
    // The text comes from a file of at most 1 MiB, so its size fits a DWORD.
    return type == win::REG_DWORD ? 4 : static_cast<win::DWORD>((text.size() + 1) * sizeof(char16_t));
}

void StoredValue::CopyTo(void* data) const
{
    auto* bytes = static_cast<uint8_t*>(data);
    if (type == win::REG_DWORD) {
        // Shifting puts the low byte first whatever the byte order of the host: 0x12345678 is
        // written as 78 56 34 12.
        for (int index = 0; index < 4; ++index)
            bytes[index] = static_cast<uint8_t>(number >> (8 * index));
        return;
    }
    size_t offset = 0;
    // Writing single bytes means data needs no alignment for char16_t.
    for (const char16_t unit : text) {
        bytes[offset++] = static_cast<uint8_t>(unit & 0xFF);
        bytes[offset++] = static_cast<uint8_t>(unit >> 8);
    }
    bytes[offset++] = 0;
    bytes[offset] = 0;
}

std::optional<StoredValue> ParseValue(std::string_view typedData)
{
    // Only the first colon separates type from data, so a text such as "sz:C:\dir" keeps its own
    // colon.
    const size_t colon = typedData.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view type = typedData.substr(0, colon);
    const std::string_view data = typedData.substr(colon + 1);
    StoredValue value;
    if (type == "sz" || type == "expand_sz") {
        value.type = type == "sz" ? win::REG_SZ : win::REG_EXPAND_SZ;
        value.text = FromUtf8(data);
        return value;
    }
    // Eight digits of four bits fill number exactly, so the shifts below lose nothing.
    if (type != "dword" || data.size() != 8)
        return std::nullopt;
    for (const char digit : data) {
        uint32_t digitValue = 0;
        if (digit >= '0' && digit <= '9')
            digitValue = static_cast<uint32_t>(digit - '0');
        else if (digit >= 'a' && digit <= 'f')
            digitValue = static_cast<uint32_t>(digit - 'a' + 10);
        else if (digit >= 'A' && digit <= 'F')
            digitValue = static_cast<uint32_t>(digit - 'A' + 10);
        else
            return std::nullopt;
        value.number = (value.number << 4) | digitValue;
    }
    value.type = win::REG_DWORD;
    return value;
}

std::optional<std::string> FormatValue(win::DWORD type, const uint8_t* data, win::DWORD size)
{
    if (type == win::REG_SZ || type == win::REG_EXPAND_SZ) {
        std::u16string text;
        // Testing offset + 1 keeps both bytes of a unit inside size: size 3 reads one unit, and
        // size 0 or 1 reads nothing and gives an empty text.
        for (win::DWORD offset = 0; offset + 1 < size; offset += 2) {
            const auto unit = static_cast<char16_t>(data[offset] | (data[offset + 1] << 8));
            if (unit == u'\0')
                break;
            text.push_back(unit);
        }
        return (type == win::REG_SZ ? "sz:" : "expand_sz:") + ToUtf8(text);
    }
    if (type == win::REG_DWORD && size == 4) {
        // Each byte is widened before its shift, as a promoted int would take a top byte of 0x80
        // or more into its sign bit.
        const uint32_t number = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8)
            | (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
        // Eight digits and the terminating zero; the padding turns 31 into "0000001f", the length
        // that ParseValue insists on.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(number));
        return std::string("dword:") + digits;
    }
    return std::nullopt;
}

} // namespace portable
