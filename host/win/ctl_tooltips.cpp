// The "tooltips_class32" class: keeps the tools its owner adds. The host never
// shows a tip; the script finds a tool by its text (acHostToolTipTools).
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "win/ctl_control.h"
#include "win/system_controls.h"

namespace ctl
{
namespace
{

struct Tool
{
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{0, 0, 0, 0};
    HINSTANCE hinst = nullptr;
    bool callback = false; // LPSTR_TEXTCALLBACKW: the text is asked when needed
    std::wstring text;
    LPARAM lParam = 0;
};

struct ToolTipState
{
    // The script lists tools from its own thread; the owner changes them.
    std::mutex mutex;
    std::vector<Tool> tools;
    bool active = true;
    int maxTipWidth = -1;
};

StateStore<ToolTipState> g_ToolTips;

bool ValidInfo(const TOOLINFOW* info)
{
    return info && info->cbSize >= TTTOOLINFOW_V1_SIZE;
}

bool HasLParam(const TOOLINFOW* info)
{
    return info->cbSize >= offsetof(TOOLINFOW, lParam) + sizeof(LPARAM);
}

std::vector<Tool>::iterator Find(ToolTipState& s, const TOOLINFOW* info)
{
    return std::find_if(s.tools.begin(), s.tools.end(),
                        [&](const Tool& t) { return t.hwnd == info->hwnd && t.id == info->uId; });
}

void SetText(Tool& tool, const TOOLINFOW* info)
{
    tool.callback = info->lpszText == LPSTR_TEXTCALLBACKW;
    tool.text.clear();
    if (tool.callback || !info->lpszText)
        return;
    // A small integer names a string resource; tips are never shown here, so
    // such a tool keeps no text.
    if (reinterpret_cast<ULONG_PTR>(info->lpszText) < 0x10000)
        return;
    tool.text = info->lpszText;
}

// Fills a caller's TOOLINFOW; the text is copied into the caller's buffer
// when it gave one (at most 80 characters, as the control promises).
void FillInfo(const Tool& tool, TOOLINFOW* info)
{
    info->uFlags = tool.flags;
    info->hwnd = tool.hwnd;
    info->uId = tool.id;
    info->rect = tool.rect;
    info->hinst = tool.hinst;
    if (HasLParam(info))
        info->lParam = tool.lParam;
    if (tool.callback)
        info->lpszText = LPSTR_TEXTCALLBACKW;
    else if (info->lpszText && info->lpszText != LPSTR_TEXTCALLBACKW)
    {
        size_t count = std::min<size_t>(tool.text.size(), 79);
        std::copy_n(tool.text.c_str(), count, info->lpszText);
        info->lpszText[count] = L'\0';
    }
}

// A tool that is a window covers that window's client area.
RECT ToolRect(const Tool& tool, HWND owner)
{
    if (!(tool.flags & TTF_IDISHWND))
        return tool.rect;
    HWND window = reinterpret_cast<HWND>(tool.id);
    RECT rc{0, 0, 0, 0};
    if (!IsWindow(window))
        return rc;
    GetClientRect(window, &rc);
    MapWindowPoints(window, owner, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

} // namespace

LRESULT CALLBACK ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY)
    {
        g_ToolTips.Erase(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    std::shared_ptr<ToolTipState> held = g_ToolTips.Get(hwnd);
    ToolTipState& s = *held;
    TOOLINFOW* info = reinterpret_cast<TOOLINFOW*>(lParam);
    std::unique_lock<std::mutex> lock(s.mutex);

    switch (message)
    {
    case TTM_ADDTOOLW:
    {
        if (!ValidInfo(info))
            return FALSE;
        Tool tool;
        tool.flags = info->uFlags;
        tool.hwnd = info->hwnd;
        tool.id = info->uId;
        tool.rect = info->rect;
        tool.hinst = info->hinst;
        if (HasLParam(info))
            tool.lParam = info->lParam;
        SetText(tool, info);
        auto it = Find(s, info);
        if (it != s.tools.end())
            *it = std::move(tool);
        else
            s.tools.push_back(std::move(tool));
        return TRUE;
    }
    case TTM_DELTOOLW:
        if (ValidInfo(info))
        {
            auto it = Find(s, info);
            if (it != s.tools.end())
                s.tools.erase(it);
        }
        return 0;
    case TTM_NEWTOOLRECTW:
        if (ValidInfo(info))
        {
            auto it = Find(s, info);
            if (it != s.tools.end())
                it->rect = info->rect;
        }
        return 0;
    case TTM_GETTOOLINFOW:
    {
        if (!ValidInfo(info))
            return FALSE;
        auto it = Find(s, info);
        if (it == s.tools.end())
            return FALSE;
        FillInfo(*it, info);
        return TRUE;
    }
    case TTM_SETTOOLINFOW:
    {
        if (!ValidInfo(info))
            return 0;
        auto it = Find(s, info);
        if (it != s.tools.end())
        {
            it->flags = info->uFlags;
            it->rect = info->rect;
            it->hinst = info->hinst;
            if (HasLParam(info))
                it->lParam = info->lParam;
            SetText(*it, info);
        }
        return 0;
    }
    case TTM_UPDATETIPTEXTW:
        if (ValidInfo(info))
        {
            auto it = Find(s, info);
            if (it != s.tools.end())
                SetText(*it, info);
        }
        return 0;
    case TTM_GETTEXTW:
        if (ValidInfo(info))
        {
            auto it = Find(s, info);
            if (it != s.tools.end() && info->lpszText)
            {
                size_t room = wParam ? static_cast<size_t>(wParam) : 80;
                size_t count = std::min(it->text.size(), room - 1);
                std::copy_n(it->text.c_str(), count, info->lpszText);
                info->lpszText[count] = L'\0';
            }
        }
        return 0;
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(s.tools.size());
    case TTM_ENUMTOOLSW:
        if (wParam >= s.tools.size() || !ValidInfo(info))
            return FALSE;
        FillInfo(s.tools[wParam], info);
        return TRUE;
    case TTM_RELAYEVENT:
    case TTM_POP:
    case TTM_UPDATE:
    case TTM_SETDELAYTIME:
    case TTM_TRACKACTIVATE:
    case TTM_TRACKPOSITION:
        return 0;
    case TTM_ACTIVATE:
        s.active = wParam != 0;
        return 0;
    case TTM_SETMAXTIPWIDTH:
    {
        int old = s.maxTipWidth;
        s.maxTipWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return s.maxTipWidth;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    default:
        lock.unlock();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace ctl

std::vector<std::pair<std::wstring, RECT>> acHostToolTipTools(HWND owner)
{
    std::vector<ctl::Tool> tools;
    ctl::g_ToolTips.ForEach(
        [&](HWND, ctl::ToolTipState& s)
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            for (const ctl::Tool& tool : s.tools)
                if (tool.hwnd == owner)
                    tools.push_back(tool);
        });
    std::vector<std::pair<std::wstring, RECT>> result;
    for (const ctl::Tool& tool : tools)
        if (!tool.callback)
            result.emplace_back(tool.text, ctl::ToolRect(tool, owner));
    return result;
}
