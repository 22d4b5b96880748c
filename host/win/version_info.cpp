// Version information of a module file. The module keeps it as a text
// resource (type 16, id 1) of "Name=Value" lines; the line "Translation=LLLL,CCCC"
// gives the language and code page. The block handed to the caller holds the
// fixed information, the translation and the wide-string values.
#include <cstring>
#include <cwctype>
#include <sstream>

#include "rx/host_text.h"
#include "win/host_windows.h"

namespace
{
const std::uint32_t kBlockMark = 0x4B4C4256; // "VBLK"
const unsigned kVersionType = 16;

struct BlockHead
{
    std::uint32_t mark;
    std::uint32_t size;
    WORD language;
    WORD codePage;
    VS_FIXEDFILEINFO fixed;
    std::uint32_t count;
};

std::vector<unsigned char> BuildBlock(LPCWSTR fileName)
{
    if (!fileName)
        return {};
    for (auto& r : acHostReadModuleResources(acHostToUtf8(fileName)))
    {
        if (r.type != kVersionType || r.id != 1)
            continue;
        BlockHead head{};
        head.mark = kBlockMark;
        head.fixed.dwSignature = 0xFEEF04BD;
        head.fixed.dwStrucVersion = 0x00010000;
        std::vector<std::pair<std::wstring, std::wstring>> values;
        std::istringstream lines(std::string(r.data.begin(), r.data.end()));
        std::string line;
        while (std::getline(lines, line))
        {
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
            if (name == "Translation")
            {
                unsigned lang = 0, cp = 0;
                if (std::sscanf(value.c_str(), "%x,%x", &lang, &cp) == 2)
                {
                    head.language = static_cast<WORD>(lang);
                    head.codePage = static_cast<WORD>(cp);
                }
                continue;
            }
            if (name == "FileVersion")
            {
                unsigned v[4] = {0, 0, 0, 0};
                std::sscanf(value.c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]);
                head.fixed.dwFileVersionMS = (v[0] << 16) | (v[1] & 0xFFFF);
                head.fixed.dwFileVersionLS = (v[2] << 16) | (v[3] & 0xFFFF);
                head.fixed.dwProductVersionMS = head.fixed.dwFileVersionMS;
                head.fixed.dwProductVersionLS = head.fixed.dwFileVersionLS;
            }
            values.emplace_back(acHostFromUtf8(name), acHostFromUtf8(value));
        }
        head.count = static_cast<std::uint32_t>(values.size());
        std::vector<unsigned char> block(sizeof(head));
        for (auto& v : values)
        {
            const std::uint32_t lens[2] = {static_cast<std::uint32_t>(v.first.size() + 1),
                                           static_cast<std::uint32_t>(v.second.size() + 1)};
            const size_t at = block.size();
            block.resize(at + sizeof(lens) + (lens[0] + lens[1]) * sizeof(wchar_t));
            std::memcpy(&block[at], lens, sizeof(lens));
            std::memcpy(&block[at + sizeof(lens)], v.first.c_str(), lens[0] * sizeof(wchar_t));
            std::memcpy(&block[at + sizeof(lens) + lens[0] * sizeof(wchar_t)], v.second.c_str(),
                        lens[1] * sizeof(wchar_t));
        }
        head.size = static_cast<std::uint32_t>(block.size());
        std::memcpy(block.data(), &head, sizeof(head));
        return block;
    }
    return {};
}

bool HexEquals(const std::wstring& text, unsigned value)
{
    wchar_t expected[16];
    std::swprintf(expected, 16, L"%04X", value);
    if (text.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (static_cast<wchar_t>(std::towupper(text[i])) != expected[i])
            return false;
    return true;
}
} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle)
        *lpdwHandle = 0;
    const auto block = BuildBlock(lptstrFilename);
    if (block.empty())
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData)
{
    const auto block = BuildBlock(lptstrFilename);
    if (block.empty() || !lpData || dwLen < sizeof(BlockHead))
        return FALSE;
    const size_t n = std::min<size_t>(dwLen, block.size());
    std::memcpy(lpData, block.data(), n);
    // A short copy keeps a consistent block: only the values that fit are visible.
    std::uint32_t size = static_cast<std::uint32_t>(n);
    std::memcpy(static_cast<unsigned char*>(lpData) + offsetof(BlockHead, size), &size,
                sizeof(size));
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen)
{
    if (lplpBuffer)
        *lplpBuffer = nullptr;
    if (puLen)
        *puLen = 0;
    if (!pBlock || !lpSubBlock || !lplpBuffer)
        return FALSE;
    auto* base = static_cast<unsigned char*>(const_cast<void*>(pBlock));
    // The caller gives no size: only the mark is read until it shows that a whole
    // head follows, so that a foreign or short buffer is refused without reading past it.
    std::uint32_t mark = 0;
    std::memcpy(&mark, base, sizeof(mark));
    if (mark != kBlockMark)
        return FALSE;
    BlockHead head;
    std::memcpy(&head, base, sizeof(head));
    if (head.size < sizeof(head))
        return FALSE;
    const std::wstring sub(lpSubBlock);
    if (sub == L"\\" || sub.empty())
    {
        *lplpBuffer = base + offsetof(BlockHead, fixed);
        if (puLen)
            *puLen = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    if (acHostEqualNoCase(sub, L"\\VarFileInfo\\Translation"))
    {
        *lplpBuffer = base + offsetof(BlockHead, language);
        if (puLen)
            *puLen = 4;
        return TRUE;
    }
    const std::wstring prefix = L"\\StringFileInfo\\";
    if (sub.size() < prefix.size() + 10 ||
        !acHostEqualNoCase(sub.substr(0, prefix.size()), prefix) || sub[prefix.size() + 8] != L'\\')
        return FALSE;
    if (!HexEquals(sub.substr(prefix.size(), 4), head.language) ||
        !HexEquals(sub.substr(prefix.size() + 4, 4), head.codePage))
        return FALSE;
    const std::wstring name = sub.substr(prefix.size() + 9);
    size_t at = sizeof(head);
    for (std::uint32_t i = 0; i < head.count; ++i)
    {
        std::uint32_t lens[2];
        if (head.size - at < sizeof(lens))
            return FALSE;
        std::memcpy(lens, base + at, sizeof(lens));
        const size_t bytes = sizeof(lens) + (size_t(lens[0]) + lens[1]) * sizeof(wchar_t);
        if (lens[0] == 0 || lens[1] == 0 || head.size - at < bytes)
            return FALSE;
        auto* entryName = reinterpret_cast<wchar_t*>(base + at + sizeof(lens));
        if (acHostEqualNoCase(std::wstring(entryName, lens[0] - 1), name))
        {
            *lplpBuffer = entryName + lens[0];
            if (puLen)
                *puLen = lens[1];
            return TRUE;
        }
        at += bytes;
    }
    return FALSE;
}

DWORD VerLanguageNameW(DWORD wLang, LPWSTR szLang, DWORD cchLang)
{
    const wchar_t* name = L"Language Neutral";
    switch (wLang & 0xFFFF)
    {
    case 0x0409:
        name = L"English (United States)";
        break;
    case 0x0809:
        name = L"English (United Kingdom)";
        break;
    case 0x0419:
        name = L"Russian (Russia)";
        break;
    case 0x0407:
        name = L"German (Germany)";
        break;
    case 0x040C:
        name = L"French (France)";
        break;
    }
    if (!szLang || cchLang == 0)
        return 0;
    const size_t n = std::min<size_t>(std::wcslen(name), cchLang - 1);
    std::wmemcpy(szLang, name, n);
    szLang[n] = L'\0';
    return static_cast<DWORD>(n);
}
