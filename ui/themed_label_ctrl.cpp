#include "ui/themed_label_ctrl.h"

#include "ui/skin_drawing.h"

CThemedLabelCtrl::CThemedLabelCtrl()
    : m_hParent(NULL), m_hBackground(NULL), m_hFont(NULL), m_TextColor(RGB(0, 0, 0)),
      m_Format(DT_SINGLELINE | DT_NOPREFIX)
{
}

CThemedLabelCtrl::~CThemedLabelCtrl()
{
    if (m_hBackground)
        DeleteObject(m_hBackground);
}

void CThemedLabelCtrl::Init()
{
    // The dialog is no pop-up, so GetParent ends there rather than at its owner.
    m_hParent = NULL;
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        m_hParent = h;
    m_Format = DT_SINGLELINE | DT_NOPREFIX;
    m_hFont = reinterpret_cast<HFONT>(::SendMessageW(m_hParent, WM_GETFONT, 0, 0));
    m_TextColor = RGB(0, 0, 0);
}

LRESULT CThemedLabelCtrl::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    Init();
    bHandled = FALSE;
    return 0;
}

LRESULT CThemedLabelCtrl::OnMoveOrSize(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_hBackground)
    {
        DeleteObject(m_hBackground);
        m_hBackground = NULL;
    }
    return 1;
}

LRESULT CThemedLabelCtrl::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&)
{
    // The paint fills the background and draws the text in one pass.
    return 1;
}

LRESULT CThemedLabelCtrl::OnSetText(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const LRESULT result = DefWindowProc(uMsg, wParam, lParam);
    RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return result;
}

LRESULT CThemedLabelCtrl::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (wParam)
    {
        DoPaint(reinterpret_cast<HDC>(wParam));
        return 0;
    }
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(&ps);
    DoPaint(hdc);
    EndPaint(&ps);
    return 0;
}

LRESULT CThemedLabelCtrl::OnSetFont(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    m_hFont = reinterpret_cast<HFONT>(wParam);
    bHandled = FALSE;
    return 0;
}

void CThemedLabelCtrl::DoPaint(HDC hdc)
{
    RECT rc;
    GetClientRect(&rc);
    if (!m_hBackground)
        m_hBackground = CaptureParentBackground(m_hWnd, m_hParent);
    if (m_hBackground)
        FillRect(hdc, &rc, m_hBackground);

    WCHAR text[kMaxText + 1] = {};
    GetWindowTextW(text, kMaxText + 1);
    HGDIOBJ hOldFont = m_hFont ? SelectObject(hdc, m_hFont) : NULL;
    SetTextColor(hdc, m_TextColor);
    SetBkMode(hdc, TRANSPARENT);
    DrawTextW(hdc, text, -1, &rc, m_Format);
    if (hOldFont)
        SelectObject(hdc, hOldFont);
}
