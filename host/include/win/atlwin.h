// The window framework: CWindow, CWindowImpl, CDialogImpl, CContainedWindow
// and the message-map macros, with notification reflection (OCM_*). Objects
// are bound to their windows through the window layer's thunks
// (AtlThunk_*), which it calls like procedures.
#pragma once
#include <string>

#include "win/atlbase.h"
#include "win/winuser.h"

// Reflected messages: a parent sends a child's notification back to it as
// OCM_BASE + message.
#define OCM__BASE (WM_USER + 0x1c00)
#define OCM_BASE OCM__BASE
#define OCM_COMMAND (OCM__BASE + WM_COMMAND)
#define OCM_CTLCOLORBTN (OCM__BASE + WM_CTLCOLORBTN)
#define OCM_CTLCOLOREDIT (OCM__BASE + WM_CTLCOLOREDIT)
#define OCM_CTLCOLORDLG (OCM__BASE + WM_CTLCOLORDLG)
#define OCM_CTLCOLORLISTBOX (OCM__BASE + WM_CTLCOLORLISTBOX)
#define OCM_CTLCOLORMSGBOX (OCM__BASE + WM_CTLCOLORMSGBOX)
#define OCM_CTLCOLORSCROLLBAR (OCM__BASE + WM_CTLCOLORSCROLLBAR)
#define OCM_CTLCOLORSTATIC (OCM__BASE + WM_CTLCOLORSTATIC)
#define OCM_DRAWITEM (OCM__BASE + WM_DRAWITEM)
#define OCM_MEASUREITEM (OCM__BASE + WM_MEASUREITEM)
#define OCM_DELETEITEM (OCM__BASE + WM_DELETEITEM)
#define OCM_VKEYTOITEM (OCM__BASE + WM_VKEYTOITEM)
#define OCM_CHARTOITEM (OCM__BASE + WM_CHARTOITEM)
#define OCM_COMPAREITEM (OCM__BASE + WM_COMPAREITEM)
#define OCM_HSCROLL (OCM__BASE + WM_HSCROLL)
#define OCM_VSCROLL (OCM__BASE + WM_VSCROLL)
#define OCM_PARENTNOTIFY (OCM__BASE + WM_PARENTNOTIFY)
#define OCM_NOTIFY (OCM__BASE + WM_NOTIFY)

// The thunks (implemented by the window layer).
struct AtlThunkData_t;
AtlThunkData_t* AtlThunk_AllocateData();
void AtlThunk_InitData(AtlThunkData_t* pThunk, void* pfnProc, size_t pFirstParameter);
WNDPROC AtlThunk_DataToCode(AtlThunkData_t* pThunk);
void AtlThunk_FreeData(AtlThunkData_t* pThunk);

// One thunk per object, bound to the object's static procedure.
class CWndProcThunk
{
public:
    CWndProcThunk() : m_pThunk(nullptr) {}
    ~CWndProcThunk()
    {
        if (m_pThunk)
            AtlThunk_FreeData(m_pThunk);
    }
    BOOL Init(WNDPROC proc, void* pThis)
    {
        if (!m_pThunk)
            m_pThunk = AtlThunk_AllocateData();
        if (!m_pThunk)
            return FALSE;
        AtlThunk_InitData(m_pThunk, reinterpret_cast<void*>(proc), reinterpret_cast<size_t>(pThis));
        return TRUE;
    }
    WNDPROC GetWNDPROC() { return AtlThunk_DataToCode(m_pThunk); }

private:
    CWndProcThunk(const CWndProcThunk&);
    CWndProcThunk& operator=(const CWndProcThunk&);
    AtlThunkData_t* m_pThunk;
};

// The object a window being created belongs to, per thread, until its first
// message arrives.
inline void*& AtlCreateWndDataSlot()
{
    static thread_local void* slot = nullptr;
    return slot;
}

inline void AtlAddCreateWndData(void* pObject)
{
    AtlCreateWndDataSlot() = pObject;
}

inline void* AtlExtractCreateWndData()
{
    void* p = AtlCreateWndDataSlot();
    AtlCreateWndDataSlot() = nullptr;
    return p;
}

// Helper argument types of Create.
class _U_RECT
{
public:
    _U_RECT(LPRECT lpRect) : m_lpRect(lpRect) {}
    _U_RECT(RECT& rc) : m_lpRect(&rc) {}
    LPRECT m_lpRect;
};

class _U_MENUorID
{
public:
    _U_MENUorID(HMENU hMenu) : m_hMenu(hMenu) {}
    _U_MENUorID(UINT nID) : m_hMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))) {}
    HMENU m_hMenu;
};

class _U_STRINGorID
{
public:
    _U_STRINGorID(LPCWSTR lpString) : m_lpstr(lpString) {}
    _U_STRINGorID(UINT nID) : m_lpstr(MAKEINTRESOURCEW(nID)) {}
    LPCWSTR m_lpstr;
};

struct _ATL_MSG : public MSG
{
    _ATL_MSG(HWND hWnd, UINT uMsg, WPARAM wParamIn, LPARAM lParamIn, BOOL bHandledIn = TRUE)
    {
        hwnd = hWnd;
        message = uMsg;
        wParam = wParamIn;
        lParam = lParamIn;
        time = 0;
        pt.x = pt.y = 0;
        bHandled = bHandledIn;
    }
    BOOL bHandled;
};

// ---------------------------------------------------------------------------
// CWindow: a handle with the usual members.

class CWindow
{
public:
    HWND m_hWnd;

    CWindow(HWND hWnd = NULL) : m_hWnd(hWnd) {}
    CWindow& operator=(HWND hWnd)
    {
        m_hWnd = hWnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }

    void Attach(HWND hWndNew) { m_hWnd = hWndNew; }
    HWND Detach()
    {
        HWND hWnd = m_hWnd;
        m_hWnd = NULL;
        return hWnd;
    }
    static LPCWSTR GetWndClassName() { return NULL; }

    HWND Create(LPCWSTR lpstrWndClass, HWND hWndParent, _U_RECT rect = NULL,
                LPCWSTR szWindowName = NULL, DWORD dwStyle = 0, DWORD dwExStyle = 0,
                _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = NULL)
    {
        RECT r = rect.m_lpRect ? *rect.m_lpRect : RECT{0, 0, 0, 0};
        m_hWnd = ::CreateWindowExW(dwExStyle, lpstrWndClass, szWindowName, dwStyle, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, hWndParent, MenuOrID.m_hMenu,
                                   _AtlBaseModule.GetModuleInstance(), lpCreateParam);
        return m_hWnd;
    }
    BOOL DestroyWindow()
    {
        if (!::DestroyWindow(m_hWnd))
            return FALSE;
        m_hWnd = NULL;
        return TRUE;
    }

    // Attributes.
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    LONG GetWindowLong(int nIndex) const { return ::GetWindowLongW(m_hWnd, nIndex); }
    LONG SetWindowLong(int nIndex, LONG dwNewLong)
    {
        return ::SetWindowLongW(m_hWnd, nIndex, dwNewLong);
    }
    LONG_PTR GetWindowLongPtr(int nIndex) const { return ::GetWindowLongPtrW(m_hWnd, nIndex); }
    LONG_PTR SetWindowLongPtr(int nIndex, LONG_PTR dwNewLong)
    {
        return ::SetWindowLongPtrW(m_hWnd, nIndex, dwNewLong);
    }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0)
    {
        return ModifyStyleImpl(GWL_STYLE, dwRemove, dwAdd, nFlags);
    }
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0)
    {
        return ModifyStyleImpl(GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
    }

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL SendNotifyMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::SendNotifyMessageW(m_hWnd, message, wParam, lParam);
    }

    // Texts and fonts.
    BOOL SetWindowText(LPCWSTR lpszString) { return ::SetWindowTextW(m_hWnd, lpszString); }
    int GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const
    {
        return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
    }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    void SetFont(HFONT hFont, BOOL bRedraw = TRUE)
    {
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), MAKELPARAM(bRedraw, 0));
    }
    HFONT GetFont() const
    {
        return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    }
    HICON SetIcon(HICON hIcon, BOOL bBigIcon = TRUE)
    {
        return reinterpret_cast<HICON>(::SendMessageW(
            m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
    }
    HICON GetIcon(BOOL bBigIcon = TRUE) const
    {
        return reinterpret_cast<HICON>(
            ::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
    }

    // Geometry.
    BOOL GetWindowRect(LPRECT lpRect) const { return ::GetWindowRect(m_hWnd, lpRect); }
    BOOL GetClientRect(LPRECT lpRect) const { return ::GetClientRect(m_hWnd, lpRect); }
    BOOL ClientToScreen(LPPOINT lpPoint) const { return ::ClientToScreen(m_hWnd, lpPoint); }
    BOOL ClientToScreen(LPRECT lpRect) const
    {
        return ::MapWindowPoints(m_hWnd, NULL, reinterpret_cast<LPPOINT>(lpRect), 2) != 0 ||
               ::IsWindow(m_hWnd);
    }
    BOOL ScreenToClient(LPPOINT lpPoint) const { return ::ScreenToClient(m_hWnd, lpPoint); }
    BOOL ScreenToClient(LPRECT lpRect) const
    {
        return ::MapWindowPoints(NULL, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2) != 0 ||
               ::IsWindow(m_hWnd);
    }
    int MapWindowPoints(HWND hWndTo, LPPOINT lpPoint, UINT nCount) const
    {
        return ::MapWindowPoints(m_hWnd, hWndTo, lpPoint, nCount);
    }
    int MapWindowPoints(HWND hWndTo, LPRECT lpRect) const
    {
        return ::MapWindowPoints(m_hWnd, hWndTo, reinterpret_cast<LPPOINT>(lpRect), 2);
    }
    BOOL MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    BOOL MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                            lpRect->bottom - lpRect->top, bRepaint);
    }
    BOOL SetWindowPos(HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
    {
        return ::SetWindowPos(m_hWnd, hWndInsertAfter, x, y, cx, cy, nFlags);
    }
    BOOL SetWindowPos(HWND hWndInsertAfter, LPCRECT lpRect, UINT nFlags)
    {
        return ::SetWindowPos(m_hWnd, hWndInsertAfter, lpRect->left, lpRect->top,
                              lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, nFlags);
    }
    // Centres on the given window, else on the owner (or parent), else on the
    // work area, and keeps the window inside the work area.
    BOOL CenterWindow(HWND hWndCenter = NULL)
    {
        const DWORD dwStyle = GetStyle();
        if (!hWndCenter)
            hWndCenter = (dwStyle & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
        RECT rcDlg;
        ::GetWindowRect(m_hWnd, &rcDlg);
        RECT rcArea;
        RECT rcCenter;
        if (!(dwStyle & WS_CHILD))
        {
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcArea, 0);
            if (hWndCenter && ::IsWindowVisible(hWndCenter) && !::IsIconic(hWndCenter))
                ::GetWindowRect(hWndCenter, &rcCenter);
            else
                rcCenter = rcArea;
        }
        else
        {
            HWND hWndParent = ::GetParent(m_hWnd);
            ::GetClientRect(hWndParent, &rcArea);
            ::GetClientRect(hWndCenter, &rcCenter);
            ::MapWindowPoints(hWndCenter, hWndParent, reinterpret_cast<LPPOINT>(&rcCenter), 2);
        }
        const int w = rcDlg.right - rcDlg.left, h = rcDlg.bottom - rcDlg.top;
        int x = (rcCenter.left + rcCenter.right) / 2 - w / 2;
        int y = (rcCenter.top + rcCenter.bottom) / 2 - h / 2;
        if (x + w > rcArea.right)
            x = rcArea.right - w;
        if (x < rcArea.left)
            x = rcArea.left;
        if (y + h > rcArea.bottom)
            y = rcArea.bottom - h;
        if (y < rcArea.top)
            y = rcArea.top;
        return ::SetWindowPos(m_hWnd, NULL, x, y, -1, -1,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Relations.
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND SetParent(HWND hWndNewParent) { return ::SetParent(m_hWnd, hWndNewParent); }
    HWND GetWindow(UINT nCmd) const { return ::GetWindow(m_hWnd, nCmd); }
    HWND GetTopLevelParent() const
    {
        HWND hWndParent = m_hWnd;
        HWND hWndTmp;
        while ((hWndTmp = (::GetWindowLongW(hWndParent, GWL_STYLE) & WS_CHILD)
                              ? ::GetParent(hWndParent)
                              : ::GetWindow(hWndParent, GW_OWNER)) != NULL)
            hWndParent = hWndTmp;
        return hWndParent;
    }
    HWND GetDlgItem(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongW(m_hWnd, GWL_ID, nID)); }
    BOOL SetDlgItemText(int nID, LPCWSTR lpszString)
    {
        return ::SetDlgItemTextW(m_hWnd, nID, lpszString);
    }
    UINT GetDlgItemText(int nID, LPWSTR lpStr, int nMaxCount) const
    {
        return ::GetDlgItemTextW(m_hWnd, nID, lpStr, nMaxCount);
    }
    BOOL CheckDlgButton(int nIDButton, UINT nCheck)
    {
        return ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
    }
    UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::SendDlgItemMessageW(m_hWnd, nID, message, wParam, lParam);
    }
    HWND GetNextDlgTabItem(HWND hWndCtl, BOOL bPrevious = FALSE) const
    {
        return ::GetNextDlgTabItem(m_hWnd, hWndCtl, bPrevious);
    }
    HWND GetNextDlgGroupItem(HWND hWndCtl, BOOL bPrevious = FALSE) const
    {
        return ::GetNextDlgGroupItem(m_hWnd, hWndCtl, bPrevious);
    }
    BOOL IsChild(HWND hWnd) const { return ::IsChild(m_hWnd, hWnd); }

    // State.
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    HWND SetCapture() { return ::SetCapture(m_hWnd); }
    HWND SetActiveWindow() { return ::SetActiveWindow(m_hWnd); }
    BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }

    // Painting.
    BOOL Invalidate(BOOL bErase = TRUE) { return ::InvalidateRect(m_hWnd, NULL, bErase); }
    BOOL InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE)
    {
        return ::InvalidateRect(m_hWnd, lpRect, bErase);
    }
    BOOL InvalidateRgn(HRGN hRgn, BOOL bErase = TRUE)
    {
        return ::InvalidateRgn(m_hWnd, hRgn, bErase);
    }
    BOOL ValidateRect(LPCRECT lpRect) { return ::ValidateRect(m_hWnd, lpRect); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT lpRectUpdate = NULL, HRGN hRgnUpdate = NULL,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, lpRectUpdate, hRgnUpdate, flags);
    }
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE)
    {
        return ::GetUpdateRect(m_hWnd, lpRect, bErase);
    }
    HDC BeginPaint(LPPAINTSTRUCT lpPaint) { return ::BeginPaint(m_hWnd, lpPaint); }
    void EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }
    HDC GetDC() { return ::GetDC(m_hWnd); }
    HDC GetWindowDC() { return ::GetWindowDC(m_hWnd); }
    int ReleaseDC(HDC hDC) { return ::ReleaseDC(m_hWnd, hDC); }

    // Timers.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = NULL)
    {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

private:
    BOOL ModifyStyleImpl(int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
    {
        const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongW(m_hWnd, index));
        const DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
        if (dwStyle == dwNewStyle)
            return FALSE;
        ::SetWindowLongW(m_hWnd, index, static_cast<LONG>(dwNewStyle));
        if (nFlags != 0)
            ::SetWindowPos(m_hWnd, NULL, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
        return TRUE;
    }
};

// The default rectangle of Create (C++14: no inline variables, so a template
// holder makes one definition per module).
template <int N> struct CWindowDefaultRect
{
    static RECT value;
};
template <int N> RECT CWindowDefaultRect<N>::value = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

// ---------------------------------------------------------------------------
// Window traits.

template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0> class CWinTraits
{
public:
    static DWORD GetWndStyle(DWORD dwStyle) { return dwStyle == 0 ? t_dwStyle : dwStyle; }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return dwExStyle == 0 ? t_dwExStyle : dwExStyle; }
};

typedef CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0> CControlWinTraits;
typedef CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                   WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>
    CFrameWinTraits;
typedef CWinTraits<WS_OVERLAPPEDWINDOW | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                   WS_EX_MDICHILD>
    CMDIChildWinTraits;
typedef CWinTraits<0, 0> CNullTraits;

// ---------------------------------------------------------------------------
// Window classes of the framework.

struct CWndClassInfo
{
    WNDCLASSEXW m_wc;
    LPCWSTR m_lpszOrigName;
    WNDPROC pWndProc;
    LPCWSTR m_lpszCursorID;
    BOOL m_bSystemCursor;
    ATOM m_atom;
    wchar_t m_szAutoName[40];

    ATOM Register(WNDPROC* pProc)
    {
        if (m_atom)
        {
            if (m_lpszOrigName)
                *pProc = pWndProc;
            return m_atom;
        }
        if (m_lpszOrigName)
        {
            // A superclass: the original class's everything, our procedure.
            WNDCLASSEXW wc;
            wc.cbSize = sizeof(wc);
            if (!::GetClassInfoExW(NULL, m_lpszOrigName, &wc))
                return 0;
            pWndProc = wc.lpfnWndProc;
            wc.lpfnWndProc = m_wc.lpfnWndProc;
            wc.lpszClassName = m_wc.lpszClassName ? m_wc.lpszClassName : AutoName();
            wc.hInstance = _AtlBaseModule.GetModuleInstance();
            m_wc = wc;
            *pProc = pWndProc;
        }
        else
        {
            if (!m_wc.lpszClassName)
                m_wc.lpszClassName = AutoName();
            if (m_lpszCursorID)
                m_wc.hCursor = ::LoadCursorW(
                    m_bSystemCursor ? NULL : _AtlBaseModule.GetResourceInstance(), m_lpszCursorID);
            m_wc.hInstance = _AtlBaseModule.GetModuleInstance();
        }
        m_atom = ::RegisterClassExW(&m_wc);
        if (!m_atom)
        {
            WNDCLASSEXW existing;
            existing.cbSize = sizeof(existing);
            m_atom =
                static_cast<ATOM>(::GetClassInfoExW(m_wc.hInstance, m_wc.lpszClassName, &existing));
        }
        return m_atom;
    }

private:
    LPCWSTR AutoName()
    {
        // "ATL:" and the address, as a unique name per class info.
        static const wchar_t digits[] = L"0123456789ABCDEF";
        wchar_t* p = m_szAutoName;
        *p++ = L'A';
        *p++ = L'T';
        *p++ = L'L';
        *p++ = L':';
        ULONG_PTR v = reinterpret_cast<ULONG_PTR>(this);
        for (int shift = static_cast<int>(sizeof(v) * 8) - 4; shift >= 0; shift -= 4)
            *p++ = digits[(v >> shift) & 0xF];
        *p = 0;
        return m_szAutoName;
    }
};

#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)                                           \
    static CWndClassInfo& GetWndClassInfo()                                                        \
    {                                                                                              \
        static CWndClassInfo wc = {                                                                \
            {sizeof(WNDCLASSEXW), static_cast<UINT>(style), StartWindowProc, 0, 0, NULL, NULL,     \
             NULL, reinterpret_cast<HBRUSH>(bkgnd + 1), NULL, WndClassName, NULL},                 \
            NULL,                                                                                  \
            NULL,                                                                                  \
            IDC_ARROW,                                                                             \
            TRUE,                                                                                  \
            0,                                                                                     \
            {0}};                                                                                  \
        return wc;                                                                                 \
    }
#define DECLARE_WND_CLASS(WndClassName)                                                            \
    DECLARE_WND_CLASS_EX(WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
#define DECLARE_WND_SUPERCLASS(WndClassName, OrigWndClassName)                                     \
    static CWndClassInfo& GetWndClassInfo()                                                        \
    {                                                                                              \
        static CWndClassInfo wc = {{sizeof(WNDCLASSEXW), 0, StartWindowProc, 0, 0, NULL, NULL,     \
                                    NULL, NULL, NULL, WndClassName, NULL},                         \
                                   OrigWndClassName,                                               \
                                   NULL,                                                           \
                                   NULL,                                                           \
                                   TRUE,                                                           \
                                   0,                                                              \
                                   {0}};                                                           \
        return wc;                                                                                 \
    }

// ---------------------------------------------------------------------------
// Message maps.

class CMessageMap
{
public:
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      LRESULT& lResult, DWORD dwMsgMapID) = 0;
};

#define BEGIN_MSG_MAP(theClass)                                                                    \
public:                                                                                            \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,                  \
                              LRESULT& lResult, DWORD dwMsgMapID = 0)                              \
    {                                                                                              \
        BOOL bHandled = TRUE;                                                                      \
        (void)hWnd;                                                                                \
        (void)uMsg;                                                                                \
        (void)wParam;                                                                              \
        (void)lParam;                                                                              \
        (void)lResult;                                                                             \
        (void)bHandled;                                                                            \
        switch (dwMsgMapID)                                                                        \
        {                                                                                          \
        case 0:

#define ALT_MSG_MAP(msgMapID)                                                                      \
    break;                                                                                         \
    case msgMapID:

#define MESSAGE_HANDLER(msg, func)                                                                 \
    if (uMsg == msg)                                                                               \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(uMsg, wParam, lParam, bHandled);                                            \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)                                             \
    if (uMsg >= msgFirst && uMsg <= msgLast)                                                       \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(uMsg, wParam, lParam, bHandled);                                            \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define COMMAND_HANDLER(id, code, func)                                                            \
    if (uMsg == WM_COMMAND && id == LOWORD(wParam) && code == HIWORD(wParam))                      \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);  \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define COMMAND_ID_HANDLER(id, func)                                                               \
    if (uMsg == WM_COMMAND && id == LOWORD(wParam))                                                \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);  \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define COMMAND_CODE_HANDLER(code, func)                                                           \
    if (uMsg == WM_COMMAND && code == HIWORD(wParam))                                              \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);  \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                               \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= idFirst && LOWORD(wParam) <= idLast)               \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);  \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define NOTIFY_HANDLER(id, cd, func)                                                               \
    if (uMsg == WM_NOTIFY && id == reinterpret_cast<LPNMHDR>(lParam)->idFrom &&                    \
        cd == reinterpret_cast<LPNMHDR>(lParam)->code)                                             \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);     \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define NOTIFY_ID_HANDLER(id, func)                                                                \
    if (uMsg == WM_NOTIFY && id == reinterpret_cast<LPNMHDR>(lParam)->idFrom)                      \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);     \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define NOTIFY_CODE_HANDLER(cd, func)                                                              \
    if (uMsg == WM_NOTIFY && cd == reinterpret_cast<LPNMHDR>(lParam)->code)                        \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);     \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define CHAIN_MSG_MAP(theChainClass)                                                               \
    {                                                                                              \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult))              \
            return TRUE;                                                                           \
    }

#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                       \
    {                                                                                              \
        if (theChainMember.ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult))              \
            return TRUE;                                                                           \
    }

#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                 \
    {                                                                                              \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID))    \
            return TRUE;                                                                           \
    }

#define REFLECT_NOTIFICATIONS()                                                                    \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = this->ReflectNotifications(uMsg, wParam, lParam, bHandled);                      \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define DEFAULT_REFLECTION_HANDLER()                                                               \
    if (this->DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult))                       \
        return TRUE;

#define REFLECTED_COMMAND_HANDLER(id, code, func)                                                  \
    if (uMsg == OCM_COMMAND && id == LOWORD(wParam) && code == HIWORD(wParam))                     \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);  \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define REFLECTED_COMMAND_CODE_HANDLER(code, func)                                                 \
    if (uMsg == OCM_COMMAND && code == HIWORD(wParam))                                             \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);  \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define REFLECTED_NOTIFY_HANDLER(id, cd, func)                                                     \
    if (uMsg == OCM_NOTIFY && id == reinterpret_cast<LPNMHDR>(lParam)->idFrom &&                   \
        cd == reinterpret_cast<LPNMHDR>(lParam)->code)                                             \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);     \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define REFLECTED_NOTIFY_CODE_HANDLER(cd, func)                                                    \
    if (uMsg == OCM_NOTIFY && cd == reinterpret_cast<LPNMHDR>(lParam)->code)                       \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);     \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define END_MSG_MAP()                                                                              \
    break;                                                                                         \
    default:                                                                                       \
        break;                                                                                     \
        }                                                                                          \
        return FALSE;                                                                              \
        }

// ---------------------------------------------------------------------------
// The framework's window implementation.

#define WINSTATE_DESTROYED 0x00000001

template <class TBase = CWindow> class CWindowImplRoot : public TBase, public CMessageMap
{
public:
    CWndProcThunk m_thunk;
    const _ATL_MSG* m_pCurrentMsg;
    DWORD m_dwState;

    CWindowImplRoot() : m_pCurrentMsg(NULL), m_dwState(0) {}
    virtual ~CWindowImplRoot() {}

    const _ATL_MSG* GetCurrentMessage() const { return m_pCurrentMsg; }
    BOOL IsMsgHandled() const { return m_pCurrentMsg ? m_pCurrentMsg->bHandled : FALSE; }
    void SetMsgHandled(BOOL bHandled)
    {
        if (m_pCurrentMsg)
            const_cast<_ATL_MSG*>(m_pCurrentMsg)->bHandled = bHandled;
    }

    // Sends a child's notification back to the child as OCM_BASE + message.
    LRESULT ReflectNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        HWND hWndChild = NULL;
        switch (uMsg)
        {
        case WM_COMMAND:
            if (lParam != 0)
                hWndChild = reinterpret_cast<HWND>(lParam);
            break;
        case WM_NOTIFY:
            hWndChild = reinterpret_cast<LPNMHDR>(lParam)->hwndFrom;
            break;
        case WM_PARENTNOTIFY:
            switch (LOWORD(wParam))
            {
            case WM_CREATE:
            case WM_DESTROY:
                hWndChild = reinterpret_cast<HWND>(lParam);
                break;
            default:
                hWndChild = ::GetDlgItem(this->m_hWnd, HIWORD(wParam));
                break;
            }
            break;
        case WM_DRAWITEM:
            if (wParam)
                hWndChild = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
            break;
        case WM_MEASUREITEM:
            if (wParam)
                hWndChild = ::GetDlgItem(this->m_hWnd,
                                         reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlID);
            break;
        case WM_COMPAREITEM:
            if (wParam)
                hWndChild = reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)->hwndItem;
            break;
        case WM_DELETEITEM:
            if (wParam)
                hWndChild = reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)->hwndItem;
            break;
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            hWndChild = reinterpret_cast<HWND>(lParam);
            break;
        default:
            break;
        }
        if (hWndChild == NULL)
        {
            bHandled = FALSE;
            return 1;
        }
        return ::SendMessageW(hWndChild, OCM__BASE + uMsg, wParam, lParam);
    }

    // A reflected message nobody handled: the control's default procedure
    // sees the original message.
    static BOOL DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                         LRESULT& lResult)
    {
        switch (uMsg)
        {
        case OCM_COMMAND:
        case OCM_NOTIFY:
        case OCM_PARENTNOTIFY:
        case OCM_DRAWITEM:
        case OCM_MEASUREITEM:
        case OCM_COMPAREITEM:
        case OCM_DELETEITEM:
        case OCM_VKEYTOITEM:
        case OCM_CHARTOITEM:
        case OCM_HSCROLL:
        case OCM_VSCROLL:
        case OCM_CTLCOLORBTN:
        case OCM_CTLCOLORDLG:
        case OCM_CTLCOLOREDIT:
        case OCM_CTLCOLORLISTBOX:
        case OCM_CTLCOLORMSGBOX:
        case OCM_CTLCOLORSCROLLBAR:
        case OCM_CTLCOLORSTATIC:
            lResult = ::DefWindowProcW(hWnd, uMsg - OCM__BASE, wParam, lParam);
            return TRUE;
        default:
            break;
        }
        return FALSE;
    }
};

template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase>
{
public:
    WNDPROC m_pfnSuperWindowProc;

    CWindowImplBaseT() : m_pfnSuperWindowProc(::DefWindowProcW) {}

    static DWORD GetWndStyle(DWORD dwStyle) { return TWinTraits::GetWndStyle(dwStyle); }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return TWinTraits::GetWndExStyle(dwExStyle); }

    virtual WNDPROC GetWindowProc() { return WindowProc; }
    virtual void OnFinalMessage(HWND /*hWnd*/) {}

    static LRESULT CALLBACK StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        CWindowImplBaseT* pThis = static_cast<CWindowImplBaseT*>(AtlExtractCreateWndData());
        if (!pThis)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        pThis->m_hWnd = hWnd;
        pThis->m_thunk.Init(pThis->GetWindowProc(), pThis);
        WNDPROC pProc = pThis->m_thunk.GetWNDPROC();
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pProc));
        return ::CallWindowProcW(pProc, hWnd, uMsg, wParam, lParam);
    }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        CWindowImplBaseT* pThis = reinterpret_cast<CWindowImplBaseT*>(hWnd);
        _ATL_MSG msg(pThis->m_hWnd, uMsg, wParam, lParam);
        const _ATL_MSG* pOldMsg = pThis->m_pCurrentMsg;
        pThis->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL bRet = pThis->ProcessWindowMessage(pThis->m_hWnd, uMsg, wParam, lParam, lRes, 0);
        pThis->m_pCurrentMsg = pOldMsg;
        if (!bRet)
        {
            if (uMsg != WM_NCDESTROY)
                lRes = pThis->DefWindowProc(uMsg, wParam, lParam);
            else
            {
                const LONG_PTR pfnWndProc = ::GetWindowLongPtrW(pThis->m_hWnd, GWLP_WNDPROC);
                lRes = pThis->DefWindowProc(uMsg, wParam, lParam);
                if (pThis->m_pfnSuperWindowProc != ::DefWindowProcW &&
                    ::GetWindowLongPtrW(pThis->m_hWnd, GWLP_WNDPROC) == pfnWndProc)
                    ::SetWindowLongPtrW(pThis->m_hWnd, GWLP_WNDPROC,
                                        reinterpret_cast<LONG_PTR>(pThis->m_pfnSuperWindowProc));
                pThis->m_dwState |= WINSTATE_DESTROYED;
            }
        }
        else if (uMsg == WM_NCDESTROY)
            pThis->m_dwState |= WINSTATE_DESTROYED;
        if ((pThis->m_dwState & WINSTATE_DESTROYED) && pOldMsg == NULL)
        {
            HWND hWndThis = pThis->m_hWnd;
            pThis->m_hWnd = NULL;
            pThis->m_dwState &= ~WINSTATE_DESTROYED;
            pThis->OnFinalMessage(hWndThis);
        }
        return lRes;
    }

    HWND Create(HWND hWndParent, _U_RECT rect, LPCWSTR szWindowName, DWORD dwStyle, DWORD dwExStyle,
                _U_MENUorID MenuOrID, ATOM atom, LPVOID lpCreateParam = NULL)
    {
        if (atom == 0)
            return NULL;
        AtlAddCreateWndData(this);
        if (MenuOrID.m_hMenu == NULL && (dwStyle & WS_CHILD))
            MenuOrID.m_hMenu = reinterpret_cast<HMENU>(this);
        RECT r = rect.m_lpRect ? *rect.m_lpRect : CWindowDefaultRect<0>::value;
        HWND hWnd =
            ::CreateWindowExW(dwExStyle, MAKEINTRESOURCEW(atom), szWindowName, dwStyle, r.left,
                              r.top, r.right - r.left, r.bottom - r.top, hWndParent,
                              MenuOrID.m_hMenu, _AtlBaseModule.GetModuleInstance(), lpCreateParam);
        AtlExtractCreateWndData();
        return hWnd;
    }

    BOOL DestroyWindow() { return ::DestroyWindow(this->m_hWnd); }

    BOOL SubclassWindow(HWND hWnd)
    {
        if (this->m_hWnd != NULL || !::IsWindow(hWnd))
            return FALSE;
        if (!this->m_thunk.Init(GetWindowProc(), this))
            return FALSE;
        WNDPROC pProc = this->m_thunk.GetWNDPROC();
        WNDPROC pfnWndProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pProc)));
        if (pfnWndProc == NULL)
            return FALSE;
        m_pfnSuperWindowProc = pfnWndProc;
        this->m_hWnd = hWnd;
        return TRUE;
    }

    HWND UnsubclassWindow(BOOL bForce = FALSE)
    {
        WNDPROC pOurProc = this->m_thunk.GetWNDPROC();
        WNDPROC pActiveProc =
            reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC));
        HWND hWnd = NULL;
        if (bForce || pOurProc == pActiveProc)
        {
            if (!::SetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC,
                                     reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc)))
                return NULL;
            m_pfnSuperWindowProc = ::DefWindowProcW;
            hWnd = this->m_hWnd;
            this->m_hWnd = NULL;
        }
        return hWnd;
    }

    LRESULT DefWindowProc()
    {
        const _ATL_MSG* pMsg = this->m_pCurrentMsg;
        return pMsg ? DefWindowProc(pMsg->message, pMsg->wParam, pMsg->lParam) : 0;
    }
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }
};

typedef CWindowImplBaseT<CWindow> CWindowImplBase;

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits>
{
public:
    static CWndClassInfo& GetWndClassInfo()
    {
        static CWndClassInfo wc = {{sizeof(WNDCLASSEXW), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                                    CWindowImplBaseT<TBase, TWinTraits>::StartWindowProc, 0, 0,
                                    NULL, NULL, NULL, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                    NULL, NULL, NULL},
                                   NULL,
                                   NULL,
                                   IDC_ARROW,
                                   TRUE,
                                   0,
                                   {0}};
        return wc;
    }

    static LPCWSTR GetWndCaption() { return NULL; }

    HWND Create(HWND hWndParent, _U_RECT rect = NULL, LPCWSTR szWindowName = NULL,
                DWORD dwStyle = 0, DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U,
                LPVOID lpCreateParam = NULL)
    {
        if (T::GetWndClassInfo().m_lpszOrigName == NULL)
            T::GetWndClassInfo().m_lpszOrigName = TBase::GetWndClassName();
        ATOM atom = T::GetWndClassInfo().Register(&this->m_pfnSuperWindowProc);
        dwStyle = T::GetWndStyle(dwStyle);
        dwExStyle = T::GetWndExStyle(dwExStyle);
        if (szWindowName == NULL)
            szWindowName = T::GetWndCaption();
        return CWindowImplBaseT<TBase, TWinTraits>::Create(
            hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID, atom, lpCreateParam);
    }
};

// ---------------------------------------------------------------------------
// Dialogs.

template <class TBase = CWindow> class CDialogImplBaseT : public CWindowImplRoot<TBase>
{
public:
    virtual DLGPROC GetDialogProc() { return DialogProc; }
    virtual void OnFinalMessage(HWND /*hWnd*/) {}

    static INT_PTR CALLBACK StartDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        CDialogImplBaseT* pThis = static_cast<CDialogImplBaseT*>(AtlExtractCreateWndData());
        if (!pThis)
            return 0;
        pThis->m_hWnd = hWnd;
        pThis->m_thunk.Init(reinterpret_cast<WNDPROC>(pThis->GetDialogProc()), pThis);
        WNDPROC pProc = pThis->m_thunk.GetWNDPROC();
        ::SetWindowLongPtrW(hWnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(pProc));
        return static_cast<INT_PTR>(::CallWindowProcW(pProc, hWnd, uMsg, wParam, lParam));
    }

    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        CDialogImplBaseT* pThis = reinterpret_cast<CDialogImplBaseT*>(hWnd);
        _ATL_MSG msg(pThis->m_hWnd, uMsg, wParam, lParam);
        const _ATL_MSG* pOldMsg = pThis->m_pCurrentMsg;
        pThis->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL bRet = pThis->ProcessWindowMessage(pThis->m_hWnd, uMsg, wParam, lParam, lRes, 0);
        pThis->m_pCurrentMsg = pOldMsg;
        if (bRet)
        {
            switch (uMsg)
            {
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_INITDIALOG:
            case WM_QUERYDRAGICON:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
                bRet = static_cast<BOOL>(lRes);
                break;
            default:
                if (uMsg != WM_NCDESTROY)
                    ::SetWindowLongPtrW(pThis->m_hWnd, DWLP_MSGRESULT, lRes);
                break;
            }
        }
        if (uMsg == WM_NCDESTROY)
            pThis->m_dwState |= WINSTATE_DESTROYED;
        if ((pThis->m_dwState & WINSTATE_DESTROYED) && pOldMsg == NULL)
        {
            HWND hWndThis = pThis->m_hWnd;
            pThis->m_hWnd = NULL;
            pThis->m_dwState &= ~WINSTATE_DESTROYED;
            pThis->OnFinalMessage(hWndThis);
        }
        return bRet;
    }

    BOOL MapDialogRect(LPRECT lpRect) { return ::MapDialogRect(this->m_hWnd, lpRect); }
    LRESULT DefWindowProc() { return 0; }
};

typedef CDialogImplBaseT<CWindow> CDialogImplBase;

template <class T, class TBase = CWindow> class CDialogImpl : public CDialogImplBaseT<TBase>
{
public:
    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow(), LPARAM dwInitParam = 0)
    {
        AtlAddCreateWndData(this);
        const INT_PTR result = ::DialogBoxParamW(_AtlBaseModule.GetResourceInstance(),
                                                 MAKEINTRESOURCEW(static_cast<T*>(this)->IDD),
                                                 hWndParent, T::StartDialogProc, dwInitParam);
        AtlExtractCreateWndData();
        return result;
    }
    BOOL EndDialog(int nRetCode) { return ::EndDialog(this->m_hWnd, nRetCode); }

    HWND Create(HWND hWndParent, LPARAM dwInitParam = 0)
    {
        AtlAddCreateWndData(this);
        HWND hWnd = ::CreateDialogParamW(_AtlBaseModule.GetResourceInstance(),
                                         MAKEINTRESOURCEW(static_cast<T*>(this)->IDD), hWndParent,
                                         T::StartDialogProc, dwInitParam);
        AtlExtractCreateWndData();
        return hWnd;
    }
    HWND Create(HWND hWndParent, RECT&, LPARAM dwInitParam = 0)
    {
        return Create(hWndParent, dwInitParam);
    }
    BOOL DestroyWindow() { return ::DestroyWindow(this->m_hWnd); }
};

// ---------------------------------------------------------------------------
// A window whose messages go to another object's message map (an alternate
// map id picks the part of the map).

template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CContainedWindowT : public TBase
{
public:
    CWndProcThunk m_thunk;
    LPCWSTR m_lpszClassName;
    WNDPROC m_pfnSuperWindowProc;
    CMessageMap* m_pObject;
    DWORD m_dwMsgMapID;
    const _ATL_MSG* m_pCurrentMsg;

    CContainedWindowT(CMessageMap* pObject, DWORD dwMsgMapID = 0)
        : m_lpszClassName(TBase::GetWndClassName()), m_pfnSuperWindowProc(::DefWindowProcW),
          m_pObject(pObject), m_dwMsgMapID(dwMsgMapID), m_pCurrentMsg(NULL)
    {
    }
    CContainedWindowT(LPCWSTR lpszClassName, CMessageMap* pObject, DWORD dwMsgMapID = 0)
        : m_lpszClassName(lpszClassName), m_pfnSuperWindowProc(::DefWindowProcW),
          m_pObject(pObject), m_dwMsgMapID(dwMsgMapID), m_pCurrentMsg(NULL)
    {
    }

    void SwitchMessageMap(DWORD dwMsgMapID) { m_dwMsgMapID = dwMsgMapID; }

    static DWORD GetWndStyle(DWORD dwStyle) { return TWinTraits::GetWndStyle(dwStyle); }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return TWinTraits::GetWndExStyle(dwExStyle); }

    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }

    static LRESULT CALLBACK StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        CContainedWindowT* pThis = static_cast<CContainedWindowT*>(AtlExtractCreateWndData());
        if (!pThis)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        pThis->m_hWnd = hWnd;
        pThis->m_thunk.Init(WindowProc, pThis);
        WNDPROC pProc = pThis->m_thunk.GetWNDPROC();
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pProc));
        return ::CallWindowProcW(pProc, hWnd, uMsg, wParam, lParam);
    }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        CContainedWindowT* pThis = reinterpret_cast<CContainedWindowT*>(hWnd);
        _ATL_MSG msg(pThis->m_hWnd, uMsg, wParam, lParam);
        const _ATL_MSG* pOldMsg = pThis->m_pCurrentMsg;
        pThis->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL bRet = pThis->m_pObject->ProcessWindowMessage(pThis->m_hWnd, uMsg, wParam, lParam,
                                                           lRes, pThis->m_dwMsgMapID);
        pThis->m_pCurrentMsg = pOldMsg;
        if (!bRet)
        {
            if (uMsg != WM_NCDESTROY)
                lRes = pThis->DefWindowProc(uMsg, wParam, lParam);
            else
            {
                const LONG_PTR pfnWndProc = ::GetWindowLongPtrW(pThis->m_hWnd, GWLP_WNDPROC);
                lRes = pThis->DefWindowProc(uMsg, wParam, lParam);
                if (pThis->m_pfnSuperWindowProc != ::DefWindowProcW &&
                    ::GetWindowLongPtrW(pThis->m_hWnd, GWLP_WNDPROC) == pfnWndProc)
                    ::SetWindowLongPtrW(pThis->m_hWnd, GWLP_WNDPROC,
                                        reinterpret_cast<LONG_PTR>(pThis->m_pfnSuperWindowProc));
                pThis->m_hWnd = NULL;
            }
        }
        else if (uMsg == WM_NCDESTROY)
            pThis->m_hWnd = NULL;
        return lRes;
    }

    // Creates a window of m_lpszClassName: a class whose procedure is this
    // class's StartWindowProc is used as it is; any other class is
    // superclassed so that the object sees its messages first.
    HWND Create(HWND hWndParent, _U_RECT rect, LPCWSTR szWindowName = NULL, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = NULL)
    {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        if (!m_lpszClassName ||
            !::GetClassInfoExW(_AtlBaseModule.GetModuleInstance(), m_lpszClassName, &wc))
            return NULL;
        LPCWSTR className = m_lpszClassName;
        if (wc.lpfnWndProc != StartWindowProc)
        {
            m_pfnSuperWindowProc = wc.lpfnWndProc;
            std::wstring name = std::wstring(L"ATL:") + m_lpszClassName;
            static thread_local wchar_t superName[128];
            const size_t n = name.size() < 127 ? name.size() : 127;
            name.copy(superName, n);
            superName[n] = 0;
            WNDCLASSEXW existing;
            existing.cbSize = sizeof(existing);
            if (!::GetClassInfoExW(_AtlBaseModule.GetModuleInstance(), superName, &existing))
            {
                wc.lpfnWndProc = StartWindowProc;
                wc.lpszClassName = superName;
                wc.hInstance = _AtlBaseModule.GetModuleInstance();
                ::RegisterClassExW(&wc);
            }
            className = superName;
        }
        AtlAddCreateWndData(this);
        RECT r = rect.m_lpRect ? *rect.m_lpRect : CWindowDefaultRect<0>::value;
        HWND hWnd = ::CreateWindowExW(GetWndExStyle(dwExStyle), className, szWindowName,
                                      GetWndStyle(dwStyle), r.left, r.top, r.right - r.left,
                                      r.bottom - r.top, hWndParent, MenuOrID.m_hMenu,
                                      _AtlBaseModule.GetModuleInstance(), lpCreateParam);
        AtlExtractCreateWndData();
        return hWnd;
    }

    HWND Create(CMessageMap* pObject, DWORD dwMsgMapID, HWND hWndParent, _U_RECT rect,
                LPCWSTR szWindowName = NULL, DWORD dwStyle = 0, DWORD dwExStyle = 0,
                _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = NULL)
    {
        m_pObject = pObject;
        m_dwMsgMapID = dwMsgMapID;
        return Create(hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID, lpCreateParam);
    }

    BOOL SubclassWindow(HWND hWnd)
    {
        if (this->m_hWnd != NULL || !::IsWindow(hWnd))
            return FALSE;
        if (!m_thunk.Init(WindowProc, this))
            return FALSE;
        WNDPROC pProc = m_thunk.GetWNDPROC();
        WNDPROC pfnWndProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pProc)));
        if (pfnWndProc == NULL)
            return FALSE;
        m_pfnSuperWindowProc = pfnWndProc;
        this->m_hWnd = hWnd;
        return TRUE;
    }

    HWND UnsubclassWindow(BOOL bForce = FALSE)
    {
        WNDPROC pOurProc = m_thunk.GetWNDPROC();
        WNDPROC pActiveProc =
            reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC));
        HWND hWnd = NULL;
        if (bForce || pOurProc == pActiveProc)
        {
            if (!::SetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC,
                                     reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc)))
                return NULL;
            m_pfnSuperWindowProc = ::DefWindowProcW;
            hWnd = this->m_hWnd;
            this->m_hWnd = NULL;
        }
        return hWnd;
    }
};

typedef CContainedWindowT<CWindow> CContainedWindow;
