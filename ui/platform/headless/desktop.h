// The state behind the headless backend: open windows, virtual time, scripted answers
// and the transcript of what was shown.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/platform/afx.h"
#include "ui/platform/headless/headless.h"
#include "ui/platform/portable/dialog_templates.h"
#include "ui/platform/portable/portable.h"

// The backend's state of one open dialog window.
struct DialogWindow {
    struct Control {
        int id = 0;
        portable::ControlKind kind = portable::ControlKind::StaticText;
        uint32_t style = 0;
        std::u16string text;
        int limit = 32767;
    };
    struct Timer {
        uintptr_t id = 0;
        uint64_t period = 0;
        uint64_t due = 0;
        uint64_t sequence = 0;
    };

    CDialog* dialog = nullptr;
    DialogWindow* owner = nullptr;
    uint32_t templateId = 0;
    std::u16string caption;
    bool enabled = true;
    bool ended = false;
    bool iconic = false;
    intptr_t result = win::IDCANCEL;
    CRect windowRect;
    portable::Surface client;
    std::vector<Timer> timers;
    std::vector<int> hotKeys;
    win::HICON bigIcon = nullptr;
    win::HICON smallIcon = nullptr;
    std::vector<Control> controls;
    int focused = 0;
    int frames = 0;

    Control* FindControl(int id);
};

namespace headless::detail {

struct Expectation {
    ShownBox::Kind kind = ShownBox::Kind::MessageBox;
    intptr_t answer = 0;
    std::optional<std::u16string> text;
    uint32_t templateId = 0;
    DialogScript script;
};

struct Desktop {
    uint64_t now = 0;
    uint64_t timerSequence = 0;
    std::vector<DialogWindow*> windows; // open windows, oldest first
    std::deque<Expectation> expectations;
    std::vector<ShownBox> transcript;
    std::function<void(const std::string&)> onFailure;
    Session nextSession;
    std::function<intptr_t(const ShownBox&)> answerBox;
    std::function<void(DialogDriver&)> playDialog;
    win::StandardCursor cursor = win::StandardCursor::Arrow;
};

Desktop& TheDesktop();
void Fail(const std::string& message);
DialogWindow* WindowOf(const CDialog& dialog);

// Sends a message through PreTranslateMessage, from the addressed window up its chain of
// owners; when none takes it, handler runs. Nothing reaches a window that has ended.
void Deliver(DialogWindow* window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
    const std::function<void()>& handler);

// The answer a box gets when no script expected it: the one that changes least.
intptr_t CautiousAnswer(win::UINT type);

} // namespace headless::detail
