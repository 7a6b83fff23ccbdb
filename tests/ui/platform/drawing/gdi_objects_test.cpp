// Device contexts, bitmaps and pens: creation, selection and deletion with GDI's rules,
// every object freed once (the sanitizer build checks the "once").
#include <gtest/gtest.h>

#include "tests/ui/platform/drawing/canvas.h"
#include "ui/platform/drawing/gdi_objects.h"

namespace {

using portable_test::Canvas;

TEST(MemoryContext, StartsWithWhiteBackgroundAndNoBitmap)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_FALSE(dc.CreateCompatibleDC(nullptr)) << "a CDC holds one context";
    // SetBkColor answers the colour it replaces, so setting any colour is also the way to read the
    // default white here.
    EXPECT_EQ(dc.SetBkColor(0), win::COLORREF { 0x00FFFFFF });
    EXPECT_EQ(portable::DrawingSurface(dc.GetSafeHdc()), nullptr);
    EXPECT_TRUE(dc.DeleteDC());
    EXPECT_EQ(dc.GetSafeHdc(), nullptr);
    // The first DeleteDC cleared the handle, so a second call has no context to delete and must
    // answer false.
    EXPECT_FALSE(dc.DeleteDC());
}

TEST(MemoryContext, CompatibleBitmapIsBlackAtItsSize)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 7, 3));
    const portable::Surface* pixels = portable::BitmapSurface(bitmap.GetSafeHandle());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->width, 7);
    EXPECT_EQ(pixels->height, 3);
    // 7 by 3 gives 21 pixels, and all of them must start as 0, not just the first row.
    EXPECT_EQ(pixels->pixels, std::vector<uint32_t>(21, 0));

    CBitmap empty;
    EXPECT_FALSE(empty.CreateCompatibleBitmap(&dc, 0, 3));
    EXPECT_FALSE(empty.CreateCompatibleBitmap(&dc, 3, -1));
    // Both sides are positive here, but together they ask for 2^40 pixels. That product is 0 when
    // cut to 32 bits, so a size computed in 32 bits would wrongly look small.
    EXPECT_FALSE(empty.CreateCompatibleBitmap(&dc, 1 << 20, 1 << 20));
    EXPECT_EQ(empty.GetSafeHandle(), nullptr);
}

TEST(MemoryContext, SelectingABitmapAnswersThePreviousOne)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap first;
    CBitmap second;
    ASSERT_TRUE(first.CreateCompatibleBitmap(&dc, 2, 2));
    ASSERT_TRUE(second.CreateCompatibleBitmap(&dc, 3, 3));

    // A new context already holds a default bitmap. Its handle is not null although there is no
    // surface behind it, so null stays free to mean a failed selection. The handle is kept because
    // selecting it back is how a real bitmap is taken out again.
    const win::HGDIOBJ defaultBitmap = dc.SelectObject(&first);
    ASSERT_NE(defaultBitmap, nullptr);
    EXPECT_EQ(portable::DrawingSurface(dc.GetSafeHdc()), portable::BitmapSurface(first.GetSafeHandle()));
    EXPECT_EQ(dc.SelectObject(&second), first.GetSafeHandle());
    // Putting the default back hands out the second bitmap and leaves the context without a
    // surface, as it started.
    EXPECT_EQ(dc.SelectObject(defaultBitmap), second.GetSafeHandle());
    EXPECT_EQ(portable::DrawingSurface(dc.GetSafeHdc()), nullptr);
}

TEST(MemoryContext, ABitmapGoesIntoOneContextAtATime)
{
    CDC first;
    CDC second;
    ASSERT_TRUE(first.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(second.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&first, 2, 2));
    ASSERT_NE(first.SelectObject(&bitmap), nullptr);
    // The refused selection must also leave the second context unchanged, which the next check
    // shows by its missing surface.
    EXPECT_EQ(second.SelectObject(&bitmap), nullptr);
    EXPECT_EQ(portable::DrawingSurface(second.GetSafeHdc()), nullptr);
    // The bitmap is its own predecessor here, so the answer is its handle and not the null of a
    // refusal.
    EXPECT_EQ(first.SelectObject(&bitmap), bitmap.GetSafeHandle()) << "selecting it again where it is";
}

TEST(MemoryContext, AWindowContextTakesNoBitmap)
{
    Canvas canvas(2, 2);
    CBitmap bitmap;
    // A window context can serve as the model for a new bitmap even though it cannot hold one.
    // After the refusal it must still draw on the canvas's own surface.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&canvas.dc, 2, 2));
    EXPECT_EQ(canvas.dc.SelectObject(&bitmap), nullptr);
    EXPECT_EQ(portable::DrawingSurface(canvas.dc.GetSafeHdc()), &canvas.surface);
}

// The renderer's clean-up order deletes the pen last, while the context that held it is
// already gone; and a bitmap deleted while selected must live on until released.
TEST(MemoryContext, ObjectsDeletedWhileSelectedLiveUntilReleased)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CPen pen;
    ASSERT_TRUE(pen.CreatePen(win::PS_SOLID, 2, win::RGB(1, 2, 3)));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 4, 4));
    const win::HGDIOBJ defaultPen = dc.SelectObject(&pen);
    const win::HGDIOBJ defaultBitmap = dc.SelectObject(&bitmap);

    // DeleteObject succeeds and clears the wrapper's handle at once, but the context still holds
    // the object, so its memory must outlast this call.
    EXPECT_TRUE(bitmap.DeleteObject());
    EXPECT_TRUE(pen.DeleteObject());
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
    // Still drawn on and with, as in GDI.
    dc.FillSolidRect(0, 0, 4, 4, win::RGB(255, 255, 255));
    // A pen of width 2 along y = 2 covers rows 1 and 2, which is why the pixel checked below is in
    // row 1.
    dc.MoveTo(0, 2);
    EXPECT_TRUE(dc.LineTo(4, 2));
    const portable::Surface* surface = portable::DrawingSurface(dc.GetSafeHdc());
    ASSERT_NE(surface, nullptr);
    // RGB(1, 2, 3) keeps red in its low byte, while a surface pixel keeps red in the high one, so
    // the colour reads back as 0x010203.
    EXPECT_EQ(surface->At(0, 1), 0x010203u);

    // Selecting the defaults back releases (and so frees) both.
    EXPECT_NE(dc.SelectObject(defaultBitmap), nullptr);
    EXPECT_NE(dc.SelectObject(defaultPen), nullptr);
    EXPECT_EQ(portable::DrawingSurface(dc.GetSafeHdc()), nullptr);
}

TEST(MemoryContext, DeletingTheContextReleasesWhatItHolds)
{
    // Pen and bitmap are declared outside the block so that both outlive the context. Only the pen
    // is deleted while selected, so the two objects leave the context in different states.
    CPen pen;
    ASSERT_TRUE(pen.CreatePen(win::PS_SOLID, 2, 0));
    CBitmap bitmap;
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 2, 2));
        dc.SelectObject(&pen);
        dc.SelectObject(&bitmap);
        EXPECT_TRUE(pen.DeleteObject());
    }
    // The context is gone: the pen was freed with it, the bitmap is free to go elsewhere.
    CDC other;
    ASSERT_TRUE(other.CreateCompatibleDC(nullptr));
    // A bitmap goes into one context at a time, so this succeeds only if the destroyed context
    // gave up its hold.
    EXPECT_NE(other.SelectObject(&bitmap), nullptr);
}

TEST(MemoryContext, StaleHandlesSelectNothing)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    win::HGDIOBJ stale = nullptr;
    {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 2, 2));
        // The CBitmap's destructor deletes the object when this block ends, and stale keeps the
        // value of a handle that no longer names anything.
        stale = bitmap.GetSafeHandle();
    }
    EXPECT_EQ(dc.SelectObject(stale), nullptr);
    // The cast chooses the overload that takes a handle; a bare nullptr would fit the CBitmap and
    // CPen pointers as well.
    EXPECT_EQ(dc.SelectObject(static_cast<win::HGDIOBJ>(nullptr)), nullptr);
}

TEST(SurfaceContext, BelongsToItsBackend)
{
    portable::Surface surface(2, 2, 0x123456);
    win::HDC handle = portable::CreateSurfaceDC(&surface);
    ASSERT_NE(handle, nullptr);
    {
        CDC dc;
        dc.m_hDC = handle;
        // The fill that follows works only if the refused DeleteDC left both the context and the
        // CDC's handle in place.
        EXPECT_FALSE(dc.DeleteDC()) << "only DeleteSurfaceDC deletes it";
        dc.FillSolidRect(0, 0, 1, 1, 0);
    } // the CDC's destructor leaves it alone
    EXPECT_EQ(surface.At(0, 0), 0u);
    portable::DeleteSurfaceDC(handle);
    EXPECT_EQ(portable::CreateSurfaceDC(nullptr), nullptr);
}

TEST(ContextCalls, OnAnEmptyCdcDoNothing)
{
    CDC dc;
    CBitmap bitmap;
    EXPECT_EQ(dc.SelectObject(&bitmap), nullptr);
    EXPECT_FALSE(dc.BitBlt(0, 0, 1, 1, &dc, 0, 0, win::SRCCOPY));
    dc.FillSolidRect(0, 0, 1, 1, 0);
    // 0xFFFFFFFF is GDI's invalid colour. It has bits above the three colour bytes, so it cannot
    // be mistaken for a previous RGB colour.
    EXPECT_EQ(dc.SetBkColor(0), win::COLORREF { 0xFFFFFFFF });
    EXPECT_FALSE(dc.LineTo(1, 1));
    EXPECT_FALSE(dc.TextOut(0, 0, u"x", 1));
    EXPECT_FALSE(dc.DrawIcon(0, 0, nullptr));
}

TEST(SystemCalls, AnswerAsWindowsDoes)
{
    EXPECT_EQ(win::GetSystemMetrics(win::SM_CXICON), 32);
    EXPECT_EQ(win::GetSystemMetrics(win::SM_CYICON), 32);
    EXPECT_EQ(win::GetSystemMetrics(0), 0);
}

} // namespace
