// The dialog templates of the resource script as data: the same ids, sizes, styles, fonts,
// controls and texts; and the same templates translated into the program's language.
#include "ui/platform/window_model/dialog_templates.h"

#include <charconv>
#include <map>
#include <memory>

#include "res/layouts.h"
#include "res/resource.h"
#include "res/texts.h"
#include "ui/platform/language/catalog.h"

namespace portable {

namespace {

using namespace style;

constexpr uint16_t kChinesePrc = 0x0804;
constexpr int32_t kIdOk = 1;
constexpr uint32_t kDefaultPushButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr uint32_t kLeftText = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
constexpr uint32_t kSmallDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;

std::vector<DialogTemplate> MakeTemplates()
{
    return {
        { IDD_MAIN, kChinesePrc, 0, 0, 437, 277,
            WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
            WS_EX_APPWINDOW, TEXT_MAIN_CAPTION, "宋体", 9, 0, false, 1, {} },
        { IDD_ABOUTBOX, kChinesePrc, 0, 0, 277, 103, kSmallDialog, 0, TEXT_ABOUT_CAPTION, "MS Shell Dlg", 8, 400, false,
            1,
            {
                { ControlKind::DefaultPushButton, kIdOk, 220, 83, 50, 14, kDefaultPushButton, TEXT_OK_BUTTON },
                { ControlKind::StaticText, IDC_STATIC, 7, 7, 263, 37, kLeftText, TEXT_ABOUT_DESCRIPTION },
                { ControlKind::StaticText, IDC_STATIC, 140, 57, 130, 11, kLeftText, TEXT_ABOUT_CONTACT_FIRST },
                { ControlKind::StaticText, IDC_STATIC, 7, 43, 263, 10, kLeftText, TEXT_ABOUT_NOTE },
                { ControlKind::StaticText, IDC_STATIC, 141, 68, 126, 8, kLeftText, TEXT_ABOUT_CONTACT_SECOND },
            } },
        { IDD_USERINFO, kChinesePrc, 0, 0, 209, 71, kSmallDialog, 0, TEXT_USERINFO_CAPTION, "MS Shell Dlg", 8, 400,
            false, 1,
            {
                { ControlKind::DefaultPushButton, kIdOk, 152, 50, 50, 14, kDefaultPushButton, TEXT_OK_BUTTON },
                { ControlKind::Edit, IDC_NAME, 7, 34, 195, 14,
                    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "" },
                { ControlKind::StaticText, IDC_STATIC, 14, 7, 188, 20, kLeftText, TEXT_USERINFO_PROMPT },
            } },
    };
}

} // namespace

const std::vector<DialogTemplate>& AllDialogTemplates()
{
    static const std::vector<DialogTemplate> templates = MakeTemplates();
    return templates;
}

const DialogTemplate* FindDialogTemplate(uint32_t id)
{
    for (const DialogTemplate& dialog : AllDialogTemplates()) {
        if (dialog.id == id)
            return &dialog;
    }
    return nullptr;
}

std::optional<DialogLayout> ParseDialogLayout(std::string_view text)
{
    std::vector<std::vector<int32_t>> parts(1);
    size_t position = 0;
    while (position < text.size()) {
        const char character = text[position];
        if (character == ' ') {
            ++position;
        } else if (character == ';') {
            parts.emplace_back();
            ++position;
        } else {
            int32_t value = 0;
            const auto [end, error] = std::from_chars(text.data() + position, text.data() + text.size(), value);
            if (error != std::errc() || value < 0 || value > 0x7FFF)
                return std::nullopt;
            parts.back().push_back(value);
            position = static_cast<size_t>(end - text.data());
        }
    }
    if (parts.front().size() != 2)
        return std::nullopt;
    DialogLayout layout { parts.front()[0], parts.front()[1], {} };
    for (size_t index = 1; index < parts.size(); ++index) {
        const std::vector<int32_t>& part = parts[index];
        if (part.size() != 4)
            return std::nullopt;
        layout.controls.push_back({ part[0], part[1], part[2], part[3] });
    }
    return layout;
}

const LayoutMessage* FindLayoutMessage(uint32_t id)
{
    static const LayoutMessage about { "IDD_ABOUTBOX", LAYOUT_ABOUTBOX };
    static const LayoutMessage nameDialog { "IDD_USERINFO", LAYOUT_USERINFO };
    switch (id) {
    case IDD_ABOUTBOX:
        return &about;
    case IDD_USERINFO:
        return &nameDialog;
    default:
        return nullptr;
    }
}

const DialogTemplate* FindProgramDialogTemplate(uint32_t id)
{
    const DialogTemplate* original = FindDialogTemplate(id);
    if (original == nullptr || ProgramLanguage().empty())
        return original;
    // Made once for each catalog; a template stays where it is while its window is open.
    static std::map<std::pair<uint32_t, uint64_t>, std::unique_ptr<DialogTemplate>> made;
    std::unique_ptr<DialogTemplate>& translated = made[{ id, ProgramCatalogChanges() }];
    if (translated)
        return translated.get();
    // The texts point into the program's catalog, which lasts until the next one replaces it.
    translated = std::make_unique<DialogTemplate>(*original);
    translated->caption = Translate(original->caption).data();
    for (ControlTemplate& control : translated->controls) {
        if (*control.text != '\0')
            control.text = Translate(control.text).data();
    }
    if (const LayoutMessage* message = FindLayoutMessage(id)) {
        std::optional<DialogLayout> layout = ParseDialogLayout(Translate(message->layout, message->context));
        if (layout && layout->controls.size() == translated->controls.size()) {
            translated->width = layout->width;
            translated->height = layout->height;
            for (size_t index = 0; index < layout->controls.size(); ++index) {
                ControlTemplate& control = translated->controls[index];
                control.x = layout->controls[index].x;
                control.y = layout->controls[index].y;
                control.width = layout->controls[index].width;
                control.height = layout->controls[index].height;
            }
        }
    }
    return translated.get();
}

} // namespace portable
