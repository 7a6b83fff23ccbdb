// Fuzz target: UTF-8 to UTF-16 and back, the cut that never splits a surrogate pair, and
// the comparison of names without regard to case.
//
// What must hold: UTF-16 made from any bytes has no unpaired surrogate and valid UTF-8
// comes back from it unchanged; UTF-8 made from any units is valid and comes back as the
// units with each unpaired surrogate turned into U+FFFD; a cut fits its budget and never
// ends between the halves of a pair; a valid name equals itself in any case and the
// comparison is symmetric.
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "ui/platform/unicode/upper_case.h"
#include "ui/platform/unicode/utf.h"

namespace {

using fuzz::Check;

bool IsHigh(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLow(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool HasUnpairedSurrogate(std::u16string_view text)
{
    for (size_t index = 0; index < text.size(); ++index) {
        if (IsHigh(text[index]) && index + 1 < text.size() && IsLow(text[index + 1]))
            ++index;
        else if (IsHigh(text[index]) || IsLow(text[index]))
            return true;
    }
    return false;
}

std::u16string WithoutUnpairedSurrogates(std::u16string_view text)
{
    std::u16string repaired;
    for (size_t index = 0; index < text.size(); ++index) {
        if (IsHigh(text[index]) && index + 1 < text.size() && IsLow(text[index + 1])) {
            repaired += text.substr(index, 2);
            ++index;
        } else {
            repaired += IsHigh(text[index]) || IsLow(text[index]) ? u'\xFFFD' : text[index];
        }
    }
    return repaired;
}

// Each code point of a valid text upper-cased, as a second spelling of the same name.
std::string UpperCased(std::string_view text)
{
    std::u16string units = portable::FromUtf8(text);
    std::u16string upper;
    for (size_t index = 0; index < units.size(); ++index) {
        char32_t codePoint = units[index];
        if (IsHigh(units[index]) && index + 1 < units.size() && IsLow(units[index + 1])) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[index + 1] - 0xDC00);
            ++index;
        }
        codePoint = portable::SimpleUpperCase(codePoint);
        if (codePoint >= 0x10000) {
            upper += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            upper += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            upper += static_cast<char16_t>(codePoint);
        }
    }
    return portable::ToUtf8(upper);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes as UTF-8.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string units = portable::FromUtf8(bytes);
    Check(!HasUnpairedSurrogate(units), "UTF-16 from UTF-8 has no unpaired surrogate");
    Check(units.size() <= bytes.size(), "no more units than bytes");
    const std::string back = portable::ToUtf8(units);
    Check(portable::IsValidUtf8(back), "UTF-8 from UTF-16 is valid");
    if (portable::IsValidUtf8(bytes)) {
        Check(back == bytes, "valid UTF-8 comes back unchanged");
        Check(portable::EqualIgnoringCase(bytes, bytes), "a name equals itself");
        Check(portable::EqualIgnoringCase(bytes, UpperCased(bytes)), "a name equals its upper-cased spelling");
    } else {
        Check(units.find(u'\xFFFD') != std::u16string::npos, "invalid UTF-8 leaves a replacement character");
        Check(!portable::EqualIgnoringCase(bytes, bytes), "an invalid name equals nothing");
    }
    const size_t half = size / 2;
    Check(portable::EqualIgnoringCase(bytes.substr(0, half), bytes.substr(half))
            == portable::EqualIgnoringCase(bytes.substr(half), bytes.substr(0, half)),
        "the comparison is symmetric");

    // The bytes as UTF-16 units.
    std::u16string wide(size / 2, u'\0');
    for (size_t index = 0; index < wide.size(); ++index)
        wide[index] = static_cast<char16_t>(data[2 * index] | (data[2 * index + 1] << 8));
    const std::string narrow = portable::ToUtf8(wide);
    Check(portable::IsValidUtf8(narrow), "UTF-8 from any units is valid");
    Check(portable::FromUtf8(narrow) == WithoutUnpairedSurrogates(wide), "units come back, unpaired ones replaced");

    // Cuts at every budget up to one past the end.
    for (size_t budget = 0; budget <= wide.size() + 1 && budget <= 80; ++budget) {
        const size_t count = portable::FittingUnits(wide, budget);
        Check(count <= budget && count <= wide.size(), "a cut fits its budget");
        Check(count == std::min(budget, wide.size()) || count + 1 == budget, "a cut drops at most one unit");
        if (count < wide.size() && count > 0)
            Check(!(IsHigh(wide[count - 1]) && IsLow(wide[count])), "a cut never splits a pair");
    }
    return 0;
}
