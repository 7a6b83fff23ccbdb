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

RecordOutcome WriteTopUserIfHigher(TopUserRecord* record)
{
    const win::HANDLE mutex = win::CreateMutex(nullptr, win::FALSE, kTopUserMutex);
    const win::DWORD waited = mutex != nullptr ? win::WaitForSingleObject(mutex, kTopUserLockWait) : win::WAIT_FAILED;
    // An owner that ended without a release leaves nothing to finish: whatever it wrote is
    // read again below like any other record.
    if (waited != win::WAIT_OBJECT_0 && waited != win::WAIT_ABANDONED) {
        std::fputs(waited == win::WAIT_TIMEOUT
                ? "kolvane: the new record was not stored: another game kept the record locked\n"
                : "kolvane: the new record was not stored: the record's lock could not be taken\n",
            stderr);
        if (mutex != nullptr)
            win::CloseHandle(mutex);
        return RecordOutcome::Locked;
    }
    TopUserRecord stored {};
    ReadTopUser(&stored);
    RecordOutcome outcome = RecordOutcome::Written;
    if (record->score > stored.score) {
        WriteTopUser(record);
    } else {
        *record = stored;
        outcome = RecordOutcome::Beaten;
    }
    win::ReleaseMutex(mutex);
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
