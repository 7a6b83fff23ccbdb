// The state behind the headless backend: virtual time with its timer schedule, scripted
// answers and queued steps, the boxes open now, and the transcript of what was shown.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/platform/headless/headless.h"
#include "ui/platform/window_model/window_model.h"

namespace headless::detail {

struct Expectation {
    ShownBox::Kind kind = ShownBox::Kind::MessageBox;
    intptr_t answer = 0;
    std::optional<std::u16string> text;
    uint32_t templateId = 0;
    DialogScript script;
};

// A running timer in virtual time; equal due times fire in the order they were set.
struct ScheduledTimer {
    uint64_t window = 0;
    uintptr_t id = 0;
    uint64_t period = 0;
    uint64_t due = 0;
    uint64_t sequence = 0;
};

// A message box that is open now and the answer it has been given (0 while it waits).
struct OpenBox {
    WaitingBox shown;
    int answer = 0;
};

// What the desktop knows of a window beside the model: where it is and whether it is
// minimised.
struct WindowPlace {
    CPoint position;
    bool iconic = false;
};

// The virtual screen: 1280 × 800 pixels with a panel of 32 along its top, which the work
// area leaves out.
inline constexpr CRect kScreen { 0, 0, 1280, 800 };
inline constexpr CRect kWorkArea { 0, 32, 1280, 800 };

struct Desktop {
    uint64_t now = 0;
    uint64_t timerSequence = 0;
    std::vector<ScheduledTimer> timers;
    std::map<uint64_t, WindowPlace> places;
    std::deque<Expectation> expectations;
    std::deque<std::function<void()>> steps;
    std::vector<OpenBox*> boxes; // innermost last
    std::vector<ShownBox> transcript;
    std::function<void(const std::string&)> onFailure;
    Session nextSession;
    std::function<intptr_t(const ShownBox&)> answerBox;
    std::function<void(DialogDriver&)> playDialog;
};

Desktop& TheDesktop();
void Fail(const std::string& message);

// The answer a box gets when no script expected it: the one that changes least.
intptr_t CautiousAnswer(win::UINT type);

} // namespace headless::detail
