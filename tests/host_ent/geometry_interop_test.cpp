// The 2-D curves the geometry core makes from drawing curves (start and end
// parameters as the interval, the drawing's angles and NURBS data as they
// are) run through the same points at the same parameters.
#include "ent_test_util.h"

namespace
{
const double kPi = 3.14159265358979323846;

void expectSamePoints(const AcDbCurve& dbCurve, const AcGeCurve2d& geCurve)
{
    double s = 0, e = 0;
    ASSERT_EQ(dbCurve.getStartParam(s), Acad::eOk);
    ASSERT_EQ(dbCurve.getEndParam(e), Acad::eOk);
    AcGeInterval range;
    geCurve.getInterval(range);
    EXPECT_NEAR(range.lowerBound(), s, 1e-12);
    EXPECT_NEAR(range.upperBound(), e, 1e-12);
    for (int k = 0; k <= 8; ++k)
    {
        const double t = s + (e - s) * k / 8;
        AcGePoint3d p;
        ASSERT_EQ(dbCurve.getPointAtParam(t, p), Acad::eOk);
        const AcGePoint2d q = geCurve.evalPoint(t);
        EXPECT_NEAR(p.x, q.x, 1e-9) << t;
        EXPECT_NEAR(p.y, q.y, 1e-9) << t;
    }
}

AcGeInterval paramRange(const AcDbCurve& c)
{
    double s = 0, e = 0;
    c.getStartParam(s);
    c.getEndParam(e);
    return AcGeInterval(s, e, 1e-12);
}

std::unique_ptr<AcGeNurbCurve2d> nurbOf(const AcDbSpline& s)
{
    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    AcGePoint3dArray cps;
    AcGeDoubleArray knots, weights;
    double ct = 0, kt = 0;
    EXPECT_EQ(s.getNurbsData(degree, rational, closed, periodic, cps, knots, weights, ct, kt),
              Acad::eOk);
    AcGePoint2dArray pts;
    for (const AcGePoint3d& p : cps)
        pts.append(AcGePoint2d(p.x, p.y));
    const AcGeKnotVector kv(knots, AcGeKnotVector::globalKnotTolerance);
    std::unique_ptr<AcGeNurbCurve2d> c(rational
                                           ? new AcGeNurbCurve2d(degree, kv, pts, weights, periodic)
                                           : new AcGeNurbCurve2d(degree, kv, pts, periodic));
    if (closed)
        c->makeClosed();
    c->setInterval(paramRange(s));
    return c;
}
} // namespace

TEST(GeometryInterop, ArcsAndEllipsesKeepTheirParameters)
{
    for (const AcDbArc& arc :
         {AcDbArc(AcGePoint3d(1, 2, 0), 3, 0.5, 2.0), AcDbArc(AcGePoint3d(0, 0, 0), 1, 5.5, 0.5)})
    {
        AcGeCircArc2d ge(AcGePoint2d(arc.center().x, arc.center().y), arc.radius(),
                         arc.startAngle(), arc.endAngle(), AcGeVector2d::kXAxis, false);
        ge.setInterval(paramRange(arc));
        expectSamePoints(arc, ge);
    }
    const AcDbEllipse ellipses[] = {
        AcDbEllipse(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 4, 0), 0.4, 0.7,
                    2.9),
        AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(0, 2, 0), 0.25, 5.0,
                    1.0),
        AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 0, 0), 0.5)};
    for (const AcDbEllipse& e : ellipses)
    {
        const AcGeVector3d ma = e.majorAxis(), mi = e.minorAxis();
        AcGeEllipArc2d ge(AcGePoint2d(e.center().x, e.center().y), AcGeVector2d(ma.x, ma.y),
                          AcGeVector2d(mi.x, mi.y), ma.length(), mi.length(), e.startAngle(),
                          e.endAngle());
        ge.setInterval(paramRange(e));
        expectSamePoints(e, ge);
    }
}

TEST(GeometryInterop, SplinesKeepTheirParameters)
{
    std::vector<std::unique_ptr<AcDbSpline>> splines;
    splines.emplace_back(
        new AcDbSpline(3, false, false, false,
                       points({AcGePoint3d(0, 0, 0), AcGePoint3d(1, 3, 0), AcGePoint3d(4, 3, 0),
                               AcGePoint3d(5, 0, 0), AcGePoint3d(7, 1, 0)}),
                       params({0, 0, 0, 0, 1.5, 4, 4, 4, 4}), AcGeDoubleArray()));
    splines.emplace_back(
        new AcDbSpline(2, true, false, false,
                       points({AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(0, 1, 0)}),
                       params({0, 0, 0, 1, 1, 1}), params({1, std::sqrt(0.5), 1})));
    AcGePoint3dArray hexagon;
    for (int i = 0; i < 6; ++i)
        hexagon.append(AcGePoint3d(std::cos(i * kPi / 3), std::sin(i * kPi / 3), 0));
    splines.emplace_back(new AcDbSpline(3, false, true, true, hexagon,
                                        params({0, 1, 2, 3, 4, 5, 6}), AcGeDoubleArray()));
    splines.emplace_back(
        new AcDbSpline(points({AcGePoint3d(0, 0, 0), AcGePoint3d(3, 1, 0), AcGePoint3d(2, 4, 0),
                               AcGePoint3d(-1, 2, 0), AcGePoint3d(0, 0, 0)})));
    for (const auto& s : splines)
    {
        ASSERT_FALSE(s->isNull());
        expectSamePoints(*s, *nurbOf(*s));
    }
}
