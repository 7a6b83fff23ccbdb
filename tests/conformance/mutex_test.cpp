// Named mutexes as the game relies on them, on every backend: a wait takes the mutex, the
// program's one thread owns it through every handle of its name, and each wait needs a
// release of its own. Keeping other programs out is held by each platform's own tests.
#include <gtest/gtest.h>

#include "tests/conformance/driver.h"

namespace {

using namespace win;

TEST(Mutex, AWaitTakesItAndEachWaitNeedsItsRelease)
{
    const HANDLE first = CreateMutex(nullptr, FALSE, u"Ulvetta.KolvaneConformance.Mutex");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ReleaseMutex(first), FALSE) << "nobody owns it yet";
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    // Another handle of the same name reaches the same mutex, which this thread owns.
    const HANDLE second = CreateMutex(nullptr, FALSE, u"Ulvetta.KolvaneConformance.Mutex");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(WaitForSingleObject(second, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(ReleaseMutex(second), TRUE);
    EXPECT_EQ(ReleaseMutex(first), TRUE);
    EXPECT_EQ(ReleaseMutex(first), FALSE) << "two waits, two releases";
    EXPECT_EQ(CloseHandle(second), TRUE);
    // Released, it is taken again (in the page, once the browser has heard of the release).
    EXPECT_EQ(WaitForSingleObject(first, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(ReleaseMutex(first), TRUE);
    EXPECT_EQ(CloseHandle(first), TRUE);
}

} // namespace
