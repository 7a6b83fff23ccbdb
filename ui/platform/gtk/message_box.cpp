// Message boxes as GTK message dialogs: the caption, the text, the buttons and icon the
// flags ask for, labelled in the program's language as Windows labels them in its own, modal
// over the calling window, answering what MessageBoxW answers.
#include <string>
#include <vector>

#include "ui/platform/gtk/gtk_backend.h"
#include "ui/platform/unicode/utf.h"

namespace {

const char* IconNameFor(win::UINT type)
{
    switch (type & win::MB_ICONMASK) {
    case win::MB_ICONHAND:
        return "dialog-error";
    case win::MB_ICONQUESTION:
        return "dialog-question";
    case win::MB_ICONEXCLAMATION:
        return "dialog-warning";
    case win::MB_ICONASTERISK:
        return "dialog-information";
    default:
        return nullptr;
    }
}

GtkMessageType MessageTypeFor(win::UINT type)
{
    switch (type & win::MB_ICONMASK) {
    case win::MB_ICONHAND:
        return GTK_MESSAGE_ERROR;
    case win::MB_ICONQUESTION:
        return GTK_MESSAGE_QUESTION;
    case win::MB_ICONEXCLAMATION:
        return GTK_MESSAGE_WARNING;
    case win::MB_ICONASTERISK:
        return GTK_MESSAGE_INFO;
    default:
        return GTK_MESSAGE_OTHER;
    }
}

struct RunningBox {
    GMainLoop* loop = nullptr;
    win::UINT type = 0;
    int answer = 0;
};

void OnResponse(GtkDialog*, gint response, gpointer data)
{
    auto* box = static_cast<RunningBox*>(data);
    int answer = response;
    // GTK answers Esc and the close button alike, as a delete event.
    if (response == GTK_RESPONSE_DELETE_EVENT)
        answer = portable::MessageBoxDismissAnswer(box->type);
    if (answer <= 0 || box->answer != 0)
        return;
    box->answer = answer;
    g_main_loop_quit(box->loop);
}

// The hot key still counts while a box has the keyboard.
gboolean OnBoxKeyPress(GtkWidget*, GdkEventKey* event, gpointer)
{
    win::UINT modifiers = 0;
    win::UINT virtualKey = 0;
    return gtk_backend::HotKeyOfEvent(event, &modifiers, &virtualKey)
            && portable::HandleFocusedKey(modifiers, virtualKey)
        ? TRUE
        : FALSE;
}

} // namespace

namespace gtk_backend {

int GtkToolkit::RunMessageBox(
    DialogWindow* owner, const portable::MessageBoxRequest& request, portable::ModalScope& modal)
{
    NativeWindow* ownerWindow = owner != nullptr && !owner->ended ? Native(owner->serial) : nullptr;
    std::string message = portable::ToUtf8(request.text);
    std::string title = portable::ToUtf8(request.caption);
    win::UINT type = request.type;

    GtkWidget* dialog = gtk_message_dialog_new(ownerWindow != nullptr ? GTK_WINDOW(ownerWindow->window) : nullptr,
        GTK_DIALOG_MODAL, MessageTypeFor(type), GTK_BUTTONS_NONE, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_position(
        GTK_WINDOW(dialog), ownerWindow != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    if (const char* iconName = IconNameFor(type)) {
        // The image of a message dialog is deprecated in GTK 3, yet it is the only way to
        // show the icon beside the text as Windows does.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GtkWidget* image = gtk_image_new_from_icon_name(iconName, GTK_ICON_SIZE_DIALOG);
        gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), image);
        gtk_widget_show(image);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    std::vector<portable::MessageBoxButton> buttons = portable::MessageBoxButtons(type);
    for (const portable::MessageBoxButton& button : buttons)
        gtk_dialog_add_button(GTK_DIALOG(dialog), button.label, button.answer);
    // The first button is the default and has the focus, so Enter answers it.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.front().answer);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), buttons.front().answer));
    if (portable::MessageBoxDismissAnswer(type) == 0)
        gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);

    RunningBox box;
    box.type = type;
    box.loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &box);
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(OnBoxKeyPress), nullptr);
    // GtkDialog answers a delete event and would then destroy the box; it lives until the
    // run ends.
    g_signal_connect(dialog, "delete-event", G_CALLBACK(gtk_true), nullptr);

    m_messageBoxes.push_back(dialog);
    gtk_widget_show(dialog);
    g_main_loop_run(box.loop);
    g_main_loop_unref(box.loop);
    m_messageBoxes.pop_back();
    // The owner comes back before the box goes, so that it takes the focus again.
    modal.Release();
    gtk_widget_destroy(dialog);
    return box.answer;
}

} // namespace gtk_backend
