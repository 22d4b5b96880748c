// The graph stage on a real drawing: its lines and arcs, made into elements
// the way the search makes them (linked, tolerances from their lengths, links
// released), walked into loops.
#include "graph_support.h"

#include "dxf/dxf_drawing.h"
#include "geometry/intersection_stage.h"

#include <algorithm>
#include <memory>

namespace
{
class DrawingTest : public GraphTest
{
};

// Copies of the model space's lines and arcs, owned here.
class DrawingCurves
{
public:
    explicit DrawingCurves(const std::string& path)
    {
        std::unique_ptr<dxf::Drawing> drawing;
        try
        {
            drawing = dxf::Drawing::Open(path);
        }
        catch (const dxf::Error& e)
        {
            ADD_FAILURE() << path << ": " << e.message;
        }
        if (!drawing)
        {
            ADD_FAILURE() << path << " did not open";
            return;
        }
        AcDbBlockTable* table = nullptr;
        if (drawing->Database()->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
            return;
        AcDbBlockTableRecord* space = nullptr;
        if (table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForRead) == Acad::eOk)
        {
            AcDbBlockTableRecordIterator* it = nullptr;
            if (space->newIterator(it) == Acad::eOk)
            {
                for (; !it->done(); it->step())
                {
                    AcDbEntity* entity = nullptr;
                    if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk)
                        continue;
                    if (entity->isA() == AcDbLine::desc() || entity->isA() == AcDbArc::desc())
                        m_Curves.push_back(static_cast<AcRxObject*>(entity->clone()));
                    entity->close();
                }
                delete it;
            }
            space->close();
        }
        table->close();
    }
    ~DrawingCurves()
    {
        for (AcRxObject* curve : m_Curves)
            delete curve;
    }
    CurveList m_Curves;
};

// The area enclosed by the elements' curves under the even-odd rule, by
// scanlines over a dense polyline of each curve: independent of the graph.
double EvenOddArea(const ElementList& elements)
{
    std::vector<std::pair<AcGePoint2d, AcGePoint2d>> segments;
    double low = 1e300, high = -1e300;
    for (const CQndElement* element : elements)
    {
        AcGeInterval interval = element->GetInterval();
        const int n = 1000;
        AcGePoint2d previous = element->GetPointAtParam(interval.lowerBound());
        for (int i = 1; i <= n; ++i)
        {
            AcGePoint2d p = element->GetPointAtParam(
                interval.lowerBound() + (interval.upperBound() - interval.lowerBound()) * i / n);
            segments.push_back(std::make_pair(previous, p));
            low = std::min(low, p.y);
            high = std::max(high, p.y);
            previous = p;
        }
    }
    const int rows = 2000;
    const double step = (high - low) / rows;
    double area = 0.0;
    std::vector<double> crossings;
    for (int r = 0; r < rows; ++r)
    {
        const double y = low + (r + 0.5) * step;
        crossings.clear();
        for (const auto& s : segments)
            if ((s.first.y < y) != (s.second.y < y))
                crossings.push_back(s.first.x + (y - s.first.y) * (s.second.x - s.first.x) /
                                                    (s.second.y - s.first.y));
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2)
            area += (crossings[k + 1] - crossings[k]) * step;
    }
    return area;
}
} // namespace

TEST_F(DrawingTest, SelfCrossingLoopOfLinesAndArcsGivesTwoFaces)
{
    DrawingCurves curves(TOLVANE_CORPUS_DIR "/6_closed_loop_with_arcs.dxf");
    ASSERT_EQ(curves.m_Curves.size(), 11u);
    CFuzzData fuzz(curves.m_Curves);
    ASSERT_EQ(fuzz.m_Result, 100);
    Elements e;
    for (CurveList::iterator it = curves.m_Curves.begin(); it != curves.m_Curves.end(); ++it)
        e.Add(new CQndElement(it));
    SplitElementsAtIntersections(e.m_List);
    for (CQndElement* element : e.m_List)
        element->ReleaseSource();

    FaceWalk peel;
    HostOutput out = CaptureHostOutput([&] { peel = WalkFaces(e.m_List); });
    EXPECT_EQ(out.boxes, "");
    EXPECT_TRUE(peel.graphEmpty);
    // The outline crosses itself once: after the intersection split it
    // encloses two faces, each walked clockwise into a loop of positive area.
    ASSERT_EQ(peel.loops.size(), 2u);
    double total = 0.0;
    for (const CQndClosedLoop& loop : peel.loops)
    {
        EXPECT_GT(loop.m_Area, 0.0);
        total += loop.m_Area;
        EXPECT_TRUE(
            bg::within(BoostPoint(loop.m_InteriorPoint.x, loop.m_InteriorPoint.y), loop.m_Polygon));
    }
    const double expected = EvenOddArea(e.m_List);
    EXPECT_NEAR(total, expected, expected * 1e-3);
    // Every piece of the split outline lies on exactly one of the two loops.
    size_t steps = 0;
    for (const CQndClosedLoop& loop : peel.loops)
        steps += loop.m_Chain.size();
    EXPECT_EQ(steps, e.m_List.size());
}
