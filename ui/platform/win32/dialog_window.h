// The Win32 backend's state of an open dialog, shared by the modal loop and the window
// calls: the window handle, how the modal run ends, and the timers and hot keys to drop
// when it does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/platform/afx.h"
#include "ui/platform/win32/win32_api.h"

struct DialogWindow {
    HWND handle = nullptr;
    // The window that owns the dialog and is disabled while it runs; null for none.
    HWND owner = nullptr;
    bool ownerWasEnabled = false;
    bool ended = false;
    intptr_t result = -1;
    std::vector<uintptr_t> timers;
    std::vector<int> hotKeys;
};

namespace win32 {

// The dialog object behind one of our dialog windows, or null for any other window.
CDialog* DialogFromHandle(HWND window);

// The languages of the program's resources, each by its catalog's name (IDS_LANGUAGE of
// its string table); the language the program speaks (language.cpp), chosen when first
// asked for, or set for a test; and a resource of the program in it, or in the original
// language where it has none.
struct ResourceLanguage {
    std::string catalog;
    LANGID id;
};
std::vector<ResourceLanguage> ResourceLanguages();
LANGID ProgramLanguage();
void UseProgramLanguage(LANGID language);
HRSRC FindProgramResource(const wchar_t* type, UINT id);

inline HWND HandleOf(const CDialog* dialog)
{
    return dialog != nullptr && dialog->m_window != nullptr ? dialog->m_window->handle : nullptr;
}

} // namespace win32
