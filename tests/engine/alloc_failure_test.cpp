// A failed allocation in the engine's workers: this program replaces the
// global allocation so that the n-th allocation on any thread but the test's
// own fails with std::bad_alloc. Wherever it lands, the worker ends the run
// without an exception escaping it, leaves the engine in a state the dialog
// can go on from, and the drawing gets complete objects or none.
#include "../pipeline/pipeline_support.h"
#include "support/replaced_heap.h"

#include "geometry/convex_hull.h"
#include "services/settings_data.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

namespace
{
// Allocations left on other threads before one fails; negative: none fails.
std::atomic<long> g_FailAfter(-1);
std::atomic<bool> g_Failed(false);
std::thread::id g_TestThread;
} // namespace

namespace
{
// True when this allocation is the one chosen to fail.
bool ShouldFail()
{
    if (g_FailAfter.load() >= 0 && std::this_thread::get_id() != g_TestThread &&
        g_FailAfter.fetch_sub(1) == 0)
    {
        g_Failed = true;
        return true;
    }
    return false;
}

void* Allocate(std::size_t size)
{
    if (ShouldFail())
        throw std::bad_alloc();
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void* AllocateNoThrow(std::size_t size) noexcept
{
    if (ShouldFail())
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
} // namespace

void* TestAllocate(std::size_t size)
{
    return Allocate(size);
}

void* TestAllocateNoThrow(std::size_t size) noexcept
{
    return AllocateNoThrow(size);
}

namespace
{
class AllocFailureTest : public PipelineTest
{
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        g_TestThread = std::this_thread::get_id();
        AddDrawing();
    }

    void AddDrawing()
    {
        // A grid of cells with a circle in each: every stage allocates.
        for (int i = 0; i <= 3; ++i)
        {
            Append(NewLine(0, 2.0 * i, 6, 2.0 * i));
            Append(NewLine(2.0 * i, 0, 2.0 * i, 6));
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                Append(new AcDbCircle(AcGePoint3d(2.0 * i + 1, 2.0 * j + 1, 0),
                                      AcGeVector3d::kZAxis, 0.5));
        m_Before = EntitiesOf(ModelSpaceId());
    }

    void TearDown() override
    {
        g_FailAfter = -1;
        m_Engine.reset();
        PipelineTest::TearDown();
    }

    void FreshEngine()
    {
        m_Engine.reset();
        m_Engine.reset(new CDivData);
        SelectAll(*m_Engine);
        ASSERT_EQ(kDivSelected, m_Engine->m_State);
    }

    // Allocation counts from the first up to past the end of a run.
    static std::vector<long> Counts()
    {
        std::vector<long> counts;
        for (long n = 0; n < (1L << 24); n = n < 8 ? n + 1 : n + n / 3)
            counts.push_back(n);
        return counts;
    }

    std::unique_ptr<CDivData> m_Engine;
    std::vector<AcDbObjectId> m_Before;
};

TEST_F(AllocFailureTest, SearchWorkerEndsTheRunWhereverAnAllocationFails)
{
    bool passedTheEnd = false;
    for (long n : Counts())
    {
        SCOPED_TRACE(n);
        FreshEngine();
        g_Failed = false;
        g_FailAfter = n;
        FindOnWorker(*m_Engine);
        g_FailAfter = -1;
        TakeWarnings();
        EXPECT_FALSE(m_Engine->m_Running);
        EXPECT_TRUE(m_Engine->m_MainMap.empty());
        EXPECT_TRUE(g_HullMap.empty());
        EXPECT_EQ(m_Before, EntitiesOf(ModelSpaceId()));
        const size_t loops = m_Engine->m_Loops.size();
        EXPECT_EQ(loops == 0 ? kDivEmpty : kDivFound, m_Engine->m_State);
        if (loops == 0)
            EXPECT_TRUE(m_Engine->m_Elements.empty() && m_Engine->m_ClosedElements.empty());
        if (!g_Failed)
        {
            EXPECT_EQ(18u, loops) << "no allocation failed: the whole search";
            passedTheEnd = true;
            break;
        }
    }
    EXPECT_TRUE(passedTheEnd);
}

TEST_F(AllocFailureTest, BuildWorkerEndsTheRunWhereverAnAllocationFails)
{
    bool passedTheEnd = false;
    for (long n : Counts())
    {
        SCOPED_TRACE(n);
        FreshEngine();
        FindOnWorker(*m_Engine);
        ASSERT_EQ(18u, m_Engine->m_Loops.size());
        const std::vector<AcDbObjectId> before = EntitiesOf(ModelSpaceId());
        g_Failed = false;
        g_FailAfter = n;
        CreateAllOnWorker(*m_Engine);
        g_FailAfter = -1;
        TakeWarnings();
        EXPECT_FALSE(m_Engine->m_Running);
        EXPECT_EQ(kDivEmpty, m_Engine->m_State);
        EXPECT_TRUE(m_Engine->m_Loops.empty());
        // What reached the drawing is complete: closed outlines with an area.
        const std::vector<OutputObject> made = NewObjects(before);
        for (const OutputObject& object : made)
            EXPECT_GT(object.area, 0.0);
        if (!g_Failed)
        {
            EXPECT_EQ(27u, made.size()) << "no allocation failed: every object";
            passedTheEnd = true;
            break;
        }
        // The next round starts from the original drawing.
        m_Engine.reset();
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        m_Db = m_Drawing->db();
        AddDrawing();
    }
    EXPECT_TRUE(passedTheEnd);
}
} // namespace
