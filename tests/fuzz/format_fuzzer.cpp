// Fuzz target: the bounded formatter with any format, arguments and buffer, and the record
// line with any name and score.
//
// What must hold: nothing is written past the buffer (each buffer is a heap block of
// exactly its capacity); the output ends with its zero within the buffer; it is the whole
// text cut where it fits, never between the halves of a surrogate pair; and the record
// line ends with the score and the closing words whenever they fit, after as much of the
// name as the room leaves; a line too wide for the window keeps the longest start of the
// name, ended with "…", with which it fits.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "res/texts.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/format.h"
#include "ui/platform/unicode/utf.h"
#include "ui/record_line.h"
#include "ui/top_user.h"

namespace {

using fuzz::Check;

struct Argument {
    bool isText = false;
    int32_t number = 0;
    std::u16string text;
};

std::u16string Decimal(int32_t number)
{
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

// The whole text that format and arguments stand for, as a plain reading of the rules:
// %d and %s take the next argument while one is left, %% is %, anything else is itself.
std::u16string Expand(std::u16string_view format, const std::vector<Argument>& arguments)
{
    std::u16string text;
    size_t next = 0;
    for (size_t index = 0; index < format.size(); ++index) {
        const char16_t conversion = index + 1 < format.size() ? format[index + 1] : u'\0';
        if (format[index] == u'%' && conversion == u'%') {
            text += u'%';
            ++index;
        } else if (format[index] == u'%' && (conversion == u'd' || conversion == u's') && next < arguments.size()) {
            const Argument& argument = arguments[next++];
            if (conversion == u'd')
                text += Decimal(argument.isText ? 0 : argument.number);
            else if (argument.isText)
                text += argument.text.substr(0, argument.text.find(u'\0'));
            ++index;
        } else {
            text += format[index];
        }
    }
    return text;
}

std::u16string Units(FuzzedDataProvider& input, size_t most)
{
    std::u16string units(input.ConsumeIntegralInRange<size_t>(0, most), u'\0');
    for (char16_t& unit : units) {
        // Mostly the units that matter: %, d, s, surrogates, zero; now and then any.
        static constexpr char16_t kCommon[]
            = { u'%', u'd', u's', u'a', u'\0', 0xD83D, 0xDE00, 0xDBFF, 0xDC00, u'笑', 0xFFFD, u'-' };
        unit = input.ConsumeBool() ? kCommon[input.ConsumeIntegralInRange<size_t>(0, std::size(kCommon) - 1)]
                                   : input.ConsumeIntegral<char16_t>();
    }
    return units;
}

// Calls FormatBounded with a heap buffer of exactly capacity units and checks its output
// against the expansion, cut where it fits.
void CheckFormat(FuzzedDataProvider& input)
{
    const size_t capacity = input.ConsumeIntegralInRange<size_t>(0, 80);
    const std::u16string format = Units(input, 40);
    std::vector<Argument> arguments(input.ConsumeIntegralInRange<size_t>(0, 3));
    for (Argument& argument : arguments) {
        argument.isText = input.ConsumeBool();
        if (argument.isText)
            argument.text = Units(input, 90);
        else
            argument.number = input.ConsumeIntegral<int32_t>();
    }
    auto buffer = std::make_unique<char16_t[]>(std::max<size_t>(capacity, 1));
    buffer[0] = u'x';
    size_t length = 0;
    // The formatter takes its arguments as a list written out in the call.
    auto call = [&](auto... given) { length = FormatBounded(buffer.get(), capacity, format, { given... }); };
    auto argument = [](const Argument& a) { return a.isText ? FormatArgument(a.text) : FormatArgument(a.number); };
    switch (arguments.size()) {
    case 0:
        call();
        break;
    case 1:
        call(argument(arguments[0]));
        break;
    case 2:
        call(argument(arguments[0]), argument(arguments[1]));
        break;
    default:
        call(argument(arguments[0]), argument(arguments[1]), argument(arguments[2]));
        break;
    }
    if (capacity == 0) {
        Check(length == 0 && buffer[0] == u'x', "an empty buffer is left alone");
        return;
    }
    const std::u16string whole = Expand(format, arguments);
    const size_t fitting = portable::FittingUnits(whole, capacity - 1);
    if (length != fitting) {
        std::fprintf(stderr, "capacity %zu, output %zu units, whole %zu units:", capacity, length, whole.size());
        for (const char16_t unit : whole)
            std::fprintf(stderr, " %04X", static_cast<unsigned>(unit));
        std::fprintf(stderr, "\n");
    }
    Check(length == fitting, "the output is as long as what fits");
    Check(buffer[length] == u'\0', "the output ends with its zero");
    Check(std::u16string_view(buffer.get(), length) == std::u16string_view(whole).substr(0, fitting),
        "the output is the whole text, cut");
}

void CheckRecordLine(FuzzedDataProvider& input)
{
    TopUserRecord record {};
    const std::u16string name = Units(input, kNameUnits);
    name.copy(record.userName, kNameUnits); // may fill all 64 units without a zero
    record.score = input.ConsumeIntegral<int32_t>();
    const size_t capacity = input.ConsumeIntegralInRange<size_t>(0, 2 * kTextBufferUnits);
    auto buffer = std::make_unique<char16_t[]>(std::max<size_t>(capacity, 1));
    const size_t length = FormatRecordLine(buffer.get(), capacity, record);
    if (capacity == 0) {
        Check(length == 0, "nothing fits an empty buffer");
        return;
    }
    Check(length < capacity && buffer[length] == u'\0', "the line ends with its zero within the buffer");
    const std::u16string_view line(buffer.get(), length);
    if (record.score <= 0) {
        const std::u16string_view words = u"" TEXT_NO_RECORD_LINE;
        Check(line == words.substr(0, portable::FittingUnits(words, capacity - 1)), "no record: the words, cut");
        return;
    }
    // The line is the format with some of the name; the name part is the longest prefix
    // of the stored name that leaves room for the rest.
    const std::u16string_view format = u"" TEXT_RECORD_LINE;
    const size_t nameAt = format.find(u"%s");
    const size_t scoreAt = format.find(u"%d");
    const std::u16string ending = std::u16string(format.substr(nameAt + 2, scoreAt - nameAt - 2))
        + Decimal(record.score) + std::u16string(format.substr(scoreAt + 2));
    const std::u16string_view opening = format.substr(0, nameAt);
    const std::u16string_view stored(record.userName, BoundedLength(record.userName, kNameUnits));
    if (capacity - 1 < opening.size() + ending.size()) {
        const std::u16string bare = std::u16string(opening) + ending;
        Check(line == std::u16string_view(bare).substr(0, portable::FittingUnits(bare, capacity - 1)),
            "without room for a name: the line without one, cut");
        return;
    }
    Check(line.starts_with(opening) && line.ends_with(ending), "the line ends with the score and the closing words");
    const std::u16string_view shown = line.substr(opening.size(), line.size() - opening.size() - ending.size());
    Check(stored.starts_with(shown), "the name shown is the start of the stored one");
    Check(shown.size() == portable::FittingUnits(stored, capacity - 1 - opening.size() - ending.size()),
        "as much of the name as fits, never half a pair");
}

// The record line within a width, measured by a font whose units each have a width of
// their own (from the input, at least one pixel): whatever the name, the score and the
// width, the line is the unshortened one when that fits; else its name is the longest
// start of the name that fits with "…" after it, cut between characters, and the score
// and the closing words follow.
void CheckRecordLineWithin(FuzzedDataProvider& input)
{
    TopUserRecord record {};
    const std::u16string name = Units(input, kNameUnits);
    name.copy(record.userName, kNameUnits);
    record.score = input.ConsumeIntegralInRange<int32_t>(1, INT32_MAX);
    const int32_t width = input.ConsumeIntegralInRange<int32_t>(0, 1200);
    const int32_t narrow = input.ConsumeIntegralInRange<int32_t>(1, 16);
    const int32_t wide = input.ConsumeIntegralInRange<int32_t>(1, 16);
    const TextWidth measure = [&](std::u16string_view text) {
        int32_t pixels = 0;
        for (const char16_t unit : text)
            pixels += unit < 0x80 ? narrow : wide;
        return pixels;
    };

    char16_t plain[kTextBufferUnits];
    const size_t plainLength = FormatRecordLine(plain, kTextBufferUnits, record);
    auto buffer = std::make_unique<char16_t[]>(kTextBufferUnits);
    const size_t length = FormatRecordLineWithin(buffer.get(), kTextBufferUnits, record, width, measure);
    Check(length < kTextBufferUnits && buffer[length] == u'\0', "the line ends with its zero within the buffer");
    const std::u16string_view line(buffer.get(), length);
    const std::u16string_view unshortened(plain, plainLength);
    if (measure(unshortened) <= width) {
        Check(line == unshortened, "a line that fits is drawn as it is");
        return;
    }
    const std::u16string_view format = u"" TEXT_RECORD_LINE;
    const std::u16string_view opening = format.substr(0, format.find(u"%s"));
    const size_t scoreAt = format.find(u"%d");
    const std::u16string ending = std::u16string(format.substr(format.find(u"%s") + 2, scoreAt - opening.size() - 2))
        + Decimal(record.score) + std::u16string(format.substr(scoreAt + 2));
    const std::u16string_view shownName
        = unshortened.substr(opening.size(), unshortened.size() - opening.size() - ending.size());
    if (shownName.empty()) {
        Check(line == unshortened, "a line without a name is never shortened");
        return;
    }
    const std::u16string_view dots = u"" TEXT_NAME_SHORTENED;
    Check(line.starts_with(opening) && line.ends_with(ending),
        "the shortened line keeps the score and the closing words");
    const std::u16string_view kept = line.substr(opening.size(), line.size() - opening.size() - ending.size());
    Check(kept.ends_with(dots), "a shortened name ends with the ellipsis");
    const std::u16string_view start = kept.substr(0, kept.size() - dots.size());
    Check(start.size() < shownName.size() && shownName.starts_with(start),
        "the name kept is a shorter start of the name");
    Check(portable::FittingUnits(shownName, start.size()) == start.size(), "the name is never cut inside a pair");
    if (!start.empty())
        Check(measure(line) <= width, "a name shortened to more than the ellipsis fits");
    // One more character of the name would not fit.
    size_t longer = start.size() + 1;
    while (longer < shownName.size() && portable::FittingUnits(shownName, longer) != longer)
        ++longer;
    if (longer < shownName.size()) {
        const std::u16string bigger
            = std::u16string(opening) + std::u16string(shownName.substr(0, longer)) + std::u16string(dots) + ending;
        Check(measure(bigger) > width, "the longest start that fits is kept");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        CheckFormat(input);
        break;
    case 1:
        CheckRecordLine(input);
        break;
    default:
        CheckRecordLineWithin(input);
        break;
    }
    return 0;
}
