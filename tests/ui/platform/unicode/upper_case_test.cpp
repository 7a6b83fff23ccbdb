// Names compared without regard to case, code point by code point after simple
// upper-casing, held against GLib's case mapping, by which registry value names compared
// when the key file was read with GLib.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdint>

#include "ui/platform/unicode/upper_case.h"

namespace {

TEST(UpperCase, NamesCompareAfterSimpleUpperCasing)
{
    EXPECT_TRUE(portable::EqualIgnoringCase("Scores", "sCORES"));
    EXPECT_TRUE(portable::EqualIgnoringCase("ärger", "ÄRGER"));
    EXPECT_TRUE(portable::EqualIgnoringCase("σς", "ΣΣ"));
    EXPECT_TRUE(portable::EqualIgnoringCase("\xF0\x90\x90\xA8", "\xF0\x90\x90\x80")) << "Deseret, outside the BMP";
    EXPECT_FALSE(portable::EqualIgnoringCase("straße", "STRASSE")) << "one code point for one";
    EXPECT_FALSE(portable::EqualIgnoringCase("Score", "Scores"));
    EXPECT_FALSE(portable::EqualIgnoringCase("\xFF", "\xFF")) << "invalid UTF-8 equals nothing";

    // The table holds GLib's simple upper-casing, by which names compared before.
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        const char32_t expected = g_unichar_toupper(codePoint);
        if (portable::SimpleUpperCase(codePoint) != expected) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(codePoint);
            break;
        }
    }
}

} // namespace
