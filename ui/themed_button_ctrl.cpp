#include "ui/themed_button_ctrl.h"

#include "ui/skin_drawing.h"

CThemedButtonCtrl::CThemedButtonCtrl()
    : m_hOwner(NULL), m_hBackground(NULL), m_hFont(NULL), m_hSkin(NULL), m_NormalCell(kCellNormal),
      m_TextColor(RGB(255, 255, 255)), m_PressedTextColor(RGB(148, 215, 255)),
      m_HotTextColor(RGB(148, 215, 255))
{
    const RECT margins = {1, 1, 1, 1};
    m_Margins = margins;
}

CThemedButtonCtrl::~CThemedButtonCtrl()
{
    if (m_hBackground)
        DeleteObject(m_hBackground);
}

bool CThemedButtonCtrl::Dress(HWND dialog, int id, HBITMAP skin, HFONT font, LPCWSTR text)
{
    if (!SubclassWindow(::GetDlgItem(dialog, id)))
        return false;
    Init();
    m_hOwner = dialog;
    if (m_hBackground)
    {
        DeleteObject(m_hBackground);
        m_hBackground = NULL;
    }
    m_Margins.left = m_Margins.top = m_Margins.right = m_Margins.bottom = 2;
    m_hSkin = skin;
    Invalidate();
    SetFont(font, TRUE);
    SetWindowText(text);
    return true;
}

void CThemedButtonCtrl::Init()
{
    m_hOwner = GetTopLevelOwner(m_hWnd);
    m_NormalCell = kCellNormal;
    m_TextColor = RGB(255, 255, 255);
    m_PressedTextColor = RGB(148, 215, 255);
    m_HotTextColor = RGB(148, 215, 255);
    const RECT margins = {1, 1, 1, 1};
    m_Margins = margins;
}

LRESULT CThemedButtonCtrl::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    Init();
    bHandled = FALSE;
    return 0;
}

LRESULT CThemedButtonCtrl::OnMoveOrSize(UINT, WPARAM, LPARAM, BOOL&)
{
    // What lies under the button has changed; the next paint captures it.
    if (m_hBackground)
    {
        DeleteObject(m_hBackground);
        m_hBackground = NULL;
    }
    return 1;
}

LRESULT CThemedButtonCtrl::OnSetFont(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    m_hFont = reinterpret_cast<HFONT>(wParam);
    bHandled = FALSE;
    return 0;
}

DWORD CThemedButtonCtrl::OnPrePaint(int, LPNMCUSTOMDRAW)
{
    return CDRF_SKIPDEFAULT;
}

DWORD CThemedButtonCtrl::OnPreErase(int, LPNMCUSTOMDRAW lpNMCustomDraw)
{
    HDC hdc = lpNMCustomDraw->hdc;
    const RECT rc = lpNMCustomDraw->rc;
    const UINT state = lpNMCustomDraw->uItemState;

    if (!m_hBackground)
        m_hBackground = CaptureParentBackground(m_hWnd, m_hOwner);
    if (m_hBackground)
    {
        HGDIOBJ hOldBrush = SelectObject(hdc, m_hBackground);
        PatBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, PATCOPY);
        SelectObject(hdc, hOldBrush);
    }

    int cell = m_NormalCell;
    if (state & CDIS_DISABLED)
        cell = kCellDisabled;
    else if (state & CDIS_SELECTED)
        cell = kCellPressed;
    else if (state & CDIS_HOT)
        cell = kCellHot;

    // A skin that cannot be read as a bitmap (none, deleted, another kind of
    // object) has no cells; the button keeps its background and text.
    BITMAP skin = {};
    const bool readable =
        m_hSkin && GetObjectW(m_hSkin, sizeof(skin), &skin) == static_cast<int>(sizeof(skin));
    const int cellWidth = readable ? skin.bmWidth / kCellCount : 0;
    if (cellWidth > 0)
    {
        const RECT source = {cell * cellWidth, 0, (cell + 1) * cellWidth, skin.bmHeight};
        HDC hdcSkin = CreateCompatibleDC(hdc);
        HGDIOBJ hOldSkin = SelectObject(hdcSkin, m_hSkin);
        AlphaBlendNineSlice(hdc, rc, hdcSkin, source, m_Margins);
        SelectObject(hdcSkin, hOldSkin);
        DeleteDC(hdcSkin);
    }

    WCHAR text[kMaxText + 1] = {};
    GetWindowTextW(text, kMaxText + 1);
    HGDIOBJ hOldFont = m_hFont ? SelectObject(hdc, m_hFont) : NULL;
    SetBkMode(hdc, TRANSPARENT);
    COLORREF color = m_TextColor;
    if (state & CDIS_DISABLED)
        color = m_TextColor;
    else if (state & CDIS_SELECTED)
        color = m_PressedTextColor;
    else if (state & CDIS_HOT)
        color = m_HotTextColor;
    SetTextColor(hdc, color);
    RECT rcText = rc;
    DrawTextW(hdc, text, -1, &rcText, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (hOldFont)
        SelectObject(hdc, hOldFont);
    return CDRF_SKIPDEFAULT;
}
