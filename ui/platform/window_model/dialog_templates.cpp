// The dialog templates of the resource script as data: the same ids, sizes, styles, fonts,
// controls and texts.
#include "ui/platform/window_model/dialog_templates.h"

#include "res/resource.h"
#include "res/texts.h"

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

} // namespace portable
