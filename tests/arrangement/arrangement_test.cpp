// The search and BUILD ALL against CGAL's exact arrangement of the same
// segments: random segments, floor plans, crossing grids, lines through
// nearly one point, thin quadrilaterals and nearly collinear chains. With a
// custom tolerance the loops are the arrangement's faces, area by area; with
// the automatic one every loop is bounded by the drawing and larger than the
// tolerance.
#include "../pipeline/pipeline_support.h"
#include "../snap/floor_plan.h"

#include "engine/work_plane.h"
#include "geometry/fuzz_data.h"
#include "services/settings_data.h"

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
typedef CGAL::Exact_predicates_exact_constructions_kernel Kernel;
typedef CGAL::Arr_segment_traits_2<Kernel> Traits;
typedef CGAL::Arrangement_2<Traits> Arrangement;

struct Segment
{
    double x1, y1, x2, y2;
};

struct Drawing
{
    std::string name;
    std::vector<Segment> segments;
    // The arrangement to compare with, when it is not that of the segments
    // (walls that stop short of their junctions by less than the tolerance).
    std::vector<Segment> reference;
};

// An area with the outline's box and length, from either side.
struct Area
{
    double area;
    double halfDiagonal;
    double perimeter;
};

bool AreaLess(const Area& a, const Area& b)
{
    return a.area < b.area;
}

// Bounded faces of the exact arrangement, by their outer boundary.
std::vector<Area> ExactFaces(const std::vector<Segment>& segments)
{
    std::vector<Traits::Curve_2> curves;
    for (const Segment& s : segments)
        if (s.x1 != s.x2 || s.y1 != s.y2)
            curves.push_back(
                Traits::Curve_2(Kernel::Point_2(s.x1, s.y1), Kernel::Point_2(s.x2, s.y2)));
    Arrangement arrangement;
    CGAL::insert(arrangement, curves.begin(), curves.end());
    std::vector<Area> faces;
    for (Arrangement::Face_const_iterator f = arrangement.faces_begin();
         f != arrangement.faces_end(); ++f)
    {
        if (f->is_unbounded())
            continue;
        double twice = 0.0, perimeter = 0.0;
        double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
        Arrangement::Ccb_halfedge_const_circulator first = f->outer_ccb(), e = first;
        do
        {
            const double ax = CGAL::to_double(e->source()->point().x());
            const double ay = CGAL::to_double(e->source()->point().y());
            const double bx = CGAL::to_double(e->target()->point().x());
            const double by = CGAL::to_double(e->target()->point().y());
            twice += ax * by - bx * ay;
            perimeter += std::hypot(bx - ax, by - ay);
            minX = std::min(minX, ax), maxX = std::max(maxX, ax);
            minY = std::min(minY, ay), maxY = std::max(maxY, ay);
        } while (++e != first);
        faces.push_back(
            Area{std::fabs(twice) / 2, std::hypot(maxX - minX, maxY - minY) / 2, perimeter});
    }
    std::sort(faces.begin(), faces.end(), AreaLess);
    return faces;
}

double DistanceToSegment(double px, double py, const Segment& s)
{
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - s.x1) * dx + (py - s.y1) * dy) / length2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(px - (s.x1 + t * dx), py - (s.y1 + t * dy));
}

// Drawings ------------------------------------------------------------------

std::vector<Segment> Polygon(const std::vector<AcGePoint2d>& points)
{
    std::vector<Segment> segments;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const AcGePoint2d& a = points[i];
        const AcGePoint2d& b = points[(i + 1) % points.size()];
        segments.push_back(Segment{a.x, a.y, b.x, b.y});
    }
    return segments;
}

void AppendTo(std::vector<Segment>& to, const std::vector<Segment>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

Drawing RandomSegments(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    Drawing drawing{"random segments " + std::to_string(seed), {}, {}};
    for (int i = 0; i < count; ++i)
    {
        const double x1 = coordinate(random), y1 = coordinate(random);
        const double x2 = coordinate(random), y2 = coordinate(random);
        drawing.segments.push_back(Segment{x1, y1, x2, y2});
    }
    return drawing;
}

Drawing Rooms(int rows, int columns, double gap)
{
    Drawing drawing{"rooms with gaps of " + std::to_string(gap), {}, {}};
    for (const Wall& w : FloorPlanWalls(rows, columns, 10.0, gap))
        drawing.segments.push_back(Segment{w.first.x, w.first.y, w.second.x, w.second.y});
    for (const Wall& w : FloorPlanWalls(rows, columns, 10.0, 0.0))
        drawing.reference.push_back(Segment{w.first.x, w.first.y, w.second.x, w.second.y});
    return drawing;
}

// Lines that cross each other at slight random slopes.
Drawing CrossingGrid(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> tilt(-0.3, 0.3);
    Drawing drawing{"crossing grid " + std::to_string(seed), {}, {}};
    for (int i = 0; i < count; ++i)
    {
        const double at = 5.0 + i * 90.0 / (count - 1);
        drawing.segments.push_back(Segment{0.0, at + tilt(random), 100.0, at + tilt(random)});
        drawing.segments.push_back(Segment{at + tilt(random), 0.0, at + tilt(random), 100.0});
    }
    return drawing;
}

// Lines through points spread by about spread around the centre of a square
// of side 100; their ends stick out of the square.
Drawing NearlyConcurrentLines(unsigned seed, int count, double spread)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> offset(-spread, spread);
    std::uniform_real_distribution<double> jitter(-0.02, 0.02);
    Drawing drawing{"nearly concurrent lines " + std::to_string(seed), {}, {}};
    AppendTo(drawing.segments, Polygon({AcGePoint2d(0, 0), AcGePoint2d(100, 0),
                                        AcGePoint2d(100, 100), AcGePoint2d(0, 100)}));
    for (int i = 0; i < count; ++i)
    {
        const double angle = kPi * (i + 0.5 + jitter(random)) / count;
        const double cx = 50.0 + offset(random), cy = 50.0 + offset(random);
        const double dx = 75.0 * std::cos(angle), dy = 75.0 * std::sin(angle);
        drawing.segments.push_back(Segment{cx - dx, cy - dy, cx + dx, cy + dy});
    }
    return drawing;
}

// The two quadrilaterals of the optimisation's faults and random thin ones,
// side by side.
Drawing ThinQuadrilaterals(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> height(0.01, 0.5);
    Drawing drawing{"thin quadrilaterals " + std::to_string(seed), {}, {}};
    AppendTo(drawing.segments, Polygon({AcGePoint2d(0, 0), AcGePoint2d(100, 0), AcGePoint2d(200, 1),
                                        AcGePoint2d(100, 50)}));
    AppendTo(drawing.segments, Polygon({AcGePoint2d(0, 100), AcGePoint2d(50, 100.1),
                                        AcGePoint2d(100, 100), AcGePoint2d(50, 100.3)}));
    for (int i = 0; i < 6; ++i)
    {
        const double y = 200.0 + 10.0 * i;
        const double low = height(random), high = low + height(random);
        AppendTo(drawing.segments, Polygon({AcGePoint2d(0, y), AcGePoint2d(60, y + low),
                                            AcGePoint2d(120, y), AcGePoint2d(60, y + high)}));
    }
    return drawing;
}

// Closed outlines whose long sides are chains of short lines that deviate
// from a straight line by tiny amounts, some of them exactly straight.
Drawing NearlyCollinearChains(unsigned seed)
{
    std::mt19937 random(seed);
    Drawing drawing{"nearly collinear chains " + std::to_string(seed), {}, {}};
    const double deviations[] = {0.0, 1e-4, 1e-3, 0.05};
    for (int k = 0; k < 4; ++k)
    {
        std::uniform_real_distribution<double> deviation(-deviations[k], deviations[k]);
        const double y = 20.0 * k;
        std::vector<AcGePoint2d> points;
        for (int i = 0; i <= 20; ++i)
            points.push_back(
                AcGePoint2d(5.0 * i, y + (i == 0 || i == 20 ? 0.0 : deviation(random))));
        points.push_back(AcGePoint2d(100.0, y + 10.0));
        points.push_back(AcGePoint2d(0.0, y + 10.0));
        AppendTo(drawing.segments, Polygon(points));
    }
    return drawing;
}

std::string Describe(const std::vector<Area>& areas)
{
    std::ostringstream text;
    text.precision(12);
    for (const Area& a : areas)
        text << a.area << " ";
    return text.str();
}

class ArrangementTest : public PipelineTest
{
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        // One polyline per loop: its outline is what the faces are compared with.
        g_Settings->m_IslandDetection = 0;
        g_Settings->m_GroupPolylines = 0;
    }

    void TearDown() override
    {
        m_Engine.reset();
        PipelineTest::TearDown();
    }

    void FreshDrawing()
    {
        m_Engine.reset();
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        m_Db = m_Drawing->db();
    }

    // Searches the drawing's segments; the loops by area, ascending. The
    // segments stay in the drawing for BuildAll.
    std::vector<Area> Search(const std::vector<Segment>& segments)
    {
        FreshDrawing();
        for (const Segment& s : segments)
            Append(NewLine(s.x1, s.y1, s.x2, s.y2));
        m_Before = EntitiesOf(ModelSpaceId());
        m_Engine.reset(new CDivData);
        SelectAll(*m_Engine);
        FindOnWorker(*m_Engine);
        TakeWarnings();
        std::vector<Area> loops;
        for (const CQndClosedLoop& loop : m_Engine->m_Loops)
        {
            double perimeter = bg::perimeter(loop.m_Polygon);
            loops.push_back(
                Area{loop.m_Area, loop.m_BoxMin.distanceTo(loop.m_BoxMax) / 2, perimeter});
        }
        std::sort(loops.begin(), loops.end(), AreaLess);
        return loops;
    }

    // BUILD ALL after Search: the polylines' areas, ascending.
    std::vector<double> BuildAll()
    {
        CreateAllOnWorker(*m_Engine);
        TakeWarnings();
        std::vector<double> areas = SortedAreas(NewObjects(m_Before));
        return areas;
    }

    // Loops, and the polylines BUILD ALL makes of them, against the faces of
    // the reference arrangement that do not lie within the tolerance of one
    // point.
    void CompareWithArrangement(const Drawing& drawing, double tolerance)
    {
        SCOPED_TRACE(drawing.name);
        g_Settings->m_ToleranceMode = kToleranceCustom;
        g_Settings->m_CustomTolerance = tolerance;
        std::vector<Area> faces =
            ExactFaces(drawing.reference.empty() ? drawing.segments : drawing.reference);
        faces.erase(std::remove_if(faces.begin(), faces.end(),
                                   [&](const Area& f) { return f.halfDiagonal <= tolerance; }),
                    faces.end());
        const std::vector<Area> loops = Search(drawing.segments);
        ASSERT_EQ(faces.size(), loops.size())
            << "faces: " << Describe(faces) << "\nloops: " << Describe(loops);
        for (size_t i = 0; i < faces.size(); ++i)
            EXPECT_NEAR(faces[i].area, loops[i].area, 4 * tolerance * faces[i].perimeter)
                << "face " << i;
        const std::vector<double> built = BuildAll();
        ASSERT_EQ(faces.size(), built.size());
        for (size_t i = 0; i < faces.size(); ++i)
            EXPECT_NEAR(faces[i].area, built[i], 4 * tolerance * faces[i].perimeter)
                << "polyline " << i;
    }

    // With the automatic tolerance: each loop has a piece of a drawn segment
    // longer than the tolerance on its outline and is not within the
    // tolerance of one point.
    void CheckAutomatic(const Drawing& drawing)
    {
        SCOPED_TRACE(drawing.name);
        g_Settings->m_ToleranceMode = kToleranceAuto;
        Search(drawing.segments);
        const double tolerance = CFuzzData::m_MainFuzz;
        ASSERT_GT(tolerance, 0.0);
        // The loops lie on the work plane's XY image.
        std::vector<Segment> drawn;
        for (const Segment& s : drawing.segments)
        {
            AcGePoint3d a(s.x1, s.y1, 0.0), b(s.x2, s.y2, 0.0);
            TransformPointToXY(a);
            TransformPointToXY(b);
            drawn.push_back(Segment{a.x, a.y, b.x, b.y});
        }
        for (const CQndClosedLoop& loop : m_Engine->m_Loops)
        {
            EXPECT_GT(loop.m_BoxMin.distanceTo(loop.m_BoxMax) / 2, tolerance);
            const LoopRing& ring = loop.m_Polygon.outer();
            bool bounded = false;
            for (size_t i = 1; i < ring.size() && !bounded; ++i)
            {
                const AcGePoint2d a(bg::get<0>(ring[i - 1]), bg::get<1>(ring[i - 1]));
                const AcGePoint2d b(bg::get<0>(ring[i]), bg::get<1>(ring[i]));
                if (a.distanceTo(b) <= 0.1 * tolerance)
                    continue;
                const AcGePoint2d mid(0.5 * (a.x + b.x), 0.5 * (a.y + b.y));
                for (const Segment& s : drawn)
                    if (DistanceToSegment(mid.x, mid.y, s) <= tolerance * 0.1)
                        bounded = true;
            }
            EXPECT_TRUE(bounded) << "loop of area " << loop.m_Area << " at " << loop.m_BoxMin.x
                                 << ", " << loop.m_BoxMin.y;
        }
    }

    std::unique_ptr<CDivData> m_Engine;
    std::vector<AcDbObjectId> m_Before;
};

std::vector<Drawing> Drawings()
{
    std::vector<Drawing> drawings;
    for (unsigned seed = 1; seed <= 6; ++seed)
        drawings.push_back(RandomSegments(seed, 30));
    drawings.push_back(Rooms(4, 5, 3e-7));
    for (unsigned seed = 1; seed <= 3; ++seed)
        drawings.push_back(CrossingGrid(seed, 7));
    for (unsigned seed = 1; seed <= 3; ++seed)
        drawings.push_back(NearlyConcurrentLines(seed, 8 + 11 * seed, 1e-9));
    for (unsigned seed = 1; seed <= 2; ++seed)
        drawings.push_back(ThinQuadrilaterals(seed));
    for (unsigned seed = 1; seed <= 2; ++seed)
        drawings.push_back(NearlyCollinearChains(seed));
    return drawings;
}

TEST_F(ArrangementTest, CustomToleranceGivesTheFacesOfTheExactArrangement)
{
    for (const Drawing& drawing : Drawings())
        CompareWithArrangement(drawing, 1e-6);
}

TEST_F(ArrangementTest, AutomaticToleranceGivesOnlyAreasTheDrawingBounds)
{
    std::vector<Drawing> drawings = Drawings();
    drawings.push_back(Rooms(4, 5, 0.001));
    for (const Drawing& drawing : drawings)
        CheckAutomatic(drawing);
}

} // namespace
