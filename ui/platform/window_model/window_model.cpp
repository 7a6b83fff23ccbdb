// The window model's rules: the list of open windows, owners, the delivery of messages
// through PreTranslateMessage, the focus of a dialog, input turned into messages, timers,
// the hot key table and the cursor that a mouse move leaves.
#include "ui/platform/window_model/window_model.h"

#include <algorithm>

#include "res/texts.h"
#include "ui/platform/language/catalog.h"
#include "ui/platform/unicode/utf.h"
#include "ui/platform/window_model/window_state.h"

namespace portable {

namespace {

constexpr win::UINT kCloseMessage = 0x0010; // WM_CLOSE
constexpr win::UINT kPaintMessage = 0x000F; // WM_PAINT
constexpr win::WPARAM kReturnKey = 0x0D; // VK_RETURN
constexpr win::WPARAM kEscapeKey = 0x1B; // VK_ESCAPE
constexpr win::WPARAM kTabKey = 0x09; // VK_TAB
constexpr win::UINT kButtonClicked = 0; // BN_CLICKED

bool IsTabStop(const ControlState& control)
{
    return (control.style & style::WS_TABSTOP) != 0 && (control.style & style::WS_VISIBLE) != 0;
}

void SendCommand(DialogWindow& window, win::UINT message, win::WPARAM wParam, int command)
{
    DialogWindow* target = &window;
    Deliver(target, message, wParam, 0,
        [target, command] { target->dialog->OnCommand(static_cast<win::UINT>(command), 0); });
}

// Tab and Shift+Tab move through the tab stops in template order, round the end.
void MoveFocus(DialogWindow& window, bool backwards)
{
    std::vector<int> stops;
    for (const ControlState& control : window.controls) {
        if (IsTabStop(control))
            stops.push_back(control.id);
    }
    if (stops.empty())
        return;
    auto current = std::find(stops.begin(), stops.end(), window.focused);
    size_t index = backwards ? stops.size() - 1 : 0;
    if (current != stops.end()) {
        size_t at = static_cast<size_t>(current - stops.begin());
        index = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    }
    SetFocusedControl(window, stops[index]);
}

} // namespace

WindowState& State()
{
    static WindowState state;
    return state;
}

std::vector<MessageBoxButton> MessageBoxButtons(win::UINT type)
{
    // The labels in the program's language; a translation lasts as long as its catalog.
    auto label = [](const char* original) { return Translate(original).data(); };
    switch (type & win::MB_TYPEMASK) {
    case win::MB_OKCANCEL:
        return { { label(TEXT_OK_BUTTON), win::IDOK }, { label(TEXT_CANCEL_BUTTON), win::IDCANCEL } };
    case win::MB_YESNO:
        return { { label(TEXT_YES_BUTTON), win::IDYES }, { label(TEXT_NO_BUTTON), win::IDNO } };
    default:
        return { { label(TEXT_OK_BUTTON), win::IDOK } };
    }
}

int MessageBoxDismissAnswer(win::UINT type)
{
    switch (type & win::MB_TYPEMASK) {
    case win::MB_OKCANCEL:
        return win::IDCANCEL;
    case win::MB_YESNO:
        return 0;
    default:
        return win::IDOK;
    }
}

const std::vector<DialogWindow*>& OpenWindows()
{
    return State().windows;
}

DialogWindow* FindWindow(uint64_t serial)
{
    for (DialogWindow* window : State().windows) {
        if (window->serial == serial)
            return window;
    }
    return nullptr;
}

const std::vector<HotKeyState>& RegisteredHotKeys()
{
    return State().hotKeys;
}

win::StandardCursor RequestedCursor()
{
    return State().cursor.requested;
}

bool PreTranslateThroughOwners(DialogWindow* window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    win::MSG msg { reinterpret_cast<win::HWND>(window), message, wParam, lParam };
    for (DialogWindow* receiver = window; receiver != nullptr; receiver = receiver->owner) {
        if (!receiver->ended && receiver->dialog->PreTranslateMessage(&msg) != win::FALSE)
            return true;
    }
    return false;
}

win::LPARAM PointParameter(int32_t x, int32_t y)
{
    return static_cast<win::LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

void SendMouseDown(DialogWindow& window, win::UINT flags, CPoint point)
{
    if (!window.enabled)
        return;
    DialogWindow* target = &window;
    Deliver(target, win::WM_LBUTTONDOWN, flags, PointParameter(point.x, point.y),
        [target, flags, point] { target->dialog->OnLButtonDown(flags, point); });
}

void SendMouseMove(DialogWindow& window, win::UINT flags, CPoint point)
{
    if (!window.enabled)
        return;
    // The default handling sets the window's own cursor, the arrow, before the window sees
    // the move; whatever the handler sets then shows.
    CursorState& cursor = State().cursor;
    cursor.requested = win::StandardCursor::Arrow;
    cursor.mouseWindow = window.serial;
    cursor.insideMouseMove = true;
    DialogWindow* target = &window;
    Deliver(target, win::WM_MOUSEMOVE, flags, PointParameter(point.x, point.y),
        [target, flags, point] { target->dialog->OnMouseMove(flags, point); });
    cursor.insideMouseMove = false;
    if (!window.ended)
        TheToolkit().ShowCursor(window, cursor.requested);
}

void SendKey(DialogWindow& window, DialogKey key)
{
    if (!window.enabled || window.ended)
        return;
    State().keyModifiers = key == DialogKey::ShiftTab ? win::MOD_SHIFT : 0;
    switch (key) {
    case DialogKey::Enter: {
        // Enter presses the focused push button, or else the default one, IDOK.
        int command = win::IDOK;
        const ControlState* focused = window.FindControl(window.focused);
        if (focused != nullptr && focused->kind == ControlKind::DefaultPushButton)
            command = focused->id;
        SendCommand(window, win::WM_KEYDOWN, kReturnKey, command);
        break;
    }
    case DialogKey::Escape:
        SendCommand(window, win::WM_KEYDOWN, kEscapeKey, win::IDCANCEL);
        break;
    case DialogKey::Tab:
    case DialogKey::ShiftTab: {
        DialogWindow* target = &window;
        bool backwards = key == DialogKey::ShiftTab;
        Deliver(target, win::WM_KEYDOWN, kTabKey, 0, [target, backwards] { MoveFocus(*target, backwards); });
        break;
    }
    case DialogKey::F1:
        // There is no help file: the help command opens nothing.
        Deliver(&window, win::WM_KEYDOWN, win::VK_F1, 0, [] {
            if (AfxGetApp() != nullptr)
                AfxGetApp()->OnHelp();
        });
        break;
    }
}

bool SendKeyDown(DialogWindow& window, win::UINT virtualKey, win::UINT modifiers, bool repeat)
{
    if (!window.enabled || window.ended)
        return false;
    State().keyModifiers = modifiers;
    // A repeat count of 1, and the previous state of the key in bit 30.
    win::LPARAM lParam = 1 | (repeat ? win::KF_REPEAT_BIT : 0);
    return PreTranslateThroughOwners(&window, win::WM_KEYDOWN, virtualKey, lParam);
}

void SendClose(DialogWindow& window)
{
    if (!window.enabled || window.ended)
        return;
    SendCommand(window, kCloseMessage, 0, win::IDCANCEL);
}

void SendButtonClick(DialogWindow& window, int controlId)
{
    if (!window.enabled || window.ended || window.FindControl(controlId) == nullptr)
        return;
    // A click on a push button gives it the focus before it reports.
    SetFocusedControl(window, controlId);
    win::WPARAM wParam
        = static_cast<win::WPARAM>(static_cast<uint16_t>(controlId)) | (win::WPARAM { kButtonClicked } << 16);
    DialogWindow* target = &window;
    Deliver(target, win::WM_COMMAND, wParam, 0,
        [target, controlId] { target->dialog->OnCommand(static_cast<win::UINT>(controlId), kButtonClicked); });
}

void SendPaint(DialogWindow& window)
{
    DialogWindow* target = &window;
    Deliver(target, kPaintMessage, 0, 0, [target] { target->dialog->OnPaint(); });
}

void SendTimer(uint64_t windowSerial, uintptr_t id)
{
    DialogWindow* window = FindWindow(windowSerial);
    if (window == nullptr || window->ended)
        return;
    // A tick that was already due when its timer was killed is not delivered.
    bool running = std::any_of(
        window->timers.begin(), window->timers.end(), [id](const TimerState& timer) { return timer.id == id; });
    if (!running)
        return;
    Deliver(window, win::WM_TIMER, id, 0, [window, id] { window->dialog->OnTimer(id); });
}

void SendHotKey(const HotKeyState& key)
{
    DialogWindow* window = FindWindow(key.window);
    if (window == nullptr)
        return;
    bool registered = std::any_of(State().hotKeys.begin(), State().hotKeys.end(),
        [&key](const HotKeyState& held) { return held.window == key.window && held.id == key.id; });
    if (!registered)
        return;
    // As Windows packs it: the modifiers in the low word, the virtual key in the high word.
    win::LPARAM lParam = static_cast<win::LPARAM>((key.virtualKey << 16) | (key.modifiers & 0xFFFF));
    Deliver(window, win::WM_HOTKEY, static_cast<win::WPARAM>(key.id), lParam, [] {});
}

void SendSettingChange(const char16_t* section)
{
    // By serial: a handler may open or close windows.
    std::vector<uint64_t> serials;
    for (const DialogWindow* window : OpenWindows())
        serials.push_back(window->serial);
    for (const uint64_t serial : serials) {
        DialogWindow* window = FindWindow(serial);
        if (window != nullptr && !window->ended)
            window->dialog->OnSettingChange(0, section);
    }
}

bool HandleFocusedKey(win::UINT modifiers, win::UINT virtualKey)
{
    // A copy: the handler may register or drop keys.
    std::vector<HotKeyState> keys = State().hotKeys;
    for (const HotKeyState& key : keys) {
        if (!key.systemWide && key.modifiers == modifiers && key.virtualKey == virtualKey) {
            SendHotKey(key);
            return true;
        }
    }
    return false;
}

void ControlFocused(DialogWindow& window, int controlId)
{
    if (window.FindControl(controlId) != nullptr)
        window.focused = controlId;
}

std::u16string_view AcceptedText(const ControlState& control, size_t current, std::u16string_view inserted)
{
    size_t room = current < control.limit ? control.limit - current : 0;
    return inserted.substr(0, FittingUnits(inserted, room));
}

void ControlTextChanged(DialogWindow& window, int controlId, std::u16string text)
{
    if (ControlState* control = window.FindControl(controlId))
        control->text = std::move(text);
}

AcceptedEdit AcceptEdit(DialogWindow& window, int controlId, std::u16string_view edited)
{
    ControlState* control = window.FindControl(controlId);
    if (control == nullptr)
        return { std::u16string(edited), edited.size() };
    const std::u16string_view before = control->text;
    // What the change left alone: the longest common beginning and end, neither of which
    // may end or begin inside a surrogate pair.
    size_t prefix = 0;
    while (prefix < before.size() && prefix < edited.size() && before[prefix] == edited[prefix])
        ++prefix;
    if (prefix > 0 && IsHighSurrogate(edited[prefix - 1]))
        --prefix;
    size_t suffix = 0;
    const size_t shorter = std::min(before.size(), edited.size()) - prefix;
    while (suffix < shorter && before[before.size() - 1 - suffix] == edited[edited.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && IsLowSurrogate(edited[edited.size() - suffix]))
        --suffix;
    const std::u16string_view inserted = edited.substr(prefix, edited.size() - prefix - suffix);
    const std::u16string_view kept = AcceptedText(*control, prefix + suffix, inserted);

    AcceptedEdit result;
    result.text.reserve(prefix + kept.size() + suffix);
    result.text.append(edited.substr(0, prefix)).append(kept).append(edited.substr(edited.size() - suffix));
    result.caret = prefix + kept.size();
    control->text = result.text;
    return result;
}

void SetFocusedControl(DialogWindow& window, int controlId)
{
    if (window.FindControl(controlId) == nullptr)
        return;
    window.focused = controlId;
    TheToolkit().ShowFocus(window, controlId);
}

void FocusFirstTabStop(DialogWindow& window)
{
    for (const ControlState& control : window.controls) {
        if (IsTabStop(control)) {
            SetFocusedControl(window, control.id);
            return;
        }
    }
}

ModalScope::ModalScope(DialogWindow* owner)
    : m_owner(owner != nullptr ? owner->serial : 0)
    , m_focused(owner != nullptr ? owner->focused : 0)
{
    // The owner is disabled while its modal child runs; a run gives back only what it took.
    if (owner != nullptr && owner->enabled) {
        owner->enabled = false;
        m_disabled = true;
        TheToolkit().ShowEnabled(*owner);
    }
}

void ModalScope::Release()
{
    if (m_released)
        return;
    m_released = true;
    DialogWindow* owner = FindWindow(m_owner);
    if (owner == nullptr)
        return;
    if (m_disabled) {
        owner->enabled = true;
        TheToolkit().ShowEnabled(*owner);
    }
    // The owner becomes active again, and the control that had the focus when the child
    // opened has it again, as the dialog manager restores it on activation.
    TheToolkit().Activate(*owner);
    if (m_focused != 0 && !owner->ended)
        SetFocusedControl(*owner, m_focused);
}

DialogWindow* OwnerFor(const CDialog& dialog)
{
    // A dialog names its owner, or is owned by the application's main window (never by
    // itself) while that window exists.
    if (dialog.m_parent != nullptr)
        return dialog.m_parent->m_window;
    CWinApp* application = AfxGetApp();
    if (application == nullptr || application->m_pMainWnd == nullptr || application->m_pMainWnd == &dialog)
        return nullptr;
    return application->m_pMainWnd->m_window;
}

} // namespace portable

portable::ControlState* DialogWindow::FindControl(int id)
{
    for (portable::ControlState& control : controls) {
        if (control.id == id)
            return &control;
    }
    return nullptr;
}

const portable::ControlState* DialogWindow::FindControl(int id) const
{
    for (const portable::ControlState& control : controls) {
        if (control.id == id)
            return &control;
    }
    return nullptr;
}
