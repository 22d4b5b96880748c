// Cluster hulls: chain or ring, the order of a chain, the ring outline and
// what it does with inner members, merging of overlapping rings, edges.
#include "snap_support.h"

#include "geometry/element_passes.h"

namespace
{

class HullTest : public SnapTest
{
protected:
    void TearDown() override
    {
        g_HullMap.clear();
        SnapTest::TearDown();
    }

    // A hull over new members at these points, in this order.
    CQndConvexHull* Build(const std::vector<AcGePoint2d>& points)
    {
        ClusterMembers members;
        for (const AcGePoint2d& p : points)
            members.push_back(m_Slots.Add(p.x, p.y));
        m_Members = members;
        return new CQndConvexHull(members);
    }

    static std::vector<Edge> EdgesOf(const CQndConvexHull& hull)
    {
        ElementList edges;
        EXPECT_EQ(100, hull.AppendEdgeElements(edges));
        std::vector<Edge> result;
        for (const CQndElement* edge : edges)
            result.push_back(EdgeOf(*edge));
        DeleteElements(edges);
        return result;
    }

    static std::vector<AcGePoint2d> ChainOf(const CQndConvexHull& hull)
    {
        std::vector<AcGePoint2d> points;
        for (const BoostPoint& p : hull.m_Chain)
            points.push_back(AcGePoint2d(bg::get<0>(p), bg::get<1>(p)));
        return points;
    }

    Slots m_Slots;
    ClusterMembers m_Members;
};

TEST_F(HullTest, TwoMembersMakeAChainOfOneEdgeAndIdsKeepRising)
{
    CQndConvexHull* hull = Build({{0.005, 0.002}, {0, 0}});
    EXPECT_EQ(kHullChain, hull->m_Kind);
    EXPECT_EQ(g_HullCounter, hull->m_Id);
    EXPECT_EQ(hull, g_HullMap.find(hull->m_Id)->second);
    EXPECT_EQ((std::vector<Edge>{MakeEdge({0, 0}, {0.005, 0.002})}), EdgesOf(*hull));
    for (const FixPointValue& member : m_Members)
        EXPECT_EQ(hull, HullInSlot(member));

    CQndConvexHull* next = Build({{1, 1}, {1.001, 1}});
    EXPECT_EQ(hull->m_Id + 1, next->m_Id);
}

TEST_F(HullTest, ChainRunsFromTheLesserEndOfTheLongerExtent)
{
    struct Case
    {
        const char* name;
        std::vector<AcGePoint2d> members;
        std::vector<AcGePoint2d> chain;
    };
    const std::vector<Case> cases = {
        {"along x, from the least x",
         {{0.006, 0}, {0, 0}, {0.003, 0}},
         {{0, 0}, {0.003, 0}, {0.006, 0}}},
        {"along y, from the least y",
         {{0, 0.003}, {0, 0.006}, {0, 0}},
         {{0, 0}, {0, 0.003}, {0, 0.006}}},
        {"equal extents: from the least y",
         {{0, 0.006}, {0.003, 0.003}, {0.006, 0}},
         {{0.006, 0}, {0.003, 0.003}, {0, 0.006}}},
        {"off the line by exactly 5% of its length: still a chain",
         {{20, 0}, {10, 1}, {0, 0}},
         {{0, 0}, {10, 1}, {20, 0}}},
    };
    for (const Case& c : cases)
    {
        CQndConvexHull* hull = Build(c.members);
        EXPECT_EQ(kHullChain, hull->m_Kind) << c.name;
        EXPECT_EQ(c.chain, ChainOf(*hull)) << c.name;
        EXPECT_EQ(c.chain.size() - 1, EdgesOf(*hull).size()) << c.name;
    }
}

TEST_F(HullTest, JustBeyondFivePercentIsARing)
{
    CQndConvexHull* hull = Build({{20, 0}, {10, 1.001}, {0, 0}});
    EXPECT_EQ(kHullRing, hull->m_Kind);
    EXPECT_EQ(3u, EdgesOf(*hull).size());
    EXPECT_TRUE(hull->m_Chain.empty());
}

TEST_F(HullTest, RingOfASquareTakesTheInnerMemberInside)
{
    const double s = 0.008;
    CQndConvexHull* hull = Build({{0.002, 0.003}, {0, 0}, {s, 0}, {s, s}, {0, s}});
    ASSERT_EQ(kHullRing, hull->m_Kind);
    const BoostRing& ring = hull->m_Polygon.outer();
    ASSERT_EQ(5u, ring.size());
    EXPECT_TRUE(bg::equals(ring.front(), ring.back()));
    EXPECT_NEAR(s * s, bg::area(hull->m_Polygon), 1e-15); // counter-clockwise
    const std::vector<Edge> edges = EdgesOf(*hull);
    EXPECT_EQ(4u, edges.size());
    for (const Edge& e : {MakeEdge({0, 0}, {s, 0}), MakeEdge({s, 0}, {s, s}),
                          MakeEdge({s, s}, {0, s}), MakeEdge({0, s}, {0, 0})})
        EXPECT_EQ(1, std::count(edges.begin(), edges.end(), e));

    std::vector<FixPointValue> members(m_Members.begin(), m_Members.end());
    EXPECT_TRUE(SlotHoldsTrue(members[0]));
    for (size_t i = 1; i < members.size(); ++i)
        EXPECT_EQ(hull, HullInSlot(members[i])) << i;
    EXPECT_TRUE(hull->m_RingOrder.empty());
}

// A member pushed into the square's right side: the outline turns right
// there by 2 atan(dent / 5).
TEST_F(HullTest, ShallowRightTurnStaysOnTheRingDeepOneGoes)
{
    struct Case
    {
        double dent;
        bool stays;
    };
    for (const Case& c : {Case{0.05, true}, Case{0.2, false}})
    {
        CQndConvexHull* hull = Build({{0, 0}, {10, 0}, {10 - c.dent, 5}, {10, 10}, {0, 10}});
        ASSERT_EQ(kHullRing, hull->m_Kind);
        const FixPointValue dented = *std::next(m_Members.begin(), 2);
        EXPECT_EQ(c.stays ? 6u : 5u, hull->m_Polygon.outer().size()) << c.dent;
        EXPECT_EQ(c.stays, HullInSlot(dented) == hull) << c.dent;
        EXPECT_EQ(!c.stays, SlotHoldsTrue(dented)) << c.dent;
    }
}

TEST(HullTurn, LeftStraightAndSlightRightTurnsHold)
{
    const BoostPoint a(0, 0), b(1, 0);
    EXPECT_TRUE(IsHullTurn(a, b, BoostPoint(2, 1)));     // left
    EXPECT_TRUE(IsHullTurn(a, b, BoostPoint(2, 0)));     // straight
    EXPECT_TRUE(IsHullTurn(a, b, BoostPoint(2, -0.04))); // right by 0.04 rad
    EXPECT_FALSE(IsHullTurn(a, b, BoostPoint(2, -0.045)));
    EXPECT_FALSE(IsHullTurn(a, b, BoostPoint(2, -1)));
}

TEST_F(HullTest, YoungerRingTakesOverAnOverlappingOlderRing)
{
    CQndConvexHull* older = Build({{0, 0}, {2, 0}, {1, 2}});
    const FixPointValue top = m_Members.back();
    ClusterMembers members{m_Slots.Add(1, 1), m_Slots.Add(3, 1), top};
    CQndConvexHull* younger = new CQndConvexHull(members);

    EXPECT_TRUE(older->m_Absorbed);
    EXPECT_EQ(younger->m_MapPos, older->m_Absorber);
    EXPECT_FALSE(younger->m_Absorbed);
    ASSERT_EQ(1u, younger->m_AbsorbedHulls.size());
    EXPECT_EQ(older->m_MapPos, *younger->m_AbsorbedHulls.begin());
    // Triangles of areas 2 and 1 overlapping by 0.25.
    EXPECT_NEAR(2.75, bg::area(younger->m_Polygon), 1e-12);
    EXPECT_TRUE(younger->m_TouchingHulls.empty());
    // The older ring's members keep naming it; readers follow m_Absorber.
    EXPECT_EQ(older, HullInSlot(FixPointValue(BoostPoint(0, 0), &m_Slots.m_Slots.front())));
}

TEST_F(HullTest, RingsMeetingAtOnePointStaySeparate)
{
    CQndConvexHull* older = Build({{0, 0}, {2, 0}, {1, 2}});
    const FixPointValue top = m_Members.back();
    ClusterMembers members{top, m_Slots.Add(0, 4), m_Slots.Add(2, 4)};
    CQndConvexHull* younger = new CQndConvexHull(members);
    EXPECT_FALSE(older->m_Absorbed);
    EXPECT_TRUE(younger->m_AbsorbedHulls.empty());
    EXPECT_NEAR(2.0, bg::area(younger->m_Polygon), 1e-12);
    EXPECT_NEAR(2.0, bg::area(older->m_Polygon), 1e-12);
}

// A third ring overlapping a ring that already absorbed another takes both.
TEST_F(HullTest, AbsorptionAlwaysNamesTheFinalAbsorber)
{
    CQndConvexHull* first = Build({{0, 0}, {2, 0}, {1, 2}});
    const FixPointValue firstTop = m_Members.back();
    ClusterMembers second{m_Slots.Add(1, 1), m_Slots.Add(3, 1), firstTop};
    CQndConvexHull* middle = new CQndConvexHull(second);
    // Names the first (absorbed) ring through a member it still holds.
    const FixPointValue firstBase = m_Members.front();
    ClusterMembers third{firstBase, m_Slots.Add(0.5, 0.5), m_Slots.Add(-1, 0.5)};
    CQndConvexHull* last = new CQndConvexHull(third);

    EXPECT_TRUE(first->m_Absorbed);
    EXPECT_TRUE(middle->m_Absorbed);
    EXPECT_EQ(last->m_MapPos, first->m_Absorber);
    EXPECT_EQ(last->m_MapPos, middle->m_Absorber);
    EXPECT_EQ(2u, last->m_AbsorbedHulls.size());
    EXPECT_TRUE(middle->m_AbsorbedHulls.empty());
    EXPECT_GT(bg::area(last->m_Polygon), 2.75);
}

TEST_F(HullTest, ChainNeverEndsAtAMemberAHullHolds)
{
    struct Case
    {
        const char* name;
        std::vector<bool> held; // per member along x
        std::vector<AcGePoint2d> chain;
    };
    const std::vector<Case> cases = {
        {"both ends held", {true, false, false, true}, {{0.003, 0}, {0.006, 0}}},
        {"two members, one held", {true, false}, {{0.003, 0}}},
        {"a held member inside stays", {false, true, false}, {{0, 0}, {0.003, 0}, {0.006, 0}}},
    };
    for (const Case& c : cases)
    {
        ClusterMembers members;
        for (size_t i = 0; i < c.held.size(); ++i)
        {
            members.push_back(m_Slots.Add(0.003 * i, 0));
            if (c.held[i])
                members.back().second->SetInside();
        }
        CQndConvexHull* hull = new CQndConvexHull(members);
        EXPECT_EQ(kHullChain, hull->m_Kind) << c.name;
        EXPECT_EQ(c.chain, ChainOf(*hull)) << c.name;
        EXPECT_EQ(c.chain.size() - 1, EdgesOf(*hull).size()) << c.name;
        for (const FixPointValue& member : members)
        {
            const bool onChain =
                std::count(c.chain.begin(), c.chain.end(),
                           AcGePoint2d(bg::get<0>(member.first), bg::get<1>(member.first))) > 0;
            if (onChain)
            {
                EXPECT_EQ(hull, HullInSlot(member)) << c.name;
            }
        }
    }
}

TEST_F(HullTest, SmallInnerRingsGoLargeOnesStay)
{
    CQndConvexHull* hull = Build({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto diamond = [](double cx, double cy, double r)
    {
        // Clockwise, as inner rings are.
        return BoostRing{{cx, cy + r}, {cx + r, cy}, {cx, cy - r}, {cx - r, cy}, {cx, cy + r}};
    };
    hull->m_Polygon.inners().push_back(diamond(2, 2, 0.49));
    hull->m_Polygon.inners().push_back(diamond(7, 7, 0.51));
    hull->m_Polygon.inners().push_back(diamond(2, 7, 0.3));
    EXPECT_EQ(100, hull->RemoveSmallInnerRings(0.5));
    ASSERT_EQ(1u, hull->m_Polygon.inners().size());
    EXPECT_TRUE(bg::equals(BoostPoint(7, 7.51), hull->m_Polygon.inners().front().front()));
    // Their edges would have come after the outline's.
    EXPECT_EQ(8u, EdgesOf(*hull).size());
}

} // namespace
