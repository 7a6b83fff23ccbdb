// The contract's dialog on the headless desktop: modal runs driven by a session or a
// script, window calls answered from the window's recorded state, and window device
// contexts that draw into the window's client pixels.
#include <algorithm>

#include "res/resource.h"
#include "ui/platform/headless/desktop.h"

using headless::detail::Deliver;
using headless::detail::Fail;
using headless::detail::TheDesktop;

namespace {

// The frame that Windows puts around a dialog's client area: a 3-pixel border and a
// 23-pixel caption.
constexpr int32_t kBorder = 3;
constexpr int32_t kCaption = 23;
// Laid out as 0x00RRGGBB like each Surface pixel, so red, green and blue are all F0. It fills a
// client surface whenever ResizeClient makes a new one.
constexpr uint32_t kDialogFace = 0x00F0F0F0;
// Where a new window appears on the screen.
constexpr int32_t kScreenLeft = 100;
constexpr int32_t kScreenTop = 80;

// Takes the outer size, frame included, and keeps the top left corner where it is. An outer 206 by
// 129 leaves a client area of 206 - 6 = 200 by 129 - 6 - 23 = 100.
void ResizeClient(DialogWindow& window, int32_t width, int32_t height)
{
    window.windowRect.right = window.windowRect.left + width;
    window.windowRect.bottom = window.windowRect.top + height;
    // An outer size smaller than the frame gives an empty client area, not a negative one.
    int32_t clientWidth = std::max(0, width - 2 * kBorder);
    int32_t clientHeight = std::max(0, height - 2 * kBorder - kCaption);
    // An unchanged size keeps what was drawn. A new size starts from a blank surface without text
    // runs, assigned in place so that contexts made on &window.client still point at the same
    // object.
    if (clientWidth != window.client.width || clientHeight != window.client.height)
        window.client = portable::Surface(clientWidth, clientHeight, kDialogFace);
}

// Prefers the dialog's parent, then the application's main window, then the window opened last.
// Null means that nothing is open to own the dialog, and the run then belongs to a session. It has
// to run before the new window joins desktop.windows, or the last choice could be the dialog
// itself.
DialogWindow* OwnerFor(const CDialog& dialog)
{
    if (dialog.m_parent != nullptr && dialog.m_parent->m_window != nullptr)
        return dialog.m_parent->m_window;
    CWinApp* application = AfxGetApp();
    if (application != nullptr && application->m_pMainWnd != nullptr && application->m_pMainWnd != &dialog
        && application->m_pMainWnd->m_window != nullptr)
        return application->m_pMainWnd->m_window;
    std::vector<DialogWindow*>& open = TheDesktop().windows;
    return open.empty() ? nullptr : open.back();
}

// The caller owns the window returned. It is neither attached to the dialog nor listed on the
// desktop yet; DoModal does both and deletes it at the end. Null means the dialog's template id is
// unknown.
DialogWindow* CreateWindowFor(CDialog& dialog)
{
    const portable::DialogTemplate* description = portable::FindDialogTemplate(dialog.m_templateId);
    if (description == nullptr)
        return nullptr;
    auto* window = new DialogWindow;
    window->dialog = &dialog;
    window->templateId = description->id;
    window->caption = portable::FromUtf8(description->caption);
    window->owner = OwnerFor(dialog);
    // Only the corner counts here, as ResizeClient works out right and bottom from it. The
    // divisions below round up: 201 units wide is (1206 + 3) / 4 = 302 pixels, and 100 units high
    // is (1300 + 7) / 8 = 163, before the frame is added.
    window->windowRect = { kScreenLeft, kScreenTop, kScreenLeft, kScreenTop };
    // Dialog units of the template's font: about 6 by 13 pixels to 4 by 8 units.
    ResizeClient(*window, (description->width * 6 + 3) / 4 + 2 * kBorder,
        (description->height * 13 + 7) / 8 + 2 * kBorder + kCaption);
    // Template order is kept, because SetDefaultFocus and FindControl both take the first match.
    for (const portable::ControlTemplate& control : description->controls) {
        DialogWindow::Control state;
        state.id = control.id;
        state.kind = control.kind;
        state.style = control.style;
        state.text = portable::FromUtf8(control.text);
        window->controls.push_back(state);
    }
    return window;
}

// The dialog manager gives the focus to the first control that is a tab stop.
void SetDefaultFocus(DialogWindow& window)
{
    // Without a tab stop, window.focused keeps the value it had.
    for (const DialogWindow::Control& control : window.controls) {
        if ((control.style & portable::style::WS_TABSTOP) != 0) {
            window.focused = control.id;
            return;
        }
    }
}

// An ownerless window is driven by the waiting session, an owned one by playDialog or by the next
// expected script. The window may still be open on return; DoModal then closes it as cancelled.
void RunSessionOrScript(CDialog& dialog, DialogWindow& window)
{
    headless::detail::Desktop& desktop = TheDesktop();
    if (window.owner == nullptr) {
        // Taken out and cleared before it runs, so a later ownerless dialog does not start the
        // same session again.
        headless::Session session = std::move(desktop.nextSession);
        desktop.nextSession = nullptr;
        if (session) {
            headless::WindowDriver driver(dialog);
            session(driver);
        }
        return;
    }
    headless::DialogDriver driver(dialog);
    // playDialog serves only while no expectations are queued. A dialog it leaves open is
    // cancelled quietly, whereas a script that does so is reported.
    if (desktop.expectations.empty() && desktop.playDialog) {
        desktop.playDialog(driver);
        if (!window.ended)
            dialog.EndDialog(win::IDCANCEL);
        return;
    }
    // Expectations are matched strictly in order. A mismatch leaves the front one in the queue.
    if (desktop.expectations.empty() || desktop.expectations.front().kind != headless::ShownBox::Kind::Dialog
        || desktop.expectations.front().templateId != window.templateId) {
        Fail("an unexpected dialog opened: template " + std::to_string(window.templateId));
        return;
    }
    // Removed from the queue before it runs, since the script may open further boxes and these
    // must meet the next expectation.
    headless::DialogScript script = std::move(desktop.expectations.front().script);
    desktop.expectations.pop_front();
    if (script)
        script(driver);
    // A script has to end its dialog itself. An empty script is reported too, unless the dialog
    // had already ended.
    if (!window.ended)
        Fail("the script left dialog " + std::to_string(window.templateId) + " open");
}

} // namespace

// The pointer leads into the controls vector and holds only until that vector grows or the window
// is deleted. With duplicate ids the first control wins.
DialogWindow::Control* DialogWindow::FindControl(int id)
{
    for (Control& control : controls) {
        if (control.id == id)
            return &control;
    }
    return nullptr;
}

CDialog::~CDialog() = default;

// There is no message loop: the session or script runs to its end inside this call, and nested
// dialogs re-enter it. An unknown template answers -1 before any desktop state has changed.
intptr_t CDialog::DoModal()
{
    DialogWindow* window = CreateWindowFor(*this);
    if (window == nullptr)
        return -1;
    headless::detail::Desktop& desktop = TheDesktop();
    // Set before OnInitDialog, because the window calls made there are answered through m_window.
    m_window = window;
    desktop.windows.push_back(window);
    if (window->owner != nullptr)
        window->owner->enabled = false;

    // An index, not a reference, because boxes opened during the run append to the transcript and
    // may move its entries. The entry is added now, so it comes before those of the nested boxes;
    // its answer follows at the end.
    size_t shownIndex = desktop.transcript.size();
    if (window->owner != nullptr) {
        headless::ShownBox shown;
        shown.kind = headless::ShownBox::Kind::Dialog;
        shown.ownerTemplate = window->owner->templateId;
        shown.templateId = window->templateId;
        shown.caption = window->caption;
        desktop.transcript.push_back(shown);
    }

    // FALSE means that OnInitDialog has chosen the focus itself.
    if (OnInitDialog() != win::FALSE)
        SetDefaultFocus(*window);
    RunSessionOrScript(*this, *window);
    if (!window->ended) {
        // Closed as by the title bar's close button.
        window->ended = true;
        window->result = win::IDCANCEL;
    }

    // Copied out because the window is deleted before the return.
    intptr_t result = window->result;
    // Only an owned dialog has an entry at shownIndex, so this test must match the one that added
    // it.
    if (window->owner != nullptr) {
        desktop.transcript[shownIndex].answer = result;
        window->owner->enabled = true;
    }
    // The window goes, and its timers and hot keys with it.
    desktop.windows.erase(std::find(desktop.windows.begin(), desktop.windows.end(), window));
    // From here on, calls on the dialog take their no-window paths, and the same object can be run
    // again.
    m_window = nullptr;
    delete window;
    return result;
}

// Only marks the window as ended; DoModal destroys it once the session or script returns. A second
// call replaces the result. Timers and hot keys go at once, so none is left on an ended window.
void CDialog::EndDialog(intptr_t result)
{
    if (m_window == nullptr)
        return;
    m_window->ended = true;
    m_window->result = result;
    m_window->timers.clear();
    m_window->hotKeys.clear();
}

// Setting an id that is already running restarts that timer instead of adding a second one. Zero
// means there is no window or it has ended.
uintptr_t CDialog::SetTimer(uintptr_t timerId, win::UINT elapseMilliseconds)
{
    if (m_window == nullptr || m_window->ended)
        return 0;
    headless::detail::Desktop& desktop = TheDesktop();
    // Periods have a floor of 10: with desktop.now at 500, an elapse of 3 makes the timer due at
    // 510.
    uint64_t period = std::max<uint64_t>(elapseMilliseconds, 10);
    auto timer = std::find_if(m_window->timers.begin(), m_window->timers.end(),
        [timerId](const DialogWindow::Timer& candidate) { return candidate.id == timerId; });
    if (timer == m_window->timers.end()) {
        m_window->timers.push_back({});
        // Fetched again, since push_back may have moved the vector's storage.
        timer = m_window->timers.end() - 1;
    }
    timer->id = timerId;
    timer->period = period;
    timer->due = desktop.now + period;
    // The counter is shared by all windows, so timers due at the same moment can still be told
    // apart by the order in which they were set.
    timer->sequence = desktop.timerSequence++;
    return timerId;
}

win::BOOL CDialog::KillTimer(uintptr_t timerId)
{
    if (m_window == nullptr)
        return win::FALSE;
    auto removed = std::remove_if(m_window->timers.begin(), m_window->timers.end(),
        [timerId](const DialogWindow::Timer& timer) { return timer.id == timerId; });
    // Has to be worked out before the erase, which invalidates removed.
    bool found = removed != m_window->timers.end();
    m_window->timers.erase(removed, m_window->timers.end());
    return found ? win::TRUE : win::FALSE;
}

win::BOOL CDialog::RegisterHotKey(int id, win::UINT modifiers, win::UINT virtualKey)
{
    // The only key the desktop knows how to press is Ctrl+Alt+Shift+F2.
    if (m_window == nullptr || modifiers != (win::MOD_ALT | win::MOD_CONTROL | win::MOD_SHIFT)
        || virtualKey != win::VK_F2)
        return win::FALSE;
    // An id must be unique among all open windows, not just within this one.
    for (DialogWindow* window : TheDesktop().windows) {
        if (std::find(window->hotKeys.begin(), window->hotKeys.end(), id) != window->hotKeys.end())
            return win::FALSE;
    }
    m_window->hotKeys.push_back(id);
    return win::TRUE;
}

// x and y are screen positions, width and height the outer size. A move carries the current size
// along and a resize keeps the corner. The insert-after window and the other flags have no effect.
win::BOOL CDialog::SetWindowPos(const CDialog*, int32_t x, int32_t y, int32_t width, int32_t height, win::UINT flags)
{
    if (m_window == nullptr)
        return win::FALSE;
    if ((flags & win::SWP_NOMOVE) == 0) {
        int32_t oldWidth = m_window->windowRect.Width();
        int32_t oldHeight = m_window->windowRect.Height();
        m_window->windowRect = { x, y, x + oldWidth, y + oldHeight };
    }
    if ((flags & win::SWP_NOSIZE) == 0)
        ResizeClient(*m_window, width, height);
    return win::TRUE;
}

void CDialog::GetWindowRect(CRect* rect) const
{
    *rect = m_window != nullptr ? m_window->windowRect : CRect {};
}

void CDialog::GetClientRect(CRect* rect) const
{
    *rect = m_window != nullptr ? CRect { 0, 0, m_window->client.width, m_window->client.height } : CRect {};
}

win::BOOL CDialog::IsIconic() const
{
    return m_window != nullptr && m_window->iconic ? win::TRUE : win::FALSE;
}

// Goes through SendMessage so that both routes share the same slots. The answer is the icon
// replaced, or null without a window.
win::HICON CDialog::SetIcon(win::HICON icon, win::BOOL bigIcon)
{
    return reinterpret_cast<win::HICON>(SendMessage(
        win::WM_SETICON, bigIcon != win::FALSE ? win::ICON_BIG : win::ICON_SMALL, reinterpret_cast<win::LPARAM>(icon)));
}

win::LRESULT CDialog::SendMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    if (m_window == nullptr)
        return 0;
    if (message == win::WM_SETICON) {
        // Any wParam other than ICON_BIG selects the small icon.
        win::HICON& slot = wParam == win::ICON_BIG ? m_window->bigIcon : m_window->smallIcon;
        win::HICON previous = slot;
        slot = reinterpret_cast<win::HICON>(lParam);
        return reinterpret_cast<win::LRESULT>(previous);
    }
    if (message == win::WM_ICONERASEBKGND) {
        // The default handling paints the desktop behind a minimised window's icon.
        CDC eraser;
        eraser.m_hDC = reinterpret_cast<win::HDC>(wParam);
        eraser.FillSolidRect(0, 0, m_window->client.width, m_window->client.height, win::RGB(58, 110, 165));
        // The context belongs to the caller, so eraser lets go of it before its destructor runs.
        eraser.m_hDC = nullptr;
        return 1;
    }
    return 0;
}

win::LRESULT CDialog::SendDlgItemMessage(int controlId, win::UINT message, win::WPARAM wParam, win::LPARAM)
{
    DialogWindow::Control* control = m_window != nullptr ? m_window->FindControl(controlId) : nullptr;
    if (control == nullptr || control->kind != portable::ControlKind::Edit)
        return 0;
    // Zero asks for the largest limit, 0x7FFFFFFE. Only the limit is recorded; text already in the
    // control is not cut.
    if (message == win::EM_LIMITTEXT)
        control->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(wParam);
    return 0;
}

// Copies at most maxCount - 1 units and always ends them with a zero: "abcdef" with maxCount 4
// gives "abc" and answers 3. A missing control gives an empty string.
int CDialog::GetDlgItemText(int controlId, char16_t* buffer, int maxCount) const
{
    // Besides guarding the buffer, this keeps maxCount - 1 from turning negative and becoming a
    // huge size_t.
    if (buffer == nullptr || maxCount <= 0)
        return 0;
    DialogWindow::Control* control = m_window != nullptr ? m_window->FindControl(controlId) : nullptr;
    size_t count = control != nullptr ? std::min(control->text.size(), static_cast<size_t>(maxCount - 1)) : 0;
    if (control != nullptr)
        control->text.copy(buffer, count);
    buffer[count] = u'\0';
    return static_cast<int>(count);
}

// The answer comes from answerBox when no expectations are queued, otherwise from the front
// expectation, which must be a message box. An unexpected box is reported and keeps the cautious
// answer.
int CDialog::MessageBox(const char16_t* text, const char16_t* caption, win::UINT type)
{
    headless::detail::Desktop& desktop = TheDesktop();
    headless::ShownBox shown;
    shown.kind = headless::ShownBox::Kind::MessageBox;
    shown.ownerTemplate = m_window != nullptr ? m_window->templateId : 0;
    shown.text = text != nullptr ? text : u"";
    shown.caption = caption != nullptr ? caption : u"";
    shown.type = type;

    intptr_t answer = headless::detail::CautiousAnswer(type);
    if (desktop.expectations.empty() && desktop.answerBox) {
        answer = desktop.answerBox(shown);
    } else if (desktop.expectations.empty()
        || desktop.expectations.front().kind != headless::ShownBox::Kind::MessageBox) {
        Fail("an unexpected message box: " + portable::ToUtf8(shown.text));
    } else {
        headless::detail::Expectation expectation = std::move(desktop.expectations.front());
        desktop.expectations.pop_front();
        // An expectation without a text accepts any wording.
        if (expectation.text && *expectation.text != shown.text)
            Fail("message box text \"" + portable::ToUtf8(shown.text) + "\", expected \""
                + portable::ToUtf8(*expectation.text) + "\"");
        answer = expectation.answer;
        bool offered = false;
        // A scripted answer must be a button the box has: IDCANCEL to an MB_YESNO box is reported.
        // Types not listed here offer nothing, so every scripted answer to them is reported.
        switch (type & win::MB_TYPEMASK) {
        case win::MB_OK:
            offered = answer == win::IDOK;
            break;
        case win::MB_OKCANCEL:
            offered = answer == win::IDOK || answer == win::IDCANCEL;
            break;
        case win::MB_YESNO:
            offered = answer == win::IDYES || answer == win::IDNO;
            break;
        default:
            break;
        }
        if (!offered)
            Fail("the script answered a message box with a button it does not have: " + std::to_string(answer));
    }
    shown.answer = answer;
    // Added only once answered, unlike a dialog's entry, which DoModal adds on opening.
    desktop.transcript.push_back(shown);
    return static_cast<int>(answer);
}

// Draws straight into the window's client pixels. The caller hands the context back through
// ReleaseDC, which deletes it.
CDC* CDialog::GetDC()
{
    if (m_window == nullptr)
        return nullptr;
    return portable::NewWindowDC(&m_window->client);
}

int CDialog::ReleaseDC(CDC* dc)
{
    if (dc == nullptr)
        return 0;
    portable::DeleteWindowDC(dc);
    // What was drawn through a window context is what the window shows now.
    if (m_window != nullptr)
        ++m_window->frames;
    return 1;
}

// The handle is the DialogWindow's address, so it is null whenever the dialog is not running.
win::HWND CDialog::GetSafeHwnd() const
{
    return reinterpret_cast<win::HWND>(m_window);
}

CPaintDC::CPaintDC(CDialog* window)
    : m_window(window)
{
    if (window != nullptr && window->m_window != nullptr)
        m_hDC = portable::CreateSurfaceDC(&window->m_window->client);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC != nullptr)
        portable::DeleteSurfaceDC(m_hDC);
    // Cleared so that the rest of the destruction finds no handle that is already deleted.
    m_hDC = nullptr;
}

namespace win {

// Adding 1 keeps the kind with value 0 from becoming a null handle; SetCursor subtracts it again.
HCURSOR LoadCursor(StandardCursor cursor)
{
    // Any non-null handle will do; it carries the cursor's kind.
    return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(cursor) + 1);
}

// Null leaves the cursor as it is and still answers the current one.
HCURSOR SetCursor(HCURSOR cursor)
{
    headless::detail::Desktop& desktop = TheDesktop();
    HCURSOR previous = LoadCursor(desktop.cursor);
    if (cursor != nullptr)
        desktop.cursor = static_cast<StandardCursor>(reinterpret_cast<uintptr_t>(cursor) - 1);
    return previous;
}

} // namespace win
