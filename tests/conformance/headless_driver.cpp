// The conformance suite on the headless backend: steps queued on the headless desktop,
// virtual time, and input handed to the window model as a toolkit would hand it.
#include <gtest/gtest.h>

#include "tests/conformance/build_languages.h"
#include "tests/conformance/driver.h"
#include "tests/support/data_home.h"
#include "ui/platform/drawing/gdi_objects.h"
#include "ui/platform/headless/headless.h"

namespace conformance {

namespace {

DialogWindow* WindowOf(const CDialog& dialog)
{
    return dialog.m_window;
}

class HeadlessDriver final : public Driver {
public:
    void Then(std::function<void()> step) override { headless::QueueStep(std::move(step)); }
    void ThenModal(std::function<void()> step) override { headless::QueueStep(std::move(step)); }

    void After(uint32_t milliseconds, std::function<void()> step) override
    {
        headless::QueueStep([milliseconds, step = std::move(step)] {
            headless::AdvanceTime(milliseconds);
            step();
        });
    }

    void Press(Key key) override
    {
        switch (key) {
        case Key::Enter:
            headless::SendKeyToActive(portable::DialogKey::Enter);
            break;
        case Key::Escape:
            headless::SendKeyToActive(portable::DialogKey::Escape);
            break;
        case Key::Tab:
            headless::SendKeyToActive(portable::DialogKey::Tab);
            break;
        case Key::HotKey:
            headless::PressHotKey();
            break;
        case Key::Right:
            headless::PressKeyToActive(win::VK_RIGHT);
            break;
        case Key::Space:
            headless::PressKeyToActive(win::VK_SPACE);
            break;
        case Key::ControlN:
            headless::PressKeyToActive('N', win::MOD_CONTROL);
            break;
        }
    }

    // Typed text arrives a character at a time, each cut at the limit on its own.
    void Type(std::u16string_view text) override
    {
        for (size_t index = 0; index < text.size();) {
            size_t length = index + 1 < text.size() && text[index] >= 0xD800 && text[index] <= 0xDBFF ? 2 : 1;
            headless::TypeToActive(text.substr(index, length));
            index += length;
        }
    }

    void Paste(std::u16string_view text) override { headless::TypeToActive(text); }
    void CloseActiveWindow() override { headless::CloseActive(); }

    int FocusedControl(const CDialog& dialog) override
    {
        DialogWindow* window = WindowOf(dialog);
        return window != nullptr ? window->focused : 0;
    }

    bool IsEnabled(const CDialog& dialog) override
    {
        DialogWindow* window = WindowOf(dialog);
        return window != nullptr && window->enabled;
    }

    const CDialog* Owner(const CDialog& dialog) override
    {
        DialogWindow* window = WindowOf(dialog);
        return window != nullptr && window->owner != nullptr ? window->owner->dialog : nullptr;
    }

    std::optional<OpenBox> ActiveMessageBox() override
    {
        std::optional<headless::WaitingBox> box = headless::OpenMessageBox();
        if (!box)
            return std::nullopt;
        return OpenBox { box->text, box->caption, box->owner };
    }

    // The font the window model assumes for the templates.
    BaseUnits DialogBaseUnits(const CDialog&) override { return { 6, 13 }; }

    // Nothing waits on the headless desktop: when the steps run out, every window closes.
    void ArmRescue(uint32_t) override { }
    bool DisarmRescue() override { return false; }

    std::vector<uint32_t> Pixels(CBitmap& bitmap, int32_t width, int32_t height) override
    {
        const portable::Surface* surface = portable::BitmapSurface(bitmap.GetSafeHandle());
        if (surface == nullptr || surface->width != width || surface->height != height)
            return {};
        return surface->pixels;
    }

    std::vector<std::string> Languages() override { return BuildLanguages(); }
    void UseLanguage(const std::string& language) override
    {
        EXPECT_TRUE(headless::UseLanguage(language)) << "no catalog " << language;
    }
    // The headless desktop has no toolkit's controls to measure (the suite leaves the fit of
    // the dialogs' texts out here).
    std::vector<ControlFit> MeasureControls(const CDialog&) override { return {}; }
};

// Each run has a desktop of its own and a data folder of its own for the registry.
class HeadlessEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_dataHome.Make();
        headless::ResetDesktop([](const std::string& message) { ADD_FAILURE() << message; });
    }

    void TearDown() override { m_dataHome.Remove(); }

private:
    kolvane_test::TemporaryDataHome m_dataHome;
};

class ConformanceApp : public CWinApp { };

ConformanceApp g_application;

} // namespace

Driver& TheDriver()
{
    static HeadlessDriver driver;
    return driver;
}

} // namespace conformance

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new conformance::HeadlessEnvironment);
    return RUN_ALL_TESTS();
}
