// The Windows program's entry point, and the application-wide calls on real Win32: the
// icon, the cursor, system metrics and the common controls.
#include "ui/platform/afx.h"

#include "engine/spawner.h"
#include "ui/platform/win32/win32_api.h"

namespace {

// Every random draw of the engine adds the Windows millisecond tick count.
uint32_t WindowsTickCount()
{
    return GetTickCount();
}

} // namespace

win::HICON CWinApp::LoadIcon(uint32_t resourceId) const
{
    return win32::FromNative(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId)));
}

namespace win {

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls)
{
    if (controls == nullptr)
        return FALSE;
    ::INITCOMMONCONTROLSEX native { controls->dwSize, controls->dwICC };
    return ::InitCommonControlsEx(&native);
}

HCURSOR LoadCursor(StandardCursor cursor)
{
    return win32::CursorFromNative(LoadCursorW(nullptr, cursor == StandardCursor::Hand ? IDC_HAND : IDC_ARROW));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    return win32::CursorFromNative(::SetCursor(win32::ToNative(cursor)));
}

int GetSystemMetrics(int index)
{
    return ::GetSystemMetrics(index);
}

int16_t GetKeyState(int virtualKey)
{
    return ::GetKeyState(virtualKey);
}

} // namespace win

// The application object, built during static initialisation, runs the program; when its
// InitInstance answers (always FALSE: no message loop follows) the program ends.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    SetTickSource(WindowsTickCount);
    if (CWinApp* application = AfxGetApp())
        application->InitInstance();
    return 0;
}
