// Hull processing: elements cut by ring outlines, bridges between hulls,
// repeated bridges and the order the element list is left in.
#include "snap_support.h"

#include "geometry/element_passes.h"
#include "geometry/hull_processing.h"
#include "geometry/segment_trees.h"
#include "support/worker_count.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>

namespace
{

class HullProcessingTest : public SnapTest
{
protected:
    void TearDown() override
    {
        DeleteElements(m_Bridges);
        g_HullMap.clear();
        SnapTest::TearDown();
    }

    CQndConvexHull* Hull(const std::vector<AcGePoint2d>& points)
    {
        ClusterMembers members;
        for (const AcGePoint2d& p : points)
            members.push_back(m_Slots.Add(p.x, p.y));
        CQndConvexHull* hull = new CQndConvexHull(members);
        m_Hulls.push_back(hull);
        return hull;
    }

    // The ring of the square of this side with its lower left corner at (x, y).
    CQndConvexHull* Square(double x, double y, double side)
    {
        return Hull({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
    }

    int Process() { return ProcessHulls(m_Hulls, m_Elements.m_List, m_Bridges, m_Splits); }

    std::list<double> ParamsOf(CQndElement* element)
    {
        for (auto& entry : m_Splits)
            if (*entry.first == element)
                return entry.second;
        return {};
    }

    static bool RingHasVertex(const CQndConvexHull& hull, const AcGePoint2d& p)
    {
        for (const BoostPoint& v : hull.m_Polygon.outer())
            if (AcGePoint2d(bg::get<0>(v), bg::get<1>(v)).distanceTo(p) < 1e-9)
                return true;
        return false;
    }

    Slots m_Slots;
    HullList m_Hulls;
    Elements m_Elements;
    ElementList m_Bridges;
    SplitMap m_Splits;
};

TEST_F(HullProcessingTest, NoHullsChangeNothing)
{
    CQndElement* a = m_Elements.Line(0, 0, 1, 0);
    CQndElement* p = m_Elements.Point(5, 5);
    CQndElement* b = m_Elements.Line(0, 0, 0, 1);
    EXPECT_EQ(700, Process());
    EXPECT_EQ((ElementList{a, p, b}), m_Elements.m_List);
    EXPECT_TRUE(m_Bridges.empty());
    EXPECT_TRUE(m_Splits.empty());
}

TEST_F(HullProcessingTest, LineThroughARingIsMarkedWhereItCrossesAndTheRingGainsThosePoints)
{
    CQndConvexHull* ring = Square(0, 0, 0.008);
    CQndElement* line = m_Elements.Line(-1, 0.004, 1, 0.004);
    EXPECT_EQ(100, Process());

    const std::list<double> params = ParamsOf(line);
    ASSERT_EQ(2u, params.size());
    std::vector<AcGePoint2d> cuts;
    for (double param : params)
        cuts.push_back(line->GetPointAtParam(param));
    EXPECT_NEAR(0.0, std::min(cuts[0].x, cuts[1].x), 1e-12);
    EXPECT_NEAR(0.008, std::max(cuts[0].x, cuts[1].x), 1e-12);

    EXPECT_EQ(7u, ring->m_Polygon.outer().size());
    EXPECT_TRUE(RingHasVertex(*ring, {0, 0.004}));
    EXPECT_TRUE(RingHasVertex(*ring, {0.008, 0.004}));
    EXPECT_TRUE(bg::is_valid(ring->m_Polygon));
    EXPECT_TRUE(m_Bridges.empty());
}

TEST_F(HullProcessingTest, CrossingNearAVertexIsReportedButAddsNoVertex)
{
    CQndConvexHull* ring = Square(0, 0, 0.008);
    // Crosses the left and right sides 3e-6 above the lower corners.
    CQndElement* line = m_Elements.Line(-1, 3e-6, 1, 3e-6);
    Process();
    EXPECT_EQ(2u, ParamsOf(line).size());
    EXPECT_EQ(5u, ring->m_Polygon.outer().size());
}

// Lines whose box only just reaches the ring's: one ending on a side, one
// leaving from a corner, and near misses on either side of the ring. A line
// that meets the outline only where the boxes touch must still be reported.
TEST_F(HullProcessingTest, LinesThatOnlyTouchTheRingOrJustMissIt)
{
    struct Case
    {
        const char* name;
        AcGePoint2d from;
        AcGePoint2d to;
        size_t params;
        size_t ringSize;
    };
    const std::vector<Case> cases = {
        {"ends on the right side", {1, 0.004}, {0.008, 0.004}, 1, 6},
        {"starts on the left side", {0, 0.004}, {-1, 0.004}, 1, 6},
        {"ends on the top side", {0.003, 1}, {0.003, 0.008}, 1, 6},
        {"leaves the upper right corner", {0.008, 0.008}, {1, 1}, 2, 5},
        {"leaves the lower left corner along no side", {0, 0}, {-1, -0.5}, 2, 5},
        {"passes just below", {-1, -1e-5}, {1, -1e-5}, 0, 5},
        {"passes just right", {0.00801, -1}, {0.00801, 1}, 0, 5},
        {"stops just short of the left side", {-1, 0.004}, {-1e-5, 0.004}, 0, 5},
    };
    for (const Case& c : cases)
    {
        CQndConvexHull* ring = Square(0, 0, 0.008);
        CQndElement* line = m_Elements.Line(c.from, c.to);
        Process();
        const std::list<double> params = ParamsOf(line);
        EXPECT_EQ(c.params, params.size()) << c.name;
        for (double param : params)
        {
            const AcGePoint2d cut = line->GetPointAtParam(param);
            EXPECT_TRUE(bg::covered_by(BoostPoint(cut.x, cut.y), ring->m_Polygon)) << c.name;
        }
        EXPECT_EQ(c.ringSize, ring->m_Polygon.outer().size()) << c.name;

        m_Splits.clear();
        for (CQndConvexHull* hull : m_Hulls)
            g_HullMap.erase(hull->m_MapPos);
        m_Hulls.clear();
        DeleteElements(m_Elements.m_List);
    }
}

// One line through two rings, another through the larger ring only: each
// line's parameters come hull by hull, smaller box first, and the map holds
// one entry per line.
TEST_F(HullProcessingTest, ParametersOfALineFollowTheHullOrder)
{
    Square(5, 0, 0.009);
    Square(0, 0, 0.008);
    CQndElement* across = m_Elements.Line(10, 0.004, -1, 0.004);
    CQndElement* up = m_Elements.Line(5.004, -1, 5.004, 1);
    Process();
    ASSERT_EQ(2u, m_Splits.size());
    EXPECT_EQ(across, *m_Splits.begin()->first);

    std::vector<double> xs;
    for (double param : ParamsOf(across))
        xs.push_back(across->GetPointAtParam(param).x);
    ASSERT_EQ(4u, xs.size());
    EXPECT_NEAR(0.0, std::min(xs[0], xs[1]), 1e-12);
    EXPECT_NEAR(0.008, std::max(xs[0], xs[1]), 1e-12);
    EXPECT_NEAR(5.0, std::min(xs[2], xs[3]), 1e-12);
    EXPECT_NEAR(5.009, std::max(xs[2], xs[3]), 1e-12);
    EXPECT_EQ(2u, ParamsOf(up).size());
}

TEST_F(HullProcessingTest, ChainsCutNothing)
{
    CQndConvexHull* chain = Hull({{0, 0}, {0.004, 0}, {0.008, 0}});
    ASSERT_EQ(kHullChain, chain->m_Kind);
    m_Elements.Line(0.004, -1, 0.004, 1);
    Process();
    EXPECT_TRUE(m_Splits.empty());
    EXPECT_EQ(3u, chain->m_Chain.size());
}

// An arc meets the hull's box with more than one of its chords: each chord
// reports the crossings again, the ring takes each point once.
TEST_F(HullProcessingTest, ArcCrossingsRepeatPerChordButTheRingTakesThemOnce)
{
    CQndConvexHull* ring = Square(0, 0, 0.008);
    const double r = 1.0;
    CQndElement* arc = m_Elements.Add(new CQndElement(
        new AcGeCircArc2d(AcGePoint2d(0.0041, 0.004 - r), r, kPi * 0.5 - 0.006, kPi * 0.5 + 0.006),
        kArc));
    Process();
    const std::list<double> params = ParamsOf(arc);
    ASSERT_GE(params.size(), 4u);
    std::set<long long> distinct;
    for (double param : params)
        distinct.insert(std::llround(param * 1e9));
    EXPECT_EQ(2u, distinct.size());
    EXPECT_EQ(7u, ring->m_Polygon.outer().size());
}

// What hull processing leaves, in a form two runs can compare: element ids
// counted from a base, split parameters, ring outlines and bridge ends.
struct CutOutcome
{
    std::vector<int32_t> m_Order;
    std::vector<std::pair<int32_t, std::vector<double>>> m_Splits;
    std::vector<std::vector<std::pair<double, double>>> m_Outlines;
    std::vector<std::pair<double, double>> m_BridgeEnds;

    bool operator==(const CutOutcome& other) const
    {
        return m_Order == other.m_Order && m_Splits == other.m_Splits &&
               m_Outlines == other.m_Outlines && m_BridgeEnds == other.m_BridgeEnds;
    }
};

// Many rings and chains on a coarse lattice, each crossed by runs of equal
// lines (one tree group, centres on one line), runs of lines crossing an
// edge closer together than m_ElementalFuzz, lines that end on a ring's
// side after rounding, lines that stop just short, long diagonals and arcs:
// the tree of the hull boxes must find what one segment tree per group of
// elements finds, in the same order, for any ties of the trees' loading.
TEST_F(HullProcessingTest, TreeOfHullBoxesFindsWhatTheSegmentTreesFind)
{
    auto run = [this](bool throughSegmentTrees) -> CutOutcome
    {
        const int32_t base = g_ElementCounter;
        std::mt19937 random(20);
        auto pick = [&random](int count) { return static_cast<int>(random() % count); };
        for (int k = 0; k < 400; ++k)
        {
            const double x = 0.05 * pick(1000);
            const double y = 0.05 * pick(1000);
            const double side = 0.001 * (4 + pick(6));
            if (k % 9 == 0)
                Hull({{x, y}, {x + side, y}});
            else
                Square(x, y, side);
            const int runs = 1 + pick(6);
            for (int i = 0; i < runs; ++i)
            {
                const double at = y + side * (i + 1) / (runs + 1);
                m_Elements.Line(x - 0.02, at, x + 0.02, at);
                m_Elements.Line(x + 0.0005 * i, y - 0.03, x + 0.0005 * i, y + 0.03);
                // Crossings closer than m_ElementalFuzz: the first line the
                // ring meets gives the outline its vertex. Slanted a little,
                // so that their group holds no line that ends on a side.
                const double close = x + 0.5 * side - 4e-6 * i;
                m_Elements.Line(close, y - 0.03, close + 1e-7, y + 0.03);
            }
            // Ends on the right side once the line's end is evaluated.
            m_Elements.Line(x + 1.0, y + 0.5 * side, x + side, y + 0.5 * side);
            m_Elements.Line(x + side * 0.5, y + 1.0, x + side * 0.5, y + side);
            // Just short of the left side.
            m_Elements.Line(x - 1.0, y + 0.25 * side, x - 1e-5, y + 0.25 * side);
            if (k % 5 == 0)
                m_Elements.ArcOf(AcGePoint2d(x + 0.5 * side, y - 0.3), 0.3 + 0.5 * side,
                                 kPi * 0.5 - 0.05, kPi * 0.5 + 0.05);
        }
        for (int i = 0; i < 300; ++i)
            m_Elements.Line(0.05 * pick(1000), 0.05 * pick(1000), 0.05 * pick(1000),
                            0.05 * pick(1000));

        g_HullCutThroughSegmentTrees = throughSegmentTrees;
        Process();
        g_HullCutThroughSegmentTrees = false;

        CutOutcome outcome;
        for (const CQndElement* element : m_Elements.m_List)
            outcome.m_Order.push_back(element->m_Id - base);
        for (const auto& entry : m_Splits)
            outcome.m_Splits.push_back(
                std::make_pair((*entry.first)->m_Id - base,
                               std::vector<double>(entry.second.begin(), entry.second.end())));
        for (const CQndConvexHull* hull : m_Hulls)
        {
            std::vector<std::pair<double, double>> outline;
            for (const BoostPoint& p : hull->m_Polygon.outer())
                outline.push_back(std::make_pair(bg::get<0>(p), bg::get<1>(p)));
            for (const BoostPoint& p : hull->m_Chain)
                outline.push_back(std::make_pair(bg::get<0>(p), bg::get<1>(p)));
            outcome.m_Outlines.push_back(outline);
        }
        for (const CQndElement* bridge : m_Bridges)
        {
            const AcGePoint2d s = bridge->GetStartPoint();
            const AcGePoint2d e = bridge->GetEndPoint();
            outcome.m_BridgeEnds.push_back(std::make_pair(s.x, s.y));
            outcome.m_BridgeEnds.push_back(std::make_pair(e.x, e.y));
        }
        m_Splits.clear();
        DeleteElements(m_Bridges);
        DeleteElements(m_Elements.m_List);
        m_Hulls.clear();
        g_HullMap.clear();
        return outcome;
    };
    const CutOutcome trees = run(true);
    const CutOutcome hullTree = run(false);
    // Many elements are cut, many of them by one ring more than once.
    ASSERT_GT(trees.m_Splits.size(), 1000u);
    size_t repeated = 0;
    for (const auto& entry : trees.m_Splits)
        repeated += entry.second.size() > 1 ? 1 : 0;
    EXPECT_GT(repeated, 100u);
    EXPECT_EQ(trees.m_Order, hullTree.m_Order);
    EXPECT_TRUE(trees.m_Splits == hullTree.m_Splits);
    EXPECT_TRUE(trees.m_Outlines == hullTree.m_Outlines);
    EXPECT_TRUE(trees.m_BridgeEnds == hullTree.m_BridgeEnds);
}

TEST_F(HullProcessingTest, CloseHullsAreBridgedBetweenNearestVertices)
{
    const double join = CFuzzData::m_MainFuzz + CFuzzData::m_ElementalFuzz;
    struct Case
    {
        const char* name;
        double offset; // of the second square's left side from the first one's right side
        int bridges;
        double length;
    };
    const std::vector<Case> cases = {
        {"sides touching", 0.0, 0, 0},     {"apart by half the main tolerance", 0.005, 1, 0.005},
        {"overlapping", -0.004, 1, 0.004}, {"apart by exactly the joining distance", join, 0, 0},
        {"farther apart", 2 * join, 0, 0},
    };
    for (const Case& c : cases)
    {
        Square(-0.008, 0, 0.008);
        Square(c.offset, 0, 0.008);
        Process();
        ASSERT_EQ(static_cast<size_t>(c.bridges), m_Bridges.size()) << c.name;
        if (c.bridges == 1)
        {
            const CQndElement* bridge = m_Bridges.front();
            EXPECT_NEAR(c.length, bridge->m_Length, 1e-12) << c.name;
            // From the second square's vertex to a vertex of the first.
            EXPECT_NEAR(c.offset, bridge->GetStartPoint().x, 1e-12) << c.name;
            EXPECT_NEAR(c.length, std::fabs(bridge->GetEndPoint().x - c.offset), 1e-12) << c.name;
        }
        DeleteElements(m_Bridges);
        m_Hulls.clear();
        g_HullMap.clear();
    }
}

TEST_F(HullProcessingTest, HullsAreSortedByBoxArea)
{
    CQndConvexHull* big = Square(0, 0, 0.009);
    CQndConvexHull* small = Square(1, 0, 0.002);
    CQndConvexHull* line = Hull({{2, 0}, {2.005, 0}});
    CQndConvexHull* middle = Square(3, 0, 0.005);
    Process();
    EXPECT_EQ((HullList{line, small, middle, big}), m_Hulls);
}

TEST_F(HullProcessingTest, PointsAndCirclesWaitBehindTheOthers)
{
    CQndElement* c1 = m_Elements.Add(new CQndElement(new AcGeCircArc2d({5, 5}, 1), kCircle));
    CQndElement* p1 = m_Elements.Point(0.004, 0.004);
    CQndElement* big = m_Elements.Line(-1, -1, 1, 1);
    CQndElement* c2 = m_Elements.Add(new CQndElement(new AcGeCircArc2d({0, 0}, 0.004), kCircle));
    CQndElement* p2 = m_Elements.Point(9, 9);
    CQndElement* small = m_Elements.Line(3, 3, 3.5, 3.2);
    Square(0, 0, 0.008);
    Process();
    EXPECT_EQ((ElementList{small, big, p1, p2, c1, c2}), m_Elements.m_List);
    // The circle through the ring is not cut; the diagonal is.
    EXPECT_EQ(1u, m_Splits.size());
    EXPECT_EQ(big, *m_Splits.begin()->first);
}

// Tens of thousands of lines whose box areas repeat exactly, zero among them,
// over many orders of magnitude, with arcs between them: the list is left in
// the order a stable sort by box area gives, equal areas in list order.
TEST_F(HullProcessingTest, ElementsAreLeftStablySortedByBoxArea)
{
    std::mt19937 random(7);
    const int sides[] = {0, 1, 2, 3, 5, 8};
    for (int i = 0; i < 30000; ++i)
    {
        const double x = static_cast<double>(random() % 1000);
        const double y = static_cast<double>(random() % 1000);
        const double scale = std::ldexp(1.0, static_cast<int>(random() % 40) - 20);
        const double dx = sides[random() % 6] * scale;
        const double dy = sides[random() % 6] * scale;
        if (i % 500 == 0)
            m_Elements.ArcOf(AcGePoint2d(x, y), 1.0 + (random() % 4), 0.5, 1.5);
        else if (dx != 0.0 || dy != 0.0)
            m_Elements.Line(x, y, x + dx, y + dy);
    }
    std::vector<CQndElement*> sorted(m_Elements.m_List.begin(), m_Elements.m_List.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CQndElement* a, const CQndElement* b)
                     { return ElementBoxArea(*a) < ElementBoxArea(*b); });
    size_t zero = 0;
    for (const CQndElement* element : sorted)
        zero += ElementBoxArea(*element) == 0.0 ? 1 : 0;
    ASSERT_GT(zero, 1000u);
    Square(500, 500, 0.004);
    Process();
    EXPECT_TRUE(std::vector<CQndElement*>(m_Elements.m_List.begin(), m_Elements.m_List.end()) ==
                sorted);
}

// The sort by area, on one worker and on several (enough entries for more
// than one range each), against std::stable_sort: ties keep their order,
// both zeros are one key, and digits that every entry shares are passed over.
TEST(SortByAreaBitsTest, LeavesTheOrderOfAStableSort)
{
    typedef std::vector<std::pair<double, uint32_t>> Order;
    std::mt19937_64 random(11);
    auto make = [&](size_t count, double (*area)(std::mt19937_64&))
    {
        Order order;
        for (size_t i = 0; i < count; ++i)
            order.push_back(std::make_pair(area(random), static_cast<uint32_t>(i)));
        return order;
    };
    const struct
    {
        const char* name;
        size_t count;
        double (*area)(std::mt19937_64&);
    } cases[] = {
        {"few values, zeros of both signs", 300000,
         [](std::mt19937_64& r)
         { return r() % 3 == 0 ? (r() % 2 ? 0.0 : -0.0) : 0.25 * (r() % 7); }},
        {"spread over many binades", 300000,
         [](std::mt19937_64& r)
         { return std::ldexp(1.0 + (r() % 1000) / 1000.0, static_cast<int>(r() % 80) - 40); }},
        {"many short runs of one top digit, with ties", 300000,
         [](std::mt19937_64& r)
         {
             return std::ldexp(1.0 + static_cast<double>(r() % 4) / 16.0 +
                                   static_cast<double>(r() % 8) * 0x1p-40,
                               static_cast<int>(r() % 2040) - 1020);
         }},
        {"low bytes only", 300000,
         [](std::mt19937_64& r) { return 1.0 + static_cast<double>(r() % 4096) * 0x1p-52; }},
        {"one value", 1000, [](std::mt19937_64&) { return 3.0; }},
        {"small", 5, [](std::mt19937_64& r) { return static_cast<double>(r() % 3); }},
    };
    for (const auto& c : cases)
        for (const int workers : {1, 4})
        {
            SCOPED_TRACE(std::string(c.name) + ", workers " + std::to_string(workers));
            WorkerCount count(workers);
            Order order = make(c.count, c.area);
            Order expected = order;
            std::stable_sort(
                expected.begin(), expected.end(),
                [](const std::pair<double, uint32_t>& a, const std::pair<double, uint32_t>& b)
                { return a.first < b.first; });
            ASSERT_TRUE(SortByAreaBits(order));
            ASSERT_EQ(order.size(), expected.size());
            for (size_t i = 0; i < order.size(); ++i)
                ASSERT_EQ(order[i].second, expected[i].second) << "at " << i;
        }
}

TEST(SortByAreaBitsTest, RefusesNegativeAndNanAreasAndLeavesTheOrder)
{
    for (const double bad : {-1.0, std::numeric_limits<double>::quiet_NaN()})
    {
        std::vector<std::pair<double, uint32_t>> order = {{2.0, 0}, {bad, 1}, {1.0, 2}};
        EXPECT_FALSE(SortByAreaBits(order));
        EXPECT_EQ(order[0].second, 0u);
        EXPECT_EQ(order[1].second, 1u);
        EXPECT_EQ(order[2].second, 2u);
    }
}

TEST_F(HullProcessingTest, OfBridgesLeavingAPointTogetherOnlyTheShortestStays)
{
    typedef std::pair<AcGePoint2d, AcGePoint2d> Segment;
    struct Case
    {
        const char* name;
        std::vector<Segment> bridges;
        std::vector<double> kept; // lengths, in list order
    };
    const AcGePoint2d o(0, 0);
    const std::vector<Case> cases = {
        {"three the same way", {{o, {0.003, 0}}, {o, {0.001, 0}}, {o, {0.002, 0}}}, {0.001}},
        {"the same way, meeting at their far ends", {{{0.003, 0}, o}, {o, {0.001, 0}}}, {0.001}},
        {"opposite ways", {{o, {0.003, 0}}, {o, {-0.002, 0}}}, {0.003, 0.002}},
        {"two the same way and one across",
         {{o, {0, 0.002}}, {o, {0.002, 0.002}}, {o, {0.001, 0.001}}},
         {0.002, std::sqrt(2.0) * 0.001}},
        {"the same way from points farther apart than the elemental tolerance",
         {{o, {0.003, 0}}, {{0, 2e-5}, {0.002, 2e-5}}},
         {0.003, 0.002}},
    };
    auto rounded = [](double length) { return std::round(length * 1e12) / 1e12; };
    for (const Case& c : cases)
    {
        ElementList bridges;
        for (const Segment& b : c.bridges)
            bridges.push_back(new CQndElement(std::vector<AcGePoint2d>{b.first, b.second}));
        RemoveDuplicateBridges(bridges);
        std::vector<double> kept;
        for (const CQndElement* bridge : bridges)
            kept.push_back(rounded(bridge->m_Length));
        std::vector<double> expected;
        for (double length : c.kept)
            expected.push_back(rounded(length));
        EXPECT_EQ(expected, kept) << c.name;
        DeleteElements(bridges);
    }
}

} // namespace
