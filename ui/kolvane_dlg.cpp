// The game window's life and input: construction, set-up, clicks on the board and the
// three buttons, hover tracking, the two timers that play out a move, the messages at the
// end of a turn, and the picture hot key.
#include "ui/kolvane_dlg.h"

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
        if (m_game.m_gameOver != 1
            && Ask(AfxLoadString(IDS_CONFIRM_EXIT).data(), win::MB_OKCANCEL | win::MB_ICONQUESTION) != win::IDOK)
            return;
        OnOK();
        return;
    }
    if (kReplayArea.PtInRect(point)) {
        if (m_game.m_gameOver != 1
            && Ask(AfxLoadString(IDS_CONFIRM_REPLAY).data(), win::MB_OKCANCEL | win::MB_ICONQUESTION) != win::IDOK)
            return;
        // A new game; the selection and the hover cell stay as they are.
        m_game.Restart(false);
        m_shownLevel = m_game.m_level;
        DrawBoard();
        return;
    }
    if (kAboutArea.PtInRect(point)) {
        ShowAbout();
        return;
    }
    if (m_game.m_gameOver == 1)
        return;

    CellPos cell {};
    if (!CellFromPoint(point.x, point.y, &cell))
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

// Hover tracking runs in every state; it repaints only when the marked cell changes.
void CKolvaneDlg::OnMouseMove(win::UINT flags, CPoint point)
{
    CDialog::OnMouseMove(flags, point);

    bool changed = false;
    CellPos cell {};
    if (CellFromPoint(point.x, point.y, &cell)) {
        if (cell.x != m_hoverX || cell.y != m_hoverY) {
            m_hoverX = cell.x;
            m_hoverY = cell.y;
            changed = true;
        }
    } else if (m_hoverX != -1) {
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
