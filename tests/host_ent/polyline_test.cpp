// Lightweight polylines: bulges, widths, elevation and normal, parameters,
// areas, explode, split and projection.
#include "ent_test_util.h"

namespace
{
const double kPi = 3.14159265358979323846;

// The 2×2 square whose right side is a half circle: outward for bulge 1,
// inward for bulge -1.
std::unique_ptr<AcDbPolyline> roundedSquare(double bulge)
{
    std::unique_ptr<AcDbPolyline> p(new AcDbPolyline(4));
    p->addVertexAt(0, AcGePoint2d(0, 0));
    p->addVertexAt(1, AcGePoint2d(2, 0), bulge);
    p->addVertexAt(2, AcGePoint2d(2, 2));
    p->addVertexAt(3, AcGePoint2d(0, 2));
    p->setClosed(true);
    return p;
}
} // namespace

TEST(Polyline, ParametersAreVertexIndexPlusFraction)
{
    auto p = roundedSquare(1.0);
    double e = 0;
    ASSERT_EQ(p->getEndParam(e), Acad::eOk);
    EXPECT_EQ(e, 4.0);
    EXPECT_NEAR(curveLength(*p), 6 + kPi, 1e-12);
    AcGePoint3d q;
    ASSERT_EQ(p->getPointAtParam(1.5, q), Acad::eOk);
    EXPECT_PT_NEAR(q, AcGePoint3d(3, 1, 0), 1e-12);
    ASSERT_EQ(p->getPointAtParam(3.5, q), Acad::eOk);
    EXPECT_PT_NEAR(q, AcGePoint3d(0, 1, 0), 1e-12);
    // The closing segment ends where the polyline starts.
    EXPECT_PT_NEAR(endOf(*p), AcGePoint3d(0, 0, 0), 0);
    double t = 0, d = 0;
    ASSERT_EQ(p->getParamAtPoint(AcGePoint3d(3, 1, 0), t), Acad::eOk);
    EXPECT_NEAR(t, 1.5, 1e-12);
    ASSERT_EQ(p->getParamAtDist(2 + kPi / 2, t), Acad::eOk);
    EXPECT_NEAR(t, 1.5, 1e-12);
    ASSERT_EQ(p->getDistAtParam(2.25, d), Acad::eOk);
    EXPECT_NEAR(d, 2 + kPi + 0.5, 1e-12);
    EXPECT_EQ(p->getParamAtPoint(AcGePoint3d(1, 1, 0), t), Acad::ePointNotOnEntity);
    EXPECT_NE(p->getPointAtParam(4.5, q), Acad::eOk);
    // The tangent at the arc's middle points up, with the speed of the parameter.
    AcGeVector3d d1;
    ASSERT_EQ(p->getFirstDeriv(1.5, d1), Acad::eOk);
    EXPECT_PT_NEAR(AcGePoint3d::kOrigin + d1, AcGePoint3d(0, kPi, 0), 1e-12);
}

TEST(Polyline, AreasWithBulges)
{
    struct Case
    {
        double bulge, area;
    };
    for (const Case& c : {Case{0.0, 4.0}, Case{1.0, 4 + kPi / 2}, Case{-1.0, 4 - kPi / 2},
                          Case{std::tan(kPi / 8), 4 + (kPi / 2 - 1) / 2 * 2}})
    {
        auto p = roundedSquare(c.bulge);
        double area = 0;
        ASSERT_EQ(p->getArea(area), Acad::eOk);
        EXPECT_NEAR(area, c.area, 1e-12) << c.bulge;
    }
    // Clockwise order gives the same (positive) area; an open polyline counts as closed.
    AcDbPolyline cw;
    cw.addVertexAt(0, AcGePoint2d(0, 0));
    cw.addVertexAt(1, AcGePoint2d(0, 3));
    cw.addVertexAt(2, AcGePoint2d(4, 0));
    double area = 0;
    ASSERT_EQ(cw.getArea(area), Acad::eOk);
    EXPECT_NEAR(area, 6, 1e-12);
    // A circle of two half circles.
    AcDbPolyline circle;
    circle.addVertexAt(0, AcGePoint2d(-1, 0), 1);
    circle.addVertexAt(1, AcGePoint2d(1, 0), 1);
    circle.setClosed(true);
    ASSERT_EQ(circle.getArea(area), Acad::eOk);
    EXPECT_NEAR(area, kPi, 1e-12);
    EXPECT_NEAR(curveLength(circle), 2 * kPi, 1e-12);
}

TEST(Polyline, ElevationAndNormalPlaceTheVertices)
{
    // Normal −Z: the object system's x axis is −X (arbitrary-axis rule).
    AcDbPolyline p;
    p.addVertexAt(0, AcGePoint2d(1, 0));
    p.addVertexAt(1, AcGePoint2d(1, 2), -1);
    p.addVertexAt(2, AcGePoint2d(3, 2));
    ASSERT_EQ(p.setNormal(-AcGeVector3d::kZAxis), Acad::eOk);
    ASSERT_EQ(p.setElevation(3), Acad::eOk);
    AcGePoint3d w;
    ASSERT_EQ(p.getPointAt(0, w), Acad::eOk);
    EXPECT_PT_NEAR(w, AcGePoint3d(-1, 0, -3), 1e-12);
    AcGePoint2d o;
    ASSERT_EQ(p.getPointAt(2, o), Acad::eOk);
    EXPECT_EQ(o.x, 3.0);
    AcGePlane plane;
    AcDb::Planarity planarity;
    ASSERT_EQ(p.getPlane(plane, planarity), Acad::eOk);
    EXPECT_EQ(planarity, AcDb::kPlanar);
    EXPECT_TRUE(plane.isOn(w));
    EXPECT_TRUE(plane.normal().isParallelTo(AcGeVector3d::kZAxis));
    double t = 0;
    ASSERT_EQ(p.getParamAtPoint(AcGePoint3d(-3, 2, -3), t), Acad::eOk);
    EXPECT_NEAR(t, 2, 1e-12);
    // Off the plane by 1: not on the polyline.
    EXPECT_EQ(p.getParamAtPoint(AcGePoint3d(-3, 2, -2), t), Acad::ePointNotOnEntity);
    AcDbExtents ext;
    ASSERT_EQ(p.getGeomExtents(ext), Acad::eOk);
    EXPECT_NEAR(ext.minPoint().z, -3, 1e-12);
}

TEST(Polyline, ExtentsReachTheArcsOnATiltedPlane)
{
    // A circle of two half circles, radius 1, in the plane of normal (1, 1, 1).
    AcDbPolyline p;
    p.addVertexAt(0, AcGePoint2d(-1, 0), 1);
    p.addVertexAt(1, AcGePoint2d(1, 0), 1);
    p.setClosed(true);
    p.setNormal(AcGeVector3d(1, 1, 1));
    AcDbExtents ext;
    ASSERT_EQ(p.getGeomExtents(ext), Acad::eOk);
    const AcDbCircle c(AcGePoint3d(), p.normal(), 1);
    AcDbExtents exact;
    ASSERT_EQ(c.getGeomExtents(exact), Acad::eOk);
    EXPECT_PT_NEAR(ext.minPoint(), exact.minPoint(), 1e-12);
    EXPECT_PT_NEAR(ext.maxPoint(), exact.maxPoint(), 1e-12);
    EXPECT_NEAR(exact.maxPoint().z, std::sqrt(2.0 / 3.0), 1e-12); // √(1 − n_z²)
}

TEST(Polyline, WidthsAndVertexEditing)
{
    AcDbPolyline p(3);
    ASSERT_EQ(p.addVertexAt(0, AcGePoint2d(0, 0)), Acad::eOk);
    ASSERT_EQ(p.addVertexAt(1, AcGePoint2d(1, 0)), Acad::eOk);
    EXPECT_EQ(p.addVertexAt(5, AcGePoint2d(1, 0)), Acad::eInvalidIndex);
    ASSERT_EQ(p.setConstantWidth(0.5), Acad::eOk);
    // A new vertex with default widths takes the constant width.
    ASSERT_EQ(p.addVertexAt(2, AcGePoint2d(1, 1)), Acad::eOk);
    double w = 0, s = 0, e = 0;
    ASSERT_EQ(p.getConstantWidth(w), Acad::eOk);
    EXPECT_EQ(w, 0.5);
    // Widths given are kept; only a width left out takes the constant one.
    ASSERT_EQ(p.addVertexAt(3, AcGePoint2d(0, 1), 0.0, 0.3, -1.0), Acad::eOk);
    ASSERT_EQ(p.getWidthsAt(3, s, e), Acad::eOk);
    EXPECT_EQ(s, 0.3);
    EXPECT_EQ(e, 0.5);
    ASSERT_EQ(p.removeVertexAt(3), Acad::eOk);
    ASSERT_EQ(p.setWidthsAt(1, 0.1, 0.2), Acad::eOk);
    EXPECT_EQ(p.getConstantWidth(w), Acad::eNotApplicable);
    ASSERT_EQ(p.getWidthsAt(1, s, e), Acad::eOk);
    EXPECT_EQ(s, 0.1);
    EXPECT_EQ(e, 0.2);
    EXPECT_EQ(p.setConstantWidth(-1), Acad::eInvalidInput);
    EXPECT_EQ(p.setConstantWidth(std::nan("")), Acad::eInvalidInput);
    EXPECT_EQ(p.setBulgeAt(9, 1), Acad::eInvalidIndex);
    EXPECT_EQ(p.segType(0), AcDbPolyline::kLine);
    EXPECT_EQ(p.segType(2), AcDbPolyline::kEmpty);
    ASSERT_EQ(p.removeVertexAt(0), Acad::eOk);
    EXPECT_EQ(p.numVerts(), 2u);
}

TEST(Polyline, ExplodeGivesLinesAndCounterClockwiseArcs)
{
    auto p = roundedSquare(-1.0);
    p->setColorIndex(3);
    AcDbVoidPtrArray out;
    ASSERT_EQ(p->explode(out), Acad::eOk);
    auto pieces = own(out);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0]->isA(), AcDbLine::desc());
    AcDbArc* arc = AcDbArc::cast(pieces[1].get());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->isA(), AcDbArc::desc());
    // The inward half circle, drawn counter-clockwise from (2,2) to (2,0) through (1,1).
    EXPECT_PT_NEAR(arc->center(), AcGePoint3d(2, 1, 0), 1e-12);
    EXPECT_NEAR(arc->radius(), 1, 1e-12);
    EXPECT_PT_NEAR(startOf(*arc), AcGePoint3d(2, 2, 0), 1e-12);
    EXPECT_PT_NEAR(endOf(*arc), AcGePoint3d(2, 0, 0), 1e-12);
    AcGePoint3d mid;
    arc->getPointAtParam(arc->startAngle() + kPi / 2, mid);
    EXPECT_PT_NEAR(mid, AcGePoint3d(1, 1, 0), 1e-12);
    EXPECT_EQ(pieces[3]->colorIndex(), 3);
    // A zero-length segment yields nothing.
    AcDbPolyline dup;
    dup.addVertexAt(0, AcGePoint2d(0, 0));
    dup.addVertexAt(1, AcGePoint2d(0, 0));
    dup.addVertexAt(2, AcGePoint2d(1, 0));
    AcDbVoidPtrArray out2;
    ASSERT_EQ(dup.explode(out2), Acad::eOk);
    EXPECT_EQ(own(out2).size(), 1u);
}

TEST(Polyline, SplitKeepsBulgesOfPartialArcs)
{
    auto p = roundedSquare(1.0);
    AcDbVoidPtrArray out;
    ASSERT_EQ(p->getSplitCurves(params({1.5, 0.5}), out), Acad::eOk);
    auto pieces = own(out);
    ASSERT_EQ(pieces.size(), 3u);
    auto* second = AcDbPolyline::cast(pieces[1].get());
    ASSERT_NE(second, nullptr);
    // (1,0) → (2,0) → quarter of the half circle to (3,1).
    ASSERT_EQ(second->numVerts(), 3u);
    double b = 0;
    second->getBulgeAt(1, b);
    EXPECT_NEAR(b, std::tan(kPi / 8), 1e-12);
    EXPECT_PT_NEAR(startOf(*second), AcGePoint3d(1, 0, 0), 1e-12);
    EXPECT_PT_NEAR(endOf(*second), AcGePoint3d(3, 1, 0), 1e-12);
    double total = 0;
    for (auto& piece : pieces)
        total += curveLength(*AcDbCurve::cast(piece.get()));
    EXPECT_NEAR(total, 6 + kPi, 1e-12);
    EXPECT_PT_NEAR(endOf(*AcDbCurve::cast(pieces[2].get())), AcGePoint3d(0, 0, 0), 1e-12);
}

TEST(Polyline, TransformsKeepShapesOnly)
{
    auto p = roundedSquare(1.0);
    // Mirror in x = 0: points map, the half circle still bulges outward (bulge negated).
    ASSERT_EQ(
        p->transformBy(AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d(), AcGeVector3d::kXAxis))),
        Acad::eOk);
    AcGePoint3d q;
    p->getPointAtParam(1.5, q);
    EXPECT_PT_NEAR(q, AcGePoint3d(-3, 1, 0), 1e-12);
    double area = 0;
    p->getArea(area);
    EXPECT_NEAR(area, 4 + kPi / 2, 1e-12);
    // A rotation about the x axis tilts the plane; the points follow.
    const AcGeMatrix3d rot =
        AcGeMatrix3d::rotation(0.6, AcGeVector3d::kXAxis, AcGePoint3d(0, 0, 1));
    AcGePoint3d before;
    p->getPointAtParam(2.3, before);
    ASSERT_EQ(p->transformBy(rot), Acad::eOk);
    p->getPointAtParam(2.3, q);
    EXPECT_PT_NEAR(q, rot * before, 1e-12);
    AcGeMatrix3d stretch;
    stretch.entry[1][1] = 2;
    EXPECT_EQ(p->transformBy(stretch), Acad::eCannotScaleNonUniformly);
}

TEST(Polyline, ProjectionOntoParallelAndTiltedPlanes)
{
    auto p = roundedSquare(1.0);
    p->setElevation(2);
    AcDbCurve* proj = nullptr;
    ASSERT_EQ(
        p->getOrthoProjectedCurve(AcGePlane(AcGePoint3d(0, 0, -1), -AcGeVector3d::kZAxis), proj),
        Acad::eOk);
    std::unique_ptr<AcDbCurve> flat(proj);
    ASSERT_NE(AcDbPolyline::cast(proj), nullptr);
    EXPECT_PT_NEAR(startOf(*proj), AcGePoint3d(0, 0, -1), 1e-12);

    // Onto a tilted plane: a spline through the projected points.
    const AcGePlane tilted(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 1));
    ASSERT_EQ(p->getOrthoProjectedCurve(tilted, proj), Acad::eOk);
    std::unique_ptr<AcDbCurve> spline(proj);
    ASSERT_NE(AcDbSpline::cast(proj), nullptr);
    for (double t = 0; t < 4; t += 0.25)
    {
        AcGePoint3d a, b;
        p->getPointAtParam(t, a);
        a = tilted.closestPointTo(a);
        ASSERT_EQ(proj->getClosestPointTo(a, b), Acad::eOk);
        EXPECT_PT_NEAR(b, a, 1e-9);
    }
}

TEST(Polyline, ReverseKeepsTheShape)
{
    auto p = roundedSquare(1.0);
    ASSERT_EQ(p->reverseCurve(), Acad::eOk);
    double area = 0;
    p->getArea(area);
    EXPECT_NEAR(area, 4 + kPi / 2, 1e-12);
    double t = 0;
    EXPECT_EQ(p->getParamAtPoint(AcGePoint3d(3, 1, 0), t), Acad::eOk);
    EXPECT_NEAR(t, 1.5, 1e-12); // (0,2) (2,2) then the half circle
}

TEST(Polyline, EmptyAndNonFiniteNeverCrash)
{
    AcDbPolyline empty;
    double d = 0;
    AcGePoint3d p;
    AcDbVoidPtrArray out;
    EXPECT_NE(empty.getEndParam(d), Acad::eOk);
    EXPECT_NE(empty.getStartPoint(p), Acad::eOk);
    EXPECT_NE(empty.getParamAtDist(0, d), Acad::eOk);
    EXPECT_NE(empty.explode(out), Acad::eOk);
    EXPECT_NE(empty.getArea(d), Acad::eOk);
    AcDbPolyline bad;
    bad.addVertexAt(0, AcGePoint2d(0, 0));
    bad.addVertexAt(1, AcGePoint2d(HUGE_VAL, 0), std::nan(""));
    EXPECT_NE(bad.getDistAtParam(0.5, d), Acad::eOk);
    EXPECT_NE(bad.getSplitCurves(params({0.5}), out), Acad::eOk);
    EXPECT_NE(bad.explode(out), Acad::eOk);
    EXPECT_EQ(out.length(), 0);
}
