// The headless backend: the platform contract without a screen, for tests and snapshots.
// Time is virtual, input is sent by the test, every message box and dialog is answered
// from a script, and each frame the window draws is kept as pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/platform/afx.h"
#include "ui/platform/drawing/drawing.h"
#include "ui/platform/window_model/window_model.h"

namespace headless {

class WindowDriver;
class DialogDriver;

// What was shown to the player: a message box, or a dialog with the id that ended it.
struct ShownBox {
    enum class Kind { MessageBox, Dialog };
    Kind kind = Kind::MessageBox;
    uint32_t ownerTemplate = 0; // the template of the window that owns it, 0 for none
    uint32_t templateId = 0; // dialogs only
    std::u16string text; // message boxes only
    std::u16string caption;
    win::UINT type = 0;
    intptr_t answer = 0;
    // The owner as the box found it: how many frames it had been sent, and the timers
    // that were running on it (none once a move and its pause are over).
    int ownerFrames = 0;
    std::vector<uintptr_t> ownerTimers;
};

using Session = std::function<void(WindowDriver&)>;
using DialogScript = std::function<void(DialogDriver&)>;

// Clears the desktop: time 0, no windows, no expectations, an empty transcript, and the
// failure handler given (by default a failure is printed and the process aborts).
void ResetDesktop(std::function<void(const std::string&)> onFailure = {});

// The program speaks language from now on: the catalog of that name compiled by this build
// (po/LANG.po), or the original texts for an empty name, as it does until this is called.
// False, and the original, when the build has no such catalog. The desktop's reset keeps it.
bool UseLanguage(std::string_view language);

// The next message box is answered with answer; when text is given it must match.
void ExpectMessageBox(intptr_t answer, std::optional<std::u16string> text = std::nullopt);
// The next modal dialog must be on templateId; script plays it until it ends.
void ExpectDialog(uint32_t templateId, DialogScript script);
// For runs that cannot know in advance what will be asked (random play): boxes and
// dialogs that no expectation covers go to these instead of failing.
void SetFallbacks(std::function<intptr_t(const ShownBox&)> answerBox, std::function<void(DialogDriver&)> playDialog);
// Expectations not used up yet.
size_t PendingExpectations();
const std::vector<ShownBox>& Transcript();

// Steps, for tests written once for every backend: each queued step runs inside the
// innermost modal loop once the input before it has been handled. A loop whose window is
// still open when the steps run out closes it as its close button would; a message box
// that no expectation answers waits for the steps to answer it (AnswerMessageBox, or
// Enter and Esc through SendKeyToActive).
void QueueStep(std::function<void()> step);
// Answers the innermost open message box.
void AnswerMessageBox(int answer);
// The message box that waits for an answer now, if any.
struct WaitingBox {
    std::u16string text;
    std::u16string caption;
    win::UINT type = 0;
    const CDialog* owner = nullptr;
};
std::optional<WaitingBox> OpenMessageBox();
// A dialog key pressed where the keyboard is: the innermost open box, else the innermost
// enabled window; and that window's close button.
void SendKeyToActive(portable::DialogKey key);
// Any other key (with MOD_ flags) pressed where the keyboard is; a message box open now
// keeps it for itself.
void PressKeyToActive(win::UINT virtualKey, win::UINT modifiers = 0);
void CloseActive();
// Text typed or pasted into the focused edit field of the innermost enabled window, cut
// at the field's limit.
void TypeToActive(std::u16string_view text);

// Runs dialog.DoModal(); once its window is open (after OnInitDialog), session sends it
// input. A window left open when the session returns is closed as by its close button.
intptr_t RunModal(CDialog& dialog, Session session);
// The session for the next top-level DoModal that the code under test starts itself.
void SetNextSession(Session session);

uint64_t Now();
// Moves virtual time on, firing every due timer of every open window in order of due time.
void AdvanceTime(uint64_t milliseconds);
// Ctrl+Alt+Shift+F2: WM_HOTKEY to each window that registered the key.
void PressHotKey();
win::StandardCursor CurrentCursor();

// Input to, and the state of, one open window.
class WindowDriver {
public:
    explicit WindowDriver(CDialog& dialog)
        : m_dialog(dialog)
    {
    }

    void Click(int32_t x, int32_t y);
    // Resets the cursor to the arrow, as the default handling does, then WM_MOUSEMOVE.
    void MoveMouse(int32_t x, int32_t y);
    void PressEnter();
    void PressEscape();
    void Close();
    void PressF1();
    // Any other key, with its modifiers (MOD_ flags); repeat as the auto-repeat sends it.
    // Answers whether a PreTranslateMessage took it.
    bool PressKey(win::UINT virtualKey, win::UINT modifiers = 0, bool repeat = false);
    void Paint();
    void SetIconic(bool iconic);
    void AdvanceTime(uint64_t milliseconds) { headless::AdvanceTime(milliseconds); }
    void PressHotKey() { headless::PressHotKey(); }

    bool IsOpen() const;
    bool IsEnabled() const;
    std::u16string Caption() const;
    CRect WindowRect() const;
    CRect ClientRect() const;
    // The client area as the window shows it now, and how many frames it was sent.
    const portable::Surface& Frame() const;
    int FrameCount() const;
    std::vector<uintptr_t> RunningTimers() const;
    std::vector<int> RegisteredHotKeys() const;
    win::HICON Icon(bool big) const;

protected:
    CDialog& m_dialog;
};

// Input to a nested dialog, from its script.
class DialogDriver : public WindowDriver {
public:
    using WindowDriver::WindowDriver;

    // Typed or pasted text goes into the focused edit field, or into controlId's, and is
    // cut at the field's limit.
    void TypeText(int controlId, std::u16string_view text);
    void PressButton(int controlId);
    void SetFocus(int controlId);
    std::u16string ControlText(int controlId) const;
    int FocusedControl() const;
    int TextLimit(int controlId) const;
    uint32_t TemplateId() const;
};

} // namespace headless
