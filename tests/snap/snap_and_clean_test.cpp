// The snap-and-clean stage on small element lists: which gaps are bridged,
// what clusters of ends become, elements crossing a hull, and what is left
// in the list.
#include "snap_support.h"

#include "geometry/element_passes.h"
#include "geometry/snap_and_clean.h"

#include <cmath>
#include <limits>
#include <set>

namespace
{

class SnapAndCleanTest : public SnapTest
{
protected:
    // Runs the stage; the edges of the elements it made. An element that
    // meets a ring only at its end is still handed to splitting and comes
    // back as a new copy of itself, so callers compare with AllEdges.
    std::set<Edge> Snap()
    {
        const int32_t before = m_Elements.MaxId();
        m_Result = SnapAndCleanElements(m_Elements.m_List);
        std::set<Edge> made;
        for (const CQndElement* element : MadeAfter(m_Elements.m_List, before))
            made.insert(EdgeOf(*element));
        m_Made = MadeAfter(m_Elements.m_List, before).size();
        return made;
    }

    std::set<Edge> AllEdges() const
    {
        std::set<Edge> edges;
        for (const CQndElement* element : m_Elements.m_List)
            edges.insert(EdgeOf(*element));
        return edges;
    }

    // A line of length 1 from p straight away from centre.
    void Spoke(const AcGePoint2d& p, const AcGePoint2d& centre)
    {
        const CQndElement* spoke = m_Elements.Line(p, p + (p - centre).normal());
        m_Spokes.insert(EdgeOf(*spoke));
    }

    std::set<Edge> WithSpokes(std::set<Edge> edges) const
    {
        edges.insert(m_Spokes.begin(), m_Spokes.end());
        return edges;
    }

    static std::set<Edge> Outline(const std::vector<AcGePoint2d>& corners)
    {
        std::set<Edge> edges;
        for (size_t i = 0; i < corners.size(); ++i)
            edges.insert(MakeEdge(corners[i], corners[(i + 1) % corners.size()]));
        return edges;
    }

    int Ends(const AcGePoint2d& p) const
    {
        int count = 0;
        for (const CQndElement* element : m_Elements.m_List)
            count += (element->GetStartPoint().distanceTo(p) < 1e-9) +
                     (element->GetEndPoint().distanceTo(p) < 1e-9);
        return count;
    }

    Elements m_Elements;
    std::set<Edge> m_Spokes;
    int m_Result = 0;
    size_t m_Made = 0;
};

TEST_F(SnapAndCleanTest, EmptyListIsNothingToDoAndPointsAloneVanish)
{
    EXPECT_EQ(700, SnapAndCleanElements(m_Elements.m_List));
    m_Elements.Point(0, 0);
    m_Elements.Point(3, 0);
    m_Elements.Point(7, 7);
    EXPECT_EQ(100, SnapAndCleanElements(m_Elements.m_List));
    EXPECT_TRUE(m_Elements.m_List.empty());
}

// Two lines whose ends are `gap` apart: (0, 0)-(1, 0) and (1, gap)-(1, 1).
TEST_F(SnapAndCleanTest, GapUpToTheMainToleranceIsBridged)
{
    const double main = CFuzzData::m_MainFuzz;
    struct Case
    {
        const char* name;
        double gap;
        bool bridged;
    };
    const std::vector<Case> cases = {
        {"0.9 x main", 0.9 * main, true},
        {"exactly main", main, true},
        {"slightly more than main", 1.01 * main, false},
        {"within the elemental tolerance", 0.5 * CFuzzData::m_ElementalFuzz, false},
    };
    for (const Case& c : cases)
    {
        CQndElement* first = m_Elements.Line(0, 0, 1, 0);
        CQndElement* second = m_Elements.Line(1, c.gap, 1, 1);
        const int hullsBefore = g_HullCounter;
        const std::set<Edge> made = Snap();
        EXPECT_EQ(100, m_Result) << c.name;
        if (c.bridged)
        {
            EXPECT_EQ((std::set<Edge>{MakeEdge({1, 0}, {1, c.gap})}), made) << c.name;
            EXPECT_EQ(1u, m_Made) << c.name;
            EXPECT_EQ(hullsBefore + 1, g_HullCounter) << c.name;
        }
        else
        {
            EXPECT_EQ(0u, m_Made) << c.name;
            EXPECT_EQ(hullsBefore, g_HullCounter) << c.name;
        }
        // The lines themselves stay as they were, ids included.
        ASSERT_EQ(c.bridged ? 3u : 2u, m_Elements.m_List.size()) << c.name;
        EXPECT_EQ(first, m_Elements.m_List.front()) << c.name;
        EXPECT_EQ(MakeEdge({0, 0}, {1, 0}), EdgeOf(*first)) << c.name;
        EXPECT_EQ(MakeEdge({1, c.gap}, {1, 1}), EdgeOf(*second)) << c.name;
        DeleteElements(m_Elements.m_List);
    }
}

TEST_F(SnapAndCleanTest, PointNearALineEndIsBridgedAndThenRemoved)
{
    CQndElement* line = m_Elements.Line(0, 0, 1, 0);
    CQndElement* point = m_Elements.Point(1.005, 0);
    const int32_t pointId = point->m_Id;
    const std::set<Edge> made = Snap();
    EXPECT_EQ((std::set<Edge>{MakeEdge({1, 0}, {1.005, 0})}), made);
    EXPECT_EQ(2u, m_Elements.m_List.size());
    EXPECT_EQ(line, m_Elements.m_List.front());
    EXPECT_FALSE(HasElementWithId(m_Elements.m_List, pointId));
}

// Ends of lines leaving the cluster outwards: a ring through all of them.
TEST_F(SnapAndCleanTest, NearlyCoincidentEndsGetOneRing)
{
    std::vector<AcGePoint2d> pentagon;
    for (int k = 0; k < 5; ++k)
    {
        const double angle = kPi / 2 + k * 2 * kPi / 5;
        pentagon.push_back(AcGePoint2d(0.004 * std::cos(angle), 0.004 * std::sin(angle)));
    }
    const std::vector<std::vector<AcGePoint2d>> clusters = {
        {{0, 0}, {0.004, 0.001}, {0.001, 0.005}},
        pentagon,
    };
    for (const std::vector<AcGePoint2d>& ends : clusters)
    {
        AcGePoint2d centre(0, 0);
        for (const AcGePoint2d& p : ends)
            centre += p.asVector() / static_cast<double>(ends.size());
        for (const AcGePoint2d& p : ends)
            Spoke(p, centre);
        Snap();
        EXPECT_EQ(WithSpokes(Outline(ends)), AllEdges()) << ends.size() << " ends";
        EXPECT_EQ(2 * ends.size(), m_Elements.m_List.size()) << ends.size() << " ends";
        DeleteElements(m_Elements.m_List);
        m_Spokes.clear();
    }
}

// a-b-c and b-c-d are clusters of their own whichever end opens first; the
// younger ring takes the older one over, so the rhombus a-b-d-c comes out,
// without the common side b-c.
TEST_F(SnapAndCleanTest, NeighbouringClustersMakeOneOutline)
{
    const AcGePoint2d a(0, 0), b(0.008, 0), c(0.004, 0.006), d(0.012, 0.006);
    for (const AcGePoint2d& p : {a, b, c, d})
        Spoke(p, AcGePoint2d(0.006, 0.003));
    Snap();
    EXPECT_EQ(WithSpokes(Outline({a, b, d, c})), AllEdges());
    EXPECT_EQ(8u, m_Elements.m_List.size());
}

// Ends along a line, farther apart end to end than the main tolerance: a
// chain, and where one cluster leaves an end out, a bridge to it.
TEST_F(SnapAndCleanTest, EndsAlongALineGetAChain)
{
    const std::vector<double> xs = {0, 0.004, 0.008, 0.012};
    const std::vector<double> angles = {-150, -110, -70, -30};
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const double a = angles[i] * kPi / 180;
        m_Elements.Line(xs[i], 0, xs[i] + std::cos(a), std::sin(a));
    }
    EXPECT_EQ((std::set<Edge>{MakeEdge({0, 0}, {0.004, 0}), MakeEdge({0.004, 0}, {0.008, 0}),
                              MakeEdge({0.008, 0}, {0.012, 0})}),
              Snap());
    EXPECT_EQ(3u, m_Made);
}

// A line passing through a cluster's ring is cut where it crosses the ring,
// and the ring gets a vertex there: pieces and hull edges meet.
TEST_F(SnapAndCleanTest, ElementCrossingARingIsSplitAndJoined)
{
    const AcGePoint2d a(0, 0), b(0.008, 0), c(0.004, 0.007);
    for (const AcGePoint2d& p : {a, b, c})
        Spoke(p, AcGePoint2d(0.004, 0.0025));
    const int32_t crossingId = m_Elements.Line(-1, 0.003, 1, 0.003)->m_Id;
    const double x = 0.004 * 3.0 / 7.0; // where y = 0.003 meets a-c
    const AcGePoint2d left(x, 0.003), right(0.008 - x, 0.003);

    Snap();
    EXPECT_FALSE(HasElementWithId(m_Elements.m_List, crossingId));
    const std::set<Edge> expected = {// the pieces of the crossing line
                                     MakeEdge({-1, 0.003}, left), MakeEdge(left, right),
                                     MakeEdge(right, {1, 0.003}),
                                     // the ring with the crossing points
                                     MakeEdge(a, b), MakeEdge(b, right), MakeEdge(right, c),
                                     MakeEdge(c, left), MakeEdge(left, a)};
    EXPECT_EQ(WithSpokes(expected), AllEdges());
    EXPECT_EQ(11u, m_Elements.m_List.size());
    EXPECT_EQ(4, Ends(left));
    EXPECT_EQ(4, Ends(right));
}

// Ends that cannot be evaluated are traced with their element and take part
// without disturbing the others, which are bridged as usual.
TEST_F(SnapAndCleanTest, NonFiniteEndsAreTracedAndKept)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        std::function<CQndElement*(Elements&)> make;
        bool arc;
    };
    const std::vector<Case> cases = {
        {"line with a NaN end", [nan](Elements& l) { return l.Line(5, 5, nan, 5); }, false},
        {"line with an infinite end", [inf](Elements& l) { return l.Line(5, 5, -inf, 5); }, false},
        {"arc of a NaN centre",
         [nan](Elements& l)
         { return l.Add(new CQndElement(new AcGeCircArc2d(AcGePoint2d(nan, 5), 1, 0, 1), kArc)); },
         true},
    };
    for (const Case& c : cases)
    {
        m_Elements.Line(0, 0, 1, 0);
        m_Elements.Line(1, 0.005, 1, 1);
        const CQndElement* spoiled = c.make(m_Elements);
        const std::string expected = "\n---Type: <" + std::to_string(spoiled->m_Type) + ">, Id: <" +
                                     std::to_string(spoiled->m_Id) + ">, DequeSize: <2>";
        std::set<Edge> made;
        const std::string traces = CaptureTraces([&] { made = Snap(); });
        EXPECT_NE(std::string::npos, traces.find(expected)) << c.name << traces;
        EXPECT_EQ(c.arc, traces.find("\n---Interval1: <") != std::string::npos) << c.name;
        EXPECT_EQ((std::set<Edge>{MakeEdge({1, 0}, {1, 0.005})}), made) << c.name;
        DeleteElements(m_Elements.m_List);
    }
}

// Ends that already meet make no hull; twins among the curves go first.
TEST_F(SnapAndCleanTest, MeetingEndsAndTwinsMakeNoHull)
{
    m_Elements.Line(0, 0, 1, 0);
    m_Elements.Line(1, 0, 1, 1);
    m_Elements.Line(1, 1, 0, 0);
    const int32_t twin = m_Elements.Line(1, 0, 0, 0)->m_Id;
    m_Elements.Point(1, 1);
    const int hullsBefore = g_HullCounter;
    EXPECT_TRUE(Snap().empty());
    EXPECT_EQ(hullsBefore, g_HullCounter);
    EXPECT_EQ(3u, m_Elements.m_List.size());
    EXPECT_FALSE(HasElementWithId(m_Elements.m_List, twin));
}

} // namespace
