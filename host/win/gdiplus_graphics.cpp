// GDI+ drawing: brushes, pens, paths and Graphics on an image or a DC.
// Coordinates follow GDI+: with the default pixel offset a pixel's centre
// lies on whole coordinates, so shapes are drawn half a pixel up and left of
// cairo's grid; images are placed on the pixel grid itself and scaled from
// the nearest pixels of their source rectangle (bilinear unless the
// interpolation mode asks for nearest neighbour).
#include <algorithm>
#include <cmath>

#include "win/gdi_objects.h"
#include "win/gdiplus_native.h"

namespace Gdiplus
{
namespace
{
void SetArgb(cairo_t* cr, ARGB c)
{
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                          (c & 0xFF) / 255.0, (c >> 24) / 255.0);
}

void AddStop(cairo_pattern_t* p, double offset, ARGB c)
{
    cairo_pattern_add_color_stop_rgba(p, offset, ((c >> 16) & 0xFF) / 255.0,
                                      ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                      (c >> 24) / 255.0);
}

void InitGradient(GpBrush* b, PointF p1, PointF p2, RectF rect, const Color& c1, const Color& c2)
{
    b->type = BrushTypeLinearGradient;
    b->p1 = p1;
    b->p2 = p2;
    b->rect = rect;
    b->colors[0] = c1.GetValue();
    b->colors[1] = c2.GetValue();
}

void InitGradientRect(GpBrush* b, const RectF& r, const Color& c1, const Color& c2,
                      LinearGradientMode mode)
{
    PointF start(r.X, r.Y), end(r.X + r.Width, r.Y);
    if (mode == LinearGradientModeVertical)
        end = PointF(r.X, r.Y + r.Height);
    else if (mode == LinearGradientModeForwardDiagonal)
        end = PointF(r.X + r.Width, r.Y + r.Height);
    else if (mode == LinearGradientModeBackwardDiagonal)
    {
        start = PointF(r.X + r.Width, r.Y);
        end = PointF(r.X, r.Y + r.Height);
    }
    InitGradient(b, start, end, r, c1, c2);
}

// Applies `m` to one premultiplied pixel through its straight colour.
uint32_t ApplyMatrix(uint32_t p, const ColorMatrix& m, ColorMatrixFlags flags)
{
    double a = (p >> 24) / 255.0;
    double in[4] = {0, 0, 0, a};
    if (a > 0)
        for (int i = 0; i < 3; ++i)
            in[i] = std::min(1.0, ((p >> (16 - 8 * i)) & 0xFF) / 255.0 / a);
    if (flags == ColorMatrixFlagsSkipGrays && in[0] == in[1] && in[1] == in[2])
        return p;
    double out[4];
    for (int c = 0; c < 4; ++c)
    {
        double v = m.m[4][c];
        for (int r = 0; r < 4; ++r)
            v += in[r] * m.m[r][c];
        out[c] = std::clamp(v, 0.0, 1.0);
    }
    uint32_t alpha = static_cast<uint32_t>(std::lround(out[3] * 255));
    uint32_t result = alpha << 24;
    for (int i = 0; i < 3; ++i)
        result |= static_cast<uint32_t>(std::lround(out[i] * out[3] * 255)) << (16 - 8 * i);
    return result;
}
} // namespace

cairo_pattern_t* GpBrush::Pattern() const
{
    if (type == BrushTypeSolidColor)
        return cairo_pattern_create_rgba(((color >> 16) & 0xFF) / 255.0,
                                         ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                                         (color >> 24) / 255.0);
    cairo_pattern_t* p = cairo_pattern_create_linear(p1.X, p1.Y, p2.X, p2.Y);
    if (!presetColors.empty())
        for (size_t i = 0; i < presetColors.size(); ++i)
            AddStop(p, presetPositions[i], presetColors[i]);
    else
    {
        AddStop(p, 0, colors[0]);
        AddStop(p, 1, colors[1]);
    }
    switch (wrap)
    {
    case WrapModeTile:
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        break;
    case WrapModeClamp:
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        break;
    default:
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REFLECT);
        break;
    }
    return p;
}

// --------------------------------------------------------------------- Brush
Brush::Brush() : nativeBrush(new GpBrush), lastResult(Ok) {}

Brush::~Brush()
{
    delete nativeBrush;
}

Brush* Brush::Clone() const
{
    auto* copy = new SolidBrush(Color());
    *copy->nativeBrush = *nativeBrush;
    return copy;
}

BrushType Brush::GetType() const
{
    return nativeBrush->type;
}

Status Brush::SetStatus(Status status) const
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status Brush::GetLastStatus() const
{
    Status s = lastResult;
    lastResult = Ok;
    return s;
}

SolidBrush::SolidBrush(const Color& color)
{
    nativeBrush->color = color.GetValue();
}

Status SolidBrush::GetColor(Color* color) const
{
    if (!color)
        return SetStatus(InvalidParameter);
    color->SetValue(nativeBrush->color);
    return Ok;
}

Status SolidBrush::SetColor(const Color& color)
{
    nativeBrush->color = color.GetValue();
    return Ok;
}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& color1,
                                         const Color& color2, LinearGradientMode mode)
{
    InitGradientRect(nativeBrush, rect, color1, color2, mode);
    if (rect.Width <= 0 || rect.Height <= 0)
        SetStatus(OutOfMemory);
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2,
                                         LinearGradientMode mode)
{
    RectF r(static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
            static_cast<REAL>(rect.Height));
    InitGradientRect(nativeBrush, r, color1, color2, mode);
    if (rect.Width <= 0 || rect.Height <= 0)
        SetStatus(OutOfMemory);
}

LinearGradientBrush::LinearGradientBrush(const PointF& point1, const PointF& point2,
                                         const Color& color1, const Color& color2)
{
    RectF r(std::min(point1.X, point2.X), std::min(point1.Y, point2.Y),
            std::fabs(point2.X - point1.X), std::fabs(point2.Y - point1.Y));
    InitGradient(nativeBrush, point1, point2, r, color1, color2);
    if (point1.X == point2.X && point1.Y == point2.Y)
        SetStatus(OutOfMemory);
}

LinearGradientBrush::LinearGradientBrush(const Point& point1, const Point& point2,
                                         const Color& color1, const Color& color2)
    : LinearGradientBrush(PointF(static_cast<REAL>(point1.X), static_cast<REAL>(point1.Y)),
                          PointF(static_cast<REAL>(point2.X), static_cast<REAL>(point2.Y)), color1,
                          color2)
{
}

Status LinearGradientBrush::SetInterpolationColors(const Color* presetColors,
                                                   const REAL* blendPositions, INT count)
{
    if (!presetColors || !blendPositions || count < 2 || blendPositions[0] != 0.0f ||
        blendPositions[count - 1] != 1.0f)
        return SetStatus(InvalidParameter);
    for (INT i = 1; i < count; ++i)
        if (blendPositions[i] < blendPositions[i - 1])
            return SetStatus(InvalidParameter);
    nativeBrush->presetColors.clear();
    nativeBrush->presetPositions.assign(blendPositions, blendPositions + count);
    for (INT i = 0; i < count; ++i)
        nativeBrush->presetColors.push_back(presetColors[i].GetValue());
    return Ok;
}

INT LinearGradientBrush::GetInterpolationColorCount() const
{
    return static_cast<INT>(nativeBrush->presetColors.size());
}

Status LinearGradientBrush::GetInterpolationColors(Color* presetColors, REAL* blendPositions,
                                                   INT count) const
{
    INT n = GetInterpolationColorCount();
    if (!presetColors || !blendPositions || count < n || n == 0)
        return SetStatus(InvalidParameter);
    for (INT i = 0; i < n; ++i)
    {
        presetColors[i].SetValue(nativeBrush->presetColors[i]);
        blendPositions[i] = nativeBrush->presetPositions[i];
    }
    return Ok;
}

Status LinearGradientBrush::SetLinearColors(const Color& color1, const Color& color2)
{
    nativeBrush->colors[0] = color1.GetValue();
    nativeBrush->colors[1] = color2.GetValue();
    nativeBrush->presetColors.clear();
    nativeBrush->presetPositions.clear();
    return Ok;
}

Status LinearGradientBrush::GetLinearColors(Color* colors) const
{
    if (!colors)
        return SetStatus(InvalidParameter);
    colors[0].SetValue(nativeBrush->colors[0]);
    colors[1].SetValue(nativeBrush->colors[1]);
    return Ok;
}

Status LinearGradientBrush::GetRectangle(RectF* rect) const
{
    if (!rect)
        return SetStatus(InvalidParameter);
    *rect = nativeBrush->rect;
    return Ok;
}

Status LinearGradientBrush::SetWrapMode(WrapMode wrapMode)
{
    // A linear gradient cannot clamp.
    if (wrapMode < WrapModeTile || wrapMode >= WrapModeClamp)
        return SetStatus(InvalidParameter);
    nativeBrush->wrap = wrapMode;
    return Ok;
}

WrapMode LinearGradientBrush::GetWrapMode() const
{
    return nativeBrush->wrap;
}

Status LinearGradientBrush::SetGammaCorrection(BOOL useGammaCorrection)
{
    nativeBrush->gamma = useGammaCorrection;
    return Ok;
}

BOOL LinearGradientBrush::GetGammaCorrection() const
{
    return nativeBrush->gamma;
}

// ----------------------------------------------------------------------- Pen
Pen::Pen(const Color& color, REAL width) : nativePen(new GpPen), lastResult(Ok)
{
    nativePen->color = color.GetValue();
    nativePen->width = width;
}

Pen::Pen(const Brush* brush, REAL width) : nativePen(new GpPen), lastResult(Ok)
{
    nativePen->width = width;
    if (!brush)
    {
        SetStatus(InvalidParameter);
        return;
    }
    nativePen->hasBrush = true;
    nativePen->brush = *brush->nativeBrush;
    nativePen->color = brush->nativeBrush->color;
}

Pen::~Pen()
{
    delete nativePen;
}

Status Pen::SetStatus(Status status) const
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status Pen::GetLastStatus() const
{
    Status s = lastResult;
    lastResult = Ok;
    return s;
}

Status Pen::SetAlignment(PenAlignment penAlignment)
{
    nativePen->alignment = penAlignment;
    return Ok;
}

PenAlignment Pen::GetAlignment() const
{
    return nativePen->alignment;
}

Status Pen::SetWidth(REAL width)
{
    nativePen->width = width;
    return Ok;
}

REAL Pen::GetWidth() const
{
    return nativePen->width;
}

Status Pen::SetColor(const Color& color)
{
    nativePen->color = color.GetValue();
    nativePen->hasBrush = false;
    return Ok;
}

Status Pen::GetColor(Color* color) const
{
    if (!color)
        return SetStatus(InvalidParameter);
    color->SetValue(nativePen->color);
    return Ok;
}

// -------------------------------------------------------------- GraphicsPath
GraphicsPath::GraphicsPath(FillMode fillMode) : nativePath(new GpPath), lastResult(Ok)
{
    nativePath->fillMode = fillMode;
}

GraphicsPath::~GraphicsPath()
{
    delete nativePath;
}

Status GraphicsPath::SetStatus(Status status) const
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status GraphicsPath::GetLastStatus() const
{
    Status s = lastResult;
    lastResult = Ok;
    return s;
}

Status GraphicsPath::AddLines(const PointF* points, INT count)
{
    if (!points || count < 1)
        return SetStatus(InvalidParameter);
    GpPath& p = *nativePath;
    if (p.startNew || p.figures.empty())
    {
        p.figures.emplace_back();
        p.startNew = false;
    }
    auto& pts = p.figures.back().points;
    for (INT i = 0; i < count; ++i)
        if (pts.empty() || pts.back().X != points[i].X || pts.back().Y != points[i].Y)
            pts.push_back(points[i]);
    return Ok;
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2)
{
    PointF pts[2] = {PointF(x1, y1), PointF(x2, y2)};
    return AddLines(pts, 2);
}

Status GraphicsPath::AddLine(INT x1, INT y1, INT x2, INT y2)
{
    return AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2),
                   static_cast<REAL>(y2));
}

Status GraphicsPath::AddLine(const PointF& pt1, const PointF& pt2)
{
    return AddLine(pt1.X, pt1.Y, pt2.X, pt2.Y);
}

Status GraphicsPath::AddLine(const Point& pt1, const Point& pt2)
{
    return AddLine(pt1.X, pt1.Y, pt2.X, pt2.Y);
}

Status GraphicsPath::AddRectangle(const RectF& r)
{
    GpPath::Figure f;
    f.points = {PointF(r.X, r.Y), PointF(r.X + r.Width, r.Y), PointF(r.X + r.Width, r.Y + r.Height),
                PointF(r.X, r.Y + r.Height)};
    f.closed = true;
    nativePath->figures.push_back(f);
    nativePath->startNew = true;
    return Ok;
}

Status GraphicsPath::AddRectangle(const Rect& r)
{
    return AddRectangle(RectF(static_cast<REAL>(r.X), static_cast<REAL>(r.Y),
                              static_cast<REAL>(r.Width), static_cast<REAL>(r.Height)));
}

Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL width, REAL height)
{
    GpPath::Figure f;
    const int kSteps = 64;
    for (int i = 0; i < kSteps; ++i)
    {
        double a = 2 * M_PI * i / kSteps;
        f.points.push_back(PointF(static_cast<REAL>(x + width / 2 * (1 + std::cos(a))),
                                  static_cast<REAL>(y + height / 2 * (1 + std::sin(a)))));
    }
    f.closed = true;
    nativePath->figures.push_back(f);
    nativePath->startNew = true;
    return Ok;
}

Status GraphicsPath::AddEllipse(const RectF& rect)
{
    return AddEllipse(rect.X, rect.Y, rect.Width, rect.Height);
}

Status GraphicsPath::StartFigure()
{
    nativePath->startNew = true;
    return Ok;
}

Status GraphicsPath::CloseFigure()
{
    if (!nativePath->figures.empty())
        nativePath->figures.back().closed = true;
    nativePath->startNew = true;
    return Ok;
}

Status GraphicsPath::CloseAllFigures()
{
    for (auto& f : nativePath->figures)
        f.closed = true;
    nativePath->startNew = true;
    return Ok;
}

Status GraphicsPath::Reset()
{
    nativePath->figures.clear();
    nativePath->startNew = true;
    nativePath->fillMode = FillModeAlternate;
    return Ok;
}

INT GraphicsPath::GetPointCount() const
{
    size_t n = 0;
    for (const auto& f : nativePath->figures)
        n += f.points.size();
    return static_cast<INT>(n);
}

FillMode GraphicsPath::GetFillMode() const
{
    return nativePath->fillMode;
}

Status GraphicsPath::SetFillMode(FillMode fillmode)
{
    nativePath->fillMode = fillmode;
    return Ok;
}

// ------------------------------------------------------------------ Graphics
Graphics::Graphics(HDC hdc) : nativeGraphics(nullptr), lastResult(Ok)
{
    if (!GdiplusRunning())
    {
        SetStatus(GdiplusNotInitialized);
        return;
    }
    GdiLock lock(GdiMutex());
    HDC__* dc = GdiLookupDC(hdc);
    cairo_surface_t* surface = dc ? GdiTargetSurface(dc) : nullptr;
    if (!surface)
    {
        SetStatus(InvalidParameter);
        return;
    }
    nativeGraphics = new GpGraphics;
    nativeGraphics->surface = cairo_surface_reference(surface);
    nativeGraphics->originX = dc->origin.x + dc->state.viewportOrg.x;
    nativeGraphics->originY = dc->origin.y + dc->state.viewportOrg.y;
    nativeGraphics->clip = GdiVisibleRegion(dc);
}

Graphics::Graphics(Image* image) : nativeGraphics(nullptr), lastResult(Ok)
{
    if (!GdiplusRunning())
    {
        SetStatus(GdiplusNotInitialized);
        return;
    }
    if (!image || !image->nativeImage)
    {
        SetStatus(InvalidParameter);
        return;
    }
    nativeGraphics = new GpGraphics;
    nativeGraphics->surface = cairo_surface_reference(image->nativeImage->surface);
}

Graphics::~Graphics()
{
    delete nativeGraphics;
}

Graphics* Graphics::FromHDC(HDC hdc)
{
    return new Graphics(hdc);
}

Graphics* Graphics::FromImage(Image* image)
{
    return new Graphics(image);
}

Status Graphics::SetStatus(Status status) const
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status Graphics::GetLastStatus() const
{
    Status s = lastResult;
    lastResult = Ok;
    return s;
}

namespace
{
// A context in device pixels, clipped; `shapes` adds GDI+'s half-pixel offset.
cairo_t* Begin(const GpGraphics* g, bool shapes)
{
    cairo_surface_mark_dirty(g->surface);
    cairo_t* cr = cairo_create(g->surface);
    if (g->clip)
    {
        for (int i = 0, n = cairo_region_num_rectangles(g->clip); i < n; ++i)
        {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(g->clip, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        cairo_clip(cr);
    }
    cairo_translate(cr, g->originX, g->originY);
    bool half =
        g->pixelOffset == PixelOffsetModeHalf || g->pixelOffset == PixelOffsetModeHighQuality;
    if (shapes && !half)
        cairo_translate(cr, 0.5, 0.5);
    bool smooth = g->smoothing == SmoothingModeAntiAlias ||
                  g->smoothing == SmoothingModeHighQuality ||
                  g->smoothing == SmoothingModeAntiAlias8x8;
    cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, g->compositing == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE
                                                                       : CAIRO_OPERATOR_OVER);
    return cr;
}

void End(const GpGraphics* g, cairo_t* cr)
{
    cairo_destroy(cr);
    cairo_surface_flush(g->surface);
}

void PathOf(cairo_t* cr, const GpPath& path)
{
    for (const auto& f : path.figures)
    {
        if (f.points.empty())
            continue;
        cairo_move_to(cr, f.points[0].X, f.points[0].Y);
        for (size_t i = 1; i < f.points.size(); ++i)
            cairo_line_to(cr, f.points[i].X, f.points[i].Y);
        if (f.closed)
            cairo_close_path(cr);
    }
}

void SetBrush(cairo_t* cr, const GpBrush* b)
{
    cairo_pattern_t* p = b->Pattern();
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void SetPen(cairo_t* cr, const GpPen* pen)
{
    if (pen->hasBrush)
        SetBrush(cr, &pen->brush);
    else
        SetArgb(cr, pen->color);
    cairo_set_line_width(cr, std::max(pen->width, 1.0f));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // Aliased GDI+ lines include both end points.
    cairo_set_line_cap(cr, cairo_get_antialias(cr) == CAIRO_ANTIALIAS_NONE ? CAIRO_LINE_CAP_SQUARE
                                                                           : CAIRO_LINE_CAP_BUTT);
}
} // namespace

Status Graphics::Clear(const Color& color)
{
    if (!nativeGraphics)
        return SetStatus(InvalidParameter);
    cairo_t* cr = Begin(nativeGraphics, false);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetArgb(cr, color.GetValue());
    cairo_paint(cr);
    End(nativeGraphics, cr);
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    GraphicsPath path;
    path.AddRectangle(RectF(x, y, width, height));
    return FillPath(brush, &path);
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& r)
{
    return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& r)
{
    return FillRectangle(brush, static_cast<REAL>(r.X), static_cast<REAL>(r.Y),
                         static_cast<REAL>(r.Width), static_cast<REAL>(r.Height));
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillRectangle(brush, Rect(x, y, width, height));
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    GraphicsPath path;
    path.AddEllipse(x, y, width, height);
    return FillPath(brush, &path);
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (!nativeGraphics || !brush || !path)
        return SetStatus(InvalidParameter);
    cairo_t* cr = Begin(nativeGraphics, true);
    cairo_set_fill_rule(cr, path->nativePath->fillMode == FillModeWinding
                                ? CAIRO_FILL_RULE_WINDING
                                : CAIRO_FILL_RULE_EVEN_ODD);
    PathOf(cr, *path->nativePath);
    SetBrush(cr, brush->nativeBrush);
    cairo_fill(cr);
    End(nativeGraphics, cr);
    return Ok;
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    if (!nativeGraphics || !pen || !path)
        return SetStatus(InvalidParameter);
    cairo_t* cr = Begin(nativeGraphics, true);
    PathOf(cr, *path->nativePath);
    SetPen(cr, pen->nativePen);
    cairo_stroke(cr);
    End(nativeGraphics, cr);
    return Ok;
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    GraphicsPath path;
    path.AddLine(x1, y1, x2, y2);
    return DrawPath(pen, &path);
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2),
                    static_cast<REAL>(y2));
}

Status Graphics::DrawLine(const Pen* pen, const PointF& pt1, const PointF& pt2)
{
    return DrawLine(pen, pt1.X, pt1.Y, pt2.X, pt2.Y);
}

Status Graphics::DrawLine(const Pen* pen, const Point& pt1, const Point& pt2)
{
    return DrawLine(pen, pt1.X, pt1.Y, pt2.X, pt2.Y);
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height)
{
    GraphicsPath path;
    path.AddRectangle(RectF(x, y, width, height));
    return DrawPath(pen, &path);
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& r)
{
    return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height);
}

Status Graphics::DrawRectangle(const Pen* pen, const Rect& r)
{
    return DrawRectangle(pen, static_cast<REAL>(r.X), static_cast<REAL>(r.Y),
                         static_cast<REAL>(r.Width), static_cast<REAL>(r.Height));
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawRectangle(pen, Rect(x, y, width, height));
}

Status Graphics::DrawImage(Image* image, const RectF& dest, REAL srcx, REAL srcy, REAL srcwidth,
                           REAL srcheight, Unit srcUnit, const ImageAttributes* attributes,
                           DrawImageAbort, void*)
{
    if (!nativeGraphics || !image || !image->nativeImage || srcwidth <= 0 || srcheight <= 0 ||
        (srcUnit != UnitPixel && srcUnit != UnitWorld && srcUnit != UnitDisplay))
        return SetStatus(InvalidParameter);
    if (dest.Width == 0 || dest.Height == 0)
        return Ok;
    cairo_surface_t* source = image->nativeImage->surface;
    int iw = cairo_image_surface_get_width(source), ih = cairo_image_surface_get_height(source);
    // The whole pixels the source rectangle touches, inside the image.
    int sx0 = std::max(0, static_cast<int>(std::floor(srcx)));
    int sy0 = std::max(0, static_cast<int>(std::floor(srcy)));
    int sx1 = std::min(iw, static_cast<int>(std::ceil(srcx + srcwidth)));
    int sy1 = std::min(ih, static_cast<int>(std::ceil(srcy + srcheight)));
    if (sx1 <= sx0 || sy1 <= sy0)
        return Ok;
    cairo_surface_flush(source);
    // A copy of that piece, so scaling never reaches pixels beside it.
    cairo_surface_t* piece = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sx1 - sx0, sy1 - sy0);
    {
        cairo_t* c = cairo_create(piece);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(c, source, -sx0, -sy0);
        cairo_paint(c);
        cairo_destroy(c);
        cairo_surface_flush(piece);
    }
    const GpImageAttributes* attr = attributes ? attributes->nativeImageAttr : nullptr;
    if (attr && attr->hasMatrix)
    {
        int stride = cairo_image_surface_get_stride(piece) / 4;
        auto* p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(piece));
        for (int y = 0; y < sy1 - sy0; ++y)
            for (int x = 0; x < sx1 - sx0; ++x)
                p[y * stride + x] = ApplyMatrix(p[y * stride + x], attr->matrix, attr->flags);
        cairo_surface_mark_dirty(piece);
    }
    cairo_t* cr = Begin(nativeGraphics, false);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(piece);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    InterpolationMode im = nativeGraphics->interpolation;
    cairo_pattern_set_filter(pattern, im == InterpolationModeNearestNeighbor ? CAIRO_FILTER_NEAREST
                                      : im == InterpolationModeHighQualityBicubic ||
                                              im == InterpolationModeHighQualityBilinear ||
                                              im == InterpolationModeHighQuality
                                          ? CAIRO_FILTER_GOOD
                                          : CAIRO_FILTER_BILINEAR);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, srcx - sx0, srcy - sy0);
    cairo_matrix_scale(&m, srcwidth / dest.Width, srcheight / dest.Height);
    cairo_matrix_translate(&m, -dest.X, -dest.Y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, dest.X, dest.Y, dest.Width, dest.Height);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
    End(nativeGraphics, cr);
    cairo_surface_destroy(piece);
    return Ok;
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcx, INT srcy, INT srcwidth,
                           INT srcheight, Unit srcUnit, const ImageAttributes* attributes,
                           DrawImageAbort callback, void* callbackData)
{
    return DrawImage(image,
                     RectF(static_cast<REAL>(dest.X), static_cast<REAL>(dest.Y),
                           static_cast<REAL>(dest.Width), static_cast<REAL>(dest.Height)),
                     static_cast<REAL>(srcx), static_cast<REAL>(srcy), static_cast<REAL>(srcwidth),
                     static_cast<REAL>(srcheight), srcUnit, attributes, callback, callbackData);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height)
{
    if (!image || !image->nativeImage)
        return SetStatus(InvalidParameter);
    return DrawImage(image, RectF(x, y, width, height), 0, 0, static_cast<REAL>(image->GetWidth()),
                     static_cast<REAL>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height)
{
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                     static_cast<REAL>(height));
}

Status Graphics::DrawImage(Image* image, const RectF& rect)
{
    return DrawImage(image, rect.X, rect.Y, rect.Width, rect.Height);
}

Status Graphics::DrawImage(Image* image, const Rect& rect)
{
    return DrawImage(image, rect.X, rect.Y, rect.Width, rect.Height);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y)
{
    if (!image || !image->nativeImage)
        return SetStatus(InvalidParameter);
    return DrawImage(image, x, y, static_cast<REAL>(image->GetWidth()),
                     static_cast<REAL>(image->GetHeight()));
}

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth,
                           REAL srcheight, Unit srcUnit)
{
    return DrawImage(image, RectF(x, y, srcwidth, srcheight), srcx, srcy, srcwidth, srcheight,
                     srcUnit);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth,
                           INT srcheight, Unit srcUnit)
{
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(srcx),
                     static_cast<REAL>(srcy), static_cast<REAL>(srcwidth),
                     static_cast<REAL>(srcheight), srcUnit);
}

#define GRAPHICS_MODE(Set, Get, Type, member, invalid)                                             \
    Status Graphics::Set(Type value)                                                               \
    {                                                                                              \
        if (!nativeGraphics || value == invalid)                                                   \
            return SetStatus(InvalidParameter);                                                    \
        nativeGraphics->member = value;                                                            \
        return Ok;                                                                                 \
    }                                                                                              \
    Type Graphics::Get() const                                                                     \
    {                                                                                              \
        return nativeGraphics ? nativeGraphics->member : invalid;                                  \
    }

GRAPHICS_MODE(SetSmoothingMode, GetSmoothingMode, SmoothingMode, smoothing, SmoothingModeInvalid)
GRAPHICS_MODE(SetTextRenderingHint, GetTextRenderingHint, TextRenderingHint, textHint,
              static_cast<TextRenderingHint>(-1))
GRAPHICS_MODE(SetInterpolationMode, GetInterpolationMode, InterpolationMode, interpolation,
              InterpolationModeInvalid)
GRAPHICS_MODE(SetPixelOffsetMode, GetPixelOffsetMode, PixelOffsetMode, pixelOffset,
              PixelOffsetModeInvalid)
GRAPHICS_MODE(SetCompositingMode, GetCompositingMode, CompositingMode, compositing,
              static_cast<CompositingMode>(-1))
GRAPHICS_MODE(SetCompositingQuality, GetCompositingQuality, CompositingQuality, compositingQuality,
              CompositingQualityInvalid)
#undef GRAPHICS_MODE

void Graphics::Flush() {}
} // namespace Gdiplus
