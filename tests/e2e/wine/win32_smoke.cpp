// A self-checking program for the Win32 backend, run under wine64 in a virtual X server:
// the real dialog templates and bitmaps, the modal loop with its PreTranslateMessage chain
// and owner handling, the ways a dialog ends, GDI raster operations and the registry.
// It prints one line per failed check and exits with the number of failures.
#include "ui/platform/afx.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "res/resource.h"

// The contract's root key, kept before windows.h makes its name a macro.
static win::HKEY const g_contractLocalMachine = win::HKEY_LOCAL_MACHINE;

#include "ui/platform/win32/win32_api.h"

namespace {

int g_failures = 0;

void Check(bool condition, const char* what, long long expected = 0, long long actual = 0)
{
    if (condition)
        return;
    ++g_failures;
    std::printf("FAILED: %s (expected %lld, got %lld)\n", what, expected, actual);
    std::fflush(stdout);
}

void CheckEqual(long long expected, long long actual, const char* what)
{
    Check(expected == actual, what, expected, actual);
}

constexpr int kHotKeyId = 40968;

// How a nested dialog is made to end once it runs.
enum class Ending { CloseBox, EscapeKey, EnterKey, OkCommand, Quit };

class SmokeMainDialog;

// A dialog without a parent: owned by the main window, which must be disabled meanwhile.
class NestedDialog : public CDialog {
public:
    NestedDialog(uint32_t templateId, Ending ending, HWND mainHandle)
        : CDialog(templateId)
        , m_ending(ending)
        , m_mainHandle(mainHandle)
    {
    }

    win::BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        HWND self = win32::ToNative(GetSafeHwnd());
        m_ownerWasMain = GetWindow(self, GW_OWNER) == m_mainHandle;
        m_mainWasDisabled = !IsWindowEnabled(m_mainHandle);
        // A hot key arrives for the main window (and one seemingly for a control of this
        // dialog) while this dialog's loop runs: both must reach the main window.
        PostMessageW(m_mainHandle, WM_HOTKEY, kHotKeyId, 0);
        if (HWND control = GetWindow(self, GW_CHILD))
            PostMessageW(control, WM_HOTKEY, kHotKeyId, 0);
        SetTimer(7, 10);
        if (m_templateId == IDD_USERINFO)
            CheckEditField();
        switch (m_ending) {
        case Ending::CloseBox:
            PostMessageW(self, WM_CLOSE, 0, 0);
            break;
        case Ending::EscapeKey:
            PostMessageW(self, WM_KEYDOWN, VK_ESCAPE, 0);
            break;
        case Ending::EnterKey:
            PostMessageW(self, WM_KEYDOWN, VK_RETURN, 0);
            break;
        case Ending::OkCommand:
            PostMessageW(self, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            break;
        case Ending::Quit:
            PostQuitMessage(5);
            break;
        }
        return TRUE;
    }

    win::BOOL PreTranslateMessage(win::MSG* message) override
    {
        if (message->message == WM_HOTKEY)
            ++m_hotKeysSeen;
        return CDialog::PreTranslateMessage(message);
    }

    void CheckEditField()
    {
        SendDlgItemMessage(IDC_NAME, EM_LIMITTEXT, 32);
        CheckEqual(32, SendDlgItemMessage(IDC_NAME, EM_GETLIMITTEXT), "edit field limited to 32 units");
        HWND self = win32::ToNative(GetSafeHwnd());
        SetDlgItemTextW(self, IDC_NAME, L"\u6881Kolvane");
        char16_t buffer[64];
        CheckEqual(8, GetDlgItemText(IDC_NAME, buffer, 64), "whole text read");
        Check(std::u16string(buffer) == u"\u6881Kolvane", "text read back unchanged");
        CheckEqual(3, GetDlgItemText(IDC_NAME, buffer, 4), "text cut to the buffer");
        Check(std::u16string(buffer) == u"\u6881Ko", "cut text ends with a zero");
        SetDlgItemTextW(self, IDC_NAME, L"");
        CheckEqual(0, GetDlgItemText(IDC_NAME, buffer, 64), "empty text");
    }

    Ending m_ending;
    HWND m_mainHandle;
    bool m_ownerWasMain = false;
    bool m_mainWasDisabled = false;
    int m_hotKeysSeen = 0;
};

class SmokeMainDialog : public CDialog {
public:
    SmokeMainDialog()
        : CDialog(IDD_MAIN)
    {
    }

    win::BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetWindowPos(nullptr, 0, 0, 630, 520, SWP_NOZORDER | SWP_NOMOVE);
        RegisterHotKey(kHotKeyId, MOD_ALT | MOD_CONTROL | MOD_SHIFT, VK_F2);
        SetTimer(1, 30);
        // A safety net: a loop that fails to end must not hang the test.
        SetTimer(2, 30000);
        return TRUE;
    }

    win::BOOL PreTranslateMessage(win::MSG* message) override
    {
        if (message->message == WM_HOTKEY && message->wParam == kHotKeyId) {
            ++m_hotKeys;
            return TRUE;
        }
        return CDialog::PreTranslateMessage(message);
    }

    void OnTimer(uintptr_t timerId) override
    {
        if (timerId == 2) {
            Check(false, "the modal loops ended in time");
            EndDialog(IDABORT);
            return;
        }
        if (timerId != 1)
            return;
        KillTimer(1);
        RunChecks();
    }

    void RunChecks();
    void CheckWindow();
    void CheckNestedDialogs();
    void CheckDrawing();

    int m_hotKeys = 0;
};

void SmokeMainDialog::CheckWindow()
{
    CRect rect;
    GetWindowRect(&rect);
    CheckEqual(630, rect.Width(), "window width");
    CheckEqual(520, rect.Height(), "window height");
    CRect client;
    GetClientRect(&client);
    CheckEqual(0, client.left, "client rectangle starts at 0");
    Check(client.Width() > 0 && client.Width() < 630, "client width inside the frame", 0, client.Width());
    CheckEqual(0, IsIconic(), "window not minimised");
    win::HICON icon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    Check(icon != nullptr, "icon 128 loads");
    SetIcon(icon, TRUE);
    Check(SetIcon(icon, TRUE) == icon, "WM_SETICON answers the previous big icon");
    Check(AfxGetApp()->LoadIcon(4321) == nullptr, "a missing icon loads as null");
    Check(win::LoadCursor(win::StandardCursor::Hand) != nullptr, "the hand cursor loads");
    CheckEqual(GetSystemMetrics(SM_CXICON), win::GetSystemMetrics(SM_CXICON), "icon width metric");
}

void SmokeMainDialog::CheckNestedDialogs()
{
    HWND mainHandle = win32::ToNative(GetSafeHwnd());
    struct Case {
        uint32_t templateId;
        Ending ending;
        intptr_t expected;
        const char* name;
    };
    const Case cases[] = {
        { IDD_ABOUTBOX, Ending::CloseBox, IDCANCEL, "About box closed by its close box" },
        { IDD_ABOUTBOX, Ending::EscapeKey, IDCANCEL, "About box closed by Esc" },
        { IDD_ABOUTBOX, Ending::EnterKey, IDOK, "About box closed by Enter" },
        { IDD_USERINFO, Ending::OkCommand, IDOK, "name dialog closed by its OK button" },
        { IDD_USERINFO, Ending::CloseBox, IDCANCEL, "name dialog closed by its close box" },
    };
    for (const Case& testCase : cases) {
        m_hotKeys = 0;
        NestedDialog nested(testCase.templateId, testCase.ending, mainHandle);
        intptr_t result = nested.DoModal();
        std::string name = testCase.name;
        CheckEqual(testCase.expected, result, (name + ": DoModal's answer").c_str());
        Check(nested.m_ownerWasMain, (name + ": owned by the main window").c_str());
        Check(nested.m_mainWasDisabled, (name + ": main window disabled while open").c_str());
        Check(IsWindowEnabled(mainHandle) != FALSE, (name + ": main window enabled again").c_str());
        Check(nested.GetSafeHwnd() == nullptr, (name + ": no window after the run").c_str());
        CheckEqual(2, m_hotKeys, (name + ": hot keys reached the main window").c_str());
        CheckEqual(1, nested.m_hotKeysSeen, (name + ": the hot key for its control passed it first").c_str());
    }
    NestedDialog missing(4321, Ending::CloseBox, mainHandle);
    CheckEqual(-1, missing.DoModal(), "a missing template answers -1");
    Check(IsWindowEnabled(mainHandle) != FALSE, "main window enabled after a missing template");
}

// Reads one pixel of a memory context as a COLORREF.
COLORREF PixelAt(CDC* dc, int x, int y)
{
    return GetPixel(win32::ToNative(dc->m_hDC), x, y);
}

void SmokeMainDialog::CheckDrawing()
{
    CDC* windowDc = GetDC();
    Check(windowDc != nullptr, "the window gives a device context");
    if (windowDc == nullptr)
        return;

    CBitmap sprites[9];
    const uint32_t ids[9] = { IDB_BALLMASK, IDB_BALLS, IDB_SELECT, IDB_REPLAY, IDB_EXIT, IDB_BUTTONMASK, IDB_PHOTOS,
        IDB_ABOUT, IDB_ABOUTMASK };
    for (int i = 0; i < 9; ++i)
        CheckEqual(1, sprites[i].LoadBitmap(ids[i]), "a bitmap loads from the resources");
    CBitmap missing;
    CheckEqual(0, missing.LoadBitmap(4321), "a missing bitmap does not load");

    CDC board;
    Check(board.CreateCompatibleDC(nullptr), "a memory context compatible with the screen");
    CBitmap surface;
    Check(surface.CreateCompatibleBitmap(windowDc, 100, 100), "a bitmap compatible with the window");
    win::HGDIOBJ kept = board.SelectObject(&surface);
    Check(kept != nullptr, "selecting a bitmap answers the one it replaces");
    Check(board.SelectObject(&missing) == nullptr, "selecting an empty bitmap selects nothing");

    const COLORREF blue = RGB(0, 51, 204);
    board.FillSolidRect(0, 0, 100, 100, blue);
    CheckEqual(blue, PixelAt(&board, 50, 50), "FillSolidRect paints its colour");
    CheckEqual(blue, board.SetBkColor(RGB(204, 204, 254)), "FillSolidRect leaves its colour as background");

    // The ball pair: MERGEPAINT whitens the disc of the mask, SRCAND lays the ball over it,
    // and the corner outside the disc keeps the blue.
    CDC mask;
    mask.CreateCompatibleDC(windowDc);
    mask.SelectObject(&sprites[0]);
    CDC balls;
    balls.CreateCompatibleDC(windowDc);
    balls.SelectObject(&sprites[1]);
    board.BitBlt(0, 0, 40, 40, &mask, 0, 0, MERGEPAINT);
    CheckEqual(RGB(255, 255, 255), PixelAt(&board, 20, 20), "MERGEPAINT whitens under the black mask");
    CheckEqual(blue, PixelAt(&board, 0, 0), "MERGEPAINT keeps what lies under the white mask");
    board.BitBlt(0, 0, 40, 40, &balls, 0, 0, SRCAND);
    CheckEqual(PixelAt(&balls, 20, 20), PixelAt(&board, 20, 20), "SRCAND shows the ball on white");
    CheckEqual(blue, PixelAt(&board, 0, 0), "SRCAND keeps what lies under white");

    // A solid pen two pixels wide paints a band two pixels high.
    CPen pen;
    Check(pen.CreatePen(PS_SOLID, 2, RGB(10, 104, 139)), "a solid pen");
    board.SelectObject(&pen);
    board.MoveTo(50, 70);
    Check(board.LineTo(90, 70), "LineTo draws");
    int penRows = 0;
    for (int y = 60; y < 80; ++y)
        penRows += PixelAt(&board, 70, y) == RGB(10, 104, 139) ? 1 : 0;
    CheckEqual(2, penRows, "a pen of width 2 covers two rows");
    CPoint previous = board.MoveTo(0, 0);
    CheckEqual(90, previous.x, "MoveTo answers the previous position");

    // Text in the stock font: black on an opaque band of the background colour.
    board.FillSolidRect(0, 80, 100, 20, blue);
    board.SetBkColor(RGB(204, 204, 254));
    Check(board.TextOut(2, 82, std::u16string(u"\u63d0\u793a")), "TextOut draws");
    int black = 0;
    int band = 0;
    for (int y = 80; y < 100; ++y) {
        for (int x = 0; x < 40; ++x) {
            COLORREF colour = PixelAt(&board, x, y);
            black += colour == RGB(0, 0, 0) ? 1 : 0;
            band += colour == RGB(204, 204, 254) ? 1 : 0;
        }
    }
    Check(black > 10, "text shows black pixels", 10, black);
    Check(band > 50, "text lies on a band of the background colour", 50, band);

    Check(board.DrawIcon(60, 0, AfxGetApp()->LoadIcon(IDR_MAINFRAME)), "DrawIcon draws the icon");
    board.SelectObject(kept);
    CheckEqual(1, ReleaseDC(windowDc), "the window context goes back");
}

void CheckRegistry()
{
    const char16_t* scratch = u"Software\\Ulvetta\\KolvaneSmoke\\Scratch";
    win::HKEY key = nullptr;
    CheckEqual(ERROR_FILE_NOT_FOUND, win::RegOpenKeyEx(g_contractLocalMachine, scratch, 0, KEY_READ, &key),
        "a missing key does not open");
    Check(key == nullptr, "no handle for a missing key");
    win::DWORD disposition = 0;
    CheckEqual(ERROR_SUCCESS,
        win::RegCreateKeyEx(g_contractLocalMachine, scratch, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
            nullptr, &key, &disposition),
        "the key is created");
    CheckEqual(REG_CREATED_NEW_KEY, disposition, "the key is new");
    char16_t name[64] = u"\u6881\u5c71\u4f2f";
    int32_t score = -5;
    CheckEqual(ERROR_SUCCESS, win::RegSetValueEx(key, u"username", 0, REG_EXPAND_SZ, name, sizeof name), "name set");
    CheckEqual(ERROR_SUCCESS, win::RegSetValueEx(key, u"Scores", 0, REG_DWORD, &score, 4), "score set");
    CheckEqual(ERROR_SUCCESS, win::RegCloseKey(key), "key closed");

    CheckEqual(
        ERROR_SUCCESS, win::RegOpenKeyEx(g_contractLocalMachine, scratch, 0, KEY_READ, &key), "the key opens again");
    char16_t readName[64] = {};
    win::DWORD size = sizeof readName;
    CheckEqual(ERROR_SUCCESS, win::RegQueryValueEx(key, u"username", nullptr, nullptr, readName, &size), "name read");
    CheckEqual(128, size, "the whole name field is stored");
    Check(std::u16string(readName) == name, "the name reads back unchanged");
    int32_t readScore = 0;
    win::DWORD type = 0;
    size = 4;
    CheckEqual(ERROR_SUCCESS, win::RegQueryValueEx(key, u"Scores", nullptr, &type, &readScore, &size), "score read");
    CheckEqual(-5, readScore, "the score reads back signed");
    CheckEqual(REG_DWORD, type, "the score is a DWORD");
    uint16_t small = 0xABAB;
    size = sizeof small;
    CheckEqual(ERROR_MORE_DATA, win::RegQueryValueEx(key, u"Scores", nullptr, nullptr, &small, &size),
        "a value larger than the buffer");
    CheckEqual(4, size, "the stored size is answered");
    CheckEqual(0xABAB, small, "the buffer stays untouched when the value does not fit");
    size = 4;
    CheckEqual(ERROR_FILE_NOT_FOUND, win::RegQueryValueEx(key, u"absent", nullptr, nullptr, &readScore, &size),
        "a missing value");
    win::RegCloseKey(key);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Ulvetta\\KolvaneSmoke\\Scratch");
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Ulvetta\\KolvaneSmoke");
}

void SmokeMainDialog::RunChecks()
{
    CheckWindow();
    CheckDrawing();
    CheckRegistry();
    CheckNestedDialogs();
    // Last: a quit request inside a nested dialog ends that dialog and, re-posted, the
    // main window's loop too.
    NestedDialog quitting(IDD_ABOUTBOX, Ending::Quit, win32::ToNative(GetSafeHwnd()));
    m_hotKeys = 0;
    CheckEqual(-1, quitting.DoModal(), "a quit request ends the nested dialog");
    CheckEqual(2, m_hotKeys, "messages posted before the quit request are handled first");
}

class SmokeApp : public CWinApp {
public:
    win::BOOL InitInstance() override
    {
        win::INITCOMMONCONTROLSEX controls { 8, ICC_WIN95_CLASSES };
        CheckEqual(TRUE, win::InitCommonControlsEx(&controls), "common controls");
        SmokeMainDialog dialog;
        m_pMainWnd = &dialog;
        intptr_t result = dialog.DoModal();
        CheckEqual(-1, result, "the re-posted quit request ends the main window");
        std::printf("%s: %d failure(s)\n", g_failures == 0 ? "PASSED" : "FAILED", g_failures);
        std::fflush(stdout);
        std::exit(g_failures);
    }
};

SmokeApp g_smokeApp;

} // namespace
