// The bounded UTF-16 formatter: a small printf for %d and %s that stops at its buffer.
#include "ui/format.h"

#include <string>

#include "ui/platform/unicode/utf.h"

using portable::FittingUnits;

namespace {

std::u16string DecimalText(int32_t value)
{
    // Digits are collected from the lowest; the magnitude is taken in 64 bits so that the
    // smallest int32 has one too.
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits.insert(digits.begin(), u'-');
    return digits;
}

} // namespace

size_t FormatBounded(
    char16_t* buffer, size_t capacity, std::u16string_view format, std::initializer_list<FormatArgument> arguments)
{
    if (buffer == nullptr || capacity == 0)
        return 0;

    // The text is put together first, up to one unit past the room, and then cut where it
    // fits: a pair of surrogates may come from two pieces (a name and the format's next
    // character), and the cut must see both halves.
    const size_t room = capacity - 1;
    std::u16string text;
    const FormatArgument* next = arguments.begin();
    for (size_t i = 0; i < format.size() && text.size() <= room; ++i) {
        std::u16string_view piece = format.substr(i, 1);
        std::u16string number;
        if (format[i] == u'%' && i + 1 < format.size()) {
            char16_t conversion = format[i + 1];
            if (conversion == u'%') {
                ++i;
            } else if ((conversion == u'd' || conversion == u's') && next != arguments.end()) {
                ++i;
                if (conversion == u'd') {
                    number = DecimalText(next->isText ? 0 : next->number);
                    piece = number;
                } else {
                    piece = next->isText ? next->text.substr(0, next->text.find(u'\0')) : std::u16string_view();
                }
                ++next;
            }
        }
        text += piece.substr(0, room + 1 - text.size());
    }
    const size_t length = FittingUnits(text, room);
    text.copy(buffer, length);
    buffer[length] = u'\0';
    return length;
}

void CopyBounded(char16_t* destination, size_t capacity, const char16_t* source)
{
    if (destination == nullptr || capacity == 0)
        return;
    if (source == nullptr) {
        destination[0] = u'\0';
        return;
    }
    // A source that runs past the bound is cut there, before a pair's first half if need be.
    size_t length = FittingUnits(std::u16string_view(source, BoundedLength(source, capacity)), capacity - 1);
    for (size_t i = 0; i < length; ++i)
        destination[i] = source[i];
    destination[length] = u'\0';
}

size_t BoundedLength(const char16_t* text, size_t capacity)
{
    size_t length = 0;
    while (length < capacity && text[length] != u'\0')
        ++length;
    return length;
}
