// The Linux program's entry point: opens the display, chooses the program's language, then
// runs the one application object's InitInstance, which returns when the game window has
// closed. A display that cannot be opened, or that goes away while the game runs (the X
// server ends, the Wayland compositor quits), ends the program with one line on standard
// error and status 1.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "ui/platform/gtk/display_loss.h"
#include "ui/platform/gtk/gtk_backend.h"
#include "ui/platform/language/catalog.h"
#include "ui/platform/language/language.h"

namespace {

std::string DisplayNames()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    const bool hasWayland = wayland != nullptr && *wayland != '\0';
    const bool hasX11 = x11 != nullptr && *x11 != '\0';
    if (!hasWayland && !hasX11)
        return "neither WAYLAND_DISPLAY nor DISPLAY is set";
    std::string names;
    if (hasWayland)
        names = std::string("WAYLAND_DISPLAY=") + wayland;
    if (hasX11)
        names += (names.empty() ? "" : ", ") + std::string("DISPLAY=") + x11;
    return "none answers at " + names;
}

// GTK takes GDK_SCALE as a whole number of device pixels to a pixel and trusts it: a
// negative or huge value gives a broken window. Any value but a whole number from 1 to
// kLargestScale is dropped, with one line saying so, and the desktop's scale is used.
constexpr long kLargestScale = 8;

void DropUnusableScale()
{
    const char* value = std::getenv("GDK_SCALE");
    if (value == nullptr)
        return;
    char* end = nullptr;
    const long scale = std::strtol(value, &end, 10);
    if (*value != '\0' && *end == '\0' && scale >= 1 && scale <= kLargestScale)
        return;
    std::fprintf(stderr, "kolvane: GDK_SCALE=%s is not a whole number from 1 to %ld; the desktop's scale is used\n",
        value, kLargestScale);
    unsetenv("GDK_SCALE");
}

// The compiled catalogs are found beside the program: in share/locale of the build folder,
// where the program is built, or in share/locale of the prefix it is installed in (the
// program in bin/ or games/).
std::vector<std::string> CatalogFolders()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    std::string folder(path, static_cast<size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    return { folder + "share/locale", folder + "../share/locale" };
}

// The language that gettext's rules give: LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
void UsePlayersLanguage()
{
    const std::vector<std::string> folders = CatalogFolders();
    const std::vector<std::string> preferences
        = portable::PosixLanguagePreferences([](const char* name) { return std::getenv(name); });
    portable::UseCatalogsIn(folders, preferences);
}

} // namespace

int main(int argc, char* argv[])
{
    gtk_backend::ReportDisplayLossInOneLine();
    DropUnusableScale();
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "kolvane: cannot open a display (%s)\n", DisplayNames().c_str());
        return 1;
    }
    gtk_backend::EndOnLostX11Connection();
    UsePlayersLanguage();
    // The rules engine keeps its default tick source, a monotonic millisecond counter.
    CWinApp* application = AfxGetApp();
    if (application == nullptr)
        return 1;
    application->InitInstance();
    return 0;
}
