// Cancellation of the snap-and-clean stage at every one of its polls: the
// code comes through, no hull stays registered, and every element is either
// still in the list or destroyed (the address sanitizer build checks leaks
// and double frees).
#include "snap_support.h"

#include "floor_plan.h"
#include "geometry/snap_and_clean.h"

namespace
{

class SnapCancelTest : public SnapTest
{
protected:
    // Rooms with gaps at the corners (rings and chains), a wall crossing a
    // ring, point elements near ends and far away, and a twin wall.
    // Returns the id of the crossing wall.
    static int32_t Build(Elements& elements)
    {
        for (const Wall& wall : FloorPlanWalls(2, 3, 1.0, 0.003))
            elements.Line(wall.first, wall.second);
        const int32_t crossing = elements.Line(0.9995, 0.5, 0.9995, 1.5)->m_Id;
        elements.Point(3.006, 2.0);
        elements.Point(5.0, 5.0);
        elements.Line(0.003, 0.0, 0.997, 0.0);
        return crossing;
    }

    // The polls of one uncancelled run.
    int CountPolls()
    {
        Elements elements;
        Build(elements);
        const int start = -1000000000;
        m_Context->m_StepCounter = start;
        SnapAndCleanElements(elements.m_List);
        return m_Context->m_StepCounter - start;
    }
};

TEST_F(SnapCancelTest, CancelAtAnyPollLeavesNoHullAndLosesNothing)
{
    const int polls = CountPolls();
    ASSERT_GT(polls, 3 * kCancelPollInterval);
    for (int k = 1; k <= polls; ++k)
    {
        Elements elements;
        Build(elements);
        g_AbortRequested = true;
        // The poll that checks the flag first is the k-th.
        m_Context->m_StepCounter = kCancelPollInterval - k;
        int code = 0;
        try
        {
            SnapAndCleanElements(elements.m_List);
        }
        catch (int thrown)
        {
            code = thrown;
        }
        g_AbortRequested = false;
        ASSERT_EQ(kCancelCode, code) << "poll " << k;
        ASSERT_TRUE(g_HullMap.empty()) << "poll " << k;
        for (const CQndElement* element : elements.m_List)
            ASSERT_GT(element->m_Id, 0) << "poll " << k;
    }
}

// The input reaches every part of the stage that can be cancelled: hulls
// are made, an element is split, points are bridged and removed.
TEST_F(SnapCancelTest, UncancelledRunGoesThroughEveryPart)
{
    Elements elements;
    const int32_t crossing = Build(elements);
    const int hullsBefore = g_HullCounter;
    EXPECT_EQ(100, SnapAndCleanElements(elements.m_List));
    EXPECT_GT(g_HullCounter, hullsBefore);
    EXPECT_FALSE(HasElementWithId(elements.m_List, crossing));
    int points = 0;
    for (const CQndElement* element : elements.m_List)
        points += element->m_Type == kPoint;
    EXPECT_EQ(0, points);
}

} // namespace
