// Host-side view of the Windows stand-in: window records, recorded message
// boxes, live GDI objects, module resources. Host-side only (C++17).
#pragma once
#include <string>
#include <vector>

#include "win/windows.h"

// A window of the stand-in. The window layer keeps one record per handle.
struct HWND__
{
    std::wstring className;
    std::wstring text;
    RECT rect{0, 0, 0, 0};
    bool visible = false;
    HWND parent = nullptr;
};

// The host's main window (created on first use) and the desktop window.
HWND acHostMainWindow();
// A new top-level window record (the help window, for example).
HWND acHostCreateWindow(const std::wstring& className, const std::wstring& text, RECT rect);
// The most recently created window of a class; NULL when there is none.
HWND acHostFindWindow(const std::wstring& className);
// Size of the desktop (1920 by 1080 unless set).
void acHostSetDesktopSize(LONG width, LONG height);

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
