// A parent window that records what its controls send it (commands,
// custom-draw stages, colour requests, owner-draw requests) and answers
// through hooks a test sets, plus pixel helpers for painted controls.
#pragma once
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "win/host_windows.h"
#include "win/system_controls.h"
#include "win/windows.h"

namespace ctltest
{

struct Command
{
    WORD id;
    WORD code;
    HWND from;
};

struct CustomDrawCall
{
    HWND from;
    DWORD stage;
    UINT itemState;
    RECT rc;
    bool hasDc;
};

struct ColorCall
{
    UINT message;
    HWND from;
};

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class ControlsTest : public ::testing::Test
{
protected:
    // The parent's client area lies at this screen position (a pop-up has no frame).
    static constexpr int kParentX = 100;
    static constexpr int kParentY = 80;

    void SetUp() override
    {
        static const bool registered = []
        {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ParentProc;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
            wc.lpszClassName = L"CtlTestParent";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_Parent = CreateWindowExW(0, L"CtlTestParent", L"", WS_POPUP | WS_VISIBLE, kParentX,
                                   kParentY, 360, 240, nullptr, nullptr, nullptr, this);
        ASSERT_NE(m_Parent, nullptr);
        acHostPumpUntilIdle();
    }

    void TearDown() override
    {
        if (IsWindow(m_Parent))
            DestroyWindow(m_Parent);
        for (HBRUSH b : m_Brushes)
            DeleteObject(b);
        acHostPumpUntilIdle();
    }

    HWND Child(LPCWSTR className, LPCWSTR text, DWORD style, RECT r, int id)
    {
        HWND h =
            CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, m_Parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    }

    HBRUSH Brush(COLORREF c)
    {
        m_Brushes.push_back(CreateSolidBrush(c));
        return m_Brushes.back();
    }

    // A point of a control's client area in screen coordinates.
    static POINT ScreenOf(HWND control, int x, int y)
    {
        POINT pt{x, y};
        ClientToScreen(control, &pt);
        return pt;
    }

    std::vector<Command> CommandsFrom(HWND from, WORD code) const
    {
        std::vector<Command> out;
        for (const Command& c : m_Commands)
            if (c.from == from && c.code == code)
                out.push_back(c);
        return out;
    }

    std::vector<DWORD> StagesFrom(HWND from) const
    {
        std::vector<DWORD> out;
        for (const CustomDrawCall& c : m_CustomDraws)
            if (c.from == from)
                out.push_back(c.stage);
        return out;
    }

    void ClearRecords()
    {
        m_Commands.clear();
        m_CustomDraws.clear();
        m_ColorCalls.clear();
        m_DrawItems.clear();
    }

    HWND m_Parent = nullptr;
    std::vector<Command> m_Commands;
    std::vector<CustomDrawCall> m_CustomDraws;
    std::vector<ColorCall> m_ColorCalls;
    std::vector<DRAWITEMSTRUCT> m_DrawItems;
    // Answers of the parent; unset hooks give the default handling.
    std::function<LRESULT(NMCUSTOMDRAW*)> m_OnCustomDraw;
    std::function<HBRUSH(UINT message, HDC dc, HWND control)> m_OnColor;
    std::function<void(const DRAWITEMSTRUCT*)> m_OnDrawItem;
    std::function<void(const Command&)> m_OnCommand;

private:
    static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE)
        {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        }
        auto* self = reinterpret_cast<ControlsTest*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message)
        {
        case WM_COMMAND:
            self->m_Commands.push_back(
                {LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
            if (self->m_OnCommand)
                self->m_OnCommand(self->m_Commands.back());
            return 0;
        case WM_NOTIFY:
        {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (hdr->code != NM_CUSTOMDRAW)
                return 0;
            auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
            self->m_CustomDraws.push_back(
                {hdr->hwndFrom, cd->dwDrawStage, cd->uItemState, cd->rc, cd->hdc != nullptr});
            return self->m_OnCustomDraw ? self->m_OnCustomDraw(cd) : CDRF_DODEFAULT;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            self->m_ColorCalls.push_back({message, reinterpret_cast<HWND>(lParam)});
            if (self->m_OnColor)
            {
                HBRUSH b = self->m_OnColor(message, reinterpret_cast<HDC>(wParam),
                                           reinterpret_cast<HWND>(lParam));
                if (b)
                    return reinterpret_cast<LRESULT>(b);
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_DRAWITEM:
        {
            auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            self->m_DrawItems.push_back(*dis);
            if (self->m_OnDrawItem)
                self->m_OnDrawItem(dis);
            return TRUE;
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    std::vector<HBRUSH> m_Brushes;
};

// A control painted into a bitmap through WM_PRINTCLIENT, after the bitmap
// was filled with `sentinel`, so pixels a paint left alone are recognisable.
class Printed
{
public:
    Printed(HWND control, COLORREF sentinel = RGB(255, 0, 255))
    {
        GetClientRect(control, &m_Rect);
        m_Dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = m_Rect.right;
        info.bmiHeader.biHeight = -m_Rect.bottom;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_Bitmap = CreateDIBSection(m_Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_Old = SelectObject(m_Dc, m_Bitmap);
        HBRUSH fill = CreateSolidBrush(sentinel);
        FillRect(m_Dc, &m_Rect, fill);
        DeleteObject(fill);
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(m_Dc), PRF_CLIENT);
    }
    ~Printed()
    {
        SelectObject(m_Dc, m_Old);
        DeleteObject(m_Bitmap);
        DeleteDC(m_Dc);
    }
    Printed(const Printed&) = delete;
    Printed& operator=(const Printed&) = delete;

    COLORREF At(int x, int y) const { return GetPixel(m_Dc, x, y) & 0xFFFFFF; }
    int Width() const { return m_Rect.right; }
    int Height() const { return m_Rect.bottom; }
    int Count(COLORREF c, RECT area) const
    {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += At(x, y) == c;
        return n;
    }
    int Count(COLORREF c) const { return Count(c, m_Rect); }
    // Pixels within `tolerance` of `c` in every channel (anti-aliased text).
    int CountNear(COLORREF c, int tolerance) const
    {
        int n = 0;
        for (int y = 0; y < m_Rect.bottom; ++y)
            for (int x = 0; x < m_Rect.right; ++x)
            {
                COLORREF p = At(x, y);
                n += std::abs(GetRValue(p) - GetRValue(c)) <= tolerance &&
                     std::abs(GetGValue(p) - GetGValue(c)) <= tolerance &&
                     std::abs(GetBValue(p) - GetBValue(c)) <= tolerance;
            }
        return n;
    }
    // The box around every pixel that is not `background`; empty when none.
    RECT Bounds(COLORREF background) const
    {
        RECT b{m_Rect.right, m_Rect.bottom, 0, 0};
        for (int y = 0; y < m_Rect.bottom; ++y)
            for (int x = 0; x < m_Rect.right; ++x)
                if (At(x, y) != background)
                {
                    b.left = std::min<LONG>(b.left, x);
                    b.top = std::min<LONG>(b.top, y);
                    b.right = std::max<LONG>(b.right, x + 1);
                    b.bottom = std::max<LONG>(b.bottom, y + 1);
                }
        return b;
    }

private:
    RECT m_Rect{0, 0, 0, 0};
    HDC m_Dc = nullptr;
    HBITMAP m_Bitmap = nullptr;
    HGDIOBJ m_Old = nullptr;
};

} // namespace ctltest
