// What building a loop costs the heap: this program counts the allocations
// made on the test's thread while a counter is armed. A loop takes its steps
// and its outline in a fixed number of blocks however many steps it has, and
// copying a walk step allocates nothing.
#include "graph_support.h"
#include "support/replaced_heap.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> g_Counting(false);
std::atomic<long> g_Allocations(0);

void* Allocate(std::size_t size)
{
    if (g_Counting.load())
        ++g_Allocations;
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

// The allocations made while action runs.
template <class Action> long CountAllocations(Action action)
{
    g_Allocations = 0;
    g_Counting = true;
    action();
    g_Counting = false;
    return g_Allocations.load();
}
} // namespace

void* TestAllocate(std::size_t size)
{
    return Allocate(size);
}

void* TestAllocateNoThrow(std::size_t size) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

namespace
{
class LoopAllocTest : public GraphTest
{
};

// A regular polygon of n lines, turned by half a step so that no corner lies
// on the horizontal through its centre.
void RegularPolygon(Elements& e, int n)
{
    const double pi = 3.141592653589793;
    std::vector<AcGePoint2d> corners;
    for (int i = 0; i < n; ++i)
    {
        const double angle = (i + 0.5) * 2.0 * pi / n;
        corners.push_back(AcGePoint2d(10.0 * std::cos(angle), 10.0 * std::sin(angle)));
    }
    e.Polygon(corners);
}

// The allocations of making the loop of the one face of n lines and of
// letting it go again.
long LoopAllocations(int n)
{
    Elements e;
    RegularPolygon(e, n);
    NodeMap nodes = BuildNodeMap(e.m_List);
    LoopChain chain;
    bool trimmed = true;
    CQndBoundaryNode start;
    TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
    EXPECT_FALSE(trimmed);
    EXPECT_EQ(chain.size(), static_cast<size_t>(n));
    double area = 0.0;
    const long count = CountAllocations(
        [&]
        {
            CQndClosedLoop loop(chain);
            area = loop.m_Area;
        });
    EXPECT_GT(area, 0.0) << n << " sides";
    DestroyNodeMap(nodes);
    return count;
}
} // namespace

TEST_F(LoopAllocTest, ALoopCostsTheSameBlocksWhateverItsLength)
{
    // A thread keeps scratch arrays from one loop to the next, sized by the
    // longest loop so far: the first, longest loop sizes them.
    LoopAllocations(200);
    const long square = LoopAllocations(4);
    EXPECT_GT(square, 0) << "the counter sees the loop's own blocks";
    for (int n : {16, 200})
        EXPECT_EQ(LoopAllocations(n), square) << n << " sides";
}

TEST_F(LoopAllocTest, CopyingAndKeepingWalkStepsAllocatesNothing)
{
    Elements e;
    RegularPolygon(e, 6);
    NodeMap nodes = BuildNodeMap(e.m_List);
    ASSERT_FALSE(nodes.empty());
    const CQndBoundaryNode& entry = *nodes.begin()->second.begin();
    ASSERT_FALSE(entry.m_NodeRef.empty());
    LoopChain chain;
    chain.reserve(8);
    CQndBoundaryNode copy;
    const long count = CountAllocations(
        [&]
        {
            copy = entry;
            for (int i = 0; i < 8; ++i)
                chain.Append(entry, static_cast<float>(i));
        });
    EXPECT_EQ(count, 0);
    NodeMap::iterator node;
    ASSERT_TRUE(GetNodeRef(copy.m_NodeRef, node));
    EXPECT_EQ(NodeMap::const_iterator(node), nodes.begin());
    DestroyNodeMap(nodes);
}
