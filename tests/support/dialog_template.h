// A small builder of in-memory dialog templates in the binary layout the
// resource compiler writes (DLGTEMPLATEEX with DLGITEMTEMPLATEEX items, 16-bit
// characters, DWORD-aligned items), for tests of the dialog manager.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "win/windows.h"

class DialogTemplateBuilder
{
public:
    // The dialog: style (add DS_SETFONT with a font), rectangle in dialog units.
    DialogTemplateBuilder(DWORD style, short x, short y, short cx, short cy,
                          const std::wstring& title = L"", DWORD exStyle = 0)
        : m_Style(style), m_ExStyle(exStyle), m_X(x), m_Y(y), m_Cx(cx), m_Cy(cy), m_Title(title)
    {
    }

    DialogTemplateBuilder& Font(WORD points, const std::wstring& face, WORD weight = 0,
                                BYTE italic = 0, BYTE charset = 1)
    {
        m_Style |= DS_SETFONT;
        m_Points = points;
        m_Face = face;
        m_Weight = weight;
        m_Italic = italic;
        m_Charset = charset;
        return *this;
    }

    // A window class for the dialog itself (empty: "#32770").
    DialogTemplateBuilder& Class(const std::wstring& name)
    {
        m_Class = name;
        return *this;
    }

    // A control whose class is an atom (0x0080 button, 0x0081 edit, 0x0082 static).
    DialogTemplateBuilder& Control(WORD classAtom, DWORD id, const std::wstring& text, DWORD style,
                                   short x, short y, short cx, short cy, DWORD exStyle = 0)
    {
        m_Items.push_back(Item{classAtom, L"", id, text, style, exStyle, x, y, cx, cy});
        return *this;
    }
    // A control whose class is given by name.
    DialogTemplateBuilder& Control(const std::wstring& className, DWORD id,
                                   const std::wstring& text, DWORD style, short x, short y,
                                   short cx, short cy, DWORD exStyle = 0)
    {
        m_Items.push_back(Item{0, className, id, text, style, exStyle, x, y, cx, cy});
        return *this;
    }

    // The template bytes; keep the vector alive while the dialog is created.
    std::vector<BYTE> Build() const
    {
        std::vector<BYTE> out;
        Put<WORD>(out, 1);
        Put<WORD>(out, 0xFFFF);
        Put<DWORD>(out, 0); // help id
        Put<DWORD>(out, m_ExStyle);
        Put<DWORD>(out, m_Style);
        Put<WORD>(out, static_cast<WORD>(m_Items.size()));
        Put<short>(out, m_X);
        Put<short>(out, m_Y);
        Put<short>(out, m_Cx);
        Put<short>(out, m_Cy);
        Put<WORD>(out, 0); // no menu
        if (m_Class.empty())
            Put<WORD>(out, 0);
        else
            PutString(out, m_Class);
        PutString(out, m_Title);
        if (m_Style & DS_SETFONT)
        {
            Put<WORD>(out, m_Points);
            Put<WORD>(out, m_Weight);
            Put<BYTE>(out, m_Italic);
            Put<BYTE>(out, m_Charset);
            PutString(out, m_Face);
        }
        for (const Item& item : m_Items)
        {
            while (out.size() % 4)
                out.push_back(0);
            Put<DWORD>(out, 0); // help id
            Put<DWORD>(out, item.exStyle);
            Put<DWORD>(out, item.style);
            Put<short>(out, item.x);
            Put<short>(out, item.y);
            Put<short>(out, item.cx);
            Put<short>(out, item.cy);
            Put<DWORD>(out, item.id);
            if (item.atom)
            {
                Put<WORD>(out, 0xFFFF);
                Put<WORD>(out, item.atom);
            }
            else
                PutString(out, item.className);
            PutString(out, item.text);
            Put<WORD>(out, 0); // no creation data
        }
        // Aligned storage for the caller's cast to a template pointer.
        while (out.size() % 4)
            out.push_back(0);
        return out;
    }

private:
    struct Item
    {
        WORD atom;
        std::wstring className;
        DWORD id;
        std::wstring text;
        DWORD style;
        DWORD exStyle;
        short x, y, cx, cy;
    };

    template <typename T> static void Put(std::vector<BYTE>& out, T v)
    {
        BYTE b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.insert(out.end(), b, b + sizeof(T));
    }
    static void PutString(std::vector<BYTE>& out, const std::wstring& s)
    {
        for (wchar_t c : s)
            Put<WORD>(out, static_cast<WORD>(c));
        Put<WORD>(out, 0);
    }

    DWORD m_Style;
    DWORD m_ExStyle;
    short m_X, m_Y, m_Cx, m_Cy;
    std::wstring m_Title;
    std::wstring m_Class;
    WORD m_Points = 0;
    WORD m_Weight = 0;
    BYTE m_Italic = 0;
    BYTE m_Charset = 1;
    std::wstring m_Face;
    std::vector<Item> m_Items;
};

// A template pointer over the builder's bytes.
inline LPCDLGTEMPLATEW AsTemplate(const std::vector<BYTE>& bytes)
{
    return reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
}
