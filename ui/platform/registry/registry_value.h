// Registry values as the key file writes them ("type:data") and as RegQueryValueEx hands
// them out (the value's type and bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/platform/win_types.h"

namespace portable {

// A value as stored: REG_SZ and REG_EXPAND_SZ are the UTF-16LE text with its terminating
// zero unit; REG_DWORD is four bytes, little-endian.
struct StoredValue {
    win::DWORD type = win::REG_NONE;
    std::u16string text; // REG_SZ and REG_EXPAND_SZ
    uint32_t number = 0; // REG_DWORD

    // The number of bytes a query copies out.
    win::DWORD Size() const;
    // Copies those bytes to data, which must hold Size() bytes.
    void CopyTo(void* data) const;
};

// The value that a key file's "type:data" text stands for: sz or expand_sz with UTF-8
// text (invalid sequences become U+FFFD), or dword with exactly eight hexadecimal digits
// of either case. Nothing for any other type or malformed data.
std::optional<StoredValue> ParseValue(std::string_view typedData);

// The "type:data" text for the bytes RegSetValueEx is given: a text up to its first zero
// unit (an odd last byte is ignored, unpaired surrogates become U+FFFD), or a DWORD of
// exactly four bytes, written as eight lower-case hexadecimal digits. Nothing for other
// types and sizes.
std::optional<std::string> FormatValue(win::DWORD type, const uint8_t* data, win::DWORD size);

} // namespace portable
