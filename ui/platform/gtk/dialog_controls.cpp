// The controls of a dialog template as GTK widgets at their template positions: push
// buttons that send WM_COMMAND, edit fields limited in UTF-16 units, wrapped static
// texts; the focus in template order; and the calls that reach a control by its id.
#include <algorithm>
#include <cstring>
#include <string>

#include "ui/platform/gtk/gtk_backend.h"

namespace {

constexpr win::UINT kButtonClicked = 0; // BN_CLICKED
constexpr const char* kDialogStyleClass = "kolvane-dialog";

// Compact controls in the size of the templates' font (8 points), so that they fit their
// template rectangles as on Windows; the Chinese font comes first, since its Latin letters
// are as narrow as those of the Windows dialog font.
constexpr const char* kDialogStyle = R"css(
.kolvane-dialog { font-family: "WenQuanYi Micro Hei", sans-serif; font-size: 8pt; }
.kolvane-dialog button { min-height: 0; min-width: 0; padding: 0 4px; }
.kolvane-dialog entry { min-height: 0; padding: 0 3px; }
)css";

void InstallDialogStyle()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kDialogStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(
        gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

struct ControlSignal {
    DialogWindow* window;
    int id;
};

DialogWindow::Control* ControlOf(const ControlSignal* signal)
{
    return signal->window->FindControl(signal->id);
}

void OnButtonClicked(GtkButton*, gpointer data)
{
    const auto* signal = static_cast<const ControlSignal*>(data);
    DialogWindow* window = signal->window;
    if (window->ended || !window->enabled)
        return;
    int id = signal->id;
    win::WPARAM wParam = static_cast<win::WPARAM>(static_cast<uint16_t>(id)) | (win::WPARAM { kButtonClicked } << 16);
    gtk_backend::Deliver(window, win::WM_COMMAND, wParam, 0,
        [window, id] { window->dialog->OnCommand(static_cast<win::UINT>(id), kButtonClicked); });
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// An edit field takes what fits under its limit in UTF-16 units, whole characters only, and
// no more; GtkEntry's own limit counts characters, which differ for characters beyond the
// Basic Multilingual Plane.
void OnInsertText(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer data)
{
    const auto* signal = static_cast<const ControlSignal*>(data);
    DialogWindow::Control* control = ControlOf(signal);
    if (control == nullptr)
        return;
    size_t current = portable::FromUtf8(gtk_entry_get_text(GTK_ENTRY(editable))).size();
    std::u16string inserted
        = portable::FromUtf8(std::string_view(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length)));
    if (current + inserted.size() <= control->limit)
        return;

    g_signal_stop_emission_by_name(editable, "insert-text");
    size_t room = current < control->limit ? control->limit - current : 0;
    if (room > 0 && IsHighSurrogate(inserted[room - 1]))
        --room;
    if (room == 0) {
        gtk_widget_error_bell(GTK_WIDGET(editable));
        return;
    }
    std::string fitting = portable::ToUtf8(std::u16string_view(inserted).substr(0, room));
    g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), data);
    gtk_editable_insert_text(editable, fitting.c_str(), static_cast<gint>(fitting.size()), position);
    g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), data);
}

void DeleteSignal(gpointer data, GClosure*)
{
    delete static_cast<ControlSignal*>(data);
}

GtkWidget* MakeWidget(DialogWindow& window, const portable::ControlTemplate& control)
{
    switch (control.kind) {
    case portable::ControlKind::DefaultPushButton: {
        GtkWidget* button = gtk_button_new_with_label(control.text);
        gtk_widget_set_can_default(button, TRUE);
        g_signal_connect_data(button, "clicked", G_CALLBACK(OnButtonClicked), new ControlSignal { &window, control.id },
            DeleteSignal, static_cast<GConnectFlags>(0));
        return button;
    }
    case portable::ControlKind::Edit: {
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(entry), control.text);
        gtk_entry_set_has_frame(GTK_ENTRY(entry), (control.style & portable::style::WS_BORDER) != 0 ? TRUE : FALSE);
        // Enter in the field presses the default button.
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
        g_signal_connect_data(entry, "insert-text", G_CALLBACK(OnInsertText), new ControlSignal { &window, control.id },
            DeleteSignal, static_cast<GConnectFlags>(0));
        return entry;
    }
    case portable::ControlKind::StaticText:
    default: {
        GtkWidget* label = gtk_label_new(control.text);
        gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        // Chinese text has no spaces to break at: lines break between characters too.
        gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
        return label;
    }
    }
}

bool IsTabStop(const DialogWindow::Control& control)
{
    return (control.style & portable::style::WS_TABSTOP) != 0 && control.widget != nullptr
        && gtk_widget_get_sensitive(control.widget);
}

} // namespace

namespace gtk_backend {

GtkWidget* BuildControls(DialogWindow& window, const portable::DialogTemplate& description)
{
    InstallDialogStyle();
    gtk_style_context_add_class(gtk_widget_get_style_context(window.window), kDialogStyleClass);
    // A GtkLayout places its children at fixed positions with the size each asks for at
    // its given width, and, unlike GtkFixed, asks for no more room than it is given: a
    // wrapped text would otherwise ask for the height it needs on one character's width.
    GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
    window.controls.reserve(description.controls.size());
    for (const portable::ControlTemplate& control : description.controls) {
        GtkWidget* widget = MakeWidget(window, control);
        gtk_widget_set_size_request(widget, HorizontalPixels(control.width), VerticalPixels(control.height));
        gtk_layout_put(GTK_LAYOUT(layout), widget, HorizontalPixels(control.x), VerticalPixels(control.y));
        window.controls.push_back({ control.id, control.kind, control.style, widget });
    }
    return layout;
}

void SetDefaultButton(DialogWindow& window)
{
    for (const DialogWindow::Control& control : window.controls) {
        if (control.kind == portable::ControlKind::DefaultPushButton) {
            gtk_window_set_default(GTK_WINDOW(window.window), control.widget);
            return;
        }
    }
}

void FocusFirstTabStop(DialogWindow& window)
{
    for (const DialogWindow::Control& control : window.controls) {
        if (IsTabStop(control)) {
            gtk_widget_grab_focus(control.widget);
            return;
        }
    }
}

bool MoveFocus(DialogWindow& window, bool backwards)
{
    std::vector<GtkWidget*> stops;
    for (const DialogWindow::Control& control : window.controls) {
        if (IsTabStop(control))
            stops.push_back(control.widget);
    }
    if (stops.empty())
        return false;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window.window));
    auto current = std::find(stops.begin(), stops.end(), focus);
    size_t index = 0;
    if (current != stops.end()) {
        size_t at = static_cast<size_t>(current - stops.begin());
        index = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    }
    gtk_widget_grab_focus(stops[index]);
    return true;
}

int ControlIdOf(DialogWindow& window, GtkWidget* widget)
{
    for (const DialogWindow::Control& control : window.controls) {
        if (control.widget == widget)
            return control.id;
    }
    return 0;
}

} // namespace gtk_backend

win::LRESULT CDialog::SendDlgItemMessage(int controlId, win::UINT message, win::WPARAM wParam, win::LPARAM)
{
    DialogWindow::Control* control = m_window != nullptr ? m_window->FindControl(controlId) : nullptr;
    if (control == nullptr || control->kind != portable::ControlKind::Edit)
        return 0;
    // A limit of 0 means the largest the field can hold.
    if (message == win::EM_LIMITTEXT)
        control->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
    return 0;
}

int CDialog::GetDlgItemText(int controlId, char16_t* buffer, int maxCount) const
{
    if (buffer == nullptr || maxCount <= 0)
        return 0;
    DialogWindow::Control* control = m_window != nullptr ? m_window->FindControl(controlId) : nullptr;
    const char* text = nullptr;
    if (control != nullptr) {
        switch (control->kind) {
        case portable::ControlKind::Edit:
            text = gtk_entry_get_text(GTK_ENTRY(control->widget));
            break;
        case portable::ControlKind::DefaultPushButton:
            text = gtk_button_get_label(GTK_BUTTON(control->widget));
            break;
        case portable::ControlKind::StaticText:
            text = gtk_label_get_text(GTK_LABEL(control->widget));
            break;
        }
    }
    std::u16string units = portable::FromUtf8(text != nullptr ? text : "");
    size_t count = std::min(units.size(), static_cast<size_t>(maxCount - 1));
    units.copy(buffer, count);
    buffer[count] = u'\0';
    return static_cast<int>(count);
}
