// Dialogs on real Win32: a dialog template from the program's resources becomes a modeless
// dialog window that runs in a modal loop of our own, so that every message passes the
// dialogs' PreTranslateMessage (the addressed dialog's, then its owners') before the
// dialog manager and dispatch see it; the dialog procedure feeds the virtual handlers.
#include "ui/platform/afx.h"

#include "res/resource.h"
#include "ui/platform/win32/dialog_window.h"
#include "ui/platform/win32/win32_api.h"

namespace {

INT_PTR CALLBACK DialogProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

CDialog* MainWindow()
{
    CWinApp* application = AfxGetApp();
    return application != nullptr ? application->m_pMainWnd : nullptr;
}

// A dialog names its owner, or is owned by the main window (never by itself).
HWND OwnerWindowFor(const CDialog* dialog)
{
    if (dialog->m_parent != nullptr)
        return win32::HandleOf(dialog->m_parent);
    CDialog* mainWindow = MainWindow();
    if (mainWindow == dialog)
        return nullptr;
    return win32::HandleOf(mainWindow);
}

// The dialog that a message is addressed to: the window itself or the dialog one of whose
// controls it is.
CDialog* DialogAddressedBy(HWND window)
{
    while (window != nullptr) {
        if (CDialog* dialog = win32::DialogFromHandle(window))
            return dialog;
        if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0)
            return nullptr;
        window = GetAncestor(window, GA_PARENT);
    }
    return nullptr;
}

CDialog* OwnerDialogOf(const CDialog* dialog)
{
    return win32::DialogFromHandle(GetWindow(win32::HandleOf(dialog), GW_OWNER));
}

// The addressed dialog first, then each owner in turn up to the main window, so that the
// game window sees its hot key while a dialog it owns is open. A message addressed to no
// dialog of ours (a thread message) is offered to the main window alone.
bool PreTranslateThroughOwners(const MSG& native)
{
    win::MSG message { win32::FromNative(native.hwnd), native.message, native.wParam, native.lParam };
    CDialog* mainWindow = MainWindow();
    CDialog* dialog = DialogAddressedBy(native.hwnd);
    if (dialog == nullptr)
        return mainWindow != nullptr && mainWindow->m_window != nullptr && mainWindow->PreTranslateMessage(&message);
    for (; dialog != nullptr; dialog = OwnerDialogOf(dialog)) {
        if (dialog->PreTranslateMessage(&message))
            return true;
        if (dialog == mainWindow)
            break;
    }
    return false;
}

void RunModalLoop(DialogWindow* state)
{
    MSG message {};
    while (!state->ended && IsWindow(state->handle)) {
        BOOL received = GetMessageW(&message, nullptr, 0, 0);
        if (received == -1)
            break;
        if (received == 0) {
            // The quit request belongs to whatever loop runs outside this dialog.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (PreTranslateThroughOwners(message))
            continue;
        if (IsDialogMessageW(state->handle, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Nothing the dialog started may outlive its window: a move abandoned with Esc must not
// tick into a destroyed window, and the hot key must be free for the next run.
void DropTimersAndHotKeys(DialogWindow* state)
{
    for (uintptr_t timer : state->timers)
        KillTimer(state->handle, timer);
    state->timers.clear();
    for (int hotKey : state->hotKeys)
        UnregisterHotKey(state->handle, hotKey);
    state->hotKeys.clear();
}

// As the dialog framework centres a dialog that did not move itself during WM_INITDIALOG:
// the middle of the window on the middle of its owner, or of the work area of the owner's
// screen when it has none or the owner does not show, then back onto that work area where
// it would leave it. The window's size is the one it has after its set-up.
void CentreWindow(HWND window)
{
    HWND owner = GetWindow(window, GW_OWNER);
    bool overOwner = owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner);
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(overOwner ? owner : window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return;
    const RECT area = monitor.rcWork;
    RECT centre = area;
    if (overOwner)
        ::GetWindowRect(owner, &centre);
    RECT rect {};
    ::GetWindowRect(window, &rect);
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    LONG x = (centre.left + centre.right) / 2 - width / 2;
    LONG y = (centre.top + centre.bottom) / 2 - height / 2;
    if (x + width > area.right)
        x = area.right - width;
    if (x < area.left)
        x = area.left;
    if (y + height > area.bottom)
        y = area.bottom - height;
    if (y < area.top)
        y = area.top;
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CPoint PointFrom(LPARAM lParam)
{
    return CPoint { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
}

INT_PTR CALLBACK DialogProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(handle, DWLP_USER, lParam);
        if (dialog->m_window != nullptr)
            dialog->m_window->handle = handle;
        RECT before {};
        ::GetWindowRect(handle, &before);
        // TRUE lets the dialog manager give the focus to the first tab stop.
        const BOOL focus = dialog->OnInitDialog() ? TRUE : FALSE;
        RECT after {};
        if (dialog->m_window != nullptr && !dialog->m_window->ended && ::GetWindowRect(handle, &after)
            && after.left == before.left && after.top == before.top)
            CentreWindow(handle);
        return focus;
    }

    auto* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(handle, DWLP_USER));
    if (dialog == nullptr || dialog->m_window == nullptr)
        return FALSE;

    switch (message) {
    case WM_PAINT:
        dialog->OnPaint();
        return TRUE;
    case WM_QUERYDRAGICON:
        // Answered directly by the dialog procedure; null leaves it to the default.
        return reinterpret_cast<INT_PTR>(win32::ToNative(dialog->OnQueryDragIcon()));
    // The mouse and timer handlers pass their message to the default processing first.
    // For these messages the dialog manager's default processing does nothing visible,
    // so it runs after the handler here, when FALSE hands the message back to it.
    case WM_LBUTTONDOWN:
        dialog->OnLButtonDown(static_cast<win::UINT>(wParam), PointFrom(lParam));
        return FALSE;
    case WM_MOUSEMOVE:
        dialog->OnMouseMove(static_cast<win::UINT>(wParam), PointFrom(lParam));
        return FALSE;
    case WM_TIMER:
        dialog->OnTimer(static_cast<uintptr_t>(wParam));
        return FALSE;
    case WM_SETTINGCHANGE:
        dialog->OnSettingChange(static_cast<win::UINT>(wParam), reinterpret_cast<const char16_t*>(lParam));
        return FALSE;
    case WM_COMMAND:
        // Enter on the default button sends IDOK, Esc and the title bar's close button
        // (through WM_CLOSE in the dialog manager) send IDCANCEL.
        if (LOWORD(wParam) == ID_HELP) {
            if (CWinApp* application = AfxGetApp())
                application->OnHelp();
            return TRUE;
        }
        return dialog->OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_HELP:
        if (CWinApp* application = AfxGetApp())
            application->OnHelp();
        return TRUE;
    case WM_NCDESTROY:
        SetWindowLongPtrW(handle, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

namespace win32 {

CDialog* DialogFromHandle(HWND window)
{
    if (window == nullptr || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return nullptr;
    // Only dialog windows run our procedure; a message box is a dialog window too.
    if (GetClassLongPtrW(window, GCW_ATOM) != reinterpret_cast<ULONG_PTR>(WC_DIALOG))
        return nullptr;
    if (GetWindowLongPtrW(window, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&DialogProcedure))
        return nullptr;
    return reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
}

} // namespace win32

CDialog::~CDialog()
{
    // A dialog object outliving its run leaves no window that could call it.
    if (m_window != nullptr && m_window->handle != nullptr) {
        SetWindowLongPtrW(m_window->handle, DWLP_USER, 0);
        m_window->ended = true;
    }
}

intptr_t CDialog::DoModal()
{
    if (m_window != nullptr)
        return -1;

    HINSTANCE module = GetModuleHandleW(nullptr);
    // The template in the program's language, not in the one Windows would choose.
    HRSRC found = win32::FindProgramResource(RT_DIALOG, m_templateId);
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    auto* dialogTemplate = loaded != nullptr ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    if (dialogTemplate == nullptr)
        return -1;

    DialogWindow state;
    state.owner = OwnerWindowFor(this);
    if (state.owner != nullptr && IsWindowEnabled(state.owner)) {
        EnableWindow(state.owner, FALSE);
        state.ownerWasEnabled = true;
    }

    m_window = &state;
    HWND handle = CreateDialogIndirectParamW(
        module, dialogTemplate, state.owner, DialogProcedure, reinterpret_cast<LPARAM>(this));
    if (handle != nullptr) {
        state.handle = handle;
        if (!state.ended) {
            ShowWindow(handle, SW_SHOWNORMAL);
            UpdateWindow(handle);
        }
        RunModalLoop(&state);
        // Hidden first, so that activation passes straight to the re-enabled owner.
        ::SetWindowPos(
            handle, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (state.ownerWasEnabled)
        EnableWindow(state.owner, TRUE);
    if (handle != nullptr) {
        if (state.owner != nullptr && GetActiveWindow() != state.owner)
            SetActiveWindow(state.owner);
        DropTimersAndHotKeys(&state);
        DestroyWindow(handle);
    }
    m_window = nullptr;
    return handle != nullptr ? state.result : -1;
}

void CDialog::EndDialog(intptr_t result)
{
    if (m_window == nullptr)
        return;
    m_window->result = result;
    m_window->ended = true;
    // Wakes the loop should it be waiting for a message.
    PostMessageW(m_window->handle, WM_NULL, 0, 0);
}
