// Pictures of drawings: every sample gives a picture with content in several
// colours, and a solid hatch fills its area but not its hole.
#include <cairo.h>

#include <set>

#include "dxf_test_util.h"
#include "render/drawing_picture.h"

using namespace dxftest;

namespace
{

struct Png
{
    cairo_surface_t* s;
    explicit Png(const std::string& f) : s(cairo_image_surface_create_from_png(f.c_str())) {}
    ~Png() { cairo_surface_destroy(s); }
    bool Ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int W() const { return cairo_image_surface_get_width(s); }
    int H() const { return cairo_image_surface_get_height(s); }
    uint32_t At(int x, int y) const
    {
        cairo_surface_flush(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        return *reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(s) +
                                                  4 * x) &
               0xFFFFFF;
    }
};

TEST(RenderDrawing, EverySampleGivesAPictureWithContent)
{
    for (const char* name : {"floor_plan.dxf", "plate.dxf", "site.dxf", "tilted.dxf"})
    {
        SCOPED_TRACE(name);
        std::unique_ptr<dxf::Drawing> d;
        ASSERT_NO_THROW(d = dxf::Drawing::Open(Sample(name)));
        ASSERT_TRUE(d);
        std::string file = Temp(std::string(name) + ".png"), err;
        ASSERT_TRUE(render::WriteDrawingPng(d->Database(), file, 400, 300, err)) << err;
        Png png(file);
        ASSERT_TRUE(png.Ok());
        EXPECT_EQ(png.W(), 400);
        EXPECT_EQ(png.H(), 300);
        int ink = 0;
        std::set<uint32_t> colours;
        // Inside the border.
        for (int y = 2; y < png.H() - 2; ++y)
            for (int x = 2; x < png.W() - 2; ++x)
            {
                uint32_t c = png.At(x, y);
                if (c != 0xFFFFFF)
                {
                    ++ink;
                    colours.insert(c);
                }
            }
        EXPECT_GT(ink, 1500);
        EXPECT_GT(colours.size(), 2u);
        // Fitted: something is drawn near each side of the picture.
        bool left = false, right = false;
        for (int y = 2; y < png.H() - 2; ++y)
        {
            for (int x = 2; x < 60; ++x)
                left |= png.At(x, y) != 0xFFFFFF;
            for (int x = png.W() - 60; x < png.W() - 2; ++x)
                right |= png.At(x, y) != 0xFFFFFF;
        }
        EXPECT_TRUE(left && right);
    }
}

TEST(RenderDrawing, SolidHatchFillsItsAreaButNotItsHole)
{
    std::unique_ptr<dxf::Drawing> d = dxf::Drawing::New();
    AcDbDatabase* db = d->Database();
    auto* h = new AcDbHatch();
    h->setPattern(AcDbHatch::kPreDefined, L"SOLID");
    AcGePoint2dArray outer, inner;
    AcGeDoubleArray ob, ib;
    for (auto p : {AcGePoint2d(0, 0), AcGePoint2d(100, 0), AcGePoint2d(100, 100),
                   AcGePoint2d(0, 100), AcGePoint2d(0, 0)})
    {
        outer.append(p);
        ob.append(0);
    }
    for (auto p : {AcGePoint2d(40, 40), AcGePoint2d(60, 40), AcGePoint2d(60, 60),
                   AcGePoint2d(40, 60), AcGePoint2d(40, 40)})
    {
        inner.append(p);
        ib.append(0);
    }
    h->appendLoop(AcDbHatch::kExternal, outer, ob);
    h->appendLoop(AcDbHatch::kDefault, inner, ib);
    h->setColorIndex(1);
    // A wide polyline across the top, in blue.
    auto* pl = new AcDbPolyline(2);
    pl->addVertexAt(0, AcGePoint2d(0, 120), 0, -1, -1);
    pl->addVertexAt(1, AcGePoint2d(100, 120), 0, -1, -1);
    pl->setConstantWidth(6);
    pl->setColorIndex(5);
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
    bt->close();
    ASSERT_EQ(ms->appendAcDbEntity(h), Acad::eOk);
    ASSERT_EQ(ms->appendAcDbEntity(pl), Acad::eOk);
    h->close();
    pl->close();
    ms->close();
    std::string file = Temp("hatch.png"), err;
    // Extents x -3..103 (the polyline's half width), y 0..123, in 400 x 270
    // pixels with a 12 pixel margin: the height binds at 2 pixels a unit, y = 123
    // on row 12, x = 50 on the centre column 200.
    ASSERT_TRUE(render::WriteDrawingPng(db, file, 400, 270, err)) << err;
    Png png(file);
    ASSERT_TRUE(png.Ok());
    auto px = [&](double x, double y)
    { return png.At(static_cast<int>(100 + 2 * x), static_cast<int>(12 + 2 * (123 - y))); };
    int red = 0, total = 0;
    for (double y = 5; y < 95; y += 5)
        for (double x = 5; x < 95; x += 5)
        {
            if (x > 38 && x < 62 && y > 38 && y < 62)
                continue;
            ++total;
            red += px(x, y) == 0xFF0000;
        }
    EXPECT_EQ(red, total);
    EXPECT_EQ(px(50, 50), 0xFFFFFFu);
    EXPECT_EQ(px(45, 55), 0xFFFFFFu);
    // The polyline is six units (about 12 pixels) thick.
    EXPECT_EQ(px(50, 120), 0x0000FFu);
    EXPECT_EQ(px(50, 122), 0x0000FFu);
    EXPECT_EQ(px(50, 118), 0x0000FFu);
}

} // namespace
