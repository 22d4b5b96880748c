// Points, vectors, matrices, planes, tolerances, intervals and arrays.
#include "ge_test_util.h"
#include <cmath>

namespace
{
const double kPi = 3.14159265358979323846;

// Copied during static initialisation, as a plug-in's global tolerance would be.
AcGeTol g_copiedAtLoad = AcGeContext::gTol;
const AcGePlane g_planeAtLoad = AcGePlane::kXYPlane;
} // namespace

TEST(GeTolerance, DefaultIsReadyBeforeStaticConstructors)
{
    EXPECT_DOUBLE_EQ(g_copiedAtLoad.equalPoint(), 1e-10);
    EXPECT_DOUBLE_EQ(g_copiedAtLoad.equalVector(), 1e-10);
    EXPECT_PT3_NEAR(g_planeAtLoad.normal(), AcGeVector3d(0, 0, 1), 0.0);
}

TEST(GeVector3d, AngleToAboutReferenceIsCounterClockwiseInZeroToTwoPi)
{
    struct Case
    {
        AcGeVector3d from, to, ref;
        double expected;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, AcGeVector3d::kZAxis, kPi / 2},
        {{1, 0, 0}, {0, -1, 0}, AcGeVector3d::kZAxis, 3 * kPi / 2},
        {{1, 0, 0}, {0, 1, 0}, -AcGeVector3d::kZAxis, 3 * kPi / 2}, // seen from below
        {{1, 0, 0}, {-1, 0, 0}, AcGeVector3d::kZAxis, kPi},
        {{2, 2, 0}, {1, 1, 0}, AcGeVector3d::kZAxis, 0.0}, // same direction: 0, never 2 pi
        {{1, 0, 0}, {1, -1e-14, 0}, AcGeVector3d::kZAxis, 2 * kPi - 1e-14},
        {{1, 0, 5},
         {0, 1, -3},
         AcGeVector3d::kZAxis,
         kPi / 2}, // measured in the plane normal to ref
    };
    for (const Case& c : cases)
    {
        double a = c.from.angleTo(c.to, c.ref);
        EXPECT_NEAR(a, c.expected, 1e-12)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, 2 * kPi);
    }
    EXPECT_NEAR(AcGeVector3d(1, 0, 0).angleTo(AcGeVector3d(0, -1, 0)), kPi / 2, 1e-15);
}

TEST(GeVector3d, CrossProductAndNormal)
{
    AcGeVector3d c = AcGeVector3d(1, 0, 0).crossProduct(AcGeVector3d(0, 1, 0));
    EXPECT_PT3_NEAR(c, AcGeVector3d::kZAxis, 0.0);
    EXPECT_PT3_NEAR(AcGeVector3d(0, 3, 4).normal(), AcGeVector3d(0, 0.6, 0.8), 1e-15);
    // A vector shorter than the tolerance has no direction.
    EXPECT_TRUE(AcGeVector3d(1e-12, 0, 0).normal().isZeroLength());
    EXPECT_TRUE(AcGeVector3d(NAN, 0, 0).normal().isZeroLength());
}

TEST(GeVector2d, AngleAndCodirectionWithTolerance)
{
    EXPECT_NEAR(AcGeVector2d(0, -1).angle(), 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(AcGeVector2d(-1, 0).angle(), kPi, 1e-15);
    EXPECT_NEAR(AcGeVector2d(1, 0).angleTo(AcGeVector2d(0, -1)), kPi / 2, 1e-15);
    AcGeTol loose;
    loose.setEqualVector(1e-3);
    struct Case
    {
        AcGeVector2d a, b;
        bool strict, withLoose;
    } cases[] = {
        {{1, 0}, {5, 0}, true, true},
        {{1, 0}, {1, 1e-4}, false, true},  // 1e-4 rad apart: within 1e-3 only
        {{1, 0}, {1, 1e-2}, false, false}, // too far for both
        {{1, 0}, {-1, 0}, false, false},   // parallel, not codirectional
        {{1, 0}, {0, 0}, false, false},    // a zero vector has no direction
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a.isCodirectionalTo(c.b), c.strict) << c.b.x << "," << c.b.y;
        EXPECT_EQ(c.a.isCodirectionalTo(c.b, loose), c.withLoose) << c.b.x << "," << c.b.y;
    }
    EXPECT_TRUE(AcGeVector2d(1, 0).isParallelTo(AcGeVector2d(-3, 0)));
}

TEST(GeMatrix3d, AlignCoordSysTakesATiltedPlaneOntoXYAndBack)
{
    AcGePlane plane(AcGePoint3d(3, -2, 7), AcGeVector3d(1, 2, 2));
    AcGePoint3d o;
    AcGeVector3d a1, a2;
    plane.getCoordSystem(o, a1, a2);
    AcGeMatrix3d toXY, fromXY;
    toXY.setToAlignCoordSys(o, a1, a2, plane.normal(), AcGePoint3d::kOrigin, AcGeVector3d::kXAxis,
                            AcGeVector3d::kYAxis, AcGeVector3d::kZAxis);
    fromXY.setToAlignCoordSys(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis,
                              AcGeVector3d::kZAxis, o, a1, a2, plane.normal());
    for (double u : {-5.0, 0.0, 2.5})
        for (double v : {-1.0, 3.0})
        {
            AcGePoint3d p = plane.evalPoint(AcGePoint2d(u, v));
            ASSERT_TRUE(plane.isOn(p));
            AcGePoint3d q = toXY * p;
            EXPECT_PT3_NEAR(q, AcGePoint3d(u, v, 0), 1e-12);
            EXPECT_PT3_NEAR(fromXY * q, p, 1e-12);
        }
    EXPECT_TRUE((toXY * fromXY).isEqualTo(AcGeMatrix3d::kIdentity));
    // A point off the plane keeps its height along the normal.
    EXPECT_NEAR((toXY * (o + plane.normal() * 4.0)).z, 4.0, 1e-12);
}

TEST(GeMatrix3d, InverseOfCompositeAndSingular)
{
    AcGeMatrix3d m = AcGeMatrix3d::translation(AcGeVector3d(1, 2, 3)) *
                     AcGeMatrix3d::rotation(0.7, AcGeVector3d(1, 1, 0)) *
                     AcGeMatrix3d::scaling(2.5, AcGePoint3d(1, 0, 0));
    EXPECT_TRUE((m * m.inverse()).isEqualTo(AcGeMatrix3d::kIdentity, AcGeTol()));
    AcGeMatrix3d flat = AcGeMatrix3d::projection(AcGePlane::kXYPlane, AcGeVector3d::kZAxis);
    EXPECT_TRUE(flat.isSingular());
    AcGeMatrix3d inv;
    EXPECT_FALSE(flat.inverse(inv, 1e-10));
    EXPECT_TRUE(flat.inverse().isEqualTo(flat)); // a singular matrix is left as it is
    AcGeScale3d s;
    s.extractScale(AcGeMatrix3d::scaling(3.0) * AcGeMatrix3d::rotation(1.0, AcGeVector3d::kZAxis));
    EXPECT_TRUE(s.isProportional());
    EXPECT_NEAR(s.sx, 3.0, 1e-12);
}

TEST(GeMatrix2d, AlignCoordSysFromOriginIsATranslation)
{
    AcGePoint2d gridOrigin(120.5, -30.25);
    AcGeMatrix2d m;
    m.setToAlignCoordSys(AcGePoint2d::kOrigin, AcGeVector2d::kXAxis, AcGeVector2d::kYAxis,
                         gridOrigin, AcGeVector2d::kXAxis, AcGeVector2d::kYAxis);
    AcGePoint2d p(1, 2);
    p.transformBy(m);
    EXPECT_PT2_NEAR(p, AcGePoint2d(121.5, -28.25), 1e-12);
    // A rotated target system: the coordinates carry over.
    m.setToAlignCoordSys(AcGePoint2d(1, 1), AcGeVector2d(1, 0), AcGeVector2d(0, 1),
                         AcGePoint2d(0, 0), AcGeVector2d(0, 1), AcGeVector2d(-1, 0));
    EXPECT_PT2_NEAR(m * AcGePoint2d(3, 1), AcGePoint2d(0, 2), 1e-12);
    EXPECT_PT2_NEAR(m.inverse() * AcGePoint2d(0, 2), AcGePoint2d(3, 1), 1e-12);
}

TEST(GePlane, ConstructionsAndProjection)
{
    // Normal +Z gives the world axes (the arbitrary axis rule), so the XY plane maps to itself.
    AcGePlane z(AcGePoint3d(0, 0, 5), AcGeVector3d(0, 0, 2));
    AcGePoint3d o;
    AcGeVector3d a1, a2;
    z.getCoordSystem(o, a1, a2);
    EXPECT_PT3_NEAR(a1, AcGeVector3d::kXAxis, 0.0);
    EXPECT_PT3_NEAR(a2, AcGeVector3d::kYAxis, 0.0);

    // Three points: origin in the middle, normal by the right-hand rule.
    AcGePlane three(AcGePoint3d(1, 0, 0), AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 1));
    EXPECT_PT3_NEAR(three.normal(), AcGeVector3d(0, -1, 0), 1e-15);
    EXPECT_TRUE(three.isOn(AcGePoint3d(5, 0, -3)));
    EXPECT_FALSE(three.isOn(AcGePoint3d(5, 1e-6, -3)));
    AcGeTol loose;
    loose.setEqualPoint(1e-3);
    EXPECT_TRUE(three.isOn(AcGePoint3d(5, 1e-4, -3), loose));

    // The foot of the origin on a tilted plane, along the normal.
    AcGePlane tilted(AcGePoint3d(0, 0, 2), AcGeVector3d(0, 1, 1));
    AcGePoint3d foot = AcGePoint3d::kOrigin.project(tilted, tilted.normal());
    EXPECT_PT3_NEAR(foot, AcGePoint3d(0, 1, 1), 1e-12);
    // A projection direction inside the plane cannot reach it: the point stays.
    EXPECT_PT3_NEAR(AcGePoint3d(1, 1, 1).project(AcGePlane::kXYPlane, AcGeVector3d::kXAxis),
                    AcGePoint3d(1, 1, 1), 0.0);
    // Degenerate input gives a usable plane, never NaN.
    AcGePlane bad(AcGePoint3d(1, 1, 1), AcGePoint3d(2, 2, 2), AcGePoint3d(3, 3, 3));
    EXPECT_TRUE(std::isfinite(bad.normal().length()));
    EXPECT_NEAR(bad.normal().length(), 1.0, 1e-15);
}

TEST(GeLine3d, IsOnUsesTheCarrierLine)
{
    AcGeLine3d l(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
    AcGeTol tol;
    tol.setEqualPoint(1e-3);
    EXPECT_TRUE(l.isOn(AcGePoint3d(5, 5, 5), tol));
    EXPECT_TRUE(l.isOn(AcGePoint3d(-2, -2, -2.0005), tol));
    EXPECT_FALSE(l.isOn(AcGePoint3d(-2, -2, -2.01), tol));
    AcGeLineSeg3d seg(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
    EXPECT_FALSE(seg.isOn(AcGePoint3d(5, 5, 5), tol));
}

TEST(GeInterval, ContainsUsesItsTolerance)
{
    AcGeInterval iv(0.0, 1.0, 1e-12);
    EXPECT_TRUE(iv.contains(1.0 + 5e-13));
    EXPECT_FALSE(iv.contains(1.0 + 5e-12));
    EXPECT_TRUE(AcGeInterval().contains(1e300));
    AcGeInterval common;
    EXPECT_TRUE(iv.intersectWith(AcGeInterval(0.5, 3.0), common));
    EXPECT_DOUBLE_EQ(common.lowerBound(), 0.5);
    EXPECT_DOUBLE_EQ(common.upperBound(), 1.0);
    EXPECT_FALSE(iv.intersectWith(AcGeInterval(2.0, 3.0), common));
}

TEST(GeScale3d, IsProportionalWithTolerance)
{
    AcGeTol tol;
    tol.setEqualPoint(1e-3);
    EXPECT_TRUE(AcGeScale3d(2, 2, 2).isProportional());
    EXPECT_TRUE(AcGeScale3d(2, 2.0005, 2).isProportional(tol));
    EXPECT_FALSE(AcGeScale3d(2, 2.0005, 2).isProportional());
    EXPECT_FALSE(AcGeScale3d(2, -2, 2).isProportional(tol)); // a mirror is not proportional
}

TEST(GeArray, EditingAndSearch)
{
    AcArray<int> a;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.append(i * 10), i);
    a.insertAt(1, 5).removeAt(3); // 0 5 10 30 40
    int at = -1;
    EXPECT_TRUE(a.find(30, at));
    EXPECT_EQ(at, 3);
    EXPECT_FALSE(a.contains(20));
    EXPECT_TRUE(a.remove(5));
    a.append(a); // appending itself doubles the contents
    ASSERT_EQ(a.length(), 8);
    EXPECT_EQ(a.last(), 40);
    a.reverse();
    EXPECT_EQ(a.first(), 40);
    a.setLogicalLength(2);
    EXPECT_EQ(a.length(), 2);
}

TEST(GeKnotVector, DistinctKnotsAndMultiplicities)
{
    const double k[] = {0, 0, 0, 1, 2, 2, 3, 3, 3};
    AcGeKnotVector kv(9, k);
    AcGeDoubleArray d;
    AcGeIntArray m;
    EXPECT_EQ(kv.getDistinctKnots(d, &m), 4);
    EXPECT_EQ(m[0], 3);
    EXPECT_EQ(m[2], 2);
    EXPECT_EQ(kv.multiplicityAt(2.0 + 1e-12), 2);
    EXPECT_EQ(kv.numIntervals(), 3);
    kv.reverse();
    EXPECT_DOUBLE_EQ(kv[3], 1.0); // 3 - 2
}
