// Bitmaps and pens, and the bookkeeping that ties them to device contexts: which handles
// are live, what is selected where, and when a deleted object is finally freed.
// (CBitmap::LoadBitmap belongs to the resources, which make their bitmaps here.)
#include <unordered_set>
#include <utility>

#include "ui/platform/afx.h"
#include "ui/platform/drawing/gdi_objects.h"

namespace portable {

namespace {

using win::GdiObject;

// Every bitmap and pen made here and not yet freed. Handles are checked against it, so
// that a stale or foreign handle selects nothing instead of being followed.
std::unordered_set<GdiObject*>& LiveObjects()
{
    static std::unordered_set<GdiObject*> objects;
    return objects;
}

GdiObject MakeStockObject(GdiObject::Kind kind)
{
    GdiObject object;
    object.kind = kind;
    object.stock = true;
    return object;
}

GdiObject* DefaultBitmap()
{
    static GdiObject bitmap = MakeStockObject(GdiObject::Kind::DefaultBitmap);
    return &bitmap;
}

// The pen a new context holds: black, one pixel wide (the members' defaults).
GdiObject* DefaultPen()
{
    static GdiObject pen = MakeStockObject(GdiObject::Kind::Pen);
    return &pen;
}

bool IsLive(GdiObject* object)
{
    return object != nullptr && (object == DefaultBitmap() || object == DefaultPen() || LiveObjects().contains(object));
}

void Free(GdiObject* object)
{
    LiveObjects().erase(object);
    delete object;
}

// A context lets go of an object; an object deleted while selected is freed when its
// last context lets go.
void Release(GdiObject* object)
{
    if (object == nullptr || object->stock)
        return;
    --object->selections;
    if (object->selections == 0 && object->deletePending)
        Free(object);
}

GdiObject* Adopt(GdiObject* object)
{
    LiveObjects().insert(object);
    return object;
}

} // namespace

win::HDC CreateMemoryDC()
{
    auto* dc = new win::DeviceContextObject;
    dc->kind = win::DeviceContextObject::Kind::Memory;
    dc->bitmap = DefaultBitmap();
    dc->pen = DefaultPen();
    return dc;
}

void DestroyDC(win::HDC dc)
{
    if (dc == nullptr)
        return;
    Release(dc->bitmap);
    Release(dc->pen);
    delete dc;
}

Surface* DrawingSurface(win::HDC dc)
{
    if (dc == nullptr)
        return nullptr;
    if (dc->kind == win::DeviceContextObject::Kind::Surface)
        return dc->target;
    if (dc->bitmap != nullptr && dc->bitmap->kind == GdiObject::Kind::Bitmap)
        return &dc->bitmap->surface;
    return nullptr;
}

win::HGDIOBJ SelectIntoDC(win::HDC dc, win::HGDIOBJ object)
{
    if (dc == nullptr || !IsLive(object) || object->deletePending)
        return nullptr;
    GdiObject** slot = nullptr;
    if (object->kind == GdiObject::Kind::Pen) {
        slot = &dc->pen;
    } else {
        // A window's context draws on its window; bitmaps go only into memory contexts,
        // and a bitmap into one context at a time (the default bitmap excepted).
        if (dc->kind != win::DeviceContextObject::Kind::Memory)
            return nullptr;
        if (!object->stock && object->selections > 0 && dc->bitmap != object)
            return nullptr;
        slot = &dc->bitmap;
    }
    GdiObject* previous = *slot;
    if (previous == object)
        return previous;
    if (!object->stock)
        ++object->selections;
    *slot = object;
    // The previous object is answered even when letting go of it frees it (it had been
    // deleted while selected), as GDI answers such a handle; it is then no longer live
    // and selects nothing.
    Release(previous);
    return previous;
}

win::HGDIOBJ CreateBitmapObject(Surface surface)
{
    auto* object = new GdiObject;
    object->kind = GdiObject::Kind::Bitmap;
    object->surface = std::move(surface);
    return Adopt(object);
}

win::HGDIOBJ CreatePenObject(int32_t width, win::COLORREF colour)
{
    auto* object = new GdiObject;
    object->kind = GdiObject::Kind::Pen;
    object->penWidth = width;
    object->penColour = colour;
    return Adopt(object);
}

void DeleteGdiObject(win::HGDIOBJ object)
{
    if (!IsLive(object) || object->stock || object->deletePending)
        return;
    if (object->selections > 0)
        object->deletePending = true;
    else
        Free(object);
}

const Surface* BitmapSurface(win::HGDIOBJ object)
{
    if (!IsLive(object) || object->kind != GdiObject::Kind::Bitmap)
        return nullptr;
    return &object->surface;
}

} // namespace portable

CBitmap::~CBitmap()
{
    DeleteObject();
}

bool CBitmap::CreateCompatibleBitmap(CDC*, int32_t width, int32_t height)
{
    // Every context here is 32-bit colour, so the reference context does not change the
    // format. Sizes beyond 2^26 pixels (256 MiB) are refused rather than attempted.
    constexpr int64_t kMaximumPixels = int64_t { 1 } << 26;
    if (m_handle != nullptr || width <= 0 || height <= 0
        || static_cast<int64_t>(width) * static_cast<int64_t>(height) > kMaximumPixels)
        return false;
    m_handle = portable::CreateBitmapObject(portable::Surface(width, height, 0));
    return true;
}

bool CBitmap::DeleteObject()
{
    if (m_handle == nullptr)
        return false;
    portable::DeleteGdiObject(m_handle);
    m_handle = nullptr;
    return true;
}

CPen::~CPen()
{
    DeleteObject();
}

bool CPen::CreatePen(int style, int32_t width, win::COLORREF colour)
{
    if (m_handle != nullptr || style != win::PS_SOLID)
        return false;
    // Width 0 means one pixel, whatever the mapping, as in GDI.
    m_handle = portable::CreatePenObject(width < 1 ? 1 : width, colour);
    return true;
}

bool CPen::DeleteObject()
{
    if (m_handle == nullptr)
        return false;
    portable::DeleteGdiObject(m_handle);
    m_handle = nullptr;
    return true;
}
