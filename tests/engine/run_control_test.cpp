// The engine object: implied and prompted selection, the recorded output
// space, ownership of the prepared curves and the worker-thread protocol.
#include "engine_support.h"

#include "geometry/element_pool.h"
#include "services/cancel_poll.h"
#include "services/zero_filled.h"
#include "win.h"

#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <memory>

namespace
{
class RunControlTest : public EngineTest
{
};

// Makes the pick-first set of the entities, as selecting them before the
// command does.
void SetPickFirst(const std::vector<AcDbObjectId>& ids)
{
    ads_name set = {0, 0};
    for (size_t i = 0; i < ids.size(); ++i)
    {
        ads_name name;
        ASSERT_EQ(Acad::eOk, acdbGetAdsName(name, ids[i]));
        ASSERT_EQ(RTNORM, acedSSAdd(name, i == 0 ? nullptr : set, set));
    }
    ASSERT_EQ(RTNORM, acedSSSetFirst(set, nullptr));
    acedSSFree(set);
}

bool PickFirstIsEmpty()
{
    ads_name set;
    if (acedSSGet(_T("_I"), nullptr, nullptr, nullptr, set) != RTNORM)
        return true;
    acedSSFree(set);
    return false;
}

// A line that counts its deletions, to see who deletes the prepared curves.
std::atomic<int> g_LinesDeleted(0);
class CountedLine : public AcDbLine
{
public:
    CountedLine() : AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)) {}
    ~CountedLine() override { ++g_LinesDeleted; }
};
// Selects everything and runs the search worker to its end.
void SearchAll(CDivData& engine)
{
    Answer({L"ALL", L""});
    engine.SelectObjects();
    StartFindBoundaries();
    engine.m_FindThread.join();
}
} // namespace

TEST_F(RunControlTest, WithoutImpliedSelectionTheEngineStartsEmptyWithoutPrompting)
{
    Append(NewLine(0, 0, 1, 0));
    Answer({L"ALL", L""});
    g_AbortRequested = true;
    // Made as the command run makes it.
    std::unique_ptr<CDivData, void (*)(CDivData*)> engine(NewZeroFilled<CDivData>(),
                                                          DeleteZeroFilled<CDivData>);

    EXPECT_EQ(engine.get(), g_pDivData);
    EXPECT_FALSE(g_AbortRequested);
    EXPECT_EQ(kDivEmpty, engine->m_State);
    EXPECT_TRUE(engine->m_MainMap.empty());
    EXPECT_TRUE(engine->m_OwnerBlockId.isNull());
    EXPECT_EQ(2u, acHostPendingScriptLines()) << "the constructor must not prompt";
}

TEST_F(RunControlTest, ImpliedSelectionIsCollectedWithItsLayoutAndThePickFirstSetCleared)
{
    Append(NewLine(0, 0, 1, 0)); // model space, not selected
    const AcDbObjectId a = Append(NewLine(0, 0, 5, 0), PaperSpaceId());
    const AcDbObjectId b = Append(NewLine(5, 0, 5, 5), PaperSpaceId());
    SetPickFirst({a, b});

    CDivData engine;
    EXPECT_EQ(kDivSelected, engine.m_State);
    EXPECT_EQ(PaperSpaceId(), engine.m_OwnerBlockId);
    EXPECT_EQ(2, engine.m_SourceCount);
    EXPECT_EQ(2u, engine.m_MainMap.size());
    EXPECT_TRUE(PickFirstIsEmpty());
}

TEST_F(RunControlTest, PromptedSelectionFollowsTheAnswer)
{
    struct Case
    {
        const char* what;
        std::vector<std::wstring> answers;
        DivState state;
        int sources;
    };
    const Case cases[] = {
        {"everything", {L"ALL", L""}, kDivSelected, 3},
        {"a window around two lines", {L"W -1,-1 6,6", L""}, kDivSelected, 2},
        {"Enter at once", {L""}, kDivEmpty, 0},
        {"ESC after picking", {L"ALL", L"ESC"}, kDivEmpty, 0},
    };
    Append(NewLine(0, 0, 5, 0));
    Append(NewLine(5, 0, 5, 5));
    Append(NewLine(20, 20, 30, 20));

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDivData engine;
        Answer(c.answers);
        HostOutput out = CaptureHostOutput([&] { EXPECT_EQ(100, engine.SelectObjects()); });
        EXPECT_NE(std::string::npos, out.boxes.find("Select objects:"));
        EXPECT_EQ(c.state, engine.m_State);
        EXPECT_EQ(static_cast<size_t>(c.sources), engine.m_MainMap.size());
        if (c.state == kDivSelected)
        {
            EXPECT_EQ(c.sources, engine.m_SourceCount);
        }
        EXPECT_EQ(0u, acHostPendingScriptLines());
    }
}

TEST_F(RunControlTest, CancelledSelectionDropsThePreviousOneAndItsElements)
{
    Append(NewLine(0, 0, 5, 0));
    CDivData engine;
    Answer({L"ALL", L""});
    engine.SelectObjects();
    ASSERT_EQ(kDivSelected, engine.m_State);
    ASSERT_EQ(ModelSpaceId(), engine.m_OwnerBlockId);
    engine.m_Elements.push_back(new CQndElement(AcGePoint2d(1, 1)));
    engine.m_ClosedElements.push_back(new CQndElement(AcGePoint2d(2, 2)));

    Answer({L"ESC"});
    engine.SelectObjects();
    EXPECT_EQ(kDivEmpty, engine.m_State);
    EXPECT_TRUE(engine.m_MainMap.empty());
    EXPECT_TRUE(engine.m_Elements.empty());
    EXPECT_TRUE(engine.m_ClosedElements.empty());
    EXPECT_TRUE(engine.m_Loops.empty());
    EXPECT_EQ(ModelSpaceId(), engine.m_OwnerBlockId) << "a cancel keeps the recorded space";
}

TEST_F(RunControlTest, SelectionRecordsTheSpaceOfItsFirstObject)
{
    struct Case
    {
        const char* what;
        AcDbObjectId space;
    };
    const Case cases[] = {{"model space", ModelSpaceId()}, {"paper-space layout", PaperSpaceId()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Append(NewLine(0, 0, 5, 0), c.space);
        ASSERT_EQ(Acad::eOk, m_Db->setCurrentSpaceId(c.space));
        CDivData engine;
        Answer({L"ALL", L""});
        engine.SelectObjects();
        EXPECT_EQ(c.space, engine.m_OwnerBlockId);
        EXPECT_EQ(1, engine.m_SourceCount);
    }
}

TEST_F(RunControlTest, ThePreparedCurvesBelongToTheEngine)
{
    g_LinesDeleted = 0;
    {
        CDivData engine;
        engine.m_MainMap.insert(EntityMap::value_type(AcDbObjectId::kNull, new CountedLine));
        engine.m_MainMap.insert(EntityMap::value_type(AcDbObjectId::kNull, new CountedLine));
        EXPECT_EQ(100, engine.ResetMainMap());
        EXPECT_EQ(2, g_LinesDeleted);
        EXPECT_TRUE(engine.m_MainMap.empty());

        // Ended right after a selection: the engine still holds its curves.
        engine.m_MainMap.insert(EntityMap::value_type(AcDbObjectId::kNull, new CountedLine));
    }
    EXPECT_EQ(3, g_LinesDeleted);
}

TEST_F(RunControlTest, PiecesOfOneSourceKeepTheirOrderWithinTheSourceOrder)
{
    // Ids grow in creation order; pieces are inserted out of source order.
    const AcDbObjectId first = Append(NewLine(0, 0, 1, 0));
    const AcDbObjectId second = Append(NewLine(0, 0, 1, 0));
    EntityMap map;
    AcDbLine* pieces[4] = {NewLine(0, 0, 1, 0), NewLine(1, 0, 2, 0), NewLine(2, 0, 3, 0),
                           NewLine(3, 0, 4, 0)};
    map.insert(EntityMap::value_type(second, pieces[0]));
    map.insert(EntityMap::value_type(first, pieces[1]));
    map.insert(EntityMap::value_type(second, pieces[2]));
    map.insert(EntityMap::value_type(first, pieces[3]));

    std::vector<AcDbEntity*> order;
    for (auto it = map.left.begin(); it != map.left.end(); ++it)
        order.push_back(it->second);
    EXPECT_EQ((std::vector<AcDbEntity*>{pieces[1], pieces[3], pieces[0], pieces[2]}), order);
    EXPECT_FALSE(map.insert(EntityMap::value_type(first, pieces[0])).second)
        << "a curve belongs to one relation only";
    for (AcDbLine* piece : pieces)
        delete piece;
}

TEST_F(RunControlTest, BuildAllWorkerPausesClearsTheBusyFlagAndEndsEmpty)
{
    CDivData engine;
    engine.m_State = kDivFound;
    engine.m_Running = true;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(100, StartCreateAll());
    ASSERT_TRUE(engine.m_CreateThread.joinable());
    const HANDLE worker = (HANDLE)engine.m_CreateThread.native_handle();
    EXPECT_EQ(THREAD_PRIORITY_HIGHEST, GetThreadPriority(worker));
    engine.m_CreateThread.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_FALSE(engine.m_Running);
    EXPECT_EQ(kDivEmpty, engine.m_State);
}

TEST_F(RunControlTest, SearchWorkerEndsFoundOrEmptyAndTheCollectedCurvesAreGone)
{
    struct Case
    {
        const char* what;
        std::vector<AcGePoint2d> corners;
        DivState state;
    };
    const Case cases[] = {
        {"a closed square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, kDivFound},
        {"an open chain", {{0, 0}, {10, 0}, {10, 10}}, kDivEmpty},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tolvane_test::DrawingBuilder drawing;
        for (size_t i = 0; i + 1 < c.corners.size(); ++i)
            Append(NewLine(c.corners[i].x, c.corners[i].y, c.corners[i + 1].x, c.corners[i + 1].y));
        CDivData engine;
        Answer({L"ALL", L""});
        engine.SelectObjects();
        ASSERT_EQ(kDivSelected, engine.m_State);
        engine.m_Running = true;
        StartFindBoundaries();
        engine.m_FindThread.join();
        EXPECT_EQ(c.state, engine.m_State);
        EXPECT_EQ(c.state == kDivFound, !engine.m_Loops.empty());
        EXPECT_FALSE(engine.m_Running);
        EXPECT_TRUE(engine.m_MainMap.empty());
        const std::vector<std::wstring> warnings = TakeWarnings();
        if (c.state == kDivEmpty)
        {
            EXPECT_EQ(std::vector<std::wstring>{L"Closed area was not found!"}, warnings);
        }
    }
}

// Once BUILD ALL has made every loop's objects, nothing of the search is
// kept: its elements go before the objects join the drawing, and the element
// pool gives its blocks back.
TEST_F(RunControlTest, BuildAllLeavesNoElementsBehind)
{
    // Two squares side by side and a circle: loops of walked faces and of a
    // closed element.
    Append(NewLine(0, 0, 20, 0));
    Append(NewLine(20, 0, 20, 10));
    Append(NewLine(20, 10, 0, 10));
    Append(NewLine(0, 10, 0, 0));
    Append(NewLine(10, 0, 10, 10));
    Append(new AcDbCircle(AcGePoint3d(40, 5, 0), AcGeVector3d::kZAxis, 3));
    CDivData engine;
    SearchAll(engine);
    ASSERT_EQ(kDivFound, engine.m_State);
    ASSERT_FALSE(engine.m_Elements.empty());
    ASSERT_FALSE(engine.m_ClosedElements.empty());
    const size_t before = EntitiesOf(ModelSpaceId()).size();

    engine.m_Running = true;
    StartCreateAll();
    engine.m_CreateThread.join();
    EXPECT_EQ(kDivEmpty, engine.m_State);
    EXPECT_EQ(before + 3, EntitiesOf(ModelSpaceId()).size()) << "two squares and the circle";
    EXPECT_TRUE(engine.m_Loops.empty());
    EXPECT_TRUE(engine.m_Elements.empty());
    EXPECT_TRUE(engine.m_ClosedElements.empty());
    const element_pool::Stats elements = element_pool::GetStats(element_pool::kElementSlots);
    EXPECT_EQ(0u, elements.m_InUse);
    EXPECT_EQ(0u, elements.m_Blocks);
}

TEST_F(RunControlTest, CancelledBuildAllWorkerStillEndsItsTurn)
{
    Append(NewLine(0, 0, 10, 0));
    Append(NewLine(10, 0, 10, 10));
    Append(NewLine(10, 10, 0, 10));
    Append(NewLine(0, 10, 0, 0));
    CDivData engine;
    SearchAll(engine);
    ASSERT_EQ(kDivFound, engine.m_State);
    const size_t before = EntitiesOf(ModelSpaceId()).size();

    // The next poll throws the cancel code.
    g_AbortRequested = true;
    g_AppContext->m_StepCounter = kCancelPollInterval - 1;
    engine.m_Running = true;
    StartCreateAll();
    engine.m_CreateThread.join();
    g_AbortRequested = false;
    EXPECT_FALSE(engine.m_Running);
    EXPECT_EQ(kDivEmpty, engine.m_State);
    EXPECT_EQ(before, EntitiesOf(ModelSpaceId()).size()) << "nothing is appended after a cancel";
}

namespace
{
std::atomic<CDivData*> g_SeenEngine(nullptr);
std::atomic<bool> g_SeenRunning(false);
boost::thread::id g_SeenThread;
std::atomic<bool> g_Release(false);

void RecordingWork(CDivData* engine)
{
    g_SeenEngine = engine;
    g_SeenThread = boost::this_thread::get_id();
    g_SeenRunning = engine->m_Running.load();
    FinishEngineWorker(engine, kDivFound);
}

void BlockingWork(CDivData* engine)
{
    while (!g_Release)
        boost::this_thread::sleep_for(boost::chrono::milliseconds(1));
}
} // namespace

TEST_F(RunControlTest, WorkerRunsOnItsOwnThreadForThePublishedEngine)
{
    CDivData engine;
    engine.m_Running = true;
    StartEngineWorker(engine.m_FindThread, RecordingWork, "\nTHREAD_ERROR 1");
    engine.m_FindThread.join();
    EXPECT_EQ(&engine, g_SeenEngine.load());
    EXPECT_NE(boost::this_thread::get_id(), g_SeenThread);
    EXPECT_TRUE(g_SeenRunning) << "the busy flag stays set while the work runs";
    EXPECT_FALSE(engine.m_Running);
    EXPECT_EQ(kDivFound, engine.m_State);
}

TEST_F(RunControlTest, ANewWorkerDetachesTheOneStillAttachedToItsSlot)
{
    CDivData engine;
    g_Release = false;
    StartEngineWorker(engine.m_FindThread, BlockingWork, "\nTHREAD_ERROR 1");
    const boost::thread::id blocked = engine.m_FindThread.get_id();
    StartEngineWorker(engine.m_FindThread, RecordingWork, "\nTHREAD_ERROR 1");
    EXPECT_NE(blocked, engine.m_FindThread.get_id());
    engine.m_FindThread.join();
    EXPECT_EQ(kDivFound, engine.m_State);
    g_Release = true;
}
