// What only Win32 has: a mutex is owned by a thread. Another thread holding it, as the
// thread of another running copy of the game would, keeps a wait out until it releases
// the mutex, or until it ends without a release, when the wait takes it as abandoned.
#include <gtest/gtest.h>

#include "ui/platform/afx.h"
#include "ui/platform/win32/win32_api.h"

namespace {

constexpr char16_t kName[] = u"Ulvetta.KolvaneConformance.Held";

struct Holder {
    HANDLE taken = nullptr; // set once the thread holds the mutex
    HANDLE finish = nullptr; // set by the test when the thread may end
    bool release = true; // whether it releases the mutex before it ends
};

DWORD WINAPI Hold(void* parameter)
{
    const auto* holder = static_cast<const Holder*>(parameter);
    const win::HANDLE mutex = win::CreateMutex(nullptr, FALSE, kName);
    if (mutex == nullptr || win::WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0)
        return 1;
    SetEvent(holder->taken);
    WaitForSingleObject(holder->finish, INFINITE);
    if (holder->release)
        win::ReleaseMutex(mutex);
    win::CloseHandle(mutex);
    return 0;
}

TEST(Win32Mutex, AnotherOwnerKeepsAWaitOutUntilItReleasesOrEnds)
{
    for (const bool release : { true, false }) {
        SCOPED_TRACE(release ? "released" : "ended without a release");
        Holder holder { CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr),
            release };
        const HANDLE thread = CreateThread(nullptr, 0, Hold, &holder, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(WaitForSingleObject(holder.taken, 10000), WAIT_OBJECT_0);

        const win::HANDLE mutex = win::CreateMutex(nullptr, FALSE, kName);
        ASSERT_NE(mutex, nullptr);
        EXPECT_EQ(win::WaitForSingleObject(mutex, 100), static_cast<win::DWORD>(WAIT_TIMEOUT));
        EXPECT_EQ(win::ReleaseMutex(mutex), FALSE) << "a wait that timed out owns nothing";
        SetEvent(holder.finish);
        EXPECT_EQ(
            win::WaitForSingleObject(mutex, 10000), static_cast<win::DWORD>(release ? WAIT_OBJECT_0 : WAIT_ABANDONED));
        EXPECT_EQ(win::ReleaseMutex(mutex), TRUE);
        EXPECT_EQ(win::CloseHandle(mutex), TRUE);

        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(holder.taken);
        CloseHandle(holder.finish);
    }
}

} // namespace
