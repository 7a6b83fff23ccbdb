// Paint: a window's client area is a software surface that the game draws on through
// window and paint device contexts; the canvas's draw handler copies it to the screen in
// one piece. An expose asks the dialog to paint itself (WM_PAINT); a frame the game has
// already composed is only copied. On a high-density screen (a window scale of 2 or more)
// the copy enlarges the pixels by whole device pixels and draws the texts again at the
// screen's resolution.
#include "ui/platform/drawing/cairo_target.h"
#include "ui/platform/drawing/scaled_paint.h"
#include "ui/platform/gtk/gtk_backend.h"

namespace gtk_backend {

namespace {

gboolean OnDraw(GtkWidget*, cairo_t* context, gpointer data)
{
    auto* native = static_cast<NativeWindow*>(data);
    DialogWindow* window = portable::FindWindow(native->serial);
    if (window == nullptr)
        return FALSE;
    GtkToolkit& toolkit = Toolkit();
    if (!native->framePending && !window->ended) {
        NativeWindow* outer = toolkit.m_drawingWindow;
        toolkit.m_drawingWindow = native;
        portable::SendPaint(*window);
        toolkit.m_drawingWindow = outer;
    }
    native->framePending = false;

    // The scale is read from the context at every draw, so that a window moved to a
    // screen of another density is drawn at the new one. A scale that is not a whole
    // number of device pixels (which GTK does not make itself) is left to cairo's
    // smoothing below: a softer picture, never a wrong one.
    const int32_t scale = portable::WholeDeviceScale(context);
    if (scale >= 2) {
        portable::PaintScaled(context, window->client, scale);
        return TRUE;
    }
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

void ConnectCanvasPaint(NativeWindow& native)
{
    g_signal_connect(native.canvas, "draw", G_CALLBACK(OnDraw), &native);
}

// What was drawn through a window or paint context shows at the next draw; a draw handler
// that is running copies it itself.
void GtkToolkit::ShowFrame(DialogWindow& window)
{
    NativeWindow* native = Native(window.serial);
    if (native == nullptr || native == m_drawingWindow || native->canvas == nullptr)
        return;
    native->framePending = true;
    gtk_widget_queue_draw(native->canvas);
}

// The icon of a window as GTK takes it; the pixbuf stays in the cache until the last
// window has gone.
GdkPixbuf* GtkToolkit::PixbufOfIcon(win::HICON icon)
{
    if (icon == nullptr)
        return nullptr;
    auto found = m_iconPixbufs.find(icon);
    if (found != m_iconPixbufs.end())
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
    m_iconPixbufs.emplace(icon, pixbuf);
    return pixbuf;
}

} // namespace gtk_backend
