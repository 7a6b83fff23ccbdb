// The one door to <windows.h> for the Win32 backend: included after the contract headers,
// it brings in the Win32 API in its Unicode form and removes the A/W macros that share
// names with contract members. After it, the contract's constants that Windows also
// defines (IDOK, TRUE, HKEY_LOCAL_MACHINE...) are Windows' own macros.
#pragma once

#include <cstdint>

#include "ui/platform/win_types.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

// Contract members share these names; the backend calls the W functions by their full names.
#undef MessageBox
#undef LoadBitmap
#undef LoadIcon
#undef LoadCursor
#undef TextOut
#undef GetDlgItemText
#undef SendDlgItemMessage
#undef SendMessage
#undef RegOpenKeyEx
#undef RegCreateKeyEx
#undef RegQueryValueEx
#undef RegSetValueEx
#undef DrawText
#undef CreateDialog
#undef CreateMutex

namespace win32 {

// char16_t and wchar_t are both UTF-16 units on Windows; the casts between them stay at
// this edge.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds UTF-16 units on Windows");

inline const wchar_t* Wide(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

inline wchar_t* Wide(char16_t* text)
{
    return reinterpret_cast<wchar_t*>(text);
}

// The contract's opaque handles are the real ones under another name.
inline HWND ToNative(win::HWND window)
{
    return reinterpret_cast<HWND>(window);
}
inline win::HWND FromNative(HWND window)
{
    return reinterpret_cast<win::HWND>(window);
}
inline HDC ToNative(win::HDC dc)
{
    return reinterpret_cast<HDC>(dc);
}
inline win::HDC FromNative(HDC dc)
{
    return reinterpret_cast<win::HDC>(dc);
}
inline HGDIOBJ ToNative(win::HGDIOBJ object)
{
    return reinterpret_cast<HGDIOBJ>(object);
}
inline win::HGDIOBJ FromNative(HGDIOBJ object)
{
    return reinterpret_cast<win::HGDIOBJ>(object);
}
inline HICON ToNative(win::HICON icon)
{
    return reinterpret_cast<HICON>(icon);
}
inline win::HICON FromNative(HICON icon)
{
    return reinterpret_cast<win::HICON>(icon);
}
inline HCURSOR ToNative(win::HCURSOR cursor)
{
    return reinterpret_cast<HCURSOR>(cursor);
}
inline win::HCURSOR CursorFromNative(HCURSOR cursor)
{
    return reinterpret_cast<win::HCURSOR>(cursor);
}

} // namespace win32
