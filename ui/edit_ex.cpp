#include "ui/edit_ex.h"

CEditEx::CEditEx()
    : m_TextColor(GetSysColor(COLOR_WINDOWTEXT)), m_BkColor(static_cast<COLORREF>(-1)),
      m_hBkBrush(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)))
{
}

CEditEx::~CEditEx()
{
    if (m_hBkBrush)
        DeleteObject(m_hBkBrush);
}

LRESULT CEditEx::OnCtlColorEdit(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    HDC hdc = reinterpret_cast<HDC>(wParam);
    if (m_BkColor == static_cast<COLORREF>(-1))
    {
        m_BkColor = GetBkColor(hdc);
        HBRUSH hOld = m_hBkBrush;
        m_hBkBrush = CreateSolidBrush(m_BkColor);
        if (hOld)
            DeleteObject(hOld);
    }
    SetTextColor(hdc, m_TextColor);
    SetBkColor(hdc, m_BkColor);
    return reinterpret_cast<LRESULT>(m_hBkBrush);
}
