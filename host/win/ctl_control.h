// What the system's control classes share: their per-window state, the
// notifications to the parent and the colour messages that ask the parent
// for a brush. Host-side only (C++17).
#pragma once
#include <memory>
#include <mutex>
#include <unordered_map>

#include "win/windows.h"

namespace ctl
{

// Per-window state of one control class. A window procedure may be re-entered
// (a notification to the parent can destroy the control), so callers hold the
// state through a shared pointer for the whole message.
template <class State> class StateStore
{
public:
    // The state of `hwnd`, made on first use.
    std::shared_ptr<State> Get(HWND hwnd)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::shared_ptr<State>& s = m_States[hwnd];
        if (!s)
            s = std::make_shared<State>();
        return s;
    }
    void Erase(HWND hwnd)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_States.erase(hwnd);
    }
    // Visits every state (under the store's lock).
    template <class F> void ForEach(F f)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (auto& entry : m_States)
            f(entry.first, *entry.second);
    }

private:
    std::mutex m_Mutex;
    std::unordered_map<HWND, std::shared_ptr<State>> m_States;
};

inline DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}

inline POINT PointOf(LPARAM lParam)
{
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

inline bool Inside(const RECT& rc, POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// WM_COMMAND with a notification code to the parent, as every control sends it.
inline void NotifyParent(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

// Asks the parent for the background brush with one of the WM_CTLCOLOR*
// messages. The DC is prepared with the system colours first, so a parent
// that changes nothing gets the system's look; a parent that answers no brush
// gets `fallback`.
inline HBRUSH ColorFromParent(HWND hwnd, HDC dc, UINT message, int textColor, int backColor)
{
    SetTextColor(dc, GetSysColor(textColor));
    SetBkColor(dc, GetSysColor(backColor));
    SetBkMode(dc, OPAQUE);
    HWND parent = GetParent(hwnd);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(hwnd)));
    if (!brush)
        brush = GetSysColorBrush(backColor);
    return brush;
}

// The font a control draws with: the one given by WM_SETFONT, else the GUI font.
inline HFONT FontOrDefault(HFONT font)
{
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Runs a paint for WM_PAINT (into wParam's DC when one is given) and
// WM_PRINTCLIENT (always into wParam's DC).
template <class F> void PaintWith(HWND hwnd, UINT message, WPARAM wParam, F paint)
{
    HDC given = reinterpret_cast<HDC>(wParam);
    if (given)
    {
        paint(given);
        if (message == WM_PAINT)
            ValidateRect(hwnd, nullptr);
        return;
    }
    if (message != WM_PAINT)
        return;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
        paint(dc);
    EndPaint(hwnd, &ps);
}

// The window procedures of the classes acHostRegisterSystemClasses registers.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace ctl
