// The three dialog templates of kolvane.rc, described for the backends that build their
// dialogs themselves, and the same templates in the program's language. A test holds this
// description equal to the resource script.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace portable {

// Window and control styles, with the values Windows gives them.
namespace style {
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t WS_EX_APPWINDOW = 0x00040000;
inline constexpr uint32_t DS_MODALFRAME = 0x00000080;
inline constexpr uint32_t DS_SETFONT = 0x00000040;
inline constexpr uint32_t DS_FIXEDSYS = 0x00000008;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x00000001;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x00000080;
inline constexpr uint32_t SS_LEFT = 0x00000000;
} // namespace style

enum class ControlKind { DefaultPushButton, Edit, StaticText };

struct ControlTemplate {
    ControlKind kind;
    int32_t id;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint32_t style;
    const char* text; // UTF-8
};

struct DialogTemplate {
    uint32_t id;
    uint16_t language;
    int32_t x;
    int32_t y;
    int32_t width; // dialog units
    int32_t height;
    uint32_t style;
    uint32_t exStyle;
    const char* caption; // UTF-8
    const char* fontName;
    int32_t fontPoints;
    int32_t fontWeight;
    bool fontItalic;
    int32_t fontCharset;
    std::vector<ControlTemplate> controls; // in template order, which is the tab order
};

// The template with that resource id, or null.
const DialogTemplate* FindDialogTemplate(uint32_t id);
const std::vector<DialogTemplate>& AllDialogTemplates();

// A dialog's room for its texts as res/layouts.h gives it, in dialog units: the dialog's
// size and its controls' rectangles in template order. The original's layout is held equal
// to the template; a catalog may give a dialog a layout of its own.
struct DialogLayout {
    int32_t width = 0;
    int32_t height = 0;
    struct Rectangle {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    std::vector<Rectangle> controls;
};
// The layout that a layout's text gives ("W H; x y w h; ..."), or none when it is no layout.
std::optional<DialogLayout> ParseDialogLayout(std::string_view text);
// The original layout of a dialog, as its msgid, and the context of its translations (the
// dialog's name); null for a dialog without a layout of its own (the game window's).
struct LayoutMessage {
    const char* context;
    const char* layout;
};
const LayoutMessage* FindLayoutMessage(uint32_t id);

// The template in the program's language: its caption and its controls' texts translated,
// and its size and controls' rectangles the catalog's layout where the catalog gives one
// (that has as many controls as the template). The original template while the program
// speaks the original language; null for an id that has no template.
const DialogTemplate* FindProgramDialogTemplate(uint32_t id);

} // namespace portable
