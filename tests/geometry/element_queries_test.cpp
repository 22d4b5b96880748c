// What must show: the queries on lines, arcs, circles, ellipses, NURBS and
// points, through the drawing curve while linked, and the bracketing
// closest-point search of NURBS elements.
#include "geometry/element.h"
#include "geometry_support.h"

#include <memory>

namespace
{

class ElementQueries : public testing::Test
{
protected:
    void SetUp() override { UseMainTolerance(0.01); }

    std::unique_ptr<CQndElement> Build(AcRxObject* object)
    {
        return std::unique_ptr<CQndElement>(new CQndElement(m_Curves.Add(object)));
    }

    PreparedCurves m_Curves;
};

AcDbSpline* MakeParabola()
{
    AcGePoint3dArray controlPoints;
    controlPoints.append(AcGePoint3d(0, 0, 0));
    controlPoints.append(AcGePoint3d(5, 5, 0));
    controlPoints.append(AcGePoint3d(10, 0, 0));
    AcGeDoubleArray knots;
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
        knots.append(k);
    return new AcDbSpline(2, Adesk::kFalse, Adesk::kFalse, Adesk::kFalse, controlPoints, knots,
                          AcGeDoubleArray());
}

void ExpectPoint(double x, double y, const AcGePoint2d& p, double tol = 1e-9)
{
    EXPECT_NEAR(x, p.x, tol);
    EXPECT_NEAR(y, p.y, tol);
}

TEST_F(ElementQueries, LineSegment)
{
    auto line = Build(MakeLine(0, 0, 10, 0));
    ExpectPoint(5, 0, line->GetMidPoint());
    EXPECT_FALSE(line->IsClosed());
    const AcGeInterval range = line->GetInterval();
    const double lower = range.lowerBound();
    const double upper = range.upperBound();
    const double tol = line->m_ParamTol;
    ASSERT_GT(tol, 0.0);
    EXPECT_FALSE(line->IsParamInside(lower));
    EXPECT_FALSE(line->IsParamInside(upper));
    EXPECT_FALSE(line->IsParamInside(lower + tol));
    EXPECT_FALSE(line->IsParamInside(upper - tol));
    EXPECT_TRUE(line->IsParamInside(lower + 2 * tol));
    EXPECT_TRUE(line->IsParamInside(upper - 2 * tol));
    EXPECT_EQ(0.0, line->GetBulge());
    std::list<AcGePoint3d> extremes{AcGePoint3d(9, 9, 9)};
    EXPECT_EQ(kResultOk, line->GetExtremePoints(extremes));
    EXPECT_TRUE(extremes.empty());
    std::deque<AcGePoint2d> ends{AcGePoint2d(7, 7)};
    EXPECT_EQ(kResultOk, line->GetEndPoints(ends));
    ASSERT_EQ(2u, ends.size());
    ExpectPoint(0, 0, ends[0]);
    ExpectPoint(10, 0, ends[1]);
    double param = 0.0;
    EXPECT_TRUE(line->GetParamAtPoint(AcGePoint2d(2.5, 0), param));
    ExpectPoint(2.5, 0, line->GetPointAtParam(param));
    EXPECT_FALSE(line->GetParamAtPoint(AcGePoint2d(2.5, 1), param));
    ExpectPoint(3, 0, line->GetClosestPoint(AcGePoint2d(3, 4)).first);
    EXPECT_TRUE(line->GetClosestPoint(AcGePoint2d(3, 4)).second.empty());
}

TEST_F(ElementQueries, ArcBulgeIsTakenCounterClockwiseFromStartToEnd)
{
    struct Case
    {
        double start;
        double end;
        double bulge;
    };
    const Case cases[] = {
        {0.0, kPi, 1.0},
        {0.0, 3 * kPi / 2, std::tan(3 * kPi / 8)},
        {0.0, kPi / 2, std::tan(kPi / 8)},
    };
    for (const Case& c : cases)
    {
        auto arc = Build(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, c.start, c.end));
        EXPECT_NEAR(c.bulge, arc->GetBulge(), 1e-9) << c.start << " to " << c.end;
        arc->ReleaseSource();
        EXPECT_NEAR(c.bulge, arc->GetBulge(), 1e-9) << "unlinked " << c.start << " to " << c.end;
    }
}

TEST_F(ElementQueries, ArcMidPointAndExtremePoints)
{
    auto arc = Build(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, kPi / 4, 3 * kPi / 4));
    ExpectPoint(0, 1, arc->GetMidPoint());
    EXPECT_FALSE(arc->IsClosed());
    std::list<AcGePoint3d> extremes;
    arc->GetExtremePoints(extremes);
    ASSERT_EQ(2u, extremes.size());
    EXPECT_EQ(AcGePoint3d(-1, 0, 1), extremes.front());
    EXPECT_EQ(AcGePoint3d(1, 0, 1), extremes.back());
    // Parameters of the linked arc are the drawing arc's angles.
    double param = 0.0;
    EXPECT_TRUE(arc->GetParamAtPoint(AcGePoint2d(0, 1), param));
    EXPECT_NEAR(kPi / 2, param, 1e-9);
}

TEST_F(ElementQueries, CircleIsClosedForAnyParameter)
{
    auto circle = Build(new AcDbCircle(AcGePoint3d(3, 4, 0), AcGeVector3d::kZAxis, 2.0));
    EXPECT_TRUE(circle->IsClosed());
    for (double t : {-100.0, 0.0, 1.0, 2 * kPi, 50.0})
        EXPECT_TRUE(circle->IsParamInside(t)) << t;
    std::list<AcGePoint3d> extremes;
    circle->GetExtremePoints(extremes);
    ASSERT_EQ(2u, extremes.size());
    EXPECT_EQ(AcGePoint3d(1, 4, 1), extremes.front());
    EXPECT_EQ(AcGePoint3d(5, 4, 1), extremes.back());
    circle->ReleaseSource();
    EXPECT_TRUE(circle->IsClosed());
}

TEST_F(ElementQueries, PointElement)
{
    CQndElement point(AcGePoint2d(2, 3));
    std::deque<AcGePoint2d> ends;
    EXPECT_EQ(kResultNone, point.GetEndPoints(ends));
    ASSERT_EQ(1u, ends.size());
    EXPECT_EQ(AcGePoint2d(2, 3), ends[0]);
    for (double t : {-5.0, 0.0, 17.0})
        EXPECT_EQ(AcGePoint2d(2, 3), point.GetPointAtParam(t));
    EXPECT_EQ(AcGePoint2d(2, 3), point.GetClosestPoint(AcGePoint2d(9, 9)).first);
    EXPECT_FALSE(point.IsClosed());
    EXPECT_EQ(AcGePoint2d(0, 0), point.GetMidPoint());

    UseMainTolerance(0.01);
    CQndElement line(std::vector<AcGePoint2d>{{0, 0}, {10, 0}});
    std::list<double> mine;
    std::list<double> theirs;
    HostOutput out =
        CaptureHostOutput([&] { EXPECT_FALSE(point.IntersectWith(line, mine, theirs)); });
    EXPECT_EQ(1, CountOf(out.boxes, "Critical elemental error!"));
    EXPECT_TRUE(mine.empty());
    EXPECT_TRUE(theirs.empty());

    // As the other element: the foot of the perpendicular on this curve only.
    EXPECT_TRUE(line.IntersectWith(point, mine, theirs));
    ASSERT_EQ(1u, mine.size());
    EXPECT_TRUE(theirs.empty());
    ExpectPoint(2, 0, line.GetPointAtParam(mine.front()));
}

TEST_F(ElementQueries, IntersectionParametersComeInPairs)
{
    CQndElement horizontal(std::vector<AcGePoint2d>{{-5, 0}, {5, 0}});
    CQndElement circle(new AcGeCircArc2d(AcGePoint2d(0, 0), 2.0), kCircle);
    std::list<double> mine{42.0};
    std::list<double> theirs;
    EXPECT_TRUE(horizontal.IntersectWith(circle, mine, theirs));
    ASSERT_EQ(3u, mine.size());
    ASSERT_EQ(2u, theirs.size());
    EXPECT_EQ(42.0, mine.front());
    auto own = std::next(mine.begin());
    for (auto other = theirs.begin(); other != theirs.end(); ++other, ++own)
    {
        const AcGePoint2d a = horizontal.GetPointAtParam(*own);
        const AcGePoint2d b = circle.GetPointAtParam(*other);
        EXPECT_NEAR(0.0, a.distanceTo(b), 1e-9);
        EXPECT_NEAR(2.0, std::fabs(a.x), 1e-9);
    }
    CQndElement far(std::vector<AcGePoint2d>{{-5, 9}, {5, 9}});
    std::list<double> none1;
    std::list<double> none2;
    EXPECT_FALSE(far.IntersectWith(circle, none1, none2));
    EXPECT_TRUE(none1.empty());
}

TEST_F(ElementQueries, LinkedQueriesAskTheDrawingCurve)
{
    // The drawing arc is moved after the element was built: linked queries
    // see the move, the AcGe copy does not.
    AcDbArc* arc = new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 0.0, kPi);
    auto e = Build(arc);
    arc->setCenter(AcGePoint3d(10, 0, 0));
    ExpectPoint(11, 0, e->GetPointAtParam(0.0));
    ExpectPoint(10, 1, e->GetMidPoint());
    std::deque<AcGePoint2d> ends;
    EXPECT_EQ(kResultOk, e->GetEndPoints(ends));
    ExpectPoint(11, 0, ends.front());
    // Start and end point never use the link.
    ExpectPoint(1, 0, e->GetStartPoint());
    ExpectPoint(-1, 0, e->GetEndPoint());
    e->ReleaseSource();
    ExpectPoint(1, 0, e->GetPointAtParam(0.0));
    ExpectPoint(0, 1, e->GetMidPoint());
}

TEST_F(ElementQueries, LinkToSomethingOtherThanACurve)
{
    auto arc = Build(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 0.0, kPi));
    // Linked, but to something that is not a curve.
    arc->m_Source.m_Curve = m_Curves.Add(new AcDbPoint(AcGePoint3d(0, 0, 0)));
    ASSERT_TRUE(arc->IsLinked());
    EXPECT_EQ(AcGePoint2d::kOrigin, arc->GetPointAtParam(0.0));
    double param = 0.0;
    EXPECT_FALSE(arc->GetParamAtPoint(AcGePoint2d(1, 0), param));
    std::deque<AcGePoint2d> ends{AcGePoint2d(1, 1)};
    EXPECT_EQ(kResultNone, arc->GetEndPoints(ends));
    EXPECT_TRUE(ends.empty());
    EXPECT_FALSE(arc->IsClosed());
    EXPECT_EQ(AcGePoint2d(0, 0), arc->GetMidPoint());
}

TEST_F(ElementQueries, NurbsMidPointIsTheMiddleByLength)
{
    auto linked = Build(MakeParabola());
    ASSERT_EQ(kNurbs, linked->m_Type);
    ExpectPoint(5, 2.5, linked->GetMidPoint(), 1e-6);
    linked->ReleaseSource();
    ExpectPoint(5, 2.5, linked->GetMidPoint(), 1e-6);
}

TEST_F(ElementQueries, NurbsClosestPointBracketsBetweenNeighbourSamples)
{
    auto e = Build(MakeParabola());
    ASSERT_EQ(kNurbs, e->m_Type);
    e->ReleaseSource();
    // Near the curve (where ends and crossings are snapped) the bisection
    // finds the foot of the perpendicular between two samples.
    const AcGePoint2d near[] = {{5, 2.55}, {2.5, 1.9}, {7.3, 2.0}, {1.01, 0.9}, {9.9, 0.05}};
    for (const AcGePoint2d& q : near)
    {
        const ClosestPointResult hit = e->GetClosestPoint(q);
        ASSERT_FALSE(hit.second.empty());
        const double t = boost::any_cast<double>(hit.second);
        EXPECT_EQ(e->m_Curve->evalPoint(t), hit.first);
        const AcGePoint2d exact = e->m_Curve->closestPointTo(q, AcGeContext::gTol);
        EXPECT_LT(hit.first.distanceTo(exact), 2 * CFuzzData::m_ElementalFuzz) << q.x << "," << q.y;
        bool betweenSamples = false;
        for (size_t k = 1; k < e->m_Samples.size(); ++k)
            betweenSamples =
                betweenSamples || (e->m_Samples[k - 1].first < t && t < e->m_Samples[k].first);
        EXPECT_TRUE(betweenSamples) << q.x << "," << q.y;
    }
    // Far from the curve the chord test of the bisection is coarser, but the
    // distance is still the least one.
    const AcGePoint2d far[] = {{5, 10}, {2, 4}, {7.3, -1}};
    for (const AcGePoint2d& q : far)
    {
        const ClosestPointResult hit = e->GetClosestPoint(q);
        const AcGePoint2d exact = e->m_Curve->closestPointTo(q, AcGeContext::gTol);
        EXPECT_NEAR(exact.distanceTo(q), hit.first.distanceTo(q), 1e-6) << q.x << "," << q.y;
        EXPECT_LT(hit.first.distanceTo(exact), 3 * CFuzzData::m_MainFuzz) << q.x << "," << q.y;
    }
}

TEST_F(ElementQueries, NurbsClosestPointWithoutBracketKeepsTheSample)
{
    auto e = Build(MakeParabola());
    e->ReleaseSource();
    // Beyond the start, along the start tangent backwards: the first sample
    // is nearest and stepping forward moves away.
    const ClosestPointResult hit = e->GetClosestPoint(AcGePoint2d(-3, -3));
    ASSERT_FALSE(hit.second.empty());
    EXPECT_EQ(e->m_Samples.front().first, boost::any_cast<double>(hit.second));
    ExpectPoint(0, 0, hit.first, 0.0);
}

TEST_F(ElementQueries, NurbsWithOneSampleWarnsAndUsesIt)
{
    auto e = Build(MakeParabola());
    e->ReleaseSource();
    e->BuildSamples(std::set<double>{0.5});
    HostOutput out;
    ClosestPointResult hit;
    out = CaptureHostOutput([&] { hit = e->GetClosestPoint(AcGePoint2d(0, 0)); });
    EXPECT_EQ(1, CountOf(out.boxes, "Critical Param Error!"));
    EXPECT_EQ(0.5, boost::any_cast<double>(hit.second));
    ExpectPoint(5, 2.5, hit.first, 1e-12);
}

TEST_F(ElementQueries, EllipseClosestPointAndSamples)
{
    auto full = Build(new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis,
                                      AcGeVector3d(4, 0, 0), 0.5, 0.0, 2 * kPi));
    ASSERT_EQ(kEllipse, full->m_Type);
    EXPECT_TRUE(full->IsClosed());
    const ClosestPointResult top = full->GetClosestPoint(AcGePoint2d(0, 5));
    ExpectPoint(0, 2, top.first, 1e-6);
    EXPECT_TRUE(top.second.empty());
    std::deque<AcGePoint2d> samples;
    full->GetSamplePoints(samples);
    ASSERT_EQ(full->m_Samples.size(), samples.size());
    std::list<AcGePoint3d> extremes;
    full->GetExtremePoints(extremes);
    ASSERT_EQ(samples.size(), extremes.size());
    auto s = samples.begin();
    for (const AcGePoint3d& p : extremes)
    {
        EXPECT_EQ(AcGePoint3d(s->x, s->y, 0.0), p);
        ++s;
    }
}

TEST_F(ElementQueries, ClosedElementWithoutSamplesHasNoExtremePoints)
{
    AcGePoint3dArray controlPoints;
    for (const AcGePoint3d& p :
         {AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(4, 4, 0), AcGePoint3d(0, 0, 0)})
        controlPoints.append(p);
    AcGeDoubleArray knots;
    for (double k : {0.0, 0.0, 1.0, 2.0, 3.0, 3.0})
        knots.append(k);
    auto e = Build(new AcDbSpline(1, Adesk::kFalse, Adesk::kFalse, Adesk::kFalse, controlPoints,
                                  knots, AcGeDoubleArray()));
    ASSERT_TRUE(e->IsClosed());
    e->m_SampleTree.clear();
    e->m_Samples.clear();
    std::list<AcGePoint3d> extremes{AcGePoint3d(1, 1, 1)};
    HostOutput out = CaptureHostOutput([&] { e->GetExtremePoints(extremes); });
    EXPECT_EQ(1, CountOf(out.boxes, "Error 22-11-09"));
    EXPECT_TRUE(extremes.empty());
    std::deque<AcGePoint2d> samples{AcGePoint2d(1, 1)};
    e->GetSamplePoints(samples);
    EXPECT_EQ(1u, samples.size());
}

// The end points without a container are those of GetEndPoints, with its
// result, for every kind of element and link.
TEST_F(ElementQueries, EndPointsWithoutAContainerMatchTheDeque)
{
    std::vector<std::unique_ptr<CQndElement>> elements;
    elements.emplace_back(new CQndElement(std::vector<AcGePoint2d>{{1, 2}, {7, -3}}));
    elements.emplace_back(Build(new AcDbArc(AcGePoint3d(1, 1, 0), 2.0, 0.5, 4.0)));
    elements.emplace_back(Build(new AcDbArc(AcGePoint3d(1, 1, 0), 2.0, 0.5, 4.0)));
    elements.back()->ReleaseSource();
    elements.emplace_back(Build(new AcDbArc(AcGePoint3d(1, 1, 0), 2.0, 0.5, 4.0)));
    elements.back()->m_Source.m_Curve = m_Curves.Add(new AcDbPoint(AcGePoint3d(0, 0, 0)));
    elements.emplace_back(new CQndElement(new AcGeCircArc2d(AcGePoint2d(0, 0), 2.0), kCircle));
    elements.emplace_back(Build(MakeParabola()));
    elements.emplace_back(new CQndElement(AcGePoint2d(4, 5)));
    elements.emplace_back(
        new CQndElement(std::vector<AcGePoint2d>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    // A line element holding a curve of another class answers all the same.
    elements.emplace_back(
        new CQndElement(new AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2), kLine));
    for (size_t i = 0; i < elements.size(); ++i)
    {
        SCOPED_TRACE(i);
        const CQndElement& e = *elements[i];
        std::deque<AcGePoint2d> expected{AcGePoint2d(9, 9)};
        const int expectedResult = e.GetEndPoints(expected);
        AcGePoint2d ends[2] = {AcGePoint2d(9, 9), AcGePoint2d(9, 9)};
        int count = -1;
        EXPECT_EQ(expectedResult, e.GetEndPoints(ends, count));
        ASSERT_EQ(expected.size(), static_cast<size_t>(count));
        for (int k = 0; k < count; ++k)
            EXPECT_EQ(expected[k], ends[k]);
        if (count == 2 && !e.IsLinked())
        {
            EXPECT_EQ(ends[0], e.GetStartPoint());
            EXPECT_EQ(ends[1], e.GetEndPoint());
        }
    }
    AcGePoint2d ends[2];
    int count = 0;
    EXPECT_EQ(kResultOk, elements[1]->GetEndPoints(ends, count));
    ExpectPoint(1 + 2 * std::cos(0.5), 1 + 2 * std::sin(0.5), ends[0]);
    EXPECT_EQ(kResultNone, elements[3]->GetEndPoints(ends, count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(kResultNone, elements[6]->GetEndPoints(ends, count));
    EXPECT_EQ(1, count);
    ExpectPoint(4, 5, ends[0], 0.0);
    EXPECT_EQ(kResultOk, elements[7]->GetEndPoints(ends, count));
    EXPECT_EQ(0, count);
}

// Vectors receive the same parameters as lists, appended to what they hold.
TEST_F(ElementQueries, IntersectionParametersInVectorsMatchTheLists)
{
    CQndElement horizontal(std::vector<AcGePoint2d>{{-5, 0}, {5, 0}});
    CQndElement slanted(std::vector<AcGePoint2d>{{-1, -3}, {2, 4}});
    CQndElement along(std::vector<AcGePoint2d>{{2, 0}, {9, 0}});
    CQndElement circle(new AcGeCircArc2d(AcGePoint2d(0, 0), 2.0), kCircle);
    auto arc = Build(new AcDbArc(AcGePoint3d(0, -1, 0), 2.0, 0.0, kPi));
    CQndElement point(AcGePoint2d(1, 1));
    const struct
    {
        const CQndElement* a;
        const CQndElement* b;
        size_t pairs;
    } cases[] = {
        {&horizontal, &slanted, 1},  {&horizontal, &circle, 2}, {&circle, &slanted, 2},
        {arc.get(), &horizontal, 2}, {&horizontal, &along, 0},  {&slanted, &point, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a->m_Id << " x " << c.b->m_Id);
        std::list<double> mineList{-1.0};
        std::list<double> theirsList;
        std::vector<double> mine{-1.0};
        std::vector<double> theirs;
        const bool found = c.a->IntersectWith(*c.b, mineList, theirsList);
        EXPECT_EQ(found, c.a->IntersectWith(*c.b, mine, theirs));
        EXPECT_EQ(c.pairs > 0, found);
        EXPECT_EQ(std::vector<double>(mineList.begin(), mineList.end()), mine);
        EXPECT_EQ(std::vector<double>(theirsList.begin(), theirsList.end()), theirs);
        ASSERT_EQ(c.pairs + 1, mine.size());
        EXPECT_EQ(-1.0, mine.front());
    }
    // A point element has no parameter of its own: only the curve's side.
    std::vector<double> mine;
    std::vector<double> theirs;
    EXPECT_TRUE(slanted.IntersectWith(point, mine, theirs));
    EXPECT_TRUE(theirs.empty());
    ASSERT_EQ(1u, mine.size());
    EXPECT_NEAR(34.0 / 58.0, mine.front(), 1e-15); // the foot of (1, 1)
    HostOutput out =
        CaptureHostOutput([&] { EXPECT_FALSE(point.IntersectWith(slanted, mine, theirs)); });
    EXPECT_EQ(1, CountOf(out.boxes, "Critical elemental error!"));
    EXPECT_EQ(1u, mine.size());
}

// Segments and arcs find the parameter of a point on their own; the answer
// is that of the curve's on-test with the host's tolerance and its
// parameter with the elemental one.
TEST_F(ElementQueries, ParamAtPointOfSegmentsAndArcsAgreesWithTheCurve)
{
    CQndElement line(std::vector<AcGePoint2d>{{1, 2}, {7, -3}});
    CQndElement arc(new AcGeCircArc2d(AcGePoint2d(1, 1), 2.0, 0.5, 4.0), kArc);
    CQndElement circle(new AcGeCircArc2d(AcGePoint2d(-3, 0), 0.5), kCircle);
    const double eps = AcGeContext::gTol.equalPoint();
    const AcGePoint2d onLine = line.GetPointAtParam(0.3);
    const AcGePoint2d onArc = arc.GetPointAtParam(2.0);
    const AcGePoint2d queries[] = {
        onLine,
        onLine + AcGeVector2d(0.0, eps / 2),
        onLine + AcGeVector2d(0.0, eps * 20),
        AcGePoint2d(1, 2),
        AcGePoint2d(13, -8), // on the carrier beyond the end
        onArc,
        onArc + AcGeVector2d(eps / 3, 0.0),
        onArc + AcGeVector2d(0.0, 1e-6),
        AcGePoint2d(1, 1), // the centre
        AcGePoint2d(-3.5, 0),
        AcGePoint2d(std::nan(""), 0),
    };
    for (const CQndElement* e : {&line, &arc, &circle})
        for (const AcGePoint2d& q : queries)
        {
            SCOPED_TRACE(testing::Message() << e->m_Type << " at " << q.x << "," << q.y);
            const AcGeCurve2d& curve = *e->m_Curve;
            double param = -99.0;
            const bool found = e->GetParamAtPoint(q, param);
            EXPECT_EQ(curve.isOn(q, AcGeContext::gTol), found);
            if (found)
                EXPECT_EQ(curve.paramOf(q, g_ElementalTol), param);
            else
                EXPECT_EQ(-99.0, param);
        }
    double param = 0.0;
    ASSERT_TRUE(line.GetParamAtPoint(onLine, param));
    EXPECT_NEAR(0.3, param, 1e-15);
    ASSERT_TRUE(arc.GetParamAtPoint(onArc, param));
    EXPECT_NEAR(2.0, param, 1e-15);
    EXPECT_FALSE(line.GetParamAtPoint(onLine + AcGeVector2d(0.0, eps * 20), param));
    EXPECT_FALSE(arc.GetParamAtPoint(AcGePoint2d(1, 1), param));
}

} // namespace
