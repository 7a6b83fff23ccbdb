// Start-up: common controls, the framework's profile key, then the game window until it
// closes. There is no message loop of the application's own.
#include "ui/kolvane_app.h"

#include "res/names.h"
#include "ui/kolvane_dlg.h"

CKolvaneApp theApp;

CKolvaneApp::CKolvaneApp()
    : CWinApp(nullptr)
{
}

win::BOOL CKolvaneApp::InitInstance()
{
    win::INITCOMMONCONTROLSEX controls { sizeof(win::INITCOMMONCONTROLSEX), win::ICC_WIN95_CLASSES };
    win::InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(u"" TEXT_PROFILE_KEY);

    {
        CKolvaneDlg dialog;
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
    }
    // FALSE ends the application instead of entering a message loop.
    return win::FALSE;
}
