// The name dialog: asks the holder of a new record for a name.
#pragma once

#include "ui/platform/afx.h"
#include "ui/top_user.h"

// The edit field takes at most this many units, typed or pasted.
inline constexpr int kNameEntryLimit = 32;

class CUserInfo : public CDialog {
public:
    CUserInfo();

    win::BOOL OnInitDialog() override;
    win::BOOL OnCommand(win::UINT id, win::UINT notifyCode) override;

    char16_t m_name[kNameUnits];

private:
    void OnConfirm();
};
