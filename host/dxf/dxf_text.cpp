#include "dxf/dxf_text.h"

#include <cstdio>
#include <cstdint>

namespace dxf
{

namespace
{

// Decodes one UTF-8 sequence at s[i]; false when it is not valid UTF-8.
bool DecodeUtf8(std::string_view s, size_t& i, unsigned& cp)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0))
        return false;
    cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    for (int k = 1; k <= extra; ++k)
    {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d >> 6) != 2)
            return false;
        cp = (cp << 6) | (d & 0x3F);
    }
    i += extra + 1;
    return true;
}

int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::wstring Widen(std::string_view s)
{
    std::wstring out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
    {
        // \U+XXXX escapes of characters outside the drawing's code page.
        if (i + 7 <= s.size() && s.substr(i, 3) == "\\U+")
        {
            int a = Hex(s[i + 3]), b = Hex(s[i + 4]), c = Hex(s[i + 5]), d = Hex(s[i + 6]);
            if (a >= 0 && b >= 0 && c >= 0 && d >= 0)
            {
                out += static_cast<wchar_t>((a << 12) | (b << 8) | (c << 4) | d);
                i += 7;
                continue;
            }
        }
        unsigned cp;
        size_t j = i;
        if (DecodeUtf8(s, j, cp))
        {
            out += static_cast<wchar_t>(cp);
            i = j;
        }
        else
        {
            out += static_cast<wchar_t>(static_cast<unsigned char>(s[i])); // Latin-1
            ++i;
        }
    }
    return out;
}

std::string Narrow(const std::wstring& s, bool utf8)
{
    std::string out;
    out.reserve(s.size());
    for (wchar_t wc : s)
    {
        // Through a 32-bit integer: the whole code unit, never only its low byte.
        unsigned cp = static_cast<unsigned>(static_cast<std::int32_t>(wc));
        if (cp < 0x80)
        {
            out += static_cast<char>(cp);
        }
        else if (!utf8)
        {
            if (cp < 0x100)
            {
                out += static_cast<char>(cp);
            }
            else
            {
                char buf[12];
                std::snprintf(buf, sizeof buf, "\\U+%04X", cp & 0xFFFF);
                out += buf;
            }
        }
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

} // namespace dxf
