// Input sent by a test to an open window or dialog, through the window model as a toolkit
// would send it, and what the test can read back.
#include <algorithm>

#include "ui/platform/headless/desktop.h"

namespace headless {

namespace {

constexpr win::UINT kLeftButtonFlag = 0x0001; // MK_LBUTTON

DialogWindow* OpenWindowOf(const CDialog& dialog)
{
    return dialog.m_window;
}

} // namespace

void WindowDriver::Click(int32_t x, int32_t y)
{
    if (DialogWindow* window = OpenWindowOf(m_dialog))
        portable::SendMouseDown(*window, kLeftButtonFlag, CPoint { x, y });
}

void WindowDriver::MoveMouse(int32_t x, int32_t y)
{
    if (DialogWindow* window = OpenWindowOf(m_dialog))
        portable::SendMouseMove(*window, 0, CPoint { x, y });
}

void WindowDriver::PressEnter()
{
    if (DialogWindow* window = OpenWindowOf(m_dialog))
        portable::SendKey(*window, portable::DialogKey::Enter);
}

void WindowDriver::PressEscape()
{
    if (DialogWindow* window = OpenWindowOf(m_dialog))
        portable::SendKey(*window, portable::DialogKey::Escape);
}

void WindowDriver::Close()
{
    if (DialogWindow* window = OpenWindowOf(m_dialog))
        portable::SendClose(*window);
}

void WindowDriver::PressF1()
{
    if (DialogWindow* window = OpenWindowOf(m_dialog))
        portable::SendKey(*window, portable::DialogKey::F1);
}

bool WindowDriver::PressKey(win::UINT virtualKey, win::UINT modifiers, bool repeat)
{
    DialogWindow* window = OpenWindowOf(m_dialog);
    return window != nullptr && portable::SendKeyDown(*window, virtualKey, modifiers, repeat);
}

void WindowDriver::Paint()
{
    if (DialogWindow* window = OpenWindowOf(m_dialog))
        portable::SendPaint(*window);
}

void WindowDriver::SetIconic(bool iconic)
{
    if (DialogWindow* window = OpenWindowOf(m_dialog))
        detail::TheDesktop().places[window->serial].iconic = iconic;
}

bool WindowDriver::IsOpen() const
{
    DialogWindow* window = OpenWindowOf(m_dialog);
    return window != nullptr && !window->ended;
}

bool WindowDriver::IsEnabled() const
{
    DialogWindow* window = OpenWindowOf(m_dialog);
    return window != nullptr && window->enabled;
}

std::u16string WindowDriver::Caption() const
{
    DialogWindow* window = OpenWindowOf(m_dialog);
    return window != nullptr ? window->caption : std::u16string();
}

CRect WindowDriver::WindowRect() const
{
    CRect rect;
    m_dialog.GetWindowRect(&rect);
    return rect;
}

CRect WindowDriver::ClientRect() const
{
    CRect rect;
    m_dialog.GetClientRect(&rect);
    return rect;
}

const portable::Surface& WindowDriver::Frame() const
{
    static const portable::Surface kNothing;
    DialogWindow* window = OpenWindowOf(m_dialog);
    return window != nullptr ? window->client : kNothing;
}

int WindowDriver::FrameCount() const
{
    DialogWindow* window = OpenWindowOf(m_dialog);
    return window != nullptr ? window->frames : 0;
}

std::vector<uintptr_t> WindowDriver::RunningTimers() const
{
    std::vector<uintptr_t> ids;
    if (DialogWindow* window = OpenWindowOf(m_dialog)) {
        for (const portable::TimerState& timer : window->timers)
            ids.push_back(timer.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<int> WindowDriver::RegisteredHotKeys() const
{
    std::vector<int> ids;
    if (DialogWindow* window = OpenWindowOf(m_dialog)) {
        for (const portable::HotKeyState& key : portable::RegisteredHotKeys()) {
            if (key.window == window->serial)
                ids.push_back(key.id);
        }
    }
    return ids;
}

win::HICON WindowDriver::Icon(bool big) const
{
    DialogWindow* window = OpenWindowOf(m_dialog);
    if (window == nullptr)
        return nullptr;
    return big ? window->bigIcon : window->smallIcon;
}

void DialogDriver::TypeText(int controlId, std::u16string_view text)
{
    DialogWindow* window = OpenWindowOf(m_dialog);
    if (window == nullptr || window->ended)
        return;
    portable::ControlState* control = window->FindControl(controlId);
    if (control == nullptr || control->kind != portable::ControlKind::Edit)
        return;
    portable::ControlFocused(*window, controlId);
    control->text.append(portable::AcceptedText(*control, control->text.size(), text));
}

void DialogDriver::PressButton(int controlId)
{
    if (DialogWindow* window = OpenWindowOf(m_dialog))
        portable::SendButtonClick(*window, controlId);
}

void DialogDriver::SetFocus(int controlId)
{
    if (DialogWindow* window = OpenWindowOf(m_dialog))
        portable::ControlFocused(*window, controlId);
}

std::u16string DialogDriver::ControlText(int controlId) const
{
    DialogWindow* window = OpenWindowOf(m_dialog);
    const portable::ControlState* control = window != nullptr ? window->FindControl(controlId) : nullptr;
    return control != nullptr ? control->text : std::u16string();
}

int DialogDriver::FocusedControl() const
{
    DialogWindow* window = OpenWindowOf(m_dialog);
    return window != nullptr ? window->focused : 0;
}

int DialogDriver::TextLimit(int controlId) const
{
    DialogWindow* window = OpenWindowOf(m_dialog);
    const portable::ControlState* control = window != nullptr ? window->FindControl(controlId) : nullptr;
    return control != nullptr ? static_cast<int>(std::min<size_t>(control->limit, 0x7FFFFFFF)) : 0;
}

uint32_t DialogDriver::TemplateId() const
{
    DialogWindow* window = OpenWindowOf(m_dialog);
    return window != nullptr ? window->description->id : 0;
}

} // namespace headless
