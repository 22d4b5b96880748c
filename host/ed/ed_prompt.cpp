#include <cmath>
#include <cwchar>
#include <cwctype>

#include "ed/ed_prompt.h"
#include "rx/command_line.h"
#include "rx/host_script.h"

namespace
{
std::wstring trim(const std::wstring& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(s[b]))
        ++b;
    while (e > b && std::iswspace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}
} // namespace

EdAnswer edAsk(const ACHAR* prompt, std::wstring& line)
{
    std::wstring text = prompt != nullptr ? prompt : L"";
    std::wstring raw;
    bool got = acHostNextScriptLine(raw);
    line = trim(raw);
    bool gap = !text.empty() && !std::iswspace(text.back()) && !line.empty();
    acutPrintf(L"%s%s%s\n", text.c_str(), gap ? L" " : L"", got ? line.c_str() : L"*Cancel*");
    if (!got)
        return EdAnswer::Cancel;
    if (line.empty())
        return EdAnswer::Enter;
    if (line.size() == 3 && std::towupper(line[0]) == L'E' && std::towupper(line[1]) == L'S' &&
        std::towupper(line[2]) == L'C')
    {
        acutPrintf(L"*Cancel*\n");
        return EdAnswer::Cancel;
    }
    return EdAnswer::Text;
}

void edLeaveInScript(const std::wstring& line)
{
    acHostPushBackScriptLine(line);
}

bool edParsePoint(const std::wstring& text, double point[3])
{
    double v[3] = {0.0, 0.0, 0.0};
    const wchar_t* p = text.c_str();
    int n = 0;
    for (;;)
    {
        while (std::iswspace(*p))
            ++p;
        wchar_t* end = nullptr;
        double d = std::wcstod(p, &end);
        if (end == p || !std::isfinite(d) || n == 3)
            return false;
        v[n++] = d;
        p = end;
        while (std::iswspace(*p))
            ++p;
        if (*p == 0)
            break;
        if (*p != L',')
            return false;
        ++p;
    }
    if (n < 2)
        return false;
    point[0] = v[0];
    point[1] = v[1];
    point[2] = v[2];
    return true;
}
