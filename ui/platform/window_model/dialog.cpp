// The contract's dialog on the window model: a window built from its template, the nested
// modal run of DoModal with its owner disabled, EndDialog, and the window calls on timers,
// the hot key, size, icons, controls, message boxes and device contexts; and the calls on
// the common controls and the cursor.
#include <algorithm>
#include <memory>

#include "ui/platform/unicode/utf.h"
#include "ui/platform/window_model/window_model.h"
#include "ui/platform/window_model/window_state.h"

namespace {

using portable::State;
using portable::TheToolkit;

// Windows raises shorter timer periods to this minimum (USER_TIMER_MINIMUM).
constexpr win::UINT kMinimumTimerPeriod = 10;

// Client areas take their pixels in blocks of this many.
constexpr size_t kClientBlockPixels = 64 * 1024;

// A new client area of the dialog face. Memory that a program touches for the first time is
// slow to come by (in a browser most of all), so a window that grows a little, as the game
// window does when its program sets its size after its template's, takes the memory it had:
// the old pixels go first, and pixels come in whole blocks.
void ResizeClient(portable::Surface& client, int32_t width, int32_t height)
{
    client = portable::Surface();
    if (width <= 0 || height <= 0)
        return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    client.pixels.reserve((count + kClientBlockPixels - 1) / kClientBlockPixels * kClientBlockPixels);
    client.pixels.assign(count, portable::kDialogFace);
    client.width = width;
    client.height = height;
}

void SetOuterSize(DialogWindow& window, int32_t outerWidth, int32_t outerHeight)
{
    window.outerWidth = std::max(0, outerWidth);
    window.outerHeight = std::max(0, outerHeight);
    int32_t clientWidth = std::max(0, outerWidth - 2 * portable::kFrameBorder);
    int32_t clientHeight = std::max(0, outerHeight - 2 * portable::kFrameBorder - portable::kFrameCaption);
    if (clientWidth != window.client.width || clientHeight != window.client.height)
        ResizeClient(window.client, clientWidth, clientHeight);
}

std::unique_ptr<DialogWindow> MakeWindow(CDialog& dialog, const portable::DialogTemplate& description)
{
    auto window = std::make_unique<DialogWindow>();
    window->serial = State().nextSerial++;
    window->dialog = &dialog;
    window->owner = portable::OwnerFor(dialog);
    window->description = &description;
    window->caption = portable::FromUtf8(description.caption);
    SetOuterSize(*window, portable::DialogUnitsToPixelsX(description, description.width) + 2 * portable::kFrameBorder,
        portable::DialogUnitsToPixelsY(description, description.height) + 2 * portable::kFrameBorder
            + portable::kFrameCaption);
    for (const portable::ControlTemplate& control : description.controls) {
        portable::ControlState state;
        state.id = control.id;
        state.kind = control.kind;
        state.style = control.style;
        int32_t left = portable::DialogUnitsToPixelsX(description, control.x);
        int32_t top = portable::DialogUnitsToPixelsY(description, control.y);
        state.rect = CRect { left, top, left + portable::DialogUnitsToPixelsX(description, control.width),
            top + portable::DialogUnitsToPixelsY(description, control.height) };
        state.text = portable::FromUtf8(control.text);
        window->controls.push_back(std::move(state));
    }
    return window;
}

// Nothing the window started outlives its end: a walk abandoned with the window never
// ticks again, and the hot key is free for the next run.
void DropTimersAndHotKeys(DialogWindow& window)
{
    for (const portable::TimerState& timer : window.timers)
        TheToolkit().StopTimer(window, timer.id);
    window.timers.clear();
    std::vector<portable::HotKeyState>& keys = State().hotKeys;
    for (const portable::HotKeyState& key : keys) {
        if (key.window == window.serial)
            TheToolkit().ReleaseHotKey(key);
    }
    std::erase_if(keys, [&window](const portable::HotKeyState& key) { return key.window == window.serial; });
}

} // namespace

namespace portable {

int32_t DialogUnitsToPixelsX(const DialogTemplate& description, int32_t units)
{
    // Windows measures the template's font: the average width of its letters and its height
    // are the base units, 4 horizontal and 8 vertical dialog units to each, and rounds as
    // MulDiv does. MS Shell Dlg at 8 points measures 6 × 13 pixels.
    (void)description;
    return (units * 6 + 2) / 4;
}

int32_t DialogUnitsToPixelsY(const DialogTemplate& description, int32_t units)
{
    (void)description;
    return (units * 13 + 4) / 8;
}

} // namespace portable

CDialog::~CDialog() = default;

intptr_t CDialog::DoModal()
{
    const portable::DialogTemplate* description = portable::FindProgramDialogTemplate(m_templateId);
    if (description == nullptr || m_window != nullptr)
        return -1;
    std::unique_ptr<DialogWindow> owned = MakeWindow(*this, *description);
    DialogWindow* window = owned.get();
    State().windows.push_back(window);
    m_window = window;
    TheToolkit().CreateWindow(*window);

    intptr_t result = win::IDCANCEL;
    {
        portable::ModalScope modal(window->owner);
        // The window and its controls exist; it shows once it is set up. TRUE from
        // OnInitDialog lets the dialog manager give the focus to the first tab stop.
        if (OnInitDialog() != win::FALSE && !window->ended)
            portable::FocusFirstTabStop(*window);
        // A dialog that did not move itself is centred, at the size it has now: over its
        // owner while that shows, else on the screen's work area.
        if (!window->ended && !window->moved) {
            const DialogWindow* owner = window->owner;
            const bool overOwner = owner != nullptr && !owner->ended && !TheToolkit().IsIconic(*owner);
            TheToolkit().CentreWindow(*window, overOwner ? owner : nullptr);
        }
        if (!window->ended)
            TheToolkit().RunModalLoop(*window);
        if (!window->ended) {
            // A loop that returns early ends the window as its close button would.
            window->ended = true;
            window->result = win::IDCANCEL;
        }
        result = window->result;
        DropTimersAndHotKeys(*window);
        // The owner comes back, and takes the focus again, before this window goes.
    }
    TheToolkit().DestroyWindow(*window);
    std::vector<DialogWindow*>& open = State().windows;
    open.erase(std::find(open.begin(), open.end(), window));
    m_window = nullptr;
    if (State().cursor.mouseWindow == window->serial)
        State().cursor.mouseWindow = 0;
    owned.reset();
    if (open.empty())
        TheToolkit().LastWindowClosed();
    return result;
}

void CDialog::EndDialog(intptr_t result)
{
    if (m_window == nullptr)
        return;
    m_window->result = result;
    if (m_window->ended)
        return;
    // The window takes no more messages: its timers and hot keys go at once.
    m_window->ended = true;
    DropTimersAndHotKeys(*m_window);
    TheToolkit().EndModalLoop(*m_window);
}

uintptr_t CDialog::SetTimer(uintptr_t timerId, win::UINT elapseMilliseconds)
{
    if (m_window == nullptr || m_window->ended)
        return 0;
    // Setting a running id again restarts it with the new period.
    KillTimer(timerId);
    win::UINT period = std::max(elapseMilliseconds, kMinimumTimerPeriod);
    m_window->timers.push_back({ timerId, period });
    TheToolkit().StartTimer(*m_window, timerId, period);
    return timerId;
}

win::BOOL CDialog::KillTimer(uintptr_t timerId)
{
    if (m_window == nullptr)
        return win::FALSE;
    auto found = std::find_if(m_window->timers.begin(), m_window->timers.end(),
        [timerId](const portable::TimerState& timer) { return timer.id == timerId; });
    if (found == m_window->timers.end())
        return win::FALSE;
    m_window->timers.erase(found);
    TheToolkit().StopTimer(*m_window, timerId);
    return win::TRUE;
}

win::BOOL CDialog::RegisterHotKey(int id, win::UINT modifiers, win::UINT virtualKey)
{
    if (m_window == nullptr || m_window->ended)
        return win::FALSE;
    std::vector<portable::HotKeyState>& keys = State().hotKeys;
    // An id is registered once per window, a key once in the program.
    for (const portable::HotKeyState& key : keys) {
        if ((key.window == m_window->serial && key.id == id)
            || (key.modifiers == modifiers && key.virtualKey == virtualKey))
            return win::FALSE;
    }
    portable::HotKeyState key { m_window->serial, id, modifiers, virtualKey, false };
    key.systemWide = TheToolkit().GrabHotKey(key);
    // Without a grab the key is still kept, for the game's own windows; the answer tells
    // that the system-wide key is not available, as Windows answers when it is taken.
    keys.push_back(key);
    return key.systemWide ? win::TRUE : win::FALSE;
}

win::BOOL CDialog::SetWindowPos(const CDialog*, int32_t x, int32_t y, int32_t width, int32_t height, win::UINT flags)
{
    if (m_window == nullptr)
        return win::FALSE;
    if ((flags & win::SWP_NOMOVE) == 0) {
        m_window->moved = true;
        TheToolkit().MoveWindow(*m_window, x, y);
    }
    if ((flags & win::SWP_NOSIZE) == 0) {
        SetOuterSize(*m_window, width, height);
        TheToolkit().ShowClientSize(*m_window);
    }
    return win::TRUE;
}

void CDialog::GetWindowRect(CRect* rect) const
{
    if (m_window == nullptr) {
        *rect = CRect {};
        return;
    }
    CPoint position = TheToolkit().WindowPosition(*m_window);
    *rect = CRect { position.x, position.y, position.x + m_window->outerWidth, position.y + m_window->outerHeight };
}

void CDialog::GetClientRect(CRect* rect) const
{
    *rect = m_window != nullptr ? CRect { 0, 0, m_window->client.width, m_window->client.height } : CRect {};
}

win::BOOL CDialog::IsIconic() const
{
    return m_window != nullptr && TheToolkit().IsIconic(*m_window) ? win::TRUE : win::FALSE;
}

win::HICON CDialog::SetIcon(win::HICON icon, win::BOOL bigIcon)
{
    return reinterpret_cast<win::HICON>(SendMessage(
        win::WM_SETICON, bigIcon != win::FALSE ? win::ICON_BIG : win::ICON_SMALL, reinterpret_cast<win::LPARAM>(icon)));
}

win::LRESULT CDialog::SendMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    if (m_window == nullptr)
        return 0;
    if (message == win::WM_SETICON) {
        win::HICON& slot = wParam == win::ICON_BIG ? m_window->bigIcon : m_window->smallIcon;
        win::HICON previous = slot;
        slot = reinterpret_cast<win::HICON>(lParam);
        TheToolkit().ShowIcons(*m_window);
        return reinterpret_cast<win::LRESULT>(previous);
    }
    if (message == win::WM_ICONERASEBKGND) {
        // The default handling paints the desktop behind a minimised window's icon.
        CDC eraser;
        eraser.m_hDC = reinterpret_cast<win::HDC>(wParam);
        eraser.FillSolidRect(0, 0, m_window->client.width, m_window->client.height, portable::kDesktopColour);
        eraser.m_hDC = nullptr;
        return 1;
    }
    return 0;
}

win::LRESULT CDialog::SendDlgItemMessage(int controlId, win::UINT message, win::WPARAM wParam, win::LPARAM)
{
    portable::ControlState* control = m_window != nullptr ? m_window->FindControl(controlId) : nullptr;
    if (control == nullptr || control->kind != portable::ControlKind::Edit)
        return 0;
    // A limit of 0 means the largest the field can hold.
    if (message == win::EM_LIMITTEXT)
        control->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
    return 0;
}

int CDialog::GetDlgItemText(int controlId, char16_t* buffer, int maxCount) const
{
    if (buffer == nullptr || maxCount <= 0)
        return 0;
    const portable::ControlState* control = m_window != nullptr ? m_window->FindControl(controlId) : nullptr;
    size_t count = control != nullptr ? std::min(control->text.size(), static_cast<size_t>(maxCount - 1)) : 0;
    if (control != nullptr)
        control->text.copy(buffer, count);
    buffer[count] = u'\0';
    return static_cast<int>(count);
}

int CDialog::MessageBox(const char16_t* text, const char16_t* caption, win::UINT type)
{
    // Owned by this dialog's window, which the box disables while it runs.
    DialogWindow* owner = m_window;
    portable::MessageBoxRequest request;
    request.text = text != nullptr ? std::u16string_view(text) : std::u16string_view();
    request.caption = caption != nullptr ? std::u16string_view(caption) : std::u16string_view();
    request.type = type;
    portable::ModalScope modal(owner);
    return TheToolkit().RunMessageBox(owner, request, modal);
}

CDC* CDialog::GetDC()
{
    if (m_window == nullptr)
        return nullptr;
    return portable::NewWindowDC(&m_window->client);
}

int CDialog::ReleaseDC(CDC* dc)
{
    if (dc == nullptr)
        return 0;
    portable::DeleteWindowDC(dc);
    // What was drawn through a window context is what the window shows next.
    if (m_window != nullptr) {
        ++m_window->frames;
        TheToolkit().ShowFrame(*m_window);
    }
    return 1;
}

win::HWND CDialog::GetSafeHwnd() const
{
    return reinterpret_cast<win::HWND>(m_window);
}

CPaintDC::CPaintDC(CDialog* window)
    : m_window(window)
{
    if (window != nullptr && window->m_window != nullptr)
        m_hDC = portable::CreateSurfaceDC(&window->m_window->client);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC != nullptr)
        portable::DeleteSurfaceDC(m_hDC);
    m_hDC = nullptr;
    if (m_window != nullptr && m_window->m_window != nullptr)
        TheToolkit().ShowFrame(*m_window->m_window);
}

namespace win {

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    // The toolkits' controls need no registration.
    return TRUE;
}

HCURSOR LoadCursor(StandardCursor cursor)
{
    // The handle carries the cursor's kind; every kind has a non-null handle.
    return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(cursor) + 1);
}

int16_t GetKeyState(int virtualKey)
{
    UINT modifiers = State().keyModifiers;
    bool down = (virtualKey == static_cast<int>(VK_SHIFT) && (modifiers & MOD_SHIFT) != 0)
        || (virtualKey == static_cast<int>(VK_CONTROL) && (modifiers & MOD_CONTROL) != 0)
        || (virtualKey == static_cast<int>(VK_MENU) && (modifiers & MOD_ALT) != 0);
    return down ? static_cast<int16_t>(-0x8000) : int16_t { 0 };
}

HCURSOR SetCursor(HCURSOR cursor)
{
    portable::CursorState& state = State().cursor;
    HCURSOR previous = LoadCursor(state.requested);
    if (cursor == nullptr)
        return previous;
    state.requested = static_cast<StandardCursor>(reinterpret_cast<uintptr_t>(cursor) - 1);
    // Outside a mouse move the cursor changes at once; inside one, when the handler is done.
    if (!state.insideMouseMove) {
        if (DialogWindow* window = portable::FindWindow(state.mouseWindow); window != nullptr && !window->ended)
            TheToolkit().ShowCursor(*window, state.requested);
    }
    return previous;
}

} // namespace win
