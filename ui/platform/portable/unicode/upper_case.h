// Simple upper-casing of Unicode code points, by which registry value names compare
// without regard to case.
#pragma once

namespace portable {

// The code point's simple upper-case mapping (one code point for one), or the code point
// itself when it has none.
char32_t SimpleUpperCase(char32_t codePoint);

} // namespace portable
