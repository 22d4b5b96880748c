// An owner-drawn drop-down button that shows a colour and lets the user pick
// another one from a popup palette: an "Automatic" row, forty named colours in
// eight columns and a "More Colors..." row that opens the system colour dialog.
#pragma once
#include "win.h"

// The colour value that stands for "automatic".
const COLORREF kAutomaticColor = 0xFF000000;

// A popup selection: a colour index 0-39 or one of these.
enum ColorSelection
{
    kSelNone = -1,
    kSelMoreColors = -2,
    kSelAutomatic = -3
};

// WM_NOTIFY codes the button sends to its parent.
enum ColorNotifyCode
{
    kColorNotifySelChange = 0x8000,
    kColorNotifyDropDown = 0x8001,
    kColorNotifyCloseUp = 0x8002,
    kColorNotifyEndOk = 0x8003,
    kColorNotifyEndCancel = 0x8004
};

struct ColorNotify
{
    NMHDR hdr;
    BOOL valid;
    COLORREF color;
};

struct PickerColor
{
    COLORREF color;
    const wchar_t* name;
};

const int kPickerColorCount = 40;
extern const PickerColor g_PickerColors[kPickerColorCount];

// The selection a cursor key moves to. `step` is -1/+1 (left, right) or
// -8/+8 (up, down); the order is cyclic: automatic row, cells, custom row.
// A row that does not exist is skipped in the direction of the step.
int StepPopupSelection(int current, int step, int colorCount, bool hasAutomatic,
                       bool hasMoreColors);

// A filled triangle pointing down inside the rectangle.
void DrawDropArrow(HDC hdc, const RECT& rect, COLORREF color);

class CColorButton : public CWindowImpl<CColorButton>
{
public:
    // Layout of the popup, in pixels (the same horizontally and vertically).
    enum
    {
        kTextHiBorder = 3,
        kTextMargin = 2,
        kBoxHiBorder = 0,
        kBoxMargin = 2,
        kBoxCore = 14
    };

    CColorButton();
    virtual ~CColorButton();

    BEGIN_MSG_MAP(CColorButton)
    MESSAGE_HANDLER(OCM_DRAWITEM, OnDrawItem)
    REFLECTED_COMMAND_CODE_HANDLER(BN_CLICKED, OnClicked)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_PAINT, OnPopupPaint)
    MESSAGE_HANDLER(WM_QUERYNEWPALETTE, OnQueryNewPalette)
    MESSAGE_HANDLER(WM_PALETTECHANGED, OnPaletteChanged)
    END_MSG_MAP()

    bool HasDefaultText() const { return m_pszAutomaticText && m_pszAutomaticText[0]; }
    bool HasCustomText() const { return m_pszMoreColorsText && m_pszMoreColorsText[0]; }
    // Replaces a row's text; null or empty removes the row from the popup.
    void SetAutomaticText(const wchar_t* text);
    void SetMoreColorsText(const wchar_t* text);

    LRESULT OnDrawItem(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnClicked(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnPopupPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnQueryNewPalette(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnPaletteChanged(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    LRESULT OnClick();
    bool TrackPopup();
    void LayoutPopup();
    void AddCellToolTips();
    void SetPopupSelection(int selection);
    void DrawPopupCell(HDC hdc, int selection);
    void OnPopupKey(UINT key);
    void PaintPopup();
    void SendColorNotify(UINT code, COLORREF color, BOOL valid);
    int HitTestPopup(POINT point) const;
    void DrawButton(const DRAWITEMSTRUCT& item);

    COLORREF m_Color; // kAutomaticColor: automatic
    COLORREF m_AutomaticColor;
    wchar_t* m_pszAutomaticText;  // owned
    wchar_t* m_pszMoreColorsText; // owned
    BOOL m_PopupActive;
    CContainedWindow m_Popup; // map 1 of this object
    int m_Columns;
    int m_Rows;
    int m_ColorCount;
    HFONT m_hPopupFont;
    HPALETTE m_hPalette;
    COLORREF m_PickerColor;
    SIZE m_EdgeSize[2];
    RECT m_MoreColorsRect;
    RECT m_AutomaticRect;
    RECT m_CellsRect;
    BOOL m_FlatMenus;
    int m_CellWidth;
    int m_CellHeight;
    int m_CurrentSel;
    int m_ChosenSel;
    BOOL m_PopupOk;
    COLORREF m_MenuColor;
    COLORREF m_HighlightColor;
    COLORREF m_HighlightBorderColor;
    COLORREF m_SelectionFillColor;
    COLORREF m_HighlightTextColor;
    COLORREF m_MenuTextColor;
    // The popup's tooltip control, alive while the popup is.
    CToolTipCtrl m_ToolTip;

private:
    // The rectangle of a selection in popup client coordinates; false for
    // kSelNone, a missing row or an index out of range.
    bool SelectionRect(int selection, RECT& rect) const;

    CColorButton(const CColorButton&);
    CColorButton& operator=(const CColorButton&);
};

// The colours the system colour dialog offers as custom ones, kept for the
// life of the process.
extern COLORREF g_CustomColors[16];
