// Resource identifiers, shared by kolvane.rc and the code: dialogs (IDD_), bitmaps (IDB_),
// the icon (IDR_), controls (IDC_) and the texts of the string table (IDS_).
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

// The string table: the texts that the game window loads in the program's language. They
// are one block of sixteen (the numbers 256 to 271). IDS_LANGUAGE names the language of
// its table, as its catalog is named (the original's is zh_CN).
#define IDS_LANGUAGE 256
#define IDS_MESSAGE_CAPTION 257
#define IDS_CONFIRM_EXIT 258
#define IDS_CONFIRM_REPLAY 259
#define IDS_LEVEL_UP 260
#define IDS_GAME_OVER_RESTART 261
#define IDS_KEEP_LEVEL 262
#define IDS_EMPTY_NAME 263
#define IDS_SCORE_LINE 264
#define IDS_LEVEL_LINE 265
#define IDS_RECORD_LINE 266
#define IDS_NO_RECORD_LINE 267
#define IDS_NAME_SHORTENED 268

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The application's help command.
#define ID_HELP 0xE146
