// The embedded resources: every file of kolvane.rc is in the program byte for byte, the
// nine bitmaps decode at their sizes with the colours Windows gives them, and the icon
// decodes and draws at the system icon size.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "res/resource.h"
#include "tests/ui/platform/drawing/canvas.h"
#include "ui/platform/drawing/gdi_objects.h"
#include "ui/platform/resources/resources.h"

namespace {

using portable_test::Canvas;

struct PixelCheck {
    int32_t x, y;
    uint32_t pixel;
};

struct BitmapCase {
    uint32_t id;
    const char* file;
    int32_t width, height;
    std::vector<PixelCheck> pixels;
};

// The pixels were read from the .bmp files by hand; 5-bit channels widen as Windows
// widens them, (v << 3) | (v >> 2), so the ball mask's 5-bit grey 24 is 0xC6, not 0xC5.
const BitmapCase kBitmaps[] = {
    { IDB_BALLMASK, "ballmask.bmp", 40, 40, { { 0, 0, 0xFFFFFF }, { 20, 20, 0x000000 }, { 9, 4, 0xC6C6C6 } } },
    { IDB_BALLS, "balls.bmp", 280, 40,
        { { 0, 0, 0xFFFFFF }, { 20, 20, 0x32B247 }, { 60, 20, 0x93949E }, { 100, 20, 0xE03030 }, { 140, 20, 0x9E43C8 },
            { 180, 20, 0xF7D029 }, { 220, 20, 0x29C8D9 }, { 260, 20, 0x3255E4 } } },
    { IDB_SELECT, "select.bmp", 40, 40,
        { { 1, 1, 0xFF0000 }, { 8, 2, 0xFF0000 }, { 2, 8, 0xFF0000 }, { 37, 37, 0xFF0000 }, { 10, 10, 0xFFFFFF },
            { 0, 0, 0xFFFFFF }, { 9, 1, 0xFFFFFF } } },
    { IDB_REPLAY, "replay.bmp", 60, 60, { { 0, 0, 0xFFFFFF }, { 30, 30, 0xB4C6E9 } } },
    { IDB_EXIT, "exit.bmp", 60, 60, { { 0, 0, 0xFFFFFF }, { 30, 30, 0xCAD3E5 } } },
    { IDB_BUTTONMASK, "buttonmask.bmp", 60, 60, { { 0, 0, 0xFFFFFF }, { 30, 30, 0x000000 }, { 59, 59, 0xFFFFFF } } },
    { IDB_PHOTOS, "photos.bmp", 280, 40, { { 20, 20, 0x59B452 }, { 140, 20, 0x632789 }, { 279, 39, 0x152C9F } } },
    { IDB_ABOUT, "about.bmp", 105, 32, { { 0, 0, 0xFFFFFF }, { 52, 16, 0x92A7CE }, { 3, 3, 0xE6F3FF } } },
    // Five white pixels in each corner, black elsewhere.
    { IDB_ABOUTMASK, "aboutmask.bmp", 105, 32,
        { { 0, 0, 0xFFFFFF }, { 2, 0, 0xFFFFFF }, { 0, 2, 0xFFFFFF }, { 3, 0, 0x000000 }, { 1, 1, 0x000000 },
            { 104, 0, 0xFFFFFF }, { 102, 0, 0xFFFFFF }, { 104, 2, 0xFFFFFF }, { 0, 31, 0xFFFFFF },
            { 104, 31, 0xFFFFFF }, { 52, 16, 0x000000 } } },
};

std::vector<uint8_t> ReadResourceFile(const std::string& name)
{
    std::ifstream file(std::string(KOLVANE_SOURCE_DIR) + "/res/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

TEST(EmbeddedResources, HoldEveryFileOfTheResourceScript)
{
    for (const BitmapCase& bitmap : kBitmaps) {
        const std::span<const uint8_t> bytes
            = portable::FindEmbeddedResource(portable::ResourceKind::Bitmap, bitmap.id);
        const std::vector<uint8_t> file = ReadResourceFile(bitmap.file);
        ASSERT_FALSE(file.empty()) << bitmap.file;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), file) << bitmap.file;
    }
    const std::span<const uint8_t> icon = portable::FindEmbeddedResource(portable::ResourceKind::Icon, IDR_MAINFRAME);
    EXPECT_EQ(std::vector<uint8_t>(icon.begin(), icon.end()), ReadResourceFile("kolvane.ico"));
}

TEST(EmbeddedResources, AreFoundByKindAndNumberOnly)
{
    EXPECT_TRUE(portable::FindEmbeddedResource(portable::ResourceKind::Bitmap, 9999).empty());
    EXPECT_TRUE(portable::FindEmbeddedResource(portable::ResourceKind::Bitmap, IDR_MAINFRAME).empty());
    EXPECT_TRUE(portable::FindEmbeddedResource(portable::ResourceKind::Icon, IDB_BALLS).empty());
}

TEST(Bitmaps, LoadAtTheirSizesWithTheirColours)
{
    for (const BitmapCase& entry : kBitmaps) {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(entry.id)) << entry.file;
        const portable::Surface* surface = portable::BitmapSurface(bitmap.GetSafeHandle());
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->width, entry.width) << entry.file;
        EXPECT_EQ(surface->height, entry.height) << entry.file;
        for (const PixelCheck& check : entry.pixels) {
            EXPECT_EQ(surface->At(check.x, check.y), check.pixel)
                << entry.file << " at (" << check.x << ", " << check.y << ")";
        }
        for (const uint32_t pixel : surface->pixels)
            ASSERT_EQ(pixel & 0xFF000000, 0u) << entry.file;
    }
}

TEST(Bitmaps, UnknownNumbersLoadNothing)
{
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadBitmap(9999));
    EXPECT_FALSE(bitmap.LoadBitmap(IDR_MAINFRAME));
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
    ASSERT_TRUE(bitmap.LoadBitmap(IDB_SELECT));
    EXPECT_FALSE(bitmap.LoadBitmap(IDB_BALLS)) << "a CBitmap holds one bitmap";
}

TEST(Icon, DecodesAtItsStoredSizeOnce)
{
    const win::HICON icon = portable::LoadIconResource(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(portable::LoadIconResource(IDR_MAINFRAME), icon);
    const portable::IconImage* image = portable::IconImageOf(icon);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 48);
    EXPECT_EQ(image->height, 48);
    EXPECT_EQ(image->pixels[0] >> 24, 0u) << "a transparent corner";
    EXPECT_EQ(image->pixels[10 * 48 + 10], 0xFFE34444u);

    EXPECT_EQ(portable::LoadIconResource(IDB_BALLS), nullptr);
    EXPECT_EQ(portable::IconImageOf(nullptr), nullptr);
}

TEST(Icon, DrawsAtTheSystemIconSizeOverTheSurface)
{
    const win::HICON icon = portable::LoadIconResource(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    constexpr uint32_t kField = 0x0033CC;
    Canvas canvas(100, 80, kField);
    ASSERT_TRUE(canvas.dc.DrawIcon(30, 20, icon));

    int32_t left = 100, top = 80, right = -1, bottom = -1;
    for (int32_t y = 0; y < 80; ++y) {
        for (int32_t x = 0; x < 100; ++x) {
            ASSERT_EQ(canvas.At(x, y) & 0xFF000000, 0u);
            if (canvas.At(x, y) != kField) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_GE(left, 30);
    EXPECT_GE(top, 20);
    EXPECT_LE(right, 61);
    EXPECT_LE(bottom, 51);
    EXPECT_GT(right - left, 24) << "the icon is scaled to 32, not cut";
    EXPECT_GT(bottom - top, 24);
    EXPECT_EQ(canvas.At(30, 20), kField) << "its transparent corner shows the surface";

    Canvas far(100, 80, kField);
    for (const auto& [x, y] :
        { std::pair { INT32_MIN, INT32_MIN }, std::pair { INT32_MAX, 0 }, std::pair { -32, 0 }, std::pair { 100, 79 } })
        EXPECT_TRUE(far.dc.DrawIcon(x, y, icon));
    EXPECT_EQ(far.surface.pixels, std::vector<uint32_t>(100 * 80, kField)) << "an icon out of sight draws nothing";
    EXPECT_FALSE(far.dc.DrawIcon(0, 0, nullptr));
}

TEST(MemoryContext, AnEmptyBitmapSelectsNothing)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap loaded;
    ASSERT_TRUE(loaded.LoadBitmap(IDB_SELECT));
    ASSERT_NE(dc.SelectObject(&loaded), nullptr);
    CBitmap empty;
    EXPECT_EQ(dc.SelectObject(&empty), nullptr);
    EXPECT_EQ(dc.SelectObject(static_cast<CBitmap*>(nullptr)), nullptr);
    EXPECT_EQ(portable::DrawingSurface(dc.GetSafeHdc()), portable::BitmapSurface(loaded.GetSafeHandle()));
}

// A mask makes its picture's area white, the picture then shows there, and wherever both
// are white the field below is left as it was.
TEST(RasterOperations, MaskAndPictureLeaveTheFieldWherePictureIsWhite)
{
    CBitmap mask;
    CBitmap balls;
    ASSERT_TRUE(mask.LoadBitmap(IDB_BALLMASK));
    ASSERT_TRUE(balls.LoadBitmap(IDB_BALLS));
    CDC maskDc;
    CDC ballsDc;
    ASSERT_TRUE(maskDc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(ballsDc.CreateCompatibleDC(nullptr));
    ASSERT_NE(maskDc.SelectObject(&mask), nullptr);
    ASSERT_NE(ballsDc.SelectObject(&balls), nullptr);

    constexpr uint32_t kField = 0xCCCCFE; // RGB(204, 204, 254) as a pixel
    for (int32_t colour = 0; colour < 7; ++colour) {
        Canvas field(40, 40, kField);
        field.dc.BitBlt(0, 0, 40, 40, &maskDc, 0, 0, win::MERGEPAINT);
        field.dc.BitBlt(0, 0, 40, 40, &ballsDc, colour * 40, 0, win::SRCAND);
        const portable::Surface& maskPixels = *portable::BitmapSurface(mask.GetSafeHandle());
        const portable::Surface& ballPixels = *portable::BitmapSurface(balls.GetSafeHandle());
        int32_t untouched = 0;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 40; ++x) {
                const uint32_t maskPixel = maskPixels.At(x, y);
                const uint32_t ballPixel = ballPixels.At(colour * 40 + x, y);
                if (maskPixel == 0x000000) {
                    EXPECT_EQ(field.At(x, y), ballPixel) << "colour " << colour << " at (" << x << ", " << y << ")";
                } else if (maskPixel == 0xFFFFFF && ballPixel == 0xFFFFFF) {
                    EXPECT_EQ(field.At(x, y), kField) << "colour " << colour << " at (" << x << ", " << y << ")";
                    ++untouched;
                }
            }
        }
        EXPECT_GT(untouched, 40) << "the corners of the cell stay field";
    }
}

} // namespace
