// Cancellation: the search and BUILD ALL stopped at each of their first polls
// leave the engine's lists and map empty, append nothing and keep the
// drawing as it was; a cancel from another thread while the workers run ends
// them quietly.
#include "pipeline_support.h"

#include "geometry/convex_hull.h"
#include "services/cancel_poll.h"
#include "services/settings_data.h"

#include <boost/thread/thread.hpp>

#include <memory>

namespace
{
class CancelTest : public PipelineTest
{
protected:
    void TearDown() override
    {
        g_AbortRequested = false;
        m_Engine.reset();
        PipelineTest::TearDown();
    }

    // A 4 x 4 grid of cells with a circle in each, in a frame: enough polls in
    // every stage.
    void AddGrid()
    {
        for (int i = 0; i <= 4; ++i)
        {
            Append(NewLine(0, 2.0 * i, 8, 2.0 * i));
            Append(NewLine(2.0 * i, 0, 2.0 * i, 8));
        }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                Append(new AcDbCircle(AcGePoint3d(2.0 * i + 1, 2.0 * j + 1, 0),
                                      AcGeVector3d::kZAxis, 0.5));
    }

    void FreshEngine()
    {
        m_Engine.reset();
        m_Engine.reset(new CDivData);
        SelectAll(*m_Engine);
        ASSERT_EQ(kDivSelected, m_Engine->m_State);
    }

    // The cancel lands at the poll-th poll from now.
    void CancelAtPoll(int poll)
    {
        g_AppContext->m_StepCounter = kCancelPollInterval - poll;
        g_AbortRequested = true;
    }

    std::unique_ptr<CDivData> m_Engine;
};
} // namespace

TEST_F(CancelTest, SearchCancelledAtAnyPollLeavesNothing)
{
    for (int islands : {1, 0})
    {
        g_Settings->m_IslandDetection = islands;
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        AddGrid();
        const std::vector<AcDbObjectId> before = EntitiesOf(ModelSpaceId());
        for (int poll = 1; poll <= kCancelPollInterval; ++poll)
        {
            SCOPED_TRACE(poll);
            FreshEngine();
            CancelAtPoll(poll);
            const HostOutput out = CaptureHostOutput([this] { FindOnWorker(*m_Engine); });
            EXPECT_NE(std::string::npos, out.traces.find("THROW 2")) << "not cancelled";
            EXPECT_EQ(kDivEmpty, m_Engine->m_State);
            EXPECT_TRUE(m_Engine->m_Loops.empty());
            EXPECT_TRUE(m_Engine->m_MainMap.empty());
            EXPECT_FALSE(m_Engine->m_Running);
            EXPECT_EQ(before, EntitiesOf(ModelSpaceId()));
        }
        g_AbortRequested = false;
        // The same drawing uncancelled: the grid's cells and circles.
        FreshEngine();
        FindOnWorker(*m_Engine);
        EXPECT_EQ(32u, m_Engine->m_Loops.size());
    }
}

// Every poll of the whole search, from the plane vote through the geometry
// stages and the walk to the islands, called on FindBoundaries itself: each
// cancel ends the search with nothing left behind, and a poll past the last
// one lets it finish.
TEST_F(CancelTest, SearchCancelledAtEveryPollOfTheWholeRunLeavesNothing)
{
    g_Settings->m_IslandDetection = 1;
    AddGrid();
    const std::vector<AcDbObjectId> before = EntitiesOf(ModelSpaceId());
    // The polls of an uncancelled search: the counter never reaches the
    // interval from this far below.
    const int start = -1000000000;
    FreshEngine();
    g_AppContext->m_StepCounter = start;
    m_Engine->FindBoundaries();
    const int total = g_AppContext->m_StepCounter - start;
    ASSERT_EQ(32u, m_Engine->m_Loops.size());
    ASSERT_GT(total, 200) << "every stage polls";
    for (int poll = 1; poll <= total + 1; ++poll)
    {
        SCOPED_TRACE(poll);
        FreshEngine();
        CancelAtPoll(poll);
        const HostOutput out = CaptureHostOutput([this] { m_Engine->FindBoundaries(); });
        g_AbortRequested = false;
        if (poll <= total)
        {
            ASSERT_NE(std::string::npos, out.traces.find("THROW 2")) << "not cancelled";
            EXPECT_TRUE(m_Engine->m_Loops.empty());
            EXPECT_TRUE(m_Engine->m_Elements.empty());
            EXPECT_TRUE(m_Engine->m_ClosedElements.empty());
        }
        else
            EXPECT_EQ(32u, m_Engine->m_Loops.size()) << "a poll past the last cancels nothing";
        EXPECT_TRUE(m_Engine->m_MainMap.empty());
        EXPECT_TRUE(g_HullMap.empty());
        EXPECT_EQ(before, EntitiesOf(ModelSpaceId()));
    }
}

TEST_F(CancelTest, BuildAllCancelledAtAnyPollAppendsNothing)
{
    for (int output : {int(kOutputPolyline), int(kOutputSolidFill)})
    {
        g_Settings->m_OutputKind = OutputKind(output);
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        AddGrid();
        const std::vector<AcDbObjectId> before = EntitiesOf(ModelSpaceId());
        for (int poll = 1; poll <= kCancelPollInterval; ++poll)
        {
            SCOPED_TRACE(poll);
            FreshEngine();
            FindOnWorker(*m_Engine);
            ASSERT_EQ(kDivFound, m_Engine->m_State);
            CancelAtPoll(poll);
            CreateAllOnWorker(*m_Engine);
            g_AbortRequested = false;
            EXPECT_EQ(kDivEmpty, m_Engine->m_State);
            EXPECT_TRUE(m_Engine->m_Loops.empty());
            EXPECT_EQ(before, EntitiesOf(ModelSpaceId()));
            EXPECT_TRUE(Groups().empty());
        }
        // Uncancelled, the same run makes every object.
        FreshEngine();
        FindOnWorker(*m_Engine);
        CreateAllOnWorker(*m_Engine);
        EXPECT_EQ(before.size() + (output == kOutputSolidFill ? 32u : 48u),
                  EntitiesOf(ModelSpaceId()).size());
    }
}

TEST_F(CancelTest, CancelFromAnotherThreadEndsTheWorkersQuietly)
{
    // A larger grid, cancelled while the workers run: however far each got,
    // the engine ends empty and the drawing holds either nothing new or
    // complete objects of loops made before the cancel.
    for (int i = 0; i <= 30; ++i)
    {
        Append(NewLine(0, i, 30, i));
        Append(NewLine(i, 0, i, 30));
    }
    const std::vector<AcDbObjectId> before = EntitiesOf(ModelSpaceId());
    for (int delayMs : {0, 2, 10})
    {
        SCOPED_TRACE(delayMs);
        FreshEngine();
        g_AbortRequested = false;
        StartFindBoundaries();
        boost::this_thread::sleep_for(boost::chrono::milliseconds(delayMs));
        g_AbortRequested = true;
        m_Engine->m_FindThread.join();
        EXPECT_TRUE(m_Engine->m_MainMap.empty());
        EXPECT_FALSE(m_Engine->m_Running);
        if (!m_Engine->m_Loops.empty())
        {
            // The search ended before the cancel; BUILD ALL is cancelled instead.
            StartCreateAll();
            m_Engine->m_CreateThread.join();
            EXPECT_TRUE(m_Engine->m_Loops.empty());
        }
        g_AbortRequested = false;
        EXPECT_EQ(before, EntitiesOf(ModelSpaceId()));
    }
}

TEST_F(CancelTest, WorkersRunTheWholeJobWhenNotCancelled)
{
    for (int i = 0; i <= 10; ++i)
    {
        Append(NewLine(0, i, 10, i));
        Append(NewLine(i, 0, i, 10));
    }
    const std::vector<AcDbObjectId> before = EntitiesOf(ModelSpaceId());
    FreshEngine();
    StartFindBoundaries();
    m_Engine->m_FindThread.join();
    EXPECT_EQ(kDivFound, m_Engine->m_State);
    EXPECT_EQ(100u, m_Engine->m_Loops.size());
    StartCreateAll();
    m_Engine->m_CreateThread.join();
    EXPECT_EQ(kDivEmpty, m_Engine->m_State);
    EXPECT_EQ(before.size() + 100u, EntitiesOf(ModelSpaceId()).size());
}
