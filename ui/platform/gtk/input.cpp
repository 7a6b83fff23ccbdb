// Input to the game's windows, handed to the window model: Enter, Esc, F1 and Tab as the
// dialog manager treats them, the hot key where it has no system-wide grab, the title bar's
// close button, and left clicks and mouse moves on a canvas in client pixels.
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

gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    win::UINT modifiers = 0;
    win::UINT virtualKey = 0;
    if (HotKeyOfEvent(event, &modifiers, &virtualKey) && portable::HandleFocusedKey(modifiers, virtualKey))
        return TRUE;
    DialogWindow* window = ModelWindow(static_cast<NativeWindow*>(data));
    if (window == nullptr || !window->enabled)
        return FALSE;

    constexpr guint kChordModifiers = GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
    if ((event->state & kChordModifiers) != 0)
        return FALSE;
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
        return FALSE;
    }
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
    g_signal_connect(native.window, "delete-event", G_CALLBACK(OnDelete), &native);
}

void ConnectCanvasInput(NativeWindow& native)
{
    gtk_widget_add_events(native.canvas, GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(native.canvas, "button-press-event", G_CALLBACK(OnButtonPress), &native);
    g_signal_connect(native.canvas, "motion-notify-event", G_CALLBACK(OnMotion), &native);
}

} // namespace gtk_backend
