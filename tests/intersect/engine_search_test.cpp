// Drawings of crossing, touching, overlapping and repeated curves through the
// engine's whole search (selection, work plane, tolerances, passes, walk):
// the loops it finds and their areas.
#include "../pipeline/pipeline_support.h"

#include "engine/closed_loop.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
class EngineSearchTest : public PipelineTest
{
protected:
    std::vector<double> SearchAreas()
    {
        m_Engine.reset(new CDivData);
        SelectAll(*m_Engine);
        EXPECT_EQ(kDivSelected, m_Engine->m_State);
        FindOnWorker(*m_Engine);
        std::vector<double> areas;
        for (const CQndClosedLoop& loop : m_Engine->m_Loops)
            areas.push_back(loop.m_Area);
        std::sort(areas.begin(), areas.end());
        return areas;
    }

    void TearDown() override
    {
        m_Engine.reset();
        PipelineTest::TearDown();
    }

    std::unique_ptr<CDivData> m_Engine;
};

const double kPiValue = 3.14159265358979323846;

void AppendCircle(double x, double y, double radius)
{
    Append(new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, radius));
}

void ExpectAreas(const std::vector<double>& actual, std::vector<double> expected, double relTol)
{
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], relTol * expected[i]) << "loop " << i;
}
} // namespace

TEST_F(EngineSearchTest, GridOfCrossingLines)
{
    const int n = 12;
    for (int i = 0; i < n; ++i)
    {
        Append(NewLine(i, -0.5, i, n - 0.5));
        Append(NewLine(-0.5, i, n - 0.5, i));
    }
    ExpectAreas(SearchAreas(), std::vector<double>((n - 1) * (n - 1), 1.0), 1e-9);
}

TEST_F(EngineSearchTest, ThreeCirclesOfAVennDiagram)
{
    AppendCircle(0, 0, 1);
    AppendCircle(1, 0, 1);
    AppendCircle(0.5, std::sqrt(0.75), 1);
    const double middle = (kPiValue - std::sqrt(3.0)) / 2;
    const double lens = 2 * kPiValue / 3 - std::sqrt(3.0) / 2;
    const double single = kPiValue - 2 * lens + middle;
    ExpectAreas(SearchAreas(),
                {middle, lens - middle, lens - middle, lens - middle, single, single, single},
                2e-3);
}

TEST_F(EngineSearchTest, FloorPlanWithOverlappingAndRepeatedWalls)
{
    Append(NewLine(0, 0, 10, 0));
    Append(NewLine(10, 0, 0, 0)); // the same wall drawn back
    Append(NewLine(10, 0, 10, 6));
    Append(NewLine(0, 6, 6, 6)); // the top wall in two overlapping pieces
    Append(NewLine(4, 6, 10, 6));
    Append(NewLine(0, 6, 0, 0));
    Append(NewLine(4, 0, 4, 6)); // an inner wall, twice
    Append(NewLine(4, 6, 4, 0));
    Append(NewLine(4, 3, 10, 3));
    AppendCircle(2, 3, 1); // a column inside the left room, and its copy
    AppendCircle(2, 3, 1);
    ExpectAreas(SearchAreas(), {24.0, 18.0, 18.0, kPiValue}, 1e-9);
}

TEST_F(EngineSearchTest, HatchingRowsAcrossARectangle)
{
    Append(NewPolyline(
        {AcGePoint2d(0, 0), AcGePoint2d(10, 0), AcGePoint2d(10, 5), AcGePoint2d(0, 5)}, true));
    for (int i = 1; i < 10; ++i)
        Append(NewLine(i, -1, i, 6));
    ExpectAreas(SearchAreas(), std::vector<double>(10, 5.0), 1e-9);
}

// Thousands of copies of one wall drawn on top of each other, half of them
// drawn back, and a great many zero-length lines at one corner: one triangle,
// as if each had been drawn once.
TEST_F(EngineSearchTest, StackedCopiesAndZeroLengthLinesGiveTheLoopsOfOneCopy)
{
    const int copies = 4000;
    for (int i = 0; i < copies; ++i)
        Append(i % 2 == 0 ? NewLine(0, 0, 100, 0) : NewLine(100, 0, 0, 0));
    Append(NewLine(100, 0, 50, 80));
    Append(NewLine(50, 80, 0, 0));
    for (int i = 0; i < 20000; ++i)
        Append(NewLine(50, 80, 50, 80));
    ExpectAreas(SearchAreas(), {4000.0}, 1e-9);
}

TEST_F(EngineSearchTest, StackedCopiesCrossedByOtherLinesAreCutAtEveryCrossing)
{
    // A square whose bottom side is drawn 500 times, crossed by a vertical
    // line: two rooms.
    for (int i = 0; i < 500; ++i)
        Append(NewLine(0, 0, 10, 0));
    Append(NewLine(10, 0, 10, 10));
    Append(NewLine(10, 10, 0, 10));
    Append(NewLine(0, 10, 0, 0));
    Append(NewLine(4, -2, 4, 12));
    ExpectAreas(SearchAreas(), {40.0, 60.0}, 1e-9);
}
