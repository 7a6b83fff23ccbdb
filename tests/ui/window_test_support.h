// Shared helpers for the window tests: a fresh headless desktop, a stopped clock and a
// private record folder for every test, and readers for the pixels of a frame. Helpers
// shared with the engine tests live in tests/support.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "res/resource.h"
#include "res/texts.h"
#include "tests/support/data_home.h"
#include "tests/support/game_test_support.h"
#include "ui/kolvane_app.h"
#include "ui/kolvane_dlg.h"
#include "ui/layout.h"
#include "ui/platform/headless/headless.h"

namespace window_test {

using kolvane_test::BallCount;
using kolvane_test::CallerTrace;
using kolvane_test::ClearBoard;
using kolvane_test::FillWithoutLines;

inline uint32_t g_clock = 0;
inline uint32_t TestClock()
{
    return g_clock;
}

inline constexpr uint32_t kBackground = 0x0033CC;
inline constexpr uint32_t kFrame = 0x5086DC;
inline constexpr uint32_t kField = 0xCCCCFE;
inline constexpr uint32_t kGrid = 0x0A688B;

inline uint32_t PixelAt(const portable::Surface& frame, int32_t x, int32_t y)
{
    return frame.At(x, y) & 0xFFFFFF;
}

// How many times a long test repeats: the environment's variable when set, else fallback
// (fewer in the sanitizer build).
inline int RepeatCount(const char* variable, int fallback)
{
    const char* configured = std::getenv(variable);
    return configured != nullptr ? std::atoi(configured) : fallback;
}

// Record n is held by "玩家n" with a score of n, so that a record read back shows at once
// whether it is whole.
inline std::u16string NumberedName(int32_t number)
{
    std::u16string name = u"玩家";
    for (const char digit : std::to_string(number))
        name.push_back(static_cast<char16_t>(digit));
    return name;
}

// The centre of the board cell (x, y) in client pixels.
inline CPoint CellCentre(int32_t x, int32_t y)
{
    return { kBoardLeft + kCellPixels * x + kCellPixels / 2, kBoardTop + kCellPixels * y + kCellPixels / 2 };
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.Make();
        m_dataHome = m_folder.Path();
        g_clock = 0;
        SetTickSource(TestClock);
        SetGeneratorState(1);
        g_dropToggle = false;
        headless::ResetDesktop([](const std::string& message) { ADD_FAILURE() << message; });
    }

    void TearDown() override
    {
        EXPECT_EQ(headless::PendingExpectations(), 0U) << "scripted answers left unused";
        SetTickSource(nullptr);
        m_folder.Remove();
    }

    // Runs a game window, the application's main window, with session inside its modal run.
    intptr_t RunWindow(const std::function<void(CKolvaneDlg&, headless::WindowDriver&)>& session)
    {
        CKolvaneDlg window;
        return RunWindow(window, session);
    }

    static intptr_t RunWindow(
        CKolvaneDlg& window, const std::function<void(CKolvaneDlg&, headless::WindowDriver&)>& session)
    {
        theApp.m_pMainWnd = &window;
        intptr_t result = headless::RunModal(window, [&](headless::WindowDriver& driver) { session(window, driver); });
        theApp.m_pMainWnd = nullptr;
        return result;
    }

    static void Click(headless::WindowDriver& driver, CPoint point) { driver.Click(point.x, point.y); }

    std::filesystem::path RegistryFile() const { return m_dataHome / "kolvane" / "registry.ini"; }

    std::filesystem::path m_dataHome;

private:
    kolvane_test::TemporaryDataHome m_folder;
};

} // namespace window_test
