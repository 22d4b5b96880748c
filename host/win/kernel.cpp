// Kernel services: module file names, environment expansion, debugger output.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "rx/host_text.h"
#include "win/host_windows.h"

namespace
{
thread_local DWORD t_LastError = 0;

std::string ProgramPath()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

void* ProgramHandle()
{
    static void* handle = dlopen(nullptr, RTLD_NOW);
    return handle;
}

std::string ModulePath(HMODULE hModule)
{
    if (!hModule || hModule == static_cast<HMODULE>(ProgramHandle()))
        return ProgramPath();
    link_map* map = nullptr;
    if (dlinfo(hModule, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name)
        return std::string();
    char resolved[4096];
    return realpath(map->l_name, resolved) ? std::string(resolved) : std::string(map->l_name);
}

// Variable names are case-insensitive, as on Windows; an exact match wins.
const char* LookUp(const std::string& key)
{
    if (const char* exact = std::getenv(key.c_str()))
        return exact;
    const std::wstring wanted = acHostFromUtf8(key);
    for (char** e = environ; e && *e; ++e)
    {
        const char* eq = std::strchr(*e, '=');
        if (eq && acHostEqualNoCase(acHostFromUtf8(std::string(*e, static_cast<size_t>(eq - *e))),
                                    wanted))
            return eq + 1;
    }
    return nullptr;
}

std::wstring EnvironmentValue(const std::wstring& name, bool& found)
{
    const std::string key = acHostToUtf8(name);
    const char* value = LookUp(key);
    if (value && *value)
    {
        found = true;
        return acHostFromUtf8(value);
    }
    if (acHostEqualNoCase(name, L"APPDATA"))
    {
        // Without APPDATA the user's configuration folder plays its part.
        found = true;
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        if (xdg && *xdg)
            return acHostFromUtf8(xdg);
        const char* home = std::getenv("HOME");
        return acHostFromUtf8(std::string(home ? home : "") + "/.config");
    }
    found = false;
    return std::wstring();
}
} // namespace

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    const std::wstring path = acHostFromUtf8(ModulePath(hModule));
    if (path.empty() || !lpFilename || nSize == 0)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (path.size() + 1 > nSize)
    {
        path.copy(lpFilename, nSize - 1);
        lpFilename[nSize - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    path.copy(lpFilename, path.size());
    lpFilename[path.size()] = L'\0';
    return static_cast<DWORD>(path.size());
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName)
{
    if (!lpModuleName)
        return static_cast<HMODULE>(ProgramHandle());
    const std::string name = acHostToUtf8(lpModuleName);
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    // No reference is kept, as on Windows: the handle stays valid while the module is loaded.
    dlclose(handle);
    return static_cast<HMODULE>(handle);
}

DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize)
{
    if (!lpSrc)
        return 0;
    const std::wstring src(lpSrc);
    std::wstring out;
    size_t i = 0;
    while (i < src.size())
    {
        if (src[i] == L'%')
        {
            const size_t end = src.find(L'%', i + 1);
            if (end != std::wstring::npos && end > i + 1)
            {
                bool found = false;
                const std::wstring value = EnvironmentValue(src.substr(i + 1, end - i - 1), found);
                if (found)
                {
                    out += value;
                    i = end + 1;
                    continue;
                }
            }
        }
        out += src[i++];
    }
    const DWORD needed = static_cast<DWORD>(out.size() + 1);
    if (lpDst && nSize >= needed)
    {
        out.copy(lpDst, out.size());
        lpDst[out.size()] = L'\0';
    }
    return needed;
}

void OutputDebugStringA(LPCSTR text)
{
    const char* trace = std::getenv("TOLVANE_TRACE");
    if (!text || !trace || !*trace)
        return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void OutputDebugStringW(LPCWSTR text)
{
    if (text)
        OutputDebugStringA(acHostToUtf8(text).c_str());
}

DWORD GetLastError()
{
    return t_LastError;
}

void SetLastError(DWORD dwErrCode)
{
    t_LastError = dwErrCode;
}

void Sleep(DWORD dwMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

DWORD GetTickCount()
{
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(std::hash<std::thread::id>()(std::this_thread::get_id()));
}
