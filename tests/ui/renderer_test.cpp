// Pixels of the frames the game window draws: colours and layout, balls and tiles, the
// grid over them, the frames, the buttons and the three text lines.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <source_location>

#include "ui/format.h"
#include "window_test_support.h"

using namespace window_test;

namespace {

// A bitmap resource's pixels, read back through the contract's own calls.
portable::Surface LoadSprite(
    uint32_t id, int32_t width, int32_t height, std::source_location caller = std::source_location::current())
{
    // A default argument is evaluated where the function is called, so caller names the test line
    // that asked for the sprite, not a line in here.
    CallerTrace trace(caller);
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.LoadBitmap(id));
    CDC source;
    source.CreateCompatibleDC(nullptr);
    // The DC's earlier bitmap is kept and selected back before returning, because GDI does not
    // allow a bitmap to be deleted while a DC still holds it.
    win::HGDIOBJ kept = source.SelectObject(&bitmap);
    portable::Surface surface(width, height, 0);
    CDC target;
    target.m_hDC = portable::CreateSurfaceDC(&surface);
    // The copy is one to one with no scaling, so width and height have to be the resource's own
    // size.
    target.BitBlt(0, 0, width, height, &source, 0, 0, win::SRCCOPY);
    // The handle was put into the CDC by hand, so it is released by hand too and then nulled;
    // otherwise the CDC's destructor would find it and delete it a second time.
    portable::DeleteSurfaceDC(target.m_hDC);
    target.m_hDC = nullptr;
    source.SelectObject(kept);
    return surface;
}

class RendererTest : public WindowTest {
protected:
    // The frame drawn for a window prepared by setup.
    portable::Surface Draw(const std::function<void(CKolvaneDlg&)>& setup)
    {
        // The surface lives outside the callback because window and driver are only at hand inside
        // it. Each call runs a window of its own, so what one setup changes does not carry over to
        // the next frame.
        portable::Surface frame;
        RunWindow([&](CKolvaneDlg& window, headless::WindowDriver& driver) {
            setup(window);
            // Setups write straight into the window's fields, which repaints nothing, so the board
            // has to be drawn after them and before the frame is taken.
            window.DrawBoard();
            frame = driver.Frame();
        });
        return frame;
    }

    // Static, so that a test can pass it to Draw as the whole setup.
    static void EmptyBoard(CKolvaneDlg& window) { ClearBoard(window.m_game.m_board); }

    // Cell-relative points that no grid line can reach.
    static bool InsideCell(int32_t dx, int32_t dy) { return dx >= 3 && dx <= 36 && dy >= 3 && dy <= 36; }
};

} // namespace

TEST_F(RendererTest, WindowHasTheClientSizeOfA630By520Dialog)
{
    RunWindow([](CKolvaneDlg&, headless::WindowDriver& driver) {
        EXPECT_EQ(driver.WindowRect().Width(), 630);
        EXPECT_EQ(driver.WindowRect().Height(), 520);
        // The window's border and caption take 630 - 624 = 6 pixels across and 520 - 491 = 29
        // down. Other tests build on this client size, for the last pixel at 623,490 and for
        // centring the icon.
        EXPECT_EQ(driver.ClientRect().Width(), 624);
        EXPECT_EQ(driver.ClientRect().Height(), 491);
    });
}

TEST_F(RendererTest, BackgroundFrameAndField)
{
    portable::Surface frame = Draw(EmptyBoard);
    EXPECT_EQ(PixelAt(frame, 0, 0), kBackground);
    EXPECT_EQ(PixelAt(frame, 623, 490), kBackground);
    // Pixels 29 and 30, and below 449 and 450, lie on either side of the frame's left and right
    // edges, so a shift by one pixel fails. The point 35,55 lies in the strip between the frame's
    // edge and the board, which starts at 40,60.
    EXPECT_EQ(PixelAt(frame, 29, 200), kBackground);
    EXPECT_EQ(PixelAt(frame, 30, 200), kFrame);
    EXPECT_EQ(PixelAt(frame, 449, 469), kFrame);
    EXPECT_EQ(PixelAt(frame, 450, 300), kBackground);
    EXPECT_EQ(PixelAt(frame, 35, 55), kFrame);
    // An empty board draws no sprite: every cell inside the grid is the field colour.
    for (int32_t y = 0; y < 400; ++y) {
        for (int32_t x = 0; x < 400; ++x) {
            if (InsideCell(x % 40, y % 40)) {
                // ASSERT ends the test at the first wrong pixel; EXPECT could report each of the
                // 100 * 34 * 34 = 115600 pixels looked at.
                ASSERT_EQ(PixelAt(frame, 40 + x, 60 + y), kField) << x << "," << y;
            }
        }
    }
}

TEST_F(RendererTest, FirstGameShowsItsThreeBalls)
{
    portable::Surface balls = LoadSprite(IDB_BALLS, 280, 40);
    // The setup changes nothing, so the frame shows the game as the window itself starts it. The
    // cells and colours below are fixed, and a change in what a new game deals fails here.
    portable::Surface frame = Draw([](CKolvaneDlg&) {});
    struct Ball {
        int32_t x, y, colour;
    };
    for (Ball ball : { Ball { 1, 4, 2 }, Ball { 8, 9, 6 }, Ball { 0, 6, 3 } }) {
        // The sprite holds one 40-pixel column per colour, counted from 1: colour 6 has its centre
        // at (6 - 1) * 40 + 20 = 220.
        CPoint centre = CellCentre(ball.x, ball.y);
        EXPECT_EQ(PixelAt(frame, centre.x, centre.y), PixelAt(balls, (ball.colour - 1) * 40 + 20, 20))
            << ball.x << "," << ball.y;
    }
    // This cell is none of the three above, so it has to show the bare field.
    CPoint empty = CellCentre(5, 5);
    EXPECT_EQ(PixelAt(frame, empty.x, empty.y), kField);
}

TEST_F(RendererTest, EachColourShowsItsColumnOverTheField)
{
    portable::Surface balls = LoadSprite(IDB_BALLS, 280, 40);
    portable::Surface mask = LoadSprite(IDB_BALLMASK, 40, 40);
    portable::Surface frame = Draw([](CKolvaneDlg& window) {
        ClearBoard(window.m_game.m_board);
        // Colour n stands in column n while its picture is column n - 1 of the sprite, so drawing
        // that confused the two would fail. Row 3 gives the 120 in the y coordinates below.
        for (int32_t colour = 1; colour <= 7; ++colour)
            window.m_game.m_board[CellIndex(colour, 3)] = colour;
    });
    for (int32_t colour = 1; colour <= 7; ++colour) {
        SCOPED_TRACE(colour);
        // Where the mask is black, its complement is all ones and the ball's pixel comes through
        // unchanged. Where it is white, the complement has no colour bits, so the field colour is
        // ANDed with the picture, and a white picture pixel leaves the plain field. The last AND
        // drops the top byte, which the complement has set.
        for (int32_t dy = 3; dy <= 36; ++dy) {
            for (int32_t dx = 3; dx <= 36; ++dx) {
                // Whitened where the mask is black, then ANDed with the picture.
                uint32_t expected
                    = ((~PixelAt(mask, dx, dy) | kField) & PixelAt(balls, (colour - 1) * 40 + dx, dy)) & 0xFFFFFF;
                ASSERT_EQ(PixelAt(frame, 40 + 40 * colour + dx, 60 + 120 + dy), expected) << dx << "," << dy;
            }
        }
    }
}

TEST_F(RendererTest, PictureModeCopiesTheOpaqueTiles)
{
    portable::Surface photos = LoadSprite(IDB_PHOTOS, 280, 40);
    portable::Surface frame = Draw([](CKolvaneDlg& window) {
        ClearBoard(window.m_game.m_board);
        for (int32_t colour = 1; colour <= 7; ++colour)
            window.m_game.m_board[CellIndex(colour - 1, 8)] = colour;
        // With this set, each cell is expected to equal the sprite's pixel itself, with no mask
        // and no field colour mixed in.
        window.m_photoMode = 1;
    });
    for (int32_t colour = 1; colour <= 7; ++colour) {
        // Every third pixel is enough for a plain copy: 3, 6 and so on to 36 gives 12 * 12 = 144
        // points a tile.
        for (int32_t dy = 3; dy <= 36; dy += 3) {
            for (int32_t dx = 3; dx <= 36; dx += 3)
                ASSERT_EQ(PixelAt(frame, 40 + 40 * (colour - 1) + dx, 60 + 320 + dy),
                    PixelAt(photos, (colour - 1) * 40 + dx, dy))
                    << colour;
        }
    }
}

TEST_F(RendererTest, GridRunsTwoPixelsWideOverBallsAndTiles)
{
    for (int32_t photoMode : { 0, 1 }) {
        SCOPED_TRACE(photoMode);
        portable::Surface frame = Draw([photoMode](CKolvaneDlg& window) {
            // With every cell filled, each line inside the board has a picture on both sides, so a
            // grid drawn before the pictures would be covered and counted short.
            for (int32_t& cell : window.m_game.m_board)
                cell = 5;
            window.m_photoMode = photoMode;
        });
        // Across every grid line, exactly two pixels carry the grid colour.
        for (int32_t line = 0; line <= 10; ++line) {
            int32_t position = 40 * line;
            int32_t across = 0;
            int32_t down = 0;
            for (int32_t d = -3; d <= 3; ++d) {
                across += PixelAt(frame, 40 + position + d, 60 + 20) == kGrid ? 1 : 0;
                down += PixelAt(frame, 40 + 20, 60 + position + d) == kGrid ? 1 : 0;
            }
            EXPECT_EQ(across, 2) << "vertical line " << line;
            EXPECT_EQ(down, 2) << "horizontal line " << line;
        }
    }
}

TEST_F(RendererTest, SelectionAndHoverFrames)
{
    portable::Surface select = LoadSprite(IDB_SELECT, 40, 40);
    // A corner mark's pixel, away from the grid, and a pixel the marks leave alone.
    const int32_t markX = 2;
    const int32_t markY = 7;
    // The marks are ANDed onto the field. A white pixel would leave the field colour as it is, and
    // a framed cell could not be told from a plain one.
    ASSERT_NE(PixelAt(select, markX, markY), 0xFFFFFFU);
    uint32_t tinted = PixelAt(select, markX, markY) & kField;
    struct Case {
        const char* name;
        int32_t selected, selX, selY, hoverX, hoverY;
        std::vector<CellPos> framed;
    };
    const Case cases[] = {
        { "nothing", 0, 4, 4, -1, -1, {} },
        { "not selected, whatever the cell", 0, 3, 3, -1, 5, {} },
        { "selected", 1, 3, 5, -1, -1, { { 3, 5 } } },
        { "hover", 0, 0, 0, 9, 9, { { 9, 9 } } },
        { "hover off the board", 0, 0, 0, 10, 2, {} },
        { "hover row off the board", 0, 0, 0, 2, -1, {} },
        { "both", 1, 1, 1, 6, 2, { { 1, 1 }, { 6, 2 } } },
        { "both on one cell", 1, 7, 7, 7, 7, { { 7, 7 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portable::Surface frame = Draw([&c](CKolvaneDlg& window) {
            // Balls would change the colours under the marks, so the board is emptied and the
            // expected pixel is either the field or the tinted field.
            ClearBoard(window.m_game.m_board);
            window.m_game.m_selected = c.selected;
            window.m_game.m_selX = c.selX;
            window.m_game.m_selY = c.selY;
            window.m_hoverX = c.hoverX;
            window.m_hoverY = c.hoverY;
        });
        // All 100 cells are checked, so a frame on the wrong cell fails as well as a missing one.
        // When selection and hover share a cell the value stays the same, because ANDing the same
        // picture twice changes nothing more.
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                bool framed = false;
                for (CellPos cell : c.framed)
                    framed = framed || (cell.x == x && cell.y == y);
                EXPECT_EQ(PixelAt(frame, 40 + 40 * x + markX, 60 + 40 * y + markY), framed ? tinted : kField)
                    << x << "," << y;
                EXPECT_EQ(PixelAt(frame, 40 + 40 * x + 20, 60 + 40 * y + 20), kField);
            }
        }
    }
}

TEST_F(RendererTest, ButtonsShowTheirPicturesOnTheBackground)
{
    portable::Surface replay = LoadSprite(IDB_REPLAY, 60, 60);
    portable::Surface exit = LoadSprite(IDB_EXIT, 60, 60);
    portable::Surface about = LoadSprite(IDB_ABOUT, 105, 32);
    portable::Surface frame = Draw(EmptyBoard);
    // Each point is a button's corner plus half its size: 480 + 30, 120 + 30 for Replay, 480 + 30,
    // 180 + 30 for Exit and 480 + 52, 420 + 16 for About.
    EXPECT_EQ(PixelAt(frame, 510, 150), PixelAt(replay, 30, 30));
    EXPECT_EQ(PixelAt(frame, 510, 210), PixelAt(exit, 30, 30));
    EXPECT_EQ(PixelAt(frame, 532, 436), PixelAt(about, 52, 16));
    // The round buttons' corners and the About button's rounded corners stay blue.
    for (CPoint corner :
        { CPoint { 480, 120 }, CPoint { 539, 179 }, CPoint { 480, 239 }, CPoint { 480, 420 }, CPoint { 584, 451 } })
        EXPECT_EQ(PixelAt(frame, corner.x, corner.y), kBackground) << corner.x << "," << corner.y;
    // If the picture's centre had the background colour, the comparison above would pass with no
    // About button drawn.
    EXPECT_NE(PixelAt(frame, 532, 436), kBackground);
}

TEST_F(RendererTest, TextLinesStartAtTheirPositionsOnPaleBands)
{
    portable::Surface frame = Draw([](CKolvaneDlg& window) { window.m_game.m_score = 12345; });
    struct Line {
        int32_t x, y;
    };
    for (Line line : { Line { 460, 50 }, Line { 460, 90 }, Line { 30, 20 } }) {
        SCOPED_TRACE(line.y);
        // The first pixel belongs to the band while those just left of it and just above it do
        // not, which fixes the band's corner exactly.
        EXPECT_EQ(PixelAt(frame, line.x, line.y), kField);
        EXPECT_EQ(PixelAt(frame, line.x - 1, line.y + 5), kBackground);
        EXPECT_EQ(PixelAt(frame, line.x + 5, line.y - 1), kBackground);
        // Black text has a low value in every channel, so one byte of the pixel is enough to tell
        // ink from the pale band.
        int dark = 0;
        for (int32_t y = line.y; y < line.y + 16; ++y) {
            for (int32_t x = line.x; x < line.x + 120; ++x)
                dark += (PixelAt(frame, x, y) & 0xFF) < 0x40 ? 1 : 0;
        }
        EXPECT_GT(dark, 20) << "no black text on the band";
    }
}

namespace {

// How far the pale band of the record line reaches along its top row.
int32_t RecordBandWidth(const portable::Surface& frame)
{
    // The walk starts at the record line's corner and stops at the first pixel of another colour
    // or at the frame's edge. It gives the width only while no letter reaches the top row, and 0
    // if there is no band.
    int32_t x = 30;
    while (x < frame.width && PixelAt(frame, x, 20) == kField)
        ++x;
    return x - 30;
}

} // namespace

TEST_F(RendererTest, RecordLineFollowsTheSignOfTheRecordScore)
{
    std::map<int32_t, int32_t> widths;
    for (int32_t score : { -5, 0, 1, 4000 }) {
        portable::Surface frame = Draw([score](CKolvaneDlg& window) {
            // The name is the same in each run, so only the score can change the width.
            CopyBounded(window.m_topUser.userName, kNameUnits, u"小明");
            window.m_topUser.score = score;
        });
        widths[score] = RecordBandWidth(frame);
    }
    // Zero counts as no record, just like a negative score: a printed "-5" would be wider than a
    // printed "0". From 1 on the score is shown, and 4000 needs three digits more.
    EXPECT_EQ(widths[-5], widths[0]);
    EXPECT_GT(widths[1], widths[0]);
    EXPECT_GT(widths[4000], widths[1]);
}

namespace {

// A frame of the given size with nothing but the record line drawn as it is given, at its
// place, in the board's colours.
portable::Surface RecordLineAlone(std::u16string_view line, int32_t width, int32_t height)
{
    portable::Surface surface(width, height, kBackground);
    // No font or text colour is selected, so the result matches the window's line only as long as
    // the board draws it with the DC's defaults too.
    CDC dc;
    dc.m_hDC = portable::CreateSurfaceDC(&surface);
    dc.SetBkColor(kFieldColour);
    dc.TextOut(kRecordLinePosition.x, kRecordLinePosition.y, line.data(), static_cast<int32_t>(line.size()));
    portable::DeleteSurfaceDC(dc.m_hDC);
    dc.m_hDC = nullptr;
    return surface;
}

// Whether two frames agree on every pixel of the rows around the record line.
bool SameRecordRows(const portable::Surface& a, const portable::Surface& b)
{
    // The full width is compared, so stray text after the line is found as well. The second frame
    // must be at least as wide as the first; the callers ensure this by building it with the first
    // one's size.
    for (int32_t y = kRecordLinePosition.y - 4; y < kRecordLinePosition.y + 20; ++y) {
        for (int32_t x = 0; x < a.width; ++x) {
            if (PixelAt(a, x, y) != PixelAt(b, x, y))
                return false;
        }
    }
    return true;
}

int32_t LineWidth(std::u16string_view line)
{
    CDC dc;
    // Measuring needs no surface, only a DC with the same default font that RecordLineAlone draws
    // with.
    dc.CreateCompatibleDC(nullptr);
    return dc.GetTextExtent(line).cx;
}

} // namespace

TEST_F(RendererTest, RecordLineThatFitsIsDrawnWhole)
{
    portable::Surface frame = Draw([](CKolvaneDlg& window) {
        CopyBounded(window.m_topUser.userName, kNameUnits, u"小明");
        window.m_topUser.score = 4000;
    });
    const std::u16string line = u"笑林匹克记录保存者：小明,分数：4000。党看好你能打破这个记录，加油哦！";
    EXPECT_TRUE(SameRecordRows(frame, RecordLineAlone(line, frame.width, frame.height)));
}

// The longest name the dialog takes, with the largest score, is far wider than the window:
// the name is shortened, as little as will do, and the line still ends with the score and
// the closing words inside the client area.
TEST_F(RendererTest, LongRecordNameIsShortenedToKeepTheScoreInTheWindow)
{
    const std::u16string name(32, u'名');
    const std::u16string start = u"笑林匹克记录保存者：";
    const std::u16string end = u"…,分数：2147483647。党看好你能打破这个记录，加油哦！";
    int32_t clientWidth = 0;
    portable::Surface frame;
    // RunWindow is used directly instead of Draw because the client width is needed along with the
    // frame.
    RunWindow([&](CKolvaneDlg& window, headless::WindowDriver& driver) {
        CopyBounded(window.m_topUser.userName, kNameUnits, name.c_str());
        window.m_topUser.score = 2147483647;
        window.DrawBoard();
        frame = driver.Frame();
        clientWidth = driver.ClientRect().Width();
    });
    ASSERT_GT(LineWidth(start + name + end), clientWidth) << "the whole line must not fit for this test";

    std::optional<size_t> kept;
    // The number of characters kept is found by trial: each beginning of the name, from none to
    // all 32, is drawn and compared until one matches. Each character here is a single UTF-16
    // unit, so cutting by units splits none.
    for (size_t units = 0; units <= name.size() && !kept; ++units) {
        if (SameRecordRows(frame, RecordLineAlone(start + name.substr(0, units) + end, frame.width, frame.height)))
            kept = units;
    }
    ASSERT_TRUE(kept.has_value()) << "the record line is not the name's start, \"…\", the score and the words";
    EXPECT_GT(*kept, 0U);
    // Together these two show that the cut is the smallest possible: the line fits as drawn, and
    // with one more character it would pass the client's edge.
    EXPECT_LE(kRecordLinePosition.x + LineWidth(start + name.substr(0, *kept) + end), clientWidth);
    EXPECT_GT(kRecordLinePosition.x + LineWidth(start + name.substr(0, *kept + 1) + end), clientWidth)
        << "one character more would still have fit";
    // A band ending exactly at the client width would cover this last column, so at least one
    // column of background has to remain.
    EXPECT_EQ(PixelAt(frame, clientWidth - 1, kRecordLinePosition.y), kBackground) << "the band reaches the edge";
}

TEST_F(RendererTest, LevelLineShowsTheShownLevel)
{
    portable::Surface first = Draw([](CKolvaneDlg& window) { window.m_shownLevel = 1; });
    portable::Surface same = Draw([](CKolvaneDlg& window) {
        // Only the game's own level differs from the first frame. The line must not change, since
        // it shows m_shownLevel.
        window.m_shownLevel = 1;
        window.m_game.m_level = 3;
    });
    portable::Surface other = Draw([](CKolvaneDlg& window) { window.m_shownLevel = 3; });
    // Collects the 140 * 16 pixels from the level line's corner at 460,90, so that two frames can
    // be compared as plain vectors.
    auto band = [](const portable::Surface& frame) {
        std::vector<uint32_t> pixels;
        for (int32_t y = 90; y < 106; ++y) {
            for (int32_t x = 460; x < 600; ++x)
                pixels.push_back(PixelAt(frame, x, y));
        }
        return pixels;
    };
    EXPECT_EQ(band(first), band(same));
    EXPECT_NE(band(first), band(other));
}

TEST_F(RendererTest, MinimisedWindowPaintsOnlyItsIconCentred)
{
    RunWindow([](CKolvaneDlg& window, headless::WindowDriver& driver) {
        // The full board is painted first, so the icon has to be drawn over a used surface and not
        // an empty one.
        window.DrawBoard();
        driver.SetIconic(true);
        driver.Paint();
        const portable::Surface& frame = driver.Frame();
        // The board is gone: the field colour is nowhere on the board's area.
        EXPECT_NE(PixelAt(frame, 100, 100), kField);
        // The icon sits centred: (624 - 32 + 1) / 2 = 296, (491 - 32 + 1) / 2 = 230.
        uint32_t erased = PixelAt(frame, 5, 5);
        EXPECT_EQ(PixelAt(frame, 295, 245), erased);
        EXPECT_EQ(PixelAt(frame, 296 + 32, 245), erased);
        int drawn = 0;
        for (int32_t y = 230; y < 262; ++y) {
            for (int32_t x = 296; x < 328; ++x)
                drawn += PixelAt(frame, x, y) != erased ? 1 : 0;
        }
        // The icon's square has 32 * 32 = 1024 pixels; asking for just over 200 leaves room for
        // transparent parts.
        EXPECT_GT(drawn, 200);
        driver.SetIconic(false);
        driver.Paint();
        // After restoring, the board must be back. The point 103,103 lies 23,3 inside cell 1,1,
        // which is off the grid lines and holds none of the first game's balls.
        EXPECT_EQ(PixelAt(driver.Frame(), 100 + 3, 100 + 3), kField);
    });
}
