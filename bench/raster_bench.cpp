// The software raster's costs per frame: one TextOut of the record line, and the sprite
// blits of a full board (100 cells, each a MERGEPAINT of the mask and an SRCAND of the
// ball) onto a window-sized surface.
#include <benchmark/benchmark.h>

#include "res/resource.h"
#include "ui/platform/afx.h"
#include "ui/platform/drawing/drawing.h"

namespace {

constexpr int32_t kWidth = 630;
constexpr int32_t kHeight = 520;

// A window-sized surface with a context on it, released as a backend releases it.
struct Window {
    portable::Surface surface { kWidth, kHeight, 0x0033CC };
    CDC dc;

    Window() { dc.m_hDC = portable::CreateSurfaceDC(&surface); }
    ~Window()
    {
        portable::DeleteSurfaceDC(dc.m_hDC);
        dc.m_hDC = nullptr;
    }
};

void RecordLineTextOut(benchmark::State& state)
{
    Window window;
    window.dc.SetBkColor(win::RGB(204, 204, 254));
    const std::u16string line = u"笑林匹克记录保存者：小明,分数：123。党看好你能打破这个记录，加油哦！";
    for (auto _ : state) {
        window.dc.TextOut(30, 20, line);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RecordLineTextOut);

void BoardOfBallBlits(benchmark::State& state)
{
    Window window;
    CBitmap mask;
    CBitmap balls;
    CDC maskDc;
    CDC ballsDc;
    if (!mask.LoadBitmap(IDB_BALLMASK) || !balls.LoadBitmap(IDB_BALLS) || !maskDc.CreateCompatibleDC(&window.dc)
        || !ballsDc.CreateCompatibleDC(&window.dc)) {
        state.SkipWithError("the sprites did not load");
        return;
    }
    maskDc.SelectObject(&mask);
    ballsDc.SelectObject(&balls);
    for (auto _ : state) {
        for (int32_t cell = 0; cell < 100; ++cell) {
            const int32_t x = 40 + 40 * (cell % 10);
            const int32_t y = 60 + 40 * (cell / 10);
            window.dc.BitBlt(x, y, 40, 40, &maskDc, 0, 0, win::MERGEPAINT);
            window.dc.BitBlt(x, y, 40, 40, &ballsDc, (cell % 7) * 40, 0, win::SRCAND);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BoardOfBallBlits);

} // namespace

BENCHMARK_MAIN();
