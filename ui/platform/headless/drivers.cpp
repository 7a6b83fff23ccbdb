// Input sent by a test to an open window or dialog, and what the test can read back.
#include <algorithm>

#include "ui/platform/headless/desktop.h"

namespace headless {

using detail::Deliver;
using detail::TheDesktop;
using detail::WindowOf;

namespace {

win::LPARAM PointParameter(int32_t x, int32_t y)
{
    // As Windows packs client coordinates: the low and high words, sign-extended.
    return static_cast<win::LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

// Keys and the close button become the commands the dialog manager makes of them.
void SendCommand(DialogWindow* window, win::UINT message, win::WPARAM key, int command)
{
    if (window == nullptr || !window->enabled)
        return;
    Deliver(window, message, key, 0, [window, command] { window->dialog->OnCommand(command, 0); });
}

constexpr win::UINT kCloseMessage = 0x0010; // WM_CLOSE
constexpr win::WPARAM kReturnKey = 0x0D;
constexpr win::WPARAM kEscapeKey = 0x1B;

} // namespace

void WindowDriver::Click(int32_t x, int32_t y)
{
    DialogWindow* window = WindowOf(m_dialog);
    if (window == nullptr || !window->enabled)
        return;
    CPoint point { x, y };
    Deliver(window, win::WM_LBUTTONDOWN, 0x0001, PointParameter(x, y),
        [window, point] { window->dialog->OnLButtonDown(0x0001, point); });
}

void WindowDriver::MoveMouse(int32_t x, int32_t y)
{
    DialogWindow* window = WindowOf(m_dialog);
    if (window == nullptr || !window->enabled)
        return;
    TheDesktop().cursor = win::StandardCursor::Arrow;
    CPoint point { x, y };
    Deliver(
        window, win::WM_MOUSEMOVE, 0, PointParameter(x, y), [window, point] { window->dialog->OnMouseMove(0, point); });
}

void WindowDriver::PressEnter()
{
    DialogWindow* window = WindowOf(m_dialog);
    // Enter presses the focused push button, or else the default one, IDOK.
    int command = win::IDOK;
    if (window != nullptr) {
        DialogWindow::Control* focused = window->FindControl(window->focused);
        if (focused != nullptr && focused->kind == portable::ControlKind::DefaultPushButton)
            command = focused->id;
    }
    SendCommand(window, win::WM_KEYDOWN, kReturnKey, command);
}

void WindowDriver::PressEscape()
{
    SendCommand(WindowOf(m_dialog), win::WM_KEYDOWN, kEscapeKey, win::IDCANCEL);
}

void WindowDriver::Close()
{
    SendCommand(WindowOf(m_dialog), kCloseMessage, 0, win::IDCANCEL);
}

void WindowDriver::PressF1()
{
    DialogWindow* window = WindowOf(m_dialog);
    if (window == nullptr || !window->enabled)
        return;
    Deliver(window, win::WM_KEYDOWN, win::VK_F1, 0, [] {
        if (AfxGetApp() != nullptr)
            AfxGetApp()->OnHelp();
    });
}

void WindowDriver::Paint()
{
    DialogWindow* window = WindowOf(m_dialog);
    Deliver(window, 0x000F /* WM_PAINT */, 0, 0, [window] { window->dialog->OnPaint(); });
}

void WindowDriver::SetIconic(bool iconic)
{
    if (DialogWindow* window = WindowOf(m_dialog))
        window->iconic = iconic;
}

bool WindowDriver::IsOpen() const
{
    DialogWindow* window = WindowOf(m_dialog);
    return window != nullptr && !window->ended;
}

bool WindowDriver::IsEnabled() const
{
    DialogWindow* window = WindowOf(m_dialog);
    return window != nullptr && window->enabled;
}

std::u16string WindowDriver::Caption() const
{
    DialogWindow* window = WindowOf(m_dialog);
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
    DialogWindow* window = WindowOf(m_dialog);
    return window != nullptr ? window->client : kNothing;
}

int WindowDriver::FrameCount() const
{
    DialogWindow* window = WindowOf(m_dialog);
    return window != nullptr ? window->frames : 0;
}

std::vector<uintptr_t> WindowDriver::RunningTimers() const
{
    std::vector<uintptr_t> ids;
    if (DialogWindow* window = WindowOf(m_dialog)) {
        for (const DialogWindow::Timer& timer : window->timers)
            ids.push_back(timer.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<int> WindowDriver::RegisteredHotKeys() const
{
    DialogWindow* window = WindowOf(m_dialog);
    return window != nullptr ? window->hotKeys : std::vector<int>();
}

win::HICON WindowDriver::Icon(bool big) const
{
    DialogWindow* window = WindowOf(m_dialog);
    if (window == nullptr)
        return nullptr;
    return big ? window->bigIcon : window->smallIcon;
}

void DialogDriver::TypeText(int controlId, std::u16string_view text)
{
    DialogWindow* window = WindowOf(m_dialog);
    if (window == nullptr || window->ended)
        return;
    DialogWindow::Control* control = window->FindControl(controlId);
    if (control == nullptr || control->kind != portable::ControlKind::Edit)
        return;
    window->focused = controlId;
    // The field takes what fits under its limit and no more.
    size_t room = control->text.size() < static_cast<size_t>(control->limit)
        ? static_cast<size_t>(control->limit) - control->text.size()
        : 0;
    size_t count = std::min(room, text.size());
    if (count < text.size() && count > 0 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF)
        --count;
    control->text.append(text.substr(0, count));
}

void DialogDriver::PressButton(int controlId)
{
    DialogWindow* window = WindowOf(m_dialog);
    if (window == nullptr || window->FindControl(controlId) == nullptr)
        return;
    window->focused = controlId;
    constexpr win::UINT kButtonClicked = 0; // BN_CLICKED
    Deliver(window, win::WM_COMMAND, static_cast<win::WPARAM>(controlId), 0,
        [window, controlId] { window->dialog->OnCommand(static_cast<win::UINT>(controlId), kButtonClicked); });
}

void DialogDriver::SetFocus(int controlId)
{
    DialogWindow* window = WindowOf(m_dialog);
    if (window != nullptr && window->FindControl(controlId) != nullptr)
        window->focused = controlId;
}

std::u16string DialogDriver::ControlText(int controlId) const
{
    DialogWindow* window = WindowOf(m_dialog);
    DialogWindow::Control* control = window != nullptr ? window->FindControl(controlId) : nullptr;
    return control != nullptr ? control->text : std::u16string();
}

int DialogDriver::FocusedControl() const
{
    DialogWindow* window = WindowOf(m_dialog);
    return window != nullptr ? window->focused : 0;
}

int DialogDriver::TextLimit(int controlId) const
{
    DialogWindow* window = WindowOf(m_dialog);
    DialogWindow::Control* control = window != nullptr ? window->FindControl(controlId) : nullptr;
    return control != nullptr ? control->limit : 0;
}

uint32_t DialogDriver::TemplateId() const
{
    DialogWindow* window = WindowOf(m_dialog);
    return window != nullptr ? window->templateId : 0;
}

} // namespace headless
