// The framework's control wrappers (CButtonT, CStaticT, CEditT, tooltips)
// and the custom-draw dispatcher CCustomDraw.
#pragma once
#include "win/atlwin.h"
#include "win/commctrl.h"
#include "win/winuser_controls.h"

template <class TBase> class CButtonT : public TBase
{
public:
    CButtonT(HWND hWnd = NULL) : TBase(hWnd) {}
    CButtonT<TBase>& operator=(HWND hWnd)
    {
        this->m_hWnd = hWnd;
        return *this;
    }
    HWND Create(HWND hWndParent, _U_RECT rect = NULL, LPCWSTR szWindowName = NULL,
                DWORD dwStyle = 0, DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U,
                LPVOID lpCreateParam = NULL)
    {
        return TBase::Create(GetWndClassName(), hWndParent, rect.m_lpRect, szWindowName, dwStyle,
                             dwExStyle, MenuOrID.m_hMenu, lpCreateParam);
    }
    static LPCWSTR GetWndClassName() { return L"BUTTON"; }

    UINT GetState() const
    {
        return static_cast<UINT>(::SendMessageW(this->m_hWnd, BM_GETSTATE, 0, 0));
    }
    void SetState(BOOL bHighlight) { ::SendMessageW(this->m_hWnd, BM_SETSTATE, bHighlight, 0); }
    int GetCheck() const
    {
        return static_cast<int>(::SendMessageW(this->m_hWnd, BM_GETCHECK, 0, 0));
    }
    void SetCheck(int nCheck) { ::SendMessageW(this->m_hWnd, BM_SETCHECK, nCheck, 0); }
    UINT GetButtonStyle() const
    {
        return static_cast<UINT>(::GetWindowLongW(this->m_hWnd, GWL_STYLE)) & 0xFFFF;
    }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE)
    {
        ::SendMessageW(this->m_hWnd, BM_SETSTYLE, nStyle, static_cast<LPARAM>(bRedraw));
    }
    void Click() { ::SendMessageW(this->m_hWnd, BM_CLICK, 0, 0); }
};
typedef CButtonT<CWindow> CButton;

template <class TBase> class CStaticT : public TBase
{
public:
    CStaticT(HWND hWnd = NULL) : TBase(hWnd) {}
    CStaticT<TBase>& operator=(HWND hWnd)
    {
        this->m_hWnd = hWnd;
        return *this;
    }
    HWND Create(HWND hWndParent, _U_RECT rect = NULL, LPCWSTR szWindowName = NULL,
                DWORD dwStyle = 0, DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U,
                LPVOID lpCreateParam = NULL)
    {
        return TBase::Create(GetWndClassName(), hWndParent, rect.m_lpRect, szWindowName, dwStyle,
                             dwExStyle, MenuOrID.m_hMenu, lpCreateParam);
    }
    static LPCWSTR GetWndClassName() { return L"STATIC"; }

    HICON GetIcon() const
    {
        return reinterpret_cast<HICON>(::SendMessageW(this->m_hWnd, STM_GETICON, 0, 0));
    }
    HICON SetIcon(HICON hIcon)
    {
        return reinterpret_cast<HICON>(
            ::SendMessageW(this->m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
    }
};
typedef CStaticT<CWindow> CStatic;

template <class TBase> class CEditT : public TBase
{
public:
    CEditT(HWND hWnd = NULL) : TBase(hWnd) {}
    CEditT<TBase>& operator=(HWND hWnd)
    {
        this->m_hWnd = hWnd;
        return *this;
    }
    HWND Create(HWND hWndParent, _U_RECT rect = NULL, LPCWSTR szWindowName = NULL,
                DWORD dwStyle = 0, DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U,
                LPVOID lpCreateParam = NULL)
    {
        return TBase::Create(GetWndClassName(), hWndParent, rect.m_lpRect, szWindowName, dwStyle,
                             dwExStyle, MenuOrID.m_hMenu, lpCreateParam);
    }
    static LPCWSTR GetWndClassName() { return L"EDIT"; }

    BOOL CanUndo() const { return static_cast<BOOL>(Send(EM_CANUNDO, 0, 0)); }
    int GetLineCount() const { return static_cast<int>(Send(EM_GETLINECOUNT, 0, 0)); }
    BOOL GetModify() const { return static_cast<BOOL>(Send(EM_GETMODIFY, 0, 0)); }
    void SetModify(BOOL bModified = TRUE) { Send(EM_SETMODIFY, bModified, 0); }
    void GetRect(LPRECT lpRect) const { Send(EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
    DWORD GetSel() const { return static_cast<DWORD>(Send(EM_GETSEL, 0, 0)); }
    void GetSel(int& nStartChar, int& nEndChar) const
    {
        DWORD start = 0, end = 0;
        Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        nStartChar = static_cast<int>(start);
        nEndChar = static_cast<int>(end);
    }
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE)
    {
        Send(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
        if (!bNoScroll)
            Send(EM_SCROLLCARET, 0, 0);
    }
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE)
    {
        SetSel(LOWORD(dwSelection), HIWORD(dwSelection), bNoScroll);
    }
    void SetSelAll(BOOL bNoScroll = FALSE) { SetSel(0, -1, bNoScroll); }
    void SetSelNone(BOOL bNoScroll = FALSE) { SetSel(-1, 0, bNoScroll); }
    void ReplaceSel(LPCWSTR lpszNewText, BOOL bCanUndo = FALSE)
    {
        Send(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
    }
    void LimitText(int nMax = 0) { Send(EM_LIMITTEXT, static_cast<WPARAM>(nMax), 0); }
    void SetLimitText(UINT nMax) { Send(EM_SETLIMITTEXT, nMax, 0); }
    UINT GetLimitText() const { return static_cast<UINT>(Send(EM_GETLIMITTEXT, 0, 0)); }
    DWORD GetMargins() const { return static_cast<DWORD>(Send(EM_GETMARGINS, 0, 0)); }
    void SetMargins(UINT nLeft, UINT nRight, WORD wFlags = EC_LEFTMARGIN | EC_RIGHTMARGIN)
    {
        Send(EM_SETMARGINS, wFlags, MAKELONG(nLeft, nRight));
    }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE)
    {
        return static_cast<BOOL>(Send(EM_SETREADONLY, bReadOnly, 0));
    }
    void ScrollCaret() { Send(EM_SCROLLCARET, 0, 0); }
    POINT PosFromChar(UINT nChar) const
    {
        DWORD pos = static_cast<DWORD>(Send(EM_POSFROMCHAR, nChar, 0));
        POINT pt = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
        return pt;
    }
    int CharFromPos(POINT pt) const
    {
        return LOWORD(Send(EM_CHARFROMPOS, 0, MAKELONG(pt.x, pt.y)));
    }
    int GetFirstVisibleLine() const { return static_cast<int>(Send(EM_GETFIRSTVISIBLELINE, 0, 0)); }
    int LineLength(int nLine = -1) const { return static_cast<int>(Send(EM_LINELENGTH, nLine, 0)); }
    void EmptyUndoBuffer() { Send(EM_EMPTYUNDOBUFFER, 0, 0); }
    BOOL Undo() { return static_cast<BOOL>(Send(EM_UNDO, 0, 0)); }
    void Clear() { Send(WM_CLEAR, 0, 0); }

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return ::SendMessageW(this->m_hWnd, message, wParam, lParam);
    }
};
typedef CEditT<CWindow> CEdit;

template <class TBase> class CToolTipCtrlT : public TBase
{
public:
    CToolTipCtrlT(HWND hWnd = NULL) : TBase(hWnd) {}
    CToolTipCtrlT<TBase>& operator=(HWND hWnd)
    {
        this->m_hWnd = hWnd;
        return *this;
    }
    // A tooltip is a pop-up owned by hWndParent.
    HWND Create(HWND hWndParent, _U_RECT rect = NULL, LPCWSTR szWindowName = NULL,
                DWORD dwStyle = 0, DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U,
                LPVOID lpCreateParam = NULL)
    {
        return TBase::Create(GetWndClassName(), hWndParent, rect.m_lpRect, szWindowName,
                             dwStyle | WS_POPUP, dwExStyle, MenuOrID.m_hMenu, lpCreateParam);
    }
    static LPCWSTR GetWndClassName() { return TOOLTIPS_CLASSW; }

    BOOL AddTool(LPTOOLINFOW lpToolInfo)
    {
        return static_cast<BOOL>(Send(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(lpToolInfo)));
    }
    // A tool over a rectangle of hWnd (with nIDTool), or over the whole of
    // hWnd when neither is given.
    BOOL AddTool(HWND hWnd, _U_STRINGorID text = LPSTR_TEXTCALLBACKW, LPCRECT lpRectTool = NULL,
                 UINT nIDTool = 0)
    {
        TOOLINFOW ti = MakeInfo(hWnd, nIDTool, lpRectTool);
        ti.lpszText = const_cast<LPWSTR>(text.m_lpstr);
        return AddTool(&ti);
    }
    void DelTool(LPTOOLINFOW lpToolInfo)
    {
        Send(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
    }
    void DelTool(HWND hWnd, UINT nIDTool = 0)
    {
        TOOLINFOW ti = MakeInfo(hWnd, nIDTool, NULL);
        DelTool(&ti);
    }
    BOOL GetToolInfo(LPTOOLINFOW lpToolInfo) const
    {
        return static_cast<BOOL>(Send(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(lpToolInfo)));
    }
    void SetToolInfo(LPTOOLINFOW lpToolInfo)
    {
        Send(TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
    }
    void NewToolRect(LPTOOLINFOW lpToolInfo)
    {
        Send(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
    }
    void UpdateTipText(LPTOOLINFOW lpToolInfo)
    {
        Send(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
    }
    int GetToolCount() const { return static_cast<int>(Send(TTM_GETTOOLCOUNT, 0, 0)); }
    BOOL EnumTools(UINT nTool, LPTOOLINFOW lpToolInfo) const
    {
        return static_cast<BOOL>(Send(TTM_ENUMTOOLSW, nTool, reinterpret_cast<LPARAM>(lpToolInfo)));
    }
    void RelayEvent(LPMSG lpMsg) { Send(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
    void Activate(BOOL bActivate) { Send(TTM_ACTIVATE, bActivate, 0); }
    int SetMaxTipWidth(int nWidth) { return static_cast<int>(Send(TTM_SETMAXTIPWIDTH, 0, nWidth)); }
    void Pop() { Send(TTM_POP, 0, 0); }

private:
    static TOOLINFOW MakeInfo(HWND hWnd, UINT nIDTool, LPCRECT lpRectTool)
    {
        TOOLINFOW ti = {};
        ti.cbSize = sizeof(ti);
        ti.hwnd = hWnd;
        ti.uFlags = TTF_SUBCLASS;
        if (nIDTool == 0 && lpRectTool == NULL)
        {
            ti.uFlags |= TTF_IDISHWND;
            ti.uId = reinterpret_cast<UINT_PTR>(hWnd);
        }
        else
        {
            ti.uId = nIDTool;
        }
        if (lpRectTool)
            ti.rect = *lpRectTool;
        return ti;
    }
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return ::SendMessageW(this->m_hWnd, message, wParam, lParam);
    }
};
typedef CToolTipCtrlT<CWindow> CToolTipCtrl;

// The custom-draw dispatcher: a message-map part that turns NM_CUSTOMDRAW
// (sent to the parent, map 0) or its reflection OCM_NOTIFY (sent back to the
// control, map 1) into one overridable call per draw stage. A class chains to
// it with CHAIN_MSG_MAP_ALT(CCustomDraw<T>, 1) after REFLECT_NOTIFICATIONS in
// its parent. Stages nobody handles are left unhandled.
template <class T> class CCustomDraw
{
public:
    BEGIN_MSG_MAP(CCustomDraw<T>)
    NOTIFY_CODE_HANDLER(NM_CUSTOMDRAW, OnCustomDraw)
    ALT_MSG_MAP(1)
    REFLECTED_NOTIFY_CODE_HANDLER(NM_CUSTOMDRAW, OnCustomDraw)
    END_MSG_MAP()

    LRESULT OnCustomDraw(int idCtrl, LPNMHDR pnmh, BOOL& bHandled)
    {
        T* pT = static_cast<T*>(this);
        LPNMCUSTOMDRAW cd = reinterpret_cast<LPNMCUSTOMDRAW>(pnmh);
        switch (cd->dwDrawStage)
        {
        case CDDS_PREPAINT:
            return pT->OnPrePaint(idCtrl, cd);
        case CDDS_POSTPAINT:
            return pT->OnPostPaint(idCtrl, cd);
        case CDDS_PREERASE:
            return pT->OnPreErase(idCtrl, cd);
        case CDDS_POSTERASE:
            return pT->OnPostErase(idCtrl, cd);
        case CDDS_ITEMPREPAINT:
            return pT->OnItemPrePaint(idCtrl, cd);
        case CDDS_ITEMPOSTPAINT:
            return pT->OnItemPostPaint(idCtrl, cd);
        case CDDS_ITEMPREERASE:
            return pT->OnItemPreErase(idCtrl, cd);
        case CDDS_ITEMPOSTERASE:
            return pT->OnItemPostErase(idCtrl, cd);
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            return pT->OnSubItemPrePaint(idCtrl, cd);
        default:
            bHandled = FALSE;
            return 0;
        }
    }

    DWORD OnPrePaint(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnPostPaint(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnPreErase(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnPostErase(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnItemPrePaint(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnItemPostPaint(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnItemPreErase(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnItemPostErase(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnSubItemPrePaint(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
};
