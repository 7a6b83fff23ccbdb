// Holds the portable dialog descriptions and string table equal to those of res/kolvane.rc:
// the script is read as the resource compiler reads it (the #defines of resource.h and
// texts.h substituted, adjacent strings joined, windres's default control styles applied)
// and every field is compared; and the layouts of res/layouts.h equal to the templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/platform/language/catalog.h"
#include "ui/platform/window_model/dialog_templates.h"
#include "ui/platform/window_model/string_table.h"

namespace {

std::string ReadText(const std::string& relativePath)
{
    std::ifstream file(std::string(KOLVANE_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + relativePath);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// The values the Windows headers give to the names the script uses, written out here so
// that a wrong value in dialog_templates.h cannot hide behind itself.
const std::map<std::string, int64_t> kWindowsNames = {
    { "WS_POPUP", 0x80000000 },
    { "WS_CHILD", 0x40000000 },
    { "WS_VISIBLE", 0x10000000 },
    { "WS_CAPTION", 0x00C00000 },
    { "WS_BORDER", 0x00800000 },
    { "WS_SYSMENU", 0x00080000 },
    { "WS_GROUP", 0x00020000 },
    { "WS_MINIMIZEBOX", 0x00020000 },
    { "WS_TABSTOP", 0x00010000 },
    { "WS_EX_APPWINDOW", 0x00040000 },
    { "DS_MODALFRAME", 0x80 },
    { "DS_SETFONT", 0x40 },
    { "DS_FIXEDSYS", 0x08 },
    { "BS_DEFPUSHBUTTON", 0x01 },
    { "ES_LEFT", 0x00 },
    { "ES_AUTOHSCROLL", 0x80 },
    { "SS_LEFT", 0x00 },
    { "IDOK", 1 },
    { "IDCANCEL", 2 },
    { "LANG_CHINESE", 0x04 },
    { "SUBLANG_CHINESE_SIMPLIFIED", 0x02 },
    { "LANG_ENGLISH", 0x09 },
    { "SUBLANG_ENGLISH_US", 0x01 },
};

// windres's styles for controls given without their own: a statement's styles are added
// to these.
constexpr int64_t kDefPushButtonStyle = 0x40000000 | 0x10000000 | 0x00010000 | 0x01;
constexpr int64_t kEditTextStyle = 0x40000000 | 0x10000000 | 0x00800000 | 0x00010000 | 0x00;
constexpr int64_t kLeftTextStyle = 0x40000000 | 0x10000000 | 0x00020000 | 0x00;

// A small preprocessor: line continuations, // comments, #define of object-like macros,
// #ifdef / #ifndef / #else / #endif; #include and #pragma are skipped (the two headers
// are read explicitly, in the script's order).
class Preprocessor {
public:
    std::string Run(const std::string& text)
    {
        std::string joined;
        for (size_t index = 0; index < text.size(); ++index) {
            if (text[index] == '\\' && index + 1 < text.size() && text[index + 1] == '\n') {
                ++index;
                continue;
            }
            if (text[index] != '\r')
                joined.push_back(text[index]);
        }
        std::string body;
        std::vector<bool> active;
        size_t start = 0;
        while (start <= joined.size()) {
            size_t end = joined.find('\n', start);
            if (end == std::string::npos)
                end = joined.size();
            const std::string line = StripComment(joined.substr(start, end - start));
            start = end + 1;
            const size_t first = line.find_first_not_of(" \t");
            const bool enabled = std::find(active.begin(), active.end(), false) == active.end();
            if (first != std::string::npos && line[first] == '#') {
                Directive(line.substr(first + 1), enabled, active);
                continue;
            }
            if (enabled)
                body += line + "\n";
        }
        return body;
    }

    const std::map<std::string, std::string>& Macros() const { return m_macros; }

private:
    static std::string StripComment(const std::string& line)
    {
        bool inString = false;
        for (size_t index = 0; index < line.size(); ++index) {
            if (line[index] == '"')
                inString = !inString;
            if (!inString && line.compare(index, 2, "//") == 0)
                return line.substr(0, index);
        }
        return line;
    }

    void Directive(const std::string& directive, bool enabled, std::vector<bool>& active)
    {
        std::string name;
        std::string rest;
        const size_t nameStart = directive.find_first_not_of(" \t");
        const size_t nameEnd = directive.find_first_of(" \t", nameStart);
        name = directive.substr(nameStart, nameEnd - nameStart);
        if (nameEnd != std::string::npos)
            rest = directive.substr(nameEnd);
        const auto trim = [](std::string text) {
            const size_t first = text.find_first_not_of(" \t");
            const size_t last = text.find_last_not_of(" \t");
            return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        };
        rest = trim(rest);
        if (name == "ifdef" || name == "ifndef") {
            const bool defined = m_macros.contains(rest);
            active.push_back(name == "ifdef" ? defined : !defined);
        } else if (name == "else") {
            active.back() = !active.back();
        } else if (name == "endif") {
            active.pop_back();
        } else if (name == "define" && enabled) {
            const size_t split = rest.find_first_of(" \t");
            m_macros[rest.substr(0, split)] = split == std::string::npos ? "" : trim(rest.substr(split));
        } else if (name != "include" && name != "pragma" && name != "define") {
            throw std::runtime_error("unexpected directive #" + name);
        }
    }

    std::map<std::string, std::string> m_macros;
};

struct Token {
    enum class Kind { Identifier, Number, String, Symbol, End } kind = Kind::End;
    std::string text;
    int64_t number = 0;
};

class Tokenizer {
public:
    Tokenizer(const std::map<std::string, std::string>& macros)
        : m_macros(macros)
    {
    }

    std::vector<Token> Run(const std::string& text, int depth = 0)
    {
        if (depth > 16)
            throw std::runtime_error("macros nest too deeply");
        std::vector<Token> tokens;
        size_t index = 0;
        while (index < text.size()) {
            const unsigned char character = static_cast<unsigned char>(text[index]);
            if (std::isspace(character)) {
                ++index;
            } else if (character == '"') {
                std::string value;
                ++index;
                while (index < text.size()) {
                    if (text[index] == '"' && index + 1 < text.size() && text[index + 1] == '"') {
                        value.push_back('"');
                        index += 2;
                    } else if (text[index] == '"') {
                        break;
                    } else if (text[index] == '\\' && index + 1 < text.size()) {
                        const char escaped = text[index + 1];
                        value.push_back(escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped);
                        index += 2;
                    } else {
                        value.push_back(text[index++]);
                    }
                }
                ++index;
                tokens.push_back({ Token::Kind::String, value, 0 });
            } else if (std::isdigit(character)) {
                size_t used = 0;
                const int64_t number = std::stoll(text.substr(index), &used, 0);
                index += used;
                while (index < text.size() && (text[index] == 'L' || text[index] == 'l' || text[index] == 'U'))
                    ++index;
                tokens.push_back({ Token::Kind::Number, "", number });
            } else if (std::isalpha(character) || character == '_') {
                const size_t start = index;
                while (index < text.size()
                    && (std::isalnum(static_cast<unsigned char>(text[index])) || text[index] == '_'))
                    ++index;
                const std::string name = text.substr(start, index - start);
                const auto macro = m_macros.find(name);
                if (macro != m_macros.end()) {
                    for (Token& token : Run(macro->second, depth + 1))
                        tokens.push_back(std::move(token));
                } else {
                    tokens.push_back({ Token::Kind::Identifier, name, 0 });
                }
            } else {
                tokens.push_back({ Token::Kind::Symbol, std::string(1, static_cast<char>(character)), 0 });
                ++index;
            }
        }
        return tokens;
    }

private:
    const std::map<std::string, std::string>& m_macros;
};

class ScriptParser {
public:
    explicit ScriptParser(std::vector<Token> tokens)
        : m_tokens(std::move(tokens))
    {
    }

    std::vector<portable::DialogTemplate> Dialogs()
    {
        std::vector<portable::DialogTemplate> dialogs;
        while (!AtEnd()) {
            if (IsIdentifier(Peek(), "STRINGTABLE")) {
                Next();
                if (!IsIdentifier(Next(), "BEGIN"))
                    throw std::runtime_error("a string table without BEGIN");
                while (!IsIdentifier(Peek(), "END")) {
                    const uint32_t id = static_cast<uint32_t>(Number());
                    m_stringTable.emplace_back(id, Text());
                }
                Next();
                continue;
            }
            if (IsIdentifier(Peek(), "LANGUAGE")) {
                Next();
                const int64_t primary = Expression();
                Expect(",");
                const int64_t secondary = Expression();
                m_language = static_cast<uint16_t>((secondary << 10) | primary);
                continue;
            }
            const Token name = Next();
            const Token type = Next();
            if (IsIdentifier(type, "DIALOGEX")) {
                if (name.kind != Token::Kind::Number)
                    throw std::runtime_error("a dialog named " + name.text + " without a number");
                dialogs.push_back(Dialog(static_cast<uint32_t>(name.number)));
            } else if (IsIdentifier(type, "BITMAP") || IsIdentifier(type, "ICON")
                || IsIdentifier(type, "RT_MANIFEST")) {
                if (Next().kind != Token::Kind::String)
                    throw std::runtime_error("a resource without its file");
            } else if (IsIdentifier(type, "VERSIONINFO")) {
                while (!IsIdentifier(Peek(), "BEGIN"))
                    Next();
                SkipBlock();
            } else {
                throw std::runtime_error("unexpected statement at " + name.text + " " + type.text);
            }
        }
        return dialogs;
    }

private:
    bool AtEnd() const { return m_position >= m_tokens.size(); }
    const Token& Peek() const
    {
        static const Token end;
        return AtEnd() ? end : m_tokens[m_position];
    }
    Token Next()
    {
        if (AtEnd())
            throw std::runtime_error("the script ends early");
        return m_tokens[m_position++];
    }
    static bool IsIdentifier(const Token& token, const char* name)
    {
        return token.kind == Token::Kind::Identifier && token.text == name;
    }
    static bool IsSymbol(const Token& token, const char* symbol)
    {
        return token.kind == Token::Kind::Symbol && token.text == symbol;
    }
    void Expect(const char* symbol)
    {
        if (!IsSymbol(Next(), symbol))
            throw std::runtime_error(std::string("expected ") + symbol);
    }
    bool Accept(const char* symbol)
    {
        if (!IsSymbol(Peek(), symbol))
            return false;
        Next();
        return true;
    }

    void SkipBlock()
    {
        int depth = 0;
        do {
            const Token token = Next();
            if (IsIdentifier(token, "BEGIN"))
                ++depth;
            else if (IsIdentifier(token, "END"))
                --depth;
        } while (depth > 0);
    }

    int64_t Term()
    {
        const Token token = Next();
        if (token.kind == Token::Kind::Number)
            return token.number;
        if (IsSymbol(token, "-"))
            return -Term();
        if (IsSymbol(token, "(")) {
            const int64_t value = Expression();
            Expect(")");
            return value;
        }
        if (token.kind == Token::Kind::Identifier) {
            const auto known = kWindowsNames.find(token.text);
            if (known != kWindowsNames.end())
                return known->second;
        }
        throw std::runtime_error("unknown value " + token.text);
    }

    int64_t Expression()
    {
        int64_t value = Term();
        while (Accept("|"))
            value |= Term();
        return value;
    }

    std::string Text()
    {
        std::string text;
        if (Peek().kind != Token::Kind::String)
            throw std::runtime_error("expected a string");
        while (Peek().kind == Token::Kind::String)
            text += Next().text;
        return text;
    }

    int32_t Number() { return static_cast<int32_t>(Expression()); }

    portable::DialogTemplate Dialog(uint32_t id)
    {
        portable::DialogTemplate dialog {};
        dialog.id = id;
        dialog.language = m_language;
        dialog.x = Number();
        Expect(",");
        dialog.y = Number();
        Expect(",");
        dialog.width = Number();
        Expect(",");
        dialog.height = Number();
        while (!IsIdentifier(Peek(), "BEGIN")) {
            const Token option = Next();
            if (IsIdentifier(option, "STYLE")) {
                dialog.style |= static_cast<uint32_t>(Expression());
            } else if (IsIdentifier(option, "EXSTYLE")) {
                dialog.exStyle = static_cast<uint32_t>(Expression());
            } else if (IsIdentifier(option, "CAPTION")) {
                dialog.caption = Keep(Text());
                dialog.style |= 0x00C00000; // windres adds WS_CAPTION with a caption
            } else if (IsIdentifier(option, "FONT")) {
                dialog.fontPoints = Number();
                Expect(",");
                dialog.fontName = Keep(Text());
                Expect(",");
                dialog.fontWeight = Number();
                Expect(",");
                dialog.fontItalic = Number() != 0;
                Expect(",");
                dialog.fontCharset = Number();
                dialog.style |= 0x40; // and DS_SETFONT with a font
            } else {
                throw std::runtime_error("unknown dialog option " + option.text);
            }
        }
        Next();
        while (!IsIdentifier(Peek(), "END"))
            dialog.controls.push_back(Control());
        Next();
        return dialog;
    }

    portable::ControlTemplate Control()
    {
        const Token keyword = Next();
        portable::ControlTemplate control {};
        int64_t style = 0;
        bool hasText = true;
        if (IsIdentifier(keyword, "DEFPUSHBUTTON")) {
            control.kind = portable::ControlKind::DefaultPushButton;
            style = kDefPushButtonStyle;
        } else if (IsIdentifier(keyword, "EDITTEXT")) {
            control.kind = portable::ControlKind::Edit;
            style = kEditTextStyle;
            hasText = false;
        } else if (IsIdentifier(keyword, "LTEXT")) {
            control.kind = portable::ControlKind::StaticText;
            style = kLeftTextStyle;
        } else {
            throw std::runtime_error("unknown control " + keyword.text);
        }
        control.text = Keep(hasText ? Text() : std::string());
        if (hasText)
            Expect(",");
        control.id = Number();
        Expect(",");
        control.x = Number();
        Expect(",");
        control.y = Number();
        Expect(",");
        control.width = Number();
        Expect(",");
        control.height = Number();
        if (Accept(","))
            style |= Expression();
        if (Accept(","))
            Expression(); // extended style: none of the script's controls has one
        control.style = static_cast<uint32_t>(style);
        return control;
    }

    // The parsed templates point at texts kept here, as the real ones point at literals.
    const char* Keep(std::string text) { return m_strings->emplace_back(std::move(text)).c_str(); }

    std::vector<Token> m_tokens;
    size_t m_position = 0;
    uint16_t m_language = 0;

public:
    std::shared_ptr<std::deque<std::string>> m_strings = std::make_shared<std::deque<std::string>>();
    std::vector<std::pair<uint32_t, std::string>> m_stringTable;
};

struct ParsedScript {
    std::vector<portable::DialogTemplate> dialogs;
    std::shared_ptr<std::deque<std::string>> strings;
    std::vector<std::pair<uint32_t, std::string>> stringTable;
};

ParsedScript ParseScript()
{
    Preprocessor preprocessor;
    preprocessor.Run(ReadText("res/resource.h"));
    preprocessor.Run(ReadText("res/texts.h"));
    const std::string body = preprocessor.Run(ReadText("res/kolvane.rc"));
    ScriptParser parser(Tokenizer(preprocessor.Macros()).Run(body));
    ParsedScript script;
    script.dialogs = parser.Dialogs();
    script.strings = parser.m_strings;
    script.stringTable = parser.m_stringTable;
    return script;
}

std::string Text(const char* text)
{
    return text == nullptr ? std::string("(null)") : std::string(text);
}

TEST(DialogTemplates, EqualTheResourceScript)
{
    ParsedScript script;
    ASSERT_NO_THROW(script = ParseScript());
    const std::vector<portable::DialogTemplate>& described = portable::AllDialogTemplates();
    ASSERT_EQ(script.dialogs.size(), 3u);
    ASSERT_EQ(described.size(), script.dialogs.size());

    for (size_t index = 0; index < script.dialogs.size(); ++index) {
        const portable::DialogTemplate& expected = script.dialogs[index];
        const portable::DialogTemplate* actual = portable::FindDialogTemplate(expected.id);
        ASSERT_NE(actual, nullptr) << "dialog " << expected.id;
        SCOPED_TRACE("dialog " + std::to_string(expected.id));
        EXPECT_EQ(actual->language, expected.language);
        EXPECT_EQ(actual->x, expected.x);
        EXPECT_EQ(actual->y, expected.y);
        EXPECT_EQ(actual->width, expected.width);
        EXPECT_EQ(actual->height, expected.height);
        EXPECT_EQ(actual->style, expected.style) << std::hex << actual->style << " / " << expected.style;
        EXPECT_EQ(actual->exStyle, expected.exStyle);
        EXPECT_EQ(Text(actual->caption), Text(expected.caption));
        EXPECT_EQ(Text(actual->fontName), Text(expected.fontName));
        EXPECT_EQ(actual->fontPoints, expected.fontPoints);
        EXPECT_EQ(actual->fontWeight, expected.fontWeight);
        EXPECT_EQ(actual->fontItalic, expected.fontItalic);
        EXPECT_EQ(actual->fontCharset, expected.fontCharset);
        ASSERT_EQ(actual->controls.size(), expected.controls.size());
        for (size_t control = 0; control < expected.controls.size(); ++control) {
            SCOPED_TRACE("control " + std::to_string(control));
            const portable::ControlTemplate& want = expected.controls[control];
            const portable::ControlTemplate& have = actual->controls[control];
            EXPECT_EQ(have.kind, want.kind);
            EXPECT_EQ(have.id, want.id);
            EXPECT_EQ(have.x, want.x);
            EXPECT_EQ(have.y, want.y);
            EXPECT_EQ(have.width, want.width);
            EXPECT_EQ(have.height, want.height);
            EXPECT_EQ(have.style, want.style) << std::hex << have.style << " / " << want.style;
            EXPECT_EQ(Text(have.text), Text(want.text));
        }
    }
}

TEST(StringTable, EqualsTheResourceScript)
{
    ParsedScript script;
    ASSERT_NO_THROW(script = ParseScript());
    std::vector<std::pair<uint32_t, std::string>> described;
    for (const portable::StringTableEntry& entry : portable::StringTable())
        described.emplace_back(entry.id, entry.original);
    EXPECT_EQ(described, script.stringTable);
    // One block of sixteen, so that a language's table is one resource.
    for (const auto& [id, text] : script.stringTable)
        EXPECT_EQ(id / 16, script.stringTable.front().first / 16) << id;
}

// The original layout of a dialog is its template's size and controls' rectangles, so that
// a catalog that keeps it changes nothing; the game window has none.
TEST(DialogLayouts, AreTheTemplatesOwn)
{
    for (const portable::DialogTemplate& dialog : portable::AllDialogTemplates()) {
        SCOPED_TRACE("dialog " + std::to_string(dialog.id));
        const portable::LayoutMessage* message = portable::FindLayoutMessage(dialog.id);
        if (dialog.controls.empty()) {
            EXPECT_EQ(message, nullptr);
            continue;
        }
        ASSERT_NE(message, nullptr);
        const std::optional<portable::DialogLayout> layout = portable::ParseDialogLayout(message->layout);
        ASSERT_TRUE(layout.has_value()) << message->layout;
        EXPECT_EQ(layout->width, dialog.width);
        EXPECT_EQ(layout->height, dialog.height);
        ASSERT_EQ(layout->controls.size(), dialog.controls.size());
        for (size_t index = 0; index < dialog.controls.size(); ++index) {
            EXPECT_EQ(layout->controls[index].x, dialog.controls[index].x) << index;
            EXPECT_EQ(layout->controls[index].y, dialog.controls[index].y) << index;
            EXPECT_EQ(layout->controls[index].width, dialog.controls[index].width) << index;
            EXPECT_EQ(layout->controls[index].height, dialog.controls[index].height) << index;
        }
    }
}

// Every catalog gives each dialog a layout that reads, with as many controls as the dialog
// has: one that did not would leave the dialog at the original's size, its texts cut off.
TEST(DialogLayouts, EveryCatalogGivesLayoutsThatRead)
{
    std::istringstream names(KOLVANE_LANGUAGES);
    size_t catalogs = 0;
    for (std::string language; names >> language; ++catalogs) {
        SCOPED_TRACE("catalog " + language);
        std::optional<portable::Catalog> catalog
            = portable::ReadCatalog(portable::CatalogPath(KOLVANE_LOCALE_DIR, language));
        ASSERT_TRUE(catalog.has_value());
        for (const portable::DialogTemplate& dialog : portable::AllDialogTemplates()) {
            const portable::LayoutMessage* message = portable::FindLayoutMessage(dialog.id);
            if (message == nullptr)
                continue;
            const std::string* translated = catalog->Find(message->layout, message->context);
            ASSERT_NE(translated, nullptr) << "dialog " << dialog.id;
            const std::optional<portable::DialogLayout> layout = portable::ParseDialogLayout(*translated);
            ASSERT_TRUE(layout.has_value()) << *translated;
            EXPECT_EQ(layout->controls.size(), dialog.controls.size()) << *translated;
        }
    }
    EXPECT_GT(catalogs, 0u);
}

TEST(DialogLayouts, AreReadOnlyWhole)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        { "209 71; 152 50 50 14; 7 34 195 14; 14 7 188 20", true },
        { "209 71", true },
        { "209 71;152 50 50 14", true },
        { "209", false },
        { "209 71 3", false },
        { "209 71; 152 50 50", false },
        { "209 71; 152 50 50 14 9", false },
        { "209 71; 152 50 50 x", false },
        { "209 71; 152 -50 50 14", false },
        { "209 99999", false },
        { "", false },
        { "209 71;", false },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(portable::ParseDialogLayout(entry.text).has_value(), entry.valid) << entry.text;
}

TEST(DialogTemplates, AreFoundByTheirNumbers)
{
    for (const portable::DialogTemplate& dialog : portable::AllDialogTemplates())
        EXPECT_EQ(portable::FindDialogTemplate(dialog.id), &dialog);
    EXPECT_EQ(portable::FindDialogTemplate(9999), nullptr);
}

} // namespace
