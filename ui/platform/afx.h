// The platform contract: the small MFC-shaped classes and Win32-shaped calls that the game
// window is written against. The Win32 backend defines these members on Windows itself;
// for the GTK, headless and web backends the portable parts (drawing, resources, registry,
// window model) define them. The classes hold only handles or pointers to a backend's own
// state, so the window code is compiled once and linked with any backend.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/platform/win_types.h"

class CDialog;

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct CSize {
    int32_t cx = 0;
    int32_t cy = 0;
};

struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    // The left and top edges count as inside, the right and bottom edges as outside.
    bool PtInRect(CPoint point) const
    {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
};

// A bitmap: loaded from the program's resources by number, or made for a device context.
class CBitmap {
public:
    CBitmap() = default;
    ~CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    bool LoadBitmap(uint32_t resourceId);
    bool CreateCompatibleBitmap(class CDC* reference, int32_t width, int32_t height);
    bool DeleteObject();
    win::HGDIOBJ GetSafeHandle() const { return m_handle; }

    win::HGDIOBJ m_handle = nullptr;
};

class CPen {
public:
    CPen() = default;
    ~CPen();
    CPen(const CPen&) = delete;
    CPen& operator=(const CPen&) = delete;

    bool CreatePen(int style, int32_t width, win::COLORREF colour);
    bool DeleteObject();
    win::HGDIOBJ GetSafeHandle() const { return m_handle; }

    win::HGDIOBJ m_handle = nullptr;
};

// A device context. A memory context made with CreateCompatibleDC belongs to its CDC and
// is deleted with it; window contexts come from CDialog::GetDC and go back through
// CDialog::ReleaseDC.
class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context compatible with reference, or with the screen when it is null.
    bool CreateCompatibleDC(CDC* reference);
    bool DeleteDC();

    // Selects an object and answers the one it replaces. Selecting a bitmap or pen that
    // holds nothing selects nothing and answers null.
    win::HGDIOBJ SelectObject(CBitmap* bitmap);
    win::HGDIOBJ SelectObject(CPen* pen);
    win::HGDIOBJ SelectObject(win::HGDIOBJ object);

    bool BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, CDC* source, int32_t sourceX, int32_t sourceY,
        win::DWORD rasterOperation);
    // SetBkColor, then an opaque fill of the rectangle in that colour, as text output does.
    void FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height, win::COLORREF colour);
    win::COLORREF SetBkColor(win::COLORREF colour);
    CPoint MoveTo(int32_t x, int32_t y);
    bool LineTo(int32_t x, int32_t y);
    // Text in the context's font and colours: the system font, black, on an opaque band
    // of the background colour, its top-left corner at (x, y).
    bool TextOut(int32_t x, int32_t y, const char16_t* text, int32_t count);
    bool TextOut(int32_t x, int32_t y, const std::u16string& text)
    {
        return TextOut(x, y, text.c_str(), static_cast<int32_t>(text.size()));
    }
    // The size of the band that TextOut fills for the text: its width, and the height of
    // a line in the context's font. Empty text has no width.
    CSize GetTextExtent(const char16_t* text, int32_t count) const;
    CSize GetTextExtent(std::u16string_view text) const
    {
        return GetTextExtent(text.data(), static_cast<int32_t>(text.size()));
    }
    bool DrawIcon(int32_t x, int32_t y, win::HICON icon);

    win::HDC GetSafeHdc() const { return m_hDC; }

    win::HDC m_hDC = nullptr;
};

// The device context of one paint cycle of a window: BeginPaint when made, EndPaint when
// destroyed.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CDialog* window);
    ~CPaintDC() override;

    CDialog* m_window;
    struct PaintState* m_paint = nullptr;
};

// A dialog on a template from the program's resources. The message map of a real dialog
// becomes the virtual handlers below; a backend calls them as the messages arrive.
class CDialog {
public:
    explicit CDialog(uint32_t templateId, CDialog* parent = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the window, runs a nested modal loop and answers the id that ended it. A
    // dialog without a parent is owned by the application's main window, which is
    // disabled meanwhile. Every message passes PreTranslateMessage before dispatch: the
    // addressed dialog's first, then its owners' up to the main window.
    intptr_t DoModal();
    void EndDialog(intptr_t result);

    virtual win::BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual win::BOOL PreTranslateMessage(win::MSG* message);

    // Handlers in place of a message map. The defaults do what the platform does when a
    // dialog leaves a message alone.
    virtual void OnPaint();
    virtual win::HICON OnQueryDragIcon();
    virtual void OnLButtonDown(win::UINT flags, CPoint point);
    virtual void OnMouseMove(win::UINT flags, CPoint point);
    virtual void OnTimer(uintptr_t timerId);
    // WM_SETTINGCHANGE, sent to every window: something stored changed outside the program.
    // section names the registry key that changed, or is null when the sender does not
    // say (the portable backends send null when another process changed the registry).
    virtual void OnSettingChange(win::UINT flags, const char16_t* section);
    // WM_COMMAND from a control or a key: IDOK goes to OnOK, IDCANCEL to OnCancel.
    virtual win::BOOL OnCommand(win::UINT id, win::UINT notifyCode);

    // Window calls.
    uintptr_t SetTimer(uintptr_t timerId, win::UINT elapseMilliseconds);
    win::BOOL KillTimer(uintptr_t timerId);
    win::BOOL RegisterHotKey(int id, win::UINT modifiers, win::UINT virtualKey);
    win::BOOL SetWindowPos(
        const CDialog* insertAfter, int32_t x, int32_t y, int32_t width, int32_t height, win::UINT flags);
    void GetWindowRect(CRect* rect) const;
    void GetClientRect(CRect* rect) const;
    win::BOOL IsIconic() const;
    win::HICON SetIcon(win::HICON icon, win::BOOL bigIcon);
    win::LRESULT SendMessage(win::UINT message, win::WPARAM wParam = 0, win::LPARAM lParam = 0);
    win::LRESULT SendDlgItemMessage(int controlId, win::UINT message, win::WPARAM wParam = 0, win::LPARAM lParam = 0);
    // Copies at most maxCount - 1 units of the control's text and a terminating zero;
    // answers the number of units copied.
    int GetDlgItemText(int controlId, char16_t* buffer, int maxCount) const;
    int MessageBox(const char16_t* text, const char16_t* caption, win::UINT type);
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    win::HWND GetSafeHwnd() const;

    uint32_t m_templateId;
    CDialog* m_parent;
    // The backend's state of the open window; null while no window exists.
    struct DialogWindow* m_window = nullptr;
};

// The application object. Its constructor makes it the one application of the program;
// each backend's entry point starts the toolkit and runs its InitInstance.
class CWinApp {
public:
    explicit CWinApp(const char16_t* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual win::BOOL InitInstance();
    // The help command: there is no help file, so it opens nothing.
    virtual void OnHelp();
    void SetRegistryKey(const char16_t* key);
    win::HICON LoadIcon(uint32_t resourceId) const;

    CDialog* m_pMainWnd = nullptr;
    std::u16string m_registryKey;
};

CWinApp* AfxGetApp();
void AfxEnableControlContainer();

// A text of the program's string table (the IDS_ ids of res/resource.h), in the language the
// program speaks: the first of the player's languages that it has, else the original. The
// text lives as long as the program and is followed by a zero unit, so that its data() is a
// zero-terminated text; an id that the table lacks answers an empty text.
std::u16string_view AfxLoadString(uint32_t stringId);

namespace win {

win::BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
HCURSOR LoadCursor(StandardCursor cursor);
// Sets the cursor until the next mouse move, whose default handling may set another.
HCURSOR SetCursor(HCURSOR cursor);
int GetSystemMetrics(int index);
// A key's state as of the key message being handled: negative (the high bit set) while it
// is down. The portable backends know the modifiers, VK_SHIFT, VK_CONTROL and VK_MENU.
int16_t GetKeyState(int virtualKey);

// The registry: a key and its values persist across runs.
LONG RegOpenKeyEx(HKEY root, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCreateKeyEx(HKEY root, const char16_t* subKey, DWORD reserved, const char16_t* className, DWORD options,
    REGSAM access, const void* securityAttributes, HKEY* result, DWORD* disposition);
// With type null the stored type is not reported. The data is copied only when it fits
// the buffer; *size answers the stored size.
LONG RegQueryValueEx(HKEY key, const char16_t* valueName, DWORD* reserved, DWORD* type, void* data, DWORD* size);
LONG RegSetValueEx(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type, const void* data, DWORD size);
LONG RegCloseKey(HKEY key);

// Named mutexes: one owner at a time among the programs on the machine that open the same
// name (on the portable backends, the processes that share the registry's store). The name
// is required: letters, digits, '.', '_' and '-', at most 64, a letter or digit first;
// initialOwner is FALSE (the portable backends refuse TRUE), and the mutex is taken by a wait.
// Ownership belongs to the program's one thread, so a wait on a mutex it owns already
// succeeds at once and needs a release of its own. A wait answers WAIT_OBJECT_0 when it
// took the mutex, WAIT_ABANDONED when it took it from an owner that ended without a
// release, WAIT_TIMEOUT when another owner kept it for the time given, else WAIT_FAILED.
HANDLE CreateMutex(const void* securityAttributes, BOOL initialOwner, const char16_t* name);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL ReleaseMutex(HANDLE mutex);
BOOL CloseHandle(HANDLE handle);

} // namespace win
