// The system-wide hot key: a passive grab of the key on the X11 root window for every
// NumLock and CapsLock state, whose key presses a GDK event filter turns into WM_HOTKEY
// posted to the registering window. Where no grab can be made (another display system,
// or another program holds the key) the key counts while one of the game's windows has
// the focus.
#include <algorithm>

#include "ui/platform/gtk/gtk_backend.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace {

constexpr win::UINT kWindowsKeyModifier = 0x0008; // MOD_WIN

struct HotKey {
    uint64_t windowSerial = 0;
    int id = 0;
    win::UINT modifiers = 0;
    win::UINT virtualKey = 0;
    guint keyval = 0;
    GdkModifierType gdkModifiers = static_cast<GdkModifierType>(0);
    // The grab, when one was made.
    bool grabbed = false;
    unsigned int keycode = 0;
    unsigned int xModifiers = 0;
    // CapsLock and NumLock, which do not change which key it is.
    unsigned int lockModifiers = 0;
};

std::vector<HotKey>& HotKeys()
{
    static std::vector<HotKey> keys;
    return keys;
}

// The keyval of a virtual key: function keys, letters and digits.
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

void PostHotKey(const HotKey& key)
{
    struct Posted {
        uint64_t windowSerial;
        int id;
        win::LPARAM lParam;
    };
    auto* posted = new Posted { key.windowSerial, key.id,
        static_cast<win::LPARAM>((key.virtualKey << 16) | (key.modifiers & 0xFFFF)) };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            const auto* message = static_cast<const Posted*>(data);
            DialogWindow* window = gtk_backend::FindOpenWindow(message->windowSerial);
            gtk_backend::Deliver(window, win::WM_HOTKEY, static_cast<win::WPARAM>(message->id), message->lParam, [] {});
            return G_SOURCE_REMOVE;
        },
        posted, [](gpointer data) { delete static_cast<Posted*>(data); });
}

GdkFilterReturn FilterRootKeys(GdkXEvent* native, GdkEvent*, gpointer)
{
    const auto* event = static_cast<const XEvent*>(native);
    if (event->type != KeyPress && event->type != KeyRelease)
        return GDK_FILTER_CONTINUE;
    if (event->xkey.window != event->xkey.root)
        return GDK_FILTER_CONTINUE;
    for (const HotKey& key : std::vector<HotKey>(HotKeys())) {
        if (!key.grabbed || key.keycode != event->xkey.keycode
            || key.xModifiers != (event->xkey.state & 0xFF & ~key.lockModifiers))
            continue;
        if (event->type == KeyPress)
            PostHotKey(key);
        return GDK_FILTER_REMOVE;
    }
    return GDK_FILTER_CONTINUE;
}

// Grabs the key on the root window; false when the display is not X11 or another program
// holds the key (X answers BadAccess, which must not end the game).
bool GrabKey(HotKey& key)
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display))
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
    KeyCode keycode = XKeysymToKeycode(xdisplay, static_cast<KeySym>(gdk_keyval_to_lower(key.keyval)));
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

    static bool filterInstalled = false;
    if (!filterInstalled) {
        gdk_window_add_filter(nullptr, FilterRootKeys, nullptr);
        filterInstalled = true;
    }
    key.grabbed = true;
    key.keycode = keycode;
    key.xModifiers = modifiers;
    key.lockModifiers = LockMask | ModifierMaskOf(xdisplay, XK_Num_Lock);
    return true;
}

void UngrabKey(const HotKey& key)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!key.grabbed || display == nullptr || !GDK_IS_X11_DISPLAY(display))
        return;
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    Window root = gdk_x11_get_default_root_xwindow();
    gdk_x11_display_error_trap_push(display);
    ForEachLockState(
        xdisplay, key.xModifiers, [&](unsigned int state) { XUngrabKey(xdisplay, key.keycode, state, root); });
    gdk_x11_display_error_trap_pop_ignored(display);
}

} // namespace

namespace gtk_backend {

void ReleaseHotKeys(DialogWindow& window)
{
    std::vector<HotKey>& keys = HotKeys();
    for (const HotKey& key : keys) {
        if (key.windowSerial == window.serial)
            UngrabKey(key);
    }
    std::erase_if(keys, [&window](const HotKey& key) { return key.windowSerial == window.serial; });
}

bool HandleFocusedHotKey(const GdkEventKey* event)
{
    constexpr guint kModifiers = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
    guint keyval = gdk_keyval_to_lower(event->keyval);
    for (const HotKey& key : std::vector<HotKey>(HotKeys())) {
        if (!key.grabbed && key.keyval == keyval && (event->state & kModifiers) == key.gdkModifiers) {
            PostHotKey(key);
            return true;
        }
    }
    return false;
}

} // namespace gtk_backend

win::BOOL CDialog::RegisterHotKey(int id, win::UINT modifiers, win::UINT virtualKey)
{
    if (m_window == nullptr || m_window->ended)
        return kWinFalse;
    guint keyval = KeyvalOf(virtualKey);
    if (keyval == 0)
        return kWinFalse;
    std::vector<HotKey>& keys = HotKeys();
    // An id is registered once per window, a key once in the program.
    for (const HotKey& key : keys) {
        if ((key.windowSerial == m_window->serial && key.id == id)
            || (key.modifiers == modifiers && key.virtualKey == virtualKey))
            return kWinFalse;
    }

    HotKey key;
    key.windowSerial = m_window->serial;
    key.id = id;
    key.modifiers = modifiers;
    key.virtualKey = virtualKey;
    key.keyval = keyval;
    guint gdkModifiers = 0;
    if ((modifiers & win::MOD_SHIFT) != 0)
        gdkModifiers |= GDK_SHIFT_MASK;
    if ((modifiers & win::MOD_CONTROL) != 0)
        gdkModifiers |= GDK_CONTROL_MASK;
    if ((modifiers & win::MOD_ALT) != 0)
        gdkModifiers |= GDK_MOD1_MASK;
    if ((modifiers & kWindowsKeyModifier) != 0)
        gdkModifiers |= GDK_SUPER_MASK;
    key.gdkModifiers = static_cast<GdkModifierType>(gdkModifiers);
    bool systemWide = GrabKey(key);
    // Without a grab the key is still kept, for the game's own windows; the answer tells
    // that the system-wide key is not available, as Windows answers when it is taken.
    keys.push_back(key);
    return systemWide ? kWinTrue : kWinFalse;
}
