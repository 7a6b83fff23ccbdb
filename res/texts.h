// Every text the player sees, in UTF-8, shared by kolvane.rc and the code. The code turns
// them into UTF-16 literals with u"" TEXT_NAME.
#pragma once

// Dialog templates.
#define TEXT_MAIN_CAPTION "Kolvane(Ulvetta 出品)"
#define TEXT_OK_BUTTON "确定"
#define TEXT_ABOUT_CAPTION "关于Kolvane"
#define TEXT_ABOUT_DESCRIPTION                                                                                         \
    "    Kolvane是简单易玩的小游戏，适合办公族，在工作之余小换脑筋，游戏的规则很易学，每移动一次彩球，就会有球加入棋盘，" \
    "如果移动一个球，能组成五个以上同色球，就可消去一路，同时没有球加入，移动球到达的位置要有通道可过。"
#define TEXT_ABOUT_CONTACT_FIRST "作者：Ulvetta 游戏工作室"
#define TEXT_ABOUT_NOTE "本游戏利用业余时间编写，送给喜欢动脑筋的朋友。"
#define TEXT_ABOUT_CONTACT_SECOND "邮箱：kolvane@ulvetta.example"
#define TEXT_USERINFO_CAPTION "请输入你的名字"
#define TEXT_USERINFO_PROMPT "哎呀，英雄啊！看来你不辜负党对你的期望嘛！请阁下输入高姓大名："

// Message boxes: the caption of every box the game shows, the buttons a Chinese Windows
// gives them (OK is TEXT_OK_BUTTON), and the texts.
#define TEXT_MESSAGE_CAPTION "提示"
#define TEXT_CANCEL_BUTTON "取消"
#define TEXT_YES_BUTTON "是"
#define TEXT_NO_BUTTON "否"
#define TEXT_CONFIRM_EXIT "游戏还没有结束，您确认要退出吗？"
#define TEXT_CONFIRM_REPLAY "游戏还没有结束，您确认要重新开始吗？"
#define TEXT_LEVEL_UP "恭喜您过关了，欢迎进入第 %d 关"
#define TEXT_GAME_OVER_RESTART "游戏已经结束，您确认要重新开始吗？"
#define TEXT_KEEP_LEVEL "是否接着第 %d 关开始玩？"
#define TEXT_EMPTY_NAME "请您输入一个有效的名字。"

// The three lines drawn on the board.
#define TEXT_SCORE_LINE "您的分数为：%d"
#define TEXT_LEVEL_LINE "当前为第 %d 关"
#define TEXT_RECORD_LINE "笑林匹克记录保存者：%s,分数：%d。党看好你能打破这个记录，加油哦！"
#define TEXT_NO_RECORD_LINE "还没有最高纪录者，党把希望寄托在你身上了。"
// Ends a holder's name that was shortened to keep the record line inside the window.
#define TEXT_NAME_SHORTENED "…"

// The framework's registry key for the application's profile (nothing is stored there).
#define TEXT_PROFILE_KEY "应用程序向导生成的本地应用程序"

// The page of the game in a browser: the close button of a window's caption, what the page
// says once the game has ended and the link that starts it again, and what it says where it
// cannot run the game.
#define TEXT_CLOSE_BUTTON "关闭"
#define TEXT_PAGE_ENDED "Kolvane 已经关闭。"
#define TEXT_PAGE_AGAIN "再玩一次"
#define TEXT_PAGE_FAILED "Kolvane 需要一个支持 JavaScript 和 WebAssembly 的浏览器。"
