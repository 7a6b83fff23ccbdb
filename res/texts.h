// Every text the player sees, in UTF-8, shared by kolvane.rc and the code. The code turns
// them into UTF-16 literals with u"" TEXT_NAME. These are the original texts and the
// msgids of the translations: xgettext reads them into po/kolvane.pot, with the notes
// marked TRANSLATORS.
#pragma once

// Dialog templates.
// TRANSLATORS: the game window's caption: the game's name and, in parentheses, who made it.
#define TEXT_MAIN_CAPTION "Kolvane(Ulvetta 出品)"
// TRANSLATORS: the OK button of the About box and of the name dialog, and of message boxes
// on Linux and in the browser.
#define TEXT_OK_BUTTON "确定"
#define TEXT_ABOUT_CAPTION "关于Kolvane"
// TRANSLATORS: the About box's description, wrapped in its box; it begins with four spaces.
// Where it needs more room than the original, give the About box a larger layout (the
// message of the context IDD_ABOUTBOX).
#define TEXT_ABOUT_DESCRIPTION                                                                                         \
    "    Kolvane是简单易玩的小游戏，适合办公族，在工作之余小换脑筋，游戏的规则很易学，每移动一次彩球，就会有球加入棋盘，" \
    "如果移动一个球，能组成五个以上同色球，就可消去一路，同时没有球加入，移动球到达的位置要有通道可过。"
#define TEXT_ABOUT_CONTACT_FIRST "作者：Ulvetta 游戏工作室"
#define TEXT_ABOUT_NOTE "本游戏利用业余时间编写，送给喜欢动脑筋的朋友。"
#define TEXT_ABOUT_CONTACT_SECOND "邮箱：kolvane@ulvetta.example"
#define TEXT_USERINFO_CAPTION "请输入你的名字"
// TRANSLATORS: the name dialog's prompt, after a game that set a new record: mock-solemn
// praise, then the request for the player's name. Where it needs more room, give the dialog
// a larger layout (the message of the context IDD_USERINFO).
#define TEXT_USERINFO_PROMPT "哎呀，英雄啊！看来你不辜负党对你的期望嘛！请阁下输入高姓大名："

// Message boxes: the caption of every box the game shows, the buttons a Chinese Windows
// gives them (OK is TEXT_OK_BUTTON), and the texts.
// TRANSLATORS: the caption of every message box.
#define TEXT_MESSAGE_CAPTION "提示"
// TRANSLATORS: the buttons of the message boxes on Linux and in the browser (Windows names
// them itself).
#define TEXT_CANCEL_BUTTON "取消"
#define TEXT_YES_BUTTON "是"
#define TEXT_NO_BUTTON "否"
// TRANSLATORS: asked when Exit is clicked during a game; OK closes the game.
#define TEXT_CONFIRM_EXIT "游戏还没有结束，您确认要退出吗？"
// TRANSLATORS: asked when Replay is clicked during a game; OK starts a new one.
#define TEXT_CONFIRM_REPLAY "游戏还没有结束，您确认要重新开始吗？"
// TRANSLATORS: %d is the new level (2 to 4). At most 63 characters.
#define TEXT_LEVEL_UP "恭喜您过关了，欢迎进入第 %d 关"
// TRANSLATORS: asked when the board has filled up; OK starts a new game.
#define TEXT_GAME_OVER_RESTART "游戏已经结束，您确认要重新开始吗？"
// TRANSLATORS: asked after the previous question when the game ended at level 2 or more
// (%d); Yes starts the new game at that level, No at level 1. At most 63 characters.
#define TEXT_KEEP_LEVEL "是否接着第 %d 关开始玩？"
// TRANSLATORS: the name dialog refuses an empty name with this.
#define TEXT_EMPTY_NAME "请您输入一个有效的名字。"

// The three lines drawn on the board.
// TRANSLATORS: drawn at the right of the board, above the buttons, in 164 pixels of the
// board's font: with a score of 99999 it must fit them (about 20 Latin letters).
#define TEXT_SCORE_LINE "您的分数为：%d"
// TRANSLATORS: below the score line, in the same 164 pixels; %d is the level, 1 to 4.
#define TEXT_LEVEL_LINE "当前为第 %d 关"
// TRANSLATORS: the line above the board: the record's holder (%s) and score (%d). The line
// holds 63 characters at most, and 594 pixels of the board's font: the holder's name is
// shortened to fit, never these words, so keep them short (the original's are 31
// characters), that most names fit whole.
#define TEXT_RECORD_LINE "笑林匹克记录保存者：%s,分数：%d。党看好你能打破这个记录，加油哦！"
// TRANSLATORS: the line above the board while no record is kept; at most 63 characters.
#define TEXT_NO_RECORD_LINE "还没有最高纪录者，党把希望寄托在你身上了。"
// TRANSLATORS: ends a record holder's name that was shortened to keep the record line
// inside the window.
#define TEXT_NAME_SHORTENED "…"

// The program file's description in its version resource.
#define TEXT_FILE_DESCRIPTION "Kolvane 彩球游戏"

// The page of the game in a browser: the close button of a window's caption, what the page
// says once the game has ended and the link that starts it again, and what it says where it
// cannot run the game.
// TRANSLATORS: the tooltip of the close button in a window's caption, in the browser.
#define TEXT_CLOSE_BUTTON "关闭"
// TRANSLATORS: the browser page says this once the game window has closed, with the link
// below it that starts the game again.
#define TEXT_PAGE_ENDED "Kolvane 已经关闭。"
#define TEXT_PAGE_AGAIN "再玩一次"
// TRANSLATORS: the browser page says this where it cannot run the game.
#define TEXT_PAGE_FAILED "Kolvane 需要一个支持 JavaScript 和 WebAssembly 的浏览器。"

// Names the program uses but never shows, which no translation changes.
#include "names.h"
