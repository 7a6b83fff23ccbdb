// Bounded formatting of UTF-16 text into fixed buffers: the game's messages and board
// lines are formatted into buffers of 64 units and never written past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

inline constexpr size_t kTextBufferUnits = 64;

// One argument of a format: %d takes a number, %s a text.
struct FormatArgument {
    FormatArgument(int32_t value)
        : number(value)
    {
    }
    FormatArgument(std::u16string_view value)
        : isText(true)
        , text(value)
    {
    }
    FormatArgument(const char16_t* value)
        : FormatArgument(std::u16string_view(value))
    {
    }
    FormatArgument(const std::u16string& value)
        : FormatArgument(std::u16string_view(value))
    {
    }

    bool isText = false;
    int32_t number = 0;
    std::u16string_view text;
};

// Writes format into buffer with %d and %s replaced by the arguments in order, and %%
// by %. At most capacity - 1 units are written, then a terminating zero; a surrogate pair
// is never split at the end. Answers the number of units written before the zero.
size_t FormatBounded(
    char16_t* buffer, size_t capacity, std::u16string_view format, std::initializer_list<FormatArgument> arguments);

// Copies source up to its first zero into destination, with a bound of capacity units
// including the terminating zero; the units after the zero are left as they were.
void CopyBounded(char16_t* destination, size_t capacity, const char16_t* source);

// The length of a zero-terminated text within at most capacity units.
size_t BoundedLength(const char16_t* text, size_t capacity);
