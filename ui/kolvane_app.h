// The application object: it runs the game window as a modal dialog and ends when the
// window closes.
#pragma once

#include "ui/platform/afx.h"

class CKolvaneApp : public CWinApp {
public:
    CKolvaneApp();
    win::BOOL InitInstance() override;
};

extern CKolvaneApp theApp;
