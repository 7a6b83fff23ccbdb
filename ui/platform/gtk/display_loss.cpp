// A lost display ends the program with one clear line on standard error and status 1.
// GDK ends the process itself when its Wayland connection breaks, after a message of its
// own; Xlib calls an I/O error handler that must not return.
#include "ui/platform/gtk/display_loss.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "ui/platform/gtk/gtk_backend.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

// The messages GDK gives just before it ends the process for a broken connection.
constexpr const char* kLostConnectionMessages[] = {
    "dispatching to Wayland display",
    "Error reading events from display",
    "Error flushing display",
    "Lost connection to Wayland compositor",
};

bool IsLostConnection(const char* domain, const char* message)
{
    if (domain == nullptr || message == nullptr || std::strcmp(domain, "Gdk") != 0)
        return false;
    for (const char* known : kLostConnectionMessages) {
        if (std::strstr(message, known) != nullptr)
            return true;
    }
    return false;
}

GLogWriterOutput WriteLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    const char* domain = nullptr;
    const char* message = nullptr;
    for (gsize index = 0; index < count; ++index) {
        if (std::strcmp(fields[index].key, "GLIB_DOMAIN") == 0)
            domain = static_cast<const char*>(fields[index].value);
        else if (std::strcmp(fields[index].key, "MESSAGE") == 0)
            message = static_cast<const char*>(fields[index].value);
    }
    if (IsLostConnection(domain, message)) {
        std::fprintf(stderr, "kolvane: lost the connection to the display (%s)\n", message);
        std::fflush(stderr);
        // GDK ends the process right after this message; ending it here is the same.
        _exit(1);
    }
    return g_log_writer_default(level, fields, count, data);
}

int OnLostX11Connection(Display* display)
{
    std::fprintf(stderr, "kolvane: lost the connection to the display %s\n", DisplayString(display));
    std::fflush(stderr);
    _exit(1);
}

} // namespace

namespace gtk_backend {

void ReportDisplayLossInOneLine()
{
    g_log_set_writer_func(WriteLog, nullptr, nullptr);
}

void EndOnLostX11Connection()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display != nullptr && GDK_IS_X11_DISPLAY(display))
        XSetIOErrorHandler(OnLostX11Connection);
}

} // namespace gtk_backend
