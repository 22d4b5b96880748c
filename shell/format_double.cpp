#include "shell/format_double.h"

#include <boost/format.hpp>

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
