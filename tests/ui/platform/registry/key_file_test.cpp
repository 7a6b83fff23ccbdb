// The key-file reader and writer: texts it reads and writes back byte for byte, texts it
// refuses, held against GLib's GKeyFile, and changes that touch only their own lines.
#include <gtest/gtest.h>

#include <glib.h>

#include <string>
#include <vector>

#include "ui/platform/registry/key_file.h"
#include "ui/platform/unicode/upper_case.h"

namespace {

using portable::KeyFile;

// Whether GKeyFile loads text, as the key files were read before this reader.
bool GlibReads(const std::string& text)
{
    // GLib serves as the reference for which texts are readable. The length is passed along, so
    // the text does not have to end at a zero byte, and the error is cleared because GLib
    // allocates one when loading fails.
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    const bool loaded = g_key_file_load_from_data(file, text.data(), text.size(),
        static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), &error);
    g_clear_error(&error);
    g_key_file_free(file);
    return loaded;
}

// One text for the reader and for GLib; the name identifies it in a failure message.
struct TextCase {
    const char* name;
    std::string text;
};

TEST(KeyFileTest, ReadableTextsComeBackByteForByte)
{
    // Parsing and writing without a change must return the same bytes, so odd spacing, comments,
    // repeated groups and invalid UTF-8 have to be kept as they stand. The Encoding rule applies
    // to the first group: utf-8 passes there in small letters, and latin1 passes in the later
    // group b.
    const TextCase cases[] = {
        { "empty", "" },
        { "one line feed", "\n" },
        { "a record",
            "[HKEY_LOCAL_MACHINE\\Software\\Ulvetta\\Kolvane\\TopUser]\nusername=expand_sz:小明\n"
            "Scores=dword:00000bb8\n" },
        { "comments, blanks and odd spacing", "# top\n\n  \t\n   # indented\n [a] \t\nx = 1 \n\ty\t=\t 2\t\n" },
        { "no final line feed", "[a]\nx=1" },
        { "carriage returns", "[a]\r\nx=1\r\ny=a\rb\r\n" },
        { "carriage return at the very end", "[a]\nx=1\r" },
        { "a group twice", "[a]\nx=1\n[b]\ny=2\n[a]\nz=3\n" },
        { "locale suffixes", "[a]\nName[de_DE.UTF-8@euro]=x\nName[]=y\nName[é]=z\n" },
        { "names with spaces, # and =", "[a b=c#]\nkey with spaces=v\nk#=v=w\n" },
        { "invalid UTF-8 in names and values", "[\xFF]\n\xC0k=\xFE\n" },
        { "escapes of every kind", "[a]\nx=\\s\\t\\n\\r\\\\\\q\\\n" },
        { "Encoding in a later group", "[a]\n[b]\nEncoding=latin1\n" },
        { "Encoding UTF-8 in the first group", "[a]\nEncoding=utf-8\n" },
        { "control characters in a key", "[a]\n\x01k=1\n" },
        { "blank lines with form feeds", "\f\n[a]\n" },
    };
    for (const TextCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::optional<KeyFile> file = KeyFile::Parse(entry.text);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->Text(), entry.text);
        EXPECT_TRUE(GlibReads(entry.text)) << "GKeyFile reads it too";
    }
}

TEST(KeyFileTest, UnreadableTextsAreRefusedAsGKeyFileRefusesThem)
{
    // Several of these differ by little from a readable text. A carriage return is part of a
    // line's end only before a line feed, so a final [a] with a lone one is refused though the
    // same followed by a line feed is read. A form feed counts as blank but a vertical tab does
    // not, and a key may contain spaces but none before its locale.
    const TextCase cases[] = {
        { "a value before any group", "x=1\n[a]\n" },
        { "a line that is nothing", "[a]\nnonsense\n" },
        { "a line that starts with =", "[a]\n=1\n" },
        { "text after a group", "[a]x\n" },
        { "an empty group name", "[]\n" },
        { "a control character in a group name", "[a\x01]\n" },
        { "a bracket in a group name", "[a[b]\n" },
        { "an unclosed group", "[abc\n" },
        { "a bracket in a key", "[a]\nk]=1\n" },
        { "a locale with a blank", "[a]\nk[d e]=1\n" },
        { "text after a locale", "[a]\nk[de]x=1\n" },
        { "a blank before a locale", "[a]\nk [de]=1\n" },
        { "Encoding other than UTF-8 in the first group", "[a]\nEncoding=latin1\n" },
        { "a vertical tab, which is no blank", "\v\n[a]\n" },
        { "a group ended by a carriage return at the very end", "[a]\r" },
    };
    for (const TextCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(KeyFile::Parse(entry.text).has_value());
        EXPECT_FALSE(GlibReads(entry.text)) << "GKeyFile refuses it too";
    }
}

TEST(KeyFileTest, ByteOrderMarksAndZeroBytes)
{
    const std::string record = "[a]\nx=1\n";
    // GKeyFile refuses a byte-order mark; this reader takes it and writes it back.
    const std::optional<KeyFile> marked = KeyFile::Parse("\xEF\xBB\xBF" + record);
    ASSERT_TRUE(marked.has_value());
    EXPECT_EQ(marked->Value("a", "x"), "1");
    EXPECT_EQ(marked->Text(), "\xEF\xBB\xBF" + record);
    EXPECT_FALSE(KeyFile::Parse("\xEF\xBB\xBF\xEF\xBB\xBF" + record).has_value()) << "only one mark";
    // The zero byte is added with an explicit count, since a plain string literal would end at it
    // and the reader would never see it.
    EXPECT_FALSE(KeyFile::Parse(record + std::string(1, '\0')).has_value());
    EXPECT_FALSE(KeyFile::Parse(std::string("[a]\nx=1\0y\n", 11)).has_value());
}

TEST(KeyFileTest, ValuesAreReadAsGKeyFileReadsThem)
{
    // Group a comes in two parts with b between them, so a lookup has to join the parts. Mixed and
    // mixed differ just in case, and the last line's value is not valid UTF-8.
    const std::string text = "[a]\n"
                             "plain=  text with  inner  blanks  \t\n"
                             "escaped=\\sa\\tb\\nc\\rd\\\\e\n"
                             "Mixed=1\n"
                             "mixed=2\n"
                             "[b]\n"
                             "other=3\n"
                             "[a]\n"
                             "later=4\n"
                             "invalid=\xC3\x28\n";
    const std::optional<KeyFile> file = KeyFile::Parse(text);
    ASSERT_TRUE(file.has_value());
    GKeyFile* reference = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_data(reference, text.data(), text.size(), G_KEY_FILE_NONE, nullptr));
    // GKeyFile tells names apart by case, so the comparison asks for mixed, which is 2 on both
    // sides. Asking for Mixed would give 1 from GLib but 2 from this reader, which takes the last
    // match in any case.
    for (const char* name : { "plain", "escaped", "mixed", "later" }) {
        gchar* expected = g_key_file_get_string(reference, "a", name, nullptr);
        ASSERT_NE(expected, nullptr) << name;
        EXPECT_EQ(file->Value("a", name), std::string(expected)) << name;
        // g_key_file_get_string returns a copy that the caller has to free.
        g_free(expected);
    }
    g_key_file_free(reference);

    EXPECT_EQ(file->Value("a", "MIXED"), "2") << "names match without regard to case; the last line counts";
    EXPECT_EQ(file->Value("b", "other"), "3");
    EXPECT_EQ(file->Value("a", "other"), std::nullopt) << "values belong to their group";
    // Bad bytes do not stop the file from being parsed; they show up when that one value is asked
    // for, which then counts as absent.
    EXPECT_EQ(file->Value("a", "invalid"), std::nullopt);
    EXPECT_EQ(file->Value("c", "plain"), std::nullopt);
    // A group in two parts is named once, at the place where it first appears.
    EXPECT_EQ(file->GroupNames(), (std::vector<std::string> { "a", "b" }));
}

TEST(KeyFileTest, EscapesRoundTrip)
{
    struct Case {
        std::string value;
        std::string written;
    };
    // Blanks are dropped after the equals sign on reading, so leading ones are written as escapes,
    // while blanks after the first other character stay as they are: two spaces, a, space, b,
    // space becomes \s\sa b and a space. A line feed at the start does not end the leading part,
    // so the space after it is escaped too. Line feeds, carriage returns and backslashes are
    // escaped anywhere, as they would break the line or be taken for an escape.
    const Case cases[] = {
        { "", "" },
        { "  a b ", "\\s\\sa b " },
        { "\t\ta\tb", "\\t\\ta\tb" },
        { "line\nbreak\r", "line\\nbreak\\r" },
        { "\n back\\slash", "\\n\\sback\\\\slash" },
        { "小明", "小明" },
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(portable::EscapeValue(entry.value), entry.written) << entry.written;
        EXPECT_EQ(portable::UnescapeValue(entry.written), entry.value) << entry.written;
    }
    // A backslash that starts no known escape stands for itself.
    EXPECT_EQ(portable::UnescapeValue("a\\qb\\"), "a\\qb\\");
}

TEST(KeyFileTest, AChangeRewritesOnlyItsLine)
{
    // A file's text, one value to set in it, and the exact text expected afterwards.
    struct Case {
        const char* name;
        std::string before;
        const char* group;
        const char* key;
        const char* value;
        std::string after;
    };
    // A replaced line keeps its key's spelling but loses its indentation and the spaces around the
    // equals sign. A new value goes right after the group's last value, ahead of comments that
    // follow. Where the text ends in x=1 and a carriage return, another carriage return is written
    // with the line feed: a line feed alone would make the old one part of the line's end and
    // change the value.
    const Case cases[] = {
        { "a value replaced where it is, with its spelling", "# c\n[a]\n  SCORES = 1\nx=2\n", "a", "Scores", "3",
            "# c\n[a]\nSCORES=3\nx=2\n" },
        { "the last of several matching lines", "[a]\nx=1\nX=2\n", "a", "x", "3", "[a]\nx=1\nX=3\n" },
        { "a new value after the group's last value", "[a]\nx=1\n# about b\n[b]\ny=2\n", "a", "z", "3",
            "[a]\nx=1\nz=3\n# about b\n[b]\ny=2\n" },
        { "into the group's last part", "[a]\nx=1\n[b]\n[a]\n# c\n", "a", "z", "3", "[a]\nx=1\n[b]\n[a]\nz=3\n# c\n" },
        { "a new group after an empty line", "[a]\nx=1", "b", "y", "2", "[a]\nx=1\n\n[b]\ny=2\n" },
        { "a new group in an empty file", "", "b", "y", "2", "[b]\ny=2\n" },
        { "a byte-order mark kept", "\xEF\xBB\xBF", "b", "y", "2", "\xEF\xBB\xBF[b]\ny=2\n" },
        { "a line ending with CR LF keeps it", "[a]\r\nx=1\r\n", "a", "x", "2", "[a]\r\nx=2\r\n" },
        { "a carriage return at the very end stays in its value", "[a]\nx=1\r", "a", "y", "2", "[a]\nx=1\r\r\ny=2\n" },
        { "escapes written", "[a]\n", "a", "x", " a\nb\\", "[a]\nx=\\sa\\nb\\\\\n" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::optional<KeyFile> file = KeyFile::Parse(entry.before);
        ASSERT_TRUE(file.has_value());
        // The names are taken before the change, so that each value the file already had can be
        // looked up again afterwards.
        const auto others = file->ValueNames();
        ASSERT_TRUE(file->SetValue(entry.group, entry.key, entry.value));
        EXPECT_EQ(file->Text(), entry.after);
        // The written text is parsed afresh, so what is checked is the value a later reader would
        // get and not what this object remembers.
        const std::optional<KeyFile> reread = KeyFile::Parse(file->Text());
        ASSERT_TRUE(reread.has_value());
        EXPECT_EQ(reread->Value(entry.group, entry.key), entry.value);
        // GLib refuses a byte-order mark, so texts that began with one are let off this check.
        EXPECT_TRUE(GlibReads(file->Text()) || entry.before.starts_with("\xEF\xBB\xBF"));
        // Every other value reads as before.
        const std::optional<KeyFile> original = KeyFile::Parse(entry.before);
        for (const auto& [group, name] : others) {
            // Names are compared without regard to case because a change to x may rewrite a line
            // spelled X. With x=1 and X=2 both names lead to the changed value, so neither can be
            // expected to read as before.
            if (group != entry.group || !portable::EqualIgnoringCase(name, entry.key)) {
                EXPECT_EQ(reread->Value(group, name), original->Value(group, name)) << group << " " << name;
            }
        }
    }
}

TEST(KeyFileTest, ChangesThatTheFileCouldNotHoldAreRefused)
{
    const std::string text = "[a]\nEncoding=UTF-8\n[b]\n";
    // The result is used without a check because this text is known to be readable.
    KeyFile file = *KeyFile::Parse(text);
    // Lower-case encoding has to be caught as well, since names match in any case. With this value
    // written the file could not be read again.
    EXPECT_FALSE(file.SetValue("a", "encoding", "sz:x")) << "the first group's Encoding must stay UTF-8";
    EXPECT_TRUE(file.SetValue("b", "Encoding", "sz:x")) << "only the first group's Encoding means anything";
    // The snapshot comes after the one change that succeeds, so the last comparison covers just
    // the refusals that follow.
    const std::string changed = file.Text();
    // Several of these would read back as something else: a=b would split at its first equals
    // sign, [x] would be a group and #x a comment. Blanks at either end of a name would not
    // survive, and an empty name is no key. Invalid UTF-8 is refused here although the reader puts
    // up with it in a file it loads.
    for (const char* name : { "", "a=b", "[x]", "#x", " x", "x ", "x\ty", "\xFF" })
        EXPECT_FALSE(file.SetValue("a", name, "v")) << name;
    // A bracket would end or spoil the group's line, and a line feed would cut it in two.
    for (const char* group : { "", "a]", "[a", "a\nb", "\xFF" })
        EXPECT_FALSE(file.SetValue(group, "x", "v")) << group;
    // The length is given so that the zero byte and the b after it become part of the value.
    EXPECT_FALSE(file.SetValue("a", "x", std::string("a\0b", 3)));
    EXPECT_FALSE(file.SetValue("a", "x", "\xFF"));
    EXPECT_FALSE(file.SetValue("a", "x", "\fx")) << "a leading form feed would be lost";
    EXPECT_FALSE(file.AddGroup("a]b"));
    EXPECT_EQ(file.Text(), changed) << "refused changes change nothing";
}

} // namespace
