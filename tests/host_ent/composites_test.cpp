// Hatches, regions, multi-polygons, multilines, tables and entities of
// classes the host does not know: their loops, areas and explode pieces.
#include "ent_test_util.h"

#include <cwchar>

namespace
{
const double kPi = 3.14159265358979323846;

AcGePoint2dArray pts2(std::initializer_list<AcGePoint2d> v)
{
    AcGePoint2dArray a;
    for (const AcGePoint2d& p : v)
        a.append(p);
    return a;
}

// Lines of a piece list, as (start, end) pairs.
std::vector<std::pair<AcGePoint3d, AcGePoint3d>>
linesOf(const std::vector<std::unique_ptr<AcDbEntity>>& pieces)
{
    std::vector<std::pair<AcGePoint3d, AcGePoint3d>> out;
    for (const auto& p : pieces)
        if (const AcDbLine* l = AcDbLine::cast(p.get()))
            out.emplace_back(l->startPoint(), l->endPoint());
    return out;
}

bool hasLine(const std::vector<std::pair<AcGePoint3d, AcGePoint3d>>& lines, const AcGePoint3d& a,
             const AcGePoint3d& b)
{
    for (const auto& l : lines)
        if ((l.first.isEqualTo(a) && l.second.isEqualTo(b)) ||
            (l.first.isEqualTo(b) && l.second.isEqualTo(a)))
            return true;
    return false;
}
} // namespace

TEST(Hatch, SolidFillWithAnIslandAsTheOutputMakesIt)
{
    // As boundary output builds it: n + 1 entries, the first repeated.
    AcDbHatch h;
    h.setNormal(AcGeVector3d::kZAxis);
    h.setElevation(0.0);
    h.setAssociative(false);
    ASSERT_EQ(h.setPattern(AcDbHatch::kPreDefined, ACRX_T("SOLID")), Acad::eOk);
    ASSERT_EQ(h.setHatchStyle(AcDbHatch::kNormal), Acad::eOk);
    ASSERT_EQ(h.appendLoop(AcDbHatch::kExternal,
                           pts2({AcGePoint2d(0, 0), AcGePoint2d(4, 0), AcGePoint2d(4, 4),
                                 AcGePoint2d(0, 4), AcGePoint2d(0, 0)}),
                           params({0, 0, 0, 0, 0})),
              Acad::eOk);
    // A circle of radius 1 as two half circles.
    ASSERT_EQ(h.appendLoop(AcDbHatch::kDefault,
                           pts2({AcGePoint2d(1, 2), AcGePoint2d(3, 2), AcGePoint2d(1, 2)}),
                           params({1, 1, 1})),
              Acad::eOk);
    EXPECT_TRUE(h.isSolidFill());
    EXPECT_EQ(h.numLoops(), 2);
    EXPECT_TRUE(h.loopTypeAt(0) & AcDbHatch::kExternal);
    EXPECT_TRUE(h.loopTypeAt(1) & AcDbHatch::kPolyline);
    ASSERT_EQ(h.evaluateHatch(false), Acad::eOk);
    EXPECT_TRUE(h.isEvaluated());
    double area = 0;
    ASSERT_EQ(h.getArea(area), Acad::eOk);
    EXPECT_NEAR(area, 16 - kPi, 2e-3); // arcs are sampled
    Adesk::Int32 type = 0;
    AcGePoint2dArray v;
    AcGeDoubleArray b;
    ASSERT_EQ(h.getLoopAt(1, type, v, b), Acad::eOk);
    ASSERT_EQ(v.length(), 2);
    EXPECT_EQ(b[0], 1.0);
    AcDbExtents ext;
    ASSERT_EQ(h.getGeomExtents(ext), Acad::eOk);
    EXPECT_PT_NEAR(ext.maxPoint(), AcGePoint3d(4, 4, 0), 1e-12);

    // Moved and turned: the same area; stretched: refused.
    ASSERT_EQ(
        h.transformBy(AcGeMatrix3d::rotation(0.4, AcGeVector3d::kZAxis, AcGePoint3d(7, 1, 0))),
        Acad::eOk);
    double moved = 0;
    h.getArea(moved);
    EXPECT_NEAR(moved, area, 1e-9);
    AcGeMatrix3d stretch;
    stretch.entry[0][0] = 2;
    EXPECT_EQ(h.transformBy(stretch), Acad::eCannotScaleNonUniformly);
}

TEST(Hatch, EdgeLoopsAndBrokenLoops)
{
    AcGeLineSeg2d a(AcGePoint2d(0, 0), AcGePoint2d(3, 0)), b(AcGePoint2d(3, 0), AcGePoint2d(0, 4)),
        c(AcGePoint2d(0, 4), AcGePoint2d(0, 0));
    AcGeVoidPointerArray edges;
    AcGeIntArray types;
    for (AcGeLineSeg2d* e : {&a, &b, &c})
    {
        edges.append(e);
        types.append(AcDbHatch::kLine);
    }
    AcDbHatch h;
    ASSERT_EQ(h.appendLoop(AcDbHatch::kExternal, edges, types), Acad::eOk);
    ASSERT_EQ(h.evaluateHatch(), Acad::eOk);
    double area = 0;
    ASSERT_EQ(h.getArea(area), Acad::eOk);
    EXPECT_NEAR(area, 6, 1e-12);
    AcGeVoidPointerArray got;
    AcGeIntArray gotTypes;
    Adesk::Int32 type = 0;
    ASSERT_EQ(h.getLoopAt(0, type, got, gotTypes), Acad::eOk);
    EXPECT_EQ(got.length(), 3);
    EXPECT_NE(got[0], edges[0]); // the hatch keeps its own copies

    // An open edge loop, a hatch without loops, non-finite points: evaluation fails.
    AcDbHatch open;
    edges.removeLast();
    types.removeLast();
    open.appendLoop(AcDbHatch::kExternal, edges, types);
    EXPECT_EQ(open.evaluateHatch(), Acad::eInvalidInput);
    AcDbHatch empty;
    EXPECT_EQ(empty.evaluateHatch(), Acad::eInvalidInput);
    AcDbHatch nan;
    nan.appendLoop(AcDbHatch::kExternal,
                   pts2({AcGePoint2d(0, 0), AcGePoint2d(std::nan(""), 1), AcGePoint2d(1, 0)}),
                   AcGeDoubleArray());
    EXPECT_EQ(nan.evaluateHatch(), Acad::eInvalidInput);
    EXPECT_NE(nan.getArea(area), Acad::eOk);
    EXPECT_EQ(nan.setPattern(AcDbHatch::kPreDefined, nullptr), Acad::eInvalidInput);
    EXPECT_EQ(h.appendLoop(0, pts2({AcGePoint2d(0, 0)}), AcGeDoubleArray()), Acad::eInvalidInput);
}

TEST(Region, MadeFromCurvesInAnyOrderAndDirection)
{
    // The square's sides shuffled and partly reversed, plus a circle.
    AcDbLine s1(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)),
        s2(AcGePoint3d(2, 2, 0), AcGePoint3d(2, 0, 0)),
        s3(AcGePoint3d(0, 2, 0), AcGePoint3d(0, 0, 0)),
        s4(AcGePoint3d(2, 2, 0), AcGePoint3d(0, 2, 0));
    AcDbCircle circle(AcGePoint3d(10, 0, 0), AcGeVector3d::kZAxis, 1);
    AcDbVoidPtrArray curves, regions;
    for (AcDbCurve* c : std::vector<AcDbCurve*>{&s1, &s4, &circle, &s2, &s3})
        curves.append(c);
    ASSERT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
    auto owned = own(regions);
    ASSERT_EQ(owned.size(), 2u);
    double area = 0;
    AcDbRegion* circleRegion = AcDbRegion::cast(owned[0].get());
    AcDbRegion* square = AcDbRegion::cast(owned[1].get());
    ASSERT_EQ(circleRegion->getArea(area), Acad::eOk);
    EXPECT_NEAR(area, kPi, 1e-12);
    ASSERT_EQ(square->getArea(area), Acad::eOk);
    EXPECT_NEAR(area, 4, 1e-12);
    double perimeter = 0;
    ASSERT_EQ(square->getPerimeter(perimeter), Acad::eOk);
    EXPECT_NEAR(perimeter, 8, 1e-12);
    AcDbVoidPtrArray out;
    ASSERT_EQ(square->explode(out), Acad::eOk);
    auto pieces = own(out);
    ASSERT_EQ(pieces.size(), 4u);
    const auto lines = linesOf(pieces);
    EXPECT_TRUE(hasLine(lines, AcGePoint3d(2, 2, 0), AcGePoint3d(0, 2, 0)));
    EXPECT_TRUE(hasLine(lines, AcGePoint3d(0, 2, 0), AcGePoint3d(0, 0, 0)));

    // Curves that close no loop make no region.
    AcDbLine dot(AcGePoint3d(5, 5, 0), AcGePoint3d(5, 5, 0));
    AcDbVoidPtrArray openCurves, none;
    openCurves.append(&s1);
    openCurves.append(&s2);
    openCurves.append(&dot);
    EXPECT_EQ(AcDbRegion::createFromCurves(openCurves, none), Acad::eInvalidInput);
    EXPECT_EQ(none.length(), 0);
}

TEST(Region, PolylineBoundaryExplodesIntoSegments)
{
    AcDbPolyline p;
    p.addVertexAt(0, AcGePoint2d(0, 0));
    p.addVertexAt(1, AcGePoint2d(2, 0), 1);
    p.addVertexAt(2, AcGePoint2d(2, 2));
    p.addVertexAt(3, AcGePoint2d(0, 2));
    p.setClosed(true);
    AcDbVoidPtrArray curves, regions;
    curves.append(&p);
    ASSERT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
    auto owned = own(regions);
    AcDbVoidPtrArray out;
    ASSERT_EQ(AcDbRegion::cast(owned[0].get())->explode(out), Acad::eOk);
    auto pieces = own(out);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[1]->isA(), AcDbArc::desc());
    double area = 0;
    AcDbRegion::cast(owned[0].get())->getArea(area);
    EXPECT_NEAR(area, 4 + kPi / 2, 1e-12);
}

TEST(MPolygon, ExplodesIntoOneClosedPolylinePerLoop)
{
    AcDbMPolygon mp;
    ASSERT_EQ(mp.appendMPolygonLoop(pts2({AcGePoint2d(0, 0), AcGePoint2d(6, 0), AcGePoint2d(6, 6),
                                          AcGePoint2d(0, 6)}),
                                    params({0, 0, 0, 0})),
              Acad::eOk);
    ASSERT_EQ(mp.appendMPolygonLoop(pts2({AcGePoint2d(2, 3), AcGePoint2d(4, 3)}), params({1, 1})),
              Acad::eOk);
    mp.setElevation(2);
    EXPECT_EQ(mp.numMPolygonLoops(), 2);
    double area = 0;
    ASSERT_EQ(mp.getArea(area), Acad::eOk);
    EXPECT_NEAR(area, 36 - kPi, 2e-3);
    AcDbVoidPtrArray out;
    ASSERT_EQ(mp.explode(out), Acad::eOk);
    auto pieces = own(out);
    ASSERT_EQ(pieces.size(), 2u);
    AcDbPolyline* inner = AcDbPolyline::cast(pieces[1].get());
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->isClosed());
    EXPECT_NEAR(curveLength(*inner), 2 * kPi, 1e-12);
    EXPECT_PT_NEAR(startOf(*inner), AcGePoint3d(2, 3, 2), 1e-12);
    AcDbMPolygon none;
    EXPECT_NE(none.explode(out), Acad::eOk);
}

TEST(Mline, StandardStyleMitresTheCorners)
{
    AcDbMline ml;
    ml.setJustification(Mline::kZero);
    ml.appendSeg(AcGePoint3d(0, 0, 0));
    ml.appendSeg(AcGePoint3d(10, 0, 0));
    ml.appendSeg(AcGePoint3d(10, 10, 0));
    AcDbVoidPtrArray out;
    ASSERT_EQ(ml.explode(out), Acad::eOk);
    auto pieces = own(out);
    ASSERT_EQ(pieces.size(), 4u);
    const auto lines = linesOf(pieces);
    EXPECT_TRUE(hasLine(lines, AcGePoint3d(0, 0.5, 0), AcGePoint3d(9.5, 0.5, 0)));
    EXPECT_TRUE(hasLine(lines, AcGePoint3d(9.5, 0.5, 0), AcGePoint3d(9.5, 10, 0)));
    EXPECT_TRUE(hasLine(lines, AcGePoint3d(0, -0.5, 0), AcGePoint3d(10.5, -0.5, 0)));
    EXPECT_TRUE(hasLine(lines, AcGePoint3d(10.5, -0.5, 0), AcGePoint3d(10.5, 10, 0)));

    // Closed: four sides, mitred all round.
    AcDbMline sq;
    sq.setJustification(Mline::kZero);
    for (const AcGePoint3d& p :
         {AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(4, 4, 0), AcGePoint3d(0, 4, 0)})
        sq.appendSeg(p);
    sq.setClosedMline(true);
    AcDbVoidPtrArray out2;
    ASSERT_EQ(sq.explode(out2), Acad::eOk);
    const auto sqLines = linesOf(own(out2));
    ASSERT_EQ(sqLines.size(), 8u);
    EXPECT_TRUE(hasLine(sqLines, AcGePoint3d(0.5, 3.5, 0), AcGePoint3d(0.5, 0.5, 0)));
    EXPECT_TRUE(hasLine(sqLines, AcGePoint3d(-0.5, 4.5, 0), AcGePoint3d(-0.5, -0.5, 0)));
}

TEST(Mline, StyleOffsetsScaleAndJustification)
{
    TestDrawing d;
    AcDbMlineStyle* style = new AcDbMlineStyle();
    style->setName(ACRX_T("THREE"));
    int index = 0;
    for (double o : {1.0, 0.0, -2.0})
        style->addElement(index, o, AcCmColor(), AcDbObjectId());
    AcDbObjectId styleId;
    ASSERT_EQ(d.db.addAcDbObject(styleId, style), Acad::eOk);
    style->close();

    AcDbMline ml;
    ml.setStyle(styleId);
    ml.setScale(2);
    ml.setJustification(Mline::kTop); // the top element (offset 1) runs through the vertices
    ml.appendSeg(AcGePoint3d(0, 0, 0));
    ml.appendSeg(AcGePoint3d(5, 0, 0));
    AcDbVoidPtrArray out;
    ASSERT_EQ(ml.explode(out), Acad::eOk);
    const auto lines = linesOf(own(out));
    ASSERT_EQ(lines.size(), 3u);
    for (double y : {0.0, -2.0, -6.0})
        EXPECT_TRUE(hasLine(lines, AcGePoint3d(0, y, 0), AcGePoint3d(5, y, 0))) << y;

    AcDbMline single;
    single.appendSeg(AcGePoint3d(1, 1, 0));
    EXPECT_NE(single.explode(out), Acad::eOk);
}

TEST(Table, GridLinesWithMergedCells)
{
    AcDbTable t;
    t.setPosition(AcGePoint3d(0, 10, 0));
    ASSERT_EQ(t.setSize(3, 2), Acad::eOk);
    t.setRowHeight(2);
    t.setColumnWidth(5);
    AcDbVoidPtrArray out;
    ASSERT_EQ(t.explode(out), Acad::eOk);
    auto lines = linesOf(own(out));
    ASSERT_EQ(lines.size(), 7u);
    for (double y : {10.0, 8.0, 6.0, 4.0})
        EXPECT_TRUE(hasLine(lines, AcGePoint3d(0, y, 0), AcGePoint3d(10, y, 0))) << y;
    for (double x : {0.0, 5.0, 10.0})
        EXPECT_TRUE(hasLine(lines, AcGePoint3d(x, 10, 0), AcGePoint3d(x, 4, 0))) << x;

    // The top-left 2×2 block merged: no inner lines there.
    ASSERT_EQ(t.mergeCells(0, 1, 0, 1), Acad::eOk);
    EXPECT_TRUE(t.isMergedCell(1, 1));
    EXPECT_EQ(t.mergeCells(1, 2, 0, 0), Acad::eInvalidInput); // overlaps
    AcDbVoidPtrArray merged;
    ASSERT_EQ(t.explode(merged), Acad::eOk);
    lines = linesOf(own(merged));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_FALSE(hasLine(lines, AcGePoint3d(0, 8, 0), AcGePoint3d(10, 8, 0)));
    EXPECT_TRUE(hasLine(lines, AcGePoint3d(5, 6, 0), AcGePoint3d(5, 4, 0)));

    // Turned a quarter about the position: rows now hang towards +x.
    ASSERT_EQ(
        t.transformBy(AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis, AcGePoint3d(0, 10, 0))),
        Acad::eOk);
    AcDbExtents ext;
    ASSERT_EQ(t.getGeomExtents(ext), Acad::eOk);
    EXPECT_PT_NEAR(ext.minPoint(), AcGePoint3d(0, 10, 0), 1e-12);
    EXPECT_PT_NEAR(ext.maxPoint(), AcGePoint3d(6, 20, 0), 1e-12);
    AcDbTable empty;
    EXPECT_NE(empty.explode(out), Acad::eOk);
}

TEST(ForeignEntity, ClassesOfMissingApplicationsAreEntitiesThatExplode)
{
    for (const ACHAR* name :
         {ACRX_T("AeccDbLotLine"), ACRX_T("AeccDbFeatureLine"), ACRX_T("AeccDbAlignment"),
          ACRX_T("AeccDbSurfaceTin"), ACRX_T("AcmPartList"), ACRX_T("AmgStdPart"),
          ACRX_T("AcDbZombieEntity")})
    {
        AcDbVoidPtrArray curves;
        curves.append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
        curves.append(new AcDbArc(AcGePoint3d(0, 0, 0), 1, 0, kPi / 2));
        std::unique_ptr<AcDbEntity> e(AcDbForeignEntity::create(name, curves));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(std::wcscmp(e->isA()->name(), name), 0);
        EXPECT_TRUE(e->isKindOf(AcDbEntity::desc()));
        EXPECT_FALSE(e->isKindOf(AcDbCurve::desc()));
        EXPECT_NE(AcDbEntity::cast(e.get()), nullptr);
        // The same class for the same name.
        std::unique_ptr<AcDbEntity> again(AcDbForeignEntity::create(name, AcDbVoidPtrArray()));
        EXPECT_EQ(again->isA(), e->isA());
        std::unique_ptr<AcDbEntity> copy(static_cast<AcDbEntity*>(e->clone()));
        EXPECT_EQ(copy->isA(), e->isA());

        AcDbVoidPtrArray out;
        ASSERT_EQ(copy->explode(out), Acad::eOk);
        auto pieces = own(out);
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_EQ(pieces[0]->isA(), AcDbLine::desc());
        EXPECT_EQ(pieces[1]->isA(), AcDbArc::desc());
        // A stretch maps what it shows: the arc becomes an elliptical arc.
        AcGeMatrix3d stretch;
        stretch.entry[1][1] = 2;
        ASSERT_EQ(e->transformBy(stretch), Acad::eOk);
        AcDbVoidPtrArray out2;
        ASSERT_EQ(e->explode(out2), Acad::eOk);
        auto stretched = own(out2);
        ASSERT_EQ(stretched.size(), 2u);
        EXPECT_EQ(stretched[1]->isA(), AcDbEllipse::desc());
        EXPECT_TRUE(again->explode(out2) != Acad::eOk); // nothing to show
    }
    std::unique_ptr<AcDbEntity> zombie(
        AcDbForeignEntity::create(ACRX_T("AcDbZombieEntity"), AcDbVoidPtrArray()));
    EXPECT_EQ(zombie->isA(), AcDbZombieEntity::desc());
    EXPECT_NE(AcDbZombieEntity::cast(zombie.get()), nullptr);
    // A name the host knows for its own class is not taken.
    EXPECT_EQ(AcDbForeignEntity::create(ACRX_T("AcDbLine"), AcDbVoidPtrArray()), nullptr);
}
