#include "services/module_info.h"

#include <vector>

#include <boost/format.hpp>

#include "win.h"

HINSTANCE g_ModuleInstance = NULL;

void GetModuleFileVersion(std::wstring& version, std::wstring& languageName)
{
    wchar_t path[MAX_PATH];
    if (!GetModuleFileNameW(g_ModuleInstance, path, MAX_PATH))
        return;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return;
    std::vector<unsigned char> block(size, 0);
    if (!GetFileVersionInfoW(path, 0, size, block.data()))
        return;
    WORD* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<LPVOID*>(&translation), &length) ||
        !translation || length < 2 * sizeof(WORD))
        return;
    wchar_t language[160];
    if (VerLanguageNameW(translation[0], language, 160))
        languageName += language;
    const std::wstring subBlock = (boost::wformat(L"\\StringFileInfo\\%04X%04X\\FileVersion") %
                                   translation[0] % translation[1])
                                      .str();
    wchar_t* text = nullptr;
    if (VerQueryValueW(block.data(), subBlock.c_str(), reinterpret_cast<LPVOID*>(&text), &length) &&
        text)
        version += text;
}

std::wstring GetModuleFolder()
{
    wchar_t buffer[512];
    const DWORD n = GetModuleFileNameW(g_ModuleInstance, buffer, 512);
    std::wstring path(buffer, n < 512 ? n : 0);
    for (std::size_t i = path.size(); i > 1; --i)
    {
        if (path[i - 1] == kPathSeparator)
            return path.substr(0, i);
    }
    return path;
}
