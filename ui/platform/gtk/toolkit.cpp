// The toolkit's windows on GTK: a top-level window per dialog, transient for and modal
// over its owner, its nested main loop, its enabled state, placement, icons, focus, the
// cursor, and the caches that live while any window is open.
#include "ui/platform/gtk/gtk_backend.h"

#include <algorithm>

#include <gdk/gdkx.h>

namespace gtk_backend {

namespace {

constexpr const char* kDialogStyleClass = "kolvane-dialog";

// Compact controls in the size of the templates' font (8 points), so that they fit their
// template rectangles as on Windows; the Chinese font comes first, since its Latin letters
// are as narrow as those of the Windows dialog font.
constexpr const char* kDialogStyle = R"css(
.kolvane-dialog { font-family: "WenQuanYi Micro Hei", sans-serif; font-size: 8pt; }
.kolvane-dialog button { min-height: 0; min-width: 0; padding: 0 4px; }
.kolvane-dialog entry { min-height: 0; padding: 0 3px; }
)css";

} // namespace

GtkToolkit& Toolkit()
{
    static GtkToolkit toolkit;
    return toolkit;
}

DialogWindow* ModelWindow(const NativeWindow* native)
{
    DialogWindow* window = native != nullptr ? portable::FindWindow(native->serial) : nullptr;
    return window != nullptr && !window->ended ? window : nullptr;
}

GtkWidget* NativeWindow::ControlWidget(int id) const
{
    for (const auto& [controlId, widget] : controls) {
        if (controlId == id)
            return widget;
    }
    return nullptr;
}

int NativeWindow::ControlIdOf(GtkWidget* widget) const
{
    for (const auto& [controlId, control] : controls) {
        if (control == widget)
            return controlId;
    }
    return 0;
}

NativeWindow* GtkToolkit::Native(uint64_t serial)
{
    auto found = m_windows.find(serial);
    return found != m_windows.end() ? found->second.get() : nullptr;
}

void GtkToolkit::InstallDialogStyle()
{
    if (m_dialogStyle != nullptr)
        return;
    m_dialogStyle = gtk_css_provider_new();
    gtk_css_provider_load_from_data(m_dialogStyle, kDialogStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(
        gdk_screen_get_default(), GTK_STYLE_PROVIDER(m_dialogStyle), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void GtkToolkit::CreateWindow(DialogWindow& window)
{
    auto owned = std::make_unique<NativeWindow>();
    NativeWindow& native = *owned;
    native.serial = window.serial;
    m_windows[window.serial] = std::move(owned);

    GtkWindow* top = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    native.window = GTK_WIDGET(top);
    gtk_window_set_title(top, window.description->caption);
    gtk_window_set_resizable(top, FALSE);
    NativeWindow* owner = window.owner != nullptr ? Native(window.owner->serial) : nullptr;
    if (owner != nullptr) {
        gtk_window_set_transient_for(top, GTK_WINDOW(owner->window));
        gtk_window_set_modal(top, TRUE);
        gtk_window_set_type_hint(top, GDK_WINDOW_TYPE_HINT_DIALOG);
    }

    if (window.controls.empty()) {
        native.canvas = gtk_drawing_area_new();
        native.content = native.canvas;
        ConnectCanvasPaint(native);
        ConnectCanvasInput(native);
    } else {
        InstallDialogStyle();
        gtk_style_context_add_class(gtk_widget_get_style_context(native.window), kDialogStyleClass);
        native.content = BuildControls(native, window);
    }
    gtk_container_add(GTK_CONTAINER(top), native.content);
    // The template's default push button becomes the window's default widget.
    for (const portable::ControlState& control : window.controls) {
        if (control.kind == portable::ControlKind::DefaultPushButton) {
            gtk_window_set_default(top, native.ControlWidget(control.id));
            break;
        }
    }
    ConnectWindowInput(native);
    ShowClientSize(window);
}

void GtkToolkit::DestroyWindow(DialogWindow& window)
{
    auto found = m_windows.find(window.serial);
    if (found == m_windows.end())
        return;
    NativeWindow& native = *found->second;
    for (const auto& [id, timer] : native.timers)
        g_source_remove(timer->source);
    if (m_drawingWindow == &native)
        m_drawingWindow = nullptr;
    gtk_widget_destroy(native.window);
    m_windows.erase(found);
}

void GtkToolkit::RunModalLoop(DialogWindow& window)
{
    NativeWindow* native = Native(window.serial);
    if (native == nullptr)
        return;
    gtk_widget_show_all(native->window);
    native->loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(native->loop);
    g_main_loop_unref(native->loop);
    native->loop = nullptr;
}

void GtkToolkit::EndModalLoop(DialogWindow& window)
{
    NativeWindow* native = Native(window.serial);
    if (native != nullptr && native->loop != nullptr)
        g_main_loop_quit(native->loop);
}

void GtkToolkit::ShowEnabled(DialogWindow& window)
{
    if (NativeWindow* native = Native(window.serial))
        gtk_widget_set_sensitive(native->window, window.enabled ? TRUE : FALSE);
}

void GtkToolkit::ShowClientSize(DialogWindow& window)
{
    if (NativeWindow* native = Native(window.serial))
        gtk_widget_set_size_request(native->content, window.client.width, window.client.height);
}

void GtkToolkit::Activate(DialogWindow& window)
{
    if (NativeWindow* native = Native(window.serial))
        gtk_window_present(GTK_WINDOW(native->window));
}

void GtkToolkit::MoveWindow(DialogWindow& window, int32_t x, int32_t y)
{
    if (NativeWindow* native = Native(window.serial))
        gtk_window_move(GTK_WINDOW(native->window), x, y);
}

// GTK centres a window when it is first shown, at the size it has then: over the window it
// is transient for, or on the work area of its monitor, and keeps it on that monitor.
void GtkToolkit::CentreWindow(DialogWindow& window, const DialogWindow* over)
{
    NativeWindow* native = Native(window.serial);
    if (native == nullptr)
        return;
    NativeWindow* parent = over != nullptr ? Native(over->serial) : nullptr;
    gtk_window_set_position(GTK_WINDOW(native->window),
        parent != nullptr && gtk_window_get_transient_for(GTK_WINDOW(native->window)) == GTK_WINDOW(parent->window)
            ? GTK_WIN_POS_CENTER_ON_PARENT
            : GTK_WIN_POS_CENTER);
}

CPoint GtkToolkit::WindowPosition(const DialogWindow& window)
{
    NativeWindow* native = Native(window.serial);
    int x = 0;
    int y = 0;
    if (native != nullptr && gtk_widget_get_realized(native->window))
        gtk_window_get_position(GTK_WINDOW(native->window), &x, &y);
    return CPoint { x, y };
}

bool GtkToolkit::IsIconic(const DialogWindow& window)
{
    NativeWindow* native = Native(window.serial);
    GdkWindow* surface = native != nullptr ? gtk_widget_get_window(native->window) : nullptr;
    return surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

void GtkToolkit::ShowIcons(DialogWindow& window)
{
    NativeWindow* native = Native(window.serial);
    if (native == nullptr)
        return;
    // GTK takes a list of sizes and lets the desktop choose; the big icon comes first.
    GList* icons = nullptr;
    for (win::HICON icon : { window.bigIcon, window.smallIcon }) {
        GdkPixbuf* pixbuf = PixbufOfIcon(icon);
        if (pixbuf != nullptr && g_list_find(icons, pixbuf) == nullptr)
            icons = g_list_append(icons, pixbuf);
    }
    gtk_window_set_icon_list(GTK_WINDOW(native->window), icons);
    g_list_free(icons);
}

void GtkToolkit::ShowFocus(DialogWindow& window, int controlId)
{
    NativeWindow* native = Native(window.serial);
    GtkWidget* widget = native != nullptr ? native->ControlWidget(controlId) : nullptr;
    if (widget != nullptr)
        gtk_widget_grab_focus(widget);
}

GdkCursor* GtkToolkit::HandCursor(GdkDisplay* display)
{
    if (m_handCursor == nullptr) {
        m_handCursor = gdk_cursor_new_from_name(display, "pointer");
        if (m_handCursor == nullptr)
            m_handCursor = gdk_cursor_new_for_display(display, GDK_HAND2);
    }
    return m_handCursor;
}

void GtkToolkit::ShowCursor(DialogWindow& window, win::StandardCursor cursor)
{
    NativeWindow* native = Native(window.serial);
    GdkWindow* surface
        = native != nullptr && native->canvas != nullptr ? gtk_widget_get_window(native->canvas) : nullptr;
    if (surface == nullptr || native->shownCursor == cursor)
        return;
    native->shownCursor = cursor;
    gdk_window_set_cursor(
        surface, cursor == win::StandardCursor::Hand ? HandCursor(gdk_window_get_display(surface)) : nullptr);
}

void GtkToolkit::LastWindowClosed()
{
    for (auto& [icon, pixbuf] : m_iconPixbufs)
        g_object_unref(pixbuf);
    m_iconPixbufs.clear();
    if (m_handCursor != nullptr) {
        g_object_unref(m_handCursor);
        m_handCursor = nullptr;
    }
    if (m_dialogStyle != nullptr) {
        gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(m_dialogStyle));
        g_object_unref(m_dialogStyle);
        m_dialogStyle = nullptr;
    }
    if (m_filterInstalled) {
        gdk_window_remove_filter(nullptr, FilterRootKeys, nullptr);
        m_filterInstalled = false;
    }
}

bool GtkToolkit::GrabHotKey(const portable::HotKeyState& key)
{
    HotKeyGrab grab;
    if (!GrabRootKey(key, &grab))
        return false;
    if (!m_filterInstalled) {
        gdk_window_add_filter(nullptr, FilterRootKeys, nullptr);
        m_filterInstalled = true;
    }
    m_grabs.push_back(grab);
    return true;
}

void GtkToolkit::ReleaseHotKey(const portable::HotKeyState& key)
{
    auto found = std::find_if(m_grabs.begin(), m_grabs.end(),
        [&key](const HotKeyGrab& grab) { return grab.window == key.window && grab.id == key.id; });
    if (found == m_grabs.end())
        return;
    UngrabRootKey(*found);
    m_grabs.erase(found);
}

} // namespace gtk_backend

portable::Toolkit& portable::TheToolkit()
{
    return gtk_backend::Toolkit();
}
