// 2-D polylines with vertex entities, 3-D polylines and points.
#include "ent_test_util.h"

namespace
{
const double kPi = 3.14159265358979323846;
}

TEST(Polyline2d, CurveFollowsTheVerticesInTheirPlane)
{
    AcGeDoubleArray bulges = params({0, 1, 0});
    AcDb2dPolyline p(AcDb::k2dSimplePoly,
                     points({AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(2, 2, 0)}),
                     1.5, true, 0, 0, &bulges);
    EXPECT_EQ(p.numVertices(), 3);
    double e = 0;
    ASSERT_EQ(p.getEndParam(e), Acad::eOk);
    EXPECT_EQ(e, 3.0);
    // (0,0) → (2,0), half circle to (2,2) through (3,1), back to the start.
    EXPECT_NEAR(curveLength(p), 2 + kPi + std::sqrt(8.0), 1e-12);
    AcGePoint3d q;
    ASSERT_EQ(p.getPointAtParam(1.5, q), Acad::eOk);
    EXPECT_PT_NEAR(q, AcGePoint3d(3, 1, 1.5), 1e-12);
    double area = 0;
    ASSERT_EQ(p.getArea(area), Acad::eOk);
    EXPECT_NEAR(area, 2 + kPi / 2, 1e-12);

    // Control vertices of a fitted form are not on the curve.
    AcDb2dVertex* control = new AcDb2dVertex(AcGePoint3d(50, 50, 0));
    control->setVertexType(AcDb::k2dSplineCtlVertex);
    ASSERT_EQ(p.appendVertex(control), Acad::eOk);
    EXPECT_EQ(p.numVertices(), 4);
    ASSERT_EQ(p.getEndParam(e), Acad::eOk);
    EXPECT_EQ(e, 3.0);
    std::unique_ptr<AcDbObjectIterator> it(p.vertexIterator());
    int count = 0;
    for (it->start(); !it->done(); it->step())
        count += AcDb2dVertex::cast(it->entity()) != nullptr;
    EXPECT_EQ(count, 4);
    EXPECT_PT_NEAR(p.vertexPosition(*control), AcGePoint3d(50, 50, 1.5), 1e-12);
}

TEST(Polyline2d, ExplodeSplitAndTransformKeepTheClass)
{
    AcGeDoubleArray bulges = params({1, 0});
    AcDb2dPolyline p(AcDb::k2dSimplePoly,
                     points({AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(2, 3, 0)}), 0,
                     false, 0, 0, &bulges);
    AcDbVoidPtrArray out;
    ASSERT_EQ(p.explode(out), Acad::eOk);
    auto pieces = own(out);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->isA(), AcDbArc::desc());
    EXPECT_EQ(pieces[1]->isA(), AcDbLine::desc());

    AcDbVoidPtrArray split;
    ASSERT_EQ(p.getSplitCurves(params({0.5, 1.5}), split), Acad::eOk);
    auto parts = own(split);
    ASSERT_EQ(parts.size(), 3u);
    for (const auto& part : parts)
        EXPECT_EQ(part->isA(), AcDb2dPolyline::desc());
    EXPECT_PT_NEAR(endOf(*AcDbCurve::cast(parts[0].get())), AcGePoint3d(1, -1, 0), 1e-12);
    EXPECT_PT_NEAR(startOf(*AcDbCurve::cast(parts[2].get())), AcGePoint3d(2, 1.5, 0), 1e-12);

    const AcGeMatrix3d m = AcGeMatrix3d::rotation(1.0, AcGeVector3d(1, 0, 0)) *
                           AcGeMatrix3d::translation(AcGeVector3d(1, 2, 3));
    AcGePoint3d before;
    p.getPointAtParam(0.3, before);
    ASSERT_EQ(p.transformBy(m), Acad::eOk);
    AcGePoint3d after;
    p.getPointAtParam(0.3, after);
    EXPECT_PT_NEAR(after, m * before, 1e-12);
    AcGeMatrix3d stretch;
    stretch.entry[0][0] = 3;
    EXPECT_EQ(p.transformBy(stretch), Acad::eCannotScaleNonUniformly);

    AcDbCurve* proj = nullptr;
    ASSERT_EQ(p.getOrthoProjectedCurve(AcGePlane(AcGePoint3d(), p.normal()), proj), Acad::eOk);
    std::unique_ptr<AcDbCurve> owned(proj);
    EXPECT_EQ(proj->isA(), AcDb2dPolyline::desc());
}

TEST(Polyline3d, StraightSegmentsThroughWorldPoints)
{
    AcDb3dPolyline p(AcDb::k3dSimplePoly,
                     points({AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0), AcGePoint3d(3, 4, 12)}));
    EXPECT_NEAR(curveLength(p), 17, 1e-12);
    double t = 0;
    ASSERT_EQ(p.getParamAtDist(11, t), Acad::eOk);
    EXPECT_NEAR(t, 1.5, 1e-12);
    ASSERT_EQ(p.getParamAtPoint(AcGePoint3d(1.5, 2, 0), t), Acad::eOk);
    EXPECT_NEAR(t, 0.5, 1e-12);
    AcGePlane plane;
    AcDb::Planarity planarity;
    ASSERT_EQ(p.getPlane(plane, planarity), Acad::eOk);
    EXPECT_EQ(planarity, AcDb::kPlanar);
    // A fourth point off that plane.
    AcDb3dPolyline twisted(AcDb::k3dSimplePoly,
                           points({AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0),
                                   AcGePoint3d(1, 1, 1)}));
    EXPECT_NE(twisted.getPlane(plane, planarity), Acad::eOk);
    EXPECT_EQ(planarity, AcDb::kNonPlanar);
    EXPECT_FALSE(twisted.isPlanar());

    AcDbVoidPtrArray out;
    ASSERT_EQ(p.getSplitCurves(params({0.5, 1.25}), out), Acad::eOk);
    auto parts = own(out);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_NEAR(curveLength(*AcDbCurve::cast(parts[1].get())), 2.5 + 3, 1e-12);

    AcDbCurve* proj = nullptr;
    ASSERT_EQ(
        p.getOrthoProjectedCurve(AcGePlane(AcGePoint3d(0, 0, -1), AcGeVector3d::kZAxis), proj),
        Acad::eOk);
    std::unique_ptr<AcDbCurve> owned(proj);
    EXPECT_PT_NEAR(endOf(*proj), AcGePoint3d(3, 4, -1), 1e-12);
    EXPECT_NEAR(curveLength(*proj), 5, 1e-12);

    AcDbVoidPtrArray lines;
    ASSERT_EQ(p.explode(lines), Acad::eOk);
    EXPECT_EQ(own(lines).size(), 2u);
    AcDb3dPolyline bad(AcDb::k3dSimplePoly,
                       points({AcGePoint3d(0, 0, 0), AcGePoint3d(std::nan(""), 0, 0)}));
    double d = 0;
    EXPECT_NE(bad.getDistAtParam(0.5, d), Acad::eOk);
    EXPECT_NE(bad.explode(lines), Acad::eOk);
}

TEST(Point, TransformAndExtents)
{
    AcDbPoint pt(AcGePoint3d(2, 3, 0));
    ASSERT_EQ(pt.transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 1, 1))), Acad::eOk);
    EXPECT_PT_NEAR(pt.position(), AcGePoint3d(3, 4, 1), 0);
    AcDbExtents ext;
    ASSERT_EQ(pt.getGeomExtents(ext), Acad::eOk);
    EXPECT_PT_NEAR(ext.minPoint(), ext.maxPoint(), 0);
    EXPECT_FALSE(pt.isKindOf(AcDbCurve::desc()));
    AcDbVoidPtrArray out;
    EXPECT_NE(pt.explode(out), Acad::eOk);
}
