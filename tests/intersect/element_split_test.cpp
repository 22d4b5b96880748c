// Splitting of elements at parameters and extreme points, collapse points,
// and the splitting of drawing curves, AcGe curves and self-crossing splines.
#include "intersect_support.h"

#include "engine/curve_adapter.h"
#include "geometry/element_passes.h"
#include "geometry/element_split.h"
#include "services/result_codes.h"

#include <memory>

namespace
{
class ElementSplitTest : public IntersectTest
{
};

std::vector<double> ToVector(const std::list<double>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

AcDbSpline* MakeDrawingSpline(const std::vector<AcGePoint2d>& controlPoints)
{
    const int degree = 3;
    const int n = static_cast<int>(controlPoints.size());
    AcGeDoubleArray knots;
    for (int i = 0; i <= degree; ++i)
        knots.append(0.0);
    for (int i = 1; i < n - degree; ++i)
        knots.append(double(i));
    for (int i = 0; i <= degree; ++i)
        knots.append(double(n - degree));
    AcGePoint3dArray points;
    for (const AcGePoint2d& p : controlPoints)
        points.append(AcGePoint3d(p.x, p.y, 0.0));
    return new AcDbSpline(degree, false, false, false, points, knots, AcGeDoubleArray());
}

void ExpectPointNear(const AcGePoint2d& actual, const AcGePoint2d& expected, double tol)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}
} // namespace

TEST_F(ElementSplitTest, SortAndThinParamsKeepsBothBoundsAndSpacesTheRest)
{
    struct Case
    {
        std::list<double> in;
        double tol;
        std::vector<double> out;
    };
    const std::vector<Case> cases = {
        {{0, 0.001, 1}, 0.01, {0, 1}},
        {{0, 0.995, 1}, 0.01, {0, 1}},
        {{0, 0.005}, 0.01, {0, 0.005}},
        {{1, 0, 0.5}, 0.1, {0, 0.5, 1}},
        {{0, 0.05, 0.1, 0.15, 1}, 0.1, {0, 0.1, 1}},
        {{0.3, 0.3, 0.3}, 0.01, {0.3, 0.3}},
    };
    for (const Case& c : cases)
    {
        std::list<double> params = c.in;
        EXPECT_EQ(SortAndThinParams(params, c.tol), kResultOk);
        EXPECT_EQ(ToVector(params), c.out);
    }
    std::list<double> empty;
    EXPECT_EQ(SortAndThinParams(empty, 0.1), kResultNone);
}

TEST_F(ElementSplitTest, LineSplitsIntoPiecesInParameterOrder)
{
    Elements e;
    CQndElement* line = e.Line(0, 0, 10, 0);
    const AcGeInterval interval = line->GetInterval();
    ASSERT_DOUBLE_EQ(interval.lowerBound(), 0.0);
    ASSERT_DOUBLE_EQ(interval.upperBound(), 1.0);

    ElementList out;
    std::list<double> params{0.7, 0.5};
    EXPECT_EQ(line->SplitAtParams(params, out), kResultOk);
    EXPECT_TRUE(params.empty());
    ASSERT_EQ(out.size(), 3u);
    const std::vector<std::pair<double, double>> expected = {{0, 5}, {5, 7}, {7, 10}};
    size_t i = 0;
    int previousId = line->m_Id;
    for (CQndElement* piece : out)
    {
        EXPECT_EQ(piece->m_Type, kLine);
        EXPECT_GT(piece->m_Id, previousId);
        previousId = piece->m_Id;
        ExpectPointNear(piece->GetStartPoint(), AcGePoint2d(expected[i].first, 0), 1e-12);
        ExpectPointNear(piece->GetEndPoint(), AcGePoint2d(expected[i].second, 0), 1e-12);
        ++i;
    }
    DeleteElements(out);

    // Parameters within the parameter tolerance of the ends: one piece, the
    // whole segment, and still a success the caller acts on.
    std::list<double> nearEnds{line->m_ParamTol * 0.5, 1.0 - line->m_ParamTol * 0.5};
    EXPECT_EQ(line->SplitAtParams(nearEnds, out), kResultOk);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out.front()->m_Length, 10.0, 1e-12);
    DeleteElements(out);

    std::list<double> none;
    EXPECT_EQ(line->SplitAtParams(none, out), kResultNone);
    EXPECT_TRUE(out.empty());
}

TEST_F(ElementSplitTest, CircleSplitsIntoArcsWithTheLastPieceWrappingPastTheEnd)
{
    Elements e;
    CQndElement* circle = e.Circle(AcGePoint2d(1, 2), 3.0);
    ElementList out;
    std::list<double> one{1.0};
    EXPECT_EQ(circle->SplitAtParams(one, out), kResultNone);
    EXPECT_TRUE(out.empty());

    // Both ends of the interval are one point of the circle: no cut at all.
    std::list<double> seam{0.0, 2 * kPi};
    EXPECT_EQ(circle->SplitAtParams(seam, out), kResultNone);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(seam.empty());

    std::list<double> params{kPi * 1.5, kPi * 0.5};
    ASSERT_EQ(circle->SplitAtParams(params, out), kResultOk);
    ASSERT_EQ(out.size(), 2u);
    const CQndElement* first = out.front();
    const CQndElement* second = out.back();
    EXPECT_EQ(first->m_Type, kArc);
    EXPECT_EQ(second->m_Type, kArc);
    EXPECT_NEAR(first->m_Length + second->m_Length, 2 * kPi * 3.0, 1e-9);
    // The first runs from the top through the left to the bottom, the second
    // from the bottom through the right (past the end of the interval) back.
    ExpectPointNear(first->GetMidPoint(), AcGePoint2d(-2, 2), 1e-9);
    ExpectPointNear(second->GetMidPoint(), AcGePoint2d(4, 2), 1e-9);
    ExpectPointNear(second->GetStartPoint(), AcGePoint2d(1, -1), 1e-9);
    DeleteElements(out);
}

TEST_F(ElementSplitTest, CircleWithTwoNearParametersKeepsTheLongPieceRound)
{
    Elements e;
    CQndElement* circle = e.Circle(AcGePoint2d(0, 0), 1.0);
    ElementList out;
    const double gap = circle->m_ParamTol * 0.5;
    std::list<double> params{1.0, 1.0 + gap};
    ASSERT_EQ(circle->SplitAtParams(params, out), kResultOk);
    ASSERT_EQ(out.size(), 2u);
    // The tiny piece is a chord; the other is nearly the whole circle and
    // must stay an arc, not collapse into the same tiny chord.
    EXPECT_EQ(out.front()->m_Type, kLine);
    EXPECT_NEAR(out.front()->m_Length, gap, 1e-9);
    EXPECT_EQ(out.back()->m_Type, kArc);
    EXPECT_NEAR(out.back()->m_Length, 2 * kPi - gap, 1e-9);
    DeleteElements(out);
}

TEST_F(ElementSplitTest, ExtremePointSplitOfArcsAndOpenSplines)
{
    Elements e;
    CQndElement* halfCircle = e.ArcOf(AcGePoint2d(0, 0), 1.0, 0.0, kPi);
    CQndElement* threeQuarters = e.ArcOf(AcGePoint2d(0, 0), 1.0, 0.0, 1.5 * kPi);
    CQndElement* line = e.Line(0, 0, 1, 1);
    CQndElement* circle = e.Circle(AcGePoint2d(5, 5), 1.0);
    ElementList out;
    EXPECT_FALSE(halfCircle->SplitAtExtremePoint(out)); // (-1, 0) is its end point
    EXPECT_FALSE(line->SplitAtExtremePoint(out));
    EXPECT_FALSE(circle->SplitAtExtremePoint(out));
    EXPECT_TRUE(out.empty());

    ASSERT_TRUE(threeQuarters->SplitAtExtremePoint(out));
    ASSERT_EQ(out.size(), 2u);
    ExpectPointNear(out.front()->GetEndPoint(), AcGePoint2d(-1, 0), 1e-9);
    ExpectPointNear(out.back()->GetStartPoint(), AcGePoint2d(-1, 0), 1e-9);
    EXPECT_NEAR(out.front()->m_Length, kPi, 1e-9);
    DeleteElements(out);

    // An open spline is cut at the sample nearest the upper-left corner of
    // its box: here the top of the hump, not an end.
    CQndElement* hump =
        e.Spline({AcGePoint2d(0, 0), AcGePoint2d(0, 2), AcGePoint2d(2, 2), AcGePoint2d(2, 0)});
    ASSERT_TRUE(hump->SplitAtExtremePoint(out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.front()->m_Type, kNurbs);
    ExpectPointNear(out.front()->GetEndPoint(), out.back()->GetStartPoint(), 1e-9);
    EXPECT_NEAR(out.front()->m_Length + out.back()->m_Length, hump->m_Length, 1e-6);
    DeleteElements(out);
}

TEST_F(ElementSplitTest, LinkedArcSplitsThroughItsDrawingArc)
{
    PreparedCurves curves;
    CurveList::iterator arc = curves.Add(new AcDbArc(AcGePoint3d(0, 0, 0), 2.0, 0.0, 1.5 * kPi));
    CQndElement element(arc);
    ASSERT_TRUE(element.IsLinked());
    ElementList out;
    ASSERT_TRUE(element.SplitAtExtremePoint(out));
    ASSERT_EQ(out.size(), 2u);
    for (const CQndElement* piece : out)
    {
        EXPECT_EQ(piece->m_Type, kArc);
        EXPECT_FALSE(piece->IsLinked());
    }
    ExpectPointNear(out.front()->GetEndPoint(), AcGePoint2d(-2, 0), 1e-9);
    EXPECT_NEAR(out.front()->m_Length + out.back()->m_Length, 3 * kPi, 1e-9);
    // The drawing arc itself is left as it was.
    EXPECT_DOUBLE_EQ(AcDbArc::cast(*arc)->endAngle(), 1.5 * kPi);
    DeleteElements(out);
}

TEST_F(ElementSplitTest, CollapsePointsOfElementsTooSmallToKeep)
{
    // main 0.01, sub 0.001, elemental 1e-5.
    Elements e;
    std::list<AcGePoint2d> points;
    struct Case
    {
        const char* name;
        CQndElement* element;
        size_t count;
    };
    const std::vector<Case> cases = {
        {"point", e.Point(2, 3), 1},
        {"line shorter than elemental", e.Line(0, 0, 5e-6, 0), 1},
        {"line shorter than 0.75 main", e.Line(0, 0, 0.007, 0), 2},
        {"line between 0.75 main and main", e.Line(0, 0, 0.009, 0), 3},
        {"line at exactly main", e.Line(0, 0, 0.01, 0), 3},
        {"line longer than main", e.Line(0, 0, 0.011, 0), 0},
        {"circle below elemental", e.Circle(AcGePoint2d(0, 0), 5e-6), 1},
        {"small circle", e.Circle(AcGePoint2d(0, 0), 0.007), 4},
        {"circle beyond the quarter-point limit", e.Circle(AcGePoint2d(0, 0), 0.0075), 0},
        {"arc shorter than sub", e.ArcOf(AcGePoint2d(0, 0), 1.0, 0.0, 0.0009), 1},
        {"short arc of a large circle", e.ArcOf(AcGePoint2d(0, 0), 1.0, 0.0, 0.008), 3},
        {"long arc", e.ArcOf(AcGePoint2d(0, 0), 1.0, 0.0, 0.5), 0},
    };
    for (const Case& c : cases)
    {
        points.push_back(AcGePoint2d(99, 99)); // emptied first
        EXPECT_EQ(c.element->GetCollapsePoints(points), kResultOk);
        EXPECT_EQ(points.size(), c.count) << c.name;
    }
    e.Circle(AcGePoint2d(1, 1), 0.007)->GetCollapsePoints(points);
    ASSERT_EQ(points.size(), 4u);
    ExpectPointNear(points.front(), AcGePoint2d(1.007, 1), 1e-12);
    ExpectPointNear(points.back(), AcGePoint2d(1, 0.993), 1e-12);
}

TEST_F(ElementSplitTest, AcGeCurveSplitGivesContiguousPiecesAndLeavesTheCurve)
{
    AcGeCircArc2d arc(AcGePoint2d(0, 0), 1.0, 0.0, kPi);
    std::deque<AcGeCurve2d*> pieces;
    std::list<double> lowerOnly{0.0};
    EXPECT_EQ(SplitCurve2dAtParams(&arc, lowerOnly, pieces), kResultNone);
    EXPECT_TRUE(pieces.empty());

    // Out-of-range parameters are skipped silently.
    std::list<double> params{0.0, 1.0, 2.0, 5.0, kPi};
    ASSERT_EQ(SplitCurve2dAtParams(&arc, params, pieces), kResultOk);
    ASSERT_EQ(pieces.size(), 3u);
    double length = 0.0;
    AcGePoint2d previousEnd = arc.startPoint();
    for (AcGeCurve2d* piece : pieces)
    {
        AcGeInterval range;
        piece->getInterval(range);
        ExpectPointNear(piece->evalPoint(range.lowerBound()), previousEnd, 1e-12);
        previousEnd = piece->evalPoint(range.upperBound());
        length += piece->length(range.lowerBound(), range.upperBound());
        delete piece;
    }
    ExpectPointNear(previousEnd, AcGePoint2d(-1, 0), 1e-12);
    EXPECT_NEAR(length, kPi, 1e-9);
    EXPECT_DOUBLE_EQ(arc.endAng(), kPi);
}

TEST_F(ElementSplitTest, DrawingCurveSplitDropsItsOwnEnds)
{
    AcDbArc arc(AcGePoint3d(0, 0, 0), 1.0, 0.0, kPi);
    CurveList pieces;
    std::list<double> ends{0.0, kPi};
    EXPECT_EQ(SplitCurveEntity(&arc, ends, pieces), kResultNone);
    EXPECT_TRUE(pieces.empty());
    std::list<double> none;
    EXPECT_EQ(SplitCurveEntity(&arc, none, pieces), kResultNone);
    EXPECT_EQ(SplitCurveEntity(nullptr, ends, pieces), kResultNone);

    std::list<double> middle{0.0, kPi / 2, kPi};
    ASSERT_EQ(SplitCurveEntity(&arc, middle, pieces), kResultOk);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(AcDbArc::cast(pieces.front())->endAngle(), kPi / 2, 1e-12);
    for (AcRxObject* piece : pieces)
        delete piece;
}

TEST_F(ElementSplitTest, SelfCrossingSplineIsCutAtItsCrossing)
{
    // A loop: x(t) = -x(1 - t), crossing itself once on x = 0.
    std::unique_ptr<AcDbSpline> loop(MakeDrawingSpline(
        {AcGePoint2d(-1, 0), AcGePoint2d(2, 2), AcGePoint2d(-2, 2), AcGePoint2d(1, 0)}));
    CurveList pieces;
    EXPECT_EQ(SplitSelfIntersectingSpline(loop.get(), pieces), kResultOk);
    ASSERT_EQ(pieces.size(), 3u);
    AcGePoint3d firstEnd;
    AcGePoint3d lastStart;
    AcDbCurve::cast(pieces.front())->getEndPoint(firstEnd);
    AcDbCurve::cast(pieces.back())->getStartPoint(lastStart);
    EXPECT_NEAR(firstEnd.x, 0.0, 1e-7);
    EXPECT_NEAR(lastStart.x, 0.0, 1e-7);
    EXPECT_NEAR(firstEnd.y, lastStart.y, 1e-7);
    for (AcRxObject* piece : pieces)
        delete piece;
    pieces.clear();

    std::unique_ptr<AcDbSpline> arch(MakeDrawingSpline(
        {AcGePoint2d(0, 0), AcGePoint2d(1, 1.5), AcGePoint2d(2, 1.5), AcGePoint2d(3, 0)}));
    EXPECT_EQ(SplitSelfIntersectingSpline(arch.get(), pieces), kResultOk);
    EXPECT_TRUE(pieces.empty());
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    EXPECT_EQ(SplitSelfIntersectingSpline(&line, pieces), kResultOk);
    EXPECT_EQ(SplitSelfIntersectingSpline(nullptr, pieces), kResultOk);
    EXPECT_TRUE(pieces.empty());
}

TEST_F(ElementSplitTest, SplitAtSplitParamsConsumesTheElementsParameters)
{
    Elements e;
    CQndElement* line = e.Line(0, 0, 4, 0);
    ElementList out;
    EXPECT_EQ(line->SplitAtSplitParams(out), kResultNone);
    line->m_SplitParams = {0.75, 0.25};
    EXPECT_EQ(line->SplitAtSplitParams(out), kResultOk);
    EXPECT_TRUE(line->m_SplitParams.empty());
    ASSERT_EQ(out.size(), 3u);
    ExpectPointNear(out.front()->GetEndPoint(), AcGePoint2d(1, 0), 1e-12);
    DeleteElements(out);
}
