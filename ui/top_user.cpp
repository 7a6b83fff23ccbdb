// The record in the registry under HKEY_LOCAL_MACHINE: the holder's name and the score.
#include "ui/top_user.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "ui/format.h"
#include "ui/platform/afx.h"
#include "ui/platform/unicode/utf.h"

namespace {

constexpr char16_t kTopUserKey[] = u"Software\\Ulvetta\\Kolvane\\TopUser";
constexpr char16_t kUserNameValue[] = u"username";
constexpr char16_t kScoreValue[] = u"Scores";
// The mutex that two running games share. A wait for it is short: a holder only reads
// and writes two values.
constexpr char16_t kTopUserMutex[] = u"Ulvetta.Kolvane.TopUser";
constexpr win::DWORD kTopUserLockWait = 2000;

} // namespace

void ReadTopUser(TopUserRecord* record)
{
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, kTopUserKey, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return;

    // The values are read without asking for their types, so a name stored as a plain
    // string loads like one stored expandable. Each is read into a zeroed buffer first: a
    // value that is missing, too long or of the wrong size leaves its field as it was.
    char16_t name[kNameUnits] = {};
    win::DWORD size = sizeof(name);
    if (win::RegQueryValueEx(key, kUserNameValue, nullptr, nullptr, name, &size) == win::ERROR_SUCCESS) {
        // Without a terminating zero within the field, the name keeps what fits before it.
        if (BoundedLength(name, kNameUnits) == kNameUnits)
            name[portable::FittingUnits(std::u16string_view(name, kNameUnits), kNameUnits - 1)] = u'\0';
        std::copy(std::begin(name), std::end(name), std::begin(record->userName));
    }

    int32_t score = 0;
    size = sizeof(score);
    if (win::RegQueryValueEx(key, kScoreValue, nullptr, nullptr, &score, &size) == win::ERROR_SUCCESS)
        record->score = size == sizeof(score) ? score : 0;
    win::RegCloseKey(key);
}

void WriteTopUser(const TopUserRecord* record)
{
    // Writing the two values needs no more than the right to set values.
    win::HKEY key = nullptr;
    if (win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, kTopUserKey, 0, nullptr, win::REG_OPTION_NON_VOLATILE,
            win::KEY_SET_VALUE, nullptr, &key, nullptr)
        != win::ERROR_SUCCESS)
        return;
    win::RegSetValueEx(key, kUserNameValue, 0, win::REG_EXPAND_SZ, record->userName, sizeof(record->userName));
    win::RegSetValueEx(key, kScoreValue, 0, win::REG_DWORD, &record->score, sizeof(record->score));
    win::RegCloseKey(key);
}

namespace {

// A write without the lock is checked by reading the record back; this many writes at most.
constexpr int kUnlockedWrites = 5;

bool SameRecord(const TopUserRecord& first, const TopUserRecord& second)
{
    const size_t length = BoundedLength(first.userName, kNameUnits);
    return first.score == second.score && length == BoundedLength(second.userName, kNameUnits)
        && std::equal(first.userName, first.userName + length, second.userName);
}

// Reads the record again and writes record while it is still higher than the one read;
// otherwise takes the stored one into record.
RecordOutcome StoreIfStillHigher(TopUserRecord* record)
{
    TopUserRecord stored {};
    ReadTopUser(&stored);
    if (record->score <= stored.score) {
        *record = stored;
        return RecordOutcome::Beaten;
    }
    WriteTopUser(record);
    return RecordOutcome::Written;
}

// The same without the lock: another game may write between this game's read and its
// write, so the record is read back after each write. It is then this record (written), a
// better one (beaten at the next compare), the one read before (nothing changed: the
// registry did not take the write, which is as far as a write can go), or another, lower
// one that came in between, over which this record is written again. A store that can make
// its write conditional (the page's: written only while the stored text is still the one
// read) refuses a write that would land over a record it has not read.
RecordOutcome StoreWithoutLock(TopUserRecord* record)
{
    TopUserRecord stored {};
    ReadTopUser(&stored);
    for (int write = 1;; ++write) {
        if (record->score <= stored.score) {
            *record = stored;
            return RecordOutcome::Beaten;
        }
        WriteTopUser(record);
        TopUserRecord after {};
        ReadTopUser(&after);
        if (SameRecord(after, *record) || SameRecord(after, stored) || write == kUnlockedWrites)
            return RecordOutcome::Written;
        stored = after;
    }
}

} // namespace

RecordOutcome WriteTopUserIfHigher(TopUserRecord* record)
{
    const win::HANDLE mutex = win::CreateMutex(nullptr, win::FALSE, kTopUserMutex);
    const win::DWORD waited = mutex != nullptr ? win::WaitForSingleObject(mutex, kTopUserLockWait) : win::WAIT_FAILED;
    // Another game holds the lock: it is storing a record of its own, and this one, which
    // that game may have beaten, is not written over it.
    if (waited == win::WAIT_TIMEOUT) {
        std::fputs("kolvane: the new record was not stored: another game kept the record locked\n", stderr);
        win::CloseHandle(mutex);
        return RecordOutcome::Locked;
    }
    // An owner that ended without a release leaves nothing to finish: whatever it wrote is
    // read again like any other record.
    if (waited == win::WAIT_OBJECT_0 || waited == win::WAIT_ABANDONED) {
        const RecordOutcome outcome = StoreIfStillHigher(record);
        win::ReleaseMutex(mutex);
        win::CloseHandle(mutex);
        return outcome;
    }
    // The lock cannot be had at all (no mutex of that name can be made, a wait that fails, a
    // file system without locks, a browser without them). A record lost for want of a lock
    // would be worse than the race that the lock keeps out.
    std::fputs("kolvane: the record's lock could not be taken: the new record is stored without it\n", stderr);
    const RecordOutcome outcome = StoreWithoutLock(record);
    if (mutex != nullptr)
        win::CloseHandle(mutex);
    return outcome;
}

bool ReadHigherTopUser(TopUserRecord* record)
{
    TopUserRecord stored {};
    ReadTopUser(&stored);
    if (stored.score <= record->score)
        return false;
    *record = stored;
    return true;
}

bool MayConcernTopUser(const char16_t* section)
{
    return section == nullptr || std::u16string_view(section) == kTopUserKey;
}
