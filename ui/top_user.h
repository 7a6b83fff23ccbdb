// The high-score record: its type, its place in the registry, and the name dialog that
// asks a new record holder for a name.
#pragma once

#include <cstdint>

#include "ui/format.h"
#include "ui/platform/afx.h"

inline constexpr size_t kNameUnits = 64;
// The edit field takes at most this many units, typed or pasted.
inline constexpr int kNameEntryLimit = 32;

// All zero means there is no record yet. userName always holds its terminating zero.
struct TopUserRecord {
    char16_t userName[kNameUnits];
    int32_t score;
};

// Fills record from the registry, keeping what it holds where the registry has nothing.
void ReadTopUser(TopUserRecord* record);
void WriteTopUser(const TopUserRecord* record);

// The record line above the board: the holder and the score when the score is above 0,
// else the words that there is no record yet. A name too long for the buffer is shortened
// so that the line always ends with the score and the closing words.
size_t FormatRecordLine(char16_t* buffer, size_t capacity, const TopUserRecord& record);

class CUserInfo : public CDialog {
public:
    CUserInfo();

    win::BOOL OnInitDialog() override;
    win::BOOL OnCommand(win::UINT id, win::UINT notifyCode) override;

    char16_t m_name[kNameUnits];

private:
    void OnConfirm();
};
