// Device contexts, bitmaps and pens on real GDI, and the paint cycle of a window.
#include "ui/platform/afx.h"

#include "ui/platform/win32/dialog_window.h"
#include "ui/platform/win32/win32_api.h"

struct PaintState {
    HWND window = nullptr;
    PAINTSTRUCT paint {};
};

CBitmap::~CBitmap()
{
    DeleteObject();
}

bool CBitmap::LoadBitmap(uint32_t resourceId)
{
    DeleteObject();
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId));
    m_handle = win32::FromNative(static_cast<HGDIOBJ>(bitmap));
    return bitmap != nullptr;
}

bool CBitmap::CreateCompatibleBitmap(CDC* reference, int32_t width, int32_t height)
{
    DeleteObject();
    HDC referenceDc = reference != nullptr ? win32::ToNative(reference->m_hDC) : nullptr;
    // Without a reference the bitmap suits the screen.
    HDC screenDc = referenceDc == nullptr ? ::GetDC(nullptr) : nullptr;
    HBITMAP bitmap = ::CreateCompatibleBitmap(referenceDc != nullptr ? referenceDc : screenDc, width, height);
    if (screenDc != nullptr)
        ::ReleaseDC(nullptr, screenDc);
    m_handle = win32::FromNative(static_cast<HGDIOBJ>(bitmap));
    return bitmap != nullptr;
}

bool CBitmap::DeleteObject()
{
    if (m_handle == nullptr)
        return false;
    BOOL deleted = ::DeleteObject(win32::ToNative(m_handle));
    m_handle = nullptr;
    return deleted != FALSE;
}

CPen::~CPen()
{
    DeleteObject();
}

bool CPen::CreatePen(int style, int32_t width, win::COLORREF colour)
{
    DeleteObject();
    HPEN pen = ::CreatePen(style, width, colour);
    m_handle = win32::FromNative(static_cast<HGDIOBJ>(pen));
    return pen != nullptr;
}

bool CPen::DeleteObject()
{
    if (m_handle == nullptr)
        return false;
    BOOL deleted = ::DeleteObject(win32::ToNative(m_handle));
    m_handle = nullptr;
    return deleted != FALSE;
}

CDC::~CDC()
{
    DeleteDC();
}

bool CDC::CreateCompatibleDC(CDC* reference)
{
    DeleteDC();
    HDC dc = ::CreateCompatibleDC(reference != nullptr ? win32::ToNative(reference->m_hDC) : nullptr);
    m_hDC = win32::FromNative(dc);
    return dc != nullptr;
}

bool CDC::DeleteDC()
{
    if (m_hDC == nullptr)
        return false;
    HDC dc = win32::ToNative(m_hDC);
    m_hDC = nullptr;
    // Only a memory context belongs to its CDC; window and paint contexts go back to
    // their window through ReleaseDC and EndPaint.
    if (GetObjectType(dc) != OBJ_MEMDC)
        return false;
    return ::DeleteDC(dc) != FALSE;
}

win::HGDIOBJ CDC::SelectObject(CBitmap* bitmap)
{
    return bitmap != nullptr ? SelectObject(bitmap->m_handle) : nullptr;
}

win::HGDIOBJ CDC::SelectObject(CPen* pen)
{
    return pen != nullptr ? SelectObject(pen->m_handle) : nullptr;
}

win::HGDIOBJ CDC::SelectObject(win::HGDIOBJ object)
{
    if (m_hDC == nullptr || object == nullptr)
        return nullptr;
    return win32::FromNative(::SelectObject(win32::ToNative(m_hDC), win32::ToNative(object)));
}

bool CDC::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, CDC* source, int32_t sourceX, int32_t sourceY,
    win::DWORD rasterOperation)
{
    HDC sourceDc = source != nullptr ? win32::ToNative(source->m_hDC) : nullptr;
    return ::BitBlt(win32::ToNative(m_hDC), x, y, width, height, sourceDc, sourceX, sourceY, rasterOperation) != FALSE;
}

void CDC::FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height, win::COLORREF colour)
{
    HDC dc = win32::ToNative(m_hDC);
    ::SetBkColor(dc, colour);
    RECT rect { x, y, x + width, y + height };
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

win::COLORREF CDC::SetBkColor(win::COLORREF colour)
{
    return ::SetBkColor(win32::ToNative(m_hDC), colour);
}

CPoint CDC::MoveTo(int32_t x, int32_t y)
{
    POINT previous {};
    MoveToEx(win32::ToNative(m_hDC), x, y, &previous);
    return CPoint { previous.x, previous.y };
}

bool CDC::LineTo(int32_t x, int32_t y)
{
    return ::LineTo(win32::ToNative(m_hDC), x, y) != FALSE;
}

bool CDC::TextOut(int32_t x, int32_t y, const char16_t* text, int32_t count)
{
    return TextOutW(win32::ToNative(m_hDC), x, y, win32::Wide(text), count) != FALSE;
}

CSize CDC::GetTextExtent(const char16_t* text, int32_t count) const
{
    SIZE size {};
    if (m_hDC == nullptr || count < 0 || (text == nullptr && count > 0))
        return {};
    GetTextExtentPoint32W(win32::ToNative(m_hDC), win32::Wide(text), count, &size);
    return { size.cx, size.cy };
}

bool CDC::DrawIcon(int32_t x, int32_t y, win::HICON icon)
{
    return ::DrawIcon(win32::ToNative(m_hDC), x, y, win32::ToNative(icon)) != FALSE;
}

CPaintDC::CPaintDC(CDialog* window)
    : m_window(window)
{
    HWND handle = win32::HandleOf(window);
    if (handle == nullptr)
        return;
    m_paint = new PaintState;
    m_paint->window = handle;
    m_hDC = win32::FromNative(BeginPaint(handle, &m_paint->paint));
}

CPaintDC::~CPaintDC()
{
    if (m_paint != nullptr) {
        EndPaint(m_paint->window, &m_paint->paint);
        delete m_paint;
        m_paint = nullptr;
    }
    // The paint context is the window's: the base destructor must not delete it.
    m_hDC = nullptr;
}
