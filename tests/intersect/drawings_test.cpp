// Whole drawings through the passes of a search and the graph walk: the faces
// found, their number and their areas.
#include "intersect_support.h"

#include "engine/curve_adapter.h"
#include "geometry/element_split.h"

#include <cmath>
#include <numeric>

namespace
{
class DrawingsTest : public IntersectTest
{
};

void ExpectAreas(const Faces& faces, std::vector<double> expected, double relTol,
                 const std::string& name)
{
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(faces.areas.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(faces.areas[i], expected[i], relTol * expected[i]) << name << " face " << i;
    EXPECT_TRUE(faces.graphEmptied) << name;
}
} // namespace

TEST_F(DrawingsTest, CrossingLinesGiveTheirFaces)
{
    struct Case
    {
        const char* name;
        std::function<void(Elements&)> build;
        std::vector<double> areas;
    };
    const std::vector<Case> cases = {
        {"crossing walls: a frame with a # through it",
         [](Elements& e)
         {
             e.Polygon(
                 {AcGePoint2d(0, 0), AcGePoint2d(3, 0), AcGePoint2d(3, 3), AcGePoint2d(0, 3)});
             e.Line(1, -0.5, 1, 3.5);
             e.Line(2, -0.5, 2, 3.5);
             e.Line(-0.5, 1, 3.5, 1);
             e.Line(-0.5, 2, 3.5, 2);
         },
         std::vector<double>(9, 1.0)},
        {"hatching rows across a rectangle",
         [](Elements& e)
         {
             e.Polygon(
                 {AcGePoint2d(0, 0), AcGePoint2d(10, 0), AcGePoint2d(10, 5), AcGePoint2d(0, 5)});
             for (int i = 1; i < 10; ++i)
                 e.Line(i, -1, i + 0.5, 6); // slanted, overshooting both sides
         },
         {6.25, 5, 5, 5, 5, 5, 5, 5, 5, 3.75}},
        {"floor plan with overlapping and duplicated walls",
         [](Elements& e)
         {
             e.Line(0, 0, 10, 0);
             e.Line(10, 0, 0, 0); // the same wall drawn back
             e.Line(10, 0, 10, 6);
             e.Line(0, 6, 6, 6); // the top wall in two overlapping pieces
             e.Line(4, 6, 10, 6);
             e.Line(0, 6, 0, 0);
             e.Line(4, 0, 4, 6); // inner wall, twice
             e.Line(4, 6, 4, 0);
             e.Line(4, 3, 10.004, 3); // ends just past the outer wall
         },
         {24.0, 18.0, 18.0}},
    };
    for (const Case& c : cases)
    {
        Elements e;
        Elements closedOwner;
        ElementList& closed = closedOwner.m_List;
        c.build(e);
        RunSearchPasses(e.m_List, closed);
        ExpectAreas(FindFaces(e.m_List, closed), c.areas, 1e-9, c.name);
    }
}

TEST_F(DrawingsTest, GridOfCrossingLinesGivesItsCells)
{
    for (int n : {2, 5, 20})
    {
        Elements e;
        for (int i = 0; i < n; ++i)
        {
            e.Line(i, -0.5, i, n - 0.5);
            e.Line(-0.5, i, n - 0.5, i);
        }
        Elements closedOwner;
        ElementList& closed = closedOwner.m_List;
        RunSearchPasses(e.m_List, closed);
        const int cells = (n - 1) * (n - 1);
        ExpectAreas(FindFaces(e.m_List, closed), std::vector<double>(cells, 1.0), 1e-9,
                    "grid " + std::to_string(n));
    }
}

TEST_F(DrawingsTest, CurvedDrawingsGiveTheirFaces)
{
    // Three unit circles whose centres form a unit triangle: the middle
    // (a Reuleaux triangle), three lenses less the middle, three outer parts.
    const double middle = (kPi - std::sqrt(3.0)) / 2;
    const double lens = 2 * kPi / 3 - std::sqrt(3.0) / 2;
    const double pairOnly = lens - middle;
    const double single = kPi - 2 * lens + middle;
    {
        Elements e;
        Elements closedOwner;
        ElementList& closed = closedOwner.m_List;
        e.Circle(AcGePoint2d(0, 0), 1);
        e.Circle(AcGePoint2d(1, 0), 1);
        e.Circle(AcGePoint2d(0.5, std::sqrt(0.75)), 1);
        RunSearchPasses(e.m_List, closed);
        EXPECT_TRUE(closed.empty());
        ExpectAreas(FindFaces(e.m_List, closed),
                    {middle, pairOnly, pairOnly, pairOnly, single, single, single}, 2e-3,
                    "three circles");
    }
    {
        // Two identical circles and a line across both: one circle is left,
        // cut into two half discs.
        Elements e;
        Elements closedOwner;
        ElementList& closed = closedOwner.m_List;
        e.Circle(AcGePoint2d(0, 0), 2);
        e.Circle(AcGePoint2d(0, 0), 2);
        e.Line(-3, 0, 3, 0);
        RunSearchPasses(e.m_List, closed);
        ExpectAreas(FindFaces(e.m_List, closed), {2 * kPi, 2 * kPi}, 2e-3, "twin circles cut");
    }
    {
        // Twin circles on their own stay closed elements; one loop is left.
        Elements e;
        Elements closedOwner;
        ElementList& closed = closedOwner.m_List;
        e.Circle(AcGePoint2d(5, 5), 1);
        e.Circle(AcGePoint2d(5, 5), 1);
        RunSearchPasses(e.m_List, closed);
        EXPECT_EQ(closed.size(), 1u);
        ExpectAreas(FindFaces(e.m_List, closed), {kPi}, 1e-9, "twin circles");
    }
    {
        // A half disc closed by its diameter, with a line tangent to its top.
        Elements e;
        Elements closedOwner;
        ElementList& closed = closedOwner.m_List;
        e.ArcOf(AcGePoint2d(0, 0), 1, 0, kPi);
        e.Line(-1, 0, 1, 0);
        e.Line(-2, 1, 2, 1);
        RunSearchPasses(e.m_List, closed);
        ExpectAreas(FindFaces(e.m_List, closed), {kPi / 2}, 2e-3, "tangent line");
    }
}

TEST_F(DrawingsTest, SelfCrossingSplineGivesItsLoop)
{
    // A drawing spline with a loop, cut where it crosses itself before its
    // elements are built, as a search does.
    PreparedCurves curves;
    AcGeDoubleArray knots;
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0})
        knots.append(k);
    AcGePoint3dArray points;
    for (const AcGePoint3d& p :
         {AcGePoint3d(-1, 0, 0), AcGePoint3d(2, 2, 0), AcGePoint3d(-2, 2, 0), AcGePoint3d(1, 0, 0)})
        points.append(p);
    AcDbSpline loop(3, false, false, false, points, knots, AcGeDoubleArray());
    ASSERT_EQ(SplitSelfIntersectingSpline(&loop, curves.m_Curves), 100);
    ASSERT_EQ(curves.m_Curves.size(), 3u);

    UseMainTolerance(0.001);
    Elements e;
    for (CurveList::iterator it = curves.m_Curves.begin(); it != curves.m_Curves.end(); ++it)
        e.Add(new CQndElement(it));
    Elements closedOwner;
    ElementList& closed = closedOwner.m_List;
    RunSearchPasses(e.m_List, closed);
    const Faces faces = FindFaces(e.m_List, closed);
    ASSERT_EQ(faces.areas.size(), 1u);
    // The loop's area by a dense polygon of the middle piece.
    const AcDbCurve* middle = AcDbCurve::cast(*std::next(curves.m_Curves.begin()));
    double start = 0.0;
    double end = 0.0;
    middle->getStartParam(start);
    middle->getEndParam(end);
    double twice = 0.0;
    AcGePoint3d previous;
    middle->getPointAtParam(start, previous);
    const int n = 20000;
    for (int i = 1; i <= n; ++i)
    {
        AcGePoint3d p;
        middle->getPointAtParam(start + (end - start) * i / n, p);
        twice += previous.x * p.y - p.x * previous.y;
        previous = p;
    }
    AcGePoint3d first;
    middle->getPointAtParam(start, first);
    twice += previous.x * first.y - first.x * previous.y;
    EXPECT_NEAR(faces.areas.front(), std::fabs(twice) / 2, 2e-3 * std::fabs(twice) / 2);
}
