// Curves of the plane: evaluation, lengths, parameters at length, closest points, splits.
#include "ge_test_util.h"
#include <cmath>
#include <memory>

namespace
{
const double kPi = 3.14159265358979323846;

AcGeNurbCurve2d quarterCircleNurbs(double r)
{
    // The rational quadratic of the quarter circle from (r, 0) to (0, r).
    const double k[] = {0, 0, 0, 1, 1, 1};
    AcGePoint2dArray cps;
    cps.append(AcGePoint2d(r, 0));
    cps.append(AcGePoint2d(r, r));
    cps.append(AcGePoint2d(0, r));
    AcGeDoubleArray w;
    w.append(1);
    w.append(std::sqrt(0.5));
    w.append(1);
    return AcGeNurbCurve2d(2, AcGeKnotVector(6, k), cps, w);
}

AcGeNurbCurve2d cubicBezier(const AcGePoint2d& p0, const AcGePoint2d& p1, const AcGePoint2d& p2,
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

// Splits at every parameter in turn, as a caller cutting the remaining piece does, and checks
// that the pieces are contiguous, in order and cover the curve.
void expectContiguousSplits(const AcGeCurve2d& curve, const std::vector<double>& params)
{
    AcGeInterval whole;
    curve.getInterval(whole);
    std::unique_ptr<AcGeCurve2d> rest(static_cast<AcGeCurve2d*>(curve.copy()));
    double expectedLower = whole.lowerBound();
    double total = 0.0;
    for (double t : params)
    {
        AcGeCurve2d *a = nullptr, *b = nullptr;
        rest->getSplitCurves(t, a, b);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        std::unique_ptr<AcGeCurve2d> first(a);
        AcGeInterval ia, ib;
        a->getInterval(ia);
        b->getInterval(ib);
        EXPECT_DOUBLE_EQ(ia.lowerBound(), expectedLower);
        EXPECT_DOUBLE_EQ(ia.upperBound(), t);
        EXPECT_DOUBLE_EQ(ib.lowerBound(), t);
        EXPECT_PT2_NEAR(a->evalPoint(t), curve.evalPoint(t), 1e-12);
        EXPECT_PT2_NEAR(b->evalPoint(ib.lowerBound()), a->evalPoint(ia.upperBound()), 1e-12);
        total += a->length(ia.lowerBound(), ia.upperBound());
        rest.reset(b);
        expectedLower = t;
    }
    AcGeInterval last;
    rest->getInterval(last);
    EXPECT_DOUBLE_EQ(last.upperBound(), whole.upperBound());
    total += rest->length(last.lowerBound(), last.upperBound());
    EXPECT_NEAR(total, curve.length(whole.lowerBound(), whole.upperBound()), 1e-7);
}
} // namespace

TEST(GeLineSeg2d, ParametersLengthAndClosestPoint)
{
    AcGeLineSeg2d l(AcGePoint2d(1, 1), AcGePoint2d(4, 5));
    AcGeInterval iv;
    l.getInterval(iv);
    EXPECT_EQ(iv.lowerBound(), 0.0);
    EXPECT_EQ(iv.upperBound(), 1.0);
    EXPECT_DOUBLE_EQ(l.length(0, 1), 5.0);
    EXPECT_DOUBLE_EQ(l.paramAtLength(0.0, 2.5), 0.5);
    EXPECT_DOUBLE_EQ(l.paramAtLength(1.0, 1.0, false), 0.8);
    // Feet beyond the ends clamp to them.
    EXPECT_PT2_NEAR(l.closestPointTo(AcGePoint2d(-10, -10)), AcGePoint2d(1, 1), 0.0);
    EXPECT_PT2_NEAR(l.closestPointTo(AcGePoint2d(4 + 4, 5 - 3)), AcGePoint2d(4, 5), 1e-15);
    EXPECT_DOUBLE_EQ(l.paramOf(AcGePoint2d(2.5, 3)), 0.5);
    EXPECT_TRUE(l.isOn(AcGePoint2d(2.5, 3)));
    EXPECT_FALSE(l.isOn(AcGePoint2d(2.5, 3.001)));
    EXPECT_FALSE(l.isClosed());
    expectContiguousSplits(l, {0.25, 0.5, 0.9});
}

// A segment whose interval was narrowed holds its feet to the new ends,
// asked directly or through the curve interface.
TEST(GeLineSeg2d, FeetAreHeldToAChangedInterval)
{
    AcGeLineSeg2d l(AcGePoint2d(0, 0), AcGePoint2d(10, 0));
    ASSERT_TRUE(l.setInterval(AcGeInterval(0.2, 0.7)));
    const AcGeCurve2d& c = l;
    struct Case
    {
        AcGePoint2d q;
        double t;
        bool on;
    } cases[] = {{AcGePoint2d(-3, 1), 0.2, false},   {AcGePoint2d(1, 0), 0.2, false},
                 {AcGePoint2d(2, 0), 0.2, true},     {AcGePoint2d(4.5, 0), 0.45, true},
                 {AcGePoint2d(4.5, 2), 0.45, false}, {AcGePoint2d(7, 5e-11), 0.7, true},
                 {AcGePoint2d(9, 0), 0.7, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.q.x << "," << k.q.y);
        EXPECT_DOUBLE_EQ(k.t, l.paramOf(k.q));
        EXPECT_EQ(l.paramOf(k.q), c.paramOf(k.q));
        EXPECT_PT2_NEAR(l.closestPointTo(k.q), AcGePoint2d(10 * k.t, 0), 1e-12);
        EXPECT_PT2_NEAR(c.closestPointTo(k.q), l.closestPointTo(k.q), 0.0);
        EXPECT_EQ(k.on, l.isOn(k.q));
        EXPECT_EQ(k.on, c.isOn(k.q));
    }
    EXPECT_TRUE(std::isnan(l.paramOf(AcGePoint2d(NAN, 0))));
    EXPECT_FALSE(l.isOn(AcGePoint2d(NAN, 0)));
    // A zero-length segment has its start as the foot of every point.
    AcGeLineSeg2d dot(AcGePoint2d(3, 4), AcGePoint2d(3, 4));
    EXPECT_EQ(0.0, dot.paramOf(AcGePoint2d(8, 8)));
    EXPECT_PT2_NEAR(dot.closestPointTo(AcGePoint2d(8, 8)), AcGePoint2d(3, 4), 0.0);
}

TEST(GeLineSeg2d, SplitAtOrBeyondTheEndsGivesOneCopy)
{
    AcGeLineSeg2d l(AcGePoint2d(0, 0), AcGePoint2d(1, 0));
    struct Case
    {
        double t;
        bool first, second;
    } cases[] = {{0.0, false, true},
                 {-1.0, false, true},
                 {1.0, true, false},
                 {2.0, true, false},
                 {NAN, false, true}};
    for (const Case& c : cases)
    {
        AcGeCurve2d *a = nullptr, *b = nullptr;
        l.getSplitCurves(c.t, a, b);
        EXPECT_EQ(a != nullptr, c.first) << c.t;
        EXPECT_EQ(b != nullptr, c.second) << c.t;
        delete a;
        delete b;
    }
}

TEST(GeCircArc2d, AnglesAreTakenCounterClockwiseFromStartToEnd)
{
    // An arc from 350 to 10 degrees: the end is raised by a turn.
    AcGeCircArc2d a(AcGePoint2d(2, 3), 4.0, 350 * kPi / 180, 10 * kPi / 180);
    EXPECT_NEAR(a.endAng() - a.startAng(), 20 * kPi / 180, 1e-14);
    EXPECT_NEAR(a.length(a.startAng(), a.endAng()), 4.0 * 20 * kPi / 180, 1e-13);
    EXPECT_PT2_NEAR(a.evalPoint(a.endAng()),
                    AcGePoint2d(2 + 4 * std::cos(kPi / 18), 3 + 4 * std::sin(kPi / 18)), 1e-13);
    EXPECT_TRUE(a.isOn(AcGePoint2d(6, 3)));   // angle 0 lies inside
    EXPECT_FALSE(a.isOn(AcGePoint2d(-2, 3))); // angle 180 does not
    // Points beyond either end come back to the nearer end.
    EXPECT_PT2_NEAR(a.closestPointTo(AcGePoint2d(2, 10)), a.endPoint(), 1e-13);
    EXPECT_PT2_NEAR(a.closestPointTo(AcGePoint2d(2, -10)), a.startPoint(), 1e-13);
    // A drawing arc's interval is set after construction and becomes its angle range.
    ASSERT_TRUE(a.setInterval(AcGeInterval(1.0, 2.0)));
    EXPECT_DOUBLE_EQ(a.startAng(), 1.0);
    EXPECT_FALSE(a.isClosed());
    AcGeCircArc2d full(AcGePoint2d(0, 0), 1.0);
    EXPECT_TRUE(full.isClosed());
    EXPECT_NEAR(full.paramAtLength(0.0, kPi), kPi, 1e-15);
}

TEST(GeCircArc2d, ThreePointArcRunsFromFirstThroughSecondToThird)
{
    struct Case
    {
        AcGePoint2d s, m, e;
        bool clockwise;
    } cases[] = {
        {{1, 0}, {0, 1}, {-1, 0}, false},
        {{-1, 0}, {0, 1}, {1, 0}, true},
        {{1, 0}, {0, -1}, {0, 1}, true}, // three quarters, clockwise
        {{5, 5}, {6, 6.5}, {7, 5}, true},
    };
    for (const Case& c : cases)
    {
        AcGeCircArc2d a(c.s, c.m, c.e);
        EXPECT_EQ(a.isClockWise(), c.clockwise);
        AcGeInterval iv;
        a.getInterval(iv);
        EXPECT_PT2_NEAR(a.evalPoint(iv.lowerBound()), c.s, 1e-12);
        EXPECT_PT2_NEAR(a.evalPoint(iv.upperBound()), c.e, 1e-12);
        double t;
        ASSERT_TRUE(a.isOn(c.m, t));
        EXPECT_GT(t, iv.lowerBound());
        EXPECT_LT(t, iv.upperBound());
        expectContiguousSplits(a, {t});
    }
    // Collinear points make no circle and nothing non-finite.
    AcGeCircArc2d line(AcGePoint2d(0, 0), AcGePoint2d(1, 1), AcGePoint2d(2, 2));
    EXPECT_EQ(line.radius(), 0.0);
    EXPECT_TRUE(std::isfinite(line.evalPoint(0.3).x));
    EXPECT_EQ(line.length(0, 1), 0.0);
}

TEST(GeCircArc2d, ReverseAndMirrorKeepThePoints)
{
    AcGeCircArc2d a(AcGePoint2d(1, 2), 3.0, 0.5, 2.0);
    AcGeCircArc2d r(a);
    r.reverseParam();
    EXPECT_PT2_NEAR(r.startPoint(), a.endPoint(), 1e-13);
    EXPECT_PT2_NEAR(r.endPoint(), a.startPoint(), 1e-13);
    AcGeCircArc2d m(a);
    m.mirror(AcGeLine2d(AcGePoint2d(0, 0), AcGeVector2d(0, 1)));
    EXPECT_PT2_NEAR(m.startPoint(), AcGePoint2d(-a.startPoint().x, a.startPoint().y), 1e-13);
    EXPECT_PT2_NEAR(m.evalPoint(1.2), AcGePoint2d(-a.evalPoint(1.2).x, a.evalPoint(1.2).y), 1e-13);
}

TEST(GeEllipArc2d, LengthAndParamAtLengthAgainstIndependentEstimates)
{
    // Full ellipse with a = 2, b = 1: perimeter 9.688448220547676 (Gauss-Kummer series).
    AcGeEllipArc2d e(AcGePoint2d(1, 1), AcGeVector2d(1, 1), AcGeVector2d(-1, 1), 2.0, 1.0);
    EXPECT_NEAR(e.length(0, 2 * kPi), 9.688448220547676, 1e-8);
    EXPECT_NEAR(e.length(0, kPi / 2), 9.688448220547676 / 4, 1e-8);
    // A circle is a special ellipse.
    AcGeEllipArc2d c(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 3.0, 3.0);
    EXPECT_NEAR(c.length(0.3, 1.3), 3.0, 1e-9);
    // Minor radius longer than the major one, a clockwise minor axis and an arc past 2 pi.
    AcGeEllipArc2d odd(AcGePoint2d(0, 0), AcGeVector2d(0, 1), AcGeVector2d(1, 0), 1.0, 2.5, 4.0,
                       8.0);
    EXPECT_TRUE(odd.isClockWise());
    double len = odd.length(4.0, 8.0);
    EXPECT_NEAR(len, chordLength(odd, 4.0, 8.0), 1e-7);
    double t = odd.paramAtLength(4.0, len * 0.3);
    EXPECT_NEAR(odd.length(4.0, t), len * 0.3, 1e-8);
    double back = odd.paramAtLength(8.0, len * 0.3, false);
    EXPECT_NEAR(odd.length(back, 8.0), len * 0.3, 1e-8);
}

TEST(GeEllipArc2d, AxesThatAreNotPerpendicularStillDescribeTheCurve)
{
    // c + a cos(t) M + b sin(t) N with M and N at 45 degrees: still an ellipse, whose numbers
    // must follow the points that evalPoint gives.
    AcGeEllipArc2d e(AcGePoint2d(1, -1), AcGeVector2d(1, 0), AcGeVector2d(1, 1), 2.0, 1.0, 0.2,
                     5.0);
    EXPECT_NEAR(e.length(0.2, 5.0), chordLength(e, 0.2, 5.0), 1e-7);
    for (const AcGePoint2d& q : {AcGePoint2d(3, 3), AcGePoint2d(0, -2), AcGePoint2d(1.2, -0.8)})
        EXPECT_NEAR(e.evalPoint(e.paramOf(q)).distanceTo(q),
                    e.evalPoint(bruteParamOf(e, q)).distanceTo(q), 1e-7);
}

TEST(GeEllipArc2d, ClosestPointMatchesBruteForce)
{
    AcGeEllipArc2d e(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, -1), 3.0, 1.0, 0.5,
                     5.0);
    AcGePoint2d queries[] = {{0, 0.1}, {5, 5}, {3.5, 0.1}, {-1, -3}, {0, 0}, {2.9, -0.2}};
    for (const AcGePoint2d& q : queries)
    {
        double t = e.paramOf(q);
        double brute = bruteParamOf(e, q);
        EXPECT_NEAR(e.evalPoint(t).distanceTo(q), e.evalPoint(brute).distanceTo(q), 1e-7)
            << q.x << "," << q.y;
        AcGeInterval iv;
        e.getInterval(iv);
        EXPECT_TRUE(iv.contains(t));
    }
    EXPECT_TRUE(e.isOn(e.evalPoint(2.0)));
    EXPECT_FALSE(e.isOn(e.evalPoint(0.1))); // on the full ellipse, not on this arc
}

TEST(GeEllipArc2d, AffineMapKeepsTheCurveAndItsEnds)
{
    AcGeEllipArc2d e(AcGePoint2d(1, 2), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 2.0, 1.0, 0.3, 2.9);
    AcGeMatrix2d m;
    m.entry[0][0] = 1.5;
    m.entry[0][1] = 0.7;
    m.entry[1][0] = -0.2;
    m.entry[1][1] = 0.9;
    m.entry[0][2] = 3.0;
    AcGeEllipArc2d t(e);
    t.transformBy(m);
    EXPECT_PT2_NEAR(t.startPoint(), m * e.startPoint(), 1e-12);
    EXPECT_PT2_NEAR(t.endPoint(), m * e.endPoint(), 1e-12);
    for (double p : {0.5, 1.7, 2.5})
        EXPECT_TRUE(t.isOn(m * e.evalPoint(p), AcGeTol())) << p;
    EXPECT_GE(t.majorRadius(), t.minorRadius());
    expectContiguousSplits(t, {t.startAng() + 0.5, t.startAng() + 1.5});
}

TEST(GeNurbCurve2d, RationalQuarterCircle)
{
    AcGeNurbCurve2d q = quarterCircleNurbs(2.0);
    ASSERT_TRUE(q.isValid());
    for (double t : {0.0, 0.2, 0.5, 0.77, 1.0})
        EXPECT_NEAR(q.evalPoint(t).distanceTo(AcGePoint2d(0, 0)), 2.0, 1e-13) << t;
    EXPECT_NEAR(q.length(0, 1), kPi, 1e-9);
    double mid = q.paramAtLength(0.0, kPi / 2);
    EXPECT_PT2_NEAR(q.evalPoint(mid), AcGePoint2d(std::sqrt(2.0), std::sqrt(2.0)), 1e-8);
    EXPECT_PT2_NEAR(q.closestPointTo(AcGePoint2d(10, 10)),
                    AcGePoint2d(std::sqrt(2.0), std::sqrt(2.0)), 1e-8);
    EXPECT_PT2_NEAR(q.closestPointTo(AcGePoint2d(5, -3)), AcGePoint2d(2, 0), 1e-12); // an end
    AcGeVector2dArray d;
    q.evalPoint(0.0, 1, d);
    ASSERT_EQ(d.length(), 1);
    EXPECT_NEAR(d[0].x, 0.0, 1e-12); // tangent at (2, 0) points up
    EXPECT_GT(d[0].y, 0.0);
}

TEST(GeNurbCurve2d, CubicLengthParamOfAndSplits)
{
    AcGeNurbCurve2d c = cubicBezier({0, 0}, {1, 3}, {4, -2}, {5, 1});
    double len = c.length(0, 1);
    EXPECT_NEAR(len, chordLength(c, 0, 1), 1e-7);
    double t = c.paramAtLength(0.0, len * 0.6);
    EXPECT_NEAR(c.length(0, t), len * 0.6, 1e-8);
    for (const AcGePoint2d& q : {AcGePoint2d(2, 2), AcGePoint2d(3, -3), AcGePoint2d(6, 1)})
    {
        double p = c.paramOf(q), brute = bruteParamOf(c, q);
        EXPECT_NEAR(c.evalPoint(p).distanceTo(q), c.evalPoint(brute).distanceTo(q), 1e-7);
    }
    expectContiguousSplits(c, {0.2, 0.5, 0.8});
    // The pieces keep the parameters of the whole: a piece's length is the whole's over it.
    AcGeCurve2d *a = nullptr, *b = nullptr;
    c.getSplitCurves(0.4, a, b);
    std::unique_ptr<AcGeCurve2d> pa(a), pb(b);
    EXPECT_NEAR(b->length(0.4, 1.0), c.length(0.4, 1.0), 1e-12);
    EXPECT_PT2_NEAR(b->closestPointTo(AcGePoint2d(0, 0)), b->evalPoint(0.4), 1e-12);
}

TEST(GeNurbCurve2d, BadDefinitionsDoNotCrash)
{
    const double good[] = {0, 0, 0, 1, 1, 1};
    const double falling[] = {0, 0, 0, 2, 1, 1};
    const double flat[] = {1, 1, 1, 1, 1, 1};
    const double withNan[] = {0, 0, 0, NAN, 1, 1};
    AcGePoint2dArray cps;
    cps.append(AcGePoint2d(0, 0));
    cps.append(AcGePoint2d(1, 1));
    cps.append(AcGePoint2d(2, 0));
    AcGePoint2dArray nanPts(cps);
    nanPts[1].x = INFINITY;
    AcGeDoubleArray zeroWeight;
    zeroWeight.append(1);
    zeroWeight.append(0);
    zeroWeight.append(1);
    struct Case
    {
        const char* name;
        int degree;
        AcGeKnotVector knots;
        AcGePoint2dArray pts;
        AcGeDoubleArray weights;
    } cases[] = {
        {"decreasing knots", 2, AcGeKnotVector(6, falling), cps, {}},
        {"all knots equal", 2, AcGeKnotVector(6, flat), cps, {}},
        {"NaN knot", 2, AcGeKnotVector(6, withNan), cps, {}},
        {"too few knots", 2, AcGeKnotVector(4, good), cps, {}},
        {"degree zero", 0, AcGeKnotVector(6, good), cps, {}},
        {"degree too high", 40, AcGeKnotVector(6, good), cps, {}},
        {"infinite point", 2, AcGeKnotVector(6, good), nanPts, {}},
        {"zero weight", 2, AcGeKnotVector(6, good), cps, zeroWeight},
        {"no points", 2, AcGeKnotVector(6, good), AcGePoint2dArray(), {}},
    };
    for (const Case& c : cases)
    {
        AcGeNurbCurve2d n(c.degree, c.knots, c.pts, c.weights);
        EXPECT_FALSE(n.isValid()) << c.name;
        EXPECT_EQ(n.length(0, 1), 0.0) << c.name;
        (void)n.evalPoint(0.5);
        (void)n.closestPointTo(AcGePoint2d(1, 1));
        AcGeCurve2d *a = nullptr, *b = nullptr;
        n.getSplitCurves(0.5, a, b);
        EXPECT_EQ(a, nullptr) << c.name;
        EXPECT_EQ(b, nullptr) << c.name;
        // A second object, not n itself.
        AcGeNurbCurve2d copy(n); // NOLINT(performance-unnecessary-copy-initialization)
        AcGeCurveCurveInt2d self(n, copy);
        EXPECT_EQ(self.numIntPoints(), 0) << c.name;
    }
    // A valid curve evaluated at a non-finite parameter stays finite.
    AcGeNurbCurve2d ok(2, AcGeKnotVector(6, good), cps);
    ASSERT_TRUE(ok.isValid());
    EXPECT_TRUE(std::isfinite(ok.evalPoint(NAN).x));
}

TEST(GeNurbCurve2d, PeriodicAndMakeClosed)
{
    // One period of knots with unwrapped points: a closed smooth curve.
    const double k[] = {0, 1, 2, 3, 4};
    AcGePoint2dArray sq;
    sq.append(AcGePoint2d(0, 0));
    sq.append(AcGePoint2d(2, 0));
    sq.append(AcGePoint2d(2, 2));
    sq.append(AcGePoint2d(0, 2));
    AcGeNurbCurve2d p(2, AcGeKnotVector(5, k), sq, true);
    ASSERT_TRUE(p.isValid());
    double period = 0;
    EXPECT_TRUE(p.isPeriodic(period));
    EXPECT_DOUBLE_EQ(period, 4.0);
    EXPECT_TRUE(p.isClosed());
    // A closed curve against a copy of itself crosses nowhere: its seam is no crossing.
    AcGeNurbCurve2d copy(p); // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(AcGeCurveCurveInt2d(p, copy).numIntPoints(), 0);

    AcGeNurbCurve2d open = cubicBezier({0, 0}, {1, 2}, {3, 2}, {4, 0});
    AcGePoint2d start = open.evalPoint(0.0);
    double before = open.length(0, 1);
    open.makeClosed();
    AcGeInterval iv;
    open.getInterval(iv);
    EXPECT_TRUE(open.isClosed());
    EXPECT_PT2_NEAR(open.evalPoint(iv.lowerBound()), start, 1e-12);
    EXPECT_NEAR(open.length(iv.lowerBound(), iv.upperBound()), before + 4.0,
                1e-7); // plus the closing chord
}

TEST(GeCurve2d, ClosestPointBetweenCurves)
{
    AcGeCircArc2d circle(AcGePoint2d(0, 0), 1.0);
    AcGeLineSeg2d line(AcGePoint2d(-5, 3), AcGePoint2d(5, 3));
    AcGePoint2d onLine;
    AcGePoint2d onCircle = circle.closestPointTo(line, onLine);
    EXPECT_PT2_NEAR(onCircle, AcGePoint2d(0, 1), 1e-9);
    EXPECT_PT2_NEAR(onLine, AcGePoint2d(0, 3), 1e-9);
    // Curves that cross are closest where they cross.
    AcGeLineSeg2d through(AcGePoint2d(0, -5), AcGePoint2d(0, 5));
    onCircle = circle.closestPointTo(through, onLine);
    EXPECT_NEAR(onCircle.distanceTo(onLine), 0.0, 1e-12);
    // A segment whose nearest point is its end.
    AcGeLineSeg2d away(AcGePoint2d(2, 0), AcGePoint2d(5, 0));
    onCircle = circle.closestPointTo(away, onLine);
    EXPECT_PT2_NEAR(onLine, AcGePoint2d(2, 0), 1e-12);
    EXPECT_PT2_NEAR(onCircle, AcGePoint2d(1, 0), 1e-9);
}

TEST(GeNurbCurve2d, ReverseParamRunsThePointsBackwards)
{
    const double k[] = {0, 1, 2, 3, 4};
    AcGePoint2dArray sq;
    sq.append(AcGePoint2d(0, 0));
    sq.append(AcGePoint2d(2, 0));
    sq.append(AcGePoint2d(2, 2));
    sq.append(AcGePoint2d(0, 3));
    AcGeNurbCurve2d periodic(2, AcGeKnotVector(5, k), sq, true);
    AcGeNurbCurve2d clamped = cubicBezier({0, 0}, {1, 3}, {4, -2}, {5, 1});
    AcGeNurbCurve2d rational = quarterCircleNurbs(1.5);
    for (const AcGeNurbCurve2d* c : {&periodic, &clamped, &rational})
    {
        AcGeNurbCurve2d r(*c);
        r.reverseParam();
        AcGeInterval a, b;
        c->getInterval(a);
        r.getInterval(b);
        EXPECT_NEAR(b.length(), a.length(), 1e-12);
        for (double f : {0.0, 0.3, 0.5, 0.9, 1.0})
        {
            double t = a.lowerBound() + f * a.length();
            double u = b.upperBound() - f * b.length();
            EXPECT_PT2_NEAR(r.evalPoint(u), c->evalPoint(t), 1e-12);
        }
    }
}

TEST(GeNurbCurve2d, PiecesIntersectOnlyWithinTheirInterval)
{
    AcGeNurbCurve2d arch = cubicBezier({0, 0}, {1, 1.5}, {2, 1.5}, {3, 0});
    AcGeCurve2d *a = nullptr, *b = nullptr;
    arch.getSplitCurves(0.5, a, b);
    std::unique_ptr<AcGeCurve2d> pa(a), pb(b);
    AcGeLineSeg2d l(AcGePoint2d(-1, 1), AcGePoint2d(4, 1));
    AcGeCurveCurveInt2d x(*a, l);
    ASSERT_EQ(x.numIntPoints(), 1);
    double p1, p2;
    x.getIntParams(0, p1, p2);
    EXPECT_LT(p1, 0.5);
    EXPECT_NEAR(a->evalPoint(p1).y, 1.0, 1e-9);
    // The two pieces meet at their common end only.
    AcGeCurveCurveInt2d y(*a, *b);
    ASSERT_EQ(y.numIntPoints(), 1);
    EXPECT_PT2_NEAR(y.intPoint(0), arch.evalPoint(0.5), 1e-8);
}
