// The modal loops of the page: each takes the queued messages in order and turns them into
// the model's input, as the dialog manager does, and sleeps while none is queued. A loop
// runs inside the handler that opened its window or box, so loops nest as on Windows, and
// every loop hands on every message, whichever window it is for: a timer of the game window
// ticks, and the hot key reaches it, while a dialog or a box is open over it.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "ui/platform/web/web_backend.h"

namespace web_backend {

namespace {

// The open window a message is for, or null once it has ended or gone.
DialogWindow* OpenWindow(double serial)
{
    DialogWindow* window = portable::FindWindow(static_cast<uint64_t>(serial));
    return window != nullptr && !window->ended ? window : nullptr;
}

bool IsDialogKey(int32_t key)
{
    return key >= static_cast<int32_t>(portable::DialogKey::Enter)
        && key <= static_cast<int32_t>(portable::DialogKey::F1);
}

} // namespace

void WebToolkit::RunLoop(const std::function<bool()>& done)
{
    while (!done()) {
        PageMessage message;
        if (kolvane_take_message(&message) != 0) {
            Dispatch(message);
            continue;
        }
        // Nothing is waiting: what was drawn shows now, and the page sleeps until its next
        // event. Nothing runs in between, neither a loop nor a poll.
        PresentFrames();
        kolvane_wait_message();
    }
}

// The messages that take more than a call are handled by functions of their own: the browser
// compiles a function of the program when it is first called, and the link keeps larger
// functions apart, so that the first message, the game window's paint, compiles only what a
// paint takes.
void WebToolkit::Dispatch(const PageMessage& message)
{
    const auto kind = static_cast<PageMessageKind>(message.kind);
    switch (kind) {
    case PageMessageKind::HotKey:
        DispatchHotKey(message);
        return;
    case PageMessageKind::BoxAnswer:
        DispatchBoxAnswer(message);
        return;
    case PageMessageKind::Rescale:
        for (DialogWindow* window : portable::OpenWindows())
            m_pendingFrames.insert(window->serial);
        return;
    case PageMessageKind::Task:
        DispatchTask(message);
        return;
    case PageMessageKind::StorageChanged:
        // The registry changed, but the page cannot say which key: no section.
        portable::SendSettingChange(nullptr);
        return;
    case PageMessageKind::Timer:
        // The model drops a tick whose timer was killed after it was queued.
        portable::SendTimer(static_cast<uint64_t>(message.window), static_cast<uintptr_t>(message.first));
        return;
    default:
        break;
    }
    DialogWindow* window = OpenWindow(message.window);
    if (window == nullptr)
        return;
    const CPoint point { message.first, message.second };
    switch (kind) {
    case PageMessageKind::Paint:
        portable::SendPaint(*window);
        break;
    case PageMessageKind::MouseDown:
        portable::SendMouseDown(*window, static_cast<win::UINT>(message.third), point);
        break;
    case PageMessageKind::MouseMove:
        portable::SendMouseMove(*window, static_cast<win::UINT>(message.third), point);
        break;
    case PageMessageKind::DialogKey:
        if (IsDialogKey(message.first))
            portable::SendKey(*window, static_cast<portable::DialogKey>(message.first));
        break;
    case PageMessageKind::KeyDown:
        portable::SendKeyDown(*window, static_cast<win::UINT>(message.first), static_cast<win::UINT>(message.second),
            message.third != 0);
        break;
    case PageMessageKind::ButtonClick:
        portable::SendButtonClick(*window, message.first);
        break;
    case PageMessageKind::Close:
        portable::SendClose(*window);
        break;
    case PageMessageKind::Focus:
        portable::ControlFocused(*window, message.first);
        break;
    case PageMessageKind::EditText:
        HandleEdit(*window, message.first, message.textLength);
        break;
    default:
        break;
    }
}

void WebToolkit::DispatchHotKey(const PageMessage& message)
{
    // A copy: the handler may register or drop keys.
    const std::vector<portable::HotKeyState> keys = portable::RegisteredHotKeys();
    for (const portable::HotKeyState& key : keys) {
        if (key.modifiers == static_cast<win::UINT>(message.first)
            && key.virtualKey == static_cast<win::UINT>(message.second))
            portable::SendHotKey(key);
    }
}

void WebToolkit::DispatchBoxAnswer(const PageMessage& message)
{
    auto box = m_boxAnswers.find(message.first);
    if (box != m_boxAnswers.end() && box->second == 0)
        box->second = message.second;
}

void WebToolkit::DispatchTask(const PageMessage& message)
{
    auto task = m_tasks.find(message.first);
    if (task != m_tasks.end()) {
        std::function<void()> run = std::move(task->second);
        m_tasks.erase(task);
        run();
    }
}

// The page's field has changed its text on its own; it shows what the model keeps of it.
void WebToolkit::HandleEdit(DialogWindow& window, int controlId, int32_t textLength)
{
    std::u16string edited(static_cast<size_t>(std::max(textLength, 0)), u'\0');
    kolvane_message_text(edited.data(), static_cast<int32_t>(edited.size()));
    const portable::ControlState* control = window.FindControl(controlId);
    if (control == nullptr || control->kind != portable::ControlKind::Edit || !window.enabled)
        return;
    const portable::AcceptedEdit accepted = portable::AcceptEdit(window, controlId, edited);
    if (accepted.text != edited) {
        kolvane_set_edit_text(static_cast<double>(window.serial), controlId, accepted.text.data(),
            static_cast<int32_t>(accepted.text.size()), static_cast<int32_t>(accepted.caret));
    }
}

void WebToolkit::PostTask(uint32_t milliseconds, std::function<void()> task)
{
    const int32_t number = ++m_nextTask;
    m_tasks[number] = std::move(task);
    kolvane_post_task(number, static_cast<int32_t>(std::min<uint32_t>(milliseconds, INT32_MAX)));
}

void WebToolkit::CancelTasks()
{
    m_tasks.clear();
}

int WebToolkit::RunMessageBox(
    DialogWindow* owner, const portable::MessageBoxRequest& request, portable::ModalScope& modal)
{
    const int32_t box = ++m_nextBox;
    const double ownerSerial = owner != nullptr && !owner->ended ? static_cast<double>(owner->serial) : 0;
    kolvane_open_message_box(box, ownerSerial, request.text.data(), static_cast<int32_t>(request.text.size()),
        request.caption.data(), static_cast<int32_t>(request.caption.size()),
        static_cast<int32_t>(request.type & win::MB_ICONMASK), portable::MessageBoxDismissAnswer(request.type));
    for (const portable::MessageBoxButton& button : portable::MessageBoxButtons(request.type))
        kolvane_add_box_button(box, button.label, button.answer);
    m_boxAnswers[box] = 0;
    kolvane_show_message_box(box);
    RunLoop([this, box] { return m_boxAnswers[box] != 0; });
    const int answer = m_boxAnswers[box];
    m_boxAnswers.erase(box);
    // The owner comes back before the box goes, so that it takes the focus again.
    modal.Release();
    kolvane_close_message_box(box);
    return answer;
}

} // namespace web_backend
