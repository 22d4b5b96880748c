// Intersections of every pair of curve kinds of the plane, against closed forms.
#include "ge_test_util.h"
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
const double kPi = 3.14159265358979323846;

struct Hit
{
    double p1, p2;
};

std::vector<Hit> hits(const AcGeCurve2d& a, const AcGeCurve2d& b,
                      const AcGeTol& tol = AcGeContext::gTol)
{
    AcGeCurveCurveInt2d x(a, b, tol);
    std::vector<Hit> out;
    for (int i = 0; i < x.numIntPoints(); ++i)
    {
        Hit h;
        x.getIntParams(i, h.p1, h.p2);
        out.push_back(h);
    }
    return out;
}

// Every reported pair names the same point on both curves, and the list runs in the order
// of the first curve's parameter.
void expectConsistent(const AcGeCurve2d& a, const AcGeCurve2d& b, double tol = 1e-9)
{
    AcGeCurveCurveInt2d x(a, b);
    double prev = -1e300;
    for (int i = 0; i < x.numIntPoints(); ++i)
    {
        double p1, p2;
        x.getIntParams(i, p1, p2);
        EXPECT_PT2_NEAR(a.evalPoint(p1), b.evalPoint(p2), tol);
        EXPECT_PT2_NEAR(a.evalPoint(p1), x.intPoint(i), tol);
        EXPECT_TRUE(a.isOn(p1, AcGeTol()));
        EXPECT_TRUE(b.isOn(p2, AcGeTol()));
        EXPECT_GE(p1, prev);
        prev = p1;
    }
}

AcGeLineSeg2d seg(double x1, double y1, double x2, double y2)
{
    return AcGeLineSeg2d(AcGePoint2d(x1, y1), AcGePoint2d(x2, y2));
}

AcGeNurbCurve2d cubic(const AcGePoint2d& p0, const AcGePoint2d& p1, const AcGePoint2d& p2,
                      const AcGePoint2d& p3)
{
    const double k[] = {0, 0, 0, 0, 1, 1, 1, 1};
    AcGePoint2dArray cps;
    cps.append(p0);
    cps.append(p1);
    cps.append(p2);
    cps.append(p3);
    return AcGeNurbCurve2d(3, AcGeKnotVector(8, k), cps);
}
} // namespace

TEST(GeCurveCurveInt2d, LineLine)
{
    AcGeLineSeg2d base(AcGePoint2d(0, 0), AcGePoint2d(10, 0));
    struct Case
    {
        const char* name;
        AcGeLineSeg2d other;
        int points, overlaps;
        double p1;
    } cases[] = {
        {"crossing", seg(3, -1, 3, 4), 1, 0, 0.3},
        {"T at an end", seg(7, 0, 7, 5), 1, 0, 0.7},
        {"end to end", seg(10, 0, 12, 3), 1, 0, 1.0},
        {"short of it", seg(3, 1e-6, 3, 4), 0, 0, 0},
        {"within tolerance", seg(3, 5e-11, 3, 4), 1, 0, 0.3},
        {"parallel apart", seg(0, 1, 10, 1), 0, 0, 0},
        {"collinear overlap", seg(5, 0, 15, 0), 0, 1, 0},
        {"collinear reversed inside", seg(8, 0, 2, 0), 0, 1, 0},
        {"collinear touching", seg(10, 0, 15, 0), 1, 0, 1.0},
        {"collinear apart", seg(11, 0, 15, 0), 0, 0, 0},
        {"zero length on it", seg(4, 0, 4, 0), 1, 0, 0.4},
        {"zero length off it", seg(4, 1, 4, 1), 0, 0, 0},
        {"NaN", seg(NAN, 0, 4, 1), 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        AcGeCurveCurveInt2d x(base, c.other);
        EXPECT_EQ(x.numIntPoints(), c.points) << c.name;
        EXPECT_EQ(x.overlapCount(), c.overlaps) << c.name;
        if (c.points == 1 && x.numIntPoints() == 1)
        {
            double p1, p2;
            x.getIntParams(0, p1, p2);
            EXPECT_NEAR(p1, c.p1, 1e-9) << c.name;
        }
        expectConsistent(base, c.other);
    }
    AcGeCurveCurveInt2d ov(base, AcGeLineSeg2d(AcGePoint2d(15, 0), AcGePoint2d(5, 0)));
    ASSERT_EQ(ov.overlapCount(), 1);
    AcGeInterval r1, r2;
    ov.getOverlapRanges(0, r1, r2);
    EXPECT_NEAR(r1.lowerBound(), 0.5, 1e-12);
    EXPECT_NEAR(r1.upperBound(), 1.0, 1e-12);
    EXPECT_NEAR(r2.lowerBound(), 0.5, 1e-12);
    EXPECT_NEAR(r2.upperBound(), 1.0, 1e-12);
    EXPECT_FALSE(ov.overlapDirection(0));
}

TEST(GeCurveCurveInt2d, LineArc)
{
    AcGeCircArc2d upper(AcGePoint2d(0, 0), 2.0, 0.0, kPi); // upper half circle
    struct Case
    {
        const char* name;
        AcGeLineSeg2d line;
        int points;
        bool tangent;
    } cases[] = {
        {"through both sides", seg(-5, 1, 5, 1), 2, false},
        {"tangent at the top", seg(-5, 2, 5, 2), 1, true},
        {"tangent within tolerance", seg(-5, 2 + 5e-11, 5, 2 + 5e-11), 1, true},
        {"misses", seg(-5, 2.001, 5, 2.001), 0, false},
        {"crosses the missing half", seg(-5, -1, 5, -1), 0, false},
        {"through an end", seg(1, -1, 3, 1), 1, false},
        {"tangent at an end", seg(2, -1, 2, 1), 1, true},
        {"stops short", seg(-5, 1, -1.8, 1), 0, false},
        {"one crossing then stops", seg(-5, 1, 0, 1), 1, false},
        {"zero length on the arc", seg(0, 2, 0, 2), 1, true},
    };
    for (const Case& c : cases)
    {
        AcGeCurveCurveInt2d x(c.line, upper);
        ASSERT_EQ(x.numIntPoints(), c.points) << c.name;
        if (c.points == 1)
        {
            EXPECT_EQ(x.isTangential(0), c.tangent) << c.name;
        }
        expectConsistent(c.line, upper, 1e-8);
        // Either order gives the same points with the parameters swapped.
        AcGeCurveCurveInt2d y(upper, c.line);
        ASSERT_EQ(y.numIntPoints(), c.points) << c.name;
        for (int i = 0; i < c.points; ++i)
        {
            double a1, a2;
            y.getIntParams(i, a1, a2);
            EXPECT_PT2_NEAR(upper.evalPoint(a1), c.line.evalPoint(a2), 1e-8);
        }
    }
    // Closed form: x = +-sqrt(3) on y = 1, angles pi/6 and 5 pi/6.
    std::vector<Hit> h = hits(AcGeLineSeg2d(AcGePoint2d(-5, 1), AcGePoint2d(5, 1)), upper);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_NEAR(h[0].p2, 5 * kPi / 6, 1e-14);
    EXPECT_NEAR(h[1].p2, kPi / 6, 1e-14);
    EXPECT_NEAR(h[0].p1, (5 - std::sqrt(3.0)) / 10, 1e-14);
}

TEST(GeCurveCurveInt2d, ArcArc)
{
    AcGeCircArc2d c1(AcGePoint2d(0, 0), 1.0);
    struct Case
    {
        const char* name;
        AcGeCircArc2d other;
        int points, overlaps;
    } cases[] = {
        {"two crossings", AcGeCircArc2d(AcGePoint2d(1, 0), 1.0), 2, 0},
        {"outside tangent", AcGeCircArc2d(AcGePoint2d(3, 0), 2.0), 1, 0},
        {"inside tangent", AcGeCircArc2d(AcGePoint2d(0.5, 0), 0.5), 1, 0},
        {"apart", AcGeCircArc2d(AcGePoint2d(3, 0), 1.0), 0, 0},
        {"nested", AcGeCircArc2d(AcGePoint2d(0.1, 0), 0.5), 0, 0},
        {"concentric", AcGeCircArc2d(AcGePoint2d(0, 0), 0.5), 0, 0},
        {"arc that misses the crossings", AcGeCircArc2d(AcGePoint2d(1, 0), 1.0, -kPi / 4, kPi / 4),
         0, 0},
        {"same circle", AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, 1.0, 2.0), 0, 1},
        {"zero radius on it", AcGeCircArc2d(AcGePoint2d(0, 1), 0.0), 1, 0},
    };
    for (const Case& c : cases)
    {
        AcGeCurveCurveInt2d x(c1, c.other);
        EXPECT_EQ(x.numIntPoints(), c.points) << c.name;
        EXPECT_EQ(x.overlapCount(), c.overlaps) << c.name;
        expectConsistent(c1, c.other);
    }
    // Closed form of the two crossings: (1/2, +-sqrt(3)/2).
    std::vector<Hit> h = hits(c1, AcGeCircArc2d(AcGePoint2d(1, 0), 1.0));
    ASSERT_EQ(h.size(), 2u);
    EXPECT_NEAR(h[0].p1, kPi / 3, 1e-14);
    EXPECT_NEAR(h[1].p1, 5 * kPi / 3, 1e-14);
    EXPECT_NEAR(h[0].p2, 2 * kPi / 3, 1e-14);
}

// One arc of the plane written several ways (start angle shifted by whole turns, clockwise,
// another reference vector) meets a line and a circle at the same points, with parameters
// inside the arc's own interval; crossings a hair past either end are held to that end.
TEST(GeCurveCurveInt2d, ArcWrittenAnyWayMeetsAtTheSamePoints)
{
    // The arc from 30 to 150 degrees of the unit circle.
    struct Form
    {
        const char* name;
        AcGeCircArc2d arc;
    } forms[] = {
        {"plain", AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, kPi / 6, 5 * kPi / 6)},
        {"two turns on",
         AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, kPi / 6 + 4 * kPi, 5 * kPi / 6 + 4 * kPi)},
        {"three turns back",
         AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, kPi / 6 - 6 * kPi, 5 * kPi / 6 - 6 * kPi)},
        {"clockwise",
         AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, -5 * kPi / 6, -kPi / 6, AcGeVector2d::kXAxis, true)},
        {"reference along y",
         AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, -kPi / 3, kPi / 3, AcGeVector2d(0, 1))},
    };
    const double sq3 = std::sqrt(3.0);
    struct Partner
    {
        const char* name;
        std::unique_ptr<AcGeCurve2d> curve;
        std::vector<AcGePoint2d> points; // ordered by x
    };
    Partner partners[3];
    partners[0] = {"line at y 0.8",
                   std::unique_ptr<AcGeCurve2d>(new AcGeLineSeg2d(seg(-2, 0.8, 2, 0.8))),
                   {AcGePoint2d(-0.6, 0.8), AcGePoint2d(0.6, 0.8)}};
    // y = 1/2 meets the unit circle exactly at the arc's ends; the line is lifted by less
    // than the tolerance so that the crossings fall a hair outside the arc.
    partners[1] = {
        "line through both ends",
        std::unique_ptr<AcGeCurve2d>(new AcGeLineSeg2d(seg(-2, 0.5 - 2e-11, 2, 0.5 - 2e-11))),
        {AcGePoint2d(-sq3 / 2, 0.5), AcGePoint2d(sq3 / 2, 0.5)}};
    // A circle about (1, 1) of radius 1 meets the unit circle at (1, 0) (off the arc) and
    // (0, 1) (on it).
    partners[2] = {"circle",
                   std::unique_ptr<AcGeCurve2d>(new AcGeCircArc2d(AcGePoint2d(1, 1), 1.0)),
                   {AcGePoint2d(0, 1)}};
    for (const Form& f : forms)
    {
        AcGeInterval iv;
        f.arc.getInterval(iv);
        for (const Partner& p : partners)
        {
            for (int order = 0; order < 2; ++order)
            {
                const AcGeCurve2d& c1 =
                    order == 0 ? static_cast<const AcGeCurve2d&>(f.arc) : *p.curve;
                const AcGeCurve2d& c2 =
                    order == 0 ? *p.curve : static_cast<const AcGeCurve2d&>(f.arc);
                AcGeCurveCurveInt2d x(c1, c2);
                ASSERT_EQ(x.numIntPoints(), static_cast<int>(p.points.size()))
                    << f.name << " / " << p.name << " order " << order;
                std::vector<AcGePoint2d> got;
                for (int i = 0; i < x.numIntPoints(); ++i)
                {
                    double p1, p2;
                    x.getIntParams(i, p1, p2);
                    const double onArc = order == 0 ? p1 : p2;
                    EXPECT_GE(onArc, iv.lowerBound()) << f.name << " / " << p.name;
                    EXPECT_LE(onArc, iv.upperBound()) << f.name << " / " << p.name;
                    EXPECT_PT2_NEAR(f.arc.evalPoint(onArc), x.intPoint(i), 1e-9);
                    got.push_back(x.intPoint(i));
                }
                std::sort(got.begin(), got.end(),
                          [](const AcGePoint2d& a, const AcGePoint2d& b) { return a.x < b.x; });
                SCOPED_TRACE(std::string(f.name) + " / " + p.name);
                for (size_t i = 0; i < got.size(); ++i)
                {
                    EXPECT_PT2_NEAR(got[i], p.points[i], 1e-9);
                }
            }
        }
    }
}

// Two arcs of one circle can share two stretches; a copy of the intersector
// keeps both, and an index past them leaves the ranges alone.
TEST(GeCurveCurveInt2d, TwoCommonStretchesOfOneCircle)
{
    AcGeCircArc2d a(AcGePoint2d(0, 0), 1.0, 0.0, 3 * kPi / 2);
    AcGeCircArc2d b(AcGePoint2d(0, 0), 1.0, kPi, 5 * kPi / 2);
    AcGeCurveCurveInt2d found(a, b);
    const AcGeCurveCurveInt2d copy(found);
    found.set(a, AcGeCircArc2d(AcGePoint2d(5, 5), 1.0));
    EXPECT_EQ(found.overlapCount(), 0);
    EXPECT_EQ(copy.numIntPoints(), 0);
    ASSERT_EQ(copy.overlapCount(), 2);
    const double expected[2][4] = {{0.0, kPi / 2, 2 * kPi, 5 * kPi / 2},
                                   {kPi, 3 * kPi / 2, kPi, 3 * kPi / 2}};
    for (int i = 0; i < 2; ++i)
    {
        AcGeInterval r1, r2;
        copy.getOverlapRanges(i, r1, r2);
        EXPECT_NEAR(r1.lowerBound(), expected[i][0], 1e-12) << i;
        EXPECT_NEAR(r1.upperBound(), expected[i][1], 1e-12) << i;
        EXPECT_NEAR(r2.lowerBound(), expected[i][2], 1e-12) << i;
        EXPECT_NEAR(r2.upperBound(), expected[i][3], 1e-12) << i;
        EXPECT_TRUE(copy.overlapDirection(i)) << i;
    }
    AcGeInterval r1(7.0, 8.0), r2(7.0, 8.0);
    copy.getOverlapRanges(2, r1, r2);
    EXPECT_EQ(r1.lowerBound(), 7.0);
    EXPECT_EQ(r2.upperBound(), 8.0);
    EXPECT_FALSE(copy.overlapDirection(2));
    EXPECT_FALSE(copy.overlapDirection(-1));
}

TEST(GeCurveCurveInt2d, ArcsOfOneCircle)
{
    AcGeCircArc2d a(AcGePoint2d(0, 0), 1.0, 0.0, kPi);
    // End to end on both sides: two points, no overlap.
    AcGeCircArc2d b(AcGePoint2d(0, 0), 1.0, kPi, 2 * kPi);
    AcGeCurveCurveInt2d x(a, b);
    EXPECT_EQ(x.numIntPoints(), 2);
    EXPECT_EQ(x.overlapCount(), 0);
    expectConsistent(a, b);
    // A clockwise arc over the same circle overlaps in the common stretch.
    AcGeCircArc2d cw(AcGePoint2d(1, 0), AcGePoint2d(0, 1), AcGePoint2d(-1, 0));
    AcGeCircArc2d quarter(AcGePoint2d(0, 0), 1.0, kPi / 2, 3 * kPi / 2);
    AcGeCurveCurveInt2d y(quarter,
                          AcGeCircArc2d(AcGePoint2d(-1, 0), AcGePoint2d(0, 1), AcGePoint2d(1, 0)));
    EXPECT_EQ(y.numIntPoints(), 0);
    ASSERT_EQ(y.overlapCount(), 1);
    AcGeInterval r1, r2;
    y.getOverlapRanges(0, r1, r2);
    EXPECT_NEAR(r1.lowerBound(), kPi / 2, 1e-12);
    EXPECT_NEAR(r1.upperBound(), kPi, 1e-12);
    EXPECT_NEAR(r1.length(), r2.length(), 1e-12);
    (void)cw;
}

TEST(GeCurveCurveInt2d, PairsWithAnEllipse)
{
    AcGeEllipArc2d e(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 2.0, 1.0);
    // Line y = 0.5: x = +-2 sqrt(1 - 1/4) = +-sqrt(3).
    AcGeLineSeg2d l(AcGePoint2d(-5, 0.5), AcGePoint2d(5, 0.5));
    std::vector<Hit> h = hits(l, e);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_NEAR(l.evalPoint(h[0].p1).x, -std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(h[1].p2, kPi / 6, 1e-9); // sin t = 1/2 on the right
    expectConsistent(l, e);
    // Tangent line at the top.
    AcGeCurveCurveInt2d t(AcGeLineSeg2d(AcGePoint2d(-5, 1), AcGePoint2d(5, 1)), e);
    ASSERT_EQ(t.numIntPoints(), 1);
    EXPECT_PT2_NEAR(t.intPoint(0), AcGePoint2d(0, 1), 1e-6);
    // The same ellipse turned a quarter: four crossings at |x| = |y| = 2 / sqrt(5).
    AcGeEllipArc2d turned(AcGePoint2d(0, 0), AcGeVector2d(0, 1), AcGeVector2d(-1, 0), 2.0, 1.0);
    AcGeCurveCurveInt2d four(e, turned);
    ASSERT_EQ(four.numIntPoints(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(std::fabs(four.intPoint(i).x), 2 / std::sqrt(5.0), 1e-9);
        EXPECT_NEAR(std::fabs(four.intPoint(i).y), 2 / std::sqrt(5.0), 1e-9);
    }
    expectConsistent(e, turned);
    // A circle through the ends of the major axis: (+-2, 0) only, tangent there.
    AcGeCircArc2d c(AcGePoint2d(0, 0), 2.0);
    AcGeCurveCurveInt2d ec(c, e);
    EXPECT_EQ(ec.numIntPoints(), 2);
    expectConsistent(c, e, 1e-6);
    // Axes that are not perpendicular.
    AcGeEllipArc2d skew(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(1, 1), 2.0, 1.0);
    EXPECT_EQ(hits(l, skew).size(), 2u);
    expectConsistent(l, skew, 1e-8);
    // An elliptical arc that stops before the line.
    AcGeEllipArc2d arc(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 2.0, 1.0, kPi,
                       2 * kPi);
    EXPECT_EQ(hits(l, arc).size(), 0u);
}

TEST(GeCurveCurveInt2d, PairsWithANurbsCurve)
{
    // y = 3 t (1 - t) ... a symmetric cubic arch from (0, 0) to (3, 0), top y = 1.5 * 0.75.
    AcGeNurbCurve2d arch = cubic({0, 0}, {1, 1.5}, {2, 1.5}, {3, 0});
    // The arch is x = 3 t, y = 4.5 t (1 - t): the line y = 1 crosses where 4.5 t (1 - t) = 1.
    AcGeLineSeg2d l(AcGePoint2d(-1, 1), AcGePoint2d(4, 1));
    std::vector<Hit> h = hits(arch, l);
    ASSERT_EQ(h.size(), 2u);
    double r = std::sqrt(1 - 4.0 / 4.5);
    EXPECT_NEAR(h[0].p1, (1 - r) / 2, 1e-8);
    EXPECT_NEAR(h[1].p1, (1 + r) / 2, 1e-8);
    expectConsistent(arch, l, 1e-8);
    // Circle of radius 1.2 about (1.5, 0): holds the top of the arch but not its ends.
    AcGeCircArc2d c(AcGePoint2d(1.5, 0), 1.2);
    EXPECT_EQ(hits(arch, c).size(), 2u);
    expectConsistent(arch, c, 1e-8);
    // The mirrored arch below the axis meets it at the two ends only.
    AcGeNurbCurve2d below = cubic({0, 0}, {1, -1.5}, {2, -1.5}, {3, 0});
    std::vector<Hit> ends = hits(arch, below);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0].p1, 0.0, 1e-8);
    EXPECT_NEAR(ends[1].p1, 1.0, 1e-8);
    // A flatter arch crosses it twice.
    AcGeNurbCurve2d flat = cubic({-1, 0.5}, {1, 0.5}, {2, 0.5}, {4, 0.5});
    EXPECT_EQ(hits(arch, flat).size(), 2u);
    expectConsistent(arch, flat, 1e-8);
    // An ellipse against the arch.
    AcGeEllipArc2d e(AcGePoint2d(1.5, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 2.0, 0.5);
    EXPECT_EQ(hits(arch, e).size(), 2u);
    expectConsistent(arch, e, 1e-8);
}

TEST(GeCurveCurveInt2d, SplineAgainstACopyOfItselfGivesItsSelfIntersections)
{
    // Symmetric about the y axis, with a loop: x(t) = -x(1 - t), so the crossing sits on x = 0
    // at parameters t and 1 - t.
    AcGeNurbCurve2d loop = cubic({-1, 0}, {2, 2}, {-2, 2}, {1, 0});
    std::unique_ptr<AcGeEntity2d> copy(loop.copy());
    AcGeCurveCurveInt2d x(loop, *static_cast<AcGeCurve2d*>(copy.get()));
    ASSERT_EQ(x.numIntPoints(), 1);
    double p1, p2;
    x.getIntParams(0, p1, p2);
    EXPECT_NEAR(p1 + p2, 1.0, 1e-8);
    EXPECT_LT(p1, 0.5);
    EXPECT_NEAR(x.intPoint(0).x, 0.0, 1e-8);
    EXPECT_PT2_NEAR(loop.evalPoint(p1), loop.evalPoint(p2), 1e-8);
    // A plain arch has none.
    AcGeNurbCurve2d arch = cubic({0, 0}, {1, 1.5}, {2, 1.5}, {3, 0});
    AcGeNurbCurve2d archCopy(arch); // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(AcGeCurveCurveInt2d(arch, archCopy).numIntPoints(), 0);
    // A closed periodic figure eight crosses once, at its waist; its seam is no crossing.
    AcGePoint2dArray cps;
    AcGeDoubleArray k;
    for (int i = 0; i < 12; ++i)
    {
        double t = 2 * kPi * i / 12;
        cps.append(AcGePoint2d(2 * std::cos(t), std::sin(2 * t)));
        k.append(i);
    }
    k.append(12);
    AcGeNurbCurve2d eight(3, AcGeKnotVector(k), cps, true);
    AcGeNurbCurve2d eightCopy(eight); // NOLINT(performance-unnecessary-copy-initialization)
    ASSERT_TRUE(eight.isClosed());
    AcGeCurveCurveInt2d waist(eight, eightCopy);
    ASSERT_EQ(waist.numIntPoints(), 1);
    EXPECT_PT2_NEAR(waist.intPoint(0), AcGePoint2d(0, 0), 1e-9);
    waist.getIntParams(0, p1, p2);
    EXPECT_NEAR(p2 - p1, 6.0, 1e-8); // half a period apart, by symmetry
}

TEST(GeCurveCurveInt2d, RangesLimitTheSearch)
{
    AcGeLineSeg2d l(AcGePoint2d(-5, 0), AcGePoint2d(5, 0));
    AcGeCircArc2d c(AcGePoint2d(0, 0), 1.0);
    EXPECT_EQ(AcGeCurveCurveInt2d(l, c).numIntPoints(), 2);
    AcGeCurveCurveInt2d half(l, c, AcGeInterval(0.5, 1.0), AcGeInterval());
    ASSERT_EQ(half.numIntPoints(), 1);
    EXPECT_PT2_NEAR(half.intPoint(0), AcGePoint2d(1, 0), 1e-12);
    // A segment's own narrowed interval limits it as a range does, and a later pair set
    // without ranges searches the whole curves again.
    const AcGeLineSeg2d across(AcGePoint2d(0, -5), AcGePoint2d(0, 5));
    AcGeLineSeg2d right(l), left(l);
    ASSERT_TRUE(right.setInterval(AcGeInterval(0.6, 1.0)));
    ASSERT_TRUE(left.setInterval(AcGeInterval(0.2, 0.5)));
    EXPECT_EQ(AcGeCurveCurveInt2d(right, across).numIntPoints(), 0);
    AcGeCurveCurveInt2d atEnd(across, left);
    ASSERT_EQ(atEnd.numIntPoints(), 1);
    double across1 = 0.0, across2 = 0.0;
    atEnd.getIntParams(0, across1, across2);
    EXPECT_DOUBLE_EQ(across2, 0.5);
    AcGeCurveCurveInt2d ranged(l, across, AcGeInterval(0.6, 1.0), AcGeInterval());
    EXPECT_EQ(ranged.numIntPoints(), 0);
    ranged.set(l, across);
    EXPECT_EQ(ranged.numIntPoints(), 1);
    AcGeInterval whole1, whole2;
    ranged.getIntRanges(whole1, whole2);
    EXPECT_FALSE(whole1.isBoundedBelow() || whole1.isBoundedAbove());
    EXPECT_FALSE(whole2.isBoundedBelow() || whole2.isBoundedAbove());
    // Reusing one intersector for another pair.
    AcGeCurveCurveInt2d reuse(l, c);
    EXPECT_EQ(reuse.numIntPoints(), 2);
    AcGeLineSeg2d far(AcGePoint2d(-5, 9), AcGePoint2d(5, 9));
    reuse.set(far, c);
    EXPECT_EQ(reuse.numIntPoints(), 0);
    // Queries out of range leave the outputs alone.
    double p1 = 7, p2 = 7;
    reuse.getIntParams(3, p1, p2);
    EXPECT_EQ(p1, 7);
}

TEST(GeCurveCurveInt2d, DegenerateCurvesNeverCrash)
{
    AcGeLineSeg2d l(AcGePoint2d(0, 0), AcGePoint2d(1, 1));
    AcGeCircArc2d zero(AcGePoint2d(5, 5), 0.0);
    AcGeCircArc2d nanArc(AcGePoint2d(NAN, 0), 1.0);
    AcGeCircArc2d infRadius(AcGePoint2d(0, 0), INFINITY);
    AcGeEllipArc2d flatEllipse(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 2.0, 0.0);
    AcGeEllipArc2d nanEllipse(AcGePoint2d(0, 0), AcGeVector2d(NAN, 0), AcGeVector2d(0, 1), 2.0,
                              1.0);
    AcGeNurbCurve2d empty;
    const AcGeCurve2d* curves[] = {&l,           &zero,       &nanArc, &infRadius,
                                   &flatEllipse, &nanEllipse, &empty};
    for (const AcGeCurve2d* a : curves)
        for (const AcGeCurve2d* b : curves)
        {
            AcGeCurveCurveInt2d x(*a, *b);
            int n = x.numIntPoints();
            for (int i = 0; i < n; ++i)
            {
                double p1, p2;
                x.getIntParams(i, p1, p2);
                EXPECT_TRUE(std::isfinite(p1) && std::isfinite(p2));
            }
            (void)a->length(0, 1);
            (void)a->closestPointTo(AcGePoint2d(1, 2));
        }
}

TEST(GeCurveCurveInt2d, ManyCrossingsAndCurvedOverlaps)
{
    // A zigzag cubic over ten alternating points crosses its axis once per span turn.
    AcGeDoubleArray k;
    for (int i = 0; i < 4; ++i)
        k.append(0.0);
    for (int i = 1; i < 8; ++i)
        k.append(i);
    for (int i = 0; i < 4; ++i)
        k.append(8.0);
    AcGePoint2dArray cps;
    for (int i = 0; i < 11; ++i)
        cps.append(AcGePoint2d(i, i % 2 ? 1.0 : -1.0));
    AcGeNurbCurve2d wave(3, AcGeKnotVector(k), cps);
    AcGeLineSeg2d axis(AcGePoint2d(-1, 0), AcGePoint2d(11, 0));
    AcGeCurveCurveInt2d x(wave, axis);
    EXPECT_EQ(x.numIntPoints(), 10); // the symmetric wave crosses between each pair of points
    expectConsistent(wave, axis, 1e-8);

    // An elliptical arc against the full ellipse it lies on: one overlap, no points.
    AcGeEllipArc2d full(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 2.0, 1.0);
    AcGeEllipArc2d part(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 2.0, 1.0, 0.5,
                        2.0);
    AcGeCurveCurveInt2d eo(part, full);
    EXPECT_EQ(eo.numIntPoints(), 0);
    ASSERT_EQ(eo.overlapCount(), 1);
    AcGeInterval r1, r2;
    eo.getOverlapRanges(0, r1, r2);
    EXPECT_NEAR(r1.lowerBound(), 0.5, 1e-6);
    EXPECT_NEAR(r1.upperBound(), 2.0, 1e-6);

    // A spline against a piece of itself overlaps along the piece.
    AcGeNurbCurve2d arch = cubic({0, 0}, {1, 1.5}, {2, 1.5}, {3, 0});
    AcGeNurbCurve2d piece(arch);
    ASSERT_TRUE(piece.setInterval(AcGeInterval(0.2, 0.6)));
    AcGeCurveCurveInt2d so(arch, piece);
    EXPECT_EQ(so.numIntPoints(), 0);
    ASSERT_EQ(so.overlapCount(), 1);
    so.getOverlapRanges(0, r1, r2);
    EXPECT_NEAR(r1.lowerBound(), 0.2, 1e-6);
    EXPECT_NEAR(r1.upperBound(), 0.6, 1e-6);

    // A line touching the top of the arch.
    AcGeCurveCurveInt2d top(arch, AcGeLineSeg2d(AcGePoint2d(0, 1.125), AcGePoint2d(3, 1.125)));
    ASSERT_EQ(top.numIntPoints(), 1);
    EXPECT_PT2_NEAR(top.intPoint(0), AcGePoint2d(1.5, 1.125), 1e-6);
}
