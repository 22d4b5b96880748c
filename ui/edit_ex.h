// An edit box in its own text and background colours.
#pragma once
#include "win.h"

class CEditEx : public CWindowImpl<CEditEx, CEditT<CWindow>, CControlWinTraits>
{
public:
    CEditEx();
    virtual ~CEditEx();

    BEGIN_MSG_MAP(CEditEx)
    MESSAGE_HANDLER(OCM_CTLCOLOREDIT, OnCtlColorEdit)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnCtlColorEdit(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    COLORREF m_TextColor;
    COLORREF m_BkColor; // (COLORREF)-1: the first paint takes the DC's background colour
    HBRUSH m_hBkBrush;  // owned; starts as the stock NULL_BRUSH

private:
    CEditEx(const CEditEx&);
    CEditEx& operator=(const CEditEx&);
};
