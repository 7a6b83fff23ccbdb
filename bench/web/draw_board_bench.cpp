// DrawBoard in the browser: the game window of the page with a full board, drawn again and
// again, timed with the page's clock; the same boards as bench/ui_bench.cpp, so that the
// two can be set side by side (tests/web/figures.js does). Prints one line per case:
// "bench NAME ITERATIONS MICROSECONDS-PER-FRAME".
#include <emscripten.h>

#include <cstdio>

#include "engine/engine.h"
#include "res/texts.h"
#include "ui/format.h"
#include "ui/kolvane_app.h"
#include "ui/kolvane_dlg.h"
#include "ui/platform/web/page.h"

namespace {

uint32_t StoppedClock()
{
    return 0;
}

// Draws for at least a second, after a few frames to warm up.
double MicrosecondsPerFrame(CKolvaneDlg& window, int* iterations)
{
    for (int warm = 0; warm < 20; ++warm)
        window.DrawBoard();
    int count = 0;
    const double started = emscripten_get_now();
    double elapsed = 0;
    do {
        for (int batch = 0; batch < 50; ++batch)
            window.DrawBoard();
        count += 50;
        elapsed = emscripten_get_now() - started;
    } while (elapsed < 1000.0);
    *iterations = count;
    return elapsed * 1000.0 / count;
}

// The game window with a full board and a record shown; it times its frames as soon as it
// is set up, then closes.
class BenchWindow : public CKolvaneDlg {
public:
    win::BOOL OnInitDialog() override
    {
        CKolvaneDlg::OnInitDialog();
        for (int32_t i = 0; i < kCellCount; ++i)
            m_game.m_board[i] = 1 + (i * 3 + i / 10) % 7;
        m_game.m_selected = 1;
        m_hoverX = 4;
        m_hoverY = 5;
        m_game.m_score = 123456;
        CopyBounded(m_topUser.userName, kNameUnits, u"小明");
        m_topUser.score = 987654;
        for (const auto& [name, photos] :
            { std::pair { "DrawBoardFullOfBalls", 0 }, std::pair { "DrawBoardFullOfPictures", 1 } }) {
            m_photoMode = photos;
            int iterations = 0;
            const double microseconds = MicrosecondsPerFrame(*this, &iterations);
            std::printf("bench %s %d %.1f\n", name, iterations, microseconds);
        }
        EndDialog(win::IDOK);
        return win::TRUE;
    }
};

} // namespace

int main()
{
    SetTickSource(StoppedClock);
    {
        BenchWindow window;
        theApp.m_pMainWnd = &window;
        window.DoModal();
        theApp.m_pMainWnd = nullptr;
    }
    std::printf("bench done\n");
    kolvane_page_ended();
    return 0;
}
