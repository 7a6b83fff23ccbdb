// The toolkit's windows in the page: a game window with a canvas for its client area, a
// dialog as an HTML dialog with its template's controls at their places, modal over its
// owner; their enabled state, focus, icons, cursor, timers and the hot key. The page
// places its windows itself: a window's position is where the page shows it.
#include <algorithm>

#include "ui/platform/web/web_backend.h"

namespace web_backend {

namespace {

double SerialOf(const DialogWindow& window)
{
    return static_cast<double>(window.serial);
}

PageControlKind PageKindOf(portable::ControlKind kind)
{
    switch (kind) {
    case portable::ControlKind::DefaultPushButton:
        return PageControlKind::DefaultPushButton;
    case portable::ControlKind::Edit:
        return PageControlKind::Edit;
    case portable::ControlKind::StaticText:
    default:
        return PageControlKind::StaticText;
    }
}

} // namespace

WebToolkit& Toolkit()
{
    static WebToolkit toolkit;
    return toolkit;
}

void WebToolkit::CreateWindow(DialogWindow& window)
{
    const double owner = window.owner != nullptr ? SerialOf(*window.owner) : 0;
    kolvane_create_window(SerialOf(window), static_cast<int32_t>(window.description->id), window.caption.data(),
        static_cast<int32_t>(window.caption.size()), window.client.width, window.client.height, owner,
        window.controls.empty() ? 0 : 1);
    for (const portable::ControlState& control : window.controls) {
        kolvane_add_control(SerialOf(window), control.id, static_cast<int32_t>(PageKindOf(control.kind)),
            control.rect.left, control.rect.top, control.rect.Width(), control.rect.Height(), control.text.data(),
            static_cast<int32_t>(control.text.size()));
    }
}

void WebToolkit::DestroyWindow(DialogWindow& window)
{
    m_pendingFrames.erase(window.serial);
    m_cursors.erase(window.serial);
    kolvane_destroy_window(SerialOf(window));
}

void WebToolkit::RunModalLoop(DialogWindow& window)
{
    kolvane_show_window(SerialOf(window));
    RunLoop([&window] { return window.ended; });
}

// The loop sees the window's end after the message that ended it.
void WebToolkit::EndModalLoop(DialogWindow&)
{
}

void WebToolkit::ShowEnabled(DialogWindow& window)
{
    kolvane_set_enabled(SerialOf(window), window.enabled ? 1 : 0);
}

void WebToolkit::ShowClientSize(DialogWindow& window)
{
    kolvane_set_client_size(SerialOf(window), window.client.width, window.client.height);
}

void WebToolkit::Activate(DialogWindow& window)
{
    kolvane_activate(SerialOf(window));
}

void WebToolkit::MoveWindow(DialogWindow&, int32_t, int32_t)
{
}

CPoint WebToolkit::WindowPosition(const DialogWindow&)
{
    return CPoint { 0, 0 };
}

// The page lays its windows out itself (windows.js and the page's styles).
void WebToolkit::CentreWindow(DialogWindow&, const DialogWindow*)
{
}

// A page has no minimised state: a hidden tab is simply not painted by the browser.
bool WebToolkit::IsIconic(const DialogWindow&)
{
    return false;
}

void WebToolkit::ShowIcons(DialogWindow& window)
{
    const portable::IconImage* image
        = portable::IconImageOf(window.bigIcon != nullptr ? window.bigIcon : window.smallIcon);
    if (image != nullptr && image->width > 0 && image->height > 0)
        kolvane_set_icon(SerialOf(window), image->pixels.data(), image->width, image->height);
}

void WebToolkit::ShowFocus(DialogWindow& window, int controlId)
{
    kolvane_set_focus(SerialOf(window), controlId);
}

void WebToolkit::ShowFrame(DialogWindow& window)
{
    m_pendingFrames.insert(window.serial);
}

void WebToolkit::StartTimer(DialogWindow& window, uintptr_t id, win::UINT period)
{
    kolvane_start_timer(SerialOf(window), static_cast<int32_t>(id), static_cast<int32_t>(period));
}

void WebToolkit::StopTimer(DialogWindow& window, uintptr_t id)
{
    kolvane_stop_timer(SerialOf(window), static_cast<int32_t>(id));
}

// The page takes the key for itself: it counts wherever the page's keyboard is, whichever
// of the game's windows or boxes has it, which is as far as a page reaches.
bool WebToolkit::GrabHotKey(const portable::HotKeyState& key)
{
    kolvane_watch_hot_key(static_cast<int32_t>(key.modifiers), static_cast<int32_t>(key.virtualKey));
    return true;
}

void WebToolkit::ReleaseHotKey(const portable::HotKeyState& key)
{
    kolvane_unwatch_hot_key(static_cast<int32_t>(key.modifiers), static_cast<int32_t>(key.virtualKey));
}

void WebToolkit::ShowCursor(DialogWindow& window, win::StandardCursor cursor)
{
    auto shown = m_cursors.find(window.serial);
    if (shown != m_cursors.end() && shown->second == cursor)
        return;
    m_cursors[window.serial] = cursor;
    kolvane_set_cursor(SerialOf(window), cursor == win::StandardCursor::Hand ? 1 : 0);
}

void WebToolkit::LastWindowClosed()
{
    m_rgba.clear();
    m_rgba.shrink_to_fit();
}

} // namespace web_backend

portable::Toolkit& portable::TheToolkit()
{
    return web_backend::Toolkit();
}
