// Helpers for the portable layer's tests: a device context on a surface the test owns,
// pixel access in COLORREF terms, and a fresh data folder for the registry file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/data_home.h"
#include "ui/platform/afx.h"
#include "ui/platform/portable/portable.h"

namespace portable_test {

// A surface with a CDC drawing on it, released the way a backend releases its window
// contexts (DeleteSurfaceDC, then m_hDC cleared).
struct Canvas {
    portable::Surface surface;
    CDC dc;

    Canvas(int32_t width, int32_t height, uint32_t fill = 0)
        : surface(width, height, fill)
    {
        dc.m_hDC = portable::CreateSurfaceDC(&surface);
    }
    ~Canvas()
    {
        portable::DeleteSurfaceDC(dc.m_hDC);
        dc.m_hDC = nullptr;
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint32_t& At(int32_t x, int32_t y)
    {
        return surface.pixels[static_cast<size_t>(y) * static_cast<size_t>(surface.width) + static_cast<size_t>(x)];
    }
};

// Each test gets its own empty $XDG_DATA_HOME, removed afterwards.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.Make();
        m_dataHome = m_folder.Path();
    }

    void TearDown() override { m_folder.Remove(); }

    std::filesystem::path m_dataHome;

private:
    kolvane_test::TemporaryDataHome m_folder;
};

} // namespace portable_test
