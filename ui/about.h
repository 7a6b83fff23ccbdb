// The About box: a plain modal dialog that describes the game.
#pragma once

#include "ui/platform/afx.h"

class CAbout : public CDialog {
public:
    CAbout();
};

// Shows the About box and returns when it has closed.
void ShowAbout();
