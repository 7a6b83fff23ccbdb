// The About box has no logic of its own: OK, Enter, Esc and the close button end it
// through the dialog's defaults.
#include "ui/about.h"

#include "res/resource.h"

CAbout::CAbout()
    : CDialog(IDD_ABOUTBOX)
{
}

void ShowAbout()
{
    CAbout about;
    about.DoModal();
}
