// The conformance suite on real Win32 (the 64-bit build under wine64): steps run from a
// hidden window's timer inside whatever modal loop is running, keys and characters are
// posted to the window with the focus as the keyboard would deliver them, the hot key is
// pressed as hardware input, and what the test reads comes from USER and GDI themselves.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "tests/conformance/driver.h"
#include "ui/platform/win32/dialog_window.h"
#include "ui/platform/win32/win32_api.h"

namespace conformance {

namespace {

// Time for the window manager and wine's activation to settle after a step.
constexpr UINT kSettleMilliseconds = 50;
constexpr UINT_PTR kStepTimer = 0x4B01;
constexpr UINT_PTR kRescueTimer = 0x4B02;
// What a push button keeps clear around its label: its border and its focus rectangle.
constexpr LONG kButtonMargin = 3;

BOOL CALLBACK CollectChild(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectMessageBox(HWND window, LPARAM list)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wstring(className) == L"#32770" && IsWindowVisible(window) && win32::DialogFromHandle(window) == nullptr)
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The windows of this thread that are message boxes: dialog windows that are not ours.
std::vector<HWND> MessageBoxes()
{
    std::vector<HWND> boxes;
    EnumThreadWindows(GetCurrentThreadId(), CollectMessageBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

BOOL CALLBACK CollectDialog(HWND window, LPARAM list)
{
    if (CDialog* dialog = win32::DialogFromHandle(window))
        reinterpret_cast<std::vector<CDialog*>*>(list)->push_back(dialog);
    return TRUE;
}

std::vector<CDialog*> OurDialogs()
{
    std::vector<CDialog*> dialogs;
    EnumThreadWindows(GetCurrentThreadId(), CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

// The text of a box is its one static control that holds words.
BOOL CALLBACK FindBoxText(HWND child, LPARAM result)
{
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    wchar_t words[256] = {};
    GetWindowTextW(child, words, 256);
    if (_wcsicmp(className, L"Static") == 0 && words[0] != 0) {
        *reinterpret_cast<std::u16string*>(result) = reinterpret_cast<const char16_t*>(words);
        return FALSE;
    }
    return TRUE;
}

struct PopupSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindVisiblePopup(HWND window, LPARAM search)
{
    auto* popupSearch = reinterpret_cast<PopupSearch*>(search);
    if (GetWindow(window, GW_OWNER) == popupSearch->owner && IsWindowVisible(window)) {
        popupSearch->found = window;
        return FALSE;
    }
    return TRUE;
}

// The topmost visible window of this thread that owner owns, or null.
HWND VisiblePopupOf(HWND owner)
{
    PopupSearch search { owner, nullptr };
    EnumThreadWindows(GetCurrentThreadId(), FindVisiblePopup, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Where the keyboard is: the focused control, else the active window.
HWND KeyboardTarget()
{
    HWND focus = GetFocus();
    return focus != nullptr ? focus : GetActiveWindow();
}

void PostKey(UINT virtualKey)
{
    HWND target = KeyboardTarget();
    UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, virtualKey, 1 | (static_cast<LPARAM>(scanCode) << 16));
    PostMessageW(target, WM_KEYUP, virtualKey, 1 | (static_cast<LPARAM>(scanCode) << 16) | (3LL << 30));
}

void SendHardwareKey(WORD virtualKey, bool up)
{
    INPUT input {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

class Win32Driver final : public Driver {
public:
    Win32Driver()
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KolvaneConformanceSteps";
        RegisterClassW(&windowClass);
        m_steps = CreateWindowExW(
            0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, this);
    }

    void Then(std::function<void()> step) override { Queue(std::move(step), false, 0); }
    void ThenModal(std::function<void()> step) override { Queue(std::move(step), true, 0); }
    void After(uint32_t milliseconds, std::function<void()> step) override
    {
        Queue(std::move(step), false, milliseconds);
    }

    void Press(Key key) override
    {
        switch (key) {
        case Key::Enter:
            PostKey(VK_RETURN);
            break;
        case Key::Escape:
            PostKey(VK_ESCAPE);
            break;
        case Key::Tab:
            PostKey(VK_TAB);
            break;
        case Key::HotKey:
            for (WORD key : { VK_CONTROL, VK_MENU, VK_SHIFT, VK_F2 })
                SendHardwareKey(key, false);
            for (WORD key : { VK_F2, VK_SHIFT, VK_MENU, VK_CONTROL })
                SendHardwareKey(key, true);
            break;
        case Key::Right:
            PostKey(VK_RIGHT);
            break;
        case Key::Space:
            PostKey(VK_SPACE);
            break;
        case Key::ControlN:
            // As hardware input, so that the key state that GetKeyState reads holds Ctrl.
            SendHardwareKey(VK_CONTROL, false);
            SendHardwareKey('N', false);
            SendHardwareKey('N', true);
            SendHardwareKey(VK_CONTROL, true);
            break;
        }
    }

    void Type(std::u16string_view text) override
    {
        HWND target = KeyboardTarget();
        for (char16_t unit : text)
            PostMessageW(target, WM_CHAR, unit, 1);
    }

    // What a paste does: the edit control replaces its selection, within its limit.
    void Paste(std::u16string_view text) override
    {
        std::u16string copy(text);
        SendMessageW(GetFocus(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(copy.c_str()));
    }

    // Windows never leaves the activation on a disabled window: it goes to the window's
    // popup that takes input. Under wine the window manager may still hand the focus back
    // to a disabled owner when a dialog it owned goes, so the close goes where Windows
    // would have put the activation.
    void CloseActiveWindow() override
    {
        HWND active = GetActiveWindow();
        while (active != nullptr && !IsWindowEnabled(active)) {
            HWND popup = VisiblePopupOf(active);
            if (popup == nullptr)
                break;
            active = popup;
        }
        PostMessageW(active, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    int FocusedControl(const CDialog& dialog) override
    {
        HWND focus = GetFocus();
        HWND window = win32::HandleOf(&dialog);
        if (focus == nullptr || window == nullptr || GetParent(focus) != window)
            return 0;
        return GetDlgCtrlID(focus);
    }

    bool IsEnabled(const CDialog& dialog) override
    {
        HWND window = win32::HandleOf(&dialog);
        return window != nullptr && IsWindowEnabled(window);
    }

    const CDialog* Owner(const CDialog& dialog) override
    {
        HWND window = win32::HandleOf(&dialog);
        return window != nullptr ? win32::DialogFromHandle(GetWindow(window, GW_OWNER)) : nullptr;
    }

    std::optional<OpenBox> ActiveMessageBox() override
    {
        std::vector<HWND> boxes = MessageBoxes();
        if (boxes.empty())
            return std::nullopt;
        HWND box = boxes.front();
        OpenBox open;
        wchar_t text[256] = {};
        GetWindowTextW(box, text, 256);
        open.caption = reinterpret_cast<const char16_t*>(text);
        EnumChildWindows(box, FindBoxText, reinterpret_cast<LPARAM>(&open.text));
        open.owner = win32::DialogFromHandle(GetWindow(box, GW_OWNER));
        return open;
    }

    // Windows' own conversion: four and eight dialog units of the dialog's font.
    BaseUnits DialogBaseUnits(const CDialog& dialog) override
    {
        RECT units { 0, 0, 4, 8 };
        MapDialogRect(win32::HandleOf(&dialog), &units);
        return { units.right, units.bottom };
    }

    void ArmRescue(uint32_t milliseconds) override
    {
        m_rescued = false;
        SetTimer(m_steps, kRescueTimer, milliseconds, nullptr);
    }

    bool DisarmRescue() override
    {
        KillTimer(m_steps, kRescueTimer);
        KillTimer(m_steps, kStepTimer);
        m_queue.clear();
        m_scheduled = false;
        return m_rescued;
    }

    std::vector<uint32_t> Pixels(CBitmap& bitmap, int32_t width, int32_t height) override
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        HDC screen = GetDC(nullptr);
        int rows = GetDIBits(screen, static_cast<HBITMAP>(win32::ToNative(bitmap.GetSafeHandle())), 0,
            static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        if (rows != height)
            return {};
        for (uint32_t& pixel : pixels)
            pixel &= 0x00FFFFFF;
        return pixels;
    }

    // The languages of the program's resources, the original's first.
    std::vector<std::string> Languages() override
    {
        std::vector<std::string> languages { "" };
        for (const win32::ResourceLanguage& language : win32::ResourceLanguages()) {
            if (language.catalog != "zh_CN")
                languages.push_back(language.catalog);
        }
        return languages;
    }

    void UseLanguage(const std::string& language) override
    {
        for (const win32::ResourceLanguage& resources : win32::ResourceLanguages()) {
            if (resources.catalog == (language.empty() ? "zh_CN" : language)) {
                win32::UseProgramLanguage(resources.id);
                return;
            }
        }
        ADD_FAILURE() << "the program has no resources in " << language;
    }

    // What GDI needs for a control's text in the font the dialog gave it: a static text
    // wrapped at its width as it draws it, a button's label on one line within its border.
    std::vector<ControlFit> MeasureControls(const CDialog& dialog) override
    {
        std::vector<HWND> controls;
        EnumChildWindows(win32::HandleOf(&dialog), CollectChild, reinterpret_cast<LPARAM>(&controls));
        std::vector<ControlFit> fits;
        for (HWND control : controls) {
            wchar_t className[16] = {};
            GetClassNameW(control, className, 16);
            const bool isStatic = _wcsicmp(className, L"Static") == 0;
            const bool isButton = _wcsicmp(className, L"Button") == 0;
            if (!isStatic && !isButton)
                continue;
            wchar_t text[1024] = {};
            const int length = GetWindowTextW(control, text, 1024);
            RECT client {};
            GetClientRect(control, &client);
            ControlFit fit { GetDlgCtrlID(control), std::u16string(reinterpret_cast<const char16_t*>(text), length),
                { client.right, client.bottom }, {} };
            HDC dc = GetDC(control);
            HGDIOBJ kept = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
            if (isStatic) {
                RECT needed { 0, 0, client.right, 0 };
                DrawTextW(dc, text, length, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
                fit.needed = { needed.right, needed.bottom };
            } else {
                SIZE extent {};
                GetTextExtentPoint32W(dc, text, length, &extent);
                // A push button's border and the focus rectangle inside it.
                fit.needed = { extent.cx + 2 * kButtonMargin, extent.cy + 2 * kButtonMargin };
            }
            SelectObject(dc, kept);
            ReleaseDC(control, dc);
            fits.push_back(fit);
        }
        return fits;
    }

private:
    struct Step {
        std::function<void()> run;
        bool modal = false;
        uint32_t delay = 0;
    };

    void Queue(std::function<void()> run, bool modal, uint32_t delay)
    {
        m_queue.push_back({ std::move(run), modal, delay });
        ScheduleNext();
    }

    // One step at a time, from a timer: WM_TIMER comes only once the posted input before it
    // has been handled. A step that opens a modal loop has the next one scheduled first, so
    // that it runs inside.
    void ScheduleNext()
    {
        if (m_scheduled || m_running || m_queue.empty())
            return;
        m_scheduled = true;
        SetTimer(m_steps, kStepTimer, std::max<UINT>(kSettleMilliseconds, m_queue.front().delay), nullptr);
    }

    void RunNext()
    {
        KillTimer(m_steps, kStepTimer);
        m_scheduled = false;
        if (m_queue.empty())
            return;
        Step step = std::move(m_queue.front());
        m_queue.pop_front();
        if (step.modal) {
            ScheduleNext();
            step.run();
        } else {
            m_running = true;
            step.run();
            m_running = false;
            ScheduleNext();
        }
    }

    // Every box gets Cancel and every dialog of ours ends.
    void Rescue()
    {
        KillTimer(m_steps, kRescueTimer);
        m_rescued = true;
        m_queue.clear();
        for (HWND box : MessageBoxes())
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        for (CDialog* dialog : OurDialogs())
            dialog->EndDialog(IDCANCEL);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* driver = reinterpret_cast<Win32Driver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_TIMER && driver != nullptr) {
            if (wParam == kStepTimer)
                driver->RunNext();
            else if (wParam == kRescueTimer)
                driver->Rescue();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_steps = nullptr;
    std::deque<Step> m_queue;
    bool m_scheduled = false;
    bool m_running = false;
    bool m_rescued = false;
};

class ConformanceApp : public CWinApp { };

ConformanceApp g_application;

} // namespace

Driver& TheDriver()
{
    static Win32Driver driver;
    return driver;
}

} // namespace conformance

int wmain(int argc, wchar_t** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    INITCOMMONCONTROLSEX controls { sizeof controls, ICC_WIN95_CLASSES };
    InitCommonControlsEx(&controls);
    return RUN_ALL_TESTS();
}
