// A build tool: converts the program's icon (res/kolvane.ico) to the PNG that the desktop
// menu shows, with gdk-pixbuf. Usage: kolvane-icon-png input.ico output.png
#include <cstdio>

#include <gdk-pixbuf/gdk-pixbuf.h>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: kolvane-icon-png input.ico output.png\n", stderr);
        return 2;
    }
    GError* error = nullptr;
    GdkPixbuf* icon = gdk_pixbuf_new_from_file(argv[1], &error);
    if (icon == nullptr) {
        std::fprintf(stderr, "kolvane-icon-png: %s: %s\n", argv[1], error->message);
        g_error_free(error);
        return 1;
    }
    bool saved = gdk_pixbuf_save(icon, argv[2], "png", &error, nullptr) != FALSE;
    if (!saved) {
        std::fprintf(stderr, "kolvane-icon-png: %s: %s\n", argv[2], error->message);
        g_error_free(error);
    }
    g_object_unref(icon);
    return saved ? 0 : 1;
}
