// The key-file reader and writer: GLib's key-file syntax, read and written without GLib.
//
// Syntax, line by line (lines end with a line feed; a carriage return just before it is
// not part of the line). Blanks here are spaces, tabs, form feeds and carriage returns.
//   - A line that is empty or blank, or whose first character after blanks is #, is a
//     comment.
//   - [name] after blanks, with only spaces and tabs after the ], starts a group. The
//     name is not empty and holds no [, ] or control character. A group may appear more
//     than once; its values are those of all its parts.
//   - name=value is a value of the group above it (a value before any group makes the
//     file unreadable). The name ends before the first =, its trailing blanks dropped; it
//     holds no [ or ] except a locale suffix such as [de_DE] at its end, and neither
//     begins nor ends with a space. The value starts after the blanks that follow the =
//     and runs to the end of the line. In the file's first group, Encoding must be UTF-8.
//   - Any other line makes the file unreadable, as does a zero byte anywhere.
// A UTF-8 byte-order mark at the very start is accepted and written back. Names and
// values need not be valid UTF-8 for the file to be read; a value that is not, once
// unescaped, reads as absent.
//
// This is what GKeyFile reads, with two differences: it refuses a byte-order mark, and
// it accepts only letters and digits of any script, -, _, . and @ in a locale suffix,
// where this reader accepts any byte outside ASCII too.
//
// Every line is kept as it was written, comments and lines of no interest included, so
// that Text() gives back the parsed text exactly; a change rewrites the one line it
// concerns, or adds one.
#include "ui/platform/registry/key_file.h"

#include <cstdint>
#include <unordered_set>

#include "ui/platform/unicode/upper_case.h"
#include "ui/platform/unicode/utf.h"

namespace portable {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\n\f\r";
constexpr size_t kNone = std::string::npos;

bool IsControl(char character)
{
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7F;
}

std::string_view SkipBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    return first == kNone ? std::string_view() : text.substr(first);
}

std::string_view TrimTrailingBlanks(std::string_view text)
{
    const size_t last = text.find_last_not_of(kBlanks);
    return last == kNone ? std::string_view() : text.substr(0, last + 1);
}

bool IsGroupName(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char character : name) {
        if (character == '[' || character == ']' || IsControl(character))
            return false;
    }
    return true;
}

bool IsLocaleCharacter(char character)
{
    const auto byte = static_cast<unsigned char>(character);
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
        || character == '-' || character == '_' || character == '.' || character == '@' || byte >= 0x80;
}

bool IsKeyName(std::string_view name)
{
    const size_t bracket = name.find_first_of("[]");
    const std::string_view base = name.substr(0, bracket);
    if (base.empty() || base.front() == ' ' || base.back() == ' ')
        return false;
    if (bracket == kNone)
        return true;
    if (name[bracket] != '[' || name.back() != ']')
        return false;
    for (const char character : name.substr(bracket + 1, name.size() - bracket - 2)) {
        if (!IsLocaleCharacter(character))
            return false;
    }
    return true;
}

bool EqualIgnoringAsciiCase(std::string_view first, std::string_view second)
{
    if (first.size() != second.size())
        return false;
    for (size_t index = 0; index < first.size(); ++index) {
        char a = first[index];
        char b = second[index];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

bool IsStorableGroupName(std::string_view name)
{
    return IsGroupName(name) && IsValidUtf8(name);
}

// A name must read back as itself: the reader drops blanks around it, reads a line that
// starts with # as a comment, and gives = and [ ] their own meanings.
bool IsStorableValueName(std::string_view name)
{
    if (name.empty() || !IsValidUtf8(name) || name.find_first_of("=[]") != kNone || name.front() == ' '
        || name.back() == ' ' || name.front() == '#')
        return false;
    for (const char character : name) {
        if (IsControl(character))
            return false;
    }
    return true;
}

// Blanks and tabs are escaped only at the start, where the reader would drop them; after
// the first other character (a line break counts as none) they stand for themselves.
std::string EscapeValue(std::string_view value)
{
    std::string written;
    written.reserve(value.size());
    bool leading = true;
    for (const char character : value) {
        switch (character) {
        case ' ':
            written += leading ? "\\s" : " ";
            break;
        case '\t':
            written += leading ? "\\t" : "\t";
            break;
        case '\n':
            written += "\\n";
            break;
        case '\r':
            written += "\\r";
            break;
        case '\\':
            written += "\\\\";
            leading = false;
            break;
        default:
            written += character;
            leading = false;
            break;
        }
    }
    return written;
}

std::string UnescapeValue(std::string_view written)
{
    std::string value;
    value.reserve(written.size());
    for (size_t index = 0; index < written.size(); ++index) {
        if (written[index] != '\\' || index + 1 == written.size()) {
            value += written[index];
            continue;
        }
        switch (written[index + 1]) {
        case 's':
            value += ' ';
            break;
        case 'n':
            value += '\n';
            break;
        case 't':
            value += '\t';
            break;
        case 'r':
            value += '\r';
            break;
        case '\\':
            value += '\\';
            break;
        default:
            value += written.substr(index, 2);
            break;
        }
        ++index;
    }
    return value;
}

std::optional<KeyFile> KeyFile::Parse(std::string_view text)
{
    KeyFile file;
    if (text.starts_with(kByteOrderMark)) {
        file.m_byteOrderMark = true;
        text.remove_prefix(kByteOrderMark.size());
    }
    if (text.find('\0') != kNone)
        return std::nullopt;
    file.m_endsWithLineFeed = text.empty() || text.back() == '\n';

    std::string_view group;
    std::string_view firstGroup;
    bool inGroup = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool terminated = end != kNone;
        if (!terminated)
            end = text.size();
        const std::string_view written = text.substr(start, end - start);
        std::string_view content = written;
        if (terminated && content.ends_with('\r'))
            content.remove_suffix(1);

        Line line;
        if (!ReadLine(content, &line))
            return std::nullopt;
        if (line.kind == Line::Kind::Group) {
            group = content.substr(content.find('[') + 1, line.name.size());
            if (!inGroup)
                firstGroup = group;
            inGroup = true;
        } else if (line.kind == Line::Kind::Entry) {
            if (!inGroup)
                return std::nullopt;
            if (group == firstGroup && line.name == "Encoding" && !EqualIgnoringAsciiCase(line.value, "UTF-8"))
                return std::nullopt;
        }
        line.text = written;
        file.m_lines.push_back(std::move(line));
        start = end + 1;
    }
    return file;
}

// Reads one line without its line ending into line; false when it is neither a comment,
// a group nor a value.
bool KeyFile::ReadLine(std::string_view content, Line* line)
{
    const std::string_view text = SkipBlanks(content);
    if (text.empty() || text.front() == '#') {
        line->kind = Line::Kind::Other;
        return true;
    }
    if (text.front() == '[') {
        const size_t close = text.find(']');
        if (close != kNone && text.find_first_not_of(" \t", close + 1) == kNone) {
            const std::string_view name = text.substr(1, close - 1);
            if (!IsGroupName(name))
                return false;
            line->kind = Line::Kind::Group;
            line->name = name;
            return true;
        }
    }
    const size_t equals = text.find('=');
    if (equals == kNone || equals == 0)
        return false;
    const std::string_view name = TrimTrailingBlanks(text.substr(0, equals));
    if (!IsKeyName(name))
        return false;
    line->kind = Line::Kind::Entry;
    line->name = name;
    line->value = SkipBlanks(text.substr(equals + 1));
    return true;
}

std::string KeyFile::Text() const
{
    std::string text;
    if (m_byteOrderMark)
        text = kByteOrderMark;
    for (size_t index = 0; index < m_lines.size(); ++index) {
        text += m_lines[index].text;
        if (index + 1 < m_lines.size() || m_endsWithLineFeed)
            text += '\n';
    }
    return text;
}

std::vector<std::string> KeyFile::GroupNames() const
{
    std::vector<std::string> names;
    std::unordered_set<std::string_view> seen;
    for (const Line& line : m_lines) {
        if (line.kind == Line::Kind::Group && seen.insert(line.name).second)
            names.push_back(line.name);
    }
    return names;
}

bool KeyFile::HasGroup(std::string_view group) const
{
    for (const Line& line : m_lines) {
        if (line.kind == Line::Kind::Group && line.name == group)
            return true;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> KeyFile::ValueNames() const
{
    std::vector<std::pair<std::string, std::string>> names;
    const std::string* group = nullptr;
    for (const Line& line : m_lines) {
        if (line.kind == Line::Kind::Group)
            group = &line.name;
        else if (line.kind == Line::Kind::Entry)
            names.emplace_back(*group, line.name);
    }
    return names;
}

size_t KeyFile::FindEntry(std::string_view group, std::string_view name) const
{
    size_t found = kNone;
    bool inGroup = false;
    for (size_t index = 0; index < m_lines.size(); ++index) {
        const Line& line = m_lines[index];
        if (line.kind == Line::Kind::Group)
            inGroup = line.name == group;
        else if (line.kind == Line::Kind::Entry && inGroup && EqualIgnoringCase(line.name, name))
            found = index;
    }
    return found;
}

// After the last value of the group's last part, or right after its heading when that
// part has no value yet.
size_t KeyFile::InsertionPoint(std::string_view group) const
{
    size_t point = m_lines.size();
    bool inGroup = false;
    for (size_t index = 0; index < m_lines.size(); ++index) {
        const Line& line = m_lines[index];
        if (line.kind == Line::Kind::Group) {
            inGroup = line.name == group;
            if (inGroup)
                point = index + 1;
        } else if (line.kind == Line::Kind::Entry && inGroup) {
            point = index + 1;
        }
    }
    return point;
}

bool KeyFile::IsFirstGroup(std::string_view group) const
{
    for (const Line& line : m_lines) {
        if (line.kind == Line::Kind::Group)
            return line.name == group;
    }
    return true; // a file without groups: the group is about to become the first
}

// A change always leaves the file ending with a line feed. A carriage return that ends
// the last line without one belongs to its content, so it gets a second one, which the
// reader drops before the line feed.
void KeyFile::TerminateLastLine()
{
    if (m_endsWithLineFeed)
        return;
    if (!m_lines.empty() && m_lines.back().text.ends_with('\r'))
        m_lines.back().text += '\r';
    m_endsWithLineFeed = true;
}

bool KeyFile::AddGroup(std::string_view group)
{
    if (!IsStorableGroupName(group))
        return false;
    if (HasGroup(group))
        return true;
    TerminateLastLine();
    // Groups are set apart by an empty line, as GKeyFile writes them.
    if (!m_lines.empty() && !m_lines.back().text.empty() && m_lines.back().text != "\r")
        m_lines.push_back(Line {});
    Line heading;
    heading.kind = Line::Kind::Group;
    heading.name = group;
    heading.text = "[" + heading.name + "]";
    m_lines.push_back(std::move(heading));
    return true;
}

std::optional<std::string> KeyFile::Value(std::string_view group, std::string_view name) const
{
    const size_t index = FindEntry(group, name);
    if (index == kNone)
        return std::nullopt;
    std::string value = UnescapeValue(m_lines[index].value);
    if (!IsValidUtf8(value))
        return std::nullopt;
    return value;
}

bool KeyFile::HasValue(std::string_view group, std::string_view name) const
{
    return FindEntry(group, name) != kNone;
}

bool KeyFile::SetValue(std::string_view group, std::string_view name, std::string_view value)
{
    if (!IsStorableGroupName(group) || !IsStorableValueName(name) || !IsValidUtf8(value) || value.find('\0') != kNone
        || value.starts_with('\f'))
        return false;
    const size_t found = FindEntry(group, name);
    Line line;
    line.kind = Line::Kind::Entry;
    line.name = found != kNone ? m_lines[found].name : std::string(name);
    line.value = EscapeValue(value);
    if (line.name == "Encoding" && IsFirstGroup(group) && !EqualIgnoringAsciiCase(line.value, "UTF-8"))
        return false;
    line.text = line.name + "=" + line.value;

    TerminateLastLine();
    if (found != kNone) {
        // A line that ended with a carriage return and a line feed keeps that ending.
        if (m_lines[found].text.ends_with('\r'))
            line.text += '\r';
        m_lines[found] = std::move(line);
        return true;
    }
    AddGroup(group);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(InsertionPoint(group)), std::move(line));
    return true;
}

} // namespace portable
