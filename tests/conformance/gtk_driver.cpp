// The conformance suite on the GTK backend, in a real X server: steps run from GLib
// timeouts inside the modal loops, keys and text go to the active window as GDK key events,
// the hot key is pressed on the X server itself (XTest), and what the test reads comes from
// the widgets, not from the window model.
#include <gtest/gtest.h>

#include <deque>

#include "tests/conformance/build_languages.h"
#include "tests/conformance/driver.h"
#include "tests/support/data_home.h"
#include "ui/platform/drawing/gdi_objects.h"
#include "ui/platform/gtk/gtk_backend.h"
#include "ui/platform/unicode/utf.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace conformance {

namespace {

using gtk_backend::NativeWindow;
using gtk_backend::Toolkit;

// Time for the X server and the window manager to map, activate and focus what a step
// changed before the next step looks.
constexpr guint kSettleMilliseconds = 40;

NativeWindow* NativeOf(const CDialog& dialog)
{
    return dialog.m_window != nullptr ? Toolkit().Native(dialog.m_window->serial) : nullptr;
}

const CDialog* DialogOfWidget(GtkWindow* window)
{
    for (DialogWindow* open : portable::OpenWindows()) {
        NativeWindow* native = Toolkit().Native(open->serial);
        if (native != nullptr && GTK_WINDOW(native->window) == window)
            return open->dialog;
    }
    return nullptr;
}

// Where the keyboard is: the innermost message box, else the innermost window that takes
// input.
GtkWidget* ActiveToplevel()
{
    if (!Toolkit().m_messageBoxes.empty())
        return Toolkit().m_messageBoxes.back();
    const std::vector<DialogWindow*>& windows = portable::OpenWindows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        NativeWindow* native = Toolkit().Native((*window)->serial);
        if (native != nullptr && (*window)->enabled && !(*window)->ended)
            return native->window;
    }
    return nullptr;
}

void SendKeyEvent(GtkWidget* toplevel, guint keyval, GdkModifierType state)
{
    GdkWindow* surface = toplevel != nullptr ? gtk_widget_get_window(toplevel) : nullptr;
    if (surface == nullptr)
        return;
    GdkDisplay* display = gdk_window_get_display(surface);
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    // The key and the level that a keyboard gives the keyval with, Shift held for the
    // second: an input method that reads the key again (XIM, GTK's own for Chinese,
    // Japanese and Korean locales) then finds the same character.
    guint16 keycode = 0;
    guint8 group = 0;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) && count > 0) {
        keycode = static_cast<guint16>(keys[0].keycode);
        group = static_cast<guint8>(keys[0].group);
        if (keys[0].level == 1)
            state = static_cast<GdkModifierType>(state | GDK_SHIFT_MASK);
    }
    g_free(keys);
    for (GdkEventType type : { GDK_KEY_PRESS, GDK_KEY_RELEASE }) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(surface));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.state = state;
        event->key.keyval = keyval;
        event->key.hardware_keycode = keycode;
        event->key.group = group;
        gdk_event_set_device(event, keyboard);
        gdk_display_put_event(display, event);
        gdk_event_free(event);
    }
}

// Ctrl+Alt+Shift+F2 on the X server, as a player presses it.
void PressHotKeyOnServer()
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const KeySym keys[] = { XK_Control_L, XK_Alt_L, XK_Shift_L, XK_F2 };
    for (KeySym key : keys)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *key), False, CurrentTime);
    XSync(display, False);
}

class GtkDriver final : public Driver {
public:
    void Then(std::function<void()> step) override { Queue(std::move(step), false, 0); }
    void ThenModal(std::function<void()> step) override { Queue(std::move(step), true, 0); }
    void After(uint32_t milliseconds, std::function<void()> step) override
    {
        Queue(std::move(step), false, milliseconds);
    }

    void Press(Key key) override
    {
        switch (key) {
        case Key::Enter:
            SendKeyEvent(ActiveToplevel(), GDK_KEY_Return, static_cast<GdkModifierType>(0));
            break;
        case Key::Escape:
            SendKeyEvent(ActiveToplevel(), GDK_KEY_Escape, static_cast<GdkModifierType>(0));
            break;
        case Key::Tab:
            SendKeyEvent(ActiveToplevel(), GDK_KEY_Tab, static_cast<GdkModifierType>(0));
            break;
        case Key::HotKey:
            PressHotKeyOnServer();
            break;
        case Key::Right:
            SendKeyEvent(ActiveToplevel(), GDK_KEY_Right, static_cast<GdkModifierType>(0));
            break;
        case Key::Space:
            SendKeyEvent(ActiveToplevel(), GDK_KEY_space, static_cast<GdkModifierType>(0));
            break;
        case Key::ControlN:
            SendKeyEvent(ActiveToplevel(), GDK_KEY_n, GDK_CONTROL_MASK);
            break;
        }
    }

    void Type(std::u16string_view text) override
    {
        for (char32_t character : FromUtf16(text))
            SendKeyEvent(ActiveToplevel(), gdk_unicode_to_keyval(character), static_cast<GdkModifierType>(0));
    }

    // What a paste or an input method's commit does: the text goes into the field at once.
    void Paste(std::u16string_view text) override
    {
        GtkWidget* toplevel = ActiveToplevel();
        GtkWidget* focus = toplevel != nullptr ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
        if (focus == nullptr || !GTK_IS_EDITABLE(focus))
            return;
        GtkEditable* field = GTK_EDITABLE(focus);
        gtk_editable_delete_selection(field);
        gint position = gtk_editable_get_position(field);
        std::string bytes = portable::ToUtf8(text);
        gtk_editable_insert_text(field, bytes.c_str(), static_cast<gint>(bytes.size()), &position);
        gtk_editable_set_position(field, position);
    }

    void CloseActiveWindow() override
    {
        GtkWidget* toplevel = ActiveToplevel();
        GdkWindow* surface = toplevel != nullptr ? gtk_widget_get_window(toplevel) : nullptr;
        if (surface == nullptr)
            return;
        GdkEvent* event = gdk_event_new(GDK_DELETE);
        event->any.window = GDK_WINDOW(g_object_ref(surface));
        event->any.send_event = TRUE;
        gdk_display_put_event(gdk_window_get_display(surface), event);
        gdk_event_free(event);
    }

    int FocusedControl(const CDialog& dialog) override
    {
        NativeWindow* native = NativeOf(dialog);
        if (native == nullptr)
            return 0;
        return native->ControlIdOf(gtk_window_get_focus(GTK_WINDOW(native->window)));
    }

    bool IsEnabled(const CDialog& dialog) override
    {
        NativeWindow* native = NativeOf(dialog);
        return native != nullptr && gtk_widget_get_sensitive(native->window);
    }

    const CDialog* Owner(const CDialog& dialog) override
    {
        NativeWindow* native = NativeOf(dialog);
        GtkWindow* parent = native != nullptr ? gtk_window_get_transient_for(GTK_WINDOW(native->window)) : nullptr;
        return parent != nullptr ? DialogOfWidget(parent) : nullptr;
    }

    std::optional<OpenBox> ActiveMessageBox() override
    {
        if (Toolkit().m_messageBoxes.empty())
            return std::nullopt;
        GtkWidget* box = Toolkit().m_messageBoxes.back();
        gchar* text = nullptr;
        g_object_get(box, "text", &text, nullptr);
        OpenBox open;
        open.text = portable::FromUtf8(text != nullptr ? text : "");
        g_free(text);
        const char* title = gtk_window_get_title(GTK_WINDOW(box));
        open.caption = portable::FromUtf8(title != nullptr ? title : "");
        GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(box));
        open.owner = parent != nullptr ? DialogOfWidget(parent) : nullptr;
        return open;
    }

    // The font the window model assumes for the templates.
    BaseUnits DialogBaseUnits(const CDialog&) override { return { 6, 13 }; }

    void ArmRescue(uint32_t milliseconds) override
    {
        m_rescued = false;
        m_rescue = g_timeout_add(milliseconds, Rescue, this);
    }

    bool DisarmRescue() override
    {
        if (m_rescue != 0)
            g_source_remove(m_rescue);
        m_rescue = 0;
        m_steps.clear();
        if (m_scheduled != 0)
            g_source_remove(m_scheduled);
        m_scheduled = 0;
        return m_rescued;
    }

    std::vector<uint32_t> Pixels(CBitmap& bitmap, int32_t width, int32_t height) override
    {
        const portable::Surface* surface = portable::BitmapSurface(bitmap.GetSafeHandle());
        if (surface == nullptr || surface->width != width || surface->height != height)
            return {};
        return surface->pixels;
    }

    std::vector<std::string> Languages() override { return BuildLanguages(); }
    void UseLanguage(const std::string& language) override
    {
        EXPECT_TRUE(UseBuildLanguage(language)) << "no catalog " << language;
    }

    // What GTK itself asks for: a wrapped label the height it needs at its width (and the
    // width of its widest word), a button its natural size.
    std::vector<ControlFit> MeasureControls(const CDialog& dialog) override
    {
        std::vector<ControlFit> fits;
        NativeWindow* native = NativeOf(dialog);
        if (native == nullptr)
            return fits;
        const std::vector<portable::ControlState>& controls = dialog.m_window->controls;
        for (size_t index = 0; index < controls.size() && index < native->controls.size(); ++index) {
            const portable::ControlState& control = controls[index];
            GtkWidget* widget = native->controls[index].second;
            ControlFit fit { control.id, control.text, { control.rect.Width(), control.rect.Height() }, {} };
            gint minimum = 0;
            gint natural = 0;
            if (control.kind == portable::ControlKind::StaticText) {
                gtk_widget_get_preferred_width(widget, &minimum, &natural);
                fit.needed.cx = minimum;
                gtk_widget_get_preferred_height_for_width(widget, control.rect.Width(), &minimum, &natural);
                fit.needed.cy = natural;
            } else if (control.kind == portable::ControlKind::DefaultPushButton) {
                gtk_widget_get_preferred_width(widget, &minimum, &natural);
                fit.needed.cx = natural;
                gtk_widget_get_preferred_height(widget, &minimum, &natural);
                fit.needed.cy = natural;
            } else {
                continue;
            }
            fits.push_back(fit);
        }
        return fits;
    }

private:
    struct Step {
        std::function<void()> run;
        bool modal = false;
        uint32_t delay = 0;
    };

    static std::u32string FromUtf16(std::u16string_view text)
    {
        std::u32string characters;
        for (size_t index = 0; index < text.size(); ++index) {
            char32_t unit = text[index];
            if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < text.size()) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (text[index + 1] - 0xDC00);
                ++index;
            }
            characters.push_back(unit);
        }
        return characters;
    }

    void Queue(std::function<void()> run, bool modal, uint32_t delay)
    {
        m_steps.push_back({ std::move(run), modal, delay });
        ScheduleNext();
    }

    // One step at a time: the next is scheduled when the one before has given its input,
    // or, for a step that opens a modal loop, before it runs, so that it runs inside.
    void ScheduleNext()
    {
        if (m_scheduled != 0 || m_running || m_steps.empty())
            return;
        m_scheduled = g_timeout_add_full(
            G_PRIORITY_LOW, std::max<guint>(kSettleMilliseconds, m_steps.front().delay), RunNext, this, nullptr);
    }

    static gboolean RunNext(gpointer data)
    {
        auto* driver = static_cast<GtkDriver*>(data);
        driver->m_scheduled = 0;
        if (driver->m_steps.empty())
            return G_SOURCE_REMOVE;
        Step step = std::move(driver->m_steps.front());
        driver->m_steps.pop_front();
        if (step.modal) {
            driver->ScheduleNext();
            step.run();
        } else {
            driver->m_running = true;
            step.run();
            driver->m_running = false;
            driver->ScheduleNext();
        }
        return G_SOURCE_REMOVE;
    }

    // Every box gets its dismissing answer and every window ends, innermost first.
    static gboolean Rescue(gpointer data)
    {
        auto* driver = static_cast<GtkDriver*>(data);
        driver->m_rescue = 0;
        driver->m_rescued = true;
        driver->m_steps.clear();
        for (auto box = Toolkit().m_messageBoxes.rbegin(); box != Toolkit().m_messageBoxes.rend(); ++box)
            gtk_dialog_response(GTK_DIALOG(*box), GTK_RESPONSE_DELETE_EVENT);
        std::vector<DialogWindow*> windows = portable::OpenWindows();
        for (auto window = windows.rbegin(); window != windows.rend(); ++window)
            (*window)->dialog->EndDialog(win::IDCANCEL);
        return G_SOURCE_REMOVE;
    }

    std::deque<Step> m_steps;
    guint m_scheduled = 0;
    bool m_running = false;
    guint m_rescue = 0;
    bool m_rescued = false;
};

// Each run has a data folder of its own for the registry.
class GtkEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_dataHome.Make(); }
    void TearDown() override { m_dataHome.Remove(); }

private:
    kolvane_test::TemporaryDataHome m_dataHome;
};

class ConformanceApp : public CWinApp { };

ConformanceApp g_application;

} // namespace

Driver& TheDriver()
{
    static GtkDriver driver;
    return driver;
}

} // namespace conformance

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("conformance_gtk: cannot open a display\n", stderr);
        return 1;
    }
    ::testing::AddGlobalTestEnvironment(new conformance::GtkEnvironment);
    return RUN_ALL_TESTS();
}
