// InitCommonControlsEx, which the application calls before its first dialog: the window
// model's controls need no registration, and the call succeeds as on Windows.
#include <gtest/gtest.h>

#include "ui/platform/afx.h"

namespace {

TEST(SystemCalls, CommonControlsNeedNoRegistration)
{
    const win::INITCOMMONCONTROLSEX controls { sizeof(win::INITCOMMONCONTROLSEX), win::ICC_WIN95_CLASSES };
    EXPECT_EQ(win::InitCommonControlsEx(&controls), win::TRUE);
}

} // namespace
