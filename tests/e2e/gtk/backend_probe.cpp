// A small program on the GTK backend alone, for the end-to-end tests of what the game
// itself cannot show at will: it opens message boxes of any type and the name dialog, and
// prints what each one answered on standard output, a line each.
//
//   kolvane-gtk-probe boxes TYPE...   one message box per type (flags in hexadecimal)
//   kolvane-gtk-probe name            the name dialog, limited to 32 units as the game does
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "res/resource.h"
#include "ui/platform/afx.h"
#include "ui/platform/unicode/utf.h"

#include <gtk/gtk.h>

namespace {

constexpr int kNameLimit = 32;
constexpr uintptr_t kStartTimer = 1;

void PrintLine(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The name dialog, answering its text on OK as the game reads it.
class NameDialog : public CDialog {
public:
    NameDialog()
        : CDialog(IDD_USERINFO)
    {
    }

    win::BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SendDlgItemMessage(IDC_NAME, win::EM_LIMITTEXT, kNameLimit, 0);
        return 1;
    }

    win::BOOL OnCommand(win::UINT id, win::UINT notifyCode) override
    {
        if (id == static_cast<win::UINT>(win::IDOK)) {
            char16_t text[64] = {};
            int units = GetDlgItemText(IDC_NAME, text, 64);
            char16_t shortText[5] = {};
            int shortUnits = GetDlgItemText(IDC_NAME, shortText, 5);
            PrintLine("name " + std::to_string(units) + " " + portable::ToUtf8(std::u16string_view(text, units)));
            PrintLine("first " + std::to_string(shortUnits) + " "
                + portable::ToUtf8(std::u16string_view(shortText, shortUnits)));
        }
        return CDialog::OnCommand(id, notifyCode);
    }
};

// The owner of everything the probe opens: a window on the game's template that starts the
// work once it shows.
class ProbeWindow : public CDialog {
public:
    explicit ProbeWindow(std::vector<std::string> arguments)
        : CDialog(IDD_MAIN)
        , m_arguments(std::move(arguments))
    {
    }

    win::BOOL OnInitDialog() override
    {
        SetWindowPos(nullptr, 0, 0, 300, 200, win::SWP_NOZORDER | win::SWP_NOMOVE);
        SetTimer(kStartTimer, 200);
        return 1;
    }

    void OnTimer(uintptr_t timerId) override
    {
        if (timerId != kStartTimer)
            return;
        KillTimer(kStartTimer);
        if (!m_arguments.empty() && m_arguments[0] == "boxes") {
            for (size_t index = 1; index < m_arguments.size(); ++index) {
                auto type = static_cast<win::UINT>(std::strtoul(m_arguments[index].c_str(), nullptr, 16));
                int answer = MessageBox(u"这是一个测试。", u"提示", type);
                PrintLine("answer " + m_arguments[index] + " " + std::to_string(answer));
            }
        } else if (!m_arguments.empty() && m_arguments[0] == "name") {
            NameDialog dialog;
            PrintLine("result " + std::to_string(dialog.DoModal()));
        }
        EndDialog(win::IDOK);
    }

private:
    std::vector<std::string> m_arguments;
};

class ProbeApp : public CWinApp {
public:
    std::vector<std::string> m_arguments;

    win::BOOL InitInstance() override
    {
        ProbeWindow window(m_arguments);
        m_pMainWnd = &window;
        window.DoModal();
        m_pMainWnd = nullptr;
        return 0;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("kolvane-gtk-probe: cannot open a display\n", stderr);
        return 1;
    }
    ProbeApp application;
    application.m_arguments.assign(argv + 1, argv + argc);
    application.InitInstance();
    return 0;
}
