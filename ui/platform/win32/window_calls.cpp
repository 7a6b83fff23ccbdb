// The dialog's window calls on real Win32: timers, the hot key, placement, icons,
// messages to the window and its controls, message boxes and the window's device context.
#include "ui/platform/afx.h"

#include <algorithm>

#include "ui/platform/win32/dialog_window.h"
#include "ui/platform/win32/win32_api.h"

namespace {

// Keeps the list free of duplicates. Setting a running timer id again replaces that timer in
// Windows, so the id must still be listed once.
template <typename Value> void Remember(std::vector<Value>* values, Value value)
{
    if (std::find(values->begin(), values->end(), value) == values->end())
        values->push_back(value);
}

// std::remove moves the kept values to the front and erase cuts off the tail. A value that is not
// in the list leaves it unchanged.
template <typename Value> void Forget(std::vector<Value>* values, Value value)
{
    values->erase(std::remove(values->begin(), values->end(), value), values->end());
}

CRect RectFrom(const RECT& rect)
{
    // Both types hold edges, not sizes: a window at 100, 50 that is 300 wide has right = 400.
    return CRect { rect.left, rect.top, rect.right, rect.bottom };
}

} // namespace

uintptr_t CDialog::SetTimer(uintptr_t timerId, win::UINT elapseMilliseconds)
{
    if (m_window == nullptr)
        return 0;
    // A window timer without a callback: its ticks come as WM_TIMER to this window.
    UINT_PTR result = ::SetTimer(m_window->handle, timerId, elapseMilliseconds, nullptr);
    // Only a timer that Windows started is listed. The entry is the caller's id, the one KillTimer
    // passes on, and not the returned value.
    if (result != 0)
        Remember(&m_window->timers, timerId);
    return result;
}

win::BOOL CDialog::KillTimer(uintptr_t timerId)
{
    if (m_window == nullptr)
        return FALSE;
    // The id leaves the list whatever the native call then answers; killing an id that was never
    // set changes nothing here.
    Forget(&m_window->timers, timerId);
    return ::KillTimer(m_window->handle, timerId);
}

win::BOOL CDialog::RegisterHotKey(int id, win::UINT modifiers, win::UINT virtualKey)
{
    if (m_window == nullptr)
        return FALSE;
    BOOL registered = ::RegisterHotKey(m_window->handle, id, modifiers, virtualKey);
    // Registration fails when the key combination is already taken; the id then stays off the
    // list, which holds only keys this window owns.
    if (registered)
        Remember(&m_window->hotKeys, id);
    return registered;
}

win::BOOL CDialog::SetWindowPos(
    const CDialog* insertAfter, int32_t x, int32_t y, int32_t width, int32_t height, win::UINT flags)
{
    if (m_window == nullptr)
        return FALSE;
    return ::SetWindowPos(m_window->handle, win32::HandleOf(insertAfter), x, y, width, height, flags);
}

void CDialog::GetWindowRect(CRect* rect) const
{
    // Zeroed first, so a dialog without a window yields an empty rectangle instead of stray
    // values. The caller's pointer is written in either case and must not be null.
    RECT native {};
    if (m_window != nullptr)
        ::GetWindowRect(m_window->handle, &native);
    *rect = RectFrom(native);
}

void CDialog::GetClientRect(CRect* rect) const
{
    // Client coordinates start at 0, 0, so right and bottom are also the width and height.
    RECT native {};
    if (m_window != nullptr)
        ::GetClientRect(m_window->handle, &native);
    *rect = RectFrom(native);
}

win::BOOL CDialog::IsIconic() const
{
    // The && binds before the ?:, so a missing window gives FALSE without asking Windows.
    return m_window != nullptr && ::IsIconic(m_window->handle) ? TRUE : FALSE;
}

win::HICON CDialog::SetIcon(win::HICON icon, win::BOOL bigIcon)
{
    if (m_window == nullptr)
        return nullptr;
    // WM_SETICON answers with the icon previously set for that size, or null if there was none, so
    // a caller can put it back.
    LRESULT previous = SendMessageW(
        m_window->handle, WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(win32::ToNative(icon)));
    return win32::FromNative(reinterpret_cast<HICON>(previous));
}

win::LRESULT CDialog::SendMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    if (m_window == nullptr)
        return 0;
    // The call returns only after the window procedure has handled the message.
    return SendMessageW(m_window->handle, message, wParam, lParam);
}

win::LRESULT CDialog::SendDlgItemMessage(int controlId, win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    if (m_window == nullptr)
        return 0;
    return SendDlgItemMessageW(m_window->handle, controlId, message, wParam, lParam);
}

int CDialog::GetDlgItemText(int controlId, char16_t* buffer, int maxCount) const
{
    if (buffer == nullptr || maxCount <= 0)
        return 0;
    // Terminated before the window check, so the caller can read an empty string even when there
    // is no window.
    buffer[0] = 0;
    if (m_window == nullptr)
        return 0;
    // maxCount includes the terminator: with 8, at most 7 units are copied and 7 is the largest
    // result.
    return static_cast<int>(GetDlgItemTextW(m_window->handle, controlId, win32::Wide(buffer), maxCount));
}

int CDialog::MessageBox(const char16_t* text, const char16_t* caption, win::UINT type)
{
    // Owned by this dialog's window, which the message box disables while it runs.
    return MessageBoxW(win32::HandleOf(this), win32::Wide(text), win32::Wide(caption), type);
}

CDC* CDialog::GetDC()
{
    if (m_window == nullptr)
        return nullptr;
    // Each context obtained here must go back through ReleaseDC below, which also frees the
    // wrapper.
    HDC windowDc = ::GetDC(m_window->handle);
    if (windowDc == nullptr)
        return nullptr;
    auto* dc = new CDC;
    dc->m_hDC = win32::FromNative(windowDc);
    return dc;
}

int CDialog::ReleaseDC(CDC* dc)
{
    if (dc == nullptr)
        return 0;
    // Stays 0 for a wrapper without a context. The wrapper is deleted all the same, so the caller
    // must not use the pointer afterwards.
    int released = 0;
    if (dc->m_hDC != nullptr)
        released = ::ReleaseDC(win32::HandleOf(this), win32::ToNative(dc->m_hDC));
    // The window's context goes back to the window; the wrapper must not delete it.
    dc->m_hDC = nullptr;
    delete dc;
    return released;
}

win::HWND CDialog::GetSafeHwnd() const
{
    return win32::FromNative(win32::HandleOf(this));
}
