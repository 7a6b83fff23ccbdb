// UTF-16, the contract's text, and UTF-8, the text of toolkits and files: conversion both
// ways, the one decoder of UTF-8, and the cut of a text that never splits a surrogate pair.
// A leaf with no dependency, so that the window code and every backend share it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace portable {

constexpr bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Invalid input never fails: unpaired surrogates and invalid bytes become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// The code point that a text, not empty, starts with. Valid when its bytes there are
// well-formed UTF-8 (no overlong form, surrogate, or code point above U+10FFFF); length is
// the bytes it takes, or for an ill-formed start those of the maximal ill-formed
// subsequence (the lead byte and the bytes after it that could still have continued it,
// or one stray byte), which Unicode recommends to read as one U+FFFD.
struct Utf8CodePoint {
    char32_t codePoint = 0;
    size_t length = 0;
    bool valid = false;
};
Utf8CodePoint DecodeUtf8(std::string_view text);

bool IsValidUtf8(std::string_view text);

// The number of units of text that fit into budget units without splitting a surrogate pair.
size_t FittingUnits(std::u16string_view text, size_t budget);

} // namespace portable
