// Helpers for the portable layer's tests: a device context on a surface the test owns,
// pixel access in COLORREF terms, and a fresh data folder for the registry file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
        std::string pattern = (std::filesystem::temp_directory_path() / "kolvane-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dataHome = pattern;
        ASSERT_EQ(setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1), 0);
    }

    void TearDown() override
    {
        // Give back write permission that a test may have taken away, so that the folder
        // can be removed.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dataHome, ignored)) {
            if (entry.is_directory(ignored))
                std::filesystem::permissions(
                    entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::permissions(
            m_dataHome, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_dataHome, ignored);
        unsetenv("XDG_DATA_HOME");
    }

    std::filesystem::path m_dataHome;
};

} // namespace portable_test
