// What only Win32 has: a quit request inside a nested dialog's loop ends that dialog, and,
// posted again, the main window's loop too, after the messages posted before it; it is
// left for the loop outside the main window.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "ui/platform/afx.h"
#include "ui/platform/win32/win32_api.h"

namespace {

constexpr UINT kProbe = WM_APP + 7;

class Counting : public CDialog {
public:
    explicit Counting(uint32_t templateId)
        : CDialog(templateId)
    {
    }

    win::BOOL PreTranslateMessage(win::MSG* message) override
    {
        if (message->message == kProbe)
            ++m_probes;
        return CDialog::PreTranslateMessage(message);
    }

    int m_probes = 0;
};

class Quitting : public CDialog {
public:
    explicit Quitting(HWND main)
        : CDialog(IDD_ABOUTBOX)
        , m_main(main)
    {
    }

    win::BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        PostMessageW(m_main, kProbe, 0, 0);
        PostQuitMessage(5);
        return TRUE;
    }

    HWND m_main;
};

class QuittingMain : public Counting {
public:
    QuittingMain()
        : Counting(IDD_MAIN)
    {
    }

    win::BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetTimer(1, 10);
        return TRUE;
    }

    void OnTimer(uintptr_t) override
    {
        KillTimer(1);
        Quitting nested(win32::ToNative(GetSafeHwnd()));
        m_nestedResult = nested.DoModal();
    }

    intptr_t m_nestedResult = 0;
};

TEST(Win32Loop, AQuitRequestEndsTheNestedLoopAndThenTheMainOne)
{
    QuittingMain main;
    AfxGetApp()->m_pMainWnd = &main;
    intptr_t result = main.DoModal();
    AfxGetApp()->m_pMainWnd = nullptr;
    EXPECT_EQ(main.m_nestedResult, -1) << "the quit request ends the nested dialog";
    EXPECT_EQ(result, -1) << "the re-posted quit request ends the main window";
    EXPECT_EQ(main.m_probes, 1) << "messages posted before the quit request are handled first";
    // The request still waits for the loop outside the main window, with its exit code.
    MSG message {};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 5U);
}

} // namespace
