// The web backend: the window model's toolkit in a browser page. The page's event handlers
// only queue messages (page.h); every modal loop, the game window's and each dialog's and
// message box's, takes them in order and hands them to the model, and sleeps while none is
// queued, so that every handler runs inside a C++ loop as on Windows. The whole state lives
// in the one WebToolkit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "ui/platform/afx.h"
#include "ui/platform/web/page.h"
#include "ui/platform/window_model/window_model.h"

namespace web_backend {

class WebToolkit final : public portable::Toolkit {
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

    // Takes and handles the page's messages until done answers true; while none is queued,
    // shows the frames composed meanwhile and sleeps.
    void RunLoop(const std::function<bool()>& done);
    // Shows the frames composed since they were last shown; all of them after a rescale.
    void PresentFrames();
    // Runs task inside whichever modal loop takes messages once the time has passed and
    // the messages queued before it have been handled, as a message posted to the thread
    // would; CancelTasks drops those that have not run yet.
    void PostTask(uint32_t milliseconds, std::function<void()> task);
    void CancelTasks();

private:
    void Dispatch(const PageMessage& message);
    void DispatchHotKey(const PageMessage& message);
    void DispatchBoxAnswer(const PageMessage& message);
    void DispatchTask(const PageMessage& message);
    void HandleEdit(DialogWindow& window, int controlId, int32_t textLength);
    void Present(DialogWindow& window);

    // Windows whose client surface changed since it was last shown.
    std::set<uint64_t> m_pendingFrames;
    // The RGBA bytes of the last frame shown, reused from frame to frame.
    std::vector<uint32_t> m_rgba;
    int32_t m_nextBox = 0;
    // Open message boxes and their answers (0 while a box waits).
    std::map<int32_t, int> m_boxAnswers;
    // The cursor each window shows now.
    std::map<uint64_t, win::StandardCursor> m_cursors;
    // Tasks waiting for their time, by number.
    std::map<int32_t, std::function<void()>> m_tasks;
    int32_t m_nextTask = 0;
};

WebToolkit& Toolkit();

// Makes the program speak the language that the page chose, with the page's catalog of it.
void UsePageLanguage();

} // namespace web_backend
