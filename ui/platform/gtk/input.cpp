// Input to the game's windows, handed to the window model: Enter, Esc, F1 and Tab as the
// dialog manager treats them, the hot key where it has no system-wide grab, every other key
// that has a virtual key as WM_KEYDOWN through PreTranslateMessage (GTK handles what none
// takes: an edit field's letters, a button's Space), the title bar's close button, and left
// clicks and mouse moves on a canvas in client pixels.
#include <cmath>

#include "ui/platform/gtk/gtk_backend.h"

namespace gtk_backend {

namespace {

constexpr win::UINT kLeftButtonFlag = 0x0001; // MK_LBUTTON
constexpr win::UINT kShiftFlag = 0x0004; // MK_SHIFT
constexpr win::UINT kControlFlag = 0x0008; // MK_CONTROL

win::UINT MouseFlags(guint state)
{
    win::UINT flags = 0;
    if ((state & GDK_BUTTON1_MASK) != 0)
        flags |= kLeftButtonFlag;
    if ((state & GDK_SHIFT_MASK) != 0)
        flags |= kShiftFlag;
    if ((state & GDK_CONTROL_MASK) != 0)
        flags |= kControlFlag;
    return flags;
}

// An edit field sees Enter and Esc first: an input method may need them. Enter then comes
// back through the field's activate signal.
bool OfferToEditField(GtkWidget* toplevel, GtkWidget* focus, GdkEventKey* event)
{
    return GTK_IS_ENTRY(focus) && gtk_window_propagate_key_event(GTK_WINDOW(toplevel), event);
}

// The virtual key of the arrow keys and Space; 0 for others.
win::UINT MovementKeyOf(guint keyval)
{
    switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return 0x25; // VK_LEFT
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        return 0x26; // VK_UP
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return 0x27; // VK_RIGHT
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        return 0x28; // VK_DOWN
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
        return 0x20; // VK_SPACE
    default:
        return 0;
    }
}

// A key that the dialog manager gives no meaning, as WM_KEYDOWN; GTK's own handling follows
// unless a PreTranslateMessage took it.
gboolean OfferKeyDown(DialogWindow& window, const GdkEventKey* event, bool repeat)
{
    win::UINT modifiers = 0;
    win::UINT virtualKey = 0;
    HotKeyOfEvent(event, &modifiers, &virtualKey);
    if (win::UINT movement = MovementKeyOf(event->keyval); movement != 0)
        virtualKey = movement;
    if (virtualKey == 0)
        return FALSE;
    return portable::SendKeyDown(window, virtualKey, modifiers, repeat) ? TRUE : FALSE;
}

gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    auto* native = static_cast<NativeWindow*>(data);
    // GDK reports an auto-repeat as presses without releases between them.
    const bool repeat = event->hardware_keycode != 0 && event->hardware_keycode == native->downKey;
    native->downKey = event->hardware_keycode;

    win::UINT modifiers = 0;
    win::UINT virtualKey = 0;
    if (HotKeyOfEvent(event, &modifiers, &virtualKey) && portable::HandleFocusedKey(modifiers, virtualKey))
        return TRUE;
    DialogWindow* window = ModelWindow(native);
    if (window == nullptr || !window->enabled)
        return FALSE;

    constexpr guint kChordModifiers = GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
    if ((event->state & kChordModifiers) != 0)
        return OfferKeyDown(*window, event, repeat);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        if (!OfferToEditField(widget, focus, event))
            portable::SendKey(*window, portable::DialogKey::Enter);
        return TRUE;
    case GDK_KEY_Escape:
        if (!OfferToEditField(widget, focus, event))
            portable::SendKey(*window, portable::DialogKey::Escape);
        return TRUE;
    case GDK_KEY_F1:
        portable::SendKey(*window, portable::DialogKey::F1);
        return TRUE;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
        if (window->controls.empty())
            return FALSE;
        portable::SendKey(*window,
            event->keyval == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK) != 0
                ? portable::DialogKey::ShiftTab
                : portable::DialogKey::Tab);
        return TRUE;
    default:
        return OfferKeyDown(*window, event, repeat);
    }
}

gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto* native = static_cast<NativeWindow*>(data);
    if (event->hardware_keycode == native->downKey)
        native->downKey = 0;
    return FALSE;
}

// A key released while another window had the keyboard sends no release here.
gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data)
{
    static_cast<NativeWindow*>(data)->downKey = 0;
    return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    if (DialogWindow* window = ModelWindow(static_cast<NativeWindow*>(data)))
        portable::SendClose(*window);
    // The window goes when its modal run ends, never here.
    return TRUE;
}

CPoint ClientPoint(double x, double y)
{
    return CPoint { static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y)) };
}

gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data)
{
    DialogWindow* window = ModelWindow(static_cast<NativeWindow*>(data));
    // A double click brings a second press of its own; its extra event is not a press.
    if (window == nullptr || event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY)
        return FALSE;
    portable::SendMouseDown(*window, MouseFlags(event->state) | kLeftButtonFlag, ClientPoint(event->x, event->y));
    return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data)
{
    DialogWindow* window = ModelWindow(static_cast<NativeWindow*>(data));
    if (window == nullptr)
        return FALSE;
    portable::SendMouseMove(*window, MouseFlags(event->state), ClientPoint(event->x, event->y));
    return TRUE;
}

} // namespace

void ConnectWindowInput(NativeWindow& native)
{
    g_signal_connect(native.window, "key-press-event", G_CALLBACK(OnKeyPress), &native);
    g_signal_connect(native.window, "key-release-event", G_CALLBACK(OnKeyRelease), &native);
    g_signal_connect(native.window, "focus-out-event", G_CALLBACK(OnFocusOut), &native);
    g_signal_connect(native.window, "delete-event", G_CALLBACK(OnDelete), &native);
}

void ConnectCanvasInput(NativeWindow& native)
{
    gtk_widget_add_events(native.canvas, GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(native.canvas, "button-press-event", G_CALLBACK(OnButtonPress), &native);
    g_signal_connect(native.canvas, "motion-notify-event", G_CALLBACK(OnMotion), &native);
}

} // namespace gtk_backend
