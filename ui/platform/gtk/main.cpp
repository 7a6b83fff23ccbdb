// The Linux program's entry point: opens the display, then runs the one application
// object's InitInstance, which returns when the game window has closed.
#include <cstdio>

#include "ui/platform/gtk/gtk_backend.h"

int main(int argc, char* argv[])
{
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("kolvane: cannot open a display (is DISPLAY set?)\n", stderr);
        return 1;
    }
    // The rules engine keeps its default tick source, a monotonic millisecond counter.
    CWinApp* application = AfxGetApp();
    if (application == nullptr)
        return 1;
    application->InitInstance();
    return 0;
}
