// Resource identifiers, shared by kolvane.rc and the code: dialogs (IDD_), bitmaps (IDB_),
// the icon (IDR_) and controls (IDC_).
#pragma once

#define IDD_MAIN 102
#define IDR_MAINFRAME 128
#define IDB_BALLMASK 133
#define IDB_BALLS 134
#define IDB_SELECT 135
#define IDB_REPLAY 136
#define IDB_EXIT 137
#define IDB_BUTTONMASK 138
#define IDB_PHOTOS 142
#define IDD_ABOUTBOX 143
#define IDB_ABOUT 145
#define IDB_ABOUTMASK 146
#define IDD_USERINFO 147
#define IDC_NAME 1000

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The application's help command.
#define ID_HELP 0xE146
