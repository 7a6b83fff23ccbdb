// The conformance suite on the web backend, in a page in headless Chromium: steps run as
// tasks inside the modal loops, keys and text go where the page's keyboard is as the
// browser's events, the close button is clicked, and what the test reads comes from the
// page's elements (web_driver.js), not from the window model. The results are printed to
// the page's console, ending with "conformance exit STATUS".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "tests/conformance/build_languages.h"
#include "tests/conformance/driver.h"
#include "ui/platform/drawing/gdi_objects.h"
#include "ui/platform/web/web_backend.h"

extern "C" {
// Input where the page's keyboard is: 0 Enter, 1 Escape, 2 Tab, 3 the hot key.
void conformance_press(int32_t key);
// Text typed a character at a time, or inserted at once, into the focused field.
void conformance_type(const char16_t* text, int32_t length, int32_t atOnce);
void conformance_close_active();
int32_t conformance_focused_control(double serial);
int32_t conformance_is_enabled(double serial);
double conformance_owner(double serial);
// The innermost open message box: its owner's serial (0 for none open) and the lengths of
// its text and caption, which conformance_box_texts then copies.
double conformance_active_box(int32_t* textLength, int32_t* captionLength);
void conformance_box_texts(char16_t* text, char16_t* caption);
// Presses the first button of every open box, innermost first.
void conformance_answer_boxes();
// The page speaks the language (its catalog's name, UTF-8; empty for the original).
void conformance_use_language(const char* language);
// The static texts and buttons of a dialog, in template order, each as five numbers into
// measures (its id, its room's width and height, what its text needs, width and height), at
// most capacity of them; answers how many there are.
int32_t conformance_measure_controls(double serial, int32_t* measures, int32_t capacity);
}

namespace conformance {

namespace {

// Time for the page to show what a step changed before the next step looks.
constexpr uint32_t kSettleMilliseconds = 10;

double SerialOf(const CDialog& dialog)
{
    return dialog.m_window != nullptr ? static_cast<double>(dialog.m_window->serial) : -1;
}

const CDialog* DialogOfSerial(double serial)
{
    for (DialogWindow* open : portable::OpenWindows()) {
        if (static_cast<double>(open->serial) == serial)
            return open->dialog;
    }
    return nullptr;
}

class WebDriver final : public Driver {
public:
    void Then(std::function<void()> step) override { Queue(std::move(step), false, 0); }
    void ThenModal(std::function<void()> step) override { Queue(std::move(step), true, 0); }
    void After(uint32_t milliseconds, std::function<void()> step) override
    {
        Queue(std::move(step), false, milliseconds);
    }

    void Press(Key key) override
    {
        switch (key) {
        case Key::Enter:
            conformance_press(0);
            break;
        case Key::Escape:
            conformance_press(1);
            break;
        case Key::Tab:
            conformance_press(2);
            break;
        case Key::HotKey:
            conformance_press(3);
            break;
        case Key::Right:
            conformance_press(4);
            break;
        case Key::Space:
            conformance_press(5);
            break;
        case Key::ControlN:
            conformance_press(6);
            break;
        }
    }

    void Type(std::u16string_view text) override
    {
        conformance_type(text.data(), static_cast<int32_t>(text.size()), 0);
    }

    void Paste(std::u16string_view text) override
    {
        conformance_type(text.data(), static_cast<int32_t>(text.size()), 1);
    }

    void CloseActiveWindow() override { conformance_close_active(); }

    int FocusedControl(const CDialog& dialog) override { return conformance_focused_control(SerialOf(dialog)); }

    bool IsEnabled(const CDialog& dialog) override { return conformance_is_enabled(SerialOf(dialog)) != 0; }

    const CDialog* Owner(const CDialog& dialog) override { return DialogOfSerial(conformance_owner(SerialOf(dialog))); }

    std::optional<OpenBox> ActiveMessageBox() override
    {
        int32_t textLength = 0;
        int32_t captionLength = 0;
        const double owner = conformance_active_box(&textLength, &captionLength);
        if (owner == 0)
            return std::nullopt;
        OpenBox open;
        open.text.resize(static_cast<size_t>(textLength));
        open.caption.resize(static_cast<size_t>(captionLength));
        conformance_box_texts(open.text.data(), open.caption.data());
        open.owner = DialogOfSerial(owner);
        return open;
    }

    // The font the window model assumes for the templates.
    BaseUnits DialogBaseUnits(const CDialog&) override { return { 6, 13 }; }

    void ArmRescue(uint32_t milliseconds) override
    {
        m_rescued = false;
        web_backend::Toolkit().PostTask(milliseconds, [this] { Rescue(); });
    }

    bool DisarmRescue() override
    {
        web_backend::Toolkit().CancelTasks();
        m_steps.clear();
        m_scheduled = false;
        return m_rescued;
    }

    std::vector<uint32_t> Pixels(CBitmap& bitmap, int32_t width, int32_t height) override
    {
        const portable::Surface* surface = portable::BitmapSurface(bitmap.GetSafeHandle());
        if (surface == nullptr || surface->width != width || surface->height != height)
            return {};
        return surface->pixels;
    }

    std::vector<std::string> Languages() override { return BuildLanguages(); }

    // As a player's page would: the page's catalog and font, then the program takes them.
    void UseLanguage(const std::string& language) override
    {
        conformance_use_language(language.c_str());
        web_backend::UsePageLanguage();
    }

    // The page's elements as the browser lays them out: a text needs its scroll size.
    std::vector<ControlFit> MeasureControls(const CDialog& dialog) override
    {
        std::vector<ControlFit> fits;
        if (dialog.m_window == nullptr)
            return fits;
        std::vector<int32_t> measures(5 * dialog.m_window->controls.size());
        const int32_t count = conformance_measure_controls(
            SerialOf(dialog), measures.data(), static_cast<int32_t>(dialog.m_window->controls.size()));
        std::vector<const portable::ControlState*> shown;
        for (const portable::ControlState& control : dialog.m_window->controls) {
            if (control.kind != portable::ControlKind::Edit)
                shown.push_back(&control);
        }
        for (int32_t index = 0; index < count && static_cast<size_t>(index) < shown.size(); ++index) {
            const int32_t* measure = &measures[static_cast<size_t>(5 * index)];
            fits.push_back({ measure[0], shown[static_cast<size_t>(index)]->text, { measure[1], measure[2] },
                { measure[3], measure[4] } });
        }
        return fits;
    }

private:
    struct Step {
        std::function<void()> run;
        bool modal = false;
        uint32_t delay = 0;
    };

    void Queue(std::function<void()> run, bool modal, uint32_t delay)
    {
        m_steps.push_back({ std::move(run), modal, delay });
        ScheduleNext();
    }

    // One step at a time: the next is scheduled when the one before has given its input,
    // or, for a step that opens a modal loop, before it runs, so that it runs inside.
    void ScheduleNext()
    {
        if (m_scheduled || m_running || m_steps.empty())
            return;
        m_scheduled = true;
        web_backend::Toolkit().PostTask(std::max(kSettleMilliseconds, m_steps.front().delay), [this] { RunNext(); });
    }

    void RunNext()
    {
        m_scheduled = false;
        if (m_steps.empty())
            return;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        if (step.modal) {
            ScheduleNext();
            step.run();
        } else {
            m_running = true;
            step.run();
            m_running = false;
            ScheduleNext();
        }
    }

    // Every box gets an answer and every window ends, innermost first.
    void Rescue()
    {
        m_rescued = true;
        m_steps.clear();
        conformance_answer_boxes();
        std::vector<DialogWindow*> windows = portable::OpenWindows();
        for (auto window = windows.rbegin(); window != windows.rend(); ++window)
            (*window)->dialog->EndDialog(win::IDCANCEL);
    }

    std::deque<Step> m_steps;
    bool m_scheduled = false;
    bool m_running = false;
    bool m_rescued = false;
};

class ConformanceApp : public CWinApp { };

ConformanceApp g_application;

} // namespace

Driver& TheDriver()
{
    static WebDriver driver;
    return driver;
}

} // namespace conformance

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::printf("conformance exit %d\n", status);
    std::fflush(stdout);
    kolvane_page_ended();
    return status;
}
