// The three dialog templates of kolvane.rc, described for the backends that build their
// dialogs themselves. A test holds this description equal to the resource script.
#pragma once

#include <cstdint>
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

} // namespace portable
