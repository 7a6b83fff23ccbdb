// The simple upper-case mapping, looked up in runs of code points generated from the
// Unicode data (tools/unicode/upper_case_table.py), and names compared by it.
#include "ui/platform/unicode/upper_case.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "ui/platform/unicode/utf.h"

namespace portable {

namespace {

struct CaseRun {
    char32_t first;
    char32_t last;
    int32_t delta;
    uint32_t step;
};

constexpr CaseRun kRuns[] = {
#include "upper_case_table.inc"
};

} // namespace

char32_t SimpleUpperCase(char32_t codePoint)
{
    // The runs are sorted and never overlap: the one that can hold the code point is the
    // last that starts at or before it.
    const CaseRun* run = std::upper_bound(std::begin(kRuns), std::end(kRuns), codePoint,
        [](char32_t value, const CaseRun& candidate) { return value < candidate.first; });
    if (run == std::begin(kRuns))
        return codePoint;
    --run;
    if (codePoint > run->last || (codePoint - run->first) % run->step != 0)
        return codePoint;
    return static_cast<char32_t>(static_cast<int32_t>(codePoint) + run->delta);
}

bool EqualIgnoringCase(std::string_view first, std::string_view second)
{
    size_t a = 0;
    size_t b = 0;
    while (a < first.size() && b < second.size()) {
        const Utf8CodePoint fromFirst = DecodeUtf8(first.substr(a));
        const Utf8CodePoint fromSecond = DecodeUtf8(second.substr(b));
        if (!fromFirst.valid || !fromSecond.valid
            || SimpleUpperCase(fromFirst.codePoint) != SimpleUpperCase(fromSecond.codePoint))
            return false;
        a += fromFirst.length;
        b += fromSecond.length;
    }
    return a == first.size() && b == second.size();
}

} // namespace portable
