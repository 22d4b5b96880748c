// Marking of redundant fix points: which of coinciding ends and points stay.
#include "snap_support.h"

#include "geometry/fix_point.h"
#include "geometry/fuzz_data.h"
#include "support/worker_count.h"

#include <limits>

namespace
{

class FixPointTest : public SnapTest
{
protected:
    // One record per end of every element (start, then end), in list order.
    std::vector<FixPoint> RecordsOf(const Elements& elements)
    {
        std::vector<FixPoint> records;
        std::deque<AcGePoint2d> ends;
        for (ElementList::const_iterator it = elements.m_List.begin(); it != elements.m_List.end();
             ++it)
        {
            (*it)->GetEndPoints(ends);
            for (const AcGePoint2d& end : ends)
                records.push_back(MakeFixPoint(end, it));
        }
        return records;
    }

    static std::vector<bool> Marks(const std::vector<FixPoint>& records)
    {
        std::vector<bool> marks;
        marks.reserve(records.size());
        for (const FixPoint& record : records)
            marks.push_back(IsRedundantFixPoint(record));
        return marks;
    }
};

struct MarkCase
{
    const char* name;
    std::function<void(Elements&)> build;
    std::vector<bool> expected; // per record, in record order
};

TEST_F(FixPointTest, MarksOnlyWhatRepeatsAnotherElement)
{
    const double e = 1e-5; // m_ElementalFuzz
    const std::vector<MarkCase> cases = {
        {"two lines meeting exactly: the later end goes",
         [](Elements& l)
         {
             l.Line(0, 0, 1, 0);
             l.Line(1, 0, 1, 1);
         },
         {false, false, true, false}},
        {"a point on a line end goes, even when it comes first",
         [](Elements& l)
         {
             l.Point(1, 0);
             l.Line(0, 0, 1, 0);
         },
         {true, false, false}},
        {"two points on one spot: the second goes",
         [](Elements& l)
         {
             l.Point(3, 3);
             l.Point(3, 3);
         },
         {false, true}},
        {"a point near a line end within the elemental tolerance goes",
         [e](Elements& l)
         {
             l.Line(0, 0, 1, 0);
             l.Point(1 + 0.5 * e, 0);
         },
         {false, false, true}},
        {"a line shorter than the elemental tolerance keeps both ends",
         [e](Elements& l) { l.Line(0, 0, 0.5 * e, 0); },
         {false, false}},
        {"ends of different lines beyond the elemental tolerance stay",
         [e](Elements& l)
         {
             l.Line(0, 0, 1, 0);
             l.Line(1 + 2 * e, 0, 2, 0);
         },
         {false, false, false, false}},
        {"three ends on one spot: the first stays, both others go",
         [](Elements& l)
         {
             l.Line(0, 0, 1, 1);
             l.Line(1, 1, 2, 0);
             l.Line(1, 1, 1, 5);
         },
         {false, false, true, false, true, false}},
    };
    for (const MarkCase& c : cases)
    {
        Elements elements;
        c.build(elements);
        std::vector<FixPoint> records = RecordsOf(elements);
        EXPECT_EQ(100, MarkRedundantFixPoints(records)) << c.name;
        EXPECT_EQ(c.expected, Marks(records)) << c.name;
    }
}

// Two line ends of different lines about the sub tolerance apart, far from
// a point that stretches the grid: in the grid's frame their coordinates are
// large and rounded, yet whether the later end goes is decided by their
// distance where they are. The elemental tolerance is widened beyond the sub
// tolerance so that the two find each other at all.
TEST_F(FixPointTest, SubToleranceBorderIsDecidedWhereThePointsAre)
{
    const double savedElemental = CFuzzData::m_ElementalFuzz;
    const double sub = CFuzzData::m_SubFuzz;
    CFuzzData::m_ElementalFuzz = 2 * sub;
    int marked = 0;
    int kept = 0;
    for (int k = -40; k <= 40; ++k)
    {
        const AcGePoint2d a(0.3, 0.7);
        const AcGePoint2d b(0.3 + sub + k * 1e-12, 0.7);
        Elements elements;
        elements.Point(-1e6, -1e6);
        elements.Line(a.x, a.y, 0.3, 5);
        elements.Line(b.x, b.y, 5, 5);
        std::vector<FixPoint> records = RecordsOf(elements);
        MarkRedundantFixPoints(records);
        const bool goes = a.distanceTo(b) < sub;
        EXPECT_EQ((std::vector<bool>{false, false, false, goes, false}), Marks(records)) << k;
        (goes ? marked : kept)++;
    }
    CFuzzData::m_ElementalFuzz = savedElemental;
    // The offsets fall on both sides of the border.
    EXPECT_GT(marked, 0);
    EXPECT_GT(kept, 0);
}

TEST_F(FixPointTest, PointsComeBackExactlyWhereTheyWere)
{
    Elements elements;
    elements.Line(123456.789, -98765.4321, 123456.7891, -98765.4);
    elements.Line(0.1, 0.2, 0.3, 0.7);
    elements.Point(-5e5, 1e-7);
    std::vector<FixPoint> records = RecordsOf(elements);
    std::vector<AcGePoint2d> before;
    before.reserve(records.size());
    for (const FixPoint& r : records)
        before.push_back(r.m_Point);
    MarkRedundantFixPoints(records);
    ASSERT_EQ(before.size(), records.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ(before[i].x, records[i].m_Point.x) << i;
        EXPECT_EQ(before[i].y, records[i].m_Point.y) << i;
    }
}

// An end at minus infinity would drag the grid's frame to infinity; the other
// records must still be compared and come back intact.
TEST_F(FixPointTest, NonFinitePointSpoilsNeitherMarksNorOtherPoints)
{
    const double inf = std::numeric_limits<double>::infinity();
    Elements elements;
    elements.Line(0, 0, 1, 0);
    elements.Line(1, 0, 1, 1);
    elements.Add(new CQndElement(AcGePoint2d(-inf, 0)));
    std::vector<FixPoint> records = RecordsOf(elements);
    MarkRedundantFixPoints(records);
    EXPECT_EQ((std::vector<bool>{false, false, true, false, false}), Marks(records));
    EXPECT_EQ(1.0, records[1].m_Point.x);
    EXPECT_EQ(1.0, records[3].m_Point.y);
}

TEST_F(FixPointTest, MalformedPayloadsAreTracedAndSkipped)
{
    Elements elements;
    elements.Line(0, 0, 1, 0);
    std::vector<FixPoint> records = RecordsOf(elements);
    records.push_back(FixPoint{AcGePoint2d(1, 0), boost::any()});
    records.push_back(FixPoint{AcGePoint2d(1, 0), boost::any(42)});
    const std::string traces = CaptureTraces([&] { MarkRedundantFixPoints(records); });
    // Both malformed records are traced when their turn comes (12-12 for any
    // record that is not a fix point) and as hits of the line's end (12-12
    // empty, 12-11 of another type).
    EXPECT_EQ(3, CountOf(traces, "Error 12-12"));
    EXPECT_EQ(1, CountOf(traces, "Error 12-11"));
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), Marks(records));
}

TEST_F(FixPointTest, CancelEmptiesTheRecords)
{
    Elements elements;
    for (int i = 0; i < 30; ++i)
        elements.Line(i, 0, i + 0.5, 0);
    std::vector<FixPoint> records = RecordsOf(elements);
    g_AbortRequested = true;
    m_Context->m_StepCounter = 0;
    try
    {
        MarkRedundantFixPoints(records);
        FAIL() << "no cancel";
    }
    catch (int code)
    {
        EXPECT_EQ(kCancelCode, code);
    }
    EXPECT_TRUE(records.empty());
}

// Two markings in a row whose queries ask about the same spot of the grid's
// frame: the second finds only its own neighbours. In the first the spot
// holds the ends of two elements; in the second a lone end sits there and
// a point element of another element lies far away (a point element near a
// query would go without any distance test).
TEST_F(FixPointTest, EachMarkingFindsItsOwnNeighbours)
{
    for (int threads : {1, 4})
    {
        WorkerCount variable(threads);
        std::vector<char> first(2, 0);
        MarkRedundantPoints({AcGePoint2d(0, 0), AcGePoint2d(0, 0)}, {0, 1}, {0, 0}, first);
        EXPECT_EQ((std::vector<char>{0, 1}), first) << threads;
        std::vector<char> second(2, 0);
        MarkRedundantPoints({AcGePoint2d(0, 0), AcGePoint2d(10, 10)}, {0, 1}, {0, 1}, second);
        EXPECT_EQ((std::vector<char>{0, 0}), second) << threads;
    }
}

} // namespace
