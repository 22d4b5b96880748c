// Host-side view of the Windows stand-in: window records, the host API that
// tests and the host program drive the window layer with, recorded message
// boxes, live GDI objects, module resources. Host-side only (C++17).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win/windows.h"

struct WindowClassRecord;
struct ThreadQueue;
struct DialogRecord;
struct _cairo_surface;

// A window of the stand-in: one record per handle, never freed, so that a
// stale handle is recognised as destroyed instead of reaching freed memory.
// The fields belong to the window layer and are guarded by its lock; host code
// reads them only where no other thread can change them.
struct HWND__
{
    std::wstring className;
    std::wstring text;
    RECT rect{0, 0, 0,
              0}; // window rectangle in the parent's client coordinates (screen for top-level)
    bool visible = false; // WS_VISIBLE of this window alone
    HWND parent = nullptr;

    WindowClassRecord* wndClass = nullptr;
    ThreadQueue* thread = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children; // z-order, topmost first
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    std::vector<unsigned char> extra;
    std::map<std::wstring, HANDLE> props;
    HFONT font = nullptr;
    HICON icons[2] = {nullptr, nullptr};
    RECT client{0, 0, 0, 0}; // client rectangle in window coordinates (non-client insets)
    bool live = false;       // between creation and WM_NCDESTROY
    bool destroying = false;
    // Painting: the update rectangle in client coordinates.
    RECT update{0, 0, 0, 0};
    bool needsPaint = false;
    bool needsErase = false;
    bool needsFrame = false;
    _cairo_surface* surface = nullptr; // top-level windows only
    DialogRecord* dialog = nullptr;
};

// The host's main window (created on first use) and the desktop window.
HWND acHostMainWindow();
// A new top-level window record that belongs to no thread's messages (the help
// window, for example): it has a class name, a text and a rectangle only.
HWND acHostCreateWindow(const std::wstring& className, const std::wstring& text, RECT rect);
// The most recently created live window of a class; NULL when there is none.
HWND acHostFindWindow(const std::wstring& className);
// Size of the desktop (1920 by 1080 unless set).
void acHostSetDesktopSize(LONG width, LONG height);

// Runs the calling thread's messages (sent, posted, paints, due timers) until
// none is left, dispatching them as a message loop would (dialog messages
// through their dialog manager).
void acHostPumpUntilIdle();
// The cursor position in screen coordinates, as a mouse move would leave it,
// without any message.
void acHostSetCursorPos(POINT screen);
// Mouse input as the system makes it: WM_SETCURSOR and the mouse message (in
// client coordinates, with hit testing, capture and double clicks) posted to
// the window under the cursor at `screen` (or to the capture window).
// `message` is WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN or
// WM_RBUTTONUP. Moves the cursor there first.
void acHostMouseInput(UINT message, POINT screen);
// A click at `screen`: move, left button down, left button up.
void acHostClick(POINT screen);
// Key down and key up of a virtual key, posted to the focus window of the
// calling thread (or to its capture window).
void acHostKeyInput(UINT vk, bool down);
// WM_CHAR to the focus window of the calling thread.
void acHostCharInput(wchar_t c);

// The child windows of a window in z-order, depth first (a dialog's controls).
std::vector<HWND> acHostControlsOf(HWND hwnd);
// The pixels of a window as painted, after its pending paints: the client area
// or the whole window (frame and caption drawn), written as PNG.
bool acHostSnapWindow(HWND hwnd, const std::string& path, bool wholeWindow);
// The window's top-level surface (ARGB32, premultiplied) after pending paints,
// with a reference for the caller (cairo_surface_destroy), or null.
_cairo_surface* acHostWindowSurface(HWND hwnd);

// The modal dialogs open on the calling thread, innermost last.
std::vector<HWND> acHostModalDialogs();
// A handler that sees each script line first while `hwnd` is the active
// script window: 1 handled, 0 not mine, -1 failed (the handler has said why).
void acHostSetScriptLineHandler(HWND hwnd, std::function<int(const std::wstring&)> handler);
// Dialog script: while on, a thread idle in GetMessage or a modal loop with a
// modal dialog or a capture window up takes the next host script line. Turned
// on by the host program.
void acHostEnableDialogScript(bool on);
// Runs one script line against the innermost modal dialog or capture window of
// the calling thread: 1 handled, -1 failed (message written, the rest of the
// script dropped and the dialogs cancelled).
int acHostRunDialogScriptLine(const std::wstring& line);
// True once a dialog script line failed (the host program then exits non-zero).
bool acHostDialogScriptFailed();
// Clears the failure (tests).
void acHostResetDialogScript();

struct HostMessageBox
{
    std::wstring caption;
    std::wstring text;
    UINT type;
    HWND owner;
};
// The message boxes shown since the last call (oldest first), then forgets them.
std::vector<HostMessageBox> acHostTakeMessageBoxes();

// What the shell and HTML Help were asked to open since the last call.
std::vector<std::wstring> acHostTakeOpenedDocuments();

// Number of GDI objects created and not yet deleted.
int acHostLiveGdiObjects();

// One resource of a module file: its type, id and bytes. A resource of a named
// type ("PNG_DATA") has type 0 and the name in typeName.
struct HostResource
{
    unsigned type;
    unsigned id;
    std::vector<unsigned char> data;
    std::wstring typeName = std::wstring();
};
// The resources stored in a module file (empty when it has none or cannot be read).
std::vector<HostResource> acHostReadModuleResources(const std::string& path);
