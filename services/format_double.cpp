#include "services/format_double.h"

#include <boost/format.hpp>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <vector>

std::wstring FormatDouble(double value)
{
    std::wstring text = (boost::wformat(L"%.10f") % value).str();
    // Infinity and NaN have no decimals to cut; they keep their own text.
    if (text.find(L'.') == std::wstring::npos)
        return text;
    if (!text.empty())
        text.erase(text.size() - 1);
    while (!text.empty() && text.back() == L'0')
        text.erase(text.size() - 1);
    if (!text.empty() && text.back() == L'.')
        text.erase(text.size() - 1);
    return text;
}

std::wstring FormatText(const wchar_t* format, ...)
{
    // vswprintf tells nothing but failure when the text does not fit, and
    // what it leaves in the buffer then is unspecified: a larger buffer is
    // tried, and the text is cut to the longest we keep.
    std::wstring text;
    for (size_t size = kMaxFormattedLength + 1; size <= 64 * (kMaxFormattedLength + 1); size *= 4)
    {
        std::vector<wchar_t> buffer(size, L'\0');
        va_list args;
        va_start(args, format);
        const int written = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (written >= 0)
        {
            text.assign(buffer.data(), static_cast<size_t>(written));
            break;
        }
    }
    if (text.size() > kMaxFormattedLength)
        text.resize(kMaxFormattedLength);
    return text;
}

std::string FormatText(const char* format, ...)
{
    std::vector<char> buffer(kMaxFormattedLength + 1, '\0');
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return std::string(buffer.data());
}
