// The colour button: its owner drawing, the popup palette with its own
// message loop under the mouse capture, and the system colour dialog.
#include "ui/color_button.h"

#include <cstring>
#include <vector>

const PickerColor g_PickerColors[kPickerColorCount] = {
    {RGB(0, 0, 0), L"Black"},
    {RGB(165, 42, 0), L"Brown"},
    {RGB(0, 64, 64), L"Dark Olive Green"},
    {RGB(0, 85, 0), L"Dark Green"},
    {RGB(0, 0, 94), L"Dark Teal"},
    {RGB(0, 0, 139), L"Dark blue"},
    {RGB(75, 0, 130), L"Indigo"},
    {RGB(40, 40, 40), L"Dark grey"},
    {RGB(139, 0, 0), L"Dark red"},
    {RGB(255, 104, 32), L"Orange"},
    {RGB(139, 139, 0), L"Dark yellow"},
    {RGB(0, 147, 0), L"Green"},
    {RGB(56, 142, 142), L"Teal"},
    {RGB(0, 0, 255), L"Blue"},
    {RGB(123, 123, 192), L"Blue-grey"},
    {RGB(102, 102, 102), L"Grey - 40"},
    {RGB(255, 0, 0), L"Red"},
    {RGB(255, 173, 91), L"Light orange"},
    {RGB(50, 205, 50), L"Lime"},
    {RGB(60, 179, 113), L"Sea green"},
    {RGB(127, 255, 212), L"Aqua"},
    {RGB(125, 158, 192), L"Light blue"},
    {RGB(128, 0, 128), L"Violet"},
    {RGB(127, 127, 127), L"Grey - 50"},
    {RGB(255, 192, 203), L"Pink"},
    {RGB(255, 215, 0), L"Gold"},
    {RGB(255, 255, 0), L"Yellow"},
    {RGB(0, 255, 0), L"Bright green"},
    {RGB(64, 224, 208), L"Turquoise"},
    {RGB(192, 255, 255), L"Skyblue"},
    {RGB(72, 0, 72), L"Plum"},
    {RGB(192, 192, 192), L"Light grey"},
    {RGB(255, 228, 225), L"Rose"},
    {RGB(210, 180, 140), L"Tan"},
    {RGB(255, 255, 224), L"Light yellow"},
    {RGB(152, 251, 152), L"Pale green "},
    {RGB(175, 238, 238), L"Pale turquoise"},
    {RGB(104, 131, 139), L"Pale blue"},
    {RGB(230, 230, 250), L"Lavender"},
    {RGB(255, 255, 255), L"White"},
};

COLORREF g_CustomColors[16] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};

namespace
{
const wchar_t kPopupClassName[] = L"ColorPicker";
const wchar_t kDefaultAutomaticText[] = L"Automatic";
const wchar_t kDefaultMoreColorsText[] = L"More Colors...";

wchar_t* CopyText(const wchar_t* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::wcslen(text);
    wchar_t* copy = new wchar_t[n + 1];
    std::wmemcpy(copy, text, n + 1);
    return copy;
}

void FillSolid(HDC hdc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &rect, brush);
    DeleteObject(brush);
}

bool IsRowSelection(int selection)
{
    return selection == kSelAutomatic || selection == kSelMoreColors;
}
} // namespace

int StepPopupSelection(int current, int step, int colorCount, bool hasAutomatic, bool hasMoreColors)
{
    const bool forward = step > 0;
    int next;
    if (current == kSelAutomatic)
        next = forward ? 0 : kSelMoreColors;
    else if (current == kSelMoreColors)
        next = forward ? kSelAutomatic : colorCount - 1;
    else if (current < 0)
        next = forward ? kSelAutomatic : kSelMoreColors;
    else
    {
        next = current + step;
        if (next < 0)
            next = kSelAutomatic;
        else if (next >= colorCount)
            next = kSelMoreColors;
    }
    // Missing rows are passed over in the direction of the step; with both
    // missing the second turn lands on a cell.
    for (int turn = 0; turn < 2; ++turn)
    {
        if (next == kSelAutomatic && !hasAutomatic)
            next = forward ? 0 : kSelMoreColors;
        else if (next == kSelMoreColors && !hasMoreColors)
            next = forward ? kSelAutomatic : colorCount - 1;
        else
            break;
    }
    return next;
}

void DrawDropArrow(HDC hdc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    const int oldMode = SetPolyFillMode(hdc, WINDING);
    const POINT corners[3] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {(rect.left + rect.right) / 2, rect.bottom}};
    Polygon(hdc, corners, 3);
    SetPolyFillMode(hdc, oldMode);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

CColorButton::CColorButton()
    : m_Color(kAutomaticColor), m_AutomaticColor(GetSysColor(COLOR_APPWORKSPACE)),
      m_pszAutomaticText(CopyText(kDefaultAutomaticText)),
      m_pszMoreColorsText(CopyText(kDefaultMoreColorsText)), m_PopupActive(FALSE),
      m_Popup(kPopupClassName, this, 1), m_Columns(8), m_Rows(0), m_ColorCount(kPickerColorCount),
      m_hPopupFont(NULL), m_hPalette(NULL), m_PickerColor(kAutomaticColor), m_FlatMenus(FALSE),
      m_CellWidth(0), m_CellHeight(0), m_CurrentSel(kSelNone), m_ChosenSel(kSelNone),
      m_PopupOk(FALSE), m_MenuColor(0), m_HighlightColor(0), m_HighlightBorderColor(0),
      m_SelectionFillColor(0), m_HighlightTextColor(0), m_MenuTextColor(0)
{
    m_EdgeSize[0].cx = m_EdgeSize[0].cy = m_EdgeSize[1].cx = m_EdgeSize[1].cy = 0;
    SetRect(&m_MoreColorsRect, 0, 0, 0, 0);
    SetRect(&m_AutomaticRect, 0, 0, 0, 0);
    SetRect(&m_CellsRect, 0, 0, 0, 0);
}

CColorButton::~CColorButton()
{
    delete[] m_pszAutomaticText;
    delete[] m_pszMoreColorsText;
    if (m_hPopupFont)
        DeleteObject(m_hPopupFont);
    if (m_hPalette)
        DeleteObject(m_hPalette);
}

void CColorButton::SetAutomaticText(const wchar_t* text)
{
    delete[] m_pszAutomaticText;
    m_pszAutomaticText = CopyText(text);
}

void CColorButton::SetMoreColorsText(const wchar_t* text)
{
    delete[] m_pszMoreColorsText;
    m_pszMoreColorsText = CopyText(text);
}

LRESULT CColorButton::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item)
        DrawButton(*item);
    return 1;
}

LRESULT CColorButton::OnClicked(WORD, WORD, HWND, BOOL&)
{
    return OnClick();
}

LRESULT CColorButton::OnPopupPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PaintPopup();
    return 0;
}

LRESULT CColorButton::OnQueryNewPalette(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    Invalidate();
    bHandled = FALSE;
    return 0;
}

LRESULT CColorButton::OnPaletteChanged(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    if (reinterpret_cast<HWND>(wParam) != m_Popup.m_hWnd)
        Invalidate();
    bHandled = FALSE;
    return 0;
}

LRESULT CColorButton::OnClick()
{
    m_PopupActive = TRUE;
    Invalidate();
    SendColorNotify(kColorNotifyDropDown, m_Color, TRUE);
    const COLORREF before = m_Color;
    const bool chosen = TrackPopup();
    m_PopupActive = FALSE;
    if (chosen && m_Color != before)
        SendColorNotify(kColorNotifySelChange, m_Color, TRUE);
    SendColorNotify(kColorNotifyCloseUp, m_Color, TRUE);
    SendColorNotify(chosen ? kColorNotifyEndOk : kColorNotifyEndCancel, m_Color, TRUE);
    Invalidate();
    return 1;
}

void CColorButton::SendColorNotify(UINT code, COLORREF color, BOOL valid)
{
    ColorNotify notify;
    std::memset(&notify, 0, sizeof(notify));
    notify.hdr.hwndFrom = m_hWnd;
    notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    notify.hdr.code = code;
    notify.valid = valid;
    notify.color = color;
    HWND parent = GetParent();
    if (parent)
        ::SendMessageW(parent, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
}

bool CColorButton::TrackPopup()
{
    // Flat menus and drop shadows: every system the plug-in runs on has them,
    // so only the user's settings decide.
    BOOL flat = FALSE;
    m_FlatMenus = SystemParametersInfoW(SPI_GETFLATMENU, 0, &flat, 0) && flat;
    m_MenuColor = GetSysColor(COLOR_MENU);
    m_HighlightColor = GetSysColor(COLOR_HIGHLIGHT);
    m_HighlightBorderColor = GetSysColor(COLOR_MENUHILIGHT);
    m_SelectionFillColor =
        RGB((GetRValue(m_MenuColor) * 207 + GetRValue(m_HighlightColor) * 48) / 256,
            (GetGValue(m_MenuColor) * 207 + GetGValue(m_HighlightColor) * 48) / 256,
            (GetBValue(m_MenuColor) * 207 + GetBValue(m_HighlightColor) * 48) / 256);
    m_HighlightTextColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_MenuTextColor = GetSysColor(COLOR_MENUTEXT);
    m_EdgeSize[0].cx = m_EdgeSize[1].cx = GetSystemMetrics(SM_CXEDGE);
    m_EdgeSize[0].cy = m_EdgeSize[1].cy = GetSystemMetrics(SM_CYEDGE);
    m_ColorCount = kPickerColorCount;
    m_CurrentSel = kSelNone;
    m_PickerColor = m_Color;
    m_PopupOk = FALSE;

    NONCLIENTMETRICSW metrics;
    std::memset(&metrics, 0, sizeof(metrics));
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        m_hPopupFont = CreateFontIndirectW(&metrics.lfMessageFont);

    std::vector<BYTE> paletteBytes(sizeof(LOGPALETTE) + (m_ColorCount - 1) * sizeof(PALETTEENTRY));
    LOGPALETTE* palette = reinterpret_cast<LOGPALETTE*>(paletteBytes.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(m_ColorCount);
    for (int i = 0; i < m_ColorCount; ++i)
    {
        palette->palPalEntry[i].peRed = GetRValue(g_PickerColors[i].color);
        palette->palPalEntry[i].peGreen = GetGValue(g_PickerColors[i].color);
        palette->palPalEntry[i].peBlue = GetBValue(g_PickerColors[i].color);
        palette->palPalEntry[i].peFlags = 0;
    }
    m_hPalette = CreatePalette(palette);

    const HINSTANCE instance = _AtlBaseModule.GetModuleInstance();
    WNDCLASSEXW wc;
    std::memset(&wc, 0, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_CLASSDC | CS_SAVEBITS;
    BOOL shadow = FALSE;
    if (m_FlatMenus && SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &shadow, 0) && shadow)
        wc.style |= CS_DROPSHADOW;
    wc.lpfnWndProc = CContainedWindow::StartWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(NULL, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_MENU + 1));
    wc.lpszClassName = kPopupClassName;
    RegisterClassExW(&wc);

    bool result = false;
    RECT buttonRect;
    GetWindowRect(&buttonRect);
    RECT popupRect = {buttonRect.left, buttonRect.bottom, buttonRect.left + 100,
                      buttonRect.bottom + 100};
    if (m_Popup.Create(GetParent(), popupRect, L"", WS_POPUP, 0))
    {
        LayoutPopup();
        AddCellToolTips();

        m_ChosenSel = kSelNone;
        if (m_Color == kAutomaticColor && HasDefaultText())
            m_ChosenSel = kSelAutomatic;
        else
        {
            for (int i = 0; i < m_ColorCount && m_ChosenSel == kSelNone; ++i)
                if (g_PickerColors[i].color == m_Color)
                    m_ChosenSel = i;
            if (m_ChosenSel == kSelNone && HasCustomText())
                m_ChosenSel = kSelMoreColors;
        }

        m_Popup.ShowWindow(SW_SHOWNA);
        bool quit = false;
        MSG msg;
        while (PeekMessageW(&msg, NULL, WM_PAINT, WM_PAINT, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                PostQuitMessage(static_cast<int>(msg.wParam));
                quit = true;
                break;
            }
            DispatchMessageW(&msg);
        }

        if (!quit)
        {
            m_Popup.SetCapture();
            while (GetCapture() == m_Popup.m_hWnd)
            {
                if (!GetMessageW(&msg, NULL, 0, 0))
                {
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    m_PopupOk = FALSE;
                    break;
                }
                if (m_ToolTip.m_hWnd)
                    m_ToolTip.RelayEvent(&msg);
                POINT point = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
                if (msg.hwnd && msg.hwnd != m_Popup.m_hWnd)
                    ::MapWindowPoints(msg.hwnd, m_Popup.m_hWnd, &point, 1);
                switch (msg.message)
                {
                case WM_KEYDOWN:
                    OnPopupKey(static_cast<UINT>(msg.wParam));
                    break;
                case WM_KEYUP:
                    break;
                case WM_MOUSEMOVE:
                {
                    const int hit = HitTestPopup(point);
                    if (hit != m_CurrentSel)
                        SetPopupSelection(hit);
                    break;
                }
                case WM_LBUTTONUP:
                {
                    const int hit = HitTestPopup(point);
                    if (hit != m_CurrentSel)
                        SetPopupSelection(hit);
                    ReleaseCapture();
                    m_PopupOk = hit != kSelNone;
                    break;
                }
                case WM_RBUTTONDOWN:
                    ReleaseCapture();
                    m_PopupOk = FALSE;
                    break;
                default:
                    DispatchMessageW(&msg);
                    break;
                }
            }
        }
        ReleaseCapture();
        if (m_ToolTip.m_hWnd)
            m_ToolTip.DestroyWindow();
        m_ToolTip.m_hWnd = NULL;
        if (m_Popup.m_hWnd)
            m_Popup.DestroyWindow();

        result = m_PopupOk != FALSE;
        if (result)
        {
            if (m_CurrentSel == kSelMoreColors)
            {
                CHOOSECOLORW cc;
                std::memset(&cc, 0, sizeof(cc));
                cc.lStructSize = sizeof(cc);
                cc.hwndOwner = GetActiveWindow();
                cc.lpCustColors = g_CustomColors;
                cc.Flags = CC_FULLOPEN | CC_ANYCOLOR;
                if (m_Color != 0)
                {
                    cc.Flags |= CC_RGBINIT;
                    cc.rgbResult = m_Color;
                }
                if (ChooseColorW(&cc))
                    m_Color = cc.rgbResult;
                else
                    result = false;
            }
            else
                m_Color = m_PickerColor;
        }
    }

    if (m_hPopupFont)
        DeleteObject(m_hPopupFont);
    m_hPopupFont = NULL;
    if (m_hPalette)
        DeleteObject(m_hPalette);
    m_hPalette = NULL;
    UnregisterClassW(kPopupClassName, instance);
    return result;
}

void CColorButton::LayoutPopup()
{
    SIZE text = {0, 0};
    if (HasDefaultText() || HasCustomText())
    {
        HDC hdc = m_Popup.GetDC();
        HGDIOBJ oldFont = SelectObject(hdc, m_hPopupFont ? static_cast<HGDIOBJ>(m_hPopupFont)
                                                         : GetStockObject(DEFAULT_GUI_FONT));
        for (const wchar_t* row : {m_pszAutomaticText, m_pszMoreColorsText})
        {
            if (!row || !row[0])
                continue;
            SIZE extent = {0, 0};
            GetTextExtentPoint32W(hdc, row, static_cast<int>(std::wcslen(row)), &extent);
            if (extent.cx > text.cx)
                text.cx = extent.cx;
            if (extent.cy > text.cy)
                text.cy = extent.cy;
        }
        SelectObject(hdc, oldFont);
        m_Popup.ReleaseDC(hdc);
        text.cx += 2 * (kTextHiBorder + kTextMargin);
        text.cy += 2 * (kTextHiBorder + kTextMargin);
    }

    m_CellWidth = 2 * (kBoxHiBorder + kBoxMargin) + kBoxCore;
    m_CellHeight = 2 * (kBoxHiBorder + kBoxMargin) + kBoxCore;
    m_Columns = 8;
    m_Rows = m_ColorCount / m_Columns + (m_ColorCount % m_Columns ? 1 : 0);

    const int cellsWidth = m_Columns * m_CellWidth;
    const int width = cellsWidth > text.cx ? cellsWidth : text.cx;
    SetRect(&m_AutomaticRect, 0, 0, width, HasDefaultText() ? text.cy : 0);
    const int cellsLeft = (width - cellsWidth) / 2;
    SetRect(&m_CellsRect, cellsLeft, m_AutomaticRect.bottom, cellsLeft + cellsWidth,
            m_AutomaticRect.bottom + m_Rows * m_CellHeight);
    SetRect(&m_MoreColorsRect, 0, m_CellsRect.bottom, width,
            m_CellsRect.bottom + (HasCustomText() ? text.cy : 0));

    RECT window;
    m_Popup.GetWindowRect(&window);
    window.right = window.left + width + m_EdgeSize[0].cx + m_EdgeSize[1].cx;
    window.bottom = window.top + m_MoreColorsRect.bottom + m_EdgeSize[0].cy + m_EdgeSize[1].cy;
    OffsetRect(&m_AutomaticRect, m_EdgeSize[0].cx, m_EdgeSize[0].cy);
    OffsetRect(&m_CellsRect, m_EdgeSize[0].cx, m_EdgeSize[0].cy);
    OffsetRect(&m_MoreColorsRect, m_EdgeSize[0].cx, m_EdgeSize[0].cy);

    // Keep the popup on the monitor of the button: shifted left or right, or
    // above the button when it would run past the bottom.
    RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HMONITOR monitor = MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info;
    std::memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    if (monitor && GetMonitorInfoA(monitor, &info))
        work = info.rcWork;
    if (window.right > work.right)
        OffsetRect(&window, work.right - window.right, 0);
    if (window.left < work.left)
        OffsetRect(&window, work.left - window.left, 0);
    if (window.bottom > work.bottom)
    {
        RECT button;
        GetWindowRect(&button);
        OffsetRect(&window, 0, -((window.bottom - window.top) + (button.bottom - button.top)));
    }
    m_Popup.SetWindowPos(NULL, &window, SWP_NOZORDER | SWP_NOACTIVATE);
    m_Popup.Invalidate();
}

void CColorButton::AddCellToolTips()
{
    m_ToolTip.Create(m_Popup.m_hWnd);
    if (!m_ToolTip.m_hWnd)
        return;
    for (int i = 0; i < m_ColorCount; ++i)
    {
        RECT cell;
        if (SelectionRect(i, cell))
            m_ToolTip.AddTool(m_Popup.m_hWnd, g_PickerColors[i].name, &cell,
                              static_cast<UINT>(i + 1));
    }
}

bool CColorButton::SelectionRect(int selection, RECT& rect) const
{
    if (selection == kSelAutomatic)
    {
        rect = m_AutomaticRect;
        return HasDefaultText();
    }
    if (selection == kSelMoreColors)
    {
        rect = m_MoreColorsRect;
        return HasCustomText();
    }
    if (selection < 0 || selection >= m_ColorCount || m_Columns <= 0)
        return false;
    const int left = m_CellsRect.left + (selection % m_Columns) * m_CellWidth;
    const int top = m_CellsRect.top + (selection / m_Columns) * m_CellHeight;
    SetRect(&rect, left, top, left + m_CellWidth, top + m_CellHeight);
    return true;
}

int CColorButton::HitTestPopup(POINT point) const
{
    if (PtInRect(&m_MoreColorsRect, point))
        return kSelMoreColors;
    if (PtInRect(&m_AutomaticRect, point))
        return kSelAutomatic;
    if (!PtInRect(&m_CellsRect, point) || m_CellWidth <= 0 || m_CellHeight <= 0)
        return kSelNone;
    const int row = (point.y - m_CellsRect.top) / m_CellHeight;
    const int column = (point.x - m_CellsRect.left) / m_CellWidth;
    if (row < 0 || row >= m_Rows || column < 0 || column >= m_Columns)
        return kSelNone;
    const int index = row * m_Columns + column;
    return index < m_ColorCount ? index : kSelNone;
}

void CColorButton::SetPopupSelection(int selection)
{
    HDC hdc = m_Popup.GetDC();
    if (m_CurrentSel >= 0 || IsRowSelection(m_CurrentSel))
    {
        const int old = m_CurrentSel;
        m_CurrentSel = kSelNone;
        DrawPopupCell(hdc, old);
    }
    if (selection >= m_ColorCount)
        selection = kSelMoreColors;
    m_CurrentSel = selection;
    DrawPopupCell(hdc, selection);
    if (selection == kSelAutomatic)
        m_PickerColor = kAutomaticColor;
    else if (selection >= 0)
        m_PickerColor = g_PickerColors[selection].color;
    m_Popup.ReleaseDC(hdc);
}

void CColorButton::DrawPopupCell(HDC hdc, int selection)
{
    RECT rect;
    if (!hdc || !SelectionRect(selection, rect))
        return;
    const bool row = IsRowSelection(selection);
    const int outer = row ? kTextMargin : kBoxHiBorder;
    const int inner = row ? kTextHiBorder : kBoxMargin;

    bool selected = false;
    COLORREF fill = m_MenuColor;
    COLORREF text = m_MenuTextColor;
    if (selection == m_CurrentSel)
    {
        selected = true;
        fill = m_HighlightBorderColor;
        text = m_HighlightTextColor;
    }
    else if (selection == m_ChosenSel)
    {
        selected = true;
        fill = m_SelectionFillColor;
    }

    HPALETTE oldPalette = NULL;
    const bool usePalette = !row && m_hPalette && (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE);
    if (usePalette)
    {
        oldPalette = SelectPalette(hdc, m_hPalette, FALSE);
        RealizePalette(hdc);
    }

    if (selected)
    {
        if (outer != 0)
        {
            FillSolid(hdc, rect, m_MenuColor);
            InflateRect(&rect, -outer, -outer);
        }
        FillSolid(hdc, rect, m_HighlightColor);
        InflateRect(&rect, -1, -1);
        FillSolid(hdc, rect, fill);
        InflateRect(&rect, -(inner - 1), -(inner - 1));
    }
    else
    {
        FillSolid(hdc, rect, m_MenuColor);
        InflateRect(&rect, -(outer + inner), -(outer + inner));
    }

    if (row)
    {
        const wchar_t* label =
            selection == kSelAutomatic ? m_pszAutomaticText : m_pszMoreColorsText;
        const int oldMode = SetBkMode(hdc, TRANSPARENT);
        const COLORREF oldColor = SetTextColor(hdc, text);
        HGDIOBJ oldFont = SelectObject(hdc, m_hPopupFont ? static_cast<HGDIOBJ>(m_hPopupFont)
                                                         : GetStockObject(DEFAULT_GUI_FONT));
        DrawTextW(hdc, label, -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        SelectObject(hdc, oldFont);
        SetTextColor(hdc, oldColor);
        SetBkMode(hdc, oldMode);
    }
    else
    {
        FillRect(hdc, &rect, GetSysColorBrush(COLOR_BTNSHADOW));
        InflateRect(&rect, -1, -1);
        FillSolid(hdc, rect, g_PickerColors[selection].color);
    }

    if (usePalette)
        SelectPalette(hdc, oldPalette, FALSE);
}

void CColorButton::OnPopupKey(UINT key)
{
    int step = 0;
    switch (key)
    {
    case VK_RETURN:
    case VK_SPACE:
        if (m_CurrentSel == kSelNone)
        {
            m_PickerColor = m_Color;
            m_PopupOk = FALSE;
        }
        else
            m_PopupOk = TRUE;
        ReleaseCapture();
        return;
    case VK_ESCAPE:
        m_PickerColor = m_Color;
        ReleaseCapture();
        m_PopupOk = FALSE;
        return;
    case VK_LEFT:
        step = -1;
        break;
    case VK_RIGHT:
        step = 1;
        break;
    case VK_UP:
        step = -m_Columns;
        break;
    case VK_DOWN:
        step = m_Columns;
        break;
    default:
        return;
    }
    SetPopupSelection(
        StepPopupSelection(m_CurrentSel, step, m_ColorCount, HasDefaultText(), HasCustomText()));
}

void CColorButton::PaintPopup()
{
    PAINTSTRUCT ps;
    HDC hdc = m_Popup.BeginPaint(&ps);
    if (!hdc)
        return;
    RECT client;
    m_Popup.GetClientRect(&client);
    if (m_FlatMenus)
        FrameRect(hdc, &client, GetSysColorBrush(COLOR_GRAYTEXT));
    else
        DrawEdge(hdc, &client, EDGE_RAISED, BF_RECT);
    if (HasDefaultText())
        DrawPopupCell(hdc, kSelAutomatic);
    for (int i = 0; i < m_ColorCount; ++i)
        DrawPopupCell(hdc, i);
    if (HasCustomText())
        DrawPopupCell(hdc, kSelMoreColors);
    m_Popup.EndPaint(&ps);
}

void CColorButton::DrawButton(const DRAWITEMSTRUCT& item)
{
    HDC hdc = item.hDC;
    RECT rect = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;

    UINT frame = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
    if (selected)
        frame |= DFCS_PUSHED;
    if (disabled)
        frame |= DFCS_INACTIVE;
    DrawFrameControl(hdc, &rect, DFC_BUTTON, frame);

    if (selected || m_PopupActive)
        OffsetRect(&rect, 1, 1);
    if ((item.itemState & ODS_FOCUS) || m_PopupActive)
    {
        RECT focus = rect;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(hdc, &focus);
    }

    const int cxEdge = GetSystemMetrics(SM_CXEDGE);
    const int cyEdge = GetSystemMetrics(SM_CYEDGE);
    InflateRect(&rect, -cxEdge, -cyEdge);

    const int arrowRight = rect.right - cxEdge / 2;
    const int middle = (rect.top + rect.bottom) / 2;
    const RECT arrow = {arrowRight - 4, middle - 1, arrowRight, middle + 1};
    DrawDropArrow(hdc, arrow, disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));

    rect.right = arrowRight - 4 - cxEdge / 2;
    DrawEdge(hdc, &rect, EDGE_ETCHED, BF_RIGHT);
    rect.right -= 2 * cxEdge + 1;

    if (!disabled)
    {
        FillSolid(hdc, rect, m_Color == kAutomaticColor ? m_AutomaticColor : m_Color);
        FrameRect(hdc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
}
