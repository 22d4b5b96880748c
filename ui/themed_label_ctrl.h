// A static text drawn in its own colour, font and format over the piece of
// its parent's painted background that lies under it. It never erases, so a
// text that changes several times a second does not flicker.
#pragma once
#include "win.h"

class CThemedLabelCtrl : public CWindowImpl<CThemedLabelCtrl, CStaticT<CWindow>, CControlWinTraits>
{
public:
    enum
    {
        kMaxText = 598
    };

    CThemedLabelCtrl();
    virtual ~CThemedLabelCtrl();

    BEGIN_MSG_MAP(CThemedLabelCtrl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_MOVE, OnMoveOrSize)
    MESSAGE_HANDLER(WM_SIZE, OnMoveOrSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
    END_MSG_MAP()

    // After SubclassWindow, and on WM_CREATE for a window of its own.
    void Init();
    void DoPaint(HDC hdc);

    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnMoveOrSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnEraseBkgnd(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnSetText(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnSetFont(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    HWND m_hParent;       // the top-level parent, whose background shows
    HBRUSH m_hBackground; // owned; null: the next paint captures it again
    HFONT m_hFont;        // not owned
    COLORREF m_TextColor;
    UINT m_Format; // DrawText flags

private:
    CThemedLabelCtrl(const CThemedLabelCtrl&);
    CThemedLabelCtrl& operator=(const CThemedLabelCtrl&);
};
