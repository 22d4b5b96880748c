// GDI+ images: PNG decoding from a COM stream, bitmaps made empty or from GDI
// bitmaps, pixel access, LockBits, GDI bitmaps made from images, and the
// image attributes that carry a colour matrix.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "win/gdi_surface.h"
#include "win/gdiplus_native.h"

namespace Gdiplus
{
namespace
{
cairo_status_t ReadStream(void* closure, unsigned char* data, unsigned int length)
{
    auto* stream = static_cast<IStream*>(closure);
    while (length > 0)
    {
        ULONG read = 0;
        HRESULT hr = stream->Read(data, length, &read);
        if (FAILED(hr) || read == 0)
            return CAIRO_STATUS_READ_ERROR;
        data += read;
        length -= read;
    }
    return CAIRO_STATUS_SUCCESS;
}

// An ARGB32 copy of any image surface (RGB24 becomes opaque).
cairo_surface_t* ToArgb(cairo_surface_t* s)
{
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out);
    return out;
}

uint32_t* Pixels(cairo_surface_t* s, int& stride)
{
    cairo_surface_flush(s);
    stride = cairo_image_surface_get_stride(s) / 4;
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
}

uint32_t Premultiply(ARGB c)
{
    uint32_t a = c >> 24;
    auto ch = [&](int shift) { return (((c >> shift) & 0xFF) * a + 127) / 255; };
    return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

ARGB Unpremultiply(uint32_t p)
{
    uint32_t a = p >> 24;
    if (a == 0)
        return 0;
    auto ch = [&](int shift) { return std::min(255u, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
    return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

GpImage* Decode(IStream* stream, Status& status)
{
    status = Ok;
    if (!GdiplusRunning())
    {
        status = GdiplusNotInitialized;
        return nullptr;
    }
    if (!stream)
    {
        status = InvalidParameter;
        return nullptr;
    }
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(ReadStream, stream);
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(png);
        status = InvalidParameter;
        return nullptr;
    }
    auto* image = new GpImage;
    image->format = cairo_image_surface_get_format(png) == CAIRO_FORMAT_ARGB32
                        ? PixelFormat32bppARGB
                        : PixelFormat24bppRGB;
    image->surface = ToArgb(png);
    cairo_surface_destroy(png);
    return image;
}
} // namespace

// --------------------------------------------------------------------- Image
Image::Image() : nativeImage(nullptr), lastResult(Ok) {}

Image::Image(IStream* stream, BOOL) : nativeImage(nullptr), lastResult(Ok)
{
    Status status;
    nativeImage = Decode(stream, status);
    SetStatus(status);
}

Image::~Image()
{
    delete nativeImage;
}

Image* Image::FromStream(IStream* stream, BOOL useEmbeddedColorManagement)
{
    return new Image(stream, useEmbeddedColorManagement);
}

Status Image::SetStatus(Status status) const
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status Image::GetLastStatus() const
{
    Status s = lastResult;
    lastResult = Ok;
    return s;
}

UINT Image::GetWidth()
{
    if (!nativeImage)
    {
        SetStatus(InvalidParameter);
        return 0;
    }
    return static_cast<UINT>(cairo_image_surface_get_width(nativeImage->surface));
}

UINT Image::GetHeight()
{
    if (!nativeImage)
    {
        SetStatus(InvalidParameter);
        return 0;
    }
    return static_cast<UINT>(cairo_image_surface_get_height(nativeImage->surface));
}

Status Image::GetBounds(RectF* srcRect, Unit* srcUnit)
{
    if (!nativeImage || !srcRect || !srcUnit)
        return SetStatus(InvalidParameter);
    *srcRect = RectF(0, 0, static_cast<REAL>(GetWidth()), static_cast<REAL>(GetHeight()));
    *srcUnit = UnitPixel;
    return Ok;
}

PixelFormat Image::GetPixelFormat()
{
    return nativeImage ? nativeImage->format : PixelFormatUndefined;
}

ImageType Image::GetType() const
{
    return nativeImage ? ImageTypeBitmap : ImageTypeUnknown;
}

Image* Image::Clone()
{
    auto* copy = new Bitmap(1, 1);
    if (!nativeImage)
    {
        copy->SetStatus(InvalidParameter);
        return copy;
    }
    if (copy->nativeImage)
    {
        cairo_surface_destroy(copy->nativeImage->surface);
        copy->nativeImage->surface = ToArgb(nativeImage->surface);
        copy->nativeImage->format = nativeImage->format;
    }
    return copy;
}

// -------------------------------------------------------------------- Bitmap
Bitmap::Bitmap(IStream* stream, BOOL)
{
    Status status;
    nativeImage = Decode(stream, status);
    SetStatus(status);
}

Bitmap::Bitmap(INT width, INT height, ::Gdiplus::PixelFormat format)
{
    if (!GdiplusRunning())
    {
        SetStatus(GdiplusNotInitialized);
        return;
    }
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
    {
        SetStatus(InvalidParameter);
        return;
    }
    nativeImage = new GpImage;
    nativeImage->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    nativeImage->format = format;
}

Bitmap::Bitmap(HBITMAP hbm, HPALETTE)
{
    if (!GdiplusRunning())
    {
        SetStatus(GdiplusNotInitialized);
        return;
    }
    cairo_surface_t* source = acHostSurfaceOfBitmap(hbm);
    if (!source)
    {
        SetStatus(InvalidParameter);
        return;
    }
    nativeImage = new GpImage;
    nativeImage->surface = ToArgb(source);
    nativeImage->format = PixelFormat32bppRGB;
    int stride;
    uint32_t* p = Pixels(nativeImage->surface, stride);
    int w = cairo_image_surface_get_width(nativeImage->surface);
    int h = cairo_image_surface_get_height(nativeImage->surface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[y * stride + x] |= 0xFF000000u;
    cairo_surface_mark_dirty(nativeImage->surface);
}

Bitmap* Bitmap::FromStream(IStream* stream, BOOL useEmbeddedColorManagement)
{
    return new Bitmap(stream, useEmbeddedColorManagement);
}

Bitmap* Bitmap::FromHBITMAP(HBITMAP hbm, HPALETTE hpal)
{
    return new Bitmap(hbm, hpal);
}

Status Bitmap::GetPixel(INT x, INT y, Color* color)
{
    if (!nativeImage || !color || x < 0 || y < 0 || x >= static_cast<INT>(GetWidth()) ||
        y >= static_cast<INT>(GetHeight()))
        return SetStatus(InvalidParameter);
    int stride;
    uint32_t* p = Pixels(nativeImage->surface, stride);
    color->SetValue(Unpremultiply(p[y * stride + x]));
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color)
{
    if (!nativeImage || x < 0 || y < 0 || x >= static_cast<INT>(GetWidth()) ||
        y >= static_cast<INT>(GetHeight()))
        return SetStatus(InvalidParameter);
    int stride;
    uint32_t* p = Pixels(nativeImage->surface, stride);
    p[y * stride + x] = Premultiply(color.GetValue());
    cairo_surface_mark_dirty(nativeImage->surface);
    return Ok;
}

Status Bitmap::LockBits(const Rect* rect, UINT flags, ::Gdiplus::PixelFormat format,
                        BitmapData* data)
{
    if (!nativeImage || !data)
        return SetStatus(InvalidParameter);
    if (nativeImage->locked)
        return SetStatus(WrongState);
    if (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB &&
        format != PixelFormat32bppRGB)
        return SetStatus(NotImplemented);
    Rect r = rect ? *rect : Rect(0, 0, GetWidth(), GetHeight());
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 ||
        r.X + r.Width > static_cast<INT>(GetWidth()) ||
        r.Y + r.Height > static_cast<INT>(GetHeight()))
        return SetStatus(InvalidParameter);
    GpImage& img = *nativeImage;
    uint8_t* buffer;
    INT stride;
    if (flags & ImageLockModeUserInputBuf)
    {
        if (!data->Scan0)
            return SetStatus(InvalidParameter);
        buffer = static_cast<uint8_t*>(data->Scan0);
        stride = data->Stride;
    }
    else
    {
        img.lockBuffer.assign(static_cast<size_t>(r.Width) * r.Height * 4, 0);
        buffer = img.lockBuffer.data();
        stride = r.Width * 4;
    }
    if (flags & ImageLockModeRead)
    {
        int sstride;
        uint32_t* p = Pixels(img.surface, sstride);
        for (INT y = 0; y < r.Height; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(buffer + static_cast<ptrdiff_t>(y) * stride);
            for (INT x = 0; x < r.Width; ++x)
            {
                uint32_t v = p[(r.Y + y) * sstride + r.X + x];
                row[x] = format == PixelFormat32bppPARGB ? v
                         : format == PixelFormat32bppRGB ? (Unpremultiply(v) | 0xFF000000u)
                                                         : Unpremultiply(v);
            }
        }
    }
    img.locked = true;
    img.lockRect = r;
    img.lockFlags = flags;
    img.lockFormat = format;
    data->Width = static_cast<UINT>(r.Width);
    data->Height = static_cast<UINT>(r.Height);
    data->Stride = stride;
    data->PixelFormat = format;
    data->Scan0 = buffer;
    data->Reserved = 0;
    return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data)
{
    if (!nativeImage || !data || !nativeImage->locked)
        return SetStatus(InvalidParameter);
    GpImage& img = *nativeImage;
    if (img.lockFlags & ImageLockModeWrite)
    {
        int sstride;
        uint32_t* p = Pixels(img.surface, sstride);
        const Rect& r = img.lockRect;
        for (INT y = 0; y < r.Height; ++y)
        {
            auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data->Scan0) +
                                                          static_cast<ptrdiff_t>(y) * data->Stride);
            for (INT x = 0; x < r.Width; ++x)
            {
                uint32_t v = row[x];
                p[(r.Y + y) * sstride + r.X + x] = img.lockFormat == PixelFormat32bppPARGB ? v
                                                   : img.lockFormat == PixelFormat32bppRGB
                                                       ? (v | 0xFF000000u)
                                                       : Premultiply(v);
            }
        }
        cairo_surface_mark_dirty(img.surface);
    }
    img.locked = false;
    img.lockBuffer.clear();
    return Ok;
}

Status Bitmap::GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn)
{
    if (!nativeImage || !hbmReturn)
        return SetStatus(InvalidParameter);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = static_cast<LONG>(GetWidth());
    bi.bmiHeader.biHeight = -static_cast<LONG>(GetHeight());
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HBITMAP hbm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    cairo_surface_t* target = acHostSurfaceOfBitmap(hbm);
    if (!target)
    {
        DeleteObject(hbm);
        return SetStatus(OutOfMemory);
    }
    cairo_t* cr = cairo_create(target);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, colorBackground.GetR() / 255.0, colorBackground.GetG() / 255.0,
                          colorBackground.GetB() / 255.0, colorBackground.GetA() / 255.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, nativeImage->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    *hbmReturn = hbm;
    return Ok;
}

// ---------------------------------------------------------- ImageAttributes
ImageAttributes::ImageAttributes() : nativeImageAttr(new GpImageAttributes), lastResult(Ok) {}

ImageAttributes::~ImageAttributes()
{
    delete nativeImageAttr;
}

Status ImageAttributes::SetStatus(Status status) const
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status ImageAttributes::GetLastStatus() const
{
    Status s = lastResult;
    lastResult = Ok;
    return s;
}

Status ImageAttributes::SetColorMatrix(const ColorMatrix* colorMatrix, ColorMatrixFlags mode,
                                       ColorAdjustType type)
{
    if (!colorMatrix || mode > ColorMatrixFlagsAltGray || type >= ColorAdjustTypeCount)
        return SetStatus(InvalidParameter);
    // Only bitmaps are drawn through image attributes here.
    if (type != ColorAdjustTypeDefault && type != ColorAdjustTypeBitmap)
        return Ok;
    nativeImageAttr->hasMatrix = true;
    nativeImageAttr->matrix = *colorMatrix;
    nativeImageAttr->flags = mode;
    return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType type)
{
    if (type == ColorAdjustTypeDefault || type == ColorAdjustTypeBitmap)
        nativeImageAttr->hasMatrix = false;
    return Ok;
}

Status ImageAttributes::SetWrapMode(WrapMode, const Color&, BOOL)
{
    return Ok;
}

ImageAttributes* ImageAttributes::Clone() const
{
    auto* copy = new ImageAttributes;
    *copy->nativeImageAttr = *nativeImageAttr;
    return copy;
}
} // namespace Gdiplus
