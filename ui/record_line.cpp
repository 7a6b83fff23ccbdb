// The record line's text: the name cut to the line's buffer, and further to the window.
#include "ui/record_line.h"

#include <string>
#include <vector>

#include "res/resource.h"
#include "ui/format.h"
#include "ui/platform/afx.h"
#include "ui/platform/unicode/utf.h"

namespace {

// The line's words, in the program's language.
std::u16string_view RecordFormat()
{
    return AfxLoadString(IDS_RECORD_LINE);
}

// What the line takes without its name: the fixed words and the score's digits, as the
// formatter writes them.
size_t UnitsWithoutName(int32_t score)
{
    // Room for the words and the longest number, "-2147483648".
    const std::u16string_view format = RecordFormat();
    std::u16string line(format.size() + 12, u'\0');
    return FormatBounded(line.data(), line.size(), format, { u"", score });
}

// As much of the name as fits into capacity units beside the rest of the line, never
// half of a surrogate pair.
std::u16string_view NameFittingBuffer(const TopUserRecord& record, size_t capacity)
{
    std::u16string_view name(record.userName, BoundedLength(record.userName, kNameUnits));
    size_t room = capacity > 0 ? capacity - 1 : 0;
    size_t others = UnitsWithoutName(record.score);
    size_t budget = room > others ? room - others : 0;
    return name.substr(0, portable::FittingUnits(name, budget));
}

} // namespace

size_t FormatRecordLine(char16_t* buffer, size_t capacity, const TopUserRecord& record)
{
    if (record.score <= 0)
        return FormatBounded(buffer, capacity, AfxLoadString(IDS_NO_RECORD_LINE), {});
    return FormatBounded(buffer, capacity, RecordFormat(), { NameFittingBuffer(record, capacity), record.score });
}

size_t FormatRecordLineWithin(
    char16_t* buffer, size_t capacity, const TopUserRecord& record, int32_t width, const TextWidth& measure)
{
    size_t length = FormatRecordLine(buffer, capacity, record);
    if (record.score <= 0 || length == 0 || measure(std::u16string_view(buffer, length)) <= width)
        return length;

    // A shortened name loses at least one character and gains the mark of a shortened name
    // (one unit, "…", in every language so far), so it takes no more of the buffer than the
    // name it replaces. Names are cut between characters only, never inside a surrogate pair.
    std::u16string_view name = NameFittingBuffer(record, capacity);
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < name.size(); ++cut) {
        if (portable::FittingUnits(name, cut) == cut)
            cuts.push_back(cut);
    }
    if (cuts.empty())
        return length; // no name to shorten

    auto format = [&](size_t cut) {
        std::u16string shortened(name.substr(0, cut));
        shortened += AfxLoadString(IDS_NAME_SHORTENED);
        return FormatBounded(buffer, capacity, RecordFormat(), { shortened, record.score });
    };
    auto fits = [&](size_t cut) {
        size_t units = format(cut);
        return measure(std::u16string_view(buffer, units)) <= width;
    };
    // The line grows with the name: search for the longest cut that fits. When not even
    // "…" alone fits, the line keeps that shortest form.
    size_t fitting = 0; // the index in cuts of the longest cut known to fit, or 0
    size_t low = 0;
    size_t high = cuts.size(); // cuts[high] and beyond are known not to fit
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (fits(cuts[middle])) {
            fitting = middle;
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return format(cuts[fitting]);
}
