// The page's program: speaks the page's language, runs the one application object's
// InitInstance, whose modal loops sleep between the page's events (Asyncify), so that this
// call returns only when the game window has closed; the page then says that the game has
// ended.
#include "ui/platform/afx.h"
#include "ui/platform/web/page.h"
#include "ui/platform/web/web_backend.h"

int main()
{
    web_backend::UsePageLanguage();
    // The rules engine keeps its default tick source, a monotonic millisecond counter.
    if (CWinApp* application = AfxGetApp())
        application->InitInstance();
    kolvane_page_ended();
    return 0;
}
