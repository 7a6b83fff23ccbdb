// A whole frame of the game window through the headless backend: DrawBoard of a full
// board with balls and with picture tiles, and the text lines alone for their share.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "res/texts.h"
#include "ui/format.h"
#include "ui/kolvane_app.h"
#include "ui/kolvane_dlg.h"
#include "ui/platform/headless/headless.h"
#include "ui/record_line.h"

namespace {

uint32_t StoppedClock()
{
    return 0;
}

// Runs body inside an open game window whose board is full, with a record shown.
void WithFullBoard(int32_t photoMode, const std::function<void(CKolvaneDlg&)>& body)
{
    SetTickSource(StoppedClock);
    headless::ResetDesktop([](const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::abort();
    });
    CKolvaneDlg window;
    theApp.m_pMainWnd = &window;
    for (int32_t i = 0; i < kCellCount; ++i)
        window.m_game.m_board[i] = 1 + (i * 3 + i / 10) % 7;
    window.m_game.m_selected = 1;
    window.m_hoverX = 4;
    window.m_hoverY = 5;
    window.m_photoMode = photoMode;
    window.m_game.m_score = 123456;
    CopyBounded(window.m_topUser.userName, kNameUnits, u"小明");
    window.m_topUser.score = 987654;
    headless::RunModal(window, [&](headless::WindowDriver&) { body(window); });
    theApp.m_pMainWnd = nullptr;
}

void DrawBoardFullOfBalls(benchmark::State& state)
{
    WithFullBoard(0, [&](CKolvaneDlg& window) {
        for (auto _ : state)
            window.DrawBoard();
    });
}
BENCHMARK(DrawBoardFullOfBalls)->Unit(benchmark::kMicrosecond);

void DrawBoardFullOfPictures(benchmark::State& state)
{
    WithFullBoard(1, [&](CKolvaneDlg& window) {
        for (auto _ : state)
            window.DrawBoard();
    });
}
BENCHMARK(DrawBoardFullOfPictures)->Unit(benchmark::kMicrosecond);

// The three lines of a frame, drawn as DrawBoard draws them, on a buffer of the same size.
void TextLinesOfAFrame(benchmark::State& state)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap buffer;
    portable::Surface reference(630, 520);
    CDC referenceDc;
    referenceDc.m_hDC = portable::CreateSurfaceDC(&reference);
    buffer.CreateCompatibleBitmap(&referenceDc, 630, 520);
    win::HGDIOBJ kept = dc.SelectObject(&buffer);
    dc.SetBkColor(win::RGB(204, 204, 254));
    TopUserRecord record {};
    CopyBounded(record.userName, kNameUnits, u"小明");
    record.score = 987654;
    char16_t line[kTextBufferUnits] = {};
    for (auto _ : state) {
        FormatBounded(line, kTextBufferUnits, u"" TEXT_SCORE_LINE, { 123456 });
        dc.TextOut(460, 50, std::u16string(line));
        FormatBounded(line, kTextBufferUnits, u"" TEXT_LEVEL_LINE, { 4 });
        dc.TextOut(460, 90, std::u16string(line));
        // The record line is measured against the client area's width first.
        FormatRecordLineWithin(line, kTextBufferUnits, record, 624 - 30,
            [&dc](std::u16string_view text) { return dc.GetTextExtent(text).cx; });
        dc.TextOut(30, 20, std::u16string(line));
    }
    dc.SelectObject(kept);
    portable::DeleteSurfaceDC(referenceDc.m_hDC);
    referenceDc.m_hDC = nullptr;
}
BENCHMARK(TextLinesOfAFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
