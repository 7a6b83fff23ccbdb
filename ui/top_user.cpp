// The record in the registry under HKEY_LOCAL_MACHINE: the holder's name and the score.
#include "ui/top_user.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "ui/format.h"
#include "ui/platform/afx.h"
#include "ui/platform/unicode/utf.h"

namespace {

constexpr char16_t kTopUserKey[] = u"Software\\Ulvetta\\Kolvane\\TopUser";
constexpr char16_t kUserNameValue[] = u"username";
constexpr char16_t kScoreValue[] = u"Scores";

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
