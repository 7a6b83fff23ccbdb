// The game window's life and input: construction, set-up, clicks on the board and the
// three buttons, hover tracking, the keyboard's play, the two timers that play out a move,
// the messages at the end of a turn, and the picture hot key.
#include "ui/kolvane_dlg.h"

#include <algorithm>
#include <cstring>

#include "res/resource.h"
#include "ui/about.h"
#include "ui/format.h"
#include "ui/layout.h"
#include "ui/user_info.h"

bool CellFromPoint(int32_t x, int32_t y, CellPos* cell)
{
    if (x < kBoardLeft || y < kBoardTop)
        return false;
    cell->x = (x - kBoardLeft) / kCellPixels;
    cell->y = (y - kBoardTop) / kCellPixels;
    return cell->x < kBoardWidth && cell->y < kBoardHeight;
}

// Members are built in their order: the bitmaps and device contexts empty, then the game,
// whose three balls drop before the window exists.
CKolvaneDlg::CKolvaneDlg()
    : CDialog(IDD_MAIN)
{
    m_hoverX = -1;
    m_hoverY = -1;
    m_hIcon = AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
    m_dcReady = 0;
    m_busy = 0;
    m_shownLevel = m_game.m_level;
    m_photoMode = 0;
    std::memset(&m_topUser, 0, sizeof(m_topUser));
    ReadTopUser(&m_topUser);
    m_hoverFromKeys = 0;
    m_mouseSeen = false;
}

win::BOOL CKolvaneDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, win::TRUE);
    SetIcon(m_hIcon, win::FALSE);

    LoadSprites();

    SetWindowPos(nullptr, 0, 0, kWindowWidth, kWindowHeight, win::SWP_NOZORDER | win::SWP_NOMOVE);
    RegisterHotKey(HOTKEY_PHOTOS, win::MOD_ALT | win::MOD_CONTROL | win::MOD_SHIFT, win::VK_F2);
    return win::TRUE;
}

win::BOOL CKolvaneDlg::PreTranslateMessage(win::MSG* message)
{
    if (message->message == win::WM_HOTKEY && message->wParam == static_cast<win::WPARAM>(HOTKEY_PHOTOS)) {
        m_photoMode = m_photoMode == 0 ? 1 : 0;
        DrawBoard();
        return win::TRUE;
    }
    // The keyboard's play takes the keys pressed in this window itself; those of a dialog or
    // a message box that it owns pass on to that window.
    if (message->message == win::WM_KEYDOWN && message->hwnd == GetSafeHwnd()
        && PlayKey(static_cast<win::UINT>(message->wParam), (message->lParam & win::KF_REPEAT_BIT) != 0))
        return win::TRUE;
    return CDialog::PreTranslateMessage(message);
}

win::HICON CKolvaneDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

int CKolvaneDlg::Ask(const char16_t* text, win::UINT type)
{
    return MessageBox(text, AfxLoadString(IDS_MESSAGE_CAPTION).data(), type);
}

// Areas are tried in the order Exit, Replay, About, board; nothing is taken while a move
// and its pause are under way.
void CKolvaneDlg::OnLButtonDown(win::UINT flags, CPoint point)
{
    CDialog::OnLButtonDown(flags, point);
    if (m_busy == 1)
        return;

    if (kExitArea.PtInRect(point)) {
        PressExit();
        return;
    }
    if (kReplayArea.PtInRect(point)) {
        PressReplay();
        return;
    }
    if (kAboutArea.PtInRect(point)) {
        PressAbout();
        return;
    }
    CellPos cell {};
    if (CellFromPoint(point.x, point.y, &cell))
        PressCell(cell);
}

// Each button and cell acts as its click does, and like a click not while a move is played.
void CKolvaneDlg::PressExit()
{
    if (m_busy == 1)
        return;
    if (m_game.m_gameOver != 1
        && Ask(AfxLoadString(IDS_CONFIRM_EXIT).data(), win::MB_OKCANCEL | win::MB_ICONQUESTION) != win::IDOK)
        return;
    OnOK();
}

void CKolvaneDlg::PressReplay()
{
    if (m_busy == 1)
        return;
    if (m_game.m_gameOver != 1
        && Ask(AfxLoadString(IDS_CONFIRM_REPLAY).data(), win::MB_OKCANCEL | win::MB_ICONQUESTION) != win::IDOK)
        return;
    // A new game; the selection and the hover cell stay as they are.
    m_game.Restart(false);
    m_shownLevel = m_game.m_level;
    DrawBoard();
}

void CKolvaneDlg::PressAbout()
{
    if (m_busy == 1)
        return;
    ShowAbout();
}

// The board takes no clicks once the game has ended.
void CKolvaneDlg::PressCell(CellPos cell)
{
    if (m_busy == 1 || m_game.m_gameOver == 1)
        return;
    switch (m_game.ClickCell(cell.x, cell.y)) {
    case kClickSelected:
        DrawBoard();
        break;
    case kClickMoveStarted:
        // The first tick repaints, 30 ms from now.
        m_busy = 1;
        SetTimer(TIMER_MOVE, kMoveTickMilliseconds);
        break;
    default:
        break;
    }
}

// The arrow keys move the keyboard's cell, shown with the hover marks; Space on it is a
// click there; N, Q and A (N and Q with Ctrl too) are the Replay, Exit and About buttons.
// Alt's chords and the other keys are left to the system. An auto-repeated key moves the
// cell on, but presses nothing again.
bool CKolvaneDlg::PlayKey(win::UINT virtualKey, bool repeated)
{
    if (win::GetKeyState(static_cast<int>(win::VK_MENU)) < 0)
        return false;
    const bool control = win::GetKeyState(static_cast<int>(win::VK_CONTROL)) < 0;
    switch (virtualKey) {
    case win::VK_LEFT:
    case win::VK_RIGHT:
    case win::VK_UP:
    case win::VK_DOWN:
        if (control)
            return false;
        MoveKeyboardCell(virtualKey == win::VK_LEFT ? -1
                : virtualKey == win::VK_RIGHT       ? 1
                                                    : 0,
            virtualKey == win::VK_UP         ? -1
                : virtualKey == win::VK_DOWN ? 1
                                             : 0);
        return true;
    case win::VK_SPACE:
        if (control)
            return false;
        if (!repeated && m_busy != 1) {
            // The first press shows where Space acts; the next one clicks there.
            if (HasKeyboardCell())
                PressCell(CellPos { m_hoverX, m_hoverY });
            else
                ShowKeyboardCell();
        }
        return true;
    case kReplayKey:
        if (!repeated)
            PressReplay();
        return true;
    case kExitKey:
        if (!repeated)
            PressExit();
        return true;
    case kAboutKey:
        if (control)
            return false;
        if (!repeated)
            PressAbout();
        return true;
    default:
        return false;
    }
}

bool CKolvaneDlg::HasKeyboardCell() const
{
    return m_hoverFromKeys == 1 && IsOnBoard(m_hoverX, m_hoverY);
}

// The keys' first press, while the marks are not theirs (on no cell, or on the mouse's),
// shows their cell: on the selected ball, or else on the first cell.
void CKolvaneDlg::ShowKeyboardCell()
{
    if (m_game.m_selected == 1 && IsOnBoard(m_game.m_selX, m_game.m_selY)) {
        m_hoverX = m_game.m_selX;
        m_hoverY = m_game.m_selY;
    } else {
        m_hoverX = kKeyboardStartX;
        m_hoverY = kKeyboardStartY;
    }
    m_hoverFromKeys = 1;
    DrawBoard();
}

// One step from the keyboard's cell, stopping at the board's edges; the first key shows
// where the cell is.
void CKolvaneDlg::MoveKeyboardCell(int32_t dx, int32_t dy)
{
    if (!HasKeyboardCell()) {
        ShowKeyboardCell();
        return;
    }
    int32_t x = std::clamp(m_hoverX + dx, 0, kBoardWidth - 1);
    int32_t y = std::clamp(m_hoverY + dy, 0, kBoardHeight - 1);
    if (x == m_hoverX && y == m_hoverY)
        return;
    m_hoverX = x;
    m_hoverY = y;
    DrawBoard();
}

// Hover tracking runs in every state; it repaints only when the marked cell changes. While
// the marks are the keyboard's, only a real move over the board takes them back: the mouse
// leaving the board, or a move to where it already was, leaves them where the keys put them.
void CKolvaneDlg::OnMouseMove(win::UINT flags, CPoint point)
{
    CDialog::OnMouseMove(flags, point);
    const bool moved = !m_mouseSeen || point.x != m_lastMouse.x || point.y != m_lastMouse.y;
    m_mouseSeen = true;
    m_lastMouse = point;

    bool changed = false;
    CellPos cell {};
    if (m_hoverFromKeys == 1 && !moved) {
        // The keyboard's cell stays.
    } else if (CellFromPoint(point.x, point.y, &cell)) {
        m_hoverFromKeys = 0;
        if (cell.x != m_hoverX || cell.y != m_hoverY) {
            m_hoverX = cell.x;
            m_hoverY = cell.y;
            changed = true;
        }
    } else if (m_hoverX != -1 && m_hoverFromKeys == 0) {
        m_hoverX = -1;
        changed = true;
    }

    if (kExitArea.PtInRect(point) || kReplayArea.PtInRect(point) || kAboutArea.PtInRect(point))
        win::SetCursor(win::LoadCursor(win::IDC_HAND));

    if (changed)
        DrawBoard();
}

void CKolvaneDlg::OnTimer(uintptr_t timerId)
{
    CDialog::OnTimer(timerId);
    if (timerId == TIMER_MOVE)
        StepMove();
    else if (timerId == TIMER_SETTLE)
        FinishTurn();
}

// One cell of the walk per tick; after the last step the ball rests before the turn ends.
void CKolvaneDlg::StepMove()
{
    switch (m_game.StepMove()) {
    case kStepMoved:
        DrawBoard();
        break;
    case kStepArrived:
        DrawBoard();
        SetTimer(TIMER_SETTLE, kSettleMilliseconds);
        KillTimer(TIMER_MOVE);
        break;
    case kStepNothing:
        KillTimer(TIMER_MOVE);
        break;
    default:
        break;
    }
}

// The turn is resolved and shown first; clicks are taken again before any message.
void CKolvaneDlg::FinishTurn()
{
    KillTimer(TIMER_SETTLE);
    int32_t points = m_game.FinishTurn();
    DrawBoard();
    m_busy = 0;

    if (points > 0) {
        if (m_game.m_level > m_shownLevel) {
            char16_t message[kTextBufferUnits] = {};
            FormatBounded(message, kTextBufferUnits, AfxLoadString(IDS_LEVEL_UP), { m_game.m_level });
            Ask(message, win::MB_OK);
        }
        if (m_shownLevel != m_game.m_level) {
            m_shownLevel = m_game.m_level;
            // The level line shows the new level at once.
            DrawBoard();
        }
    } else if (m_game.m_gameOver == 1) {
        RunRecordStep();
        OfferNewGame();
    }
}

// A final score above the record asks for the holder's name; a confirmed name replaces
// the record in memory, then in the registry. Another game may have stored a better
// record since this one read it: that one then stays, and this window shows it.
void CKolvaneDlg::RunRecordStep()
{
    if (m_game.m_score <= m_topUser.score)
        return;
    CUserInfo nameDialog;
    if (nameDialog.DoModal() != win::IDOK)
        return;
    m_topUser.score = m_game.m_score;
    CopyBounded(m_topUser.userName, kNameUnits, nameDialog.m_name);
    WriteTopUserIfHigher(&m_topUser);
}

// Another game may have stored a better record (the page hears it from another tab): the
// record line shows it at once.
void CKolvaneDlg::OnSettingChange(win::UINT, const char16_t* section)
{
    if (MayConcernTopUser(section) && ReadHigherTopUser(&m_topUser))
        DrawBoard();
}

void CKolvaneDlg::OfferNewGame()
{
    if (Ask(AfxLoadString(IDS_GAME_OVER_RESTART).data(), win::MB_OKCANCEL | win::MB_ICONQUESTION) != win::IDOK)
        return;
    bool keepLevel = false;
    if (m_game.m_level > 1) {
        char16_t question[kTextBufferUnits] = {};
        FormatBounded(question, kTextBufferUnits, AfxLoadString(IDS_KEEP_LEVEL), { m_game.m_level });
        keepLevel = Ask(question, win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES;
    }
    m_game.Restart(keepLevel);
    m_shownLevel = m_game.m_level;
    // The new game shows at once, not only at the next repaint.
    DrawBoard();
}
