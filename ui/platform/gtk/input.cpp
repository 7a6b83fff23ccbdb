// Input to the game's windows: Enter, Esc, F1 and Tab as the dialog manager treats them,
// the title bar's close button, left clicks and mouse moves on a canvas in client pixels,
// and the cursor that the game sets during a mouse move.
#include <cmath>

#include "ui/platform/gtk/gtk_backend.h"

using gtk_backend::Deliver;

namespace {

constexpr win::UINT kCloseMessage = 0x0010; // WM_CLOSE
constexpr win::WPARAM kReturnKey = 0x0D; // VK_RETURN
constexpr win::WPARAM kEscapeKey = 0x1B; // VK_ESCAPE
constexpr win::WPARAM kLeftButtonFlag = 0x0001; // MK_LBUTTON
constexpr win::WPARAM kShiftFlag = 0x0004; // MK_SHIFT
constexpr win::WPARAM kControlFlag = 0x0008; // MK_CONTROL

// The cursor the game asked for during the current mouse move (or since the last one),
// and the canvas under the mouse that shows it.
struct CursorState {
    win::StandardCursor requested = win::StandardCursor::Arrow;
    DialogWindow* mouseWindow = nullptr;
    bool insideMouseMove = false;
};

CursorState& Cursor()
{
    static CursorState state;
    return state;
}

GdkCursor* HandCursor(GdkDisplay* display)
{
    static GdkCursor* hand = nullptr;
    if (hand == nullptr) {
        hand = gdk_cursor_new_from_name(display, "pointer");
        if (hand == nullptr)
            hand = gdk_cursor_new_for_display(display, GDK_HAND2);
    }
    return hand;
}

void ShowRequestedCursor(DialogWindow& window)
{
    CursorState& cursor = Cursor();
    GdkWindow* surface = window.canvas != nullptr ? gtk_widget_get_window(window.canvas) : nullptr;
    if (surface == nullptr || window.shownCursor == cursor.requested)
        return;
    window.shownCursor = cursor.requested;
    gdk_window_set_cursor(
        surface, cursor.requested == win::StandardCursor::Hand ? HandCursor(gdk_window_get_display(surface)) : nullptr);
}

win::LPARAM PointParameter(int32_t x, int32_t y)
{
    // As Windows packs client coordinates: the low and high words.
    return static_cast<win::LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

win::WPARAM MouseFlags(guint state)
{
    win::WPARAM flags = 0;
    if ((state & GDK_BUTTON1_MASK) != 0)
        flags |= kLeftButtonFlag;
    if ((state & GDK_SHIFT_MASK) != 0)
        flags |= kShiftFlag;
    if ((state & GDK_CONTROL_MASK) != 0)
        flags |= kControlFlag;
    return flags;
}

// Keys and the close button become the commands the dialog manager makes of them.
void SendCommand(DialogWindow* window, win::UINT message, win::WPARAM key, int command)
{
    if (!window->enabled)
        return;
    Deliver(
        window, message, key, 0, [window, command] { window->dialog->OnCommand(static_cast<win::UINT>(command), 0); });
}

gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    auto* window = static_cast<DialogWindow*>(data);
    if (gtk_backend::HandleFocusedHotKey(event))
        return TRUE;
    if (window->ended || !window->enabled)
        return FALSE;

    constexpr guint kChordModifiers = GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
    if ((event->state & kChordModifiers) != 0)
        return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: {
        // An edit field takes Enter first (an input method may need it); it then presses
        // the default button. Elsewhere Enter presses the focused push button, or else
        // the default one, IDOK.
        if (GTK_IS_ENTRY(focus) && gtk_window_propagate_key_event(GTK_WINDOW(widget), event))
            return TRUE;
        int command = win::IDOK;
        if (GTK_IS_BUTTON(focus) && gtk_backend::ControlIdOf(*window, focus) != 0)
            command = gtk_backend::ControlIdOf(*window, focus);
        SendCommand(window, win::WM_KEYDOWN, kReturnKey, command);
        return TRUE;
    }
    case GDK_KEY_Escape:
        if (GTK_IS_ENTRY(focus) && gtk_window_propagate_key_event(GTK_WINDOW(widget), event))
            return TRUE;
        SendCommand(window, win::WM_KEYDOWN, kEscapeKey, win::IDCANCEL);
        return TRUE;
    case GDK_KEY_F1:
        // There is no help file: the help command opens nothing.
        Deliver(window, win::WM_KEYDOWN, win::VK_F1, 0, [] {
            if (AfxGetApp() != nullptr)
                AfxGetApp()->OnHelp();
        });
        return TRUE;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
        return gtk_backend::MoveFocus(
                   *window, event->keyval == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK) != 0)
            ? TRUE
            : FALSE;
    default:
        return FALSE;
    }
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* window = static_cast<DialogWindow*>(data);
    if (!window->ended)
        SendCommand(window, kCloseMessage, 0, win::IDCANCEL);
    // The window goes when its modal run ends, never here.
    return TRUE;
}

gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data)
{
    auto* window = static_cast<DialogWindow*>(data);
    // A double click brings a second press of its own; its extra event is not a press.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY || !window->enabled)
        return FALSE;
    CPoint point { static_cast<int32_t>(std::floor(event->x)), static_cast<int32_t>(std::floor(event->y)) };
    win::WPARAM flags = MouseFlags(event->state) | kLeftButtonFlag;
    Deliver(window, win::WM_LBUTTONDOWN, flags, PointParameter(point.x, point.y),
        [window, flags, point] { window->dialog->OnLButtonDown(static_cast<win::UINT>(flags), point); });
    return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data)
{
    auto* window = static_cast<DialogWindow*>(data);
    if (!window->enabled)
        return FALSE;
    CPoint point { static_cast<int32_t>(std::floor(event->x)), static_cast<int32_t>(std::floor(event->y)) };
    win::WPARAM flags = MouseFlags(event->state);

    // The default handling sets the window's own cursor, the arrow, before the window
    // sees the move; whatever the handler sets then shows.
    CursorState& cursor = Cursor();
    cursor.requested = win::StandardCursor::Arrow;
    cursor.mouseWindow = window;
    cursor.insideMouseMove = true;
    Deliver(window, win::WM_MOUSEMOVE, flags, PointParameter(point.x, point.y),
        [window, flags, point] { window->dialog->OnMouseMove(static_cast<win::UINT>(flags), point); });
    cursor.insideMouseMove = false;
    if (!window->ended)
        ShowRequestedCursor(*window);
    return TRUE;
}

void OnWindowDestroyed(GtkWidget*, gpointer data)
{
    CursorState& cursor = Cursor();
    if (cursor.mouseWindow == data)
        cursor.mouseWindow = nullptr;
}

} // namespace

namespace gtk_backend {

void ConnectWindowInput(DialogWindow& window)
{
    g_signal_connect(window.window, "key-press-event", G_CALLBACK(OnKeyPress), &window);
    g_signal_connect(window.window, "delete-event", G_CALLBACK(OnDelete), &window);
    g_signal_connect(window.window, "destroy", G_CALLBACK(OnWindowDestroyed), &window);
}

void ConnectCanvasInput(DialogWindow& window)
{
    gtk_widget_add_events(window.canvas, GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(window.canvas, "button-press-event", G_CALLBACK(OnButtonPress), &window);
    g_signal_connect(window.canvas, "motion-notify-event", G_CALLBACK(OnMotion), &window);
}

} // namespace gtk_backend

namespace win {

HCURSOR LoadCursor(StandardCursor cursor)
{
    // The handle carries the cursor's kind; every kind has a non-null handle.
    return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(cursor) + 1);
}

HCURSOR SetCursor(HCURSOR cursor)
{
    CursorState& state = Cursor();
    HCURSOR previous = LoadCursor(state.requested);
    if (cursor == nullptr)
        return previous;
    state.requested = reinterpret_cast<uintptr_t>(cursor) == static_cast<uintptr_t>(StandardCursor::Hand) + 1
        ? StandardCursor::Hand
        : StandardCursor::Arrow;
    // Outside a mouse move the cursor changes at once; inside one, when the handler is done.
    if (!state.insideMouseMove && state.mouseWindow != nullptr && !state.mouseWindow->ended)
        ShowRequestedCursor(*state.mouseWindow);
    return previous;
}

} // namespace win
