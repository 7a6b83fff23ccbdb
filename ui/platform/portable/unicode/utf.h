// UTF-16, the contract's text, and UTF-8, the text of toolkits and files: conversion both
// ways, and the cut of a text that never splits a surrogate pair. A leaf with no
// dependency, so that the window code and every backend share it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace portable {

// Invalid input never fails: unpaired surrogates and invalid bytes become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// The number of units of text that fit into budget units without splitting a surrogate pair.
size_t FittingUnits(std::u16string_view text, size_t budget);

} // namespace portable
