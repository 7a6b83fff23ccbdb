// The contract's dialog as a GTK window: creation from its template, the nested modal
// loop of DoModal with its owner disabled, EndDialog, and the window calls on size,
// placement, state and icons.
#include <algorithm>

#include "ui/platform/gtk/gtk_backend.h"

using gtk_backend::Deliver;
using gtk_backend::OpenWindows;

namespace {

// The frame that Windows puts around a dialog's client area: a 3-pixel border and a
// 23-pixel caption. The window rectangle is reported with it, as the game expects.
constexpr int32_t kBorder = 3;
constexpr int32_t kCaption = 23;
constexpr uint32_t kDialogFace = 0x00F0F0F0;
// What a minimised window's icon is drawn over.
constexpr win::COLORREF kDesktopColour = win::RGB(58, 110, 165);

uint64_t g_nextSerial = 1;

void SetClientSize(DialogWindow& window, int32_t outerWidth, int32_t outerHeight)
{
    window.outerWidth = outerWidth;
    window.outerHeight = outerHeight;
    int32_t clientWidth = std::max(0, outerWidth - 2 * kBorder);
    int32_t clientHeight = std::max(0, outerHeight - 2 * kBorder - kCaption);
    if (clientWidth != window.client.width || clientHeight != window.client.height)
        window.client = portable::Surface(clientWidth, clientHeight, kDialogFace);
    gtk_widget_set_size_request(window.content, clientWidth, clientHeight);
}

// A dialog without a parent is owned by the application's main window while that is open.
DialogWindow* OwnerFor(const CDialog& dialog)
{
    if (dialog.m_parent != nullptr && dialog.m_parent->m_window != nullptr)
        return dialog.m_parent->m_window;
    CWinApp* application = AfxGetApp();
    if (application != nullptr && application->m_pMainWnd != nullptr && application->m_pMainWnd != &dialog
        && application->m_pMainWnd->m_window != nullptr && !application->m_pMainWnd->m_window->ended)
        return application->m_pMainWnd->m_window;
    return nullptr;
}

DialogWindow* CreateWindowFor(CDialog& dialog)
{
    const portable::DialogTemplate* description = portable::FindDialogTemplate(dialog.m_templateId);
    if (description == nullptr)
        return nullptr;
    auto* window = new DialogWindow;
    window->serial = g_nextSerial++;
    window->dialog = &dialog;
    window->templateId = description->id;
    window->owner = OwnerFor(dialog);

    GtkWindow* top = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    window->window = GTK_WIDGET(top);
    gtk_window_set_title(top, description->caption);
    gtk_window_set_resizable(top, FALSE);
    if (window->owner != nullptr) {
        gtk_window_set_transient_for(top, GTK_WINDOW(window->owner->window));
        gtk_window_set_modal(top, TRUE);
        gtk_window_set_type_hint(top, GDK_WINDOW_TYPE_HINT_DIALOG);
        gtk_window_set_position(top, GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
        gtk_window_set_position(top, GTK_WIN_POS_CENTER);
    }

    if (description->controls.empty()) {
        window->canvas = gtk_drawing_area_new();
        window->content = window->canvas;
        gtk_backend::ConnectCanvasPaint(*window);
        gtk_backend::ConnectCanvasInput(*window);
    } else {
        window->content = gtk_backend::BuildControls(*window, *description);
    }
    gtk_container_add(GTK_CONTAINER(top), window->content);
    gtk_backend::SetDefaultButton(*window);
    gtk_backend::ConnectWindowInput(*window);

    SetClientSize(*window, gtk_backend::HorizontalPixels(description->width) + 2 * kBorder,
        gtk_backend::VerticalPixels(description->height) + 2 * kBorder + kCaption);
    return window;
}

} // namespace

DialogWindow::Control* DialogWindow::FindControl(int id)
{
    for (Control& control : controls) {
        if (control.id == id)
            return &control;
    }
    return nullptr;
}

namespace gtk_backend {

std::vector<DialogWindow*>& OpenWindows()
{
    static std::vector<DialogWindow*> windows;
    return windows;
}

DialogWindow* FindOpenWindow(uint64_t serial)
{
    for (DialogWindow* window : OpenWindows()) {
        if (window->serial == serial)
            return window;
    }
    return nullptr;
}

void Deliver(DialogWindow* window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
    const std::function<void()>& handler)
{
    if (window == nullptr || window->ended)
        return;
    win::MSG msg { reinterpret_cast<win::HWND>(window), message, wParam, lParam };
    for (DialogWindow* receiver = window; receiver != nullptr; receiver = receiver->owner) {
        if (!receiver->ended && receiver->dialog->PreTranslateMessage(&msg) != kWinFalse)
            return;
    }
    if (!window->ended)
        handler();
}

bool SetEnabled(DialogWindow* window, bool enabled)
{
    if (window == nullptr)
        return false;
    bool wasEnabled = window->enabled;
    window->enabled = enabled;
    gtk_widget_set_sensitive(window->window, enabled ? TRUE : FALSE);
    return wasEnabled;
}

} // namespace gtk_backend

CDialog::~CDialog() = default;

intptr_t CDialog::DoModal()
{
    DialogWindow* window = CreateWindowFor(*this);
    if (window == nullptr)
        return -1;
    m_window = window;
    OpenWindows().push_back(window);
    bool ownerWasEnabled = gtk_backend::SetEnabled(window->owner, false);

    // The window and its controls exist; it shows once it is set up.
    if (OnInitDialog() != kWinFalse)
        gtk_backend::FocusFirstTabStop(*window);
    if (!window->ended) {
        gtk_widget_show_all(window->window);
        window->loop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(window->loop);
        g_main_loop_unref(window->loop);
        window->loop = nullptr;
    }

    intptr_t result = window->result;
    gtk_backend::RemoveTimers(*window);
    gtk_backend::ReleaseHotKeys(*window);
    // The owner comes back before this window goes, so that it takes the focus again.
    if (ownerWasEnabled) {
        gtk_backend::SetEnabled(window->owner, true);
        gtk_window_present(GTK_WINDOW(window->owner->window));
    }
    gtk_widget_destroy(window->window);
    std::vector<DialogWindow*>& open = OpenWindows();
    open.erase(std::find(open.begin(), open.end(), window));
    m_window = nullptr;
    delete window;
    return result;
}

void CDialog::EndDialog(intptr_t result)
{
    if (m_window == nullptr)
        return;
    m_window->result = result;
    if (m_window->ended)
        return;
    // The window takes no more messages: its timers and hot keys go at once, so that a
    // walk abandoned with the window never ticks again.
    m_window->ended = true;
    gtk_backend::RemoveTimers(*m_window);
    gtk_backend::ReleaseHotKeys(*m_window);
    if (m_window->loop != nullptr)
        g_main_loop_quit(m_window->loop);
}

win::BOOL CDialog::SetWindowPos(const CDialog*, int32_t x, int32_t y, int32_t width, int32_t height, win::UINT flags)
{
    if (m_window == nullptr)
        return kWinFalse;
    if ((flags & win::SWP_NOMOVE) == 0)
        gtk_window_move(GTK_WINDOW(m_window->window), x, y);
    if ((flags & win::SWP_NOSIZE) == 0)
        SetClientSize(*m_window, width, height);
    return kWinTrue;
}

void CDialog::GetWindowRect(CRect* rect) const
{
    if (m_window == nullptr) {
        *rect = CRect {};
        return;
    }
    int x = 0;
    int y = 0;
    if (gtk_widget_get_realized(m_window->window))
        gtk_window_get_position(GTK_WINDOW(m_window->window), &x, &y);
    *rect = CRect { x, y, x + m_window->outerWidth, y + m_window->outerHeight };
}

void CDialog::GetClientRect(CRect* rect) const
{
    *rect = m_window != nullptr ? CRect { 0, 0, m_window->client.width, m_window->client.height } : CRect {};
}

win::BOOL CDialog::IsIconic() const
{
    if (m_window == nullptr)
        return kWinFalse;
    GdkWindow* surface = gtk_widget_get_window(m_window->window);
    if (surface == nullptr)
        return kWinFalse;
    return (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) != 0 ? kWinTrue : kWinFalse;
}

win::HICON CDialog::SetIcon(win::HICON icon, win::BOOL bigIcon)
{
    return reinterpret_cast<win::HICON>(SendMessage(
        win::WM_SETICON, bigIcon != kWinFalse ? win::ICON_BIG : win::ICON_SMALL, reinterpret_cast<win::LPARAM>(icon)));
}

win::LRESULT CDialog::SendMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    if (m_window == nullptr)
        return 0;
    if (message == win::WM_SETICON) {
        win::HICON& slot = wParam == win::ICON_BIG ? m_window->bigIcon : m_window->smallIcon;
        win::HICON previous = slot;
        slot = reinterpret_cast<win::HICON>(lParam);
        // GTK takes a list of sizes and lets the desktop choose; the big icon comes first.
        GList* icons = nullptr;
        for (win::HICON icon : { m_window->bigIcon, m_window->smallIcon }) {
            GdkPixbuf* pixbuf = gtk_backend::PixbufOfIcon(icon);
            if (pixbuf != nullptr && g_list_find(icons, pixbuf) == nullptr)
                icons = g_list_append(icons, pixbuf);
        }
        gtk_window_set_icon_list(GTK_WINDOW(m_window->window), icons);
        g_list_free(icons);
        return reinterpret_cast<win::LRESULT>(previous);
    }
    if (message == win::WM_ICONERASEBKGND) {
        // The default handling paints the desktop behind a minimised window's icon.
        CDC eraser;
        eraser.m_hDC = reinterpret_cast<win::HDC>(wParam);
        eraser.FillSolidRect(0, 0, m_window->client.width, m_window->client.height, kDesktopColour);
        eraser.m_hDC = nullptr;
        return 1;
    }
    return 0;
}

win::HWND CDialog::GetSafeHwnd() const
{
    return reinterpret_cast<win::HWND>(m_window);
}
