// The game's record step on real Win32, with the record's mutex that Windows cannot give:
// another kind of object (an event) holds its name, so that CreateMutex fails. The record
// is then read again, compared and written without the mutex, and one line on standard
// error says so; a mutex that another thread keeps still keeps the record out.
#include <gtest/gtest.h>

#include <string>

#include "ui/format.h"
#include "ui/platform/afx.h"
#include "ui/platform/win32/win32_api.h"
#include "ui/top_user.h"

namespace {

constexpr char16_t kMutexName[] = u"Ulvetta.Kolvane.TopUser";
constexpr char kWithoutLock[] = "kolvane: the record's lock could not be taken: the new record is stored without it\n";
constexpr char kLockedOut[] = "kolvane: the new record was not stored: another game kept the record locked\n";

TopUserRecord Record(const std::u16string& name, int32_t score)
{
    TopUserRecord record {};
    name.copy(record.userName, kNameUnits - 1);
    record.score = score;
    return record;
}

std::u16string NameOf(const TopUserRecord& record)
{
    return std::u16string(record.userName, BoundedLength(record.userName, kNameUnits));
}

struct Holder {
    HANDLE taken = nullptr; // set once the thread holds the mutex
    HANDLE finish = nullptr; // set by the test when the thread may let go
};

DWORD WINAPI HoldTheRecord(void* parameter)
{
    const auto* holder = static_cast<const Holder*>(parameter);
    const win::HANDLE mutex = win::CreateMutex(nullptr, FALSE, kMutexName);
    if (mutex == nullptr || win::WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0)
        return 1;
    SetEvent(holder->taken);
    WaitForSingleObject(holder->finish, INFINITE);
    win::ReleaseMutex(mutex);
    win::CloseHandle(mutex);
    return 0;
}

class Win32RecordTest : public ::testing::Test {
protected:
    void TearDown() override { RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Ulvetta\\Kolvane\\TopUser"); }
};

TEST_F(Win32RecordTest, WithoutTheMutexTheRecordIsComparedAndStored)
{
    const HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, win32::Wide(kMutexName));
    ASSERT_NE(squatter, nullptr);
    ASSERT_EQ(win::CreateMutex(nullptr, FALSE, kMutexName), nullptr) << "an event holds the mutex's name";
    struct Case {
        const char* name;
        int32_t storedScore;
        RecordOutcome outcome;
        std::u16string keptName;
        int32_t keptScore;
    };
    const Case cases[] = {
        { "a lower record stored", 10, RecordOutcome::Written, u"Bob", 500 },
        { "a better record stored", 900, RecordOutcome::Beaten, u"Ann", 900 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TopUserRecord before = Record(u"Ann", c.storedScore);
        WriteTopUser(&before);
        TopUserRecord record = Record(u"Bob", 500);
        testing::internal::CaptureStderr();
        EXPECT_EQ(WriteTopUserIfHigher(&record), c.outcome);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), kWithoutLock);
        EXPECT_EQ(NameOf(record), c.keptName);
        EXPECT_EQ(record.score, c.keptScore);
        TopUserRecord stored {};
        ReadTopUser(&stored);
        EXPECT_EQ(NameOf(stored), c.keptName);
        EXPECT_EQ(stored.score, c.keptScore);
    }
    CloseHandle(squatter);
}

TEST_F(Win32RecordTest, AMutexThatAnotherGameKeepsKeepsTheRecordOut)
{
    const TopUserRecord before = Record(u"Ann", 10);
    WriteTopUser(&before);
    Holder holder { CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    const HANDLE thread = CreateThread(nullptr, 0, HoldTheRecord, &holder, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(holder.taken, 10000), WAIT_OBJECT_0);

    TopUserRecord record = Record(u"Bob", 500);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteTopUserIfHigher(&record), RecordOutcome::Locked);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kLockedOut);
    TopUserRecord stored {};
    ReadTopUser(&stored);
    EXPECT_EQ(stored.score, 10) << "nothing was written";

    SetEvent(holder.finish);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(holder.taken);
    CloseHandle(holder.finish);
}

} // namespace
