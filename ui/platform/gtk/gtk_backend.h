// The GTK backend's state of an open dialog window, and the helpers its files share: the
// list of open windows, delivery through PreTranslateMessage, paint, timers, the hot key,
// the cursor and the controls built from a dialog template.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "ui/platform/afx.h"
#include "ui/platform/portable/dialog_templates.h"
#include "ui/platform/portable/portable.h"

// GTK comes after the contract's headers: GLib's TRUE and FALSE macros must not reach
// win_types.h. Code below this point writes the contract's BOOL values as kWinTrue and
// kWinFalse.
inline constexpr win::BOOL kWinTrue = 1;
inline constexpr win::BOOL kWinFalse = 0;

#include <gtk/gtk.h>

// The backend's state of one open dialog window.
struct DialogWindow {
    struct Control {
        int id = 0;
        portable::ControlKind kind = portable::ControlKind::StaticText;
        uint32_t style = 0;
        GtkWidget* widget = nullptr;
        // The edit field's limit in UTF-16 units, as EM_LIMITTEXT sets it.
        size_t limit = 32767;
    };

    // Identifies the window in posted messages, which may arrive after it has gone.
    uint64_t serial = 0;
    CDialog* dialog = nullptr;
    DialogWindow* owner = nullptr;
    uint32_t templateId = 0;
    GtkWidget* window = nullptr; // the GtkWindow
    // A window without controls shows its client surface in a drawing area; a window
    // with controls lays them out in a GtkLayout.
    GtkWidget* canvas = nullptr;
    GtkWidget* content = nullptr;
    std::vector<Control> controls;
    portable::Surface client;
    int32_t outerWidth = 0;
    int32_t outerHeight = 0;
    bool enabled = true;
    bool ended = false;
    intptr_t result = win::IDCANCEL;
    GMainLoop* loop = nullptr;
    // Running timers by id, with their GLib source ids.
    std::map<uintptr_t, guint> timers;
    // A frame composed through a window context waits for the next draw.
    bool framePending = false;
    // The cursor the canvas shows now.
    win::StandardCursor shownCursor = win::StandardCursor::Arrow;
    win::HICON bigIcon = nullptr;
    win::HICON smallIcon = nullptr;

    Control* FindControl(int id);
};

namespace gtk_backend {

// The open windows, oldest first, and the one with a given serial (null once it has gone).
std::vector<DialogWindow*>& OpenWindows();
DialogWindow* FindOpenWindow(uint64_t serial);

// Sends a message through PreTranslateMessage, from the addressed window up its chain of
// owners; when none takes it, handler runs. Nothing reaches a window that has ended.
void Deliver(DialogWindow* window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
    const std::function<void()>& handler);

// Disables a window while a modal window it owns is open, and enables it again; answers
// whether it was enabled before, so that a modal run gives back only what it took.
bool SetEnabled(DialogWindow* window, bool enabled);

// Input: keys, the close button, and the mouse on a canvas.
void ConnectWindowInput(DialogWindow& window);
void ConnectCanvasInput(DialogWindow& window);

// Paint: the canvas's draw handler.
void ConnectCanvasPaint(DialogWindow& window);

// Timers: every timer of a window stops at once.
void RemoveTimers(DialogWindow& window);

// The hot key: a window's keys are released when it ends; a key press in one of the
// game's windows counts as the hot key where no system-wide grab could be made.
void ReleaseHotKeys(DialogWindow& window);
bool HandleFocusedHotKey(const GdkEventKey* event);

// The controls of a dialog template, laid out at their template positions.
GtkWidget* BuildControls(DialogWindow& window, const portable::DialogTemplate& description);
// The template's default push button becomes the window's default widget, once the
// controls are inside the window.
void SetDefaultButton(DialogWindow& window);
void FocusFirstTabStop(DialogWindow& window);
// Tab and Shift+Tab move through the tab stops in template order.
bool MoveFocus(DialogWindow& window, bool backwards);
// The control id a widget belongs to, 0 when none.
int ControlIdOf(DialogWindow& window, GtkWidget* widget);

// Dialog units of the templates' font (MS Shell Dlg 8 pt: about 6 × 13 pixels for 4 × 8
// units) to pixels.
constexpr int32_t HorizontalPixels(int32_t dialogUnits)
{
    return (dialogUnits * 6 + 2) / 4;
}
constexpr int32_t VerticalPixels(int32_t dialogUnits)
{
    return (dialogUnits * 13 + 4) / 8;
}

// The icon of a window as GTK takes it; the pixbuf belongs to the cache.
GdkPixbuf* PixbufOfIcon(win::HICON icon);

} // namespace gtk_backend
