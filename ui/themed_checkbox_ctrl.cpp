#include "ui/themed_checkbox_ctrl.h"

#include "ui/skin_drawing.h"

CThemedCheckboxCtrl::CThemedCheckboxCtrl() : m_hOwner(NULL), m_hBackground(NULL) {}

CThemedCheckboxCtrl::~CThemedCheckboxCtrl()
{
    if (m_hBackground)
        DeleteObject(m_hBackground);
}

void CThemedCheckboxCtrl::Init()
{
    m_hOwner = GetTopLevelOwner(m_hWnd);
}

LRESULT CThemedCheckboxCtrl::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    Init();
    bHandled = FALSE;
    return 0;
}

LRESULT CThemedCheckboxCtrl::OnMoveOrSize(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_hBackground)
    {
        DeleteObject(m_hBackground);
        m_hBackground = NULL;
    }
    return 1;
}

LRESULT CThemedCheckboxCtrl::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    HDC hdc = reinterpret_cast<HDC>(wParam);
    if (!m_hBackground)
        m_hBackground = CaptureParentBackground(m_hWnd, m_hOwner);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, IsWindowEnabled() ? RGB(0, 0, 0) : RGB(40, 40, 40));
    return reinterpret_cast<LRESULT>(m_hBackground);
}
