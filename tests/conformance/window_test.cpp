// The window model as the game relies on it, on every backend: client sizes from the
// templates, owners disabled while their modal children run, the PreTranslateMessage chain,
// timers, the hot key, the focus of a dialog and its edit field's limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/conformance/driver.h"

namespace {

using conformance::Key;
using conformance::TheDriver;

constexpr int kHotKeyId = 40968;
constexpr win::UINT kHotKeyModifiers = win::MOD_ALT | win::MOD_CONTROL | win::MOD_SHIFT;
constexpr size_t kNameLimit = 32;
// A test that loses its way ends every window after this long instead of hanging.
constexpr uint32_t kRescueMilliseconds = 20000;

// Windows rounds dialog units to pixels as MulDiv does: to the nearest, halves away from 0.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator)
{
    return (number * numerator + denominator / 2) / denominator;
}

// What a dialog's PreTranslateMessage and handlers saw, in order.
struct Log {
    std::vector<std::string> entries;
    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    bool Has(const std::string& entry) const
    {
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }
    size_t Count(const std::string& entry) const
    {
        return static_cast<size_t>(std::count(entries.begin(), entries.end(), entry));
    }
    // Where entry first appears; the size of the log when it does not.
    size_t Index(const std::string& entry) const
    {
        return static_cast<size_t>(std::find(entries.begin(), entries.end(), entry) - entries.begin());
    }
};

std::string MessageName(win::UINT message)
{
    switch (message) {
    case win::WM_KEYDOWN:
        return "key";
    case win::WM_TIMER:
        return "timer";
    case win::WM_HOTKEY:
        return "hotkey";
    case win::WM_COMMAND:
        return "command";
    default:
        return "other";
    }
}

// A dialog that logs, under its name, every message offered to its PreTranslateMessage and
// every timer tick; the hot key is taken by the window that registered it.
class ProbeDialog : public CDialog {
public:
    ProbeDialog(uint32_t templateId, std::string name, Log& log, CDialog* parent = nullptr)
        : CDialog(templateId, parent)
        , m_name(std::move(name))
        , m_log(log)
    {
    }

    win::BOOL PreTranslateMessage(win::MSG* message) override
    {
        // Only what the tests send: a backend may pass messages of its own through too.
        std::string name = MessageName(message->message);
        if (name == "other")
            return CDialog::PreTranslateMessage(message);
        m_log.Add(m_name + " pre " + name
            + (message->message == win::WM_TIMER || message->message == win::WM_HOTKEY
                    ? " " + std::to_string(message->wParam)
                    : ""));
        // A key with its virtual key, Ctrl as GetKeyState reports it while the message is
        // handled, and whether it was pressed in this very window.
        if (message->message == win::WM_KEYDOWN) {
            char key[8];
            std::snprintf(key, sizeof key, "%02x", static_cast<unsigned>(message->wParam));
            m_log.Add(m_name + " key " + key + (win::GetKeyState(static_cast<int>(win::VK_CONTROL)) < 0 ? " ctrl" : "")
                + (message->hwnd == GetSafeHwnd() ? " own" : " other"));
        }
        if (message->message == win::WM_HOTKEY && m_ownsHotKey && message->wParam == kHotKeyId)
            return win::TRUE;
        return CDialog::PreTranslateMessage(message);
    }

    void OnTimer(uintptr_t timerId) override
    {
        m_log.Add(m_name + " tick " + std::to_string(timerId));
        if (onTimer)
            onTimer(timerId);
    }

    win::BOOL OnCommand(win::UINT id, win::UINT notifyCode) override
    {
        m_log.Add(m_name + " command " + std::to_string(id));
        if (onCommand && onCommand(id))
            return win::TRUE;
        return CDialog::OnCommand(id, notifyCode);
    }

    win::BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (onInit)
            onInit();
        return win::TRUE;
    }

    bool m_ownsHotKey = false;
    std::function<void()> onInit;
    std::function<void(uintptr_t)> onTimer;
    std::function<bool(win::UINT)> onCommand;

private:
    std::string m_name;
    Log& m_log;
};

// The name dialog as the game makes it: the field limited to 32 units, and OK refusing an
// empty name with a message box that leaves the dialog open.
class NameProbe : public ProbeDialog {
public:
    explicit NameProbe(Log& log)
        : ProbeDialog(IDD_USERINFO, "name", log)
    {
        onInit = [this] { SendDlgItemMessage(IDC_NAME, win::EM_LIMITTEXT, kNameLimit, 0); };
        onCommand = [this](win::UINT id) {
            if (id != static_cast<win::UINT>(win::IDOK))
                return false;
            GetDlgItemText(IDC_NAME, m_text, 64);
            if (m_text[0] == u'\0')
                MessageBox(u"请您输入一个有效的名字。", u"提示", win::MB_OK);
            else
                CDialog::OnOK();
            return true;
        };
    }

    std::u16string Text() { return std::u16string(m_text); }

    char16_t m_text[64] = {};
};

class ConformanceTest : public ::testing::Test {
protected:
    // Runs the game's window as the application's main window, with the steps queued before
    // it opens; ends it after kRescueMilliseconds should the steps not.
    intptr_t RunMain(ProbeDialog& main)
    {
        CWinApp* application = AfxGetApp();
        application->m_pMainWnd = &main;
        TheDriver().ArmRescue(kRescueMilliseconds);
        intptr_t result = main.DoModal();
        EXPECT_FALSE(TheDriver().DisarmRescue()) << "the steps lost their way";
        application->m_pMainWnd = nullptr;
        return result;
    }

    // Ends the main window from within its own loop, once everything before has run.
    static void EndMain(CDialog& main)
    {
        TheDriver().Then([&main] { main.EndDialog(win::IDOK); });
    }

    Log m_log;
};

TEST_F(ConformanceTest, ClientSizesFollowTheTemplatesInTheirFontsUnits)
{
    struct Case {
        uint32_t templateId;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = { { IDD_MAIN, 437, 277 }, { IDD_ABOUTBOX, 277, 103 }, { IDD_USERINFO, 209, 71 } };
    ProbeDialog main(IDD_MAIN, "main", m_log);
    for (const Case& entry : cases) {
        auto check = [this, entry](CDialog& dialog) {
            conformance::BaseUnits units = TheDriver().DialogBaseUnits(dialog);
            CRect client;
            dialog.GetClientRect(&client);
            EXPECT_EQ(client.Width(), MulDiv(entry.width, units.x, 4)) << "template " << entry.templateId;
            EXPECT_EQ(client.Height(), MulDiv(entry.height, units.y, 8)) << "template " << entry.templateId;
            m_log.Add("checked " + std::to_string(entry.templateId));
        };
        if (entry.templateId == IDD_MAIN) {
            TheDriver().Then([&main, check] { check(main); });
            continue;
        }
        auto dialog = std::make_shared<ProbeDialog>(entry.templateId, "dialog", m_log);
        TheDriver().ThenModal([dialog] { dialog->DoModal(); });
        TheDriver().Then([dialog, check] {
            check(*dialog);
            dialog->EndDialog(win::IDOK);
        });
    }
    EndMain(main);
    RunMain(main);
    for (const Case& entry : cases)
        EXPECT_TRUE(m_log.Has("checked " + std::to_string(entry.templateId)));
}

TEST_F(ConformanceTest, TheMainWindowTakesItsSizeAndIcons)
{
    ProbeDialog main(IDD_MAIN, "main", m_log);
    TheDriver().Then([&] {
        EXPECT_TRUE(main.SetWindowPos(nullptr, 0, 0, 630, 520, win::SWP_NOZORDER | win::SWP_NOMOVE));
        CRect window;
        main.GetWindowRect(&window);
        EXPECT_EQ(window.Width(), 630);
        EXPECT_EQ(window.Height(), 520);
        CRect client;
        main.GetClientRect(&client);
        EXPECT_EQ(client.left, 0);
        EXPECT_GT(client.Width(), 600) << "the client area is the window less its frame";
        EXPECT_LT(client.Width(), 630);
        EXPECT_GT(client.Height(), 450);
        EXPECT_LT(client.Height(), 520);
        EXPECT_FALSE(main.IsIconic());
        win::HICON icon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
        main.SetIcon(icon, win::TRUE);
        EXPECT_EQ(main.SetIcon(icon, win::TRUE), icon) << "WM_SETICON answers the previous big icon";
    });
    // A template that does not exist opens nothing and leaves the main window as it was.
    TheDriver().Then([&] {
        ProbeDialog missing(4321, "missing", m_log);
        EXPECT_EQ(missing.DoModal(), -1);
        EXPECT_TRUE(TheDriver().IsEnabled(main));
    });
    EndMain(main);
    EXPECT_EQ(RunMain(main), win::IDOK);
}

TEST_F(ConformanceTest, ADialogWithoutParentIsOwnedByTheMainWindowWhichWaits)
{
    ProbeDialog main(IDD_MAIN, "main", m_log);
    ProbeDialog about(IDD_ABOUTBOX, "about", m_log);
    ProbeDialog child(IDD_ABOUTBOX, "child", m_log, &about);
    intptr_t aboutResult = 0;
    intptr_t childResult = 0;
    int boxAnswer = 0;
    TheDriver().Then([&] {
        EXPECT_TRUE(TheDriver().IsEnabled(main));
        EXPECT_EQ(TheDriver().Owner(main), nullptr);
    });
    TheDriver().ThenModal([&] { aboutResult = about.DoModal(); });
    TheDriver().Then([&] {
        EXPECT_EQ(TheDriver().Owner(about), &main);
        EXPECT_FALSE(TheDriver().IsEnabled(main)) << "the main window waits for the dialog";
        EXPECT_TRUE(TheDriver().IsEnabled(about));
    });
    // A box is owned by the dialog that shows it; a dialog with a parent by that parent.
    TheDriver().ThenModal([&] { boxAnswer = about.MessageBox(u"这是一个测试。", u"提示", win::MB_OKCANCEL); });
    TheDriver().Then([&] {
        std::optional<conformance::OpenBox> box = TheDriver().ActiveMessageBox();
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->owner, &about);
        EXPECT_EQ(box->text, u"这是一个测试。");
        EXPECT_EQ(box->caption, u"提示");
        EXPECT_FALSE(TheDriver().IsEnabled(about));
        TheDriver().Press(Key::Escape);
    });
    TheDriver().Then([&] {
        EXPECT_FALSE(TheDriver().ActiveMessageBox().has_value());
        EXPECT_TRUE(TheDriver().IsEnabled(about)) << "the dialog takes input again after the box";
    });
    TheDriver().ThenModal([&] { childResult = child.DoModal(); });
    TheDriver().Then([&] {
        EXPECT_EQ(TheDriver().Owner(child), &about);
        EXPECT_FALSE(TheDriver().IsEnabled(about));
        TheDriver().Press(Key::Enter);
    });
    // A dialog without a parent is the main window's even while another dialog runs.
    ProbeDialog second(IDD_USERINFO, "second", m_log);
    TheDriver().ThenModal([&] { second.DoModal(); });
    TheDriver().Then([&] {
        EXPECT_EQ(TheDriver().Owner(second), &main);
        second.EndDialog(win::IDOK);
    });
    TheDriver().Then([&] {
        EXPECT_TRUE(TheDriver().IsEnabled(about));
        TheDriver().CloseActiveWindow();
    });
    TheDriver().Then([&] { EXPECT_TRUE(TheDriver().IsEnabled(main)) << "the main window takes input again"; });
    EndMain(main);
    RunMain(main);
    EXPECT_EQ(boxAnswer, win::IDCANCEL) << "Esc answers Cancel";
    EXPECT_EQ(childResult, win::IDOK) << "Enter ends a dialog with its default button";
    EXPECT_EQ(aboutResult, win::IDCANCEL) << "the close button ends a dialog with IDCANCEL";
    EXPECT_EQ(about.GetSafeHwnd(), nullptr) << "no window after the run";
}

TEST_F(ConformanceTest, MessagesPassTheAddressedDialogThenItsOwners)
{
    ProbeDialog main(IDD_MAIN, "main", m_log);
    ProbeDialog about(IDD_ABOUTBOX, "about", m_log);
    main.onInit = [&main] { main.SetTimer(5, 40); };
    main.onTimer = [&main](uintptr_t id) { main.KillTimer(id); };
    intptr_t result = 0;
    TheDriver().ThenModal([&] { result = about.DoModal(); });
    TheDriver().After(120, [&] { TheDriver().Press(Key::Escape); });
    EndMain(main);
    RunMain(main);

    EXPECT_EQ(result, win::IDCANCEL);
    // A key for the dialog goes to it first and then up to its owner, before the dialog
    // manager makes Esc into IDCANCEL.
    size_t aboutKey = m_log.Index("about pre key");
    size_t mainKey = m_log.Index("main pre key");
    size_t cancel = m_log.Index("about command 2");
    ASSERT_LT(cancel, m_log.entries.size()) << "Esc ended the dialog";
    EXPECT_LT(aboutKey, mainKey);
    EXPECT_LT(mainKey, cancel);
    // The main window's own timer reaches its PreTranslateMessage while the dialog runs, and
    // not the dialog's, which does not own it.
    EXPECT_LT(m_log.Index("main pre timer 5"), m_log.Index("main tick 5"));
    EXPECT_EQ(m_log.Count("main tick 5"), 1U);
    EXPECT_FALSE(m_log.Has("about pre timer 5"));
}

// The keys that the dialog manager gives no meaning reach PreTranslateMessage as WM_KEYDOWN,
// as the game's keyboard play needs them: with Ctrl as it is held, addressed to the window
// where they were pressed, and from a dialog up to its owner.
TEST_F(ConformanceTest, OtherKeysPassPreTranslateMessageWithTheirModifiersAndWindow)
{
    ProbeDialog main(IDD_MAIN, "main", m_log);
    ProbeDialog about(IDD_ABOUTBOX, "about", m_log);
    TheDriver().Then([] { TheDriver().Press(Key::Right); });
    TheDriver().Then([] { TheDriver().Press(Key::Space); });
    TheDriver().Then([] { TheDriver().Press(Key::ControlN); });
    TheDriver().Then([this] { m_log.Add("about opens"); });
    TheDriver().ThenModal([&] { about.DoModal(); });
    TheDriver().Then([] { TheDriver().Press(Key::Right); });
    TheDriver().Then([] { TheDriver().Press(Key::Escape); });
    EndMain(main);
    RunMain(main);

    const size_t right = m_log.Index("main key 27 own");
    const size_t space = m_log.Index("main key 20 own");
    const size_t controlN = m_log.Index("main key 4e ctrl own");
    const size_t opens = m_log.Index("about opens");
    ASSERT_LT(right, m_log.entries.size()) << "the right arrow reached the window";
    EXPECT_LT(right, space) << "then Space";
    EXPECT_LT(space, controlN) << "then Ctrl+N, with Ctrl down";
    EXPECT_LT(controlN, opens);
    EXPECT_EQ(m_log.Count("main key 27 ctrl own"), 0U) << "Ctrl is up for the arrow";
    // In the About box the arrow goes to the box first, then to the game window, addressed
    // to the box (or its button), not to the game window, and without the Ctrl of before.
    const size_t passed = m_log.Index("main key 27 other");
    ASSERT_LT(passed, m_log.entries.size()) << "the About box's key reached its owner";
    EXPECT_GT(passed, opens);
    EXPECT_LT(m_log.Index("about pre key"), passed);
}

TEST_F(ConformanceTest, TimersTickByIdUntilKilledOrTheirWindowEnds)
{
    ProbeDialog main(IDD_MAIN, "main", m_log);
    ProbeDialog about(IDD_ABOUTBOX, "about", m_log);
    main.onInit = [&main] {
        EXPECT_EQ(main.SetTimer(1, 30), 1U);
        EXPECT_EQ(main.SetTimer(2, 100), 2U);
    };
    main.onTimer = [&](uintptr_t id) {
        // The slow timer stops the fast one at its first tick, and itself.
        if (id == 2) {
            EXPECT_TRUE(main.KillTimer(1));
            EXPECT_TRUE(main.KillTimer(2));
            EXPECT_FALSE(main.KillTimer(2)) << "a killed timer is gone";
            m_log.Add("killed");
        }
    };
    about.onInit = [&about] { about.SetTimer(7, 10); };
    about.onTimer = [&about](uintptr_t) { about.EndDialog(win::IDOK); };
    TheDriver().After(400, [&] { m_log.Add("about opens"); });
    TheDriver().ThenModal([&] { about.DoModal(); });
    TheDriver().After(200, [&] { m_log.Add("done"); });
    EndMain(main);
    RunMain(main);

    size_t killed = m_log.Index("killed");
    ASSERT_LT(killed, m_log.entries.size()) << "the 100 ms timer ticked";
    size_t fastTicks = m_log.Count("main tick 1");
    EXPECT_GE(fastTicks, 1U);
    EXPECT_EQ(m_log.Count("main tick 2"), 1U);
    for (size_t index = killed; index < m_log.entries.size(); ++index)
        EXPECT_NE(m_log.entries[index], "main tick 1") << "a tick after KillTimer";
    // The dialog's timer ended its window at the first tick: none came after.
    EXPECT_EQ(m_log.Count("about tick 7"), 1U);
    EXPECT_TRUE(m_log.Has("done"));
}

TEST_F(ConformanceTest, TheHotKeyReachesItsWindowBehindADialogAndGoesWithIt)
{
    ProbeDialog main(IDD_MAIN, "main", m_log);
    main.m_ownsHotKey = true;
    ProbeDialog about(IDD_ABOUTBOX, "about", m_log);
    main.onInit = [&main] {
        EXPECT_TRUE(main.RegisterHotKey(kHotKeyId, kHotKeyModifiers, win::VK_F2));
        EXPECT_FALSE(main.RegisterHotKey(kHotKeyId, kHotKeyModifiers, win::VK_F2)) << "an id is registered once";
    };
    TheDriver().Then([] { TheDriver().Press(Key::HotKey); });
    TheDriver().ThenModal([&] { about.DoModal(); });
    TheDriver().After(50, [] { TheDriver().Press(Key::HotKey); });
    TheDriver().After(150, [&] {
        m_log.Add("about closes");
        TheDriver().Press(Key::Escape);
    });
    EndMain(main);
    RunMain(main);

    EXPECT_EQ(m_log.Count("main pre hotkey " + std::to_string(kHotKeyId)), 2U)
        << "the hot key reached the main window, alone and behind the About box";
    EXPECT_LT(m_log.Index("main pre hotkey " + std::to_string(kHotKeyId)), m_log.Index("about closes"));
    EXPECT_FALSE(m_log.Has("about pre hotkey " + std::to_string(kHotKeyId)))
        << "the hot key is addressed to the window that registered it";

    // The window's end gave the key back: another window can have it.
    ProbeDialog next(IDD_MAIN, "next", m_log);
    next.onInit = [&next] {
        EXPECT_TRUE(next.RegisterHotKey(kHotKeyId, kHotKeyModifiers, win::VK_F2))
            << "the hot key was dropped with its window";
    };
    EndMain(next);
    RunMain(next);
}

TEST_F(ConformanceTest, FocusComesBackToOkAfterTheEmptyNameBoxSoTabLeadsToTheField)
{
    ProbeDialog main(IDD_MAIN, "main", m_log);
    NameProbe name(m_log);
    intptr_t result = 0;
    TheDriver().ThenModal([&] { result = name.DoModal(); });
    TheDriver().Then([&] {
        EXPECT_EQ(TheDriver().FocusedControl(name), win::IDOK) << "the focus starts on the first tab stop";
        TheDriver().Press(Key::Enter);
    });
    TheDriver().Then([&] {
        std::optional<conformance::OpenBox> box = TheDriver().ActiveMessageBox();
        ASSERT_TRUE(box.has_value()) << "an empty name is refused";
        EXPECT_EQ(box->text, u"请您输入一个有效的名字。");
        EXPECT_EQ(box->owner, &name);
        TheDriver().Press(Key::Enter);
    });
    TheDriver().Then([&] {
        EXPECT_FALSE(TheDriver().ActiveMessageBox().has_value());
        EXPECT_EQ(TheDriver().FocusedControl(name), win::IDOK) << "the focus is back where it was";
        TheDriver().Press(Key::Tab);
    });
    TheDriver().Then([&] {
        EXPECT_EQ(TheDriver().FocusedControl(name), IDC_NAME);
        TheDriver().Type(u"Kolvane");
    });
    TheDriver().Then([&] { TheDriver().Press(Key::Enter); });
    EndMain(main);
    RunMain(main);
    EXPECT_EQ(result, win::IDOK);
    EXPECT_EQ(name.Text(), u"Kolvane");
}

TEST_F(ConformanceTest, TheNameFieldTakesThirtyTwoUnitsTypedOrPasted)
{
    struct Case {
        const char* how;
        std::u16string typed;
        std::u16string pasted;
        std::u16string expected;
    };
    const std::u16string forty(40, u'x');
    const Case cases[] = {
        { "typed", forty, u"", std::u16string(32, u'x') },
        { "pasted, cut rather than refused", u"", forty, std::u16string(32, u'x') },
        { "typed, then pasted past the limit", std::u16string(30, u'a'), u"bcdef", std::u16string(30, u'a') + u"bc" },
        { "Chinese, pasted", u"", u"梁山伯与祝英台", u"梁山伯与祝英台" },
    };
    for (const Case& entry : cases) {
        ProbeDialog main(IDD_MAIN, "main", m_log);
        NameProbe name(m_log);
        TheDriver().ThenModal([&] { name.DoModal(); });
        TheDriver().Then([] { TheDriver().Press(Key::Tab); });
        TheDriver().Then([&] {
            if (!entry.typed.empty())
                TheDriver().Type(entry.typed);
        });
        TheDriver().Then([&] {
            if (!entry.pasted.empty())
                TheDriver().Paste(entry.pasted);
        });
        TheDriver().Then([] { TheDriver().Press(Key::Enter); });
        EndMain(main);
        RunMain(main);
        EXPECT_EQ(name.Text(), entry.expected) << entry.how;
    }
}

} // namespace
