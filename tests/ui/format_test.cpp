// The bounded formatter and the record line: the texts as the player reads them, and
// never a unit past the buffer.
#include <gtest/gtest.h>

#include <climits>
#include <source_location>
#include <string>

#include "res/texts.h"
#include "tests/support/caller_trace.h"
#include "ui/format.h"
#include "ui/record_line.h"

using kolvane_test::CallerTrace;

namespace {

constexpr char16_t kCanary = u'#';

// Formats into a 64-unit buffer followed by canaries that must survive.
std::u16string Format(std::u16string_view format, std::initializer_list<FormatArgument> arguments,
    std::source_location caller = std::source_location::current())
{
    CallerTrace trace(caller);
    char16_t buffer[kTextBufferUnits + 8];
    std::fill(std::begin(buffer), std::end(buffer), kCanary);
    size_t length = FormatBounded(buffer, kTextBufferUnits, format, arguments);
    for (size_t i = kTextBufferUnits; i < std::size(buffer); ++i)
        EXPECT_EQ(buffer[i], kCanary) << "written past the buffer at " << i;
    EXPECT_EQ(buffer[length], u'\0');
    return std::u16string(buffer, length);
}

TopUserRecord Record(std::u16string_view name, int32_t score)
{
    TopUserRecord record {};
    name.copy(record.userName, std::min<size_t>(name.size(), kNameUnits));
    record.score = score;
    return record;
}

std::u16string RecordLine(const TopUserRecord& record, std::source_location caller = std::source_location::current())
{
    CallerTrace trace(caller);
    char16_t buffer[kTextBufferUnits + 8];
    std::fill(std::begin(buffer), std::end(buffer), kCanary);
    size_t length = FormatRecordLine(buffer, kTextBufferUnits, record);
    for (size_t i = kTextBufferUnits; i < std::size(buffer); ++i)
        EXPECT_EQ(buffer[i], kCanary);
    return std::u16string(buffer, length);
}

} // namespace

TEST(FormatTest, NumbersTextsAndPercent)
{
    struct Case {
        std::u16string_view format;
        int32_t number;
        std::u16string expected;
    };
    const Case cases[] = {
        { u"" TEXT_SCORE_LINE, 0, u"您的分数为：0" },
        { u"" TEXT_SCORE_LINE, 2592, u"您的分数为：2592" },
        { u"" TEXT_SCORE_LINE, -17, u"您的分数为：-17" },
        { u"" TEXT_SCORE_LINE, INT32_MIN, u"您的分数为：-2147483648" },
        { u"" TEXT_LEVEL_LINE, 4, u"当前为第 4 关" },
        { u"" TEXT_LEVEL_UP, 2, u"恭喜您过关了，欢迎进入第 2 关" },
        { u"" TEXT_KEEP_LEVEL, 3, u"是否接着第 3 关开始玩？" },
        { u"100%% %d", 7, u"100% 7" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, { c.number }), c.expected);
    EXPECT_EQ(Format(u"%s and %s", { u"one", u"two" }), u"one and two");
    EXPECT_EQ(Format(u"%d %s", {}), u"%d %s"); // conversions without arguments stay as written
}

TEST(FormatTest, OutputStopsAtTheBufferWithoutSplittingAPair)
{
    std::u16string longText(100, u'x');
    EXPECT_EQ(Format(u"%s", { longText }), std::u16string(63, u'x'));

    std::u16string pairs = std::u16string(62, u'a') + u"\U0001F600";
    EXPECT_EQ(Format(u"%s", { pairs }), std::u16string(62, u'a'));

    // A pair whose halves come from two pieces: the end of a text and the format's next
    // unit, or two units of the format.
    const std::u16string pairEnd = std::u16string(62, u'a') + u'\xD83D';
    EXPECT_EQ(Format(u"%s\xDE00", { pairEnd }), std::u16string(62, u'a'));
    EXPECT_EQ(Format(std::u16string(62, u'a') + u"\U0001F600", {}), std::u16string(62, u'a'));
}

TEST(FormatTest, CopyBoundedKeepsTheTailAndNeverSplitsAPair)
{
    char16_t destination[8];
    std::fill(std::begin(destination), std::end(destination), u'z');
    CopyBounded(destination, 8, u"abc");
    EXPECT_EQ(std::u16string(destination, 4), std::u16string(u"abc\0", 4));
    EXPECT_EQ(destination[4], u'z'); // units after the zero are left alone
    CopyBounded(destination, 8, u"abcdefghij");
    EXPECT_EQ(std::u16string(destination), u"abcdefg");
    CopyBounded(destination, 8, u"abcdef\U0001F600");
    EXPECT_EQ(std::u16string(destination), u"abcdef");
}

TEST(RecordLineTest, ChosenByTheSignOfTheScore)
{
    EXPECT_EQ(RecordLine(Record(u"", 0)), u"" TEXT_NO_RECORD_LINE);
    EXPECT_EQ(RecordLine(Record(u"阿强", -5)), u"" TEXT_NO_RECORD_LINE);
    EXPECT_EQ(
        RecordLine(Record(u"阿强", 1200)), u"笑林匹克记录保存者：阿强,分数：1200。党看好你能打破这个记录，加油哦！");
    EXPECT_EQ(RecordLine(Record(u"", 5)), u"笑林匹克记录保存者：,分数：5。党看好你能打破这个记录，加油哦！");
}

TEST(RecordLineTest, LongNamesAreShortenedSoThatTheLineEndsWithTheScore)
{
    const std::u16string ending = u"。党看好你能打破这个记录，加油哦！";
    struct Case {
        std::u16string name;
        int32_t score;
    };
    const Case cases[] = {
        { std::u16string(32, u'名'), 2147483647 },
        { std::u16string(63, u'n'), 5 },
        { std::u16string(20, u'k') + u"\U0001F600\U0001F600\U0001F600", 123456 },
        { std::u16string(21, u'k') + u"\U0001F600\U0001F600\U0001F600", 123456 },
    };
    for (const Case& c : cases) {
        std::u16string line = RecordLine(Record(c.name, c.score));
        std::u16string digits = Format(u"%d", { c.score });
        EXPECT_LE(line.size(), 63U);
        ASSERT_GE(line.size(), ending.size() + digits.size());
        EXPECT_EQ(line.substr(line.size() - ending.size()), ending);
        EXPECT_EQ(line.substr(line.size() - ending.size() - digits.size(), digits.size()), digits);
        // The name keeps as much as fits, and never half of a pair.
        size_t nameEnd = line.find(u",分数：");
        ASSERT_NE(nameEnd, std::u16string::npos);
        std::u16string shown = line.substr(10, nameEnd - 10);
        EXPECT_EQ(c.name.substr(0, shown.size()), shown);
        if (!shown.empty()) {
            EXPECT_FALSE(shown.back() >= 0xD800 && shown.back() <= 0xDBFF);
        }
        EXPECT_GE(line.size(), 62U);
    }
    // A short name fits whole, whatever the score.
    EXPECT_EQ(RecordLine(Record(u"Ann", INT32_MAX)).find(u"Ann,"), 10U);
}

namespace {

// Ten pixels a unit: a stand-in for the window's font that makes widths easy to follow.
int32_t TenPixelsAUnit(std::u16string_view text)
{
    return static_cast<int32_t>(text.size()) * 10;
}

std::u16string RecordLineWithin(
    const TopUserRecord& record, int32_t width, std::source_location caller = std::source_location::current())
{
    CallerTrace trace(caller);
    char16_t buffer[kTextBufferUnits + 8];
    std::fill(std::begin(buffer), std::end(buffer), kCanary);
    size_t length = FormatRecordLineWithin(buffer, kTextBufferUnits, record, width, TenPixelsAUnit);
    for (size_t i = kTextBufferUnits; i < std::size(buffer); ++i)
        EXPECT_EQ(buffer[i], kCanary) << "written past the buffer at " << i;
    EXPECT_EQ(buffer[length], u'\0');
    return std::u16string(buffer, length);
}

// The record line with the given name as it is shown, for a score of 5.
std::u16string LineWithName(std::u16string_view shownName)
{
    return u"笑林匹克记录保存者：" + std::u16string(shownName) + u",分数：5。党看好你能打破这个记录，加油哦！";
}

} // namespace

TEST(RecordLineTest, NamesAreShortenedToKeepTheLineWithinTheWindow)
{
    // The words and a one-digit score take 32 units, 320 pixels.
    struct Case {
        const char* name;
        std::u16string holder;
        int32_t width;
        std::u16string expected;
    };
    const std::u16string pair = u"\U0001F600";
    const Case cases[] = {
        { "a line that fits exactly is kept", u"Ann", 350, LineWithName(u"Ann") },
        { "one pixel less cuts the name", u"Ann", 349, LineWithName(u"A…") },
        { "a cut after a whole pair", u"ab" + pair + u"cd", 370, LineWithName(u"ab" + pair + u"…") },
        // Half the pair and "…" would fit 360 pixels.
        { "never a cut inside a pair", u"ab" + pair + u"cd", 360, LineWithName(u"ab…") },
        { "the shortest form when nothing fits", u"Ann", 100, LineWithName(u"…") },
        { "an empty name has nothing to cut", u"", 100, LineWithName(u"") },
        // The buffer keeps 31 units of the name; the width keeps 27 and the "…".
        { "a name already cut to the buffer", std::u16string(63, u'n'), 600,
            LineWithName(std::u16string(27, u'n') + u"…") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordLineWithin(Record(c.holder, 5), c.width), c.expected);
    }
    // Without a record there is no name to shorten.
    EXPECT_EQ(RecordLineWithin(Record(u"Ann", 0), 10), u"" TEXT_NO_RECORD_LINE);
    // A line that fits the window is the line that fits the buffer.
    const TopUserRecord longName = Record(std::u16string(63, u'n'), 5);
    EXPECT_EQ(RecordLineWithin(longName, 1000), RecordLine(longName));
}
