// The controls of a dialog template as GTK widgets at their template positions: push
// buttons that report their clicks, edit fields that keep to their limit in UTF-16 units and
// report their text, wrapped static texts; and the focus as the player moves it.
#include <cstring>
#include <string>

#include "ui/platform/gtk/gtk_backend.h"
#include "ui/platform/unicode/utf.h"

namespace gtk_backend {

namespace {

void OnButtonClicked(GtkButton* button, gpointer data)
{
    auto* native = static_cast<NativeWindow*>(data);
    DialogWindow* window = ModelWindow(native);
    if (window != nullptr)
        portable::SendButtonClick(*window, native->ControlIdOf(GTK_WIDGET(button)));
}

// An edit field takes what fits under its limit in UTF-16 units, whole characters only, and
// no more, whether typed, pasted or committed by an input method; GtkEntry's own limit
// counts characters, which differ for characters beyond the Basic Multilingual Plane.
void OnInsertText(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer data)
{
    auto* native = static_cast<NativeWindow*>(data);
    DialogWindow* window = ModelWindow(native);
    const portable::ControlState* control
        = window != nullptr ? window->FindControl(native->ControlIdOf(GTK_WIDGET(editable))) : nullptr;
    if (control == nullptr)
        return;
    size_t current = portable::FromUtf8(gtk_entry_get_text(GTK_ENTRY(editable))).size();
    std::u16string inserted
        = portable::FromUtf8(std::string_view(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length)));
    std::u16string_view accepted = portable::AcceptedText(*control, current, inserted);
    if (accepted.size() == inserted.size())
        return;

    g_signal_stop_emission_by_name(editable, "insert-text");
    if (accepted.empty()) {
        gtk_widget_error_bell(GTK_WIDGET(editable));
        return;
    }
    std::string fitting = portable::ToUtf8(accepted);
    g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), data);
    gtk_editable_insert_text(editable, fitting.c_str(), static_cast<gint>(fitting.size()), position);
    g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), data);
}

void OnEditChanged(GtkEditable* editable, gpointer data)
{
    auto* native = static_cast<NativeWindow*>(data);
    if (DialogWindow* window = ModelWindow(native))
        portable::ControlTextChanged(*window, native->ControlIdOf(GTK_WIDGET(editable)),
            portable::FromUtf8(gtk_entry_get_text(GTK_ENTRY(editable))));
}

// Enter in the field (after the input method had its say) is the dialog's Enter.
void OnEditActivate(GtkEntry*, gpointer data)
{
    if (DialogWindow* window = ModelWindow(static_cast<NativeWindow*>(data)))
        portable::SendKey(*window, portable::DialogKey::Enter);
}

gboolean OnFocusIn(GtkWidget* widget, GdkEvent*, gpointer data)
{
    auto* native = static_cast<NativeWindow*>(data);
    if (DialogWindow* window = ModelWindow(native))
        portable::ControlFocused(*window, native->ControlIdOf(widget));
    return FALSE;
}

GtkWidget* MakeWidget(NativeWindow& native, const portable::ControlState& control)
{
    std::string text = portable::ToUtf8(control.text);
    switch (control.kind) {
    case portable::ControlKind::DefaultPushButton: {
        GtkWidget* button = gtk_button_new_with_label(text.c_str());
        gtk_widget_set_can_default(button, TRUE);
        g_signal_connect(button, "clicked", G_CALLBACK(OnButtonClicked), &native);
        g_signal_connect(button, "focus-in-event", G_CALLBACK(OnFocusIn), &native);
        return button;
    }
    case portable::ControlKind::Edit: {
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
        gtk_entry_set_has_frame(GTK_ENTRY(entry), (control.style & portable::style::WS_BORDER) != 0 ? TRUE : FALSE);
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
        g_signal_connect(entry, "insert-text", G_CALLBACK(OnInsertText), &native);
        g_signal_connect(entry, "changed", G_CALLBACK(OnEditChanged), &native);
        g_signal_connect(entry, "activate", G_CALLBACK(OnEditActivate), &native);
        g_signal_connect(entry, "focus-in-event", G_CALLBACK(OnFocusIn), &native);
        return entry;
    }
    case portable::ControlKind::StaticText:
    default: {
        GtkWidget* label = gtk_label_new(text.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        // Chinese text has no spaces to break at: lines break between characters too.
        gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
        return label;
    }
    }
}

} // namespace

GtkWidget* BuildControls(NativeWindow& native, const DialogWindow& window)
{
    // A GtkLayout places its children at fixed positions with the size each asks for at
    // its given width, and, unlike GtkFixed, asks for no more room than it is given: a
    // wrapped text would otherwise ask for the height it needs on one character's width.
    GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
    native.controls.reserve(window.controls.size());
    for (const portable::ControlState& control : window.controls) {
        GtkWidget* widget = MakeWidget(native, control);
        gtk_widget_set_size_request(widget, control.rect.Width(), control.rect.Height());
        gtk_layout_put(GTK_LAYOUT(layout), widget, control.rect.left, control.rect.top);
        native.controls.emplace_back(control.id, widget);
    }
    return layout;
}

} // namespace gtk_backend
