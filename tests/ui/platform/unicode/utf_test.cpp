// UTF-16 ↔ UTF-8 at the backend edge: exact for valid text, U+FFFD for what cannot be
// decoded, never a failure; and cuts of UTF-16 text that keep surrogate pairs whole.
#include <gtest/gtest.h>

#include <string>

#include "ui/platform/unicode/utf.h"

namespace {

TEST(Utf, RoundTripsValidText)
{
    const std::u16string texts[] = {
        u"",
        u"Scores",
        u"小明",
        u"笑林匹克记录保存者：%s,分数：%d。",
        u"a\u00e9\u07ff\u0800\uffff",
        u"\U0001F600 and \U0010FFFF",
    };
    for (const std::u16string& text : texts)
        EXPECT_EQ(portable::FromUtf8(portable::ToUtf8(text)), text);
    EXPECT_EQ(portable::ToUtf8(u"小明"), "\xE5\xB0\x8F\xE6\x98\x8E");
    EXPECT_EQ(portable::ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Utf, UnpairedSurrogatesBecomeReplacementCharacters)
{
    EXPECT_EQ(portable::ToUtf8(std::u16string { u'a', char16_t(0xD800), u'b' }),
        "a\xEF\xBF\xBD"
        "b");
    EXPECT_EQ(portable::ToUtf8(std::u16string { char16_t(0xDC00), char16_t(0xD800) }), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(portable::ToUtf8(std::u16string { char16_t(0xD83D) }), "\xEF\xBF\xBD");
}

struct InvalidCase {
    const char* name;
    std::string bytes;
    std::u16string expected;
};

TEST(Utf, InvalidBytesBecomeReplacementCharacters)
{
    const InvalidCase cases[] = {
        { "stray continuation",
            "a\x80"
            "b",
            u"a\uFFFDb" },
        { "truncated sequence at the end", "\xE5\xB0", u"\uFFFD" },
        { "truncated sequence before ASCII", "\xE5\xB0x", u"\uFFFDx" },
        { "overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD" },
        { "overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD" },
        { "encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD" },
        { "above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD" },
        { "invalid lead bytes", "\xFE\xFF", u"\uFFFD\uFFFD" },
        { "embedded zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3) },
    };
    for (const InvalidCase& entry : cases)
        EXPECT_EQ(portable::FromUtf8(entry.bytes), entry.expected) << entry.name;
}

TEST(Utf, FittingUnitsNeverSplitsAPair)
{
    const std::u16string text = u"ab\U0001F600c";
    struct Case {
        size_t budget;
        size_t expected;
    };
    // The pair takes units 2 and 3: a cut after unit 3 would keep only its first half.
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 4, 4 }, { 5, 5 }, { 99, 5 } };
    for (const Case& c : cases)
        EXPECT_EQ(portable::FittingUnits(text, c.budget), c.expected) << "budget " << c.budget;
    // An unpaired second half is cut like any unit, and a text that fits is kept whole.
    const std::u16string stray { u'a', char16_t(0xDC00), u'b' };
    EXPECT_EQ(portable::FittingUnits(stray, 2), 2U);
    const std::u16string lone { u'a', char16_t(0xD800) };
    EXPECT_EQ(portable::FittingUnits(lone, 2), 2U);
}

} // namespace
