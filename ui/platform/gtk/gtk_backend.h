// The GTK backend: the window model's toolkit on GTK 3 and X11. All of its state lives in
// the one GtkToolkit: the native windows by serial, the hot key grabs, the cursor and the
// icon pixbufs, which are freed when the last window has gone.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ui/platform/afx.h"
#include "ui/platform/window_model/window_model.h"

// GTK comes after the contract's headers: GLib's TRUE and FALSE macros must not reach
// win_types.h.
#include <gtk/gtk.h>

namespace gtk_backend {

// A running timer: its GLib source, and what a tick hands to the model.
struct TimerSource {
    uint64_t window = 0;
    uintptr_t id = 0;
    guint source = 0;
};

// The GTK objects of one open dialog window.
struct NativeWindow {
    uint64_t serial = 0;
    GtkWidget* window = nullptr; // the GtkWindow
    // A window without controls shows its client surface in a drawing area; a window
    // with controls lays them out in a GtkLayout.
    GtkWidget* canvas = nullptr;
    GtkWidget* content = nullptr;
    // The controls' widgets by id, in template order.
    std::vector<std::pair<int, GtkWidget*>> controls;
    GMainLoop* loop = nullptr;
    // Running timers by id.
    std::map<uintptr_t, std::unique_ptr<TimerSource>> timers;
    // A frame composed through a window context waits for the next draw.
    bool framePending = false;
    // The cursor the canvas shows now.
    win::StandardCursor shownCursor = win::StandardCursor::Arrow;
    // The hardware key that is down now, 0 for none: a press of it again is its auto-repeat.
    guint16 downKey = 0;

    GtkWidget* ControlWidget(int id) const;
    int ControlIdOf(GtkWidget* widget) const;
};

// A system-wide grab of a hot key on the X11 root window.
struct HotKeyGrab {
    uint64_t window = 0;
    int id = 0;
    unsigned int keycode = 0;
    unsigned int modifiers = 0;
    // CapsLock and NumLock, which do not change which key it is.
    unsigned int lockModifiers = 0;
};

class GtkToolkit final : public portable::Toolkit {
public:
    void CreateWindow(DialogWindow& window) override;
    void DestroyWindow(DialogWindow& window) override;
    void RunModalLoop(DialogWindow& window) override;
    void EndModalLoop(DialogWindow& window) override;
    void ShowEnabled(DialogWindow& window) override;
    void ShowClientSize(DialogWindow& window) override;
    void Activate(DialogWindow& window) override;
    void MoveWindow(DialogWindow& window, int32_t x, int32_t y) override;
    CPoint WindowPosition(const DialogWindow& window) override;
    void CentreWindow(DialogWindow& window, const DialogWindow* over) override;
    bool IsIconic(const DialogWindow& window) override;
    void ShowIcons(DialogWindow& window) override;
    void ShowFocus(DialogWindow& window, int controlId) override;
    void ShowFrame(DialogWindow& window) override;
    void StartTimer(DialogWindow& window, uintptr_t id, win::UINT period) override;
    void StopTimer(DialogWindow& window, uintptr_t id) override;
    bool GrabHotKey(const portable::HotKeyState& key) override;
    void ReleaseHotKey(const portable::HotKeyState& key) override;
    int RunMessageBox(
        DialogWindow* owner, const portable::MessageBoxRequest& request, portable::ModalScope& modal) override;
    void ShowCursor(DialogWindow& window, win::StandardCursor cursor) override;
    void LastWindowClosed() override;

    NativeWindow* Native(uint64_t serial);
    // The window whose draw handler runs now: what it draws is copied by that handler.
    NativeWindow* m_drawingWindow = nullptr;
    // The message box open now, innermost last.
    std::vector<GtkWidget*> m_messageBoxes;
    std::vector<HotKeyGrab> m_grabs;
    // Hot keys pressed and not yet delivered, and the idle source that delivers them.
    std::deque<portable::HotKeyState> m_postedHotKeys;
    guint m_postSource = 0;

private:
    GdkPixbuf* PixbufOfIcon(win::HICON icon);
    GdkCursor* HandCursor(GdkDisplay* display);
    void InstallDialogStyle();

    std::map<uint64_t, std::unique_ptr<NativeWindow>> m_windows;
    bool m_filterInstalled = false;
    GtkCssProvider* m_dialogStyle = nullptr;
    GdkCursor* m_handCursor = nullptr;
    std::map<win::HICON, GdkPixbuf*> m_iconPixbufs;
};

GtkToolkit& Toolkit();

// The model's window of a native window, null once it has ended or gone.
DialogWindow* ModelWindow(const NativeWindow* native);

// Pieces of the toolkit in their own files: the controls of a template, input, paint,
// timers and the hot key.
GtkWidget* BuildControls(NativeWindow& native, const DialogWindow& window);
void ConnectWindowInput(NativeWindow& native);
void ConnectCanvasInput(NativeWindow& native);
void ConnectCanvasPaint(NativeWindow& native);
// The contract's hot key of a key press in one of the game's windows, or nothing.
bool HotKeyOfEvent(const GdkEventKey* event, win::UINT* modifiers, win::UINT* virtualKey);
bool GrabRootKey(const portable::HotKeyState& key, HotKeyGrab* grab);
void UngrabRootKey(const HotKeyGrab& grab);
GdkFilterReturn FilterRootKeys(GdkXEvent* native, GdkEvent* event, gpointer data);

} // namespace gtk_backend
