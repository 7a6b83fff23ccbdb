// The page's program: speaks the page's language, tells the page which parts of the game
// window's picture it may arrange for a narrow screen, then runs the one application
// object's InitInstance, whose modal loops sleep between the page's events (Asyncify), so
// that this call returns only when the game window has closed; the page then says that the
// game has ended.
#include "res/resource.h"
#include "ui/layout.h"
#include "ui/platform/afx.h"
#include "ui/platform/web/page.h"
#include "ui/platform/web/web_backend.h"

namespace {

void ArrangePart(web_backend::PagePartKind kind, const CRect& area, int32_t unit = 0)
{
    kolvane_arrange_part(IDD_MAIN, static_cast<int32_t>(kind), area.left, area.top, area.right, area.bottom, unit);
}

void ArrangeLine(const CPoint& position)
{
    ArrangePart(web_backend::PagePartKind::Line, CRect { position.x, position.y, position.x, position.y });
}

// The three lines above the board, read first, and the three buttons below it. The board
// keeps its frame, and each cell a whole number of device pixels.
void DescribeGameWindow()
{
    ArrangeLine(kRecordLinePosition);
    ArrangeLine(kScoreLinePosition);
    ArrangeLine(kLevelLinePosition);
    ArrangePart(web_backend::PagePartKind::Board, kBoardFrame, kCellPixels);
    ArrangePart(web_backend::PagePartKind::Button, kReplayArea);
    ArrangePart(web_backend::PagePartKind::Button, kExitArea);
    ArrangePart(web_backend::PagePartKind::Button, kAboutArea);
}

} // namespace

int main()
{
    web_backend::UsePageLanguage();
    DescribeGameWindow();
    // The rules engine keeps its default tick source, a monotonic millisecond counter.
    if (CWinApp* application = AfxGetApp())
        application->InitInstance();
    kolvane_page_ended();
    return 0;
}
