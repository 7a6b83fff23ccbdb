// The window model that every backend but Win32 shares: dialog windows built from their
// templates, their owners, the modal runs that disable those owners, timers, the hot key
// table, the focus rules of a dialog, the message delivery through PreTranslateMessage, and
// the end of a window. A backend adds only its toolkit calls, through the Toolkit below;
// where Windows decides a rule, the model does what Windows does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/platform/afx.h"
#include "ui/platform/drawing/drawing.h"
#include "ui/platform/window_model/dialog_templates.h"

namespace portable {

// A control of an open dialog: its place in client pixels, and the text it shows (for an
// edit field, what the player has typed).
struct ControlState {
    int id = 0;
    ControlKind kind = ControlKind::StaticText;
    uint32_t style = 0;
    CRect rect;
    std::u16string text;
    // The edit field's limit in UTF-16 units, as EM_LIMITTEXT sets it.
    size_t limit = 32767;
};

struct TimerState {
    uintptr_t id = 0;
    win::UINT period = 0;
};

// A registered hot key: the window it belongs to, and whether the toolkit could make it
// system-wide (otherwise it counts while one of the game's windows has the keyboard).
struct HotKeyState {
    uint64_t window = 0;
    int id = 0;
    win::UINT modifiers = 0;
    win::UINT virtualKey = 0;
    bool systemWide = false;
};

// The keys the dialog manager gives a meaning of its own.
enum class DialogKey { Enter, Escape, Tab, ShiftTab, F1 };

// The labels (in the program's language) and answers of a message box's buttons, in the
// order Windows shows them; the first is the default.
struct MessageBoxButton {
    const char* label; // UTF-8
    int answer;
};
std::vector<MessageBoxButton> MessageBoxButtons(win::UINT type);
// The answer of Esc and of the close button: Cancel where there is one, OK in a box with OK
// alone; 0 for a Yes/No box, which waits for an answer.
int MessageBoxDismissAnswer(win::UINT type);

// The frame that Windows puts around a dialog's client area: a 3-pixel border and a
// 23-pixel caption. Window rectangles are reported with it.
inline constexpr int32_t kFrameBorder = 3;
inline constexpr int32_t kFrameCaption = 23;
// The face colour of a dialog, and the desktop behind a minimised window's icon.
inline constexpr uint32_t kDialogFace = 0x00F0F0F0;
inline constexpr win::COLORREF kDesktopColour = win::RGB(58, 110, 165);

// Dialog units of a template's font to pixels, rounded as MulDiv rounds.
int32_t DialogUnitsToPixelsX(const DialogTemplate& description, int32_t units);
int32_t DialogUnitsToPixelsY(const DialogTemplate& description, int32_t units);

} // namespace portable

// The model's state of one open dialog window; CDialog::m_window points at it while the
// dialog runs. The toolkit keeps its own objects for the window under its serial.
struct DialogWindow {
    uint64_t serial = 0;
    CDialog* dialog = nullptr;
    DialogWindow* owner = nullptr;
    const portable::DialogTemplate* description = nullptr;
    std::u16string caption;
    bool enabled = true;
    bool ended = false;
    // The program placed the window itself (SetWindowPos without SWP_NOMOVE).
    bool moved = false;
    intptr_t result = win::IDCANCEL;
    // The outer rectangle; the toolkit reports where the window really is.
    int32_t outerWidth = 0;
    int32_t outerHeight = 0;
    portable::Surface client;
    std::vector<portable::ControlState> controls;
    // The control with the keyboard focus, 0 for none.
    int focused = 0;
    std::vector<portable::TimerState> timers;
    win::HICON bigIcon = nullptr;
    win::HICON smallIcon = nullptr;
    // Frames composed through window device contexts since the window opened.
    int frames = 0;

    portable::ControlState* FindControl(int id);
    const portable::ControlState* FindControl(int id) const;
};

namespace portable {

// While a modal child of owner runs (a dialog or a message box) the owner is disabled; when
// the child has its answer the owner is enabled and activated again, with the focus back on
// the control that had it, as the dialog manager restores it on activation. A toolkit that
// must give the owner back before the child's window goes calls Release itself.
class ModalScope {
public:
    explicit ModalScope(DialogWindow* owner);
    ~ModalScope() { Release(); }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    void Release();

private:
    uint64_t m_owner = 0;
    int m_focused = 0;
    bool m_disabled = false;
    bool m_released = false;
};

// A box that a dialog asks the toolkit to show.
struct MessageBoxRequest {
    std::u16string_view text;
    std::u16string_view caption;
    win::UINT type = 0;
};

// What a toolkit does for the model. Every call is on the window's thread.
class Toolkit {
public:
    virtual ~Toolkit() = default;

    // The native window of a dialog that has just opened, with its controls, not yet
    // shown; and its end, after its modal run.
    virtual void CreateWindow(DialogWindow& window) = 0;
    virtual void DestroyWindow(DialogWindow& window) = 0;
    // Shows the window and runs a nested loop until the window has ended.
    virtual void RunModalLoop(DialogWindow& window) = 0;
    // The window has ended: its loop is to return.
    virtual void EndModalLoop(DialogWindow& window) = 0;
    // The window's enabled flag or client size changed, or its owner's modal child closed.
    virtual void ShowEnabled(DialogWindow& window) = 0;
    virtual void ShowClientSize(DialogWindow& window) = 0;
    virtual void Activate(DialogWindow& window) = 0;
    virtual void MoveWindow(DialogWindow& window, int32_t x, int32_t y) = 0;
    virtual CPoint WindowPosition(const DialogWindow& window) = 0;
    // Places a window that has just been set up, not yet shown, as the dialog framework
    // places a dialog that did not move itself: centred over the window over (its owner),
    // or with over null centred on the work area of the screen, and kept on that area.
    virtual void CentreWindow(DialogWindow& window, const DialogWindow* over) = 0;
    virtual bool IsIconic(const DialogWindow& window) = 0;
    virtual void ShowIcons(DialogWindow& window) = 0;
    virtual void ShowFocus(DialogWindow& window, int controlId) = 0;
    // The client surface changed through a window or paint device context.
    virtual void ShowFrame(DialogWindow& window) = 0;
    // A timer ticks by calling portable::SendTimer with the window's serial and the id.
    virtual void StartTimer(DialogWindow& window, uintptr_t id, win::UINT period) = 0;
    virtual void StopTimer(DialogWindow& window, uintptr_t id) = 0;
    // Makes the key system-wide if the toolkit can; false leaves it to HandleFocusedKey.
    virtual bool GrabHotKey(const HotKeyState& key) = 0;
    virtual void ReleaseHotKey(const HotKeyState& key) = 0;
    // Shows a message box and runs it; answers the button chosen. The model has disabled
    // the owner; modal gives it back (at the latest when the call returns).
    virtual int RunMessageBox(DialogWindow* owner, const MessageBoxRequest& request, ModalScope& modal) = 0;
    virtual void ShowCursor(DialogWindow& window, win::StandardCursor cursor) = 0;
    // The last window has gone: caches can be freed.
    virtual void LastWindowClosed() = 0;
};

// The toolkit of the program; each backend defines it.
Toolkit& TheToolkit();

// The open windows, oldest first, and the one with a given serial (null once it has gone).
const std::vector<DialogWindow*>& OpenWindows();
DialogWindow* FindWindow(uint64_t serial);
// The hot keys registered now.
const std::vector<HotKeyState>& RegisteredHotKeys();
// The cursor the game asked for last.
win::StandardCursor RequestedCursor();

// Sends a message through PreTranslateMessage, from the addressed window up its chain of
// owners; when none takes it, handler runs. Nothing reaches a window that has ended.
template <typename Handler>
void Deliver(DialogWindow* window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam, Handler handler);
bool PreTranslateThroughOwners(DialogWindow* window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

// Input from the toolkit, as the dialog manager turns it into messages. Windows that are
// disabled take no mouse or key input.
void SendMouseDown(DialogWindow& window, win::UINT flags, CPoint point);
void SendMouseMove(DialogWindow& window, win::UINT flags, CPoint point);
void SendKey(DialogWindow& window, DialogKey key);
// Any other key pressed in the window (the toolkit's keys that have a virtual key): WM_KEYDOWN
// through PreTranslateMessage, with the modifiers (MOD_ flags) that GetKeyState then
// reports, and bit 30 of lParam set for an auto-repeat. Answers whether a PreTranslateMessage
// took it; otherwise the key is the toolkit's (an edit field's letter, a button's Space).
bool SendKeyDown(DialogWindow& window, win::UINT virtualKey, win::UINT modifiers, bool repeat);
// The title bar's close button.
void SendClose(DialogWindow& window);
void SendButtonClick(DialogWindow& window, int controlId);
void SendPaint(DialogWindow& window);
void SendTimer(uint64_t windowSerial, uintptr_t id);
void SendHotKey(const HotKeyState& key);
// WM_SETTINGCHANGE, as Windows sends it: straight to every open window, enabled or not,
// past PreTranslateMessage. section as OnSettingChange takes it.
void SendSettingChange(const char16_t* section);
// A key pressed in one of the game's windows: answers whether it was a hot key that has no
// system-wide grab, which is then sent.
bool HandleFocusedKey(win::UINT modifiers, win::UINT virtualKey);

// The focus moved by the toolkit (a click on a control).
void ControlFocused(DialogWindow& window, int controlId);
// The part of inserted that an edit field takes at its limit, never half a surrogate pair;
// current is the number of units it holds outside the text being replaced.
std::u16string_view AcceptedText(const ControlState& control, size_t current, std::u16string_view inserted);
// The toolkit's edit field changed.
void ControlTextChanged(DialogWindow& window, int controlId, std::u16string text);
// For a toolkit whose edit field changes its text before it tells (a browser's): the field
// now shows edited, after typing, pasting, an input method's result or a deletion. Of what
// the change inserted the field keeps what fits under its limit, never half a surrogate
// pair, and the rest of edited as it is; the answer is the text the field holds now, which
// the toolkit shows where it differs from edited, and the caret's place after what was kept.
struct AcceptedEdit {
    std::u16string text;
    size_t caret = 0;
};
AcceptedEdit AcceptEdit(DialogWindow& window, int controlId, std::u16string_view edited);

// The packed client point of a mouse message: the low and high words.
win::LPARAM PointParameter(int32_t x, int32_t y);

} // namespace portable

template <typename Handler>
void portable::Deliver(DialogWindow* window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam, Handler handler)
{
    if (window == nullptr || window->ended)
        return;
    if (PreTranslateThroughOwners(window, message, wParam, lParam))
        return;
    if (!window->ended)
        handler();
}
