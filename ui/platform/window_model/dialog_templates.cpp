// The dialog templates of the resource script as data: the same ids, sizes, styles, fonts,
// controls and texts; and the same templates translated into the program's language.
#include "ui/platform/window_model/dialog_templates.h"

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
    // Numbers separated by blanks, in groups separated by semicolons: two in the first
    // group, four in each after it.
    std::vector<int32_t> numbers;
    size_t groupStart = 0;
    bool inNumber = false;
    for (size_t index = 0; index <= text.size(); ++index) {
        const char character = index < text.size() ? text[index] : ';';
        if (character >= '0' && character <= '9') {
            if (!inNumber)
                numbers.push_back(0);
            inNumber = true;
            numbers.back() = numbers.back() * 10 + (character - '0');
            if (numbers.back() > 0x7FFF)
                return std::nullopt;
            continue;
        }
        inNumber = false;
        if (character == ';') {
            const size_t count = numbers.size() - groupStart;
            if (count != (groupStart == 0 ? 2u : 4u))
                return std::nullopt;
            groupStart = numbers.size();
        } else if (character != ' ') {
            return std::nullopt;
        }
    }
    DialogLayout layout { numbers[0], numbers[1], {} };
    for (size_t index = 2; index + 3 < numbers.size(); index += 4)
        layout.controls.push_back({ numbers[index], numbers[index + 1], numbers[index + 2], numbers[index + 3] });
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
    // Made once for each catalog. Those of an earlier catalog are kept, so that a template
    // stays where it is while its window is open.
    struct Made {
        uint64_t changes = 0;
        std::vector<std::unique_ptr<DialogTemplate>> templates;
        std::unique_ptr<Made> earlier;
    };
    static std::unique_ptr<Made> made;
    if (!made || made->changes != ProgramCatalogChanges()) {
        auto fresh = std::make_unique<Made>();
        fresh->changes = ProgramCatalogChanges();
        fresh->templates.resize(AllDialogTemplates().size());
        fresh->earlier = std::move(made);
        made = std::move(fresh);
    }
    std::unique_ptr<DialogTemplate>& translated
        = made->templates[static_cast<size_t>(original - AllDialogTemplates().data())];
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
