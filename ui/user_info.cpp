// The name dialog's set-up and its OK handler, which refuses an empty name.
#include "ui/user_info.h"

#include "res/resource.h"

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
        MessageBox(AfxLoadString(IDS_EMPTY_NAME).data(), AfxLoadString(IDS_MESSAGE_CAPTION).data(), win::MB_OK);
        return;
    }
    CDialog::OnOK();
}
