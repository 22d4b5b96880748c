// The command line is stdout here, as a person would read it.
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "rx/acrx.h"
#include "rx/host_text.h"

namespace
{
std::mutex& OutputMutex()
{
    static std::mutex m;
    return m;
}

// The host's wide printf takes %s and %c as wide; the C library's wide printf
// wants %ls and %lc for that (and %s for narrow, which the host writes %hs).
std::wstring ToLibraryFormat(const wchar_t* format)
{
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p)
    {
        out += *p;
        if (*p != L'%')
            continue;
        ++p;
        if (*p == L'%')
        {
            out += *p;
            continue;
        }
        while (*p && std::wcschr(L"-+ #0123456789.*", *p))
            out += *p++;
        if (!*p)
            break;
        if (*p == L'h' && (p[1] == L's' || p[1] == L'c'))
        {
            out += p[1];
            ++p;
            continue;
        }
        if (*p == L's' || *p == L'c')
        {
            out += L'l';
            out += *p;
            continue;
        }
        // %S and %C are the other width: narrow text in a wide format.
        if (*p == L'S' || *p == L'C')
        {
            out += static_cast<wchar_t>(*p == L'S' ? L's' : L'c');
            continue;
        }
        out += *p;
    }
    return out;
}
} // namespace

std::wstring acHostFormatV(const wchar_t* format, va_list args)
{
    if (!format)
        return std::wstring();
    const std::wstring fmt = ToLibraryFormat(format);
    std::vector<wchar_t> buffer(256);
    for (;;)
    {
        va_list copy;
        va_copy(copy, args);
        int n = std::vswprintf(buffer.data(), buffer.size(), fmt.c_str(), copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size())
            return std::wstring(buffer.data(), static_cast<size_t>(n));
        // vswprintf gives -1 both for "too small" and for real errors.
        if (buffer.size() > (1u << 24))
            return std::wstring();
        buffer.resize(buffer.size() * 4);
    }
}

namespace
{
bool g_AtLineStart = true;
}

void acHostWriteCommandLine(const std::wstring& text)
{
    if (text.empty())
        return;
    const std::string bytes = acHostToUtf8(text);
    std::lock_guard<std::mutex> lock(OutputMutex());
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
    g_AtLineStart = text.back() == L'\n';
}

void acHostEndCommandLine()
{
    std::lock_guard<std::mutex> lock(OutputMutex());
    if (!g_AtLineStart)
    {
        std::fputc('\n', stdout);
        std::fflush(stdout);
        g_AtLineStart = true;
    }
}

int acutPrintf(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = acHostFormatV(format, args);
    va_end(args);
    acHostWriteCommandLine(text);
    return static_cast<int>(text.size());
}
