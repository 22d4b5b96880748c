// Curves of space: circles, ellipses and splines with their planes, projections and lengths.
#include "ge_test_util.h"
#include <cmath>
#include <functional>
#include <memory>

namespace
{
const double kPi = 3.14159265358979323846;

template <class T> std::unique_ptr<T> owned(AcGeEntity3d* e)
{
    return std::unique_ptr<T>(static_cast<T*>(e));
}
} // namespace

TEST(GeCircArc3d, ThreePointsAndClosestPoint)
{
    AcGePoint3d s(1, 0, 2), m(0, 1, 2), e(-1, 0, 2);
    AcGeCircArc3d a(s, m, e);
    EXPECT_PT3_NEAR(a.center(), AcGePoint3d(0, 0, 2), 1e-14);
    EXPECT_NEAR(a.radius(), 1.0, 1e-14);
    EXPECT_PT3_NEAR(a.startPoint(), s, 1e-14);
    EXPECT_PT3_NEAR(a.endPoint(), e, 1e-14);
    EXPECT_TRUE(a.isOn(m));
    EXPECT_NEAR(a.length(a.startAng(), a.endAng()), kPi, 1e-14);
    // Off the plane: the nearest point lies towards the foot of the point.
    EXPECT_PT3_NEAR(a.closestPointTo(AcGePoint3d(0, 5, 9)), m, 1e-14);
    EXPECT_PT3_NEAR(a.closestPointTo(AcGePoint3d(0.1, -5, 2)), s,
                    1e-14); // beyond the arc: the nearer end
    AcGePlane plane;
    ASSERT_TRUE(a.isPlanar(plane));
    EXPECT_TRUE(plane.isOn(AcGePoint3d(7, -3, 2)));
    AcGeCurve3d *p1 = nullptr, *p2 = nullptr;
    a.getSplitCurves(1.0, p1, p2);
    std::unique_ptr<AcGeCurve3d> o1(p1), o2(p2);
    ASSERT_TRUE(p1 && p2);
    AcGePoint3d end1, start2;
    ASSERT_TRUE(p1->hasEndPoint(end1));
    ASSERT_TRUE(p2->hasStartPoint(start2));
    EXPECT_PT3_NEAR(end1, start2, 1e-14);
    // Collinear points: no crash, a zero radius.
    AcGeCircArc3d bad(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1), AcGePoint3d(2, 2, 2));
    EXPECT_EQ(bad.radius(), 0.0);
}

TEST(GeCircArc3d, ProjectionOfATiltedCircleIsAnEllipse)
{
    const double tilt = 0.6;
    AcGeVector3d n(0, std::sin(tilt), std::cos(tilt));
    AcGeCircArc3d c(AcGePoint3d(1, 2, 3), n, 2.0);
    auto proj = owned<AcGeCurve3d>(c.orthoProject(AcGePlane::kXYPlane));
    ASSERT_TRUE(proj);
    ASSERT_EQ(proj->type(), AcGe::kEllipArc3d);
    const AcGeEllipArc3d& e = static_cast<const AcGeEllipArc3d&>(*proj);
    EXPECT_NEAR(e.majorRadius(), 2.0, 1e-12);
    EXPECT_NEAR(e.minorRadius(), 2.0 * std::cos(tilt), 1e-12);
    EXPECT_PT3_NEAR(e.center(), AcGePoint3d(1, 2, 0), 1e-12);
    // Every projected point lies on the ellipse, and the parameters still match.
    for (double t : {0.0, 1.0, 2.5, 4.0})
    {
        AcGePoint3d p = c.evalPoint(t);
        AcGePoint3d flat(p.x, p.y, 0);
        EXPECT_TRUE(e.isOn(flat)) << t;
    }
    // Seen edge-on the circle becomes its diameter.
    AcGeCircArc3d upright(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 0), 1.5);
    auto edge = owned<AcGeCurve3d>(upright.orthoProject(AcGePlane::kXYPlane));
    ASSERT_TRUE(edge);
    ASSERT_EQ(edge->type(), AcGe::kLineSeg3d);
    EXPECT_NEAR(static_cast<const AcGeLineSeg3d&>(*edge).length(), 3.0, 1e-12);
    // Parallel planes keep a circle.
    auto same = owned<AcGeCurve3d>(AcGeCircArc3d(AcGePoint3d(0, 0, 5), AcGeVector3d::kZAxis, 1.0)
                                       .orthoProject(AcGePlane::kXYPlane));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->type(), AcGe::kCircArc3d);
}

TEST(GeEllipArc3d, MatchesThePlaneEllipseAndProjects)
{
    AcGeVector3d major = AcGeVector3d(1, 1, 1).normal();
    AcGeVector3d minor = AcGeVector3d(1, -1, 0).normal();
    AcGeEllipArc3d e(AcGePoint3d(1, 1, 1), major, minor, 2.0, 1.0, 0.3, 4.0);
    EXPECT_NEAR(e.length(0.3, 4.0),
                AcGeEllipArc2d(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 2.0, 1.0)
                    .length(0.3, 4.0),
                1e-10);
    double t = e.paramAtLength(0.3, 2.0);
    EXPECT_NEAR(e.length(0.3, t), 2.0, 1e-8);
    AcGePoint3d q =
        e.evalPoint(2.0) + major.crossProduct(minor) * 3.0; // straight above a point of it
    EXPECT_NEAR(e.paramOf(q), 2.0, 1e-7);
    // A rotation keeps every point's image on the image.
    AcGeMatrix3d rot = AcGeMatrix3d::rotation(0.8, AcGeVector3d(0, 1, 2), AcGePoint3d(3, 0, 0));
    AcGeEllipArc3d r(e);
    r.transformBy(rot);
    EXPECT_PT3_NEAR(r.startPoint(), rot * e.startPoint(), 1e-12);
    EXPECT_PT3_NEAR(r.evalPoint(2.0), rot * e.evalPoint(2.0), 1e-12);
    // Projected onto XY: its points go straight down onto the image.
    auto proj = owned<AcGeCurve3d>(e.orthoProject(AcGePlane::kXYPlane));
    ASSERT_TRUE(proj);
    AcGeInterval iv;
    proj->getInterval(iv);
    AcGePoint3d s = e.startPoint(), end = e.endPoint();
    EXPECT_PT3_NEAR(proj->evalPoint(iv.lowerBound()), AcGePoint3d(s.x, s.y, 0), 1e-12);
    EXPECT_PT3_NEAR(proj->evalPoint(iv.upperBound()), AcGePoint3d(end.x, end.y, 0), 1e-12);
}

TEST(GeNurbCurve3d, PlanarityProjectionAndFitPoints)
{
    const double k[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    AcGePoint3dArray cps;
    cps.append(AcGePoint3d(0, 0, 0));
    cps.append(AcGePoint3d(1, 2, 1));
    cps.append(AcGePoint3d(3, 2, 3));
    cps.append(AcGePoint3d(4, 0, 4));
    cps.append(AcGePoint3d(6, 1, 6));
    AcGeNurbCurve3d s(3, AcGeKnotVector(9, k), cps);
    ASSERT_TRUE(s.isValid());
    AcGePlane plane;
    ASSERT_TRUE(s.isPlanar(plane)); // every point has z = x
    EXPECT_TRUE(plane.isOn(s.evalPoint(1.3)));
    auto proj = owned<AcGeNurbCurve3d>(s.orthoProject(AcGePlane::kXYPlane));
    ASSERT_TRUE(proj);
    for (double t : {0.0, 0.7, 1.5, 2.0})
    {
        AcGePoint3d p = s.evalPoint(t);
        EXPECT_PT3_NEAR(proj->evalPoint(t), AcGePoint3d(p.x, p.y, 0), 1e-12);
    }
    double len = s.length(0, 2);
    double mid = s.paramAtLength(0, len / 2);
    EXPECT_NEAR(s.length(0, mid), len / 2, 1e-8);
    cps[2].z = 0; // lift one point out of the plane
    EXPECT_FALSE(AcGeNurbCurve3d(3, AcGeKnotVector(9, k), cps).isPlanar(plane));

    AcGePoint3dArray fit;
    for (int i = 0; i <= 6; ++i)
        fit.append(AcGePoint3d(i, std::sin(i * 0.5), 0));
    AcGeNurbCurve3d f(fit);
    ASSERT_TRUE(f.isValid());
    for (int i = 0; i < fit.length(); ++i)
        EXPECT_TRUE(f.isOn(fit[i], AcGeTol())) << i;
    EXPECT_EQ(f.numFitPoints(), 7);
}

// The curves of the plane and of space share their NURBS code: the same definition in the plane
// z = 0 must give the same points after every edit, and the curve of space must carry its fit
// points along through reversal and transformation (they stay on the curve) and drop them when
// it is closed. An edit of one control point or weight keeps the fit points as they were.
TEST(GeNurbCurve3d, EditsMatchThePlaneCurveAndCarryFitPoints)
{
    AcGePoint3dArray fit3;
    AcGePoint2dArray fit2;
    for (int i = 0; i <= 5; ++i)
    {
        fit3.append(AcGePoint3d(i, std::cos(i * 0.7), 0));
        fit2.append(AcGePoint2d(i, std::cos(i * 0.7)));
    }
    struct Edit
    {
        const char* name;
        std::function<void(AcGeNurbCurve2d&)> plane;
        std::function<void(AcGeNurbCurve3d&)> space;
        int fitPointsAfter;
        bool fitPointsOnCurve;
    };
    const Edit edits[] = {
        {"weight", [](AcGeNurbCurve2d& c) { c.setWeightAt(2, 3.0); },
         [](AcGeNurbCurve3d& c) { c.setWeightAt(2, 3.0); }, 6, false},
        {"control point", [](AcGeNurbCurve2d& c) { c.setControlPointAt(1, AcGePoint2d(1, 4)); },
         [](AcGeNurbCurve3d& c) { c.setControlPointAt(1, AcGePoint3d(1, 4, 0)); }, 6, false},
        {"reverse", [](AcGeNurbCurve2d& c) { c.reverseParam(); },
         [](AcGeNurbCurve3d& c) { c.reverseParam(); }, 6, true},
        {"close", [](AcGeNurbCurve2d& c) { c.makeClosed(); },
         [](AcGeNurbCurve3d& c) { c.makeClosed(); }, 0, true},
        {"rotate", [](AcGeNurbCurve2d& c) { c.rotateBy(0.5, AcGePoint2d(1, 1)); },
         [](AcGeNurbCurve3d& c) {
             c.transformBy(AcGeMatrix3d::rotation(0.5, AcGeVector3d::kZAxis, AcGePoint3d(1, 1, 0)));
         },
         6, true},
    };
    for (const Edit& e : edits)
    {
        SCOPED_TRACE(e.name);
        AcGeNurbCurve2d c2(fit2);
        AcGeNurbCurve3d c3(fit3);
        ASSERT_TRUE(c2.isValid() && c3.isValid());
        e.plane(c2);
        e.space(c3);
        ASSERT_TRUE(c2.isValid() && c3.isValid());
        AcGeInterval i2, i3;
        c2.getInterval(i2);
        c3.getInterval(i3);
        EXPECT_DOUBLE_EQ(i2.lowerBound(), i3.lowerBound());
        EXPECT_DOUBLE_EQ(i2.upperBound(), i3.upperBound());
        for (int k = 0; k <= 8; ++k)
        {
            double t = i3.lowerBound() + (i3.upperBound() - i3.lowerBound()) * k / 8;
            AcGePoint2d p = c2.evalPoint(t);
            EXPECT_PT3_NEAR(c3.evalPoint(t), AcGePoint3d(p.x, p.y, 0), 1e-12);
        }
        ASSERT_EQ(c3.numFitPoints(), e.fitPointsAfter);
        for (int k = 0; e.fitPointsOnCurve && k < c3.numFitPoints(); ++k)
        {
            AcGePoint3d f;
            ASSERT_TRUE(c3.getFitPointAt(k, f));
            EXPECT_LT(c3.distanceTo(f), 1e-9) << k;
        }
    }
    AcGeNurbCurve3d reversed(fit3);
    reversed.reverseParam();
    AcGePoint3d first;
    ASSERT_TRUE(reversed.getFitPointAt(0, first));
    EXPECT_PT3_NEAR(first, fit3.last(), 0.0);

    // Split pieces keep the class and the parameters of the whole.
    AcGeNurbCurve2d whole(fit2);
    AcGeInterval all;
    whole.getInterval(all);
    const double lo = all.lowerBound(), hi = all.upperBound(), mid = 0.5 * (lo + hi);
    AcGeCurve2d *a = nullptr, *b = nullptr;
    whole.getSplitCurves(mid, a, b);
    std::unique_ptr<AcGeCurve2d> pa(a), pb(b);
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(pa->type(), AcGe::kNurbCurve2d);
    AcGeInterval ia, ib;
    pa->getInterval(ia);
    pb->getInterval(ib);
    EXPECT_EQ(ia.lowerBound(), lo);
    EXPECT_EQ(ia.upperBound(), mid);
    EXPECT_EQ(ib.lowerBound(), mid);
    EXPECT_EQ(ib.upperBound(), hi);
    const double q = 0.5 * (lo + mid);
    EXPECT_PT2_NEAR(pa->evalPoint(q), whole.evalPoint(q), 0.0);
}

TEST(GeCurve3d, DegenerateCurvesNeverCrash)
{
    AcGeCircArc3d nanCircle(AcGePoint3d(NAN, 0, 0), AcGeVector3d::kZAxis, 1.0);
    AcGeCircArc3d zeroRadius(AcGePoint3d(1, 2, 3), AcGeVector3d::kZAxis, 0.0);
    AcGeCircArc3d noNormal(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 0), 2.0);
    AcGeEllipArc3d flat(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis, AcGeVector3d::kYAxis, 2.0, 0.0);
    AcGeEllipArc3d infinite(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis, AcGeVector3d::kYAxis,
                            INFINITY, 1.0);
    AcGeLineSeg3d point(AcGePoint3d(1, 1, 1), AcGePoint3d(1, 1, 1));
    const double k[] = {0, 0, 1, 1};
    AcGePoint3dArray cps;
    cps.append(AcGePoint3d(0, 0, 0));
    cps.append(AcGePoint3d(NAN, 1, 0));
    AcGeNurbCurve3d badSpline(1, AcGeKnotVector(4, k), cps);
    EXPECT_FALSE(badSpline.isValid());
    const AcGeCurve3d* curves[] = {&nanCircle, &zeroRadius, &noNormal, &flat,
                                   &infinite,  &point,      &badSpline};
    for (const AcGeCurve3d* c : curves)
    {
        (void)c->length(0.0, 1.0);
        (void)c->paramAtLength(0.0, 1.0);
        (void)c->closestPointTo(AcGePoint3d(1, 2, 3));
        AcGePlane plane;
        (void)c->isPlanar(plane);
        std::unique_ptr<AcGeEntity3d> proj(c->orthoProject(AcGePlane::kXYPlane));
        AcGeCurve3d *a = nullptr, *b = nullptr;
        c->getSplitCurves(0.5, a, b);
        delete a;
        delete b;
    }
    // A zero normal falls back to the XY plane; a point projects to nothing.
    EXPECT_PT3_NEAR(noNormal.normal(), AcGeVector3d::kZAxis, 0.0);
    EXPECT_EQ(std::unique_ptr<AcGeEntity3d>(point.orthoProject(AcGePlane::kXYPlane)), nullptr);
    EXPECT_EQ(zeroRadius.length(0, 6), 0.0);
}
