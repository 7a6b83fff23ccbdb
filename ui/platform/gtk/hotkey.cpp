// The system-wide hot key: a passive grab of the key on the X11 root window for every
// NumLock and CapsLock state, whose key presses a GDK event filter posts to the window model
// as WM_HOTKEY for the registering window. Where no grab can be made (another display
// system, or another program holds the key) the model counts the key while one of the
// game's windows has the keyboard.
#include <algorithm>
#include <functional>

#include "ui/platform/gtk/gtk_backend.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace gtk_backend {

namespace {

constexpr win::UINT kWindowsKeyModifier = 0x0008; // MOD_WIN

// The keyval of a virtual key: function keys, letters and digits; 0 for others.
guint KeyvalOf(win::UINT virtualKey)
{
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return GDK_KEY_F1 + (virtualKey - 0x70);
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return GDK_KEY_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return GDK_KEY_0 + (virtualKey - '0');
    return 0;
}

// The virtual key of a keyval, the inverse of KeyvalOf; 0 for others.
win::UINT VirtualKeyOf(guint keyval)
{
    keyval = gdk_keyval_to_lower(keyval);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24)
        return 0x70 + (keyval - GDK_KEY_F1);
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
        return 'A' + (keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)
        return '0' + (keyval - GDK_KEY_0);
    return 0;
}

// The modifier bit that a key such as Num_Lock or Alt_L sets on this server, 0 if none.
unsigned int ModifierMaskOf(Display* display, KeySym keysym)
{
    KeyCode keycode = XKeysymToKeycode(display, keysym);
    if (keycode == 0)
        return 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned int mask = 0;
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int index = 0; index < map->max_keypermod; ++index) {
            if (map->modifiermap[modifier * map->max_keypermod + index] == keycode) {
                mask = 1U << modifier;
                break;
            }
        }
    }
    XFreeModifiermap(map);
    return mask;
}

// The grab is made for the key with and without CapsLock and NumLock, which X counts as
// modifiers of their own.
void ForEachLockState(Display* display, unsigned int modifiers, const std::function<void(unsigned int)>& action)
{
    unsigned int numLock = ModifierMaskOf(display, XK_Num_Lock);
    for (unsigned int extra : { 0U, static_cast<unsigned int>(LockMask), numLock, LockMask | numLock })
        action(modifiers | extra);
}

// WM_HOTKEY is posted, as Windows posts it: the filter runs inside GDK's event handling.
gboolean DeliverPostedHotKeys(gpointer)
{
    GtkToolkit& toolkit = Toolkit();
    toolkit.m_postSource = 0;
    std::deque<portable::HotKeyState> posted;
    posted.swap(toolkit.m_postedHotKeys);
    for (const portable::HotKeyState& key : posted)
        portable::SendHotKey(key);
    return G_SOURCE_REMOVE;
}

} // namespace

GdkFilterReturn FilterRootKeys(GdkXEvent* native, GdkEvent*, gpointer)
{
    const auto* event = static_cast<const XEvent*>(native);
    if (event->type != KeyPress && event->type != KeyRelease)
        return GDK_FILTER_CONTINUE;
    if (event->xkey.window != event->xkey.root)
        return GDK_FILTER_CONTINUE;
    GtkToolkit& toolkit = Toolkit();
    for (const HotKeyGrab& grab : toolkit.m_grabs) {
        if (grab.keycode != event->xkey.keycode || grab.modifiers != (event->xkey.state & 0xFF & ~grab.lockModifiers))
            continue;
        if (event->type == KeyPress) {
            for (const portable::HotKeyState& key : portable::RegisteredHotKeys()) {
                if (key.window == grab.window && key.id == grab.id)
                    toolkit.m_postedHotKeys.push_back(key);
            }
            if (toolkit.m_postSource == 0)
                toolkit.m_postSource = g_idle_add(DeliverPostedHotKeys, nullptr);
        }
        return GDK_FILTER_REMOVE;
    }
    return GDK_FILTER_CONTINUE;
}

// Grabs the key on the root window; false when the display is not X11 or another program
// holds the key (X answers BadAccess, which must not end the game).
bool GrabRootKey(const portable::HotKeyState& key, HotKeyGrab* grab)
{
    GdkDisplay* display = gdk_display_get_default();
    guint keyval = KeyvalOf(key.virtualKey);
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display) || keyval == 0)
        return false;
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    Window root = gdk_x11_get_default_root_xwindow();

    unsigned int modifiers = 0;
    if ((key.modifiers & win::MOD_SHIFT) != 0)
        modifiers |= ShiftMask;
    if ((key.modifiers & win::MOD_CONTROL) != 0)
        modifiers |= ControlMask;
    if ((key.modifiers & win::MOD_ALT) != 0) {
        unsigned int alt = ModifierMaskOf(xdisplay, XK_Alt_L);
        modifiers |= alt != 0 ? alt : Mod1Mask;
    }
    if ((key.modifiers & kWindowsKeyModifier) != 0) {
        unsigned int super = ModifierMaskOf(xdisplay, XK_Super_L);
        modifiers |= super != 0 ? super : Mod4Mask;
    }
    KeyCode keycode = XKeysymToKeycode(xdisplay, static_cast<KeySym>(keyval));
    if (keycode == 0)
        return false;

    gdk_x11_display_error_trap_push(display);
    ForEachLockState(xdisplay, modifiers,
        [&](unsigned int state) { XGrabKey(xdisplay, keycode, state, root, False, GrabModeAsync, GrabModeAsync); });
    if (gdk_x11_display_error_trap_pop(display) != 0) {
        // Some variants may have been granted before the refusal: give them back.
        gdk_x11_display_error_trap_push(display);
        ForEachLockState(xdisplay, modifiers, [&](unsigned int state) { XUngrabKey(xdisplay, keycode, state, root); });
        gdk_x11_display_error_trap_pop_ignored(display);
        return false;
    }
    grab->window = key.window;
    grab->id = key.id;
    grab->keycode = keycode;
    grab->modifiers = modifiers;
    grab->lockModifiers = LockMask | ModifierMaskOf(xdisplay, XK_Num_Lock);
    return true;
}

void UngrabRootKey(const HotKeyGrab& grab)
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display))
        return;
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    Window root = gdk_x11_get_default_root_xwindow();
    gdk_x11_display_error_trap_push(display);
    ForEachLockState(
        xdisplay, grab.modifiers, [&](unsigned int state) { XUngrabKey(xdisplay, grab.keycode, state, root); });
    gdk_x11_display_error_trap_pop_ignored(display);
}

bool HotKeyOfEvent(const GdkEventKey* event, win::UINT* modifiers, win::UINT* virtualKey)
{
    *virtualKey = VirtualKeyOf(event->keyval);
    if (*virtualKey == 0)
        return false;
    *modifiers = 0;
    if ((event->state & GDK_SHIFT_MASK) != 0)
        *modifiers |= win::MOD_SHIFT;
    if ((event->state & GDK_CONTROL_MASK) != 0)
        *modifiers |= win::MOD_CONTROL;
    if ((event->state & GDK_MOD1_MASK) != 0)
        *modifiers |= win::MOD_ALT;
    if ((event->state & GDK_SUPER_MASK) != 0)
        *modifiers |= kWindowsKeyModifier;
    return true;
}

} // namespace gtk_backend
