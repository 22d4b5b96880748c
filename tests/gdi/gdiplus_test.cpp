// GDI+: PNG decoding from a stream, bitmaps and their pixels, GDI bitmaps made
// from images, fills, gradients, pens, image drawing with colour matrices,
// and drawing through a DC.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi_fixture.h"

using namespace Gdiplus;

namespace
{
// A read-only stream over bytes, counting its references.
class VectorStream : public IStream
{
public:
    explicit VectorStream(std::vector<unsigned char> bytes) : m_Bytes(std::move(bytes)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_Refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_Refs; }
    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* read) override
    {
        ULONG n = static_cast<ULONG>(std::min<size_t>(cb, m_Bytes.size() - m_Pos));
        if (n > 0)
            std::memcpy(pv, m_Bytes.data() + m_Pos, n);
        m_Pos += n;
        if (read)
            *read = n;
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }
    virtual ~VectorStream() = default;

    size_t Position() const { return m_Pos; }

private:
    std::vector<unsigned char> m_Bytes;
    size_t m_Pos = 0;
    ULONG m_Refs = 1;
};

cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A 3 x 2 PNG: opaque red, half-transparent green, transparent / blue, white, grey.
std::vector<unsigned char> SamplePng()
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
    auto* p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    int stride = cairo_image_surface_get_stride(s) / 4;
    const uint32_t pixels[6] = {0xFFFF0000u, 0x80008000u, 0x00000000u,
                                0xFF0000FFu, 0xFFFFFFFFu, 0xFF808080u};
    for (int i = 0; i < 6; ++i)
        p[(i / 3) * stride + i % 3] = pixels[i];
    cairo_surface_mark_dirty(s);
    std::vector<unsigned char> bytes;
    cairo_surface_write_to_png_stream(s, Collect, &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

class GdiPlus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
        objects = acHostLiveGdiObjects();
    }
    void TearDown() override
    {
        GdiplusShutdown(token);
        EXPECT_EQ(acHostLiveGdiObjects(), objects) << "GDI objects leaked";
    }
    ULONG_PTR token = 0;
    int objects = 0;
};

void ExpectColor(Bitmap& b, int x, int y, ARGB expected, int tolerance)
{
    Color c;
    ASSERT_EQ(b.GetPixel(x, y, &c), Ok);
    for (int shift : {24, 16, 8, 0})
        EXPECT_NEAR((c.GetValue() >> shift) & 0xFF, (expected >> shift) & 0xFF, tolerance)
            << x << "," << y << std::hex << " got " << c.GetValue() << " want " << expected;
}

TEST_F(GdiPlus, DecodesAPngFromAStream)
{
    VectorStream stream(SamplePng());
    Bitmap bitmap(&stream);
    ASSERT_EQ(bitmap.GetLastStatus(), Ok);
    EXPECT_EQ(bitmap.GetWidth(), 3u);
    EXPECT_EQ(bitmap.GetHeight(), 2u);
    EXPECT_EQ(bitmap.GetPixelFormat(), PixelFormat32bppARGB);
    RectF bounds;
    Unit unit = UnitWorld;
    ASSERT_EQ(bitmap.GetBounds(&bounds, &unit), Ok);
    EXPECT_EQ(unit, UnitPixel);
    EXPECT_EQ(bounds.Width, 3.0f);
    EXPECT_EQ(bounds.Height, 2.0f);
    ExpectColor(bitmap, 0, 0, 0xFFFF0000u, 0);
    ExpectColor(bitmap, 1, 0, 0x8000FF00u, 1); // straight colour back from premultiplied
    ExpectColor(bitmap, 2, 0, 0x00000000u, 0);
    ExpectColor(bitmap, 0, 1, 0xFF0000FFu, 0);
    ExpectColor(bitmap, 2, 1, 0xFF808080u, 0);
}

TEST_F(GdiPlus, DamagedOrTruncatedPngsFailWithoutAnImage)
{
    std::vector<unsigned char> good = SamplePng();
    std::vector<std::vector<unsigned char>> bad = {
        {},
        std::vector<unsigned char>(good.begin(), good.begin() + 8),
        std::vector<unsigned char>(good.begin(), good.begin() + 30),
        std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2),
        std::vector<unsigned char>(good.begin(), good.end() - 13),
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
    };
    std::vector<unsigned char> header = good;
    header[16] ^= 0xFF; // width byte: the header's checksum no longer matches
    bad.push_back(header);
    std::vector<unsigned char> body = good;
    for (size_t i = 45; i < body.size() - 20; ++i)
        body[i] ^= 0x5A; // image data scrambled
    bad.push_back(body);
    for (size_t i = 0; i < bad.size(); ++i)
    {
        VectorStream stream(bad[i]);
        Bitmap bitmap(&stream);
        EXPECT_NE(bitmap.GetLastStatus(), Ok) << "case " << i;
        EXPECT_EQ(bitmap.GetWidth(), 0u) << "case " << i;
        Color c;
        EXPECT_NE(bitmap.GetPixel(0, 0, &c), Ok);
        HBITMAP h = nullptr;
        EXPECT_NE(bitmap.GetHBITMAP(Color(0), &h), Ok);
        EXPECT_EQ(h, nullptr);
    }
    Bitmap none(static_cast<IStream*>(nullptr));
    EXPECT_EQ(none.GetLastStatus(), InvalidParameter);
}

TEST_F(GdiPlus, LastStatusIsKeptUntilRead)
{
    Bitmap b(2, 2);
    Color c;
    EXPECT_EQ(b.GetPixel(5, 5, &c), InvalidParameter);
    EXPECT_EQ(b.GetPixel(0, 0, &c), Ok);
    EXPECT_EQ(b.GetLastStatus(), InvalidParameter) << "a later success does not clear it";
    EXPECT_EQ(b.GetLastStatus(), Ok);
    Bitmap bad(0, 3);
    EXPECT_EQ(bad.GetLastStatus(), InvalidParameter);
}

TEST(GdiPlusStartup, ObjectsNeedGdiplusStarted)
{
    ASSERT_EQ(acHostGdiplusStartups(), 0);
    Bitmap b(4, 4);
    EXPECT_EQ(b.GetLastStatus(), GdiplusNotInitialized);
    Graphics g(&b);
    EXPECT_EQ(g.GetLastStatus(), GdiplusNotInitialized);
}

TEST_F(GdiPlus, PixelsRoundTripThroughSetPixelAndLockBits)
{
    Bitmap b(4, 3, PixelFormat32bppARGB);
    ASSERT_EQ(b.SetPixel(1, 2, Color(128, 200, 100, 50)), Ok);
    ExpectColor(b, 1, 2, 0x80C86432u, 1);
    ExpectColor(b, 0, 0, 0, 0);

    BitmapData data{};
    Rect r(1, 1, 2, 2);
    ASSERT_EQ(b.LockBits(&r, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data),
              Ok);
    EXPECT_EQ(data.Width, 2u);
    EXPECT_EQ(data.Stride, 8);
    auto* px = static_cast<uint32_t*>(data.Scan0);
    EXPECT_NEAR(static_cast<int>(px[2] >> 24), 128, 0) << "row 2, column 1 of the bitmap";
    px[1] = 0xFF112233u;
    EXPECT_EQ(b.LockBits(&r, ImageLockModeRead, PixelFormat32bppARGB, &data), WrongState);
    ASSERT_EQ(b.UnlockBits(&data), Ok);
    ExpectColor(b, 2, 1, 0xFF112233u, 0);

    // Premultiplied access sees the stored values.
    ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data), Ok);
    px = static_cast<uint32_t*>(data.Scan0);
    EXPECT_EQ(px[2 * 4 + 1] >> 24, 128u);
    EXPECT_NEAR(static_cast<int>((px[2 * 4 + 1] >> 16) & 0xFF), 100, 1);
    b.UnlockBits(&data);
    Rect outside(3, 0, 2, 1);
    EXPECT_EQ(b.LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &data),
              InvalidParameter);
}

TEST_F(GdiPlus, GetHbitmapMakesAPremultipliedDibOverTheBackground)
{
    VectorStream stream(SamplePng());
    Bitmap b(&stream);
    HBITMAP h = nullptr;
    ASSERT_EQ(b.GetHBITMAP(Color(0), &h), Ok);
    EXPECT_EQ(acHostLiveGdiObjects(), objects + 1);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(h, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 3);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    auto* bits = static_cast<const uint32_t*>(ds.dsBm.bmBits);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0xFFFF0000u);
    EXPECT_EQ(bits[1], 0x80008000u) << "premultiplied, top-down";
    EXPECT_EQ(bits[2], 0u);
    DeleteObject(h);

    ASSERT_EQ(b.GetHBITMAP(Color(255, 255, 255, 255), &h), Ok);
    GetObjectW(h, sizeof ds, &ds);
    bits = static_cast<const uint32_t*>(ds.dsBm.bmBits);
    EXPECT_EQ(bits[2], 0xFFFFFFFFu) << "transparent shows the background";
    EXPECT_NEAR(static_cast<int>((bits[1] >> 16) & 0xFF), 127, 1);
    EXPECT_EQ(bits[1] >> 24, 0xFFu);
    DeleteObject(h);
}

TEST_F(GdiPlus, BitmapFromHbitmapIsAnOpaqueCopy)
{
    MemoryDC m(2, 1);
    SetPixel(m.dc, 0, 0, RGB(10, 20, 30));
    Bitmap b(m.bitmap, nullptr);
    ASSERT_EQ(b.GetLastStatus(), Ok);
    EXPECT_EQ(b.GetWidth(), 2u);
    ExpectColor(b, 0, 0, 0xFF0A141Eu, 0);
    ExpectColor(b, 1, 0, 0xFF000000u, 0);
    SetPixel(m.dc, 0, 0, RGB(0, 0, 0));
    ExpectColor(b, 0, 0, 0xFF0A141Eu, 0);
    Bitmap bad(reinterpret_cast<HBITMAP>(&m), nullptr);
    EXPECT_EQ(bad.GetLastStatus(), InvalidParameter);
}

TEST_F(GdiPlus, AliasedFillsCoverWholePixelsAndAntiAliasedEdgesHalf)
{
    Bitmap b(10, 10);
    Graphics g(&b);
    SolidBrush red(Color(255, 255, 0, 0));
    ASSERT_EQ(g.SetSmoothingMode(SmoothingModeNone), Ok);
    EXPECT_EQ(g.GetSmoothingMode(), SmoothingModeNone);
    ASSERT_EQ(g.FillRectangle(&red, 2, 3, 4, 5), Ok);
    ExpectColor(b, 2, 3, 0xFFFF0000u, 0);
    ExpectColor(b, 5, 7, 0xFFFF0000u, 0);
    ExpectColor(b, 6, 7, 0, 0);
    ExpectColor(b, 5, 8, 0, 0);
    ExpectColor(b, 1, 3, 0, 0);

    Bitmap s(10, 10);
    Graphics gs(&s);
    gs.SetSmoothingMode(SmoothingModeAntiAlias);
    gs.FillRectangle(&red, 2, 2, 4, 4);
    // Pixel centres lie on whole coordinates: the edges x = 2 and x = 6 cut
    // pixels 2 and 6 in half.
    ExpectColor(s, 3, 3, 0xFFFF0000u, 0);
    ExpectColor(s, 5, 3, 0xFFFF0000u, 0);
    ExpectColor(s, 1, 3, 0, 0);
    for (int x : {2, 6})
    {
        Color edge;
        s.GetPixel(x, 3, &edge);
        EXPECT_NEAR(edge.GetA(), 128, 2) << x;
    }

    g.Clear(Color(255, 0, 0, 255));
    ExpectColor(b, 0, 0, 0xFF0000FFu, 0);
    ExpectColor(b, 9, 9, 0xFF0000FFu, 0);
}

TEST_F(GdiPlus, PresetGradientIsExactAtItsStops)
{
    const int W = 200, H = 4;
    Bitmap b(W, H);
    Graphics g(&b);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    LinearGradientBrush brush(Rect(0, 0, W, H), Color(0xFF094A74), Color(0xFF056F5A),
                              LinearGradientModeHorizontal);
    brush.SetWrapMode(WrapModeTile);
    const Color colors[3] = {Color(0xFF094A74), Color(0xFF20798C), Color(0xFF056F5A)};
    const REAL positions[3] = {0.0f, 0.5f, 1.0f};
    ASSERT_EQ(brush.SetInterpolationColors(colors, positions, 3), Ok);
    EXPECT_EQ(brush.GetInterpolationColorCount(), 3);
    ASSERT_EQ(g.FillRectangle(&brush, 0, 0, W, H), Ok);
    ExpectColor(b, 100, 1, 0xFF20798C, 1);
    ExpectColor(b, W - 1, 1, 0xFF056F5A, 1);
    // The first column is half covered by the anti-aliased edge; its colour is the stop.
    Color first;
    b.GetPixel(0, 1, &first);
    EXPECT_NEAR(first.GetR(), 9, 1);
    EXPECT_NEAR(first.GetG(), 74, 1);
    // Between stops the colour moves monotonically.
    Color quarter;
    b.GetPixel(50, 1, &quarter);
    EXPECT_GT(quarter.GetG(), 74);
    EXPECT_LT(quarter.GetG(), 121);

    const REAL unsorted[3] = {0.0f, 0.7f, 0.5f};
    EXPECT_EQ(brush.SetInterpolationColors(colors, unsorted, 3), InvalidParameter);
    EXPECT_EQ(brush.SetWrapMode(WrapModeClamp), InvalidParameter);
}

TEST_F(GdiPlus, VerticalGlossFadesFromItsTopColourInsideAPath)
{
    Bitmap b(4, 40);
    Graphics g(&b);
    g.SetSmoothingMode(SmoothingModeNone);
    GraphicsPath path;
    path.AddRectangle(Rect(0, 0, 4, 25));
    EXPECT_EQ(path.GetPointCount(), 4);
    LinearGradientBrush gloss(Rect(0, 0, 4, 25), Color(0xDC91CAC3), Color(0x00FFFFFF),
                              LinearGradientModeVertical);
    ASSERT_EQ(g.FillPath(&gloss, &path), Ok);
    ExpectColor(b, 0, 0, 0xDC91CAC3, 1);
    Color mid, last;
    b.GetPixel(2, 12, &mid);
    b.GetPixel(2, 24, &last);
    EXPECT_LT(mid.GetA(), 0xDC);
    EXPECT_GT(mid.GetA(), last.GetA());
    EXPECT_LT(last.GetA(), 20);
    ExpectColor(b, 2, 25, 0, 0);
}

TEST_F(GdiPlus, OnePixelPensLandOnWholePixelsWhenAliased)
{
    // The bevel: an outline at (0,0) with width w-1 and inner lines one pixel in.
    const int w = 8, h = 6;
    Bitmap b(w, h);
    Graphics g(&b);
    g.SetSmoothingMode(SmoothingModeNone);
    Pen frame(Color(255, 0, 0, 0), 1.0f);
    frame.SetAlignment(PenAlignmentCenter);
    EXPECT_EQ(frame.GetAlignment(), PenAlignmentCenter);
    Pen light(Color(0xFF87C0B9), 1.0f);
    ASSERT_EQ(g.DrawRectangle(&frame, 0, 0, w - 1, h - 1), Ok);
    ASSERT_EQ(g.DrawLine(&light, 1, 1, 1, h - 2), Ok);
    for (int x = 0; x < w; ++x)
    {
        ExpectColor(b, x, 0, 0xFF000000u, 0);
        ExpectColor(b, x, h - 1, 0xFF000000u, 0);
    }
    for (int y = 1; y < h - 1; ++y)
    {
        ExpectColor(b, 0, y, 0xFF000000u, 0);
        ExpectColor(b, w - 1, y, 0xFF000000u, 0);
        ExpectColor(b, 1, y, 0xFF87C0B9u, 0); // both ends of the line are drawn
        ExpectColor(b, 2, y, 0, 0);
    }
}

TEST_F(GdiPlus, DrawImageCopiesScalesAndCrops)
{
    Bitmap src(2, 2);
    src.SetPixel(0, 0, Color(0xFFFF0000));
    src.SetPixel(1, 0, Color(0xFF00FF00));
    src.SetPixel(0, 1, Color(0xFF0000FF));
    src.SetPixel(1, 1, Color(0x80FFFFFF));
    Bitmap dst(6, 6);
    Graphics g(&dst);
    ASSERT_EQ(g.DrawImage(&src, 0, 0), Ok);
    ExpectColor(dst, 0, 0, 0xFFFF0000u, 0);
    ExpectColor(dst, 1, 1, 0x80FFFFFFu, 1);
    ExpectColor(dst, 2, 2, 0, 0);

    g.Clear(Color(0));
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    ASSERT_EQ(g.DrawImage(&src, 2, 2, 4, 4), Ok);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
        {
            Color want;
            src.GetPixel((x - 2) / 2, (y - 2) / 2, &want);
            ExpectColor(dst, x, y, want.GetValue(), 1);
        }
    ExpectColor(dst, 1, 1, 0, 0);

    // A source rectangle picks one pixel and stretches it; bilinear scaling
    // never blends in pixels outside the source rectangle.
    g.Clear(Color(0));
    g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    ASSERT_EQ(g.DrawImage(&src, RectF(0, 0, 6, 6), 1, 0, 1, 1, UnitPixel), Ok);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ExpectColor(dst, x, y, 0xFF00FF00u, 1);
    EXPECT_EQ(g.DrawImage(nullptr, 0, 0), InvalidParameter);
    EXPECT_EQ(g.DrawImage(&src, RectF(0, 0, 2, 2), 0, 0, 0, 1, UnitPixel), InvalidParameter);
}

TEST_F(GdiPlus, ColorMatrixBrightensStraightColourAndKeepsAlpha)
{
    Bitmap src(3, 1);
    src.SetPixel(0, 0, Color(255, 100, 50, 200));
    src.SetPixel(1, 0, Color(128, 100, 50, 200));
    src.SetPixel(2, 0, Color(255, 250, 0, 255));
    ColorMatrix hover = {{{1.1f, 0, 0, 0, 0},
                          {0, 1.1f, 0, 0, 0},
                          {0, 0, 1.1f, 0, 0},
                          {0, 0, 0, 1, 0},
                          {0.1f, 0.1f, 0.1f, 0, 1}}};
    ImageAttributes attributes;
    ASSERT_EQ(attributes.SetColorMatrix(&hover, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap),
              Ok);
    Bitmap dst(3, 1);
    Graphics g(&dst);
    g.SetCompositingMode(CompositingModeSourceCopy);
    ASSERT_EQ(g.DrawImage(&src, Rect(0, 0, 3, 1), 0, 0, 3, 1, UnitPixel, &attributes), Ok);
    // 100 * 1.1 + 25.5 = 135.5, 50 * 1.1 + 25.5 = 80.5, 200 * 1.1 + 25.5 = 245.5
    ExpectColor(dst, 0, 0, Color::MakeARGB(255, 136, 81, 246), 1);
    ExpectColor(dst, 1, 0, Color::MakeARGB(128, 136, 81, 246), 2);
    ExpectColor(dst, 2, 0, Color::MakeARGB(255, 255, 26, 255), 1); // clamped
    EXPECT_EQ(attributes.SetColorMatrix(nullptr), InvalidParameter);

    // Without attributes the same drawing is unchanged.
    ASSERT_EQ(g.DrawImage(&src, Rect(0, 0, 3, 1), 0, 0, 3, 1, UnitPixel), Ok);
    ExpectColor(dst, 0, 0, Color::MakeARGB(255, 100, 50, 200), 0);
}

TEST_F(GdiPlus, GraphicsOnADcDrawsAtItsOriginInsideItsClip)
{
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    RECT clip{0, 0, 5, 5};
    HDC dc = acHostCreateSurfaceDC(window, POINT{10, 10}, &clip);
    SetViewportOrgEx(dc, 1, 1, nullptr);
    {
        Graphics g(dc);
        ASSERT_EQ(g.GetLastStatus(), Ok);
        SolidBrush blue(Color(255, 0, 0, 255));
        g.FillRectangle(&blue, -1, -1, 100, 100);
    }
    EXPECT_EQ(PixelAt(window, 10, 10), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(window, 14, 14), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(window, 15, 14), 0u);
    EXPECT_EQ(PixelAt(window, 9, 10), 0u);
    acHostDeleteSurfaceDC(dc);
    Graphics dead(dc);
    EXPECT_EQ(dead.GetLastStatus(), InvalidParameter);
    cairo_surface_destroy(window);
}

TEST_F(GdiPlus, ComposedBitmapReachesAWindowThroughAMemoryDc)
{
    // The logo path: compose in a GDI+ bitmap, make a GDI bitmap, BitBlt it.
    Bitmap background(4, 4);
    Graphics(&background).Clear(Color(255, 10, 20, 30));
    Bitmap frame(2, 2);
    frame.SetPixel(0, 0, Color(128, 255, 255, 255));
    Bitmap composed(4, 4);
    {
        Graphics g(&composed);
        g.DrawImage(&background, 0, 0, 4, 4);
        g.DrawImage(&frame, RectF(0, 0, 4, 4), 0, 0, 2, 2, UnitPixel);
    }
    HBITMAP h = nullptr;
    ASSERT_EQ(composed.GetHBITMAP(Color(0), &h), Ok);
    MemoryDC window(4, 4);
    HDC mem = CreateCompatibleDC(window.dc);
    HGDIOBJ old = SelectObject(mem, h);
    ASSERT_TRUE(BitBlt(window.dc, 0, 0, 4, 4, mem, 0, 0, SRCCOPY));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(h);
    EXPECT_EQ(window.At(3, 3), 0xFF0A141Eu);
    uint32_t top = window.At(0, 0);
    EXPECT_EQ(top >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((top >> 16) & 0xFF), 132, 2)
        << "white at half over the background";
}
} // namespace
