// Scoped helpers for drawing: a window's device context given back when the scope ends,
// and the objects selected into a context selected out again.
#pragma once

#include <vector>

#include "ui/platform/afx.h"

// The window's device context for one drawing pass, released when the pass ends.
class WindowDC {
public:
    explicit WindowDC(CDialog& window)
        : m_window(window)
        , m_dc(window.GetDC())
    {
    }
    ~WindowDC()
    {
        if (m_dc != nullptr)
            m_window.ReleaseDC(m_dc);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    CDC* Get() const { return m_dc; }

private:
    CDialog& m_window;
    CDC* m_dc;
};

// Selects objects into a context and, when the scope ends, selects back what each of them
// replaced, the latest first, so that the context holds its own objects again before
// anything that was selected into it is deleted. Declare it after the objects it selects.
class ScopedSelection {
public:
    explicit ScopedSelection(CDC& dc)
        : m_dc(dc)
    {
    }
    ~ScopedSelection()
    {
        for (auto replaced = m_replaced.rbegin(); replaced != m_replaced.rend(); ++replaced)
            m_dc.SelectObject(*replaced);
    }
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;

    // An object that cannot be selected (an empty bitmap or pen) changes nothing.
    template <typename Object> void Select(Object* object)
    {
        win::HGDIOBJ replaced = m_dc.SelectObject(object);
        if (replaced != nullptr)
            m_replaced.push_back(replaced);
    }

private:
    CDC& m_dc;
    std::vector<win::HGDIOBJ> m_replaced;
};
