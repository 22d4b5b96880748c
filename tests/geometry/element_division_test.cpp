// What must show: divisions with exact limits (the last piece longer than 0.9
// step), circle polygons, even and equal steps, collinear thinning against the
// first chord of a run, the samples and their tree, and the two spline tests.
#include "engine/curve_adapter.h"
#include "geometry/element.h"
#include "geometry_support.h"

#include <algorithm>
#include <memory>

namespace
{

class ElementDivision : public testing::Test
{
protected:
    void SetUp() override { UseMainTolerance(0.01); }

    std::unique_ptr<CQndElement> Build(AcRxObject* object)
    {
        return std::unique_ptr<CQndElement>(new CQndElement(m_Curves.Add(object)));
    }

    PreparedCurves m_Curves;
};

AcDbSpline* MakeSpline(int degree, const std::vector<AcGePoint3d>& points,
                       const std::vector<double>& knotValues)
{
    AcGePoint3dArray controlPoints;
    for (const AcGePoint3d& p : points)
        controlPoints.append(p);
    AcGeDoubleArray knots;
    for (double k : knotValues)
        knots.append(k);
    return new AcDbSpline(degree, Adesk::kFalse, Adesk::kFalse, Adesk::kFalse, controlPoints, knots,
                          AcGeDoubleArray());
}

AcDbSpline* MakeClosedSquareSpline()
{
    return MakeSpline(1, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
                      {0, 0, 1, 2, 3, 4, 4});
}

// Division parameters as fractions of the element's parameter range.
std::vector<double> Fractions(const CQndElement& e, const std::set<double>& params)
{
    const AcGeInterval range = e.GetInterval();
    std::vector<double> out;
    out.reserve(params.size());
    for (double p : params)
        out.push_back((p - range.lowerBound()) / (range.upperBound() - range.lowerBound()));
    return out;
}

TEST_F(ElementDivision, DivisionByLengthKeepsALastPieceLongerThanNineTenthsOfAStep)
{
    CQndElement line(std::vector<AcGePoint2d>{{0, 0}, {10, 0}});
    ASSERT_NEAR(10.0, line.m_Length, 1e-12);
    struct Case
    {
        double length;
        std::vector<double> fractions;
    };
    const Case cases[] = {
        {3.0, {0, 0.3, 0.6, 1}}, {4.6, {0, 0.46, 1}},
        {5.2, {0, 0.52, 1}}, // a last piece of 0.92 step still counts
        {5.5, {0, 1}},           {10.0, {0, 1}},
        {25.0, {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        std::set<double> params{-99.0};
        double length = c.length;
        EXPECT_EQ(kResultOk, line.GetDivisionParams(length, params));
        const std::vector<double> got = Fractions(line, params);
        ASSERT_EQ(c.fractions.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(c.fractions[i], got[i], 1e-12);
    }
}

TEST_F(ElementDivision, ClosedElementNeverRepeatsItsStart)
{
    CQndElement circle(new AcGeCircArc2d(AcGePoint2d(0, 0), 1.0), kCircle);
    std::set<double> params;
    double whole = 100.0;
    circle.GetDivisionParams(whole, params);
    ASSERT_EQ(1u, params.size());
    EXPECT_EQ(circle.GetInterval().lowerBound(), *params.begin());

    // A closed NURBS element with a single parameter leaves a trace.
    auto closed = Build(MakeClosedSquareSpline());
    ASSERT_EQ(kNurbs, closed->m_Type);
    HostOutput out = CaptureHostOutput([&] { closed->GetDivisionParams(whole, params); });
    EXPECT_EQ(1u, params.size());
    EXPECT_EQ(1, CountOf(out.traces, "InputDivLength: 100.000000, m_Length: 40.000000"));
    EXPECT_EQ(1, CountOf(out.traces, "LowerBound: 0.000000, UpperBound: 4.000000"));
    EXPECT_EQ(1, CountOf(out.traces, "\nClosed"));
    EXPECT_EQ(0, CountOf(out.traces, "Not Closed"));
}

TEST_F(ElementDivision, DivisionPointsOfALinkedArcComeFromTheDrawingArc)
{
    AcDbArc* arc = new AcDbArc(AcGePoint3d(0, 0, 0), 2.0, 0.0, kPi);
    auto e = Build(arc);
    arc->setRadius(3.0);
    std::map<double, AcGePoint3d> points{{-1.0, AcGePoint3d()}};
    EXPECT_EQ(kResultOk, e->GetDivisionPoints(2 * kPi / 3, points));
    ASSERT_EQ(4u, points.size()); // lower, 1/3, 2/3 of the range, upper
    for (const auto& entry : points)
    {
        EXPECT_NEAR(3.0, AcGePoint2d(entry.second.x, entry.second.y).distanceTo(AcGePoint2d(0, 0)),
                    1e-9);
        EXPECT_EQ(0.0, entry.second.z);
    }
    EXPECT_NEAR(kPi / 3, std::next(points.begin())->first, 1e-12);
}

TEST_F(ElementDivision, CirclePolygons)
{
    CFuzzData::m_DivPolygonLength = 10.0;
    CQndElement circle(new AcGeCircArc2d(AcGePoint2d(1, 1), 1.0), kCircle);
    std::map<int, AcGePoint3d> polygon;
    EXPECT_EQ(kResultOk, GetCircleDivisionPoints(circle, polygon));
    ASSERT_EQ(3u, polygon.size());
    const double lower = circle.GetInterval().lowerBound();
    for (int k = 0; k < 3; ++k)
    {
        const AcGePoint2d expected = circle.m_Curve->evalPoint(lower + k * 2 * kPi / 3);
        EXPECT_NEAR(expected.x, polygon[k].x, 1e-9) << k;
        EXPECT_NEAR(expected.y, polygon[k].y, 1e-9) << k;
    }

    // An arc gives the polygon of its full circle; the map is not emptied and
    // an index already present keeps its point.
    UseMainTolerance(0.01);
    ASSERT_DOUBLE_EQ(0.06, CFuzzData::m_DivPolygonLength);
    CQndElement arc(std::vector<AcGePoint2d>{{1, 0}, {0, 1}, {-1, 0}});
    std::map<int, AcGePoint3d> ring{{0, AcGePoint3d(9, 9, 9)}};
    const int before = g_ElementCounter;
    GetCircleDivisionPoints(arc, ring);
    EXPECT_EQ(before + 1, g_ElementCounter); // the temporary circle takes an id
    EXPECT_EQ(AcGePoint3d(9, 9, 9), ring[0]);
    EXPECT_EQ(104u, ring.size()); // 2 pi / 0.06 = 104.7: 104 steps, the end not repeated
    for (const auto& entry : ring)
    {
        if (entry.first > 0)
        {
            EXPECT_NEAR(1.0,
                        AcGePoint2d(entry.second.x, entry.second.y).distanceTo(AcGePoint2d(0, 0)),
                        1e-9);
        }
    }

    std::map<int, AcGePoint3d> nothing;
    CQndElement line(std::vector<AcGePoint2d>{{0, 0}, {1, 0}});
    GetCircleDivisionPoints(line, nothing);
    EXPECT_TRUE(nothing.empty());
}

TEST_F(ElementDivision, EqualAndEvenSteps)
{
    CQndElement circle(new AcGeCircArc2d(AcGePoint2d(0, 0), 2.0), kCircle);
    std::list<AcGePoint2d> points{AcGePoint2d(7, 7)};
    circle.GetEqualStepPoints(4, points);
    ASSERT_EQ(6u, points.size());
    points.pop_front();
    EXPECT_NEAR(0.0, points.front().distanceTo(points.back()), 1e-12);
    const AcGePoint2d quarter = *std::next(points.begin());
    EXPECT_NEAR(2.0, quarter.distanceTo(points.front()) / std::sqrt(2.0), 1e-9);

    CQndElement line(std::vector<AcGePoint2d>{{0, 0}, {3, 0}});
    std::list<AcGePoint2d> even;
    line.GetEvenDivisionPoints(7.0, even); // n = 0 is taken as 1
    ASSERT_EQ(2u, even.size());
    EXPECT_EQ(AcGePoint2d(0, 0), even.front());
    EXPECT_EQ(AcGePoint2d(3, 0), even.back());
    even.clear();
    line.GetEvenDivisionPoints(1.1, even); // n = 3 pieces of 1
    ASSERT_EQ(4u, even.size());
    EXPECT_NEAR(1.0, std::next(even.begin())->x, 1e-12);

    std::list<AcGePoint2d> fromCircle;
    circle.GetEvenDivisionPoints(100.0, fromCircle);
    EXPECT_EQ(1u, fromCircle.size());

    CQndElement noCurve(std::vector<AcGePoint2d>{{0, 0}});
    std::list<AcGePoint2d> none;
    EXPECT_EQ(kResultOk, noCurve.GetEqualStepPoints(4, none));
    EXPECT_EQ(kResultOk, noCurve.GetEvenDivisionPoints(1.0, none));
    EXPECT_TRUE(none.empty());
}

TEST_F(ElementDivision, CollinearParamsAreThinnedAgainstTheFirstChordOfARun)
{
    CQndElement line(std::vector<AcGePoint2d>{{0, 0}, {10, 0}});
    std::set<double> three{0.0, 0.5, 1.0};
    EXPECT_EQ(kResultOk, line.RemoveCollinearParams(three));
    EXPECT_EQ((std::set<double>{0.0, 1.0}), three);
    std::set<double> two{0.0, 1.0};
    EXPECT_EQ(kResultNone, line.RemoveCollinearParams(two));
    EXPECT_EQ((std::set<double>{0.0, 1.0}), two);

    // Each chord turns 0.006 rad from the one before; the codirectional limit
    // is 0.01. A run is measured against its first chord, so every second
    // parameter survives.
    ASSERT_EQ(0.01, CFuzzData::m_CodirectionalFuzz);
    CQndElement circle(new AcGeCircArc2d(AcGePoint2d(0, 0), 10.0), kCircle);
    std::set<double> params{0.0, 0.006, 0.012, 0.018, 0.024};
    circle.RemoveCollinearParams(params);
    EXPECT_EQ((std::set<double>{0.0, 0.012, 0.024}), params);
}

TEST_F(ElementDivision, CollinearPointsAreThinnedWithTheirPayloads)
{
    PayloadPointList points;
    const AcGePoint2d rows[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}};
    int id = 0;
    for (const AcGePoint2d& p : rows)
        points.push_back(std::make_pair(p, boost::any(id++)));
    EXPECT_EQ(kResultOk, RemoveCollinearPoints(points));
    ASSERT_EQ(3u, points.size());
    auto it = points.begin();
    EXPECT_EQ(0, boost::any_cast<int>((it++)->second));
    EXPECT_EQ(3, boost::any_cast<int>((it++)->second));
    EXPECT_EQ(5, boost::any_cast<int>((it++)->second));

    PayloadPointList two{{AcGePoint2d(0, 0), boost::any()}, {AcGePoint2d(1, 0), boost::any()}};
    EXPECT_EQ(kResultNone, RemoveCollinearPoints(two));
    EXPECT_EQ(2u, two.size());
}

TEST_F(ElementDivision, SamplesAreSpacedAndCrossLinkedWithTheirTree)
{
    auto e = Build(MakeSpline(2, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, {0, 0, 0, 1, 1, 1}));
    ASSERT_EQ(kNurbs, e->m_Type);
    const double step = 3 * CFuzzData::m_MainFuzz;
    const size_t expected = static_cast<size_t>(e->m_Length / step);
    EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(e->m_Samples.size()), 1.0);
    ASSERT_EQ(e->m_Samples.size(), e->m_SampleTree.size());
    double previous = -1.0;
    std::vector<double> chords;
    AcGePoint2d last;
    for (SampleDeque::iterator s = e->m_Samples.begin(); s != e->m_Samples.end(); ++s)
    {
        EXPECT_LT(previous, s->first);
        previous = s->first;
        const SampleTree::const_iterator* value =
            boost::any_cast<SampleTree::const_iterator>(&s->second);
        ASSERT_NE(nullptr, value);
        EXPECT_TRUE((*value)->second == s);
        const AcGePoint2d p((*value)->first.get<0>(), (*value)->first.get<1>());
        EXPECT_EQ(e->m_Curve->evalPoint(s->first), p);
        if (s != e->m_Samples.begin())
            chords.push_back(p.distanceTo(last));
        last = p;
    }
    // Parameter steps are even and this curve's speed stays within 1.25 of its
    // mean; the last piece may reach 1.9 steps.
    ASSERT_FALSE(chords.empty());
    const double last_chord = chords.back();
    chords.pop_back();
    EXPECT_LT(*std::max_element(chords.begin(), chords.end()), step * 1.25);
    EXPECT_GT(*std::min_element(chords.begin(), chords.end()), step * 0.85);
    EXPECT_LT(last_chord, step * 1.9 * 1.25);
}

TEST_F(ElementDivision, EllipseSamplesAreThinnedWhereChordsAreCollinear)
{
    auto round = Build(new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis,
                                       AcGeVector3d(4, 0, 0), 1.0, 0.0, 2 * kPi));
    auto flat = Build(new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis,
                                      AcGeVector3d(4, 0, 0), 0.05, 0.0, 2 * kPi));
    ASSERT_EQ(kEllipse, flat->m_Type);
    std::set<double> all;
    double step = 3 * CFuzzData::m_MainFuzz;
    flat->GetDivisionParams(step, all);
    EXPECT_LT(flat->m_Samples.size(), all.size() / 2);
    EXPECT_GT(round->m_Samples.size(), 0u);
    EXPECT_EQ(flat->m_Samples.size(), flat->m_SampleTree.size());
}

TEST_F(ElementDivision, BuildSamplesWithTooFewParameters)
{
    auto e = Build(MakeSpline(2, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, {0, 0, 0, 1, 1, 1}));
    HostOutput one = CaptureHostOutput([&] { e->BuildSamples(std::set<double>{0.25}); });
    EXPECT_EQ(1, CountOf(one.traces, "\nIncorrect Set Length 2!"));
    ASSERT_EQ(1u, e->m_Samples.size());
    EXPECT_EQ(1u, e->m_SampleTree.size());
    HostOutput none = CaptureHostOutput([&] { e->BuildSamples(std::set<double>()); });
    EXPECT_EQ(1, CountOf(none.traces, "\nIncorrect Set Length 1!"));
    EXPECT_TRUE(e->m_Samples.empty());
    EXPECT_TRUE(e->m_SampleTree.empty());
}

TEST_F(ElementDivision, SplineStraightness)
{
    PreparedCurves curves;
    auto spline = [&](AcDbSpline* s)
    {
        curves.Add(s);
        return s;
    };
    // Closed: never straight, even when degenerate.
    EXPECT_FALSE(IsSplineStraight(spline(MakeClosedSquareSpline())));
    EXPECT_FALSE(IsSplineStraight(
        spline(MakeSpline(1, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 1, 2, 2}))));
    // Short S: straight whatever its shape.
    EXPECT_TRUE(IsSplineStraight(
        spline(MakeSpline(3, {{0, 0, 0}, {0.005, 0.01, 0}, {0.01, -0.01, 0}, {0.015, 0, 0}},
                          {0, 0, 0, 0, 1, 1, 1, 1}))));
    // Long and bent: not straight; long and straight: straight.
    EXPECT_FALSE(IsSplineStraight(
        spline(MakeSpline(2, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, {0, 0, 0, 1, 1, 1}))));
    EXPECT_TRUE(IsSplineStraight(
        spline(MakeSpline(2, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {0, 0, 0, 1, 1, 1}))));
    // A spike within the last tenth of the length is never looked at; the
    // same spike in the middle is.
    EXPECT_TRUE(IsSplineStraight(spline(
        MakeSpline(1, {{0, 0, 0}, {10, 0, 0}, {10.2, 0.3, 0}, {10.4, 0, 0}}, {0, 0, 1, 2, 3, 3}))));
    EXPECT_FALSE(IsSplineStraight(
        spline(MakeSpline(1, {{0, 0, 0}, {5, 0, 0}, {5.2, 0.3, 0}, {5.4, 0, 0}, {10.4, 0, 0}},
                          {0, 0, 1, 2, 3, 4, 4}))));
    EXPECT_FALSE(IsSplineStraight(nullptr));
}

TEST_F(ElementDivision, SplineChordParameters)
{
    PreparedCurves curves;
    // A straight degree-1 spline of length 1 whose parameter is its length.
    curves.Add(MakeSpline(1, {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1, 1}));
    std::deque<double> params{5.0};
    EXPECT_EQ(kResultOk, GetSplineDivisionParams(curves.List().back(), params));
    // 0.07 k below 0.9: k = 1 .. 12, then the end.
    ASSERT_EQ(14u, params.size());
    EXPECT_EQ(0.0, params.front());
    EXPECT_NEAR(0.07, params[1], 1e-9);
    EXPECT_NEAR(0.84, params[12], 1e-9);
    EXPECT_EQ(1.0, params.back());

    curves.Add(MakeClosedSquareSpline());
    GetSplineDivisionParams(curves.List().back(), params);
    EXPECT_EQ(0.0, params.front());
    EXPECT_LT(params.back(), 4.0);
    EXPECT_NEAR(36.0 / 10.0, params.back(), 0.01); // 0.07 k below 36 of 40

    std::deque<double> untouched{1.0, 2.0};
    curves.Add(new AcDbPoint(AcGePoint3d(0, 0, 0)));
    EXPECT_EQ(kResultOk, GetSplineDivisionParams(curves.List().back(), untouched));
    EXPECT_EQ(kResultOk, GetSplineDivisionParams(nullptr, untouched));
    EXPECT_EQ((std::deque<double>{1.0, 2.0}), untouched);
}

TEST_F(ElementDivision, ZeroTolerancesNeverStallADivision)
{
    // Before the first search every tolerance is 0.
    CFuzzData::m_MainFuzz = 0.0;
    CFuzzData::m_DivCurveLength = 0.0;
    CFuzzData::m_SubFuzz = 0.0;
    PreparedCurves curves;
    curves.Add(MakeSpline(2, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, {0, 0, 0, 1, 1, 1}));
    std::deque<double> params;
    GetSplineDivisionParams(curves.List().back(), params);
    EXPECT_EQ((std::deque<double>{0.0, 1.0}), params);
    EXPECT_FALSE(IsSplineStraight(AcDbSpline::cast(curves.List().back())));
    CQndElement e(curves.List().begin());
    EXPECT_EQ(kNurbs, e.m_Type);
    EXPECT_EQ(2u, e.m_Samples.size());
}

TEST_F(ElementDivision, DegenerateSplinesBuildWithoutFault)
{
    // Coincident control points, a repeated inner control point, a spike.
    const std::vector<std::vector<AcGePoint3d>> shapes = {
        {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}},
        {{0, 0, 0}, {5, 5, 0}, {5, 5, 0}},
        {{0, 0, 0}, {5, 5, 0}, {0, 0, 0}},
    };
    for (const auto& shape : shapes)
    {
        auto e = Build(MakeSpline(2, shape, {0, 0, 0, 1, 1, 1}));
        EXPECT_FALSE(e->m_Invalid);
        EXPECT_TRUE(e->m_Type == kLine || e->m_Type == kNurbs);
        std::list<AcGePoint3d> extremes;
        e->GetExtremePoints(extremes);
        e->GetClosestPoint(AcGePoint2d(2, 2));
        e->GetMidPoint();
    }
    // Closed and of no length: a NURBS element with one sample and an
    // unbounded parameter tolerance.
    auto dot = Build(MakeSpline(1, {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {0, 0, 1, 2, 2}));
    EXPECT_EQ(kNurbs, dot->m_Type);
    EXPECT_EQ(0.0, dot->m_Length);
    HostOutput out = CaptureHostOutput(
        [&]
        {
            const ClosestPointResult hit = dot->GetClosestPoint(AcGePoint2d(0, 0));
            EXPECT_EQ(AcGePoint2d(1, 1), hit.first);
        });
    EXPECT_EQ(1, CountOf(out.boxes, "Critical Param Error!"));
}

TEST_F(ElementDivision, ZeroLengthCurvesDivideAndAnswerWithoutFault)
{
    std::vector<std::unique_ptr<CQndElement>> elements;
    elements.push_back(Build(MakeLine(2, 2, 2, 2)));
    elements.push_back(Build(new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 0.0)));
    elements.push_back(Build(new AcDbArc(AcGePoint3d(1, 1, 0), 0.0, 0.0, 1.0)));
    elements.push_back(
        std::unique_ptr<CQndElement>(new CQndElement(std::vector<AcGePoint2d>{{3, 3}, {3, 3}})));
    for (const auto& e : elements)
    {
        SCOPED_TRACE(e->m_Type);
        EXPECT_FALSE(e->m_Invalid);
        EXPECT_EQ(0.0, e->m_Length);
        // No parameter lies inside an open element of no length; a closed one
        // (the circle) has every parameter inside.
        EXPECT_EQ(e->IsClosed(), e->IsParamInside(0.5));
        std::set<double> params;
        double step = 0.1;
        e->GetDivisionParams(step, params);
        EXPECT_FALSE(params.empty());
        std::list<AcGePoint2d> points;
        e->GetEvenDivisionPoints(0.1, points);
        e->GetEqualStepPoints(4, points);
        std::map<int, AcGePoint3d> polygon;
        GetCircleDivisionPoints(*e, polygon);
        std::list<AcGePoint3d> extremes;
        e->GetExtremePoints(extremes);
        e->GetClosestPoint(AcGePoint2d(0, 0));
        e->GetMidPoint();
        e->GetBulge();
    }
}

} // namespace
