// The in-place list passes: what each takes, moves, makes or keeps, the order
// it leaves, and what a cancellation leaves behind.
#include "intersect_support.h"

#include "geometry/element_passes.h"
#include "services/result_codes.h"

#include <cmath>
#include <limits>

namespace
{
class ElementPassesTest : public IntersectTest
{
};

std::vector<int32_t> Ids(const ElementList& elements)
{
    std::vector<int32_t> ids;
    for (const CQndElement* element : elements)
        ids.push_back(element->m_Id);
    return ids;
}

// The next poll throws the cancel code.
void ArmCancel(CAppContext* context)
{
    g_AbortRequested = true;
    context->m_StepCounter = kCancelPollInterval - 1;
}
} // namespace

TEST_F(ElementPassesTest, EmptyListsGiveTheirResultCodesAndStayEmpty)
{
    ElementList empty;
    ElementList target;
    EXPECT_EQ(RemoveTinyElements(empty), kResultNone);
    EXPECT_EQ(RemoveInvalidElements(empty), kResultNone);
    EXPECT_EQ(ExtractElementsByType(empty, kPoint, target), kResultNone);
    EXPECT_EQ(MoveClosedElements(empty, target), kResultOk);
    EXPECT_EQ(DeleteElements(empty), kResultOk);
    EXPECT_EQ(SplitElementsAtExtremePoints(empty), kResultOk);
    EXPECT_EQ(CollapseTinyElements(empty), 0);
    EXPECT_EQ(RemovePointsOnElements(empty), kResultOk);
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(target.empty());
}

TEST_F(ElementPassesTest, TinyAndInvalidElementsAreDestroyedInPlace)
{
    Elements e;
    CQndElement* a = e.Line(0, 0, 1, 0);
    e.Line(0, 0, 1e-5, 0); // exactly m_ElementalFuzz long
    CQndElement* point = e.Point(3, 3);
    CQndElement* b = e.Line(0, 0, 2e-5, 0);
    EXPECT_EQ(RemoveTinyElements(e.m_List), 1);
    EXPECT_EQ(Ids(e.m_List), (std::vector<int32_t>{a->m_Id, point->m_Id, b->m_Id}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    CQndElement* bad = e.Line(0, 0, nan, 1);
    ASSERT_TRUE(bad->m_Invalid);
    EXPECT_EQ(RemoveInvalidElements(e.m_List), kResultOk);
    EXPECT_EQ(Ids(e.m_List), (std::vector<int32_t>{a->m_Id, point->m_Id, b->m_Id}));
}

TEST_F(ElementPassesTest, MovesKeepOrderAndIdentity)
{
    Elements e;
    ElementList target;
    CQndElement* line = e.Line(0, 0, 1, 0);
    CQndElement* circle = e.Circle(AcGePoint2d(0, 0), 1);
    CQndElement* point = e.Point(1, 1);
    CQndElement* ellipse = e.Ellipse(AcGePoint2d(5, 5), 2, 1);
    CQndElement* arc = e.ArcOf(AcGePoint2d(0, 0), 1, 0, 1);

    EXPECT_EQ(ExtractElementsByType(e.m_List, kNurbs, target), kResultOk);
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(e.m_List.size(), 5u);

    EXPECT_EQ(MoveClosedElements(e.m_List, target), kResultOk);
    EXPECT_EQ(Ids(target), (std::vector<int32_t>{circle->m_Id, ellipse->m_Id}));
    EXPECT_EQ(Ids(e.m_List), (std::vector<int32_t>{line->m_Id, point->m_Id, arc->m_Id}));
    EXPECT_EQ(ExtractElementsByType(e.m_List, kPoint, target), kResultOk);
    EXPECT_EQ(target.back(), point);
    DeleteElements(target);
}

TEST_F(ElementPassesTest, CancelledExtractionDestroysTheWholeTarget)
{
    Elements e;
    ElementList target;
    target.push_back(new CQndElement(AcGePoint2d(9, 9)));
    e.Point(0, 0);
    e.Line(0, 0, 1, 1);
    e.Point(1, 1);
    ArmCancel(m_Context);
    EXPECT_THROW(
        {
            try
            {
                ExtractElementsByType(e.m_List, kPoint, target);
            }
            catch (int code)
            {
                EXPECT_EQ(code, kCancelCode);
                throw;
            }
        },
        int);
    EXPECT_TRUE(target.empty());
    // The poll runs after the first element was handled: it was taken (and
    // destroyed with the target); the rest is still in the source.
    EXPECT_EQ(e.m_List.size(), 2u);
}

TEST_F(ElementPassesTest, ExtremePointSplitReplacesArcsByPiecesAtTheEnd)
{
    Elements e;
    CQndElement* arc = e.ArcOf(AcGePoint2d(0, 0), 1, 0, 1.5 * kPi);
    CQndElement* line = e.Line(5, 5, 6, 6);
    const int32_t arcId = arc->m_Id;
    EXPECT_EQ(SplitElementsAtExtremePoints(e.m_List), kResultOk);
    ASSERT_EQ(e.m_List.size(), 3u);
    EXPECT_EQ(e.m_List.front(), line);
    for (const CQndElement* element : e.m_List)
        EXPECT_NE(element->m_Id, arcId);
    EXPECT_NEAR(TotalLength(e.m_List), 1.5 * kPi + std::sqrt(2.0), 1e-9);
}

TEST_F(ElementPassesTest, CollapseReplacesEveryPointElementAndTinyCurve)
{
    Elements e;
    CQndElement* point = e.Point(1, 1);
    CQndElement* line = e.Line(0, 0, 5, 0);
    e.Line(2, 2, 2.009, 2); // between 0.75 main and main: three points
    const int32_t pointId = point->m_Id;
    EXPECT_EQ(CollapseTinyElements(e.m_List), 4);
    ASSERT_EQ(e.m_List.size(), 5u);
    EXPECT_EQ(e.m_List.front(), line);
    EXPECT_EQ(CountType(e.m_List, kPoint), 4);
    const CQndElement* renewed = *std::next(e.m_List.begin());
    EXPECT_EQ(renewed->m_Type, kPoint);
    EXPECT_GT(renewed->m_Id, pointId);
    EXPECT_EQ(*renewed->m_Point, AcGePoint2d(1, 1));
}

TEST_F(ElementPassesTest, PointsOnEndsOrOnEarlierPointsGo)
{
    const double near = CFuzzData::m_ElementalFuzz; // well within 3 x elemental
    Elements e;
    CQndElement* early = e.Point(10, 10);
    e.Point(10 + near, 10);                             // on the earlier point: goes
    e.Line(0, 0, 5, 0);                                 //
    e.Point(near, near);                                // on the line's start: goes
    CQndElement* interior = e.Point(2.5, 0);            // on the interior: stays
    e.Circle(AcGePoint2d(20, 20), 1);                   //
    CQndElement* centre = e.Point(20, 20);              // at a circle's centre: stays
    CQndElement* nextToCircle = e.Point(21 + near, 20); // beside the circle: stays
    e.Line(30, 30, 30 + near, 30);                      // a line shorter than the distance
    EXPECT_EQ(RemovePointsOnElements(e.m_List), kResultOk);
    EXPECT_EQ(CountType(e.m_List, kPoint), 4);
    // Survivors stand at the end, in their order.
    std::vector<const CQndElement*> tail(std::prev(e.m_List.end(), 4), e.m_List.end());
    EXPECT_EQ(tail, (std::vector<const CQndElement*>{early, interior, centre, nextToCircle}));
    EXPECT_EQ(CountType(e.m_List, kLine), 2);

    // The two ends of one short line never mark each other.
    EndRecordSet marked;
    Elements shortLine;
    shortLine.Line(0, 0, near, 0);
    EXPECT_EQ(CollectPointsNearEnds(shortLine.m_List, 1.0, marked), 2);
    EXPECT_TRUE(marked.empty());
}
