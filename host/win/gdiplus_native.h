// Host-side only (C++17): what the GDI+ wrapper classes hold.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "win/windows.h"

namespace Gdiplus
{
// Pixels are premultiplied ARGB32 in a cairo image surface.
class GpImage
{
public:
    ~GpImage()
    {
        if (surface)
            cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface = nullptr;
    PixelFormat format = PixelFormat32bppARGB;
    // Between LockBits and UnlockBits.
    bool locked = false;
    Rect lockRect;
    UINT lockFlags = 0;
    PixelFormat lockFormat = 0;
    std::vector<uint8_t> lockBuffer;
};

class GpBrush
{
public:
    BrushType type = BrushTypeSolidColor;
    ARGB color = 0xFF000000;
    // Linear gradients: from p1 (position 0) to p2 (position 1).
    PointF p1, p2;
    RectF rect;
    ARGB colors[2] = {0, 0};
    std::vector<ARGB> presetColors;
    std::vector<REAL> presetPositions;
    WrapMode wrap = WrapModeTile;
    BOOL gamma = FALSE;

    // A new cairo pattern in the brush's own coordinates.
    cairo_pattern_t* Pattern() const;
};

class GpPen
{
public:
    ARGB color = 0xFF000000;
    REAL width = 1;
    PenAlignment alignment = PenAlignmentCenter;
    bool hasBrush = false;
    GpBrush brush;
};

class GpPath
{
public:
    struct Figure
    {
        std::vector<PointF> points;
        bool closed = false;
    };
    std::vector<Figure> figures;
    bool startNew = true; // the next point opens a new figure
    FillMode fillMode = FillModeAlternate;
};

class GpImageAttributes
{
public:
    bool hasMatrix = false;
    ColorMatrix matrix{};
    ColorMatrixFlags flags = ColorMatrixFlagsDefault;
};

class GpGraphics
{
public:
    ~GpGraphics()
    {
        if (surface)
            cairo_surface_destroy(surface);
        if (clip)
            cairo_region_destroy(clip);
    }
    cairo_surface_t* surface = nullptr;
    double originX = 0, originY = 0; // device (0, 0) on the surface
    cairo_region_t* clip = nullptr;  // surface coordinates; null: whole surface
    SmoothingMode smoothing = SmoothingModeNone;
    TextRenderingHint textHint = TextRenderingHintSystemDefault;
    InterpolationMode interpolation = InterpolationModeBilinear;
    PixelOffsetMode pixelOffset = PixelOffsetModeNone;
    CompositingMode compositing = CompositingModeSourceOver;
    CompositingQuality compositingQuality = CompositingQualityDefault;
};

// True while GdiplusStartup has a live token.
bool GdiplusRunning();
} // namespace Gdiplus
