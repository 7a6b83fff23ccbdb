// A Windows program for the end-to-end tests: prints what the player reads in the dialog
// windows that are open on the desktop (the game's dialogs and message boxes, of any process
// of the same wine), from USER itself: for each visible dialog window a line
// "window TITLE", then a line "text TEXT" for each static text and "button TEXT" for each
// button, in the order of its controls. UTF-8; a line break in a text is written \n.
#include <cstdio>
#include <string>
#include <vector>

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

namespace {

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size
        = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    std::string line;
    for (char byte : bytes) {
        if (byte == '\n')
            line += "\\n";
        else if (byte != '\r')
            line.push_back(byte);
    }
    return line;
}

std::wstring TextOf(HWND window)
{
    // WM_GETTEXT crosses to the window's process, as GetWindowText does not for a control.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM)
{
    if (!IsWindowVisible(control))
        return TRUE;
    const std::wstring kind = ClassOf(control);
    const std::wstring text = TextOf(control);
    if (text.empty())
        return TRUE;
    if (_wcsicmp(kind.c_str(), L"Static") == 0)
        std::printf("text %s\n", Utf8(text).c_str());
    else if (_wcsicmp(kind.c_str(), L"Button") == 0)
        std::printf("button %s\n", Utf8(text).c_str());
    return TRUE;
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM)
{
    if (!IsWindowVisible(window) || ClassOf(window) != L"#32770")
        return TRUE;
    std::printf("window %s\n", Utf8(TextOf(window)).c_str());
    EnumChildWindows(window, PrintControl, 0);
    return TRUE;
}

} // namespace

int main()
{
    EnumWindows(PrintWindow, 0);
    std::fflush(stdout);
    return 0;
}
