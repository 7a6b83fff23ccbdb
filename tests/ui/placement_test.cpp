// Where the windows open, as the dialog framework places them: the game window centred on
// the screen's work area, the About box and the name dialog centred over the game window at
// their real sizes and kept on the work area, a dialog over a minimised owner on the work
// area, and a dialog that placed itself where it put itself.
#include <gtest/gtest.h>

#include "ui/platform/headless/desktop.h"
#include "ui/user_info.h"
#include "window_test_support.h"

using namespace window_test;
using headless::ExpectDialog;
using headless::WindowDriver;

namespace {

using headless::detail::kWorkArea;

CPoint Centre(const CRect& rect)
{
    return { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
}

// Centres agree to the pixel that halving an odd size loses.
void ExpectCentredOver(const CRect& window, const CRect& over, const char* what)
{
    EXPECT_LE(std::abs(Centre(window).x - Centre(over).x), 1) << what;
    EXPECT_LE(std::abs(Centre(window).y - Centre(over).y), 1) << what;
}

bool Inside(const CRect& window, const CRect& area)
{
    return window.left >= area.left && window.top >= area.top && window.right <= area.right
        && window.bottom <= area.bottom;
}

// A dialog that puts itself somewhere while it is set up.
class PlacedDialog : public CDialog {
public:
    PlacedDialog()
        : CDialog(IDD_ABOUTBOX)
    {
    }
    win::BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetWindowPos(nullptr, 7, 50, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);
        return win::TRUE;
    }
};

class PlacementTest : public WindowTest { };

} // namespace

TEST_F(PlacementTest, TheGameWindowOpensCentredOnTheWorkArea)
{
    RunWindow([](CKolvaneDlg&, WindowDriver& driver) {
        CRect rect = driver.WindowRect();
        EXPECT_EQ(rect.Width(), kWindowWidth) << "centred at the size it took while it was set up";
        EXPECT_EQ(rect.Height(), kWindowHeight);
        ExpectCentredOver(rect, kWorkArea, "the game window");
    });
}

TEST_F(PlacementTest, TheAboutBoxAndTheNameDialogOpenCentredOverTheGameWindow)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        const CRect main = driver.WindowRect();
        for (uint32_t templateId : { IDD_ABOUTBOX, IDD_USERINFO }) {
            SCOPED_TRACE(templateId);
            CRect opened;
            ExpectDialog(templateId, [&opened](headless::DialogDriver& dialog) {
                opened = dialog.WindowRect();
                dialog.Close();
            });
            if (templateId == IDD_ABOUTBOX) {
                driver.PressKey(win::UINT { 'A' });
            } else {
                CUserInfo name;
                name.DoModal();
            }
            EXPECT_GT(opened.Width(), 200) << "the dialog's own size, from its template";
            ExpectCentredOver(opened, main, "the dialog");
        }
        EXPECT_EQ(window.m_game.m_score, 0);
    });
}

TEST_F(PlacementTest, ADialogStaysOnTheWorkAreaAndOverAMinimisedOwnerOnIt)
{
    RunWindow([](CKolvaneDlg& window, WindowDriver& driver) {
        struct Case {
            const char* name;
            CPoint mainAt;
            bool iconic;
        };
        const Case cases[] = {
            { "the game window near the right bottom corner", { 1100, 700 }, false },
            { "the game window half off the left", { -400, 0 }, false },
            { "the game window minimised", { 200, 200 }, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            window.SetWindowPos(nullptr, c.mainAt.x, c.mainAt.y, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);
            driver.SetIconic(c.iconic);
            CRect about;
            ExpectDialog(IDD_ABOUTBOX, [&about](headless::DialogDriver& dialog) {
                about = dialog.WindowRect();
                dialog.PressEscape();
            });
            driver.PressKey(win::UINT { 'A' });
            EXPECT_TRUE(Inside(about, kWorkArea)) << about.left << "," << about.top;
            const CRect main = driver.WindowRect();
            if (c.iconic) {
                ExpectCentredOver(about, kWorkArea, "over a minimised owner, the work area");
            } else if (c.mainAt.x > 0) {
                // As far towards the game window's centre as the work area lets it go.
                EXPECT_EQ(about.right, kWorkArea.right);
                EXPECT_EQ(about.bottom, kWorkArea.bottom);
            } else {
                EXPECT_EQ(about.left, kWorkArea.left);
                EXPECT_LE(std::abs(Centre(about).y - Centre(main).y), 1);
            }
        }
        driver.SetIconic(false);

        // A dialog that places itself stays there.
        CRect placed;
        ExpectDialog(IDD_ABOUTBOX, [&placed](headless::DialogDriver& dialog) {
            placed = dialog.WindowRect();
            dialog.PressEscape();
        });
        PlacedDialog dialog;
        dialog.DoModal();
        EXPECT_EQ(placed.left, 7);
        EXPECT_EQ(placed.top, 50);
    });
}
