// Segment trees: area grouping, the chords of arcs, circles and splines, and
// the cover of every element by its segments.
#include "intersect_support.h"

#include "geometry/segment_trees.h"
#include "services/result_codes.h"
#include "support/worker_count.h"

#include <map>
#include <random>
#include <tuple>

namespace
{
class SegmentTreesTest : public IntersectTest
{
};

// Segments per element id over all trees.
std::map<int32_t, std::vector<BoostSegment>> SegmentsById(const MainTreeList& trees)
{
    std::map<int32_t, std::vector<BoostSegment>> byId;
    for (const SegmentTree& tree : trees)
        for (const SegmentValue& value : tree)
            byId[(*boost::get<0>(*value.second))->m_Id].push_back(value.first);
    return byId;
}

// A tree's values in its order: the segment's ends and the entry's address.
typedef std::tuple<double, double, double, double, const ElementEntry*> TreeRow;
std::vector<TreeRow> RowsOf(const SegmentTree& tree)
{
    std::vector<TreeRow> rows;
    for (const SegmentValue& value : tree)
        rows.push_back(TreeRow(value.first.first.get<0>(), value.first.first.get<1>(),
                               value.first.second.get<0>(), value.first.second.get<1>(),
                               &*value.second));
    return rows;
}

AcGePoint2d First(const BoostSegment& s)
{
    return AcGePoint2d(s.first.get<0>(), s.first.get<1>());
}
AcGePoint2d Second(const BoostSegment& s)
{
    return AcGePoint2d(s.second.get<0>(), s.second.get<1>());
}
} // namespace

TEST_F(SegmentTreesTest, EmptyListBuildsNothing)
{
    ElementList empty;
    MainTreeList trees;
    ElementEntryDeque entries;
    testing::internal::CaptureStderr();
    EXPECT_EQ(BuildSegmentTrees(empty, trees, entries), kResultOk);
    const std::string traces = testing::internal::GetCapturedStderr();
    EXPECT_NE(traces.find("Error!"), std::string::npos);
    EXPECT_TRUE(trees.empty());
    EXPECT_TRUE(entries.empty());
}

TEST_F(SegmentTreesTest, GroupsFollowBoxAreaAndTheListIsSorted)
{
    Elements e;
    CQndElement* big = e.Line(0, 0, 3, 3);      // area 9
    CQndElement* flat = e.Line(0, 0, 5, 0);     // area 0
    CQndElement* unit = e.Line(0, 0, 1, 1);     // area 1
    CQndElement* close = e.Line(0, 0, 1.05, 1); // area 1.05: joins the unit group
    CQndElement* upright = e.Line(7, 0, 7, 4);  // area 0
    MainTreeList trees;
    ElementEntryDeque entries;
    EXPECT_EQ(BuildSegmentTrees(e.m_List, trees, entries), kResultOk);
    EXPECT_EQ(std::vector<CQndElement*>(e.m_List.begin(), e.m_List.end()),
              (std::vector<CQndElement*>{flat, upright, unit, close, big}));
    ASSERT_EQ(trees.size(), 3u);
    std::vector<size_t> sizes;
    for (const SegmentTree& tree : trees)
        sizes.push_back(tree.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{2, 2, 1}));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(*boost::get<0>(entries.front()), flat);
}

TEST_F(SegmentTreesTest, ArcChordsCrossTheArcAndKeepItsEnds)
{
    UseMainTolerance(1.0 / 7.0); // m_DivCurveLength 1
    Elements e;
    CQndElement* quarter = e.ArcOf(AcGePoint2d(0, 0), 10, 0, kPi / 2);
    CQndElement* shortArc = e.ArcOf(AcGePoint2d(20, 0), 1, 0, 1);
    CQndElement* smallCircle = e.Circle(AcGePoint2d(40, 0), 0.5);
    MainTreeList trees;
    ElementEntryDeque entries;
    BuildSegmentTrees(e.m_List, trees, entries);
    std::map<int32_t, std::vector<BoostSegment>> segments = SegmentsById(trees);

    ASSERT_EQ(segments[quarter->m_Id].size(), 16u);
    EXPECT_EQ(segments[shortArc->m_Id].size(), 6u);
    EXPECT_EQ(segments[smallCircle->m_Id].size(), 10u);

    // The tree order of values is not the chord order: sort the chords by the
    // angle of their first point.
    std::vector<BoostSegment> chords = segments[quarter->m_Id];
    std::sort(chords.begin(), chords.end(),
              [](const BoostSegment& a, const BoostSegment& b)
              {
                  return std::atan2(a.first.get<1>(), a.first.get<0>()) <
                         std::atan2(b.first.get<1>(), b.first.get<0>());
              });
    EXPECT_EQ(First(chords.front()), AcGePoint2d(10, 0));
    EXPECT_EQ(Second(chords.back()), quarter->GetEndPoint());
    const double enlarged = 10.0060276;
    EXPECT_NEAR(Second(chords.front()).distanceTo(AcGePoint2d(0, 0)), enlarged, 1e-6);
    for (const BoostSegment& chord : chords)
    {
        const AcGePoint2d mid = First(chord) + (Second(chord) - First(chord)) * 0.5;
        EXPECT_LT(mid.distanceTo(AcGePoint2d(0, 0)), 10.0);
    }
}

TEST_F(SegmentTreesTest, SplineChordsComeInPairsInsideTheWidenedBox)
{
    Elements e;
    CQndElement* straight =
        e.Spline({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(2, 0), AcGePoint2d(3, 0)});
    CQndElement* hump =
        e.Spline({AcGePoint2d(0, 5), AcGePoint2d(0, 7), AcGePoint2d(2, 7), AcGePoint2d(2, 5)});
    CQndElement* ellipse = e.Ellipse(AcGePoint2d(10, 10), 3, 1);

    std::deque<BoostSegment> pair;
    straight->GetChordSegments(pair);
    ASSERT_EQ(pair.size(), 2u); // the collinear samples thin to one chord
    EXPECT_EQ(First(pair[0]), First(pair[1]));
    EXPECT_EQ(Second(pair[0]), Second(pair[1]));

    MainTreeList trees;
    ElementEntryDeque entries;
    BuildSegmentTrees(e.m_List, trees, entries);
    std::map<int32_t, std::vector<BoostSegment>> segments = SegmentsById(trees);
    for (const CQndElement* element : {hump, ellipse})
    {
        const std::vector<BoostSegment>& own = segments[element->m_Id];
        ASSERT_GE(own.size(), 4u);
        EXPECT_EQ(own.size() % 2, 0u);
        for (const BoostSegment& s : own)
            for (const AcGePoint2d& p : {First(s), Second(s)})
            {
                EXPECT_GE(p.x, element->m_BoxMin.x);
                EXPECT_GE(p.y, element->m_BoxMin.y);
                EXPECT_LE(p.x, element->m_BoxMax.x);
                EXPECT_LE(p.y, element->m_BoxMax.y);
            }
    }
    // The hump's top lies between the chords and their shifted copies, so
    // the widened box reaches above the curve's highest point.
    EXPECT_GT(hump->m_BoxMax.y, 6.5);
    std::deque<BoostSegment> none;
    hump->SetBoxFromSegments(none);
    EXPECT_GT(hump->m_BoxMin.x, hump->m_BoxMax.x);
}

// Lines, arcs and circles of some thirty box-area groups: every tree is the one
// packed on one thread from its group's segments in the order of the sorted
// list, however many workers make the segments and pack the trees.
TEST_F(SegmentTreesTest, EveryGroupIsPackedFromItsSegmentsInListOrder)
{
    for (int workers : {1, 8})
    {
        SCOPED_TRACE(workers);
        WorkerCount count(workers);
        Elements e;
        std::mt19937 random(5);
        std::uniform_real_distribution<double> position(0.0, 100.0);
        for (int i = 0; i < 6000; ++i)
        {
            const double x = position(random), y = position(random);
            const double size = 1.0 + (i % 40) * 0.5;
            if (i % 7 == 0)
                e.Circle(AcGePoint2d(x, y), size);
            else if (i % 7 == 1)
                e.ArcOf(AcGePoint2d(x, y), size, 0.0, 2.0);
            else
                e.Line(x, y, x + size, i % 3 == 0 ? y - size : y + size);
        }
        MainTreeList trees;
        ElementEntryDeque entries;
        ASSERT_EQ(BuildSegmentTrees(e.m_List, trees, entries), kResultOk);

        // The groups again, one element after another along the sorted list.
        std::vector<std::vector<SegmentValue>> groups;
        double limit = 0.0;
        ElementEntryDeque::iterator entry = entries.begin();
        for (ElementList::iterator it = e.m_List.begin(); it != e.m_List.end(); ++it, ++entry)
        {
            const double area = ElementBoxArea(**it);
            if (groups.empty() || area > limit)
            {
                groups.emplace_back();
                limit = kSegmentGroupFactor * area;
            }
            std::deque<BoostSegment> segments;
            if ((*it)->m_Type == kLine)
            {
                const AcGePoint2d s = (*it)->GetStartPoint(), t = (*it)->GetEndPoint();
                segments.push_back(BoostSegment(BoostPoint(s.x, s.y), BoostPoint(t.x, t.y)));
            }
            else
                AppendCircularSegments(**it, segments);
            for (const BoostSegment& segment : segments)
                groups.back().push_back(SegmentValue(segment, entry));
        }
        ASSERT_GT(groups.size(), 20u);
        ASSERT_EQ(trees.size(), groups.size());
        MainTreeList::const_iterator tree = trees.begin();
        for (size_t g = 0; g < groups.size(); ++g, ++tree)
        {
            const SegmentTree expected(groups[g].begin(), groups[g].end());
            EXPECT_TRUE(RowsOf(*tree) == RowsOf(expected)) << "group " << g;
        }
    }
}
