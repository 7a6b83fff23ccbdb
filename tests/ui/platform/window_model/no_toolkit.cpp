// The toolkit of the window model's tests, which run without a backend: the rules they hold
// need none, so a call that reaches it fails the test that made it.
#include <gtest/gtest.h>

#include "ui/platform/window_model/window_model.h"

namespace {

class NoToolkit final : public portable::Toolkit {
public:
    void CreateWindow(DialogWindow&) override { Reached("CreateWindow"); }
    void DestroyWindow(DialogWindow&) override { Reached("DestroyWindow"); }
    void RunModalLoop(DialogWindow&) override { Reached("RunModalLoop"); }
    void EndModalLoop(DialogWindow&) override { Reached("EndModalLoop"); }
    void ShowEnabled(DialogWindow&) override { Reached("ShowEnabled"); }
    void ShowClientSize(DialogWindow&) override { Reached("ShowClientSize"); }
    void Activate(DialogWindow&) override { Reached("Activate"); }
    void MoveWindow(DialogWindow&, int32_t, int32_t) override { Reached("MoveWindow"); }
    CPoint WindowPosition(const DialogWindow&) override
    {
        Reached("WindowPosition");
        return {};
    }
    void CentreWindow(DialogWindow&, const DialogWindow*) override { Reached("CentreWindow"); }
    bool IsIconic(const DialogWindow&) override
    {
        Reached("IsIconic");
        return false;
    }
    void ShowIcons(DialogWindow&) override { Reached("ShowIcons"); }
    void ShowFocus(DialogWindow&, int) override { Reached("ShowFocus"); }
    void ShowFrame(DialogWindow&) override { Reached("ShowFrame"); }
    void StartTimer(DialogWindow&, uintptr_t, win::UINT) override { Reached("StartTimer"); }
    void StopTimer(DialogWindow&, uintptr_t) override { Reached("StopTimer"); }
    bool GrabHotKey(const portable::HotKeyState&) override
    {
        Reached("GrabHotKey");
        return false;
    }
    void ReleaseHotKey(const portable::HotKeyState&) override { Reached("ReleaseHotKey"); }
    int RunMessageBox(DialogWindow*, const portable::MessageBoxRequest&, portable::ModalScope&) override
    {
        Reached("RunMessageBox");
        return 0;
    }
    void ShowCursor(DialogWindow&, win::StandardCursor) override { Reached("ShowCursor"); }
    void LastWindowClosed() override { Reached("LastWindowClosed"); }

private:
    static void Reached(const char* call) { ADD_FAILURE() << "the window model called its toolkit's " << call; }
};

} // namespace

portable::Toolkit& portable::TheToolkit()
{
    static NoToolkit toolkit;
    return toolkit;
}
