// A key file (the syntax of GLib's GKeyFile) held line by line, so that reading a file
// and writing it back gives the same bytes, and a change rewrites only the lines it must.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace portable {

class KeyFile {
public:
    // An empty file.
    KeyFile() = default;

    // The file that text holds, or nothing when text cannot be read as a key file
    // (key_file.cpp gives the syntax).
    static std::optional<KeyFile> Parse(std::string_view text);

    // The whole file: the text it was parsed from, with the changes made since.
    std::string Text() const;

    // The distinct group names, in the order they first appear.
    std::vector<std::string> GroupNames() const;
    bool HasGroup(std::string_view group) const;
    // Every value line as its group and its name, in file order.
    std::vector<std::pair<std::string, std::string>> ValueNames() const;

    // Adds an empty group at the end, unless the file has one of that name. False, with
    // nothing changed, when the name cannot be stored (IsStorableGroupName).
    bool AddGroup(std::string_view group);

    // The value of name in group with its escapes undone; names match without regard to
    // case, and of several matching lines the last one counts. Nothing when there is no
    // such value or its text is not valid UTF-8.
    std::optional<std::string> Value(std::string_view group, std::string_view name) const;
    // Whether group has a line for name, readable or not.
    bool HasValue(std::string_view group, std::string_view name) const;

    // Sets name in group to value. The line that Value reads is rewritten, keeping the
    // spelling of its name; without one, a line is added after the group's last value,
    // the group itself added at the end first when missing. False, with nothing changed,
    // when the group or name cannot be stored, or the value is not valid UTF-8, holds a
    // zero byte or begins with a form feed (which the syntax cannot keep), or the line
    // would make the file unreadable (an Encoding other than UTF-8 in the first group).
    // After a true answer, Value gives back value exactly.
    bool SetValue(std::string_view group, std::string_view name, std::string_view value);

private:
    struct Line {
        enum class Kind { Other, Group, Entry };
        Kind kind = Kind::Other;
        std::string text; // as written, without its line feed
        std::string name; // a group's name, or an entry's value name
        std::string value; // an entry's value as written, escapes and all
    };

    static bool ReadLine(std::string_view content, Line* line);
    size_t FindEntry(std::string_view group, std::string_view name) const;
    size_t InsertionPoint(std::string_view group) const;
    bool IsFirstGroup(std::string_view group) const;
    void TerminateLastLine();

    std::vector<Line> m_lines;
    bool m_byteOrderMark = false;
    bool m_endsWithLineFeed = true;
};

// Whether a text can name a group, or a value, so that the file reads back the same.
bool IsStorableGroupName(std::string_view name);
bool IsStorableValueName(std::string_view name);

// GKeyFile's escapes for values: \s (a leading blank), \t (a leading tab), \n, \r and \\.
// Unescaping keeps a backslash that starts no known escape as it is written.
std::string EscapeValue(std::string_view value);
std::string UnescapeValue(std::string_view written);

} // namespace portable
