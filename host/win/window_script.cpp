// Script lines while a dialog or a popup with the mouse capture is up: the
// thread takes the next line whenever its loop is idle and turns it into the
// input a person would give (a click on a control, keys, cursor moves), waits
// for workers, or takes a picture. A line that names nothing fails with one
// message, drops the rest of the script and cancels the open dialogs.
//
// The lines come at a person's pace: a timer of the thread that ticks within
// a moment has ticked once after a line before the next line is taken, and
// WAIT and SNAP let the threads that watch the cursor look again and take
// what they posted before they end.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <map>
#include <sstream>
#include <thread>

#include "rx/command_line.h"
#include "rx/host_script.h"
#include "rx/host_text.h"
#include "win/system_controls.h"
#include "win/window_internal.h"

using namespace winlayer;

namespace
{
const UINT kBmGetCheck = 0x00F0;
const UINT kEmSetSel = 0x00B1;

std::atomic<bool> g_ScriptOn{false};
std::atomic<bool> g_Failed{false};
std::mutex g_ScriptMutex;
std::map<HWND, std::function<int(const std::wstring&)>> g_Handlers;
std::map<HWND, std::vector<int>> g_Baselines;
std::map<HWND, int> g_CancelRequests;
// The threads there were when the script was switched on: the host's own.
std::vector<int> g_HostThreads;
thread_local bool t_InLine = false;

// A person's moment between two actions: timers with this period or a
// shorter one tick between two lines.
const std::chrono::milliseconds kPace(500);
// How long WAIT and SNAP give a thread to look at the cursor again.
const std::chrono::seconds kPollerPatience(2);

void Say(const std::wstring& text)
{
    acHostEndCommandLine();
    acHostWriteCommandLine(text + L"\n");
}

std::wstring Trim(const std::wstring& s)
{
    const auto first = s.find_first_not_of(L" \t\r");
    if (first == std::wstring::npos)
        return std::wstring();
    return s.substr(first, s.find_last_not_of(L" \t\r") - first + 1);
}

std::wstring Upper(std::wstring s)
{
    for (auto& c : s)
        c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

std::wstring WindowText(HWND w)
{
    wchar_t buffer[512] = {};
    GetWindowTextW(w, buffer, 512);
    return buffer;
}

// The caption as a person reads it: without the '&' of mnemonics.
std::wstring Caption(HWND w)
{
    std::wstring out;
    const std::wstring text = WindowText(w);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == L'&')
        {
            if (i + 1 < text.size() && text[i + 1] == L'&')
                out += L'&', ++i;
            continue;
        }
        out += text[i];
    }
    return Trim(out);
}

std::vector<int> Tasks()
{
    std::vector<int> out;
    if (DIR* d = opendir("/proc/self/task"))
    {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                out.push_back(std::atoi(e->d_name));
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool Usable(HWND w)
{
    return IsWindowVisible(w) && IsWindowEnabled(w);
}

// The window the script talks to: a popup with the capture, else the
// innermost modal dialog of the thread.
HWND ScriptTarget(ThreadQueue* q)
{
    Guard lock(Lock());
    if (IsLive(q->capture))
        return q->capture;
    for (auto it = q->modalDialogs.rbegin(); it != q->modalDialogs.rend(); ++it)
        if (IsLive(*it))
            return *it;
    return nullptr;
}

HWND FindControl(HWND target, const std::wstring& name, bool usableOnly)
{
    const bool byId = name.size() > 1 && name[0] == L'#';
    const int id = byId ? std::atoi(acHostToUtf8(name.substr(1)).c_str()) : 0;
    for (HWND c : acHostControlsOf(target))
    {
        if (usableOnly && !Usable(c))
            continue;
        if (byId ? GetDlgCtrlID(c) == id : Upper(Caption(c)) == Upper(name))
            return c;
    }
    return nullptr;
}

std::wstring ControlList(HWND target)
{
    std::wstring out;
    for (HWND c : acHostControlsOf(target))
    {
        if (!Usable(c))
            continue;
        if (!out.empty())
            out += L", ";
        const std::wstring caption = Caption(c);
        out += L"#" + std::to_wstring(GetDlgCtrlID(c));
        if (!caption.empty())
            out += L" \"" + caption + L"\"";
    }
    return out.empty() ? L"(none)" : out;
}

// The clicks a mouse makes at `pt` in the client area of `ctl`.
void PostClickAt(HWND ctl, POINT pt)
{
    POINT screen = pt;
    ClientToScreen(ctl, &screen);
    acHostSetCursorPos(screen);
    const LPARAM at = MAKELPARAM(pt.x, pt.y);
    for (UINT m : {static_cast<UINT>(WM_MOUSEMOVE), static_cast<UINT>(WM_LBUTTONDOWN),
                   static_cast<UINT>(WM_LBUTTONUP)})
    {
        SendMessageW(ctl, WM_SETCURSOR, reinterpret_cast<WPARAM>(ctl), MAKELPARAM(HTCLIENT, m));
        SetKeyDown(VK_LBUTTON, m == WM_LBUTTONDOWN);
        PostMessageW(ctl, m, m == WM_LBUTTONDOWN ? MK_LBUTTON : 0, at);
    }
}

void PostClick(HWND ctl)
{
    RECT r{};
    GetClientRect(ctl, &r);
    PostClickAt(ctl, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

void Key(UINT vk)
{
    acHostKeyInput(vk, true);
    acHostKeyInput(vk, false);
}

HWND DialogOfTarget(HWND target)
{
    HWND root = GetAncestor(target, GA_ROOT);
    return root ? root : target;
}

void Cancel(HWND target)
{
    ThreadQueue* q = CurrentQueue();
    bool capture = false;
    {
        Guard lock(Lock());
        capture = q->capture == target;
    }
    if (capture)
    {
        Key(VK_ESCAPE);
        int tries = 0;
        {
            std::lock_guard<std::mutex> lock(g_ScriptMutex);
            tries = ++g_CancelRequests[target];
        }
        if (tries > 1)
            ReleaseCapture();
        return;
    }
    int tries = 0;
    {
        std::lock_guard<std::mutex> lock(g_ScriptMutex);
        tries = ++g_CancelRequests[target];
    }
    if (tries == 1)
        PostMessageW(target, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0),
                     reinterpret_cast<LPARAM>(GetDlgItem(target, IDCANCEL)));
    else
        EndDialog(target, IDCANCEL); // the dialog ignored its cancel
}

int Fail(const std::wstring& text)
{
    Say(text);
    g_Failed = true;
    acHostClearScript();
    return -1;
}

bool Ended(HWND target)
{
    if (!IsWindow(target))
        return true;
    Guard lock(Lock());
    return !IsLive(target) || (target->dialog && target->dialog->ended);
}

// Takes what is queued for the thread as the dialog's loop would. False when
// there was nothing; `over` tells that the dialog ended or the thread quits.
bool Pump(HWND target, bool* over)
{
    MSG msg;
    bool any = false;
    *over = false;
    while (IsWindow(target) && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        any = true;
        if (msg.message == WM_QUIT)
        {
            PostQuitMessage(static_cast<int>(msg.wParam));
            *over = true;
            return true;
        }
        if (!IsDialogMessageW(target, &msg))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (Ended(target))
            break;
    }
    *over = *over || Ended(target);
    return any;
}

// Lets every thread that watches the cursor (a dialog keeps its hover state
// so) look at it twice from now, then takes what they posted: whatever their
// last look changed is then on the dialog. The threads are those that looked
// before and those the host did not have when the script began; one that
// does not look within kPollerPatience is not waited for.
void SettleCursorWatchers(HWND target)
{
    const int self = static_cast<int>(gettid());
    const std::map<int, unsigned long> before = CursorReads();
    std::vector<int> hostThreads;
    {
        std::lock_guard<std::mutex> lock(g_ScriptMutex);
        hostThreads = g_HostThreads;
    }
    const auto deadline = std::chrono::steady_clock::now() + kPollerPatience;
    for (;;)
    {
        bool over = false;
        const bool any = Pump(target, &over);
        if (over)
            return;
        const std::map<int, unsigned long> now = CursorReads();
        bool waiting = false;
        for (int t : Tasks())
        {
            if (t == self)
                continue;
            const auto was = before.find(t);
            if (was == before.end() &&
                std::binary_search(hostThreads.begin(), hostThreads.end(), t))
                continue;
            const unsigned long from = was == before.end() ? 0 : was->second;
            const auto is = now.find(t);
            if (is == now.end() || is->second < from + 2)
                waiting = true;
        }
        if (!waiting || std::chrono::steady_clock::now() > deadline)
            break;
        if (!any)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool over = false;
    while (Pump(target, &over) && !over)
    {
    }
}

bool Wait(HWND target, const std::vector<int>& baseline)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        bool over = false;
        const bool any = Pump(target, &over);
        if (over)
            return true;
        const std::vector<int> now = Tasks();
        bool extra = false;
        for (int t : now)
            if (!std::binary_search(baseline.begin(), baseline.end(), t))
                extra = true;
        if (!extra && !any)
            return true;
        if (std::chrono::steady_clock::now() - start > std::chrono::minutes(5))
            return false;
        if (!any)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// True when every timer of the thread that ticks within kPace has ticked
// since the last line, and a timer that never ticked has ticked once.
bool TimersHadTheirTurn(ThreadQueue* q)
{
    Guard lock(Lock());
    for (const TimerRecord& t : q->timers)
        if (std::chrono::milliseconds(t.elapse) <= kPace &&
            (t.taken == std::chrono::steady_clock::time_point{} || t.taken < q->scriptLineAt))
            return false;
    return true;
}

int RunLine(HWND target, const std::wstring& raw)
{
    const std::wstring line = Trim(raw);
    HWND dialog = DialogOfTarget(target);
    std::function<int(const std::wstring&)> handler;
    {
        std::lock_guard<std::mutex> lock(g_ScriptMutex);
        for (HWND w : {target, dialog})
        {
            auto it = g_Handlers.find(w);
            if (it != g_Handlers.end() && IsWindow(w))
            {
                handler = it->second;
                break;
            }
        }
    }
    if (handler)
    {
        const int r = handler(line);
        if (r < 0)
        {
            g_Failed = true;
            acHostClearScript();
            return -1;
        }
        if (r > 0)
            return 1;
    }
    const auto space = line.find_first_of(L" \t");
    const std::wstring word = Upper(line.substr(0, space));
    const std::wstring rest = space == std::wstring::npos ? L"" : Trim(line.substr(space));
    const std::wstring where = L"the dialog \"" + Caption(dialog) + L"\"";
    if (line.empty() || (word == L"ENTER" && rest.empty()))
    {
        Key(VK_RETURN);
        return 1;
    }
    if (word == L"ESC" && rest.empty())
    {
        Key(VK_ESCAPE);
        return 1;
    }
    if (word == L"KEY")
    {
        static const std::map<std::wstring, UINT> keys = {
            {L"LEFT", VK_LEFT},    {L"RIGHT", VK_RIGHT}, {L"UP", VK_UP},     {L"DOWN", VK_DOWN},
            {L"TAB", VK_TAB},      {L"SPACE", VK_SPACE}, {L"HOME", VK_HOME}, {L"END", VK_END},
            {L"ENTER", VK_RETURN}, {L"ESC", VK_ESCAPE}};
        auto it = keys.find(Upper(rest));
        if (it == keys.end())
            return Fail(L"Script line \"" + line + L"\": unknown key \"" + rest +
                        L"\" (LEFT RIGHT UP DOWN TAB SPACE HOME END ENTER ESC).");
        Key(it->second);
        return 1;
    }
    if (word == L"MOVE")
    {
        std::wistringstream in(rest);
        LONG x = 0, y = 0;
        if (!(in >> x >> y))
            return Fail(L"Script line \"" + line +
                        L"\": MOVE needs x and y in client coordinates of " + where + L".");
        POINT screen{x, y};
        ClientToScreen(dialog, &screen);
        acHostMouseInput(WM_MOUSEMOVE, screen);
        return 1;
    }
    if (word == L"WAIT" && rest.empty())
    {
        std::vector<int> baseline;
        {
            std::lock_guard<std::mutex> lock(g_ScriptMutex);
            baseline = g_Baselines[dialog];
        }
        if (!Wait(dialog, baseline))
            return Fail(L"Script line \"WAIT\": the workers of " + where +
                        L" did not end within five minutes.");
        SettleCursorWatchers(dialog);
        return 1;
    }
    if (word == L"SNAP")
    {
        std::wstring file = rest;
        bool whole = false;
        const auto last = rest.find_last_of(L" \t");
        if (last != std::wstring::npos && Upper(Trim(rest.substr(last))) == L"WINDOW")
        {
            file = Trim(rest.substr(0, last));
            whole = true;
        }
        if (file.empty())
            return Fail(L"Script line \"" + line + L"\": SNAP needs a file name.");
        SettleCursorWatchers(target);
        if (!IsWindow(target))
            return Fail(L"Script line \"" + line + L"\": " + where +
                        L" closed before the picture.");
        if (!acHostSnapWindow(target == dialog ? dialog : target, acHostToUtf8(file), whole))
            return Fail(L"Script line \"" + line + L"\": cannot write \"" + file + L"\".");
        return 1;
    }
    if ((word == L"CHECK" || word == L"UNCHECK") && !rest.empty())
    {
        HWND c = FindControl(target, rest, true);
        if (!c)
            return Fail(L"Script line \"" + line + L"\": no enabled, visible control \"" + rest +
                        L"\" in " + where + L"; its controls: " + ControlList(target) + L".");
        const bool checked = SendMessageW(c, kBmGetCheck, 0, 0) == 1;
        if (checked != (word == L"CHECK"))
            PostClick(c);
        return 1;
    }
    if (word == L"FOCUS" && !rest.empty())
    {
        HWND c = FindControl(target, rest, true);
        if (!c)
            return Fail(L"Script line \"" + line + L"\": no enabled, visible control \"" + rest +
                        L"\" in " + where + L"; its controls: " + ControlList(target) + L".");
        if (GetAncestor(c, GA_PARENT) == dialog)
            SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(c), TRUE);
        else
            SetFocus(c);
        return 1;
    }
    if (word == L"TYPE")
    {
        HWND focus = GetFocus();
        if (!focus)
            return Fail(L"Script line \"" + line + L"\": nothing in " + where + L" has the focus.");
        SendMessageW(focus, kEmSetSel, 0, -1);
        const std::wstring text =
            space == std::wstring::npos ? L"" : raw.substr(raw.find_first_of(L" \t") + 1);
        for (wchar_t c : text)
            PostMessageW(focus, WM_CHAR, static_cast<WPARAM>(c), 1);
        return 1;
    }
    if (word == L"PICK" && !rest.empty())
    {
        // A popup of colour cells names them in its tooltips; elsewhere PICK
        // is the start of a caption.
        const auto tools = acHostToolTipTools(target);
        if (!tools.empty())
        {
            std::wstring names;
            for (const auto& tool : tools)
            {
                if (Upper(Trim(tool.first)) == Upper(rest))
                {
                    const RECT& r = tool.second;
                    PostClickAt(target, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
                    return 1;
                }
                names += (names.empty() ? L"\"" : L", \"") + tool.first + L"\"";
            }
            return Fail(L"Script line \"" + line + L"\": no colour \"" + rest +
                        L"\" in the popup; its colours: " + names + L".");
        }
    }
    HWND c = FindControl(target, line, true);
    if (!c)
        return Fail(L"Script line \"" + line + L"\": no enabled, visible control \"" + line +
                    L"\" in " + where + L"; its controls: " + ControlList(target) + L".");
    PostClick(c);
    return 1;
}
} // namespace

namespace winlayer
{
bool DialogIdleScript(ThreadQueue* q)
{
    if (!g_ScriptOn || t_InLine)
        return false;
    HWND target = ScriptTarget(q);
    if (!target)
        return false;
    HWND dialog = DialogOfTarget(target);
    {
        std::lock_guard<std::mutex> lock(g_ScriptMutex);
        if (!g_Baselines.count(dialog))
            g_Baselines[dialog] = Tasks();
    }
    if (!g_Failed && !TimersHadTheirTurn(q))
        return false;
    t_InLine = true;
    std::wstring line;
    const bool failed = g_Failed;
    if (!failed && !acHostNextScriptLine(line))
    {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(g_ScriptMutex);
            first = !g_CancelRequests.count(target);
        }
        if (first)
            Say(L"The script ended while \"" + Caption(dialog) + L"\" was open; it is cancelled.");
        Cancel(target);
    }
    else if (failed || RunLine(target, line) < 0)
        Cancel(target);
    {
        Guard lock(Lock());
        q->scriptLineAt = std::chrono::steady_clock::now();
    }
    t_InLine = false;
    return true;
}
} // namespace winlayer

void acHostEnableDialogScript(bool on)
{
    if (on)
    {
        std::vector<int> threads = Tasks();
        std::lock_guard<std::mutex> lock(g_ScriptMutex);
        g_HostThreads = std::move(threads);
    }
    g_ScriptOn = on;
}

int acHostRunDialogScriptLine(const std::wstring& line)
{
    HWND target = ScriptTarget(CurrentQueue());
    if (!target)
        return Fail(L"Script line \"" + Trim(line) + L"\": no dialog is open.");
    HWND dialog = DialogOfTarget(target);
    {
        std::lock_guard<std::mutex> lock(g_ScriptMutex);
        if (!g_Baselines.count(dialog))
            g_Baselines[dialog] = Tasks();
    }
    const int r = RunLine(target, line);
    if (r < 0)
        Cancel(target);
    return r;
}

bool acHostDialogScriptFailed()
{
    return g_Failed;
}

void acHostResetDialogScript()
{
    g_Failed = false;
    std::lock_guard<std::mutex> lock(g_ScriptMutex);
    g_CancelRequests.clear();
    g_Baselines.clear();
}

void acHostSetScriptLineHandler(HWND hwnd, std::function<int(const std::wstring&)> handler)
{
    std::lock_guard<std::mutex> lock(g_ScriptMutex);
    if (handler)
        g_Handlers[hwnd] = std::move(handler);
    else
        g_Handlers.erase(hwnd);
}
