// GDI+ objects: images and bitmaps, brushes, pens, paths, image attributes and
// the Graphics that draws with them into 32-bit premultiplied surfaces. C++14,
// included through gdiplus.h. Objects are neither copyable nor assignable;
// each keeps the status of its last call (GetLastStatus reads and clears it).
#pragma once
#include "win/gdiplus_types.h"

struct IStream;

namespace Gdiplus
{
class GpImage;
class GpBrush;
class GpPen;
class GpPath;
class GpImageAttributes;
class GpGraphics;
class Graphics;

typedef BOOL(CALLBACK* DrawImageAbort)(void*);

enum CompositingQuality
{
    CompositingQualityInvalid = QualityModeInvalid,
    CompositingQualityDefault = QualityModeDefault,
    CompositingQualityHighSpeed = QualityModeLow,
    CompositingQualityHighQuality = QualityModeHigh,
    CompositingQualityGammaCorrected = 3,
    CompositingQualityAssumeLinear = 4
};

class Image
{
public:
    // Decodes a PNG read through IStream::Read.
    Image(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    virtual ~Image();
    static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);

    UINT GetWidth();
    UINT GetHeight();
    Status GetBounds(RectF* srcRect, Unit* srcUnit);
    ::Gdiplus::PixelFormat GetPixelFormat();
    ImageType GetType() const;
    Image* Clone();
    Status GetLastStatus() const;

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

protected:
    Image();
    Status SetStatus(Status status) const;

    GpImage* nativeImage;
    mutable Status lastResult;

    friend class Graphics;
};

class Bitmap : public Image
{
public:
    Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    Bitmap(INT width, INT height, ::Gdiplus::PixelFormat format = PixelFormat32bppARGB);
    // A copy of a GDI bitmap; its alpha is not kept (the copy is opaque).
    Bitmap(HBITMAP hbm, HPALETTE hpal);
    static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromHBITMAP(HBITMAP hbm, HPALETTE hpal);

    Status GetPixel(INT x, INT y, Color* color);
    Status SetPixel(INT x, INT y, const Color& color);
    Status LockBits(const Rect* rect, UINT flags, ::Gdiplus::PixelFormat format,
                    BitmapData* lockedBitmapData);
    Status UnlockBits(BitmapData* lockedBitmapData);
    // A 32-bit DIB section with premultiplied alpha: the image over `colorBackground`.
    Status GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn);

protected:
    Bitmap() {}
};

class Brush
{
public:
    virtual ~Brush();
    virtual Brush* Clone() const;
    BrushType GetType() const;
    Status GetLastStatus() const;

    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

protected:
    Brush();
    Status SetStatus(Status status) const;

    GpBrush* nativeBrush;
    mutable Status lastResult;

    friend class Graphics;
    friend class Pen;
};

class SolidBrush : public Brush
{
public:
    SolidBrush(const Color& color);
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);
};

class LinearGradientBrush : public Brush
{
public:
    LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2,
                        LinearGradientMode mode);
    LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2,
                        LinearGradientMode mode);
    LinearGradientBrush(const PointF& point1, const PointF& point2, const Color& color1,
                        const Color& color2);
    LinearGradientBrush(const Point& point1, const Point& point2, const Color& color1,
                        const Color& color2);

    // Preset blend: colours at positions from 0 (start) to 1 (end).
    Status SetInterpolationColors(const Color* presetColors, const REAL* blendPositions, INT count);
    INT GetInterpolationColorCount() const;
    Status GetInterpolationColors(Color* presetColors, REAL* blendPositions, INT count) const;
    Status SetLinearColors(const Color& color1, const Color& color2);
    Status GetLinearColors(Color* colors) const;
    Status GetRectangle(RectF* rect) const;
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode() const;
    Status SetGammaCorrection(BOOL useGammaCorrection);
    BOOL GetGammaCorrection() const;
};

class Pen
{
public:
    Pen(const Color& color, REAL width = 1.0f);
    Pen(const Brush* brush, REAL width = 1.0f);
    ~Pen();
    Status SetAlignment(PenAlignment penAlignment);
    PenAlignment GetAlignment() const;
    Status SetWidth(REAL width);
    REAL GetWidth() const;
    Status SetColor(const Color& color);
    Status GetColor(Color* color) const;
    Status GetLastStatus() const;

    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

private:
    Status SetStatus(Status status) const;
    GpPen* nativePen;
    mutable Status lastResult;
    friend class Graphics;
};

class GraphicsPath
{
public:
    GraphicsPath(FillMode fillMode = FillModeAlternate);
    ~GraphicsPath();
    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLine(INT x1, INT y1, INT x2, INT y2);
    Status AddLine(const PointF& pt1, const PointF& pt2);
    Status AddLine(const Point& pt1, const Point& pt2);
    Status AddLines(const PointF* points, INT count);
    Status AddRectangle(const RectF& rect);
    Status AddRectangle(const Rect& rect);
    Status AddEllipse(const RectF& rect);
    Status AddEllipse(REAL x, REAL y, REAL width, REAL height);
    Status StartFigure();
    Status CloseFigure();
    Status CloseAllFigures();
    Status Reset();
    INT GetPointCount() const;
    FillMode GetFillMode() const;
    Status SetFillMode(FillMode fillmode);
    Status GetLastStatus() const;

    GraphicsPath(const GraphicsPath&) = delete;
    GraphicsPath& operator=(const GraphicsPath&) = delete;

private:
    Status SetStatus(Status status) const;
    GpPath* nativePath;
    mutable Status lastResult;
    friend class Graphics;
};

class ImageAttributes
{
public:
    ImageAttributes();
    ~ImageAttributes();
    // Applied to each pixel's straight (not premultiplied) colour, then clamped.
    Status SetColorMatrix(const ColorMatrix* colorMatrix,
                          ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetWrapMode(WrapMode wrap, const Color& color = Color(), BOOL clamp = FALSE);
    ImageAttributes* Clone() const;
    Status GetLastStatus() const;

    ImageAttributes(const ImageAttributes&) = delete;
    ImageAttributes& operator=(const ImageAttributes&) = delete;

private:
    Status SetStatus(Status status) const;
    GpImageAttributes* nativeImageAttr;
    mutable Status lastResult;
    friend class Graphics;
};

class Graphics
{
public:
    // Draws on what the DC draws on, in its logical coordinates and clip.
    Graphics(HDC hdc);
    Graphics(Image* image);
    ~Graphics();
    static Graphics* FromHDC(HDC hdc);
    static Graphics* FromImage(Image* image);

    Status Clear(const Color& color);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, const Rect& rect);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, const PointF& pt1, const PointF& pt2);
    Status DrawLine(const Pen* pen, const Point& pt1, const Point& pt2);
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status DrawRectangle(const Pen* pen, const Rect& rect);
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);

    Status DrawImage(Image* image, REAL x, REAL y);
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, const RectF& rect);
    Status DrawImage(Image* image, const Rect& rect);
    Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status DrawImage(Image* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth,
                     REAL srcheight, Unit srcUnit);
    Status DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                     Unit srcUnit);
    Status DrawImage(Image* image, const RectF& destRect, REAL srcx, REAL srcy, REAL srcwidth,
                     REAL srcheight, Unit srcUnit, const ImageAttributes* imageAttributes = NULL,
                     DrawImageAbort callback = NULL, void* callbackData = NULL);
    Status DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth,
                     INT srcheight, Unit srcUnit, const ImageAttributes* imageAttributes = NULL,
                     DrawImageAbort callback = NULL, void* callbackData = NULL);

    Status SetSmoothingMode(SmoothingMode smoothingMode);
    SmoothingMode GetSmoothingMode() const;
    Status SetTextRenderingHint(TextRenderingHint newMode);
    TextRenderingHint GetTextRenderingHint() const;
    Status SetInterpolationMode(InterpolationMode interpolationMode);
    InterpolationMode GetInterpolationMode() const;
    Status SetPixelOffsetMode(PixelOffsetMode pixelOffsetMode);
    PixelOffsetMode GetPixelOffsetMode() const;
    Status SetCompositingMode(CompositingMode compositingMode);
    CompositingMode GetCompositingMode() const;
    Status SetCompositingQuality(CompositingQuality compositingQuality);
    CompositingQuality GetCompositingQuality() const;
    void Flush();
    Status GetLastStatus() const;

    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

private:
    Status SetStatus(Status status) const;
    GpGraphics* nativeGraphics;
    mutable Status lastResult;
};
} // namespace Gdiplus
