// The headless desktop: the window model's toolkit without a screen. Modal runs are played
// by a session, a script or queued steps; time is virtual and fires the timers in order;
// message boxes are answered from expectations; everything shown goes into a transcript.
#include "ui/platform/headless/desktop.h"
#include "ui/platform/language/catalog.h"
#include "ui/platform/unicode/utf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace headless {

namespace detail {

namespace {

constexpr CPoint kDefaultPosition { 100, 80 };

bool Offered(win::UINT type, intptr_t answer)
{
    switch (type & win::MB_TYPEMASK) {
    case win::MB_OK:
        return answer == win::IDOK;
    case win::MB_OKCANCEL:
        return answer == win::IDOK || answer == win::IDCANCEL;
    case win::MB_YESNO:
        return answer == win::IDYES || answer == win::IDNO;
    default:
        return false;
    }
}

// Runs queued steps until the window ends or the steps run out.
void RunSteps(const std::function<bool()>& done)
{
    Desktop& desktop = TheDesktop();
    while (!done() && !desktop.steps.empty()) {
        std::function<void()> step = std::move(desktop.steps.front());
        desktop.steps.pop_front();
        step();
    }
}

class HeadlessToolkit final : public portable::Toolkit {
public:
    void CreateWindow(DialogWindow& window) override
    {
        Desktop& desktop = TheDesktop();
        desktop.places[window.serial] = WindowPlace { kDefaultPosition, false };
        if (window.owner != nullptr) {
            ShownBox shown;
            shown.kind = ShownBox::Kind::Dialog;
            shown.ownerTemplate = window.owner->description->id;
            shown.templateId = window.description->id;
            shown.caption = window.caption;
            Describe(*window.owner, shown);
            m_dialogEntries[window.serial] = desktop.transcript.size();
            desktop.transcript.push_back(shown);
        }
    }

    void DestroyWindow(DialogWindow& window) override
    {
        Desktop& desktop = TheDesktop();
        desktop.places.erase(window.serial);
        auto entry = m_dialogEntries.find(window.serial);
        if (entry != m_dialogEntries.end()) {
            if (entry->second < desktop.transcript.size())
                desktop.transcript[entry->second].answer = window.result;
            m_dialogEntries.erase(entry);
        }
    }

    void RunModalLoop(DialogWindow& window) override
    {
        Desktop& desktop = TheDesktop();
        auto ended = [&window] { return window.ended; };
        if (window.owner == nullptr) {
            Session session = std::move(desktop.nextSession);
            desktop.nextSession = nullptr;
            if (session) {
                WindowDriver driver(*window.dialog);
                session(driver);
            } else {
                RunSteps(ended);
            }
            return;
        }
        DialogDriver driver(*window.dialog);
        if (desktop.expectations.empty()) {
            if (desktop.playDialog) {
                desktop.playDialog(driver);
                if (!window.ended)
                    window.dialog->EndDialog(win::IDCANCEL);
                return;
            }
            if (!desktop.steps.empty()) {
                RunSteps(ended);
                return;
            }
        }
        if (desktop.expectations.empty() || desktop.expectations.front().kind != ShownBox::Kind::Dialog
            || desktop.expectations.front().templateId != window.description->id) {
            Fail("an unexpected dialog opened: template " + std::to_string(window.description->id));
            return;
        }
        DialogScript script = std::move(desktop.expectations.front().script);
        desktop.expectations.pop_front();
        if (script)
            script(driver);
        if (!window.ended)
            Fail("the script left dialog " + std::to_string(window.description->id) + " open");
    }

    void EndModalLoop(DialogWindow&) override { }
    void ShowEnabled(DialogWindow&) override { }
    void ShowClientSize(DialogWindow&) override { }
    void Activate(DialogWindow&) override { }

    void MoveWindow(DialogWindow& window, int32_t x, int32_t y) override
    {
        TheDesktop().places[window.serial].position = CPoint { x, y };
    }

    CPoint WindowPosition(const DialogWindow& window) override
    {
        auto place = TheDesktop().places.find(window.serial);
        return place != TheDesktop().places.end() ? place->second.position : kDefaultPosition;
    }

    // As the dialog framework centres: the middle of the window on the middle of over (or
    // of the work area), then moved back onto the work area where it would leave it.
    void CentreWindow(DialogWindow& window, const DialogWindow* over) override
    {
        CRect centre = kWorkArea;
        if (over != nullptr) {
            CPoint position = WindowPosition(*over);
            centre = CRect { position.x, position.y, position.x + over->outerWidth, position.y + over->outerHeight };
        }
        int32_t x = (centre.left + centre.right) / 2 - window.outerWidth / 2;
        int32_t y = (centre.top + centre.bottom) / 2 - window.outerHeight / 2;
        x = std::max(std::min(x, kWorkArea.right - window.outerWidth), kWorkArea.left);
        y = std::max(std::min(y, kWorkArea.bottom - window.outerHeight), kWorkArea.top);
        MoveWindow(window, x, y);
    }

    bool IsIconic(const DialogWindow& window) override
    {
        auto place = TheDesktop().places.find(window.serial);
        return place != TheDesktop().places.end() && place->second.iconic;
    }

    void ShowIcons(DialogWindow&) override { }
    void ShowFocus(DialogWindow&, int) override { }
    void ShowFrame(DialogWindow&) override { }

    void StartTimer(DialogWindow& window, uintptr_t id, win::UINT period) override
    {
        Desktop& desktop = TheDesktop();
        desktop.timers.push_back({ window.serial, id, period, desktop.now + period, desktop.timerSequence++ });
    }

    void StopTimer(DialogWindow& window, uintptr_t id) override
    {
        std::erase_if(TheDesktop().timers,
            [&window, id](const ScheduledTimer& timer) { return timer.window == window.serial && timer.id == id; });
    }

    // The only key the desktop knows how to press is Ctrl+Alt+Shift+F2.
    bool GrabHotKey(const portable::HotKeyState& key) override
    {
        return key.modifiers == (win::MOD_ALT | win::MOD_CONTROL | win::MOD_SHIFT) && key.virtualKey == win::VK_F2;
    }

    void ReleaseHotKey(const portable::HotKeyState&) override { }

    int RunMessageBox(DialogWindow* owner, const portable::MessageBoxRequest& request, portable::ModalScope&) override
    {
        Desktop& desktop = TheDesktop();
        ShownBox shown;
        shown.kind = ShownBox::Kind::MessageBox;
        shown.ownerTemplate = owner != nullptr ? owner->description->id : 0;
        shown.text = std::u16string(request.text);
        shown.caption = std::u16string(request.caption);
        shown.type = request.type;
        if (owner != nullptr)
            Describe(*owner, shown);

        intptr_t answer = CautiousAnswer(request.type);
        if (!desktop.expectations.empty()) {
            Expectation expectation = std::move(desktop.expectations.front());
            desktop.expectations.pop_front();
            if (expectation.kind != ShownBox::Kind::MessageBox) {
                Fail("an unexpected message box: " + portable::ToUtf8(shown.text));
            } else {
                if (expectation.text && *expectation.text != shown.text)
                    Fail("message box text \"" + portable::ToUtf8(shown.text) + "\", expected \""
                        + portable::ToUtf8(*expectation.text) + "\"");
                answer = expectation.answer;
                if (!Offered(request.type, answer))
                    Fail("the script answered a message box with a button it does not have: " + std::to_string(answer));
            }
        } else if (desktop.answerBox) {
            answer = desktop.answerBox(shown);
        } else if (!desktop.steps.empty()) {
            OpenBox box {
                WaitingBox { shown.text, shown.caption, request.type, owner != nullptr ? owner->dialog : nullptr }, 0
            };
            desktop.boxes.push_back(&box);
            RunSteps([&box] { return box.answer != 0; });
            desktop.boxes.pop_back();
            if (box.answer == 0)
                Fail("the steps left a message box open: " + portable::ToUtf8(shown.text));
            else
                answer = box.answer;
        } else {
            Fail("an unexpected message box: " + portable::ToUtf8(shown.text));
        }
        shown.answer = answer;
        desktop.transcript.push_back(shown);
        return static_cast<int>(answer);
    }

    void ShowCursor(DialogWindow&, win::StandardCursor) override { }
    void LastWindowClosed() override { }

    void Forget() { m_dialogEntries.clear(); }

private:
    // What the owner looked like when a box or dialog opened over it.
    static void Describe(const DialogWindow& owner, ShownBox& shown)
    {
        shown.ownerFrames = owner.frames;
        for (const portable::TimerState& timer : owner.timers)
            shown.ownerTimers.push_back(timer.id);
        std::sort(shown.ownerTimers.begin(), shown.ownerTimers.end());
    }

    // Where in the transcript each open dialog's entry is, for its answer.
    std::map<uint64_t, size_t> m_dialogEntries;
};

HeadlessToolkit& TheHeadlessToolkit()
{
    static HeadlessToolkit toolkit;
    return toolkit;
}

} // namespace

Desktop& TheDesktop()
{
    static Desktop desktop;
    return desktop;
}

void Fail(const std::string& message)
{
    Desktop& desktop = TheDesktop();
    if (desktop.onFailure) {
        desktop.onFailure(message);
        return;
    }
    std::fprintf(stderr, "headless: %s\n", message.c_str());
    std::abort();
}

intptr_t CautiousAnswer(win::UINT type)
{
    switch (type & win::MB_TYPEMASK) {
    case win::MB_OKCANCEL:
        return win::IDCANCEL;
    case win::MB_YESNO:
        return win::IDNO;
    default:
        return win::IDOK;
    }
}

} // namespace detail

using detail::TheDesktop;

bool UseLanguage(std::string_view language)
{
    if (language.empty()) {
        portable::SetProgramLanguage({}, {});
        return true;
    }
    // The catalogs of the build that made this backend.
    std::optional<portable::Catalog> catalog
        = portable::ReadCatalog(portable::CatalogPath(KOLVANE_LOCALE_DIR, language));
    portable::SetProgramLanguage(
        catalog ? std::string(language) : std::string(), catalog ? std::move(*catalog) : portable::Catalog());
    return catalog.has_value();
}

void ResetDesktop(std::function<void(const std::string&)> onFailure)
{
    detail::Desktop& desktop = TheDesktop();
    if (!portable::OpenWindows().empty())
        detail::Fail("the desktop was reset while windows were open");
    desktop.now = 0;
    desktop.timerSequence = 0;
    desktop.timers.clear();
    desktop.places.clear();
    desktop.expectations.clear();
    desktop.steps.clear();
    desktop.boxes.clear();
    desktop.transcript.clear();
    desktop.onFailure = std::move(onFailure);
    desktop.nextSession = nullptr;
    desktop.answerBox = nullptr;
    desktop.playDialog = nullptr;
    detail::TheHeadlessToolkit().Forget();
    win::SetCursor(win::LoadCursor(win::IDC_ARROW));
}

void ExpectMessageBox(intptr_t answer, std::optional<std::u16string> text)
{
    detail::Expectation expectation;
    expectation.kind = ShownBox::Kind::MessageBox;
    expectation.answer = answer;
    expectation.text = std::move(text);
    TheDesktop().expectations.push_back(std::move(expectation));
}

void ExpectDialog(uint32_t templateId, DialogScript script)
{
    detail::Expectation expectation;
    expectation.kind = ShownBox::Kind::Dialog;
    expectation.templateId = templateId;
    expectation.script = std::move(script);
    TheDesktop().expectations.push_back(std::move(expectation));
}

void SetFallbacks(std::function<intptr_t(const ShownBox&)> answerBox, std::function<void(DialogDriver&)> playDialog)
{
    TheDesktop().answerBox = std::move(answerBox);
    TheDesktop().playDialog = std::move(playDialog);
}

size_t PendingExpectations()
{
    return TheDesktop().expectations.size();
}

const std::vector<ShownBox>& Transcript()
{
    return TheDesktop().transcript;
}

void QueueStep(std::function<void()> step)
{
    TheDesktop().steps.push_back(std::move(step));
}

void AnswerMessageBox(int answer)
{
    detail::Desktop& desktop = TheDesktop();
    if (desktop.boxes.empty()) {
        detail::Fail("no message box is open to answer");
        return;
    }
    detail::OpenBox& box = *desktop.boxes.back();
    if (!detail::Offered(box.shown.type, answer)) {
        detail::Fail("a message box was answered with a button it does not have: " + std::to_string(answer));
        return;
    }
    box.answer = answer;
}

std::optional<WaitingBox> OpenMessageBox()
{
    detail::Desktop& desktop = TheDesktop();
    if (desktop.boxes.empty() || desktop.boxes.back()->answer != 0)
        return std::nullopt;
    return desktop.boxes.back()->shown;
}

namespace {

// The innermost window that takes input: the last opened that is enabled and open.
DialogWindow* ActiveWindow()
{
    const std::vector<DialogWindow*>& windows = portable::OpenWindows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if ((*window)->enabled && !(*window)->ended)
            return *window;
    }
    return nullptr;
}

} // namespace

void SendKeyToActive(portable::DialogKey key)
{
    if (std::optional<WaitingBox> box = OpenMessageBox()) {
        // A box's first button is its default; Esc answers what its close button answers.
        if (key == portable::DialogKey::Enter)
            AnswerMessageBox(portable::MessageBoxButtons(box->type).front().answer);
        else if (key == portable::DialogKey::Escape && portable::MessageBoxDismissAnswer(box->type) != 0)
            AnswerMessageBox(portable::MessageBoxDismissAnswer(box->type));
        return;
    }
    if (DialogWindow* window = ActiveWindow())
        portable::SendKey(*window, key);
}

void PressKeyToActive(win::UINT virtualKey, win::UINT modifiers)
{
    if (OpenMessageBox())
        return;
    if (DialogWindow* window = ActiveWindow())
        portable::SendKeyDown(*window, virtualKey, modifiers, false);
}

void CloseActive()
{
    if (std::optional<WaitingBox> box = OpenMessageBox()) {
        if (portable::MessageBoxDismissAnswer(box->type) != 0)
            AnswerMessageBox(portable::MessageBoxDismissAnswer(box->type));
        return;
    }
    if (DialogWindow* window = ActiveWindow())
        portable::SendClose(*window);
}

void TypeToActive(std::u16string_view text)
{
    if (OpenMessageBox())
        return;
    DialogWindow* window = ActiveWindow();
    portable::ControlState* control = window != nullptr ? window->FindControl(window->focused) : nullptr;
    if (control == nullptr || control->kind != portable::ControlKind::Edit)
        return;
    control->text.append(portable::AcceptedText(*control, control->text.size(), text));
}

intptr_t RunModal(CDialog& dialog, Session session)
{
    SetNextSession(std::move(session));
    return dialog.DoModal();
}

void SetNextSession(Session session)
{
    TheDesktop().nextSession = std::move(session);
}

uint64_t Now()
{
    return TheDesktop().now;
}

void AdvanceTime(uint64_t milliseconds)
{
    detail::Desktop& desktop = TheDesktop();
    uint64_t target = desktop.now + milliseconds;
    for (;;) {
        // The earliest due timer; equal times go in the order they were set.
        auto next = desktop.timers.end();
        for (auto timer = desktop.timers.begin(); timer != desktop.timers.end(); ++timer) {
            if (timer->due > target)
                continue;
            if (next == desktop.timers.end() || timer->due < next->due
                || (timer->due == next->due && timer->sequence < next->sequence))
                next = timer;
        }
        if (next == desktop.timers.end())
            break;
        desktop.now = next->due;
        next->due += next->period;
        uint64_t window = next->window;
        uintptr_t id = next->id;
        portable::SendTimer(window, id);
    }
    desktop.now = target;
}

void PressHotKey()
{
    // A copy: a handler may open or close windows.
    std::vector<portable::HotKeyState> keys = portable::RegisteredHotKeys();
    for (const portable::HotKeyState& key : keys) {
        if (key.modifiers == (win::MOD_ALT | win::MOD_CONTROL | win::MOD_SHIFT) && key.virtualKey == win::VK_F2)
            portable::SendHotKey(key);
    }
}

win::StandardCursor CurrentCursor()
{
    return portable::RequestedCursor();
}

} // namespace headless

portable::Toolkit& portable::TheToolkit()
{
    return headless::detail::TheHeadlessToolkit();
}
