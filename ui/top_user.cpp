// The record in the registry under HKEY_LOCAL_MACHINE, and the name dialog's OK handler.
#include "ui/top_user.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "res/resource.h"
#include "res/texts.h"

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
            name[FittingUnits(std::u16string_view(name, kNameUnits), kNameUnits - 1)] = u'\0';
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

size_t FormatRecordLine(char16_t* buffer, size_t capacity, const TopUserRecord& record)
{
    if (record.score <= 0)
        return FormatBounded(buffer, capacity, u"" TEXT_NO_RECORD_LINE, {});

    std::u16string_view format = u"" TEXT_RECORD_LINE;
    char16_t score[16] = {};
    size_t scoreDigits = FormatBounded(score, std::size(score), u"%d", { record.score });
    size_t fixedUnits = format.size() - 4; // the format without its %s and %d
    size_t room = capacity > 0 ? capacity - 1 : 0;
    size_t nameBudget = room > fixedUnits + scoreDigits ? room - fixedUnits - scoreDigits : 0;
    std::u16string_view name(record.userName, BoundedLength(record.userName, kNameUnits));
    name = name.substr(0, FittingUnits(name, nameBudget));
    return FormatBounded(buffer, capacity, format, { name, record.score });
}

CUserInfo::CUserInfo()
    : CDialog(IDD_USERINFO)
    , m_name {}
{
}

win::BOOL CUserInfo::OnInitDialog()
{
    CDialog::OnInitDialog();
    SendDlgItemMessage(IDC_NAME, win::EM_LIMITTEXT, kNameEntryLimit, 0);
    // The focus goes to the first tab stop, the OK button.
    return win::TRUE;
}

win::BOOL CUserInfo::OnCommand(win::UINT id, win::UINT notifyCode)
{
    if (id == static_cast<win::UINT>(win::IDOK)) {
        OnConfirm();
        return win::TRUE;
    }
    return CDialog::OnCommand(id, notifyCode);
}

// The OK button, or Enter on it: an empty name is refused and the dialog stays open; any
// other text, blanks included, is taken as it is.
void CUserInfo::OnConfirm()
{
    GetDlgItemText(IDC_NAME, m_name, static_cast<int>(kNameUnits));
    if (m_name[0] == u'\0') {
        MessageBox(u"" TEXT_EMPTY_NAME, u"" TEXT_MESSAGE_CAPTION, win::MB_OK);
        return;
    }
    CDialog::OnOK();
}
