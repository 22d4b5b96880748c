// A push button drawn from a PNG skin strip over the piece of its owner's
// painted background that lies under it.
#pragma once
#include "win.h"

class CThemedButtonCtrl
    : public CWindowImpl<CThemedButtonCtrl, CButtonT<CWindow>, CControlWinTraits>,
      public CCustomDraw<CThemedButtonCtrl>
{
public:
    // Cells of the skin strip, side by side; cell 2 is not drawn.
    enum
    {
        kCellCount = 5,
        kCellNormal = 0,
        kCellHot = 1,
        kCellDisabled = 3,
        kCellPressed = 4,
        kMaxText = 198
    };

    CThemedButtonCtrl();
    virtual ~CThemedButtonCtrl();

    BEGIN_MSG_MAP(CThemedButtonCtrl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_MOVE, OnMoveOrSize)
    MESSAGE_HANDLER(WM_SIZE, OnMoveOrSize)
    MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
    CHAIN_MSG_MAP_ALT(CCustomDraw<CThemedButtonCtrl>, 1)
    END_MSG_MAP()

    // After SubclassWindow, and on WM_CREATE for a window of its own.
    void Init();
    // Attaches to control `id` of `dialog` and dresses it as the dialogs do:
    // owned by the dialog, margins of 2, the given skin, font and text.
    bool Dress(HWND dialog, int id, HBITMAP skin, HFONT font, LPCWSTR text);

    // Custom draw: the whole button is drawn at the pre-erase stage and the
    // button's own painting is skipped.
    DWORD OnPreErase(int idCtrl, LPNMCUSTOMDRAW lpNMCustomDraw);
    DWORD OnPrePaint(int idCtrl, LPNMCUSTOMDRAW lpNMCustomDraw);

    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnMoveOrSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnSetFont(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    HWND m_hOwner;        // whose painted background shows behind the button
    HBRUSH m_hBackground; // owned; null: the next paint captures it again
    HFONT m_hFont;        // not owned
    HBITMAP m_hSkin;      // not owned; 32-bit, premultiplied alpha
    RECT m_Margins;       // nine-slice left, top, right, bottom
    int m_NormalCell;
    COLORREF m_TextColor; // normal and disabled
    COLORREF m_PressedTextColor;
    COLORREF m_HotTextColor;

private:
    CThemedButtonCtrl(const CThemedButtonCtrl&);
    CThemedButtonCtrl& operator=(const CThemedButtonCtrl&);
};
