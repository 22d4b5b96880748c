// The intersection stage on small element lists: crossings, touches, near
// misses within m_MainFuzz (0.01 here), merged crossings, point elements and
// cancellation.
#include "intersect_support.h"

#include "geometry/element_passes.h"
#include "geometry/intersection_stage.h"
#include "geometry/segment_trees.h"
#include "services/result_codes.h"
#include "support/worker_count.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
class IntersectionStageTest : public IntersectTest
{
};

const double kMain = 0.01;

// Number of pieces whose ends lie within tol of p.
int EndsNear(const ElementList& elements, const AcGePoint2d& p, double tol)
{
    int count = 0;
    std::deque<AcGePoint2d> ends;
    for (const CQndElement* element : elements)
    {
        element->GetEndPoints(ends);
        for (const AcGePoint2d& end : ends)
            if (end.distanceTo(p) <= tol)
                ++count;
    }
    return count;
}

// No two pieces cross or touch away from their ends.
void ExpectPiecesMeetOnlyAtEnds(const ElementList& elements)
{
    for (ElementList::const_iterator a = elements.begin(); a != elements.end(); ++a)
        for (ElementList::const_iterator b = std::next(a); b != elements.end(); ++b)
        {
            if ((*a)->m_Type == kPoint || (*b)->m_Type == kPoint)
                continue;
            std::list<double> mine;
            std::list<double> theirs;
            if (!(*a)->IntersectWith(**b, mine, theirs))
                continue;
            std::list<double>::const_iterator pb = theirs.begin();
            for (std::list<double>::const_iterator pa = mine.begin(); pa != mine.end(); ++pa, ++pb)
                EXPECT_FALSE((*a)->IsParamInside(*pa) && (*b)->IsParamInside(*pb))
                    << "pieces cross inside:\n"
                    << Describe(elements);
        }
}

// Enough of everything the stage meets for every phase to run in many
// chunks: random segments crossing one another, a polyline whose segments
// meet end to end, stems ending within main of a line, stacked copies,
// nearly concurrent crossings, arcs, circles and point elements.
// With an offset, the drawing is moved by (dx, dy).
void AddBusyDrawing(Elements& e, double dx = 0.0, double dy = 0.0)
{
    std::mt19937 random(20);
    std::uniform_real_distribution<double> position(0.0, 100.0);
    std::uniform_real_distribution<double> offset(-6.0, 6.0);
    for (int i = 0; i < 700; ++i)
    {
        const double x = position(random);
        const double y = position(random);
        e.Line(dx + x, dy + y, dx + x + offset(random), dy + y + offset(random));
    }
    for (int i = 0; i < 60; ++i)
        e.Line(dx + i, dy + 50 + (i % 2), dx + i + 1, dy + 50 + ((i + 1) % 2));
    for (int i = 0; i < 40; ++i)
        e.Line(dx + 2.5 * i + 0.25, dy + 20, dx + 2.5 * i + 0.25, dy + 30 - 0.4 * kMain);
    e.Line(dx, dy + 30, dx + 100, dy + 30);
    for (int i = 0; i < 30; ++i)
        if (i % 2 == 0)
            e.Line(dx + 10, dy + 70, dx + 60, dy + 75);
        else
            e.Line(dx + 60, dy + 75, dx + 10, dy + 70);
    for (int i = 0; i < 20; ++i)
    {
        const double x = dx + 5.0 * i + 2;
        e.Line(x - 1, dy + 90, x + 1, dy + 92);
        e.Line(x - 1, dy + 92, x + 1, dy + 90);
        e.Line(x + 0.3 * kMain, dy + 89, x + 0.3 * kMain, dy + 93);
    }
    for (int i = 0; i < 15; ++i)
    {
        e.Circle(AcGePoint2d(dx + position(random), dy + position(random)), 1.0 + i % 4);
        e.ArcOf(AcGePoint2d(dx + position(random), dy + position(random)), 2.0 + i % 3, 0.3, 2.5);
        e.Point(dx + position(random), dy + position(random));
    }
}

// The pieces of a list, their ids counted from base, bit for bit.
std::vector<std::string> PieceRecords(const ElementList& elements, int32_t base)
{
    std::vector<std::string> records;
    for (const CQndElement* element : elements)
    {
        AcGePoint2d ends[2];
        int count = 0;
        element->GetEndPoints(ends, count);
        std::string record =
            std::to_string(element->m_Type) + " " + std::to_string(element->m_Id - base);
        for (int i = 0; i < count; ++i)
        {
            char bits[2 * sizeof(double)];
            std::memcpy(bits, &ends[i].x, sizeof(double));
            std::memcpy(bits + sizeof(double), &ends[i].y, sizeof(double));
            record.append(bits, sizeof(bits));
        }
        records.push_back(record);
    }
    return records;
}
} // namespace

TEST_F(IntersectionStageTest, PiecesAreTheSameOnAnyNumberOfWorkers)
{
    std::vector<std::string> single;
    size_t drawn = 0;
    for (int workers : {1, 2, 3, 8})
    {
        SCOPED_TRACE(workers);
        WorkerCount count(workers);
        Elements e;
        AddBusyDrawing(e);
        drawn = e.m_List.size();
        const int32_t base = g_ElementCounter;
        ASSERT_EQ(SplitElementsAtIntersections(e.m_List), kResultOk);
        const std::vector<std::string> records = PieceRecords(e.m_List, base);
        if (workers == 1)
        {
            single = records;
            // Cut at well over a thousand places.
            ASSERT_GT(records.size(), drawn + 1000);
            ExpectPiecesMeetOnlyAtEnds(e.m_List);
        }
        else
            EXPECT_TRUE(records == single) << "pieces differ from one worker's";
    }
}

// The pieces follow the unsplit elements in the order of the elements they
// come from, numbered as one thread splitting one element after another
// numbers them: ascending along the list, the counter left at the last one,
// arcs (split on the calling thread) and lines (on the workers) alike.
// Tiles of the busy drawing, overlapping by a fifth, with a long stack of
// copies across them all: enough segments, pieces and parameters for every
// sort and every hand-on of the stage to be shared out over its workers, and
// runs of copies that cross the workers' chunk borders.
TEST_F(IntersectionStageTest, LargeDrawingGivesTheSamePiecesOnAnyNumberOfWorkers)
{
    std::vector<std::string> single;
    for (int workers : {1, 3, 8})
    {
        SCOPED_TRACE(workers);
        WorkerCount count(workers);
        Elements e;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 5; ++j)
                AddBusyDrawing(e, 80.0 * i, 80.0 * j);
        for (int k = 0; k < 300; ++k)
            if (k % 5 == 0)
                e.Line(330, 3.7, -10, 3.7);
            else
                e.Line(-10, 3.7, 330, 3.7);
        const size_t drawn = e.m_List.size();
        const int32_t base = g_ElementCounter;
        ASSERT_EQ(SplitElementsAtIntersections(e.m_List), kResultOk);
        const std::vector<std::string> records = PieceRecords(e.m_List, base);
        if (workers == 1)
        {
            single = records;
            ASSERT_GT(records.size(), drawn + 20000);
        }
        else
            EXPECT_TRUE(records == single) << "pieces differ from one worker's";
    }
}

TEST_F(IntersectionStageTest, PiecesAreNumberedInTheirOrder)
{
    for (int workers : {1, 3})
    {
        SCOPED_TRACE(workers);
        WorkerCount count(workers);
        Elements e;
        AddBusyDrawing(e);
        const int32_t base = g_ElementCounter;
        ASSERT_EQ(IntersectElements(e.m_List), kResultOk);
        int32_t last = base;
        int arcs = 0;
        size_t made = 0;
        for (const CQndElement* element : e.m_List)
        {
            if (element->m_Id <= base)
            {
                EXPECT_TRUE(made == 0 || element->m_Type == kPoint)
                    << "an unsplit curve after the pieces";
                continue;
            }
            ++made;
            arcs += element->m_Type == kArc ? 1 : 0;
            EXPECT_GT(element->m_Id, last);
            last = element->m_Id;
        }
        EXPECT_GT(made, 1000u);
        EXPECT_GT(arcs, 20);
        EXPECT_EQ(g_ElementCounter, last);
    }
}

TEST_F(IntersectionStageTest, CancelOnAWorkerThreadLosesNothing)
{
    WorkerCount count(4);
    Elements e;
    AddBusyDrawing(e);
    std::vector<int32_t> curves;
    for (const CQndElement* element : e.m_List)
        if (element->m_Type != kPoint)
            curves.push_back(element->m_Id);
    // The calling thread's own polls never reach the interval: the cancel
    // comes from a poll of a chunk on some worker.
    m_Context->m_StepCounter = -1000000000;
    g_AbortRequested = true;
    int code = 0;
    try
    {
        IntersectElements(e.m_List);
    }
    catch (int thrown)
    {
        code = thrown;
    }
    g_AbortRequested = false;
    m_Context->m_StepCounter = 0;
    EXPECT_EQ(code, kCancelCode);
    // The stage sorts the list by box area before its phases.
    std::vector<int32_t> left;
    for (const CQndElement* element : e.m_List)
        left.push_back(element->m_Id);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, curves) << "the curves stay as they were, unsplit; the points go";
}

TEST_F(IntersectionStageTest, EmptyListAndPointsOnly)
{
    ElementList empty;
    EXPECT_EQ(IntersectElements(empty), kResultOk);
    EXPECT_EQ(SplitElementsAtIntersections(empty), kResultOk);
    EXPECT_TRUE(empty.empty());

    Elements e;
    CQndElement* a = e.Point(0, 0);
    CQndElement* b = e.Point(5, 5);
    EXPECT_EQ(IntersectElements(e.m_List), kResultOk);
    EXPECT_EQ(std::vector<CQndElement*>(e.m_List.begin(), e.m_List.end()),
              (std::vector<CQndElement*>{a, b}));
}

TEST_F(IntersectionStageTest, SmallDrawingsGiveTheirPieces)
{
    struct Case
    {
        const char* name;
        std::function<void(Elements&)> build;
        size_t pieces;
        AcGePoint2d node; // a point where pieces must meet
        int endsAtNode;
        int points = 0; // tails within main of a crossing collapse to points
    };
    const std::vector<Case> cases = {
        {"two crossing lines", [](Elements& e) { e.Line(-1, 0, 1, 0), e.Line(0, -1, 0, 1); }, 4,
         AcGePoint2d(0, 0), 4},
        {"lines meeting end to end", [](Elements& e) { e.Line(-1, 0, 0, 0), e.Line(0, 0, 0, 1); },
         2, AcGePoint2d(0, 0), 2},
        {"T-junction touching", [](Elements& e) { e.Line(-1, 0, 1, 0), e.Line(0.3, 0, 0.3, 1); }, 3,
         AcGePoint2d(0.3, 0), 3},
        {"T-junction short of the bar",
         [](Elements& e) { e.Line(-1, 0, 1, 0), e.Line(0.3, 0.5 * kMain, 0.3, 1); }, 3,
         AcGePoint2d(0.3, 0), 2},
        {"T-junction past the bar",
         [](Elements& e) { e.Line(-1, 0, 1, 0), e.Line(0.3, -0.5 * kMain, 0.3, 1); }, 5,
         AcGePoint2d(0.3, 0), 4, 2},
        {"stem ending farther than main",
         [](Elements& e) { e.Line(-1, 0, 1, 0), e.Line(0.3, 1.5 * kMain, 0.3, 1); }, 2,
         AcGePoint2d(0.3, 0), 0},
        {"three lines through one point",
         [](Elements& e)
         {
             e.Line(-1, 0, 1, 0);
             e.Line(-0.5, -std::sqrt(0.75), 0.5, std::sqrt(0.75));
             e.Line(0.5, -std::sqrt(0.75), -0.5, std::sqrt(0.75));
         },
         6, AcGePoint2d(0, 0), 6},
        {"line crossing a circle twice",
         [](Elements& e) { e.Circle(AcGePoint2d(0, 0), 1), e.Line(-2, 0, 2, 0); }, 5,
         AcGePoint2d(1, 0), 4},
        {"arc tangent to a line",
         [](Elements& e) { e.ArcOf(AcGePoint2d(0, 0), 1, 0, kPi), e.Line(-2, 1, 2, 1); }, 4,
         AcGePoint2d(0, 1), 4},
    };
    for (const Case& c : cases)
    {
        Elements e;
        c.build(e);
        const double length = TotalLength(e.m_List);
        EXPECT_EQ(SplitElementsAtIntersections(e.m_List), kResultOk);
        EXPECT_EQ(e.m_List.size(), c.pieces) << c.name << "\n" << Describe(e.m_List);
        EXPECT_EQ(EndsNear(e.m_List, c.node, CFuzzData::m_ElementalFuzz), c.endsAtNode)
            << c.name << "\n"
            << Describe(e.m_List);
        EXPECT_EQ(CountType(e.m_List, kPoint), c.points) << c.name;
        // A short stem is not extended and no piece is lost.
        if (c.points == 0)
            EXPECT_NEAR(TotalLength(e.m_List), length, 1e-6) << c.name;
        for (const CQndElement* piece : e.m_List)
            EXPECT_TRUE(piece->m_SplitParams.empty());
        ExpectPiecesMeetOnlyAtEnds(e.m_List);
    }
}

TEST_F(IntersectionStageTest, SplineCrossingAnEllipseIsCutAtBothCrossings)
{
    Elements e;
    CQndElement* ellipse = e.Ellipse(AcGePoint2d(0, 0), 3, 1);
    CQndElement* spline = e.Spline(
        {AcGePoint2d(-1, -3), AcGePoint2d(-0.5, 0), AcGePoint2d(0.5, 0), AcGePoint2d(1, 3)});
    AcGeCurveCurveInt2d crossings(*ellipse->m_Curve, *spline->m_Curve);
    ASSERT_EQ(crossings.numIntPoints(), 2);
    const AcGePoint2d first = crossings.intPoint(0);
    const AcGePoint2d second = crossings.intPoint(1);
    const double ellipseLength = ellipse->m_Length;
    const double splineLength = spline->m_Length;

    SplitElementsAtIntersections(e.m_List);
    // Two ellipse pieces and three spline pieces meet at each crossing; the
    // extreme-point split may cut the open pieces once more.
    EXPECT_EQ(EndsNear(e.m_List, first, 1e-7), 4) << Describe(e.m_List);
    EXPECT_EQ(EndsNear(e.m_List, second, 1e-7), 4) << Describe(e.m_List);
    double ellipsePieces = 0.0;
    double splinePieces = 0.0;
    for (const CQndElement* piece : e.m_List)
    {
        EXPECT_FALSE(piece->IsClosed());
        (piece->m_Type == kEllipse ? ellipsePieces : splinePieces) += piece->m_Length;
    }
    EXPECT_NEAR(ellipsePieces, ellipseLength, 1e-6);
    EXPECT_NEAR(splinePieces, splineLength, 1e-6);
    ExpectPiecesMeetOnlyAtEnds(e.m_List);
}

TEST_F(IntersectionStageTest, ClosedCurveGrazingALineCutsItAtTheClosestPoint)
{
    // A binary fraction, so that "exactly main" is exact.
    const double main = 1.0 / 128.0;
    UseMainTolerance(main);
    struct Case
    {
        double gap;
        int linePieces;
    };
    for (const Case& c : {Case{0.5 * main, 2}, Case{main, 2}, Case{2 * main, 1}})
    {
        Elements e;
        e.Circle(AcGePoint2d(0, 0), 1);
        e.Line(-2, 1 + c.gap, 2, 1 + c.gap);
        IntersectElements(e.m_List);
        EXPECT_EQ(CountType(e.m_List, kLine), c.linePieces) << c.gap;
        // A circle with one parameter cannot be split; it stays whole.
        EXPECT_EQ(CountType(e.m_List, kCircle), 1) << c.gap;
        if (c.linePieces == 2)
            EXPECT_TRUE(HasEndNear(e.m_List, AcGePoint2d(0, 1 + c.gap), 1e-9));
    }
    // An end at exactly main from a curve does not cut it; just inside does.
    for (const Case& c : {Case{main, 1}, Case{main * 0.75, 2}})
    {
        Elements e;
        e.Line(-1, 0, 1, 0);
        e.Line(0.25, c.gap, 0.25, 1);
        IntersectElements(e.m_List);
        EXPECT_EQ(CountType(e.m_List, kLine), c.linePieces + 1) << c.gap;
    }
}

TEST_F(IntersectionStageTest, ThirdElementNearACrossingIsCutThere)
{
    Elements e;
    e.Line(-1, 0, 1, 0);
    e.Line(0, -1, 0, 1);
    // Crosses neither line; its middle passes 0.007 from their crossing.
    CQndElement* third = e.Line(0.009, 0.001, 0.001, 0.009);
    const int32_t thirdId = third->m_Id;
    IntersectElements(e.m_List);
    for (const CQndElement* piece : e.m_List)
        EXPECT_NE(piece->m_Id, thirdId);
    EXPECT_TRUE(HasEndNear(e.m_List, AcGePoint2d(0.005, 0.005), 1e-9)) << Describe(e.m_List);
}

TEST_F(IntersectionStageTest, NearlyConcurrentCrossingsMergeIntoOneRecord)
{
    // Three crossings within m_ElementalFuzz of each other become one record
    // holding all three elements; distinct crossings stay apart.
    Elements e;
    CQndElement* a = e.Line(0, 0, 1, 0);
    CQndElement* b = e.Line(0, 1, 1, 1);
    std::vector<GridPoint> records;
    auto record = [&](const AcGePoint2d& p, CQndElement* x, CQndElement* y)
    {
        ElementSet members;
        for (ElementList::iterator it = e.m_List.begin(); it != e.m_List.end(); ++it)
            if (*it == x || *it == y)
                members.insert(it);
        records.push_back(GridPoint{p, boost::any(members)});
    };
    const double tiny = CFuzzData::m_ElementalFuzz * 0.3;
    record(AcGePoint2d(5, 5), a, b);
    record(AcGePoint2d(5 + tiny, 5), a, b);
    record(AcGePoint2d(5, 5 + tiny), b, b);
    record(AcGePoint2d(7, 7), a, b);
    EXPECT_EQ(MergeNearIntersectionPoints(records), kResultOk);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(boost::any_cast<ElementSet>(records[0].m_Payload).size(), 2u);
    EXPECT_TRUE(records[1].m_Payload.empty());
    EXPECT_TRUE(records[2].m_Payload.empty());
    EXPECT_FALSE(records[3].m_Payload.empty());
    // Back in world coordinates.
    EXPECT_NEAR(records[0].m_Point.x, 5.0, 1e-12);
    EXPECT_NEAR(records[3].m_Point.y, 7.0, 1e-12);
}

TEST_F(IntersectionStageTest, PointElementsCutCurvesAndComeBackAtTheEnd)
{
    Elements e;
    CQndElement* point = e.Point(0.5, 0.5 * kMain);
    e.Line(0, 0, 1, 0);
    CQndElement* far = e.Point(3, 3);
    IntersectElements(e.m_List);
    ASSERT_EQ(e.m_List.size(), 4u);
    EXPECT_EQ(*std::prev(e.m_List.end(), 2), point);
    EXPECT_EQ(e.m_List.back(), far);
    EXPECT_TRUE(HasEndNear(e.m_List, AcGePoint2d(0.5, 0), 1e-9));
}

TEST_F(IntersectionStageTest, TinyElementsCollapseAndPointsOnEndsGo)
{
    Elements e;
    e.Line(0, 0, 1, 0);
    e.Line(1, 0, 1 + 5e-6, 0);                // tiny, at the line's end: gone
    e.Line(5, 5, 5.009, 5);                   // short: its three points stay
    e.Circle(AcGePoint2d(8, 8), 0.5 * kMain); // small circle: four quarter points
    SplitElementsAtIntersections(e.m_List);
    EXPECT_EQ(CountType(e.m_List, kLine), 1) << Describe(e.m_List);
    EXPECT_EQ(CountType(e.m_List, kCircle), 0);
    EXPECT_EQ(CountType(e.m_List, kPoint), 3 + 4) << Describe(e.m_List);
    EXPECT_EQ(e.m_List.front()->m_Type, kLine);
}

TEST_F(IntersectionStageTest, CancelLosesNoPointElementAndReachesTheCaller)
{
    for (int pollsBeforeCancel : {0, 2, 3, 4, 5})
    {
        Elements e;
        e.Line(-1, 0, 1, 0);
        e.Line(0, -1, 0, 1);
        e.Point(0.5, 0.001);
        // Polls: one per element while the points are taken out (3), then one
        // per point element, one per tree, one per crossing record.
        g_AbortRequested = true;
        m_Context->m_StepCounter = kCancelPollInterval - 1 - pollsBeforeCancel;
        int code = 0;
        try
        {
            IntersectElements(e.m_List);
        }
        catch (int thrown)
        {
            code = thrown;
        }
        EXPECT_EQ(code, kCancelCode) << pollsBeforeCancel;
        // Not yet taken out, or taken and destroyed: never both, never lost.
        EXPECT_EQ(CountType(e.m_List, kPoint), pollsBeforeCancel < 2 ? 1 : 0) << pollsBeforeCancel;
        EXPECT_EQ(CountType(e.m_List, kLine), 2) << pollsBeforeCancel;
        g_AbortRequested = false;
    }
    Elements e;
    e.Line(-1, 0, 1, 0);
    g_AbortRequested = true;
    m_Context->m_StepCounter = kCancelPollInterval - 1;
    EXPECT_THROW(SplitElementsAtIntersections(e.m_List), int);
}

// A line far longer than the spacing of the others: the search indexes it in
// many short pieces, and every crossing, every end coming within main of it
// and every point element on it must still find it, also where a crossing or
// an end falls on the border between two of its pieces.
TEST_F(IntersectionStageTest, LongLineAmongShortOnesIsCutEverywhere)
{
    Elements e;
    e.Line(0, 0, 1000, 0);
    // Crossings at every integer x from 1 to 999 but the multiples of 7,
    // where instead a segment ends just below the line, within main.
    int crossings = 0;
    int ends = 0;
    for (int x = 1; x < 1000; ++x)
    {
        if (x % 7 == 0)
        {
            e.Line(x + 0.5, -2, x + 0.5, -0.4 * kMain);
            ++ends;
        }
        else
        {
            e.Line(x, -1, x, 1);
            ++crossings;
        }
    }
    e.Point(999.75, 0.3 * kMain);
    ASSERT_EQ(SplitElementsAtIntersections(e.m_List), kResultOk);

    int longPieces = 0;
    double longLength = 0.0;
    for (const CQndElement* element : e.m_List)
        if (element->m_Type == kLine &&
            std::fabs(element->m_BoxMax.y - element->m_BoxMin.y) < kMain)
        {
            ++longPieces;
            longLength += element->m_Length;
        }
    // Cut at each crossing, at each end near it and at the point element.
    EXPECT_EQ(longPieces, crossings + ends + 2);
    EXPECT_NEAR(longLength, 1000.0, 1e-6);
    // Each crossing line is cut in two; the lines ending near it are not cut.
    EXPECT_EQ(CountType(e.m_List, kLine), longPieces + 2 * crossings + ends);
}

// Exact copies of one line, some drawn back, alone and with other lines
// crossing them or ending on them: every copy is cut where a single line
// would be, and every copy is remade as its pieces like a line that meets
// another end to end.
TEST_F(IntersectionStageTest, StackedCopiesAreCutLikeOneLine)
{
    typedef std::vector<std::pair<double, double>> Spans;
    struct Case
    {
        const char* name;
        std::function<void(Elements&)> others;
        Spans spans; // the x extents of the pieces of each copy
        int otherPieces;
    };
    const int copies = 40;
    const Case cases[] = {
        {"alone", [](Elements&) {}, {{0, 10}}, 0},
        {"crossed", [](Elements& e) { e.Line(3, -1, 3, 1); }, {{0, 3}, {3, 10}}, 2},
        {"crossed twice",
         [](Elements& e)
         {
             e.Line(3, -1, 3, 1);
             e.Line(7, 1, 7, -1);
         },
         {{0, 3}, {3, 7}, {7, 10}},
         4},
        {"stem ending near it",
         [](Elements& e) { e.Line(5, 2, 5, 0.5 * kMain); },
         {{0, 5}, {5, 10}},
         1},
        {"continued end to end", [](Elements& e) { e.Line(10, 0, 12, 0); }, {{0, 10}}, 1},
        // Stacks are told apart: the copies of another stack crossing this
        // one are each cut, and cut every copy of this one.
        {"crossed by another stack",
         [](Elements& e)
         {
             for (int i = 0; i < 25; ++i)
                 if (i % 4 == 0)
                     e.Line(3, 1, 3, -1);
                 else
                     e.Line(3, -1, 3, 1);
         },
         {{0, 3}, {3, 10}},
         50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Elements e;
        for (int i = 0; i < copies; ++i)
            if (i % 3 == 0)
                e.Line(10, 0, 0, 0);
            else
                e.Line(0, 0, 10, 0);
        c.others(e);
        const int32_t lastBefore = e.MaxId();
        ASSERT_EQ(IntersectElements(e.m_List), kResultOk);

        std::map<std::pair<double, double>, int> found;
        size_t onStack = 0;
        for (const CQndElement* element : e.m_List)
        {
            if (element->m_BoxMax.y != 0.0 || element->m_BoxMin.y != 0.0 ||
                element->m_BoxMax.x > 10.0)
                continue;
            ++onStack;
            EXPECT_GT(element->m_Id, lastBefore) << "not remade:\n" << Describe(e.m_List);
            ++found[std::make_pair(std::round(element->m_BoxMin.x * 1e6) / 1e6,
                                   std::round(element->m_BoxMax.x * 1e6) / 1e6)];
        }
        std::map<std::pair<double, double>, int> expected;
        for (const auto& span : c.spans)
            expected[span] = copies;
        EXPECT_EQ(found, expected) << Describe(e.m_List);
        EXPECT_EQ(e.m_List.size(), onStack + static_cast<size_t>(c.otherPieces));
    }
}

namespace
{
struct PlainSegment
{
    double x1, y1, x2, y2;
};

double Cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// Where s and t cross, as parameters along each, when they do.
bool PlainCrossing(const PlainSegment& s, const PlainSegment& t, double& u, double& v)
{
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, ex = t.x2 - t.x1, ey = t.y2 - t.y1;
    const double d = Cross(dx, dy, ex, ey);
    if (d == 0.0)
        return false;
    u = Cross(t.x1 - s.x1, t.y1 - s.y1, ex, ey) / d;
    v = Cross(t.x1 - s.x1, t.y1 - s.y1, dx, dy) / d;
    return u > 0.0 && u < 1.0 && v > 0.0 && v < 1.0;
}

double DistanceToSegment(double px, double py, const PlainSegment& s)
{
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    double t = ((px - s.x1) * dx + (py - s.y1) * dy) / (dx * dx + dy * dy);
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(s.x1 + t * dx - px, s.y1 + t * dy - py);
}

// Whether t keeps well clear of every tolerance question with s: no end of
// either near the other, no crossing near an end, no near-parallel overlap.
bool WellApart(const PlainSegment& s, const PlainSegment& t, double clearance)
{
    if (DistanceToSegment(t.x1, t.y1, s) < clearance ||
        DistanceToSegment(t.x2, t.y2, s) < clearance ||
        DistanceToSegment(s.x1, s.y1, t) < clearance ||
        DistanceToSegment(s.x2, s.y2, t) < clearance)
        return false;
    double u = 0.0, v = 0.0;
    if (!PlainCrossing(s, t, u, v))
        return true;
    const double ls = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
    const double lt = std::hypot(t.x2 - t.x1, t.y2 - t.y1);
    return std::min(u, 1.0 - u) * ls > clearance && std::min(v, 1.0 - v) * lt > clearance;
}
} // namespace

// Dense and sparse parts far apart, at very different scales, with long lines
// from one to the other: the spatial search must hand every crossing pair to
// the pair test wherever the segments lie. The segments keep clear of every
// near miss, so each crossing cuts both of its segments once.
TEST_F(IntersectionStageTest, CrossingsAreFoundInDenseAndSparsePartsAlike)
{
    std::mt19937 random(7);
    std::vector<PlainSegment> drawn;
    auto add = [&](double x, double y, double length)
    {
        std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            const double a = angle(random);
            const PlainSegment s{x, y, x + length * std::cos(a), y + length * std::sin(a)};
            bool clear = true;
            for (const PlainSegment& t : drawn)
                clear = clear && WellApart(s, t, 4 * kMain);
            if (clear)
            {
                drawn.push_back(s);
                return;
            }
        }
    };
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Many short segments in a small square, a few in a large one far away.
    for (int i = 0; i < 500; ++i)
        add(40 * unit(random), 40 * unit(random), 1 + 5 * unit(random));
    for (int i = 0; i < 60; ++i)
        add(1e5 + 3000 * unit(random), 2e5 + 3000 * unit(random), 200 + 800 * unit(random));
    // Long lines across both.
    for (int i = 0; i < 12; ++i)
    {
        const PlainSegment s{-5.0 + 4 * unit(random), 45 * unit(random), 1e5 + 3000 * unit(random),
                             2e5 + 3000 * unit(random)};
        bool clear = true;
        for (const PlainSegment& t : drawn)
            clear = clear && WellApart(s, t, 4 * kMain);
        if (clear)
            drawn.push_back(s);
    }
    // No crossing near a third segment either: drop such segments until none
    // is left.
    for (bool clean = false; !clean;)
    {
        clean = true;
        for (size_t i = 0; i < drawn.size() && clean; ++i)
            for (size_t j = i + 1; j < drawn.size() && clean; ++j)
            {
                double u = 0.0, v = 0.0;
                if (!PlainCrossing(drawn[i], drawn[j], u, v))
                    continue;
                const double x = drawn[i].x1 + u * (drawn[i].x2 - drawn[i].x1);
                const double y = drawn[i].y1 + u * (drawn[i].y2 - drawn[i].y1);
                for (size_t k = 0; k < drawn.size() && clean; ++k)
                    if (k != i && k != j && DistanceToSegment(x, y, drawn[k]) < 4 * kMain)
                    {
                        drawn.erase(drawn.begin() + static_cast<std::ptrdiff_t>(k));
                        clean = false;
                    }
            }
    }
    size_t expected = drawn.size();
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j)
        {
            double u = 0.0, v = 0.0;
            if (PlainCrossing(drawn[i], drawn[j], u, v))
                expected += 2;
        }
    ASSERT_GT(expected, drawn.size() + 400) << "too few crossings to show anything";

    for (int workers : {1, 3})
    {
        SCOPED_TRACE(workers);
        WorkerCount count(workers);
        Elements e;
        for (const PlainSegment& s : drawn)
            e.Line(s.x1, s.y1, s.x2, s.y2);
        ASSERT_EQ(SplitElementsAtIntersections(e.m_List), kResultOk);
        EXPECT_EQ(e.m_List.size(), expected);
        EXPECT_EQ(CountType(e.m_List, kLine), static_cast<int>(expected));
    }
}

namespace
{
// The bits of a list of parameters, so that two lists compare to the last
// bit and a NaN equals itself.
std::vector<uint64_t> ParamBits(const std::vector<double>& params)
{
    std::vector<uint64_t> bits(params.size());
    for (size_t k = 0; k < params.size(); ++k)
        std::memcpy(&bits[k], &params[k], sizeof(double));
    return bits;
}

// The pair search meets two segments directly; it must give what the host's
// intersector gives, both ways round, to the last bit.
void ExpectMeetingAsHost(const CQndElement& a, const CQndElement& b)
{
    for (int turn = 0; turn < 2; ++turn)
    {
        const CQndElement& x = turn == 0 ? a : b;
        const CQndElement& y = turn == 0 ? b : a;
        std::vector<double> hostMine, hostTheirs, mine, theirs;
        const bool host = x.IntersectWith(y, hostMine, hostTheirs);
        mine.push_back(-1.0); // left over from an earlier pair
        const bool direct = IntersectElementPair(x, y, mine, theirs);
        EXPECT_EQ(direct, host) << "turn " << turn;
        EXPECT_EQ(ParamBits(mine), ParamBits(hostMine)) << "turn " << turn;
        EXPECT_EQ(ParamBits(theirs), ParamBits(hostTheirs)) << "turn " << turn;
    }
}

// The take order as its rule says, with every value of a taken element
// looked for among all values of the tree instead of near the element.
std::vector<int32_t> TakeOrderByItsRule(ElementList& elements)
{
    MainTreeList trees;
    ElementEntryDeque entries;
    BuildSegmentTrees(elements, trees, entries);
    std::vector<int32_t> ids;
    std::set<int32_t> taken;
    for (SegmentTree& tree : trees)
        while (!tree.empty())
        {
            const SegmentValue first = *tree.begin();
            const int32_t id = (*boost::get<0>(*first.second))->m_Id;
            if (taken.insert(id).second)
                ids.push_back(id);
            std::vector<SegmentValue> own;
            for (const SegmentValue& value : tree)
                if (value.second == first.second)
                    own.push_back(value);
            for (const SegmentValue& value : own)
                tree.remove(value);
        }
    return ids;
}
} // namespace

// Segment pairs at every tolerance question of the host's intersector:
// crossings, touches at an end or inside, collinear copies end to end,
// overlapping or apart, ends within the tolerance at a shallow angle,
// parallels, a segment of no length, a trimmed interval, far coordinates.
TEST_F(IntersectionStageTest, SegmentPairsMeetAsTheHostMeetsThem)
{
    const double e = 4e-11; // within the host's point tolerance
    const PlainSegment pairs[][2] = {
        {{0, 0, 2, 2}, {0, 2, 2, 0}},
        {{0, 0, 2, 0}, {1, 0, 1, 2}},
        {{0, 0, 2, 0}, {2, 0, 2, 2}},
        {{0, 0, 2, 0}, {2, 0, 4, 0}},
        {{0, 0, 2, 0}, {4, 0, 2, 0}},
        {{0, 0, 2, 0}, {1, 0, 3, 0}},
        {{0, 0, 2, 0}, {2 + 3 * e, 0, 4, 0}},
        {{0, 0, 2, 0}, {2.5, 0, 4, 0}},
        {{0, 0, 2, 0}, {-2, 0, -e, 0}},
        {{0, 0, 2, 0}, {4, 0, 2 + e, 0}},
        {{0, 0, 2, 0}, {2 - e, e, 4, 2 * e}},
        {{0, 0, 10, 0}, {10 + e, e, 20, 1e-3}},
        {{0, 0, 10, 0}, {20, 1e-3, 10 + e, e}},
        {{0, 0, 10, 0}, {5, 3 * e, 15, 1e-3}},
        {{0, 0, 2, 0}, {0, 1, 2, 1}},
        {{0, 0, 2, 0}, {2 - e, -1, 2 - e, 1}},
        {{0, 0, 2, 0}, {2 + e, -1, 2 + e, 1}},
        {{1, 0, 1, 0}, {0, 0, 2, 0}},
        {{1, 0, 1, 0}, {1, 0, 1, 0}},
        {{0, 0, 1, 1}, {5, 5, 6, 7}},
        {{1e8, 1e8, 1e8 + 2, 1e8 + 2}, {1e8, 1e8 + 2, 1e8 + 2, 1e8}},
        {{1e8, 1e8, 1e8 + 2, 1e8}, {1e8 + 2, 1e8, 1e8 + 4, 1e8}},
        {{0, 0, 1e-9, 0}, {0, 0, 0, 1e-9}},
    };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(testing::Message() << pair[0].x1 << "," << pair[0].y1 << " " << pair[0].x2
                                        << "," << pair[0].y2 << " / " << pair[1].x1 << ","
                                        << pair[1].y1 << " " << pair[1].x2 << "," << pair[1].y2);
        Elements elements;
        const CQndElement* a = elements.Line(pair[0].x1, pair[0].y1, pair[0].x2, pair[0].y2);
        const CQndElement* b = elements.Line(pair[1].x1, pair[1].y1, pair[1].x2, pair[1].y2);
        ExpectMeetingAsHost(*a, *b);
    }

    // A segment over part of its carrier, against one crossing it outside
    // that part, one inside, one along it and one passing its end at a
    // shallow angle; and a line against an arc goes to the host.
    Elements elements;
    CQndElement* trimmed = elements.Line(0, 0, 4, 0);
    AcGeInterval part(0.25, 0.5);
    ASSERT_TRUE(trimmed->m_Curve->setInterval(part));
    ExpectMeetingAsHost(*trimmed, *elements.Line(3, -1, 3, 1));
    ExpectMeetingAsHost(*trimmed, *elements.Line(1.5, -1, 1.5, 1));
    ExpectMeetingAsHost(*trimmed, *elements.Line(2, 0, 5, 0));
    ExpectMeetingAsHost(*trimmed, *elements.Line(-8, 5e-11 + 1e-3, 12, 5e-11 - 1e-3));
    ExpectMeetingAsHost(*elements.ArcOf(AcGePoint2d(1, 0), 1.0, 0.0, 3.0), *trimmed);

    // Ends on a small grid, some nudged by about the tolerance: many
    // touches, collinear runs and near misses.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> grid(0, 3);
    std::uniform_int_distribution<int> nudge(-3, 3);
    auto coordinate = [&]() { return grid(random) + nudge(random) * 0.5e-10; };
    for (int i = 0; i < 3000; ++i)
    {
        Elements some;
        const CQndElement* a = some.Line(coordinate(), coordinate(), coordinate(), coordinate());
        const CQndElement* b = some.Line(coordinate(), coordinate(), coordinate(), coordinate());
        ExpectMeetingAsHost(*a, *b);
        if (HasFailure())
            break;
    }
}

// Circles and arcs have many values in the segment trees: once one is taken,
// all of them leave its tree before the next element is looked for. Lines,
// circles and arcs of one box area make one tree of several levels.
TEST_F(IntersectionStageTest, TakeOrderDropsEveryValueOfATakenElement)
{
    std::mt19937 random(12);
    std::uniform_real_distribution<double> position(0.0, 40.0);
    Elements e;
    for (int i = 0; i < 200; ++i)
    {
        const double x = position(random), y = position(random);
        switch (i % 5)
        {
        case 0:
            e.Circle(AcGePoint2d(x, y), 1.0);
            break;
        case 1:
            e.ArcOf(AcGePoint2d(x, y), 1.0, 0.0, 3.0);
            break;
        default:
            if (i % 2 == 0)
                e.Line(x, y, x + 2, y + 2);
            else
                e.Line(x, y + 2, x + 2, y);
        }
    }
    const std::vector<int32_t> expected = TakeOrderByItsRule(e.m_List);
    ASSERT_EQ(expected.size(), e.m_List.size());
    EXPECT_EQ(PairSearchTakeOrder(e.m_List), expected);
}
