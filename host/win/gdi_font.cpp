// Fonts and text: LOGFONTW to a DejaVu face through FreeType and cairo-ft at
// 96 DPI, text metrics and extents with whole-pixel advances (as GDI measures),
// TextOut, ExtTextOut and DrawText.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <map>
#include <tuple>
#include <unordered_map>

#include "win/gdi_objects.h"

// The rendering side of a font: one per face file, size and quality.
struct GdiFont
{
    cairo_scaled_font_t* scaled = nullptr;
    TEXTMETRICW metrics{};
    double underlinePos = 0; // below the baseline, pixels
    double underlineThickness = 1;
    std::unordered_map<wchar_t, std::pair<unsigned long, int>> glyphs; // glyph, advance

    std::pair<unsigned long, int> Glyph(wchar_t ch)
    {
        auto it = glyphs.find(ch);
        if (it != glyphs.end())
            return it->second;
        unsigned long index = 0;
        if (FT_Face face = cairo_ft_scaled_font_lock_face(scaled))
        {
            index = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
            cairo_ft_scaled_font_unlock_face(scaled);
        }
        cairo_glyph_t g{index, 0, 0};
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(scaled, &g, 1, &e);
        int advance = static_cast<int>(std::lround(e.x_advance));
        return glyphs[ch] = {index, advance};
    }
};

namespace
{
const char* const kFontDir = "/usr/share/fonts/truetype/dejavu/";

struct FaceEntry
{
    FT_Face ft = nullptr;
    cairo_font_face_t* face = nullptr;
};

FT_Library Library()
{
    static FT_Library library = []
    {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return library;
}

// Faces live for the whole process; fonts of every size share them.
FaceEntry* Face(bool bold, bool italic)
{
    static std::map<int, FaceEntry> faces;
    int key = (bold ? 1 : 0) | (italic ? 2 : 0);
    auto it = faces.find(key);
    if (it != faces.end())
        return it->second.face ? &it->second : nullptr;
    static const char* const kFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                         "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};
    FaceEntry entry;
    std::string path = std::string(kFontDir) + kFiles[key];
    if (Library() && FT_New_Face(Library(), path.c_str(), 0, &entry.ft) == 0)
        entry.face = cairo_ft_font_face_create_for_ft_face(entry.ft, 0);
    faces[key] = entry;
    return entry.face ? &faces[key] : nullptr;
}

std::shared_ptr<GdiFont> MakeFont(const LOGFONTW& lf)
{
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    bool italic = lf.lfItalic != 0;
    bool aliased = lf.lfQuality == NONANTIALIASED_QUALITY;
    FaceEntry* entry = Face(bold, italic);
    if (!entry)
        return nullptr;
    FT_Face ft = entry->ft;
    double upem = ft->units_per_EM;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    double winAscent = os2 ? os2->usWinAscent : ft->ascender;
    double winDescent = os2 ? os2->usWinDescent : -ft->descender;
    // Negative height: the em size; positive: the cell height (ascent + descent).
    double em = 12;
    if (lf.lfHeight < 0)
        em = -lf.lfHeight;
    else if (lf.lfHeight > 0)
        em = lf.lfHeight * upem / (winAscent + winDescent);

    static std::map<std::tuple<int, long, bool>, std::shared_ptr<GdiFont>> cache;
    auto key =
        std::make_tuple(static_cast<int>(bold) | (italic ? 2 : 0), std::lround(em * 64), aliased);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;

    auto font = std::make_shared<GdiFont>();
    cairo_matrix_t matrix, ctm;
    cairo_matrix_init_scale(&matrix, em, em);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options,
                                     aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    font->scaled = cairo_scaled_font_create(entry->face, &matrix, &ctm, options);
    cairo_font_options_destroy(options);

    double s = em / upem;
    TEXTMETRICW& tm = font->metrics;
    tm.tmAscent = static_cast<LONG>(std::lround(winAscent * s));
    tm.tmDescent = static_cast<LONG>(std::lround(winDescent * s));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(std::lround(em)));
    double lineGap = ft->height - (winAscent + winDescent);
    tm.tmExternalLeading = std::max<LONG>(0, static_cast<LONG>(std::lround(lineGap * s)));
    tm.tmAveCharWidth = static_cast<LONG>(std::lround((os2 ? os2->xAvgCharWidth : upem / 2) * s));
    tm.tmMaxCharWidth = static_cast<LONG>(std::lround((ft->bbox.xMax - ft->bbox.xMin) * s));
    tm.tmWeight = bold ? FW_BOLD : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = italic ? 1 : 0;
    // The "fixed pitch" bit set means a variable-pitch font.
    tm.tmPitchAndFamily = TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE | FF_SWISS;
    font->underlinePos = std::max(1.0, -ft->underline_position * s);
    font->underlineThickness = std::max(1.0, std::round(ft->underline_thickness * s));
    cache[key] = font;
    return font;
}

GdiFontObject* CurrentFont(HDC__* dc)
{
    auto* f = GdiLookupAs<GdiFontObject>(dc->state.font, HGDIOBJ__::kFont);
    return f && f->font ? f : nullptr;
}

TEXTMETRICW Metrics(const GdiFontObject* f)
{
    TEXTMETRICW tm = f->font->metrics;
    tm.tmUnderlined = f->logfont.lfUnderline ? 1 : 0;
    tm.tmStruckOut = f->logfont.lfStrikeOut ? 1 : 0;
    tm.tmCharSet = f->logfont.lfCharSet;
    return tm;
}

bool Invisible(wchar_t ch)
{
    return ch < 0x20 && ch != L'\t';
}

// Pen positions of each character relative to the start, and the total width.
struct Run
{
    std::vector<cairo_glyph_t> glyphs;
    std::vector<int> x; // start of each character
    int width = 0;
};

Run Layout(GdiFont& font, const wchar_t* text, size_t n, int tabWidth, const INT* dx)
{
    Run run;
    run.x.reserve(n + 1);
    int pen = 0;
    for (size_t i = 0; i < n; ++i)
    {
        run.x.push_back(pen);
        wchar_t ch = text[i];
        int advance = 0;
        if (ch == L'\t' && tabWidth > 0)
            advance = tabWidth - pen % tabWidth;
        else if (!Invisible(ch) && ch != L'\t')
        {
            auto g = font.Glyph(ch);
            run.glyphs.push_back(cairo_glyph_t{g.first, static_cast<double>(pen), 0});
            advance = g.second;
        }
        pen += dx ? dx[i] : advance;
    }
    run.x.push_back(pen);
    run.width = pen;
    return run;
}

void ShowRun(cairo_t* cr, GdiFontObject* f, const Run& run, int x, int baseline, COLORREF color)
{
    GdiSetColor(cr, color);
    if (!run.glyphs.empty())
    {
        std::vector<cairo_glyph_t> glyphs = run.glyphs;
        for (cairo_glyph_t& g : glyphs)
        {
            g.x += x;
            g.y = baseline;
        }
        cairo_set_scaled_font(cr, f->font->scaled);
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    }
    double thick = f->font->underlineThickness;
    if (f->logfont.lfUnderline)
    {
        cairo_rectangle(cr, x, baseline + std::round(f->font->underlinePos), run.width, thick);
        cairo_fill(cr);
    }
    if (f->logfont.lfStrikeOut)
    {
        cairo_rectangle(cr, x, baseline - std::round(f->font->metrics.tmAscent / 3.0), run.width,
                        thick);
        cairo_fill(cr);
    }
}

void FillBackground(cairo_t* cr, const RECT& r, COLORREF color)
{
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    GdiSetColor(cr, color);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
    cairo_restore(cr);
}

size_t Length(LPCWSTR s, int c)
{
    return c < 0 ? std::wcslen(s) : static_cast<size_t>(c);
}
} // namespace

void GdiFontFromLogfont(GdiFontObject* obj)
{
    obj->font = MakeFont(obj->logfont);
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf)
{
    if (!lplf)
        return nullptr;
    GdiLock lock(GdiMutex());
    auto* f = new GdiFontObject;
    f->logfont = *lplf;
    GdiFontFromLogfont(f);
    GdiRegisterObject(f);
    return f;
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                  DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                  DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily,
                  LPCWSTR pszFaceName)
{
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic);
    lf.lfUnderline = static_cast<BYTE>(bUnderline);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName)
    {
        std::wcsncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    return CreateFontIndirectW(&lf);
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    GdiFontObject* f = dc ? CurrentFont(dc) : nullptr;
    if (!f || !lptm)
        return FALSE;
    *lptm = Metrics(f);
    return TRUE;
}

int GetTextFaceW(HDC hdc, int c, LPWSTR lpName)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    auto* f = dc ? GdiLookupAs<GdiFontObject>(dc->state.font, HGDIOBJ__::kFont) : nullptr;
    if (!f)
        return 0;
    int n = static_cast<int>(std::wcslen(f->logfont.lfFaceName));
    if (!lpName)
        return n + 1;
    if (c <= 0)
        return 0;
    int copy = std::min(n, c - 1);
    std::wmemcpy(lpName, f->logfont.lfFaceName, copy);
    lpName[copy] = 0;
    return copy + 1;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    GdiFontObject* f = dc ? CurrentFont(dc) : nullptr;
    if (!f || !psizl || c < 0 || (c > 0 && !lpString))
        return FALSE;
    Run run = Layout(*f->font, lpString, c, 0, nullptr);
    psizl->cx = run.width;
    psizl->cy = f->font->metrics.tmHeight;
    return TRUE;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                 const INT* lpDx)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    GdiFontObject* f = dc ? CurrentFont(dc) : nullptr;
    if (!f || (c > 0 && !lpString))
        return FALSE;
    cairo_t* cr = GdiBeginDraw(dc);
    if (!cr)
        return TRUE;
    cairo_surface_t* surface = cairo_get_target(cr);
    const TEXTMETRICW& tm = f->font->metrics;
    UINT align = dc->state.textAlign;
    if (align & TA_UPDATECP)
    {
        x = dc->state.currentPos.x;
        y = dc->state.currentPos.y;
    }
    Run run = Layout(*f->font, lpString, c, 0, lpDx);
    if ((align & TA_CENTER) == TA_CENTER)
        x -= run.width / 2;
    else if (align & TA_RIGHT)
        x -= run.width;
    int baseline = y + tm.tmAscent;
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = y;
    else if (align & TA_BOTTOM)
        baseline = y - tm.tmDescent;
    if ((align & TA_UPDATECP) && (align & TA_CENTER) != TA_CENTER)
        dc->state.currentPos.x = (align & TA_RIGHT) ? x : x + run.width;

    if (lprect && (options & ETO_OPAQUE))
        FillBackground(cr, *lprect, dc->state.bkColor);
    if (lprect && (options & ETO_CLIPPED))
    {
        cairo_rectangle(cr, lprect->left, lprect->top, lprect->right - lprect->left,
                        lprect->bottom - lprect->top);
        cairo_clip(cr);
    }
    if (dc->state.bkMode == OPAQUE && c > 0)
        FillBackground(cr, RECT{x, baseline - tm.tmAscent, x + run.width, baseline + tm.tmDescent},
                       dc->state.bkColor);
    ShowRun(cr, f, run, x, baseline, dc->state.textColor);
    cairo_destroy(cr);
    GdiFinish(surface);
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    if (c < 0)
        return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

// ------------------------------------------------------------------ DrawText
namespace
{
struct TextLine
{
    std::wstring text;
    std::vector<bool> underline; // a mnemonic under this character
};

// Removes the '&' marks: "&&" is one '&', "&x" underlines x.
TextLine StripPrefixes(const wchar_t* s, size_t n, UINT format)
{
    TextLine out;
    bool prefixes = !(format & DT_NOPREFIX);
    bool show = !(format & DT_HIDEPREFIX);
    for (size_t i = 0; i < n; ++i)
    {
        bool mark = false;
        if (prefixes && s[i] == L'&')
        {
            if (i + 1 >= n)
                break;
            ++i;
            mark = s[i] != L'&' && show;
        }
        out.text.push_back(s[i]);
        out.underline.push_back(mark);
    }
    return out;
}

TextLine Slice(const TextLine& l, size_t from, size_t to)
{
    TextLine out;
    out.text = l.text.substr(from, to - from);
    out.underline.assign(l.underline.begin() + from, l.underline.begin() + to);
    return out;
}

int Width(GdiFont& font, const std::wstring& s, int tab)
{
    return Layout(font, s.data(), s.size(), tab, nullptr).width;
}

// Breaks one paragraph between words so that each line fits `width`; a word
// wider than the line stays whole.
void WrapWords(GdiFont& font, const TextLine& para, int width, int tab,
               std::vector<TextLine>& lines)
{
    size_t start = 0, n = para.text.size();
    if (n == 0)
    {
        lines.push_back(para);
        return;
    }
    while (start < n)
    {
        size_t end = start, lastBreak = std::wstring::npos;
        while (end < n)
        {
            if (para.text[end] == L' ')
                lastBreak = end;
            if (Width(font, para.text.substr(start, end + 1 - start), tab) > width &&
                para.text[end] != L' ')
                break;
            ++end;
        }
        if (end < n && lastBreak != std::wstring::npos && lastBreak >= start)
            end = lastBreak;
        else if (end < n)
        {
            // No space before the overflow: the word runs to the next space.
            while (end < n && para.text[end] != L' ')
                ++end;
        }
        size_t trimmed = end;
        while (trimmed > start && para.text[trimmed - 1] == L' ')
            --trimmed;
        lines.push_back(Slice(para, start, trimmed));
        start = end;
        while (start < n && para.text[start] == L' ')
            ++start;
    }
}

void AddEllipsis(GdiFont& font, TextLine& line, int width, int tab)
{
    if (Width(font, line.text, tab) <= width)
        return;
    static const std::wstring kDots = L"...";
    while (!line.text.empty() && Width(font, line.text + kDots, tab) > width)
    {
        line.text.pop_back();
        line.underline.pop_back();
    }
    line.text += kDots;
    line.underline.resize(line.text.size(), false);
}
} // namespace

int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    GdiFontObject* f = dc ? CurrentFont(dc) : nullptr;
    if (!f || !lprc || (!lpchText && cchText != 0))
        return 0;
    GdiFont& font = *f->font;
    const TEXTMETRICW& tm = font.metrics;
    size_t n = lpchText ? Length(lpchText, cchText) : 0;
    TextLine all = StripPrefixes(lpchText ? lpchText : L"", n, format);
    int tab = (format & DT_EXPANDTABS) ? 8 * tm.tmAveCharWidth : 0;
    int width = lprc->right - lprc->left;

    std::vector<TextLine> lines;
    if (format & DT_SINGLELINE)
        lines.push_back(all);
    else
    {
        size_t start = 0;
        for (size_t i = 0; i <= all.text.size(); ++i)
        {
            bool end = i == all.text.size();
            if (!end && all.text[i] != L'\n' && all.text[i] != L'\r')
                continue;
            TextLine para = Slice(all, start, i);
            if (format & DT_WORDBREAK)
                WrapWords(font, para, width, tab, lines);
            else
                lines.push_back(para);
            if (!end && all.text[i] == L'\r' && i + 1 < all.text.size() && all.text[i + 1] == L'\n')
                ++i;
            start = i + 1;
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (TextLine& l : lines)
            AddEllipsis(font, l, width, tab);

    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int height = lineHeight * static_cast<int>(lines.size());
    int maxWidth = 0;
    std::vector<Run> runs;
    for (const TextLine& l : lines)
    {
        runs.push_back(Layout(font, l.text.data(), l.text.size(), tab, nullptr));
        maxWidth = std::max(maxWidth, runs.back().width);
    }

    if (format & DT_CALCRECT)
    {
        lprc->right = lprc->left + maxWidth;
        lprc->bottom = lprc->top + height;
        return height;
    }

    int top = lprc->top;
    if (format & DT_SINGLELINE)
    {
        if (format & DT_VCENTER)
            top = lprc->top + (lprc->bottom - lprc->top - height) / 2;
        else if (format & DT_BOTTOM)
            top = lprc->bottom - height;
    }
    int result = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))
                     ? top - lprc->top + height
                     : height;

    cairo_t* cr = GdiBeginDraw(dc);
    if (!cr)
        return result;
    cairo_surface_t* surface = cairo_get_target(cr);
    if (!(format & DT_NOCLIP))
    {
        cairo_rectangle(cr, lprc->left, lprc->top, width, lprc->bottom - lprc->top);
        cairo_clip(cr);
    }
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const Run& run = runs[i];
        int x = lprc->left;
        if (format & DT_CENTER)
            x = lprc->left + (width - run.width) / 2;
        else if (format & DT_RIGHT)
            x = lprc->right - run.width;
        int y = top + static_cast<int>(i) * lineHeight;
        int baseline = y + tm.tmAscent;
        if (dc->state.bkMode == OPAQUE && run.width > 0)
            FillBackground(cr, RECT{x, y, x + run.width, y + tm.tmHeight}, dc->state.bkColor);
        if (!(format & DT_PREFIXONLY))
            ShowRun(cr, f, run, x, baseline, dc->state.textColor);
        const TextLine& l = lines[i];
        for (size_t c = 0; c < l.underline.size(); ++c)
        {
            if (!l.underline[c])
                continue;
            GdiSetColor(cr, dc->state.textColor);
            cairo_rectangle(cr, x + run.x[c], baseline + std::round(font.underlinePos),
                            run.x[c + 1] - run.x[c], font.underlineThickness);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    GdiFinish(surface);
    return result;
}
