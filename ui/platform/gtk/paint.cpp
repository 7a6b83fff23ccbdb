// Paint: a window's client area is a software surface that the game draws on through
// window and paint device contexts; the canvas's draw handler copies it to the screen in
// one piece. An expose asks the dialog to paint itself (WM_PAINT); a frame the game has
// already composed is only copied.
#include <map>

#include "ui/platform/gtk/gtk_backend.h"
#include "ui/platform/portable/cairo_target.h"

namespace {

// The window whose draw handler is running: what it draws is copied by that handler,
// so its window contexts queue no further draw.
DialogWindow* g_drawingWindow = nullptr;

void QueueFrame(DialogWindow& window)
{
    if (&window == g_drawingWindow || window.canvas == nullptr)
        return;
    window.framePending = true;
    gtk_widget_queue_draw(window.canvas);
}

gboolean OnDraw(GtkWidget*, cairo_t* context, gpointer data)
{
    auto* window = static_cast<DialogWindow*>(data);
    if (!window->framePending && !window->ended) {
        DialogWindow* outer = g_drawingWindow;
        g_drawingWindow = window;
        gtk_backend::Deliver(window, 0x000F /* WM_PAINT */, 0, 0, [window] { window->dialog->OnPaint(); });
        g_drawingWindow = outer;
    }
    window->framePending = false;

    cairo_surface_t* image = portable::WrapSurface(window->client);
    if (image != nullptr) {
        cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(context, image, 0, 0);
        cairo_paint(context);
        cairo_surface_destroy(image);
    }
    return TRUE;
}

} // namespace

namespace gtk_backend {

void ConnectCanvasPaint(DialogWindow& window)
{
    g_signal_connect(window.canvas, "draw", G_CALLBACK(OnDraw), &window);
}

GdkPixbuf* PixbufOfIcon(win::HICON icon)
{
    static std::map<win::HICON, GdkPixbuf*> cache;
    if (icon == nullptr)
        return nullptr;
    auto found = cache.find(icon);
    if (found != cache.end())
        return found->second;
    const portable::IconImage* image = portable::IconImageOf(icon);
    if (image == nullptr || image->width <= 0 || image->height <= 0)
        return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image->width, image->height);
    guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    // 0xAARRGGBB with straight alpha, as the pixbuf keeps it: R, G, B, A bytes.
    for (int32_t y = 0; y < image->height; ++y) {
        guchar* pixel = rows + static_cast<ptrdiff_t>(y) * stride;
        for (int32_t x = 0; x < image->width; ++x) {
            uint32_t value
                = image->pixels[static_cast<size_t>(y) * static_cast<size_t>(image->width) + static_cast<size_t>(x)];
            *pixel++ = static_cast<guchar>(value >> 16);
            *pixel++ = static_cast<guchar>(value >> 8);
            *pixel++ = static_cast<guchar>(value);
            *pixel++ = static_cast<guchar>(value >> 24);
        }
    }
    cache.emplace(icon, pixbuf);
    return pixbuf;
}

} // namespace gtk_backend

CDC* CDialog::GetDC()
{
    if (m_window == nullptr)
        return nullptr;
    return portable::NewWindowDC(&m_window->client);
}

int CDialog::ReleaseDC(CDC* dc)
{
    if (dc == nullptr)
        return 0;
    portable::DeleteWindowDC(dc);
    // What was drawn through a window context is what the window shows next.
    if (m_window != nullptr)
        QueueFrame(*m_window);
    return 1;
}

CPaintDC::CPaintDC(CDialog* window)
    : m_window(window)
{
    if (window != nullptr && window->m_window != nullptr)
        m_hDC = portable::CreateSurfaceDC(&window->m_window->client);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC != nullptr)
        portable::DeleteSurfaceDC(m_hDC);
    m_hDC = nullptr;
    // A paint cycle outside the draw handler shows at the next draw.
    if (m_window != nullptr && m_window->m_window != nullptr)
        QueueFrame(*m_window->m_window);
}
