// Shapes and pixels: FillRect and FrameRect, pen-and-brush shapes, lines,
// single pixels, focus rectangles and the classic 3-D edges and frame
// controls. GDI does not smooth edges, and its fills and pens replace the
// destination pixels, so what they draw is opaque.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "win/gdi_objects.h"

// The window layer's system colours; a fallback scheme keeps drawing when the
// window layer is not linked in (a GDI-only test, for example).
DWORD GetSysColor(int nIndex) __attribute__((weak));

namespace
{
enum SysColorIndex
{
    kWindow = 5,
    kWindowFrame = 6,
    kWindowText = 8,
    k3dFace = 15,
    k3dShadow = 16,
    kGrayText = 17,
    k3dHilight = 20,
    k3dDkShadow = 21,
    k3dLight = 22,
};

COLORREF FallbackSysColor(int index)
{
    switch (index)
    {
    case kWindow:
        return RGB(255, 255, 255);
    case kWindowFrame:
    case kWindowText:
        return RGB(0, 0, 0);
    case k3dFace:
    case k3dLight:
        return RGB(212, 208, 200);
    case k3dShadow:
    case kGrayText:
        return RGB(128, 128, 128);
    case k3dHilight:
        return RGB(255, 255, 255);
    case k3dDkShadow:
        return RGB(64, 64, 64);
    default:
        return RGB(192, 192, 192);
    }
}

// Brush handles 1 to 31 are system colour indexes plus one, as in a window class.
bool IsSysColorBrush(HBRUSH brush)
{
    auto v = reinterpret_cast<uintptr_t>(brush);
    return v >= 1 && v <= 31;
}

struct Drawing
{
    HDC__* dc = nullptr;
    cairo_t* cr = nullptr;
    explicit Drawing(HDC__* d) : dc(d), cr(d ? GdiBeginDraw(d) : nullptr)
    {
        if (cr)
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    }
    ~Drawing()
    {
        if (cr)
        {
            cairo_surface_t* s = cairo_get_target(cr);
            cairo_destroy(cr);
            GdiFinish(s);
        }
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
};

void FillBox(cairo_t* cr, int l, int t, int r, int b)
{
    if (r <= l || b <= t)
        return;
    cairo_rectangle(cr, l, t, r - l, b - t);
    cairo_fill(cr);
}

void FillColor(HDC__* dc, const RECT& r, COLORREF color)
{
    Drawing d(dc);
    if (!d.cr)
        return;
    GdiSetColor(d.cr, color);
    FillBox(d.cr, r.left, r.top, r.right, r.bottom);
}

GdiPen* CurrentPen(HDC__* dc)
{
    auto* p = GdiLookupAs<GdiPen>(dc->state.pen, HGDIOBJ__::kPen);
    return p && p->style != PS_NULL ? p : nullptr;
}

void SetPen(cairo_t* cr, const GdiPen* pen)
{
    GdiSetColor(cr, pen->color);
    cairo_set_line_width(cr, pen->width);
    if (pen->style == PS_DOT || pen->style == PS_DASH)
    {
        double dash[] = {pen->style == PS_DOT ? 1.0 : 6.0, pen->style == PS_DOT ? 1.0 : 2.0};
        cairo_set_dash(cr, dash, 2, 0);
    }
}

// Calls `fn` with each visible pixel of the DC at the given logical points.
void ForPixels(HDC__* dc, const std::vector<POINT>& points,
               const std::function<void(uint32_t&)>& fn)
{
    cairo_surface_t* s = GdiTargetSurface(dc);
    if (!s)
        return;
    cairo_region_t* visible = GdiVisibleRegion(dc);
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    int dx = dc->origin.x + dc->state.viewportOrg.x, dy = dc->origin.y + dc->state.viewportOrg.y;
    for (const POINT& p : points)
    {
        int x = p.x + dx, y = p.y + dy;
        if (cairo_region_contains_point(visible, x, y))
            fn(*reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride + x * 4));
    }
    cairo_surface_mark_dirty(s);
    cairo_region_destroy(visible);
}

// Pixels of a one-pixel line from a to b, without b (as LineTo draws it).
std::vector<POINT> LinePixels(POINT a, POINT b)
{
    std::vector<POINT> out;
    int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    POINT p = a;
    while (p.x != b.x || p.y != b.y)
    {
        out.push_back(p);
        int e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            p.x += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            p.y += sy;
        }
    }
    return out;
}

void DrawPixels(cairo_t* cr, const std::vector<POINT>& pixels, size_t step)
{
    for (size_t i = 0; i < pixels.size(); i += step)
        cairo_rectangle(cr, pixels[i].x, pixels[i].y, 1, 1);
    cairo_fill(cr);
}

struct EdgeColors
{
    COLORREF light, hilight, shadow, dkShadow, face, frame, window;
};

EdgeColors ReadEdgeColors()
{
    return EdgeColors{GdiSysColor(k3dLight),    GdiSysColor(k3dHilight), GdiSysColor(k3dShadow),
                      GdiSysColor(k3dDkShadow), GdiSysColor(k3dFace),    GdiSysColor(kWindowFrame),
                      GdiSysColor(kWindow)};
}

// One ring of an edge: top and left in `tl`, bottom and right in `br` (which
// take the top-right and bottom-left corners).
void Ring(cairo_t* cr, RECT& r, UINT flags, COLORREF tl, COLORREF br)
{
    GdiSetColor(cr, tl);
    if (flags & BF_TOP)
        FillBox(cr, r.left, r.top, r.right, r.top + 1);
    if (flags & BF_LEFT)
        FillBox(cr, r.left, r.top, r.left + 1, r.bottom);
    GdiSetColor(cr, br);
    if (flags & BF_BOTTOM)
        FillBox(cr, r.left, r.bottom - 1, r.right, r.bottom);
    if (flags & BF_RIGHT)
        FillBox(cr, r.right - 1, r.top, r.right, r.bottom);
    if (flags & BF_TOP)
        ++r.top;
    if (flags & BF_LEFT)
        ++r.left;
    if (flags & BF_BOTTOM)
        --r.bottom;
    if (flags & BF_RIGHT)
        --r.right;
}

void Edge(cairo_t* cr, RECT& r, UINT edge, UINT flags, const EdgeColors& c)
{
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (flags & BF_MONO)
    {
        if (outer)
            Ring(cr, r, flags, c.frame, c.frame);
        if (inner)
            Ring(cr, r, flags, c.window, c.window);
    }
    else if (flags & BF_FLAT)
    {
        if (outer)
            Ring(cr, r, flags, c.shadow, c.shadow);
        if (inner)
            Ring(cr, r, flags, c.face, c.face);
    }
    else
    {
        if (outer == BDR_RAISEDOUTER)
            Ring(cr, r, flags, c.light, c.dkShadow);
        else if (outer == BDR_SUNKENOUTER)
            Ring(cr, r, flags, c.shadow, c.hilight);
        if (inner == BDR_RAISEDINNER)
            Ring(cr, r, flags, c.hilight, c.shadow);
        else if (inner == BDR_SUNKENINNER)
            Ring(cr, r, flags, c.dkShadow, c.light);
    }
    if (flags & BF_MIDDLE)
    {
        GdiSetColor(cr, (flags & BF_MONO) ? c.window : c.face);
        FillBox(cr, r.left, r.top, r.right, r.bottom);
    }
}

void CheckMark(cairo_t* cr, int x, int y)
{
    static const int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int c = 0; c < 7; ++c)
        cairo_rectangle(cr, x + c, y + kTop[c], 1, 3);
    cairo_fill(cr);
}
} // namespace

COLORREF GdiSysColor(int index)
{
    if (GetSysColor)
        return GetSysColor(index);
    return FallbackSysColor(index);
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    if (!lprc)
        return 0;
    // System colours come from the window layer, outside the GDI lock.
    COLORREF sys = IsSysColorBrush(hbr)
                       ? GdiSysColor(static_cast<int>(reinterpret_cast<uintptr_t>(hbr)) - 1)
                       : 0;
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hDC);
    if (!dc)
        return 0;
    if (IsSysColorBrush(hbr))
    {
        FillColor(dc, *lprc, sys);
        return 1;
    }
    if (!GdiLookupAs<GdiBrush>(hbr, HGDIOBJ__::kBrush))
        return 0;
    Drawing d(dc);
    if (d.cr && GdiSetBrushSource(d.cr, dc, hbr))
        FillBox(d.cr, lprc->left, lprc->top, lprc->right, lprc->bottom);
    return 1;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    if (!lprc)
        return 0;
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hDC);
    if (!dc || !GdiLookupAs<GdiBrush>(hbr, HGDIOBJ__::kBrush))
        return 0;
    const RECT& r = *lprc;
    if (r.right <= r.left || r.bottom <= r.top)
        return 1;
    Drawing d(dc);
    if (d.cr && GdiSetBrushSource(d.cr, dc, hbr))
    {
        cairo_rectangle(d.cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_rectangle(d.cr, r.left + 1, r.top + 1, std::max(0L, long(r.right - r.left - 2)),
                        std::max(0L, long(r.bottom - r.top - 2)));
        cairo_set_fill_rule(d.cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(d.cr);
    }
    return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return FALSE;
    int l = std::min(left, right), r = std::max(left, right);
    int t = std::min(top, bottom), b = std::max(top, bottom);
    Drawing d(dc);
    if (!d.cr)
        return TRUE;
    GdiPen* pen = CurrentPen(dc);
    // Without a pen the fill ends one pixel short on the right and bottom.
    if (GdiSetBrushSource(d.cr, dc, dc->state.brush))
        FillBox(d.cr, l + (pen ? 1 : 0), t + (pen ? 1 : 0), r - 1, b - 1);
    if (pen && r - l > 0 && b - t > 0)
    {
        SetPen(d.cr, pen);
        cairo_set_line_join(d.cr, CAIRO_LINE_JOIN_MITER);
        cairo_rectangle(d.cr, l + 0.5, t + 0.5, r - l - 1, b - t - 1);
        cairo_stroke(d.cr);
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return FALSE;
    int l = std::min(left, right), r = std::max(left, right);
    int t = std::min(top, bottom), b = std::max(top, bottom);
    Drawing d(dc);
    if (!d.cr || r - l < 2 || b - t < 2)
        return TRUE;
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    double rx = (r - l - 1) / 2.0, ry = (b - t - 1) / 2.0;
    auto path = [&]
    {
        cairo_save(d.cr);
        cairo_translate(d.cr, cx, cy);
        cairo_scale(d.cr, rx, ry);
        cairo_arc(d.cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(d.cr);
    };
    if (GdiSetBrushSource(d.cr, dc, dc->state.brush))
    {
        path();
        cairo_fill(d.cr);
    }
    if (GdiPen* pen = CurrentPen(dc))
    {
        SetPen(d.cr, pen);
        path();
        cairo_stroke(d.cr);
    }
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt)
{
    if (!apt || cpt < 2)
        return FALSE;
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return FALSE;
    Drawing d(dc);
    if (!d.cr)
        return TRUE;
    auto path = [&]
    {
        cairo_move_to(d.cr, apt[0].x + 0.5, apt[0].y + 0.5);
        for (int i = 1; i < cpt; ++i)
            cairo_line_to(d.cr, apt[i].x + 0.5, apt[i].y + 0.5);
        cairo_close_path(d.cr);
    };
    if (GdiSetBrushSource(d.cr, dc, dc->state.brush))
    {
        cairo_set_fill_rule(d.cr, dc->state.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING
                                                                    : CAIRO_FILL_RULE_EVEN_ODD);
        path();
        cairo_fill(d.cr);
    }
    if (GdiPen* pen = CurrentPen(dc))
    {
        SetPen(d.cr, pen);
        if (pen->width == 1)
        {
            std::vector<POINT> pixels;
            for (int i = 0; i < cpt; ++i)
            {
                auto line = LinePixels(apt[i], apt[(i + 1) % cpt]);
                pixels.insert(pixels.end(), line.begin(), line.end());
            }
            DrawPixels(d.cr, pixels, pen->style == PS_DOT ? 2 : 1);
        }
        else
        {
            path();
            cairo_stroke(d.cr);
        }
    }
    return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->state.currentPos;
    dc->state.currentPos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return FALSE;
    POINT from = dc->state.currentPos, to{x, y};
    dc->state.currentPos = to;
    GdiPen* pen = CurrentPen(dc);
    if (!pen)
        return TRUE;
    Drawing d(dc);
    if (!d.cr)
        return TRUE;
    SetPen(d.cr, pen);
    if (pen->width == 1)
        DrawPixels(d.cr, LinePixels(from, to), pen->style == PS_DOT ? 2 : 1);
    else
    {
        cairo_set_line_cap(d.cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(d.cr, from.x + 0.5, from.y + 0.5);
        cairo_line_to(d.cr, to.x + 0.5, to.y + 0.5);
        cairo_stroke(d.cr);
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return CLR_INVALID;
    bool hit = false;
    uint32_t v =
        0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    ForPixels(dc, {POINT{x, y}},
              [&](uint32_t& p)
              {
                  p = v;
                  hit = true;
              });
    return hit ? (color & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF result = CLR_INVALID;
    ForPixels(dc, {POINT{x, y}},
              [&](uint32_t& p) { result = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); });
    return result;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc)
{
    if (!lprc)
        return FALSE;
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hDC);
    if (!dc)
        return FALSE;
    const RECT& r = *lprc;
    if (r.right <= r.left || r.bottom <= r.top)
        return TRUE;
    // Every other pixel of the frame inverted: a second call takes it away again.
    std::vector<POINT> frame;
    int dx = dc->state.viewportOrg.x, dy = dc->state.viewportOrg.y;
    auto add = [&](int x, int y)
    {
        if (((x + dx + y + dy) & 1) == 0)
            frame.push_back(POINT{x, y});
    };
    for (int x = r.left; x < r.right; ++x)
    {
        add(x, r.top);
        if (r.bottom - 1 > r.top)
            add(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
    {
        add(r.left, y);
        if (r.right - 1 > r.left)
            add(r.right - 1, y);
    }
    ForPixels(dc, frame,
              [](uint32_t& p)
              {
                  uint32_t a = p >> 24;
                  uint32_t rr = a - ((p >> 16) & 0xFF), gg = a - ((p >> 8) & 0xFF),
                           bb = a - (p & 0xFF);
                  p = (a << 24) | (rr << 16) | (gg << 8) | bb;
              });
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    if (!qrc)
        return FALSE;
    EdgeColors colors = ReadEdgeColors();
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return FALSE;
    RECT r = *qrc;
    {
        Drawing d(dc);
        if (d.cr)
            Edge(d.cr, r, edge, grfFlags, colors);
        else
        {
            // Nothing visible; the rectangle still shrinks for BF_ADJUST.
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
            cairo_t* cr = cairo_create(s);
            Edge(cr, r, edge, grfFlags, colors);
            cairo_destroy(cr);
            cairo_surface_destroy(s);
        }
    }
    if (grfFlags & BF_ADJUST)
        *qrc = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState)
{
    if (!lprc || uType != DFC_BUTTON)
        return FALSE;
    EdgeColors c = ReadEdgeColors();
    COLORREF text = GdiSysColor(kWindowText), gray = GdiSysColor(kGrayText);
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    if (!dc)
        return FALSE;
    Drawing d(dc);
    RECT r = *lprc;
    bool inactive = (uState & DFCS_INACTIVE) != 0;
    if (uState & DFCS_BUTTONPUSH)
    {
        if (d.cr)
        {
            RECT inner = r;
            if (uState & (DFCS_PUSHED | DFCS_CHECKED))
                Edge(d.cr, inner, EDGE_SUNKEN, BF_RECT | BF_MIDDLE, c);
            else if (uState & DFCS_FLAT)
                Edge(d.cr, inner, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE | BF_FLAT, c);
            else
                Edge(d.cr, inner, EDGE_RAISED, BF_RECT | BF_MIDDLE, c);
        }
        if (uState & DFCS_ADJUSTRECT)
            *lprc = RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        return TRUE;
    }
    if (!d.cr)
        return TRUE;
    // Check boxes and radio buttons: a square as large as the rectangle allows.
    int size = std::min(r.right - r.left, r.bottom - r.top);
    if (size < 4)
        return TRUE;
    int x = r.left, y = r.top + (r.bottom - r.top - size) / 2;
    COLORREF fill = (uState & DFCS_PUSHED) || inactive ? c.face : c.window;
    COLORREF mark = inactive ? gray : text;
    if (uState & DFCS_BUTTONRADIO)
    {
        double cx = x + size / 2.0, cy = y + size / 2.0, rad = size / 2.0;
        auto arc = [&](double radius, double from, double to, COLORREF color)
        {
            GdiSetColor(d.cr, color);
            cairo_set_line_width(d.cr, 1);
            cairo_arc(d.cr, cx, cy, radius - 0.5, from, to);
            cairo_stroke(d.cr);
        };
        GdiSetColor(d.cr, fill);
        cairo_arc(d.cr, cx, cy, rad - 1.5, 0, 2 * M_PI);
        cairo_fill(d.cr);
        arc(rad, 0.75 * M_PI, 1.75 * M_PI, c.shadow);
        arc(rad, -0.25 * M_PI, 0.75 * M_PI, c.hilight);
        arc(rad - 1, 0.75 * M_PI, 1.75 * M_PI, c.dkShadow);
        arc(rad - 1, -0.25 * M_PI, 0.75 * M_PI, c.light);
        if (uState & DFCS_CHECKED)
        {
            GdiSetColor(d.cr, mark);
            cairo_arc(d.cr, cx, cy, std::max(1.5, size / 6.0), 0, 2 * M_PI);
            cairo_fill(d.cr);
        }
        return TRUE;
    }
    RECT box{x, y, x + size, y + size};
    Edge(d.cr, box, EDGE_SUNKEN, BF_RECT, c);
    GdiSetColor(d.cr, fill);
    FillBox(d.cr, box.left, box.top, box.right, box.bottom);
    if (uState & DFCS_CHECKED)
    {
        GdiSetColor(d.cr, mark);
        int inner = box.right - box.left;
        CheckMark(d.cr, box.left + (inner - 7) / 2, box.top + (inner - 7) / 2);
    }
    return TRUE;
}
