// Message boxes: written to the command line as one line "[caption] text" and
// answered at once with the first button, as a person pressing Enter would.
#include <mutex>

#include "rx/acrx.h"
#include "rx/host_text.h"
#include "win/host_windows.h"

namespace
{
std::mutex g_BoxMutex;
std::vector<HostMessageBox> g_Boxes;

std::wstring OneLine(std::wstring text)
{
    for (auto& c : text)
        if (c == L'\n' || c == L'\r')
            c = L' ';
    return text;
}
} // namespace

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    const std::wstring text = lpText ? lpText : L"";
    const std::wstring caption = lpCaption ? lpCaption : L"Error";
    acHostEndCommandLine();
    acHostWriteCommandLine(L"[" + OneLine(caption) + L"] " + OneLine(text) + L"\n");
    {
        std::lock_guard<std::mutex> lock(g_BoxMutex);
        g_Boxes.push_back(HostMessageBox{caption, text, uType, hWnd});
    }
    switch (uType & 0xF)
    {
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    const std::wstring text = acHostFromUtf8(lpText ? lpText : "");
    const std::wstring caption = acHostFromUtf8(lpCaption ? lpCaption : "Error");
    return MessageBoxW(hWnd, text.c_str(), lpCaption ? caption.c_str() : nullptr, uType);
}

std::vector<HostMessageBox> acHostTakeMessageBoxes()
{
    std::lock_guard<std::mutex> lock(g_BoxMutex);
    std::vector<HostMessageBox> boxes;
    boxes.swap(g_Boxes);
    return boxes;
}
