// The parts of the platform contract that every backend shares: the dialog's default
// handlers and the application object's bookkeeping.
#include "ui/platform/afx.h"

namespace {

CWinApp* g_application = nullptr;

} // namespace

CDialog::CDialog(uint32_t templateId, CDialog* parent)
    : m_templateId(templateId)
    , m_parent(parent)
{
}

win::BOOL CDialog::OnInitDialog()
{
    return win::TRUE;
}

void CDialog::OnOK()
{
    EndDialog(win::IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(win::IDCANCEL);
}

win::BOOL CDialog::PreTranslateMessage(win::MSG*)
{
    return win::FALSE;
}

void CDialog::OnPaint()
{
    // A paint cycle with nothing drawn validates the window.
    CPaintDC paint(this);
}

win::HICON CDialog::OnQueryDragIcon()
{
    return nullptr;
}

void CDialog::OnLButtonDown(win::UINT, CPoint)
{
}

void CDialog::OnMouseMove(win::UINT, CPoint)
{
}

void CDialog::OnTimer(uintptr_t)
{
}

void CDialog::OnSettingChange(win::UINT, const char16_t*)
{
}

win::BOOL CDialog::OnCommand(win::UINT id, win::UINT)
{
    if (id == static_cast<win::UINT>(win::IDOK)) {
        OnOK();
        return win::TRUE;
    }
    if (id == static_cast<win::UINT>(win::IDCANCEL)) {
        OnCancel();
        return win::TRUE;
    }
    return win::FALSE;
}

CWinApp::CWinApp(const char16_t*)
{
    g_application = this;
}

CWinApp::~CWinApp()
{
    if (g_application == this)
        g_application = nullptr;
}

win::BOOL CWinApp::InitInstance()
{
    return win::TRUE;
}

void CWinApp::OnHelp()
{
}

void CWinApp::SetRegistryKey(const char16_t* key)
{
    m_registryKey = key != nullptr ? key : u"";
}

CWinApp* AfxGetApp()
{
    return g_application;
}

void AfxEnableControlContainer()
{
}
