// Simple upper-casing of Unicode code points, by which registry value names compare
// without regard to case.
#pragma once

#include <string_view>

namespace portable {

// The code point's simple upper-case mapping (one code point for one), or the code point
// itself when it has none.
char32_t SimpleUpperCase(char32_t codePoint);

// Whether two UTF-8 texts are equal code point by code point after simple upper-casing, as
// Windows compares registry value names; a text that is not valid UTF-8 equals nothing.
bool EqualIgnoringCase(std::string_view first, std::string_view second);

} // namespace portable
