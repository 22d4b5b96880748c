// Shell execution and HTML Help: here they print what would be opened.
#include <sys/stat.h>

#include <mutex>

#include "rx/acrx.h"
#include "rx/host_text.h"
#include "win/host_windows.h"

namespace
{
std::mutex g_OpenedMutex;
std::vector<std::wstring> g_Opened;

void RecordOpen(const std::wstring& what, const std::wstring& document)
{
    acHostEndCommandLine();
    acHostWriteCommandLine(L"[" + what + L"] " + document + L"\n");
    std::lock_guard<std::mutex> lock(g_OpenedMutex);
    g_Opened.push_back(document);
}
} // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info)
{
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW) || !info->lpFile || !*info->lpFile)
        return FALSE;
    const std::wstring verb = info->lpVerb ? info->lpVerb : L"open";
    RecordOpen(L"shell " + verb, info->lpFile);
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(33));
    return TRUE;
}

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                        LPCWSTR lpDirectory, int nShowCmd)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = hwnd;
    info.lpVerb = lpOperation;
    info.lpFile = lpFile;
    info.lpParameters = lpParameters;
    info.lpDirectory = lpDirectory;
    info.nShow = nShowCmd;
    // Values above 32 mean success, as on Windows.
    return ShellExecuteExW(&info) ? info.hInstApp
                                  : reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(2));
}

HWND HtmlHelpW(HWND, LPCWSTR pszFile, UINT uCommand, DWORD_PTR)
{
    if (!pszFile || uCommand != HH_DISPLAY_TOPIC)
        return nullptr;
    const std::wstring target(pszFile);
    const std::wstring file = target.substr(0, target.find(L"::"));
    struct stat st;
    if (stat(acHostToUtf8(file).c_str(), &st) != 0)
        return nullptr;
    RecordOpen(L"help", target);
    RECT r{0, 0, 800, 600};
    HWND w = acHostCreateWindow(L"HH Parent", file, r);
    w->visible = true;
    return w;
}

std::vector<std::wstring> acHostTakeOpenedDocuments()
{
    std::lock_guard<std::mutex> lock(g_OpenedMutex);
    std::vector<std::wstring> opened;
    opened.swap(g_Opened);
    return opened;
}
