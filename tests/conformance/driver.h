// The conformance suite of the platform contract is written once and built against every
// backend; each backend gives it a Driver: the player's input, what the player would see of
// windows and boxes, and the steps that play a test inside the modal loops.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/platform/afx.h"

namespace conformance {

// Keys a player presses: the dialog manager's, the hot key, and keys that it gives no
// meaning (the right arrow, Space, Ctrl+N), which reach PreTranslateMessage as WM_KEYDOWN.
enum class Key { Enter, Escape, Tab, HotKey, Right, Space, ControlN };

// A message box that is open now, as the player sees it.
struct OpenBox {
    std::u16string text;
    std::u16string caption;
    const CDialog* owner = nullptr;
};

// The base units of a dialog's font: the pixels of 4 horizontal and 8 vertical dialog units.
struct BaseUnits {
    int32_t x = 0;
    int32_t y = 0;
};

// A control of an open dialog that shows a text: the room its window gives the text, and
// what the text needs there in the dialog's font (a static text wrapped at its width, its
// widest word and its lines' height; a button's label on one line), in pixels.
struct ControlFit {
    int id = 0;
    std::u16string text;
    CSize room;
    CSize needed;
};

class Driver {
public:
    virtual ~Driver() = default;

    // Steps run one after another inside the innermost modal loop that is running. A step
    // queued with Then runs once the input the step before it gave has been handled; a step
    // queued with ThenModal opens a modal loop itself (DoModal, MessageBox), and the steps
    // after it run inside that loop. After runs a step once at least the given time has
    // passed on the backend's clock.
    virtual void Then(std::function<void()> step) = 0;
    virtual void ThenModal(std::function<void()> step) = 0;
    virtual void After(uint32_t milliseconds, std::function<void()> step) = 0;

    // Input where the keyboard is: the innermost message box, else the active dialog.
    virtual void Press(Key key) = 0;
    // Text typed character by character, and text inserted at once (pasted, or committed
    // by an input method), into the focused edit field.
    virtual void Type(std::u16string_view text) = 0;
    virtual void Paste(std::u16string_view text) = 0;
    // The title bar's close button of the active window.
    virtual void CloseActiveWindow() = 0;

    // What the toolkit shows: the control of dialog with the keyboard focus (0 for none),
    // whether the window takes input, its owner, and the message box open now.
    virtual int FocusedControl(const CDialog& dialog) = 0;
    virtual bool IsEnabled(const CDialog& dialog) = 0;
    virtual const CDialog* Owner(const CDialog& dialog) = 0;
    virtual std::optional<OpenBox> ActiveMessageBox() = 0;
    virtual BaseUnits DialogBaseUnits(const CDialog& dialog) = 0;

    // Should a test lose its way, every box and window is ended once the given time has
    // passed; Disarm answers whether that happened.
    virtual void ArmRescue(uint32_t milliseconds) = 0;
    virtual bool DisarmRescue() = 0;

    // The pixels of a bitmap, 0x00RRGGBB row by row.
    virtual std::vector<uint32_t> Pixels(CBitmap& bitmap, int32_t width, int32_t height) = 0;

    // The languages the program has, by their catalogs' names, the original's ("") first;
    // from UseLanguage on, the program speaks that one, as it would for a player who asks
    // for it, in every window opened and every text loaded afterwards.
    virtual std::vector<std::string> Languages() = 0;
    virtual void UseLanguage(const std::string& language) = 0;
    // The controls of an open dialog that show a text, measured in the toolkit's own
    // controls; none on a backend without a toolkit's controls.
    virtual std::vector<ControlFit> MeasureControls(const CDialog& dialog) = 0;
};

Driver& TheDriver();

} // namespace conformance
