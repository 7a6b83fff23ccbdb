// The headless desktop: virtual time with its timers, the scripted answers, the hot key
// and the delivery of messages through PreTranslateMessage.
#include "ui/platform/headless/desktop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace headless {

namespace detail {

Desktop& TheDesktop()
{
    static Desktop desktop;
    return desktop;
}

void Fail(const std::string& message)
{
    Desktop& desktop = TheDesktop();
    if (desktop.onFailure) {
        desktop.onFailure(message);
        return;
    }
    std::fprintf(stderr, "headless: %s\n", message.c_str());
    std::abort();
}

DialogWindow* WindowOf(const CDialog& dialog)
{
    return dialog.m_window;
}

void Deliver(DialogWindow* window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
    const std::function<void()>& handler)
{
    if (window == nullptr || window->ended)
        return;
    win::MSG msg { reinterpret_cast<win::HWND>(window), message, wParam, lParam };
    for (DialogWindow* receiver = window; receiver != nullptr; receiver = receiver->owner) {
        if (!receiver->ended && receiver->dialog->PreTranslateMessage(&msg))
            return;
    }
    if (!window->ended)
        handler();
}

intptr_t CautiousAnswer(win::UINT type)
{
    switch (type & win::MB_TYPEMASK) {
    case win::MB_OKCANCEL:
        return win::IDCANCEL;
    case win::MB_YESNO:
        return win::IDNO;
    default:
        return win::IDOK;
    }
}

} // namespace detail

using detail::TheDesktop;

void ResetDesktop(std::function<void(const std::string&)> onFailure)
{
    detail::Desktop& desktop = TheDesktop();
    if (!desktop.windows.empty())
        detail::Fail("the desktop was reset while windows were open");
    desktop.now = 0;
    desktop.timerSequence = 0;
    desktop.expectations.clear();
    desktop.transcript.clear();
    desktop.onFailure = std::move(onFailure);
    desktop.nextSession = nullptr;
    desktop.answerBox = nullptr;
    desktop.playDialog = nullptr;
    desktop.cursor = win::StandardCursor::Arrow;
}

void ExpectMessageBox(intptr_t answer, std::optional<std::u16string> text)
{
    detail::Expectation expectation;
    expectation.kind = ShownBox::Kind::MessageBox;
    expectation.answer = answer;
    expectation.text = std::move(text);
    TheDesktop().expectations.push_back(std::move(expectation));
}

void ExpectDialog(uint32_t templateId, DialogScript script)
{
    detail::Expectation expectation;
    expectation.kind = ShownBox::Kind::Dialog;
    expectation.templateId = templateId;
    expectation.script = std::move(script);
    TheDesktop().expectations.push_back(std::move(expectation));
}

void SetFallbacks(std::function<intptr_t(const ShownBox&)> answerBox, std::function<void(DialogDriver&)> playDialog)
{
    TheDesktop().answerBox = std::move(answerBox);
    TheDesktop().playDialog = std::move(playDialog);
}

size_t PendingExpectations()
{
    return TheDesktop().expectations.size();
}

const std::vector<ShownBox>& Transcript()
{
    return TheDesktop().transcript;
}

void SetNextSession(Session session)
{
    TheDesktop().nextSession = std::move(session);
}

intptr_t RunModal(CDialog& dialog, Session session)
{
    SetNextSession(std::move(session));
    return dialog.DoModal();
}

uint64_t Now()
{
    return TheDesktop().now;
}

void AdvanceTime(uint64_t milliseconds)
{
    detail::Desktop& desktop = TheDesktop();
    uint64_t target = desktop.now + milliseconds;
    for (;;) {
        // The earliest due timer of any open window; equal times go in the order set.
        DialogWindow* owner = nullptr;
        DialogWindow::Timer* next = nullptr;
        for (DialogWindow* window : desktop.windows) {
            if (window->ended)
                continue;
            for (DialogWindow::Timer& timer : window->timers) {
                if (timer.due > target)
                    continue;
                if (next == nullptr || timer.due < next->due
                    || (timer.due == next->due && timer.sequence < next->sequence)) {
                    next = &timer;
                    owner = window;
                }
            }
        }
        if (next == nullptr)
            break;
        desktop.now = next->due;
        next->due += next->period;
        uintptr_t id = next->id;
        detail::Deliver(owner, win::WM_TIMER, id, 0, [owner, id] { owner->dialog->OnTimer(id); });
    }
    desktop.now = target;
}

void PressHotKey()
{
    // A copy: a handler may open or close windows.
    std::vector<DialogWindow*> windows = TheDesktop().windows;
    for (DialogWindow* window : windows) {
        std::vector<DialogWindow*>& open = TheDesktop().windows;
        if (std::find(open.begin(), open.end(), window) == open.end())
            continue;
        std::vector<int> hotKeys = window->hotKeys;
        for (int id : hotKeys)
            detail::Deliver(window, win::WM_HOTKEY, static_cast<win::WPARAM>(id), 0, [] {});
    }
}

win::StandardCursor CurrentCursor()
{
    return TheDesktop().cursor;
}

} // namespace headless
