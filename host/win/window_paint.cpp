// Painting: update rectangles (unions of rectangles), WM_PAINT generated for
// the windows that need it (parents before children), BeginPaint with its
// WM_NCPAINT and WM_ERASEBKGND, window DCs over the top-level window's
// surface, the drawn frame and caption, and pictures of windows.
#include <algorithm>
#include <cmath>

#include "win/window_internal.h"

using namespace winlayer;

namespace
{
RECT ClientSize(HWND w)
{
    return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// Offset of the window's top-left corner on its top-level window's surface.
POINT WindowOnSurfaceLocked(HWND w)
{
    HWND root = RootLocked(w);
    const RECT rr = WindowRectScreenLocked(root);
    const RECT wr = WindowRectScreenLocked(w);
    return POINT{wr.left - rr.left, wr.top - rr.top};
}

// The client rectangles of the window's parents, up to the top level, in
// surface coordinates, intersected with `r`.
RECT ClipToParentsLocked(HWND w, RECT r)
{
    HWND root = RootLocked(w);
    const RECT rr = WindowRectScreenLocked(root);
    for (HWND p = w->parent; p && p != Desktop(); p = p->parent)
    {
        const POINT o = ClientOriginScreenLocked(p);
        RECT pc = ClientSize(p);
        OffsetRect(&pc, o.x - rr.left, o.y - rr.top);
        IntersectRect(&r, &r, &pc);
    }
    return r;
}

struct DcPlan
{
    cairo_surface_t* surface = nullptr;
    POINT origin{0, 0};
    RECT clip{0, 0, 0, 0};
};

cairo_surface_t* ScreenSurface()
{
    static cairo_surface_t* screen = []
    {
        RECT d{};
        GetWindowRect(GetDesktopWindow(), &d);
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max<LONG>(1, d.right),
                                          std::max<LONG>(1, d.bottom));
    }();
    return screen;
}

// Where a DC of the window draws: its client area or (window) its whole
// rectangle, clipped to its parents. The surface comes with a reference.
bool PlanDcLocked(HWND w, bool window, const RECT* extraClip, DcPlan& plan)
{
    HWND root = RootLocked(w);
    EnsureSurfaceLocked(root);
    if (!root->surface)
        return false;
    const POINT at = WindowOnSurfaceLocked(w);
    RECT area;
    if (window)
    {
        area = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        plan.origin = at;
    }
    else
    {
        area = ClientSize(w);
        plan.origin = POINT{at.x + w->client.left, at.y + w->client.top};
    }
    if (extraClip)
        IntersectRect(&area, &area, extraClip);
    OffsetRect(&area, plan.origin.x, plan.origin.y);
    area = ClipToParentsLocked(w, area);
    OffsetRect(&area, -plan.origin.x, -plan.origin.y);
    plan.clip = area;
    plan.surface = cairo_surface_reference(root->surface);
    return true;
}

HDC MakeDc(const DcPlan& plan)
{
    RECT clip = plan.clip;
    HDC dc = acHostCreateSurfaceDC(plan.surface, plan.origin, &clip);
    cairo_surface_destroy(plan.surface);
    return dc;
}

void SetSource(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void FillBox(cairo_t* cr, double x, double y, double w, double h, COLORREF c)
{
    if (w <= 0 || h <= 0)
        return;
    SetSource(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// A one-pixel edge: top and left in one colour, bottom and right in the other.
void Edge(cairo_t* cr, double x, double y, double w, double h, COLORREF topLeft,
          COLORREF bottomRight)
{
    FillBox(cr, x, y, w, 1, topLeft);
    FillBox(cr, x, y, 1, h, topLeft);
    FillBox(cr, x, y + h - 1, w, 1, bottomRight);
    FillBox(cr, x + w - 1, y, 1, h, bottomRight);
}
} // namespace

namespace winlayer
{
void EnsureSurfaceLocked(HWND root)
{
    const int w = std::max<LONG>(1, root->rect.right - root->rect.left);
    const int h = std::max<LONG>(1, root->rect.bottom - root->rect.top);
    if (root->surface && cairo_image_surface_get_width(root->surface) == w &&
        cairo_image_surface_get_height(root->surface) == h)
        return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (root->surface)
    {
        cairo_t* cr = cairo_create(s);
        cairo_set_source_surface(cr, root->surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(root->surface);
    }
    root->surface = s;
}

void InvalidateLocked(HWND w, const RECT* rect, bool erase, bool frame, bool allChildren,
                      bool noChildren)
{
    if (!IsLive(w) || w == Desktop() || !w->thread)
        return;
    RECT r = ClientSize(w);
    if (rect)
        IntersectRect(&r, &r, rect);
    if (!IsRectEmpty(&r))
    {
        if (w->needsPaint)
            UnionRect(&w->update, &w->update, &r);
        else
            w->update = r;
        w->needsPaint = true;
        if (erase)
            w->needsErase = true;
    }
    const bool hasFrame = w->client.left > 0 || w->client.top > 0 ||
                          w->client.right < w->rect.right - w->rect.left ||
                          w->client.bottom < w->rect.bottom - w->rect.top;
    if (frame && hasFrame)
        w->needsFrame = true;
    if (!noChildren && !IsRectEmpty(&r) && (allChildren || !(w->style & WS_CLIPCHILDREN)))
        for (HWND c : w->children)
        {
            if (!c->visible)
                continue;
            RECT cr;
            if (!IntersectRect(&cr, &r, &c->rect))
                continue;
            OffsetRect(&cr, -(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
            InvalidateLocked(c, &cr, erase, frame && allChildren, allChildren, false);
        }
    WakeLocked(w->thread);
}

bool FindPaintWindowLocked(ThreadQueue* q, HWND filter, HWND* out)
{
    std::function<bool(HWND)> walk = [&](HWND w) -> bool
    {
        if (!w->visible || !w->live)
            return false;
        if ((w->needsPaint || w->needsFrame) && w->thread == q &&
            (!filter || filter == w || IsChildLocked(filter, w)))
        {
            *out = w;
            return true;
        }
        for (HWND c : w->children)
            if (walk(c))
                return true;
        return false;
    };
    for (HWND top : Desktop()->children)
        if (top->thread == q && walk(top))
            return true;
    return false;
}

void DrawNonClient(HWND hwnd)
{
    Guard lock(Lock());
    if (!IsLive(hwnd))
        return;
    hwnd->needsFrame = false;
    HWND root = RootLocked(hwnd);
    EnsureSurfaceLocked(root);
    const POINT at = WindowOnSurfaceLocked(hwnd);
    const double W = hwnd->rect.right - hwnd->rect.left, H = hwnd->rect.bottom - hwnd->rect.top;
    const RECT c = hwnd->client;
    if (c.left == 0 && c.top == 0 && c.right == W && c.bottom == H)
        return;
    const DWORD style = hwnd->style, exStyle = hwnd->exStyle;
    const std::wstring text = hwnd->text;
    const bool active = hwnd->thread && hwnd->thread->active == root;
    RECT captionText{0, 0, 0, 0};
    RECT visible{at.x, at.y, at.x + static_cast<LONG>(W), at.y + static_cast<LONG>(H)};
    visible = ClipToParentsLocked(hwnd, visible);
    cairo_t* cr = cairo_create(root->surface);
    cairo_rectangle(cr, visible.left, visible.top, visible.right - visible.left,
                    visible.bottom - visible.top);
    cairo_clip(cr);
    cairo_translate(cr, at.x, at.y);
    // Everything outside the client area; the client area keeps its pixels.
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_rectangle(cr, c.left, c.bottom, c.right - c.left, c.top - c.bottom);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    double inset = 0;
    const bool frame = (style & (WS_DLGFRAME | WS_THICKFRAME)) || (exStyle & WS_EX_DLGMODALFRAME);
    if (frame)
    {
        FillBox(cr, 0, 0, W, H, SysColor(COLOR_3DFACE));
        Edge(cr, 0, 0, W, H, SysColor(COLOR_3DLIGHT), SysColor(COLOR_3DDKSHADOW));
        Edge(cr, 1, 1, W - 2, H - 2, SysColor(COLOR_BTNHIGHLIGHT), SysColor(COLOR_BTNSHADOW));
        inset = (style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME)
                                        : GetSystemMetrics(SM_CXDLGFRAME);
    }
    else if (style & WS_BORDER)
    {
        Edge(cr, 0, 0, W, H, SysColor(COLOR_WINDOWFRAME), SysColor(COLOR_WINDOWFRAME));
        inset = 1;
    }
    if ((style & WS_CAPTION) == WS_CAPTION)
    {
        const double ch = GetSystemMetrics(SM_CYCAPTION) - 1;
        const double cw = W - 2 * inset;
        cairo_pattern_t* g = cairo_pattern_create_linear(inset, 0, inset + cw, 0);
        const COLORREF a = SysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        const COLORREF b =
            SysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
        cairo_pattern_add_color_stop_rgb(g, 0, GetRValue(a) / 255.0, GetGValue(a) / 255.0,
                                         GetBValue(a) / 255.0);
        cairo_pattern_add_color_stop_rgb(g, 1, GetRValue(b) / 255.0, GetGValue(b) / 255.0,
                                         GetBValue(b) / 255.0);
        cairo_set_source(cr, g);
        cairo_rectangle(cr, inset, inset, cw, ch);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        double textRight = inset + cw - 2;
        if (style & WS_SYSMENU)
        {
            // The close box: a raised square with a cross.
            const double bs = ch - 4, bx = inset + cw - bs - 2, by = inset + 2;
            FillBox(cr, bx, by, bs, bs, SysColor(COLOR_3DFACE));
            Edge(cr, bx, by, bs, bs, SysColor(COLOR_BTNHIGHLIGHT), SysColor(COLOR_3DDKSHADOW));
            SetSource(cr, SysColor(COLOR_BTNTEXT));
            cairo_set_line_width(cr, 1.5);
            cairo_move_to(cr, bx + 4, by + 4);
            cairo_line_to(cr, bx + bs - 4, by + bs - 4);
            cairo_move_to(cr, bx + bs - 4, by + 4);
            cairo_line_to(cr, bx + 4, by + bs - 4);
            cairo_stroke(cr);
            textRight = bx - 2;
        }
        captionText = RECT{static_cast<LONG>(inset + 4), static_cast<LONG>(inset),
                           static_cast<LONG>(textRight), static_cast<LONG>(inset + ch)};
        FillBox(cr, inset, inset + ch, cw, 1, SysColor(COLOR_3DFACE));
    }
    if (exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))
    {
        if (exStyle & WS_EX_CLIENTEDGE)
        {
            const double x = c.left - 2, y = c.top - 2, w = c.right - c.left + 4,
                         h = c.bottom - c.top + 4;
            Edge(cr, x, y, w, h, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNHIGHLIGHT));
            Edge(cr, x + 1, y + 1, w - 2, h - 2, SysColor(COLOR_3DDKSHADOW),
                 SysColor(COLOR_3DLIGHT));
        }
        else
            Edge(cr, c.left - 1, c.top - 1, c.right - c.left + 2, c.bottom - c.top + 2,
                 SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNHIGHLIGHT));
    }
    cairo_destroy(cr);
    cairo_surface_flush(root->surface);
    if (text.empty() || IsRectEmpty(&captionText))
        return;
    // The caption text in the fonts every window draws with.
    cairo_surface_t* surface = cairo_surface_reference(root->surface);
    lock.unlock();
    RECT clip = captionText;
    HDC dc = acHostCreateSurfaceDC(surface, at, &clip);
    cairo_surface_destroy(surface);
    if (!dc)
        return;
    HFONT font =
        CreateFontW(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 1, 0, 0, 0, 0, L"MS Shell Dlg 2");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, SysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &captionText,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
    acHostDeleteSurfaceDC(dc);
}

void PaintNowRecursive(HWND hwnd, bool children)
{
    bool paint = false, frame = false;
    std::vector<HWND> kids;
    {
        Guard lock(Lock());
        if (!IsLive(hwnd) || !IsVisibleLocked(hwnd))
            return;
        paint = hwnd->needsPaint;
        frame = hwnd->needsFrame;
        if (children)
            kids = hwnd->children;
    }
    if (paint)
        SendMessageW(hwnd, WM_PAINT, 0, 0);
    else if (frame)
        SendMessageW(hwnd, WM_NCPAINT, 1, 0);
    for (HWND c : kids)
        PaintNowRecursive(c, true);
}
} // namespace winlayer

// ---------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase)
{
    RECT box{};
    if (rgn && GetRgnBox(rgn, &box) > 1)
        return InvalidateRect(hwnd, &box, erase);
    return InvalidateRect(hwnd, nullptr, erase);
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn)
{
    RECT box{};
    if (rgn && GetRgnBox(rgn, &box) > 1)
        return ValidateRect(hwnd, &box);
    return ValidateRect(hwnd, nullptr);
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags)
{
    RECT box{};
    if (!rect && rgn && GetRgnBox(rgn, &box) > 1)
        rect = &box;
    std::vector<HWND> targets;
    {
        Guard lock(Lock());
        if (hwnd && !Checked(hwnd))
            return FALSE;
        if (!hwnd || hwnd == Desktop())
            targets = Desktop()->children;
        else
            targets.push_back(hwnd);
        for (HWND w : targets)
        {
            if (flags & RDW_INVALIDATE)
                InvalidateLocked(w, hwnd ? rect : nullptr, (flags & RDW_ERASE) != 0,
                                 (flags & RDW_FRAME) != 0, (flags & RDW_ALLCHILDREN) != 0,
                                 (flags & RDW_NOCHILDREN) != 0);
            if (flags & RDW_VALIDATE)
            {
                std::function<void(HWND, const RECT*)> validate = [&](HWND v, const RECT* r)
                {
                    if (!r)
                        v->needsPaint = false;
                    else if (v->needsPaint)
                    {
                        RECT rest;
                        SubtractRect(&rest, &v->update, r);
                        v->update = rest;
                        v->needsPaint = !IsRectEmpty(&rest);
                    }
                    if (!v->needsPaint || (flags & RDW_NOERASE))
                        v->needsErase = false;
                    if (flags & RDW_NOFRAME)
                        v->needsFrame = false;
                    if (flags & RDW_ALLCHILDREN)
                        for (HWND c : v->children)
                            validate(c, nullptr);
                };
                validate(w, rect);
            }
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        for (HWND w : targets)
            PaintNowRecursive(w, !(flags & RDW_NOCHILDREN));
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
            return FALSE;
    }
    PaintNowRecursive(hwnd, false);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase)
{
    bool doErase = false;
    RECT update{};
    {
        Guard lock(Lock());
        if (!Checked(hwnd))
            return FALSE;
        if (!hwnd->needsPaint)
        {
            if (rect)
                *rect = RECT{0, 0, 0, 0};
            return FALSE;
        }
        update = hwnd->update;
        if (rect)
            *rect = update;
        doErase = erase && hwnd->needsErase;
        if (doErase)
            hwnd->needsErase = false;
    }
    if (doErase)
    {
        DcPlan plan;
        bool ok;
        {
            Guard lock(Lock());
            ok = IsLive(hwnd) && PlanDcLocked(hwnd, false, &update, plan);
        }
        if (ok)
        {
            HDC dc = MakeDc(plan);
            SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            acHostDeleteSurfaceDC(dc);
        }
    }
    return TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase)
{
    RECT r{};
    if (!GetUpdateRect(hwnd, &r, erase))
    {
        SetRectRgn(rgn, 0, 0, 0, 0);
        return 1; // NULLREGION
    }
    SetRectRgn(rgn, r.left, r.top, r.right, r.bottom);
    return 2; // SIMPLEREGION
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    bool frame = false;
    {
        Guard lock(Lock());
        if (!Checked(hwnd) || !ps)
            return nullptr;
        frame = hwnd->needsFrame;
    }
    if (frame)
        SendMessageW(hwnd, WM_NCPAINT, 1, 0);
    DcPlan plan;
    RECT update{};
    bool erase = false;
    {
        Guard lock(Lock());
        if (!IsLive(hwnd))
            return nullptr;
        update = hwnd->needsPaint ? hwnd->update : RECT{0, 0, 0, 0};
        erase = hwnd->needsErase;
        hwnd->needsPaint = false;
        hwnd->needsErase = false;
        hwnd->needsFrame = false;
        if (!PlanDcLocked(hwnd, false, &update, plan))
            return nullptr;
        // Children are painted after their parent: whatever the parent draws
        // over them, they draw again.
        for (HWND c : hwnd->children)
        {
            if (!c->visible)
                continue;
            RECT cr;
            if (!IntersectRect(&cr, &update, &c->rect))
                continue;
            OffsetRect(&cr, -(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
            InvalidateLocked(c, &cr, true, true, false, false);
        }
    }
    HDC dc = MakeDc(plan);
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    ps->rcPaint = update;
    ps->fErase = TRUE;
    if (erase)
        ps->fErase =
            SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps)
{
    if (ps && ps->hdc)
        acHostDeleteSurfaceDC(ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    DcPlan plan;
    cairo_surface_t* screen = ScreenSurface();
    {
        Guard lock(Lock());
        if (!hwnd || hwnd == Desktop())
        {
            plan.surface = cairo_surface_reference(screen);
            plan.clip = RECT{0, 0, cairo_image_surface_get_width(plan.surface),
                             cairo_image_surface_get_height(plan.surface)};
        }
        else if (!Checked(hwnd) || !PlanDcLocked(hwnd, false, nullptr, plan))
            return nullptr;
    }
    return MakeDc(plan);
}

HDC GetWindowDC(HWND hwnd)
{
    DcPlan plan;
    {
        Guard lock(Lock());
        if (!hwnd || hwnd == Desktop())
        {
            lock.unlock();
            return GetDC(nullptr);
        }
        if (!Checked(hwnd) || !PlanDcLocked(hwnd, true, nullptr, plan))
            return nullptr;
    }
    return MakeDc(plan);
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
    DcPlan plan;
    RECT box{};
    const bool hasBox = clip && GetRgnBox(clip, &box) > 1;
    {
        Guard lock(Lock());
        if (!hwnd || hwnd == Desktop())
        {
            lock.unlock();
            return GetDC(nullptr);
        }
        if (!Checked(hwnd) ||
            !PlanDcLocked(hwnd, (flags & DCX_WINDOW) != 0, hasBox ? &box : nullptr, plan))
            return nullptr;
    }
    return MakeDc(plan);
}

int ReleaseDC(HWND, HDC dc)
{
    if (!dc || !acHostSurfaceOfDC(dc))
        return 0;
    acHostDeleteSurfaceDC(dc);
    return 1;
}

BOOL LockWindowUpdate(HWND)
{
    return TRUE;
}

// ---------------------------------------------------------------------------
// Pictures.

namespace
{
cairo_surface_t* CropLocked(HWND hwnd, bool whole)
{
    HWND root = RootLocked(hwnd);
    EnsureSurfaceLocked(root);
    const POINT at = WindowOnSurfaceLocked(hwnd);
    RECT area =
        whole ? RECT{0, 0, hwnd->rect.right - hwnd->rect.left, hwnd->rect.bottom - hwnd->rect.top}
              : ClientSize(hwnd);
    const POINT o = whole ? at : POINT{at.x + hwnd->client.left, at.y + hwnd->client.top};
    const int w = std::max<LONG>(1, area.right), h = std::max<LONG>(1, area.bottom);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, root->surface, -o.x, -o.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

void PaintPending(HWND hwnd)
{
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (!root)
        return;
    auto paint = [root]
    {
        for (int round = 0; round < 8; ++round)
        {
            PaintNowRecursive(root, true);
            Guard lock(Lock());
            HWND pending = nullptr;
            if (!root->thread || !FindPaintWindowLocked(root->thread, root, &pending))
                break;
        }
        return LRESULT(0);
    };
    CallOnOwner(root, paint);
}
} // namespace

cairo_surface_t* acHostWindowSurface(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return nullptr;
    PaintPending(hwnd);
    Guard lock(Lock());
    if (!IsLive(hwnd))
        return nullptr;
    return CropLocked(hwnd, false);
}

bool acHostSnapWindow(HWND hwnd, const std::string& path, bool wholeWindow)
{
    if (!IsWindow(hwnd))
        return false;
    PaintPending(hwnd);
    cairo_surface_t* s = nullptr;
    {
        Guard lock(Lock());
        if (!IsLive(hwnd))
            return false;
        s = CropLocked(hwnd, wholeWindow);
    }
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}
