// The steps of the search before the intersections read and change the
// prepared curves on the workers when a selection is large: the elements they
// leave, and the curves they leave out, are the ones a single worker gives.
#include "engine_support.h"

#include "geometry/element.h"
#include "support/worker_count.h"

#include <limits>
#include <string>
#include <vector>

namespace
{
class SearchFrontTest : public EngineTest
{
};

// What a search left, as it is compared between worker counts.
struct SearchOutcome
{
    std::vector<std::wstring> warnings;
    std::vector<int32_t> ids;
    std::vector<int> types;
    std::vector<AcGePoint2d> ends;
    size_t loops = 0;
    std::vector<double> areas;
};

SearchOutcome SearchOn(int workers)
{
    WorkerCount count(workers);
    TakeWarnings();
    CDivData engine;
    Answer({L"ALL", L""});
    engine.SelectObjects();
    // Ids from the same start, so that both runs can be compared id by id.
    g_ElementCounter = 0;
    engine.FindBoundaries();
    SearchOutcome outcome;
    outcome.warnings = TakeWarnings();
    for (const CQndElement* element : engine.m_Elements)
    {
        outcome.ids.push_back(element->m_Id);
        outcome.types.push_back(element->m_Type);
        outcome.ends.push_back(element->GetStartPoint());
        outcome.ends.push_back(element->GetEndPoint());
    }
    outcome.loops = engine.m_Loops.size();
    for (const CQndClosedLoop& loop : engine.m_Loops)
        outcome.areas.push_back(loop.m_Area);
    return outcome;
}
// Two searches left the same elements, messages and loops.
void ExpectAlike(const SearchOutcome& one, const SearchOutcome& four)
{
    EXPECT_EQ(one.warnings, four.warnings);
    EXPECT_EQ(one.ids, four.ids);
    EXPECT_EQ(one.types, four.types);
    ASSERT_EQ(one.ends.size(), four.ends.size());
    for (size_t i = 0; i < one.ends.size(); ++i)
        ASSERT_TRUE(one.ends[i].x == four.ends[i].x && one.ends[i].y == four.ends[i].y)
            << "end " << i;
    EXPECT_EQ(one.loops, four.loops);
    EXPECT_EQ(one.areas, four.areas);
}

// The search on one worker and on four leaves the same elements, messages
// and loops; at least `loops` of them.
void ExpectOneAndFourAlike(size_t loops)
{
    const SearchOutcome one = SearchOn(1);
    EXPECT_GE(one.loops, loops);
    ExpectAlike(one, SearchOn(4));
}

// Rows of squares of side 2, 3 apart, from the origin along the plane of
// the axes u and v.
void AppendSquares(int rows, int columns, const AcGeVector3d& u, const AcGeVector3d& v)
{
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const AcGePoint3d corner = AcGePoint3d::kOrigin + u * (column * 3.0) + v * (row * 3.0);
            const AcGePoint3d points[] = {corner, corner + u * 2.0, corner + u * 2.0 + v * 2.0,
                                          corner + v * 2.0};
            for (int i = 0; i < 4; ++i)
                Append(new AcDbLine(points[i], points[(i + 1) % 4]));
        }
}
} // namespace

// Without a spline the lines are probed for the work plane while their range
// is checked, every curve is on the plane the vote's first round finds, and
// the curves are turned and mapped into XY in one pass.
TEST_F(SearchFrontTest, OnePlaneWithoutSplinesGivesTheSameOnAnyWorkers)
{
    AppendSquares(70, 70, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis);
    Append(new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 0.5));
    Append(new AcDbArc(AcGePoint3d(4, 1, 0), 0.7, 0.0, kPi));
    // A circle whose normal points down: turned to the plane's.
    Append(new AcDbCircle(AcGePoint3d(7, 1, 0), -AcGeVector3d::kZAxis, 0.5));
    Append(NewLine(3e100, 0, 3e100, 1));
    ExpectOneAndFourAlike(70 * 70);
}

// Most squares lie on a tilted plane and some in XY, a plane the vote takes
// in a round of its own: the vote runs its first round on the workers, and
// the squares in XY are projected onto the tilted plane.
TEST_F(SearchFrontTest, CurvesOffTheWorkPlaneGiveTheSameOnAnyWorkers)
{
    const AcGeVector3d tilted = AcGeVector3d(0, 1, 1).normal();
    AppendSquares(70, 70, AcGeVector3d::kXAxis, tilted);
    AppendSquares(3, 3, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis);
    ExpectOneAndFourAlike(70 * 70);
}

// More curves than one worker takes on its own: rows of squares whose lines
// are handed to the workers, among arcs and circles, and splines and ellipses
// whose elements are made on the search's own thread, a line off the plane of
// the rest, and two lines out of range, one too large and one too small.
TEST_F(SearchFrontTest, ManyWorkersLeaveTheElementsAndMessagesOfOne)
{
    const int rows = 65;
    const int columns = 65;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const double x = column * 3.0;
            const double y = row * 3.0;
            Append(NewLine(x, y, x + 2, y));
            Append(NewLine(x + 2, y, x + 2, y + 2));
            Append(NewLine(x + 2, y + 2, x, y + 2));
            Append(NewLine(x, y + 2, x, y));
            if ((row * columns + column) % 97 == 0)
                Append(new AcDbCircle(AcGePoint3d(x + 1, y + 1, 0), AcGeVector3d::kZAxis, 0.5));
            if ((row * columns + column) % 89 == 0)
                Append(new AcDbArc(AcGePoint3d(x + 1, y + 1, 0), 0.7, 0.0, kPi));
            if ((row * columns + column) % 1000 == 500)
            {
                AcGePoint3dArray fit;
                fit.append(AcGePoint3d(x + 0.2, y + 0.5, 0));
                fit.append(AcGePoint3d(x + 0.8, y + 1.5, 0));
                fit.append(AcGePoint3d(x + 1.4, y + 0.5, 0));
                fit.append(AcGePoint3d(x + 1.8, y + 1.5, 0));
                Append(new AcDbSpline(fit));
                Append(new AcDbEllipse(AcGePoint3d(x + 1, y + 1, 0), AcGeVector3d::kZAxis,
                                       AcGeVector3d(0.6, 0, 0), 0.5));
            }
        }
    Append(NewLine(0, -5, 3, 10, -5, 3));
    Append(NewLine(3e100, 0, 3e100, 1));
    Append(NewLine(0, -7, 1e-101, -7));

    const SearchOutcome one = SearchOn(1);
    ASSERT_EQ(1u, one.warnings.size());
    EXPECT_NE(std::wstring::npos, one.warnings[0].find(L"Error 102-7: 2 curve(s)"));
    // Every square is a loop.
    EXPECT_GE(one.loops, size_t(rows * columns));
    ASSERT_GT(one.ids.size(), size_t(4 * rows * columns));

    ExpectAlike(one, SearchOn(4));
}

// Lines are checked for range from their end points directly; each row is a
// line at one edge of the range rules, and whether it is left out.
TEST_F(SearchFrontTest, LinesAtTheEdgesOfTheRangeAreLeftOutAsAnyCurveWouldBe)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row
    {
        const char* name;
        AcGePoint3d start, end;
        bool leftOut;
    };
    const Row rows[] = {
        {"beyond the limit", {3e100, 0, 0}, {3e100, 1, 0}, true},
        {"from one limit to the other", {-1e100, 3, 0}, {1e100, 3, 0}, true},
        {"too small an extent", {0, -7, 0}, {1e-101, -7, 0}, true},
        {"too short, along z only", {0, -9, 0}, {0, -9, 1e-101}, true},
        {"not a number", {nan, 0, 0}, {1, 0, 0}, true},
        {"infinite", {0, 0, 0}, {inf, 0, 0}, true},
        {"of no length", {5, 5, 0}, {5, 5, 0}, false},
        {"far out but in range", {5e99, 0, 0}, {5e99, 1, 0}, false},
        {"ordinary", {1, 1, 0}, {2, 2, 0}, false},
    };
    int leftOut = 0;
    for (const Row& row : rows)
    {
        Append(new AcDbLine(row.start, row.end));
        leftOut += row.leftOut ? 1 : 0;
    }
    const SearchOutcome one = SearchOn(1);
    const std::wstring expected = L"Error 102-7: " + std::to_wstring(leftOut) + L" curve(s)";
    bool found = false;
    for (const std::wstring& warning : one.warnings)
        found = found || warning.find(expected) != std::wstring::npos;
    std::string texts;
    for (const std::wstring& warning : one.warnings)
        texts += " [" + std::string(warning.begin(), warning.end()) + "]";
    EXPECT_TRUE(found) << texts;
}
