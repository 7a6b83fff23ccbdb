// The window model's own state and the rules its dialog code shares; internal to the
// model (backends use window_model.h).
#pragma once

#include <cstdint>
#include <vector>

#include "ui/platform/window_model/window_model.h"

namespace portable {

// The cursor the game asked for during the current mouse move (or since the last one),
// and the window under the mouse that shows it.
struct CursorState {
    win::StandardCursor requested = win::StandardCursor::Arrow;
    uint64_t mouseWindow = 0;
    bool insideMouseMove = false;
};

struct WindowState {
    std::vector<DialogWindow*> windows; // open windows, oldest first
    uint64_t nextSerial = 1;
    std::vector<HotKeyState> hotKeys;
    CursorState cursor;
    // The modifiers (MOD_ flags) held with the last key, which GetKeyState reports.
    win::UINT keyModifiers = 0;
};

WindowState& State();

DialogWindow* OwnerFor(const CDialog& dialog);
void SetFocusedControl(DialogWindow& window, int controlId);
// The dialog manager gives the focus to the first control that is a tab stop.
void FocusFirstTabStop(DialogWindow& window);

} // namespace portable
