// Twins among open elements (mid point and sorted ends) and among closed
// elements (five samples each): the earlier one stays.
#include "intersect_support.h"

#include "geometry/duplicate_removal.h"

namespace
{
class DuplicateRemovalTest : public IntersectTest
{
};
} // namespace

TEST_F(DuplicateRemovalTest, OpenTwinsGoAndTheEarlierStays)
{
    const double tol = 0.01;
    struct Case
    {
        const char* name;
        std::function<void(Elements&)> build;
        int removed;
    };
    const std::vector<Case> cases = {
        {"identical lines", [](Elements& e) { e.Line(0, 0, 10, 0), e.Line(0, 0, 10, 0); }, 1},
        {"reversed twin", [](Elements& e) { e.Line(0, 0, 10, 0), e.Line(10, 0, 0, 0); }, 1},
        {"ends 0.9 tol apart",
         [tol](Elements& e) { e.Line(0, 0, 10, 0), e.Line(0, 0.9 * tol, 10, 0.9 * tol); }, 1},
        {"ends 1.0 tol apart", [tol](Elements& e) { e.Line(0, 0, 10, 0), e.Line(0, tol, 10, tol); },
         0},
        {"three identical lines",
         [](Elements& e) { e.Line(0, 0, 1, 1), e.Line(0, 0, 1, 1), e.Line(1, 1, 0, 0); }, 2},
        {"arcs with the same ends bulging to opposite sides",
         [](Elements& e)
         {
             e.ArcOf(AcGePoint2d(0, 0), 1, 0, kPi);
             e.ArcOf(AcGePoint2d(0, 0), 1, kPi, 2 * kPi);
         },
         0},
        {"same ends, other middle",
         [](Elements& e)
         {
             e.Line(-1, 0, 1, 0);
             e.ArcOf(AcGePoint2d(0, 0), 1, 0, kPi);
         },
         0},
        {"points only", [](Elements& e) { e.Point(0, 0), e.Point(0, 0); }, 0},
    };
    for (const Case& c : cases)
    {
        Elements e;
        c.build(e);
        const CQndElement* first = e.m_List.front();
        const size_t before = e.m_List.size();
        EXPECT_EQ(RemoveDuplicateElements(e.m_List, tol), c.removed) << c.name;
        EXPECT_EQ(e.m_List.size(), before - c.removed) << c.name;
        EXPECT_EQ(e.m_List.front(), first) << c.name;
    }
}

TEST_F(DuplicateRemovalTest, PointElementsTakeNoPart)
{
    Elements e;
    e.Point(5, 0);
    CQndElement* line = e.Line(0, 0, 10, 0);
    e.Point(5, 0);
    e.Line(0, 0, 10, 0);
    EXPECT_EQ(RemoveDuplicateElements(e.m_List, 0.01), 1);
    EXPECT_EQ(CountType(e.m_List, kPoint), 2);
    EXPECT_EQ(*std::next(e.m_List.begin()), line);
}

TEST_F(DuplicateRemovalTest, CoincidentClosedElementsGo)
{
    struct Case
    {
        const char* name;
        std::function<void(Elements&)> build;
        int removed;
    };
    const std::vector<Case> cases = {
        {"identical circles",
         [](Elements& e)
         {
             e.Circle(AcGePoint2d(1, 1), 2);
             e.Circle(AcGePoint2d(1, 1), 2);
         },
         1},
        {"three identical circles and an ellipse twin",
         [](Elements& e)
         {
             e.Circle(AcGePoint2d(1, 1), 2);
             e.Ellipse(AcGePoint2d(9, 9), 3, 1);
             e.Circle(AcGePoint2d(1, 1), 2);
             e.Ellipse(AcGePoint2d(9, 9), 3, 1);
             e.Circle(AcGePoint2d(1, 1), 2);
         },
         3},
        {"concentric circles",
         [](Elements& e)
         {
             e.Circle(AcGePoint2d(1, 1), 2);
             e.Circle(AcGePoint2d(1, 1), 2.5);
         },
         0},
        {"one circle", [](Elements& e) { e.Circle(AcGePoint2d(1, 1), 2); }, 0},
        {"no closed element", [](Elements& e) { e.Line(0, 0, 1, 0), e.Line(0, 0, 1, 0); }, 0},
    };
    for (const Case& c : cases)
    {
        Elements e;
        c.build(e);
        const CQndElement* first = e.m_List.front();
        const size_t before = e.m_List.size();
        EXPECT_EQ(RemoveCoincidentClosedElements(e.m_List), c.removed) << c.name;
        EXPECT_EQ(e.m_List.size(), before - c.removed) << c.name;
        EXPECT_EQ(e.m_List.front(), first) << c.name;
    }
    ElementList empty;
    EXPECT_EQ(RemoveCoincidentClosedElements(empty), 0);
}
