// Conversion between the contract's UTF-16 text and the UTF-8 that GLib, Pango and the
// registry file use, on one decoder of UTF-8. Nothing here fails: whatever cannot be
// decoded becomes U+FFFD.
#include "ui/platform/unicode/utf.h"

namespace portable {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
    } else {
        codePoint -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (codePoint >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF)));
    }
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (IsHighSurrogate(unit) && index + 1 < text.size() && IsLowSurrogate(text[index + 1])) {
            const char32_t high = unit - 0xD800;
            const char32_t low = text[index + 1] - 0xDC00;
            AppendUtf8(out, 0x10000 + (high << 10) + low);
            ++index;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

Utf8CodePoint DecodeUtf8(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return { lead, 1, true };
    size_t length = 0;
    char32_t codePoint = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            secondLow = 0xA0; // no overlong forms
        if (lead == 0xED)
            secondHigh = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            secondLow = 0x90; // no overlong forms
        if (lead == 0xF4)
            secondHigh = 0x8F; // nothing above U+10FFFF
    } else {
        return { kReplacement, 1, false };
    }
    for (size_t used = 1; used < length; ++used) {
        if (used >= text.size())
            return { kReplacement, used, false };
        const auto byte = static_cast<unsigned char>(text[used]);
        const bool acceptable = used == 1 ? (byte >= secondLow && byte <= secondHigh) : IsContinuation(byte);
        if (!acceptable)
            return { kReplacement, used, false };
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    return { codePoint, length, true };
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t index = 0; index < text.size();) {
        const Utf8CodePoint decoded = DecodeUtf8(text.substr(index));
        if (!decoded.valid)
            return false;
        index += decoded.length;
    }
    return true;
}

// Each maximal ill-formed subsequence becomes one U+FFFD, as Unicode recommends.
std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t index = 0; index < text.size();) {
        const Utf8CodePoint decoded = DecodeUtf8(text.substr(index));
        AppendUtf16(out, decoded.codePoint);
        index += decoded.length;
    }
    return out;
}

size_t FittingUnits(std::u16string_view text, size_t budget)
{
    if (text.size() <= budget)
        return text.size();
    size_t count = budget;
    // A high surrogate at the end of the cut would lose its second half.
    if (count > 0 && IsHighSurrogate(text[count - 1]))
        --count;
    return count;
}

} // namespace portable
