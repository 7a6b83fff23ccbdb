// The nine sprites of the game window: which bitmap each member holds, loading them, and
// the memory device contexts that hold them from the first drawing on.
#include "res/resource.h"
#include "ui/kolvane_dlg.h"

std::span<const CKolvaneDlg::Sprite> CKolvaneDlg::Sprites()
{
    static constexpr Sprite sprites[] = {
        { IDB_BALLMASK, &CKolvaneDlg::m_bmpBallMask, &CKolvaneDlg::m_dcBallMask },
        { IDB_BUTTONMASK, &CKolvaneDlg::m_bmpButtonMask, &CKolvaneDlg::m_dcButtonMask },
        { IDB_BALLS, &CKolvaneDlg::m_bmpBalls, &CKolvaneDlg::m_dcBalls },
        { IDB_SELECT, &CKolvaneDlg::m_bmpSelect, &CKolvaneDlg::m_dcSelect },
        { IDB_REPLAY, &CKolvaneDlg::m_bmpReplay, &CKolvaneDlg::m_dcReplay },
        { IDB_EXIT, &CKolvaneDlg::m_bmpExit, &CKolvaneDlg::m_dcExit },
        { IDB_ABOUT, &CKolvaneDlg::m_bmpAbout, &CKolvaneDlg::m_dcAbout },
        { IDB_ABOUTMASK, &CKolvaneDlg::m_bmpAboutMask, &CKolvaneDlg::m_dcAboutMask },
        { IDB_PHOTOS, &CKolvaneDlg::m_bmpPhotos, &CKolvaneDlg::m_dcPhotos },
    };
    return sprites;
}

// A bitmap that fails to load stays empty; drawing goes on without it.
void CKolvaneDlg::LoadSprites()
{
    for (const Sprite& sprite : Sprites())
        (this->*sprite.bitmap).LoadBitmap(sprite.resourceId);
}

// The contexts' default bitmaps are not kept: each context holds its sprite until the
// window is destroyed, and an empty bitmap is never selected later.
void CKolvaneDlg::CreateSpriteContexts(CDC* windowDc)
{
    for (const Sprite& sprite : Sprites()) {
        CDC& dc = this->*sprite.dc;
        dc.CreateCompatibleDC(windowDc);
        dc.SelectObject(&(this->*sprite.bitmap));
    }
    m_dcReady = 1;
}
