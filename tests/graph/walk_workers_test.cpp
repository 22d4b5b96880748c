// The graph stage on the engine's workers: the node map and the loops made
// from walked faces come out the same on one worker and on several, in the
// same order, with the same debugger traces, and a cancel while loops are
// made appends none of them.
#include "graph_support.h"
#include "support/thread_starts.h"
#include "support/worker_count.h"

#include "geometry/parallel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace
{
class WalkWorkersTest : public GraphTest
{
};

// n x n unit rooms from (x, y).
void Rooms(Elements& e, double x, double y, int n)
{
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j)
        {
            e.Line(x + i, y + j, x + i, y + j + 1);
            e.Line(x + j, y + i, x + j + 1, y + i);
        }
}

// The chains of the faces the search's walk finds, in walk order.
std::vector<LoopChain> FaceChains(const ElementList& elements)
{
    std::vector<LoopChain> chains;
    PeelFaces(elements, [&chains](LoopChain& chain) { chains.push_back(chain); });
    return chains;
}

// What a test compares of a loop.
typedef std::tuple<double, double, double, double, double, double, double, std::vector<std::string>,
                   std::vector<std::pair<double, double>>, size_t>
    LoopSummary;

LoopSummary Summary(const CQndClosedLoop& loop)
{
    std::vector<std::pair<double, double>> ring;
    for (const BoostPoint& p : loop.m_Polygon.outer())
        ring.push_back(std::make_pair(bg::get<0>(p), bg::get<1>(p)));
    return LoopSummary(loop.m_Area, loop.m_BoxMin.x, loop.m_BoxMin.y, loop.m_BoxMax.x,
                       loop.m_BoxMax.y, loop.m_InteriorPoint.x, loop.m_InteriorPoint.y,
                       ChainSteps(loop.m_Chain), ring, loop.m_MergedElements.size());
}

std::vector<LoopSummary> Summaries(const LoopList& loops)
{
    std::vector<LoopSummary> all;
    for (const CQndClosedLoop& loop : loops)
        all.push_back(Summary(loop));
    return all;
}

// The loops as the walk made them one by one: each made at once and dropped
// unless it is a drawn area.
LoopList LoopsOneByOne(const std::vector<LoopChain>& chains)
{
    LoopList loops;
    for (LoopChain chain : chains)
    {
        loops.emplace_back(chain);
        if (!IsDrawnArea(loops.back()))
            loops.pop_back();
    }
    return loops;
}

LoopList LoopsInBatch(const std::vector<LoopChain>& chains, int workers)
{
    WorkerCount scoped(workers);
    LoopList loops;
    LoopBatch batch(loops);
    for (LoopChain chain : chains)
    {
        batch.Add(chain);
        EXPECT_TRUE(chain.empty()) << "the batch takes the steps over";
    }
    batch.Flush();
    return loops;
}

// Rooms enough for more than one batch, a row of faces with a spline side
// (made on the spot, between the batched ones), faces of collinear pieces for
// the boundary optimisation, and a square of bridges, which is no drawn area.
void MixedFaces(Elements& e)
{
    Rooms(e, 0, 0, 66);
    for (int k = 0; k < 5; ++k)
    {
        const double x = 100 + 3 * k;
        e.Line(x, 0, x + 2, 0);
        e.Line(x + 2, 0, x + 2, 2);
        e.Line(x + 2, 2, x, 2);
        e.Spline({AcGePoint2d(x, 2), AcGePoint2d(x - 0.5, 1.5), AcGePoint2d(x - 0.5, 0.5),
                  AcGePoint2d(x, 0)});
    }
    for (int k = 0; k < 5; ++k)
    {
        const double x = 100 + 3 * k;
        e.Line(x, 10, x + 1, 10);
        e.Line(x + 1, 10, x + 2, 10);
        e.Line(x + 2, 10, x + 2, 12);
        e.Line(x + 2, 12, x, 12);
        e.Line(x, 12, x, 10);
    }
    for (CQndElement* side : {e.Line(200, 0, 201, 0), e.Line(201, 0, 201, 1),
                              e.Line(201, 1, 200, 1), e.Line(200, 1, 200, 0)})
        side->m_Bridge = true;
}
} // namespace

TEST_F(WalkWorkersTest, BatchedLoopsAreTheOnesMadeOneByOneInTheSameOrder)
{
    for (int optimise : {0, 1})
    {
        SCOPED_TRACE(optimise);
        g_Settings->m_OptimizeBoundary = optimise;
        Elements e;
        MixedFaces(e);
        const std::vector<LoopChain> chains = FaceChains(e.m_List);
        // 66 x 66 rooms, 5 spline faces, 5 optimised faces, the bridge square.
        ASSERT_EQ(66u * 66u + 11u, chains.size());
        const std::vector<LoopSummary> one = Summaries(LoopsOneByOne(chains));
        ASSERT_EQ(chains.size() - 1, one.size()) << "the bridge square is dropped";
        for (int workers : {1, 3, 8})
        {
            SCOPED_TRACE(workers);
            const size_t threads = ThreadsStarted();
            const size_t engineWorkers = EngineWorkerThreadsStarted();
            const std::vector<LoopSummary> batched = Summaries(LoopsInBatch(chains, workers));
            // The batch beside the walk goes to the engine's workers too.
            EXPECT_EQ(EngineWorkerThreadsStarted() - engineWorkers, ThreadsStarted() - threads);
            ASSERT_EQ(one.size(), batched.size());
            for (size_t i = 0; i < one.size(); ++i)
                ASSERT_EQ(one[i], batched[i]) << "loop " << i;
        }
    }
}

TEST_F(WalkWorkersTest, CancelWhileLoopsAreMadeAppendsNone)
{
    // The boundary optimisation polls once a step.
    g_Settings->m_OptimizeBoundary = 1;
    Elements e;
    Rooms(e, 0, 0, 20);
    const std::vector<LoopChain> chains = FaceChains(e.m_List);
    ASSERT_EQ(400u, chains.size());
    for (int workers : {1, 3})
    {
        SCOPED_TRACE(workers);
        WorkerCount scoped(workers);
        LoopList loops;
        {
            LoopBatch batch(loops);
            for (size_t i = 0; i < chains.size(); ++i)
            {
                LoopChain chain = chains[i];
                batch.Add(chain);
            }
            g_AbortRequested = true;
            bool cancelled = false;
            try
            {
                batch.Flush();
            }
            catch (int code)
            {
                cancelled = code == kCancelCode;
            }
            g_AbortRequested = false;
            EXPECT_TRUE(cancelled);
        }
        EXPECT_TRUE(loops.empty());
    }
}

TEST_F(WalkWorkersTest, CancelWhileAFullBatchIsMadeBesideTheWalkAppendsNothing)
{
    // Rooms enough for one full batch and some chains after it. The cancel
    // is asked for before the last chain of the full batch is handed over:
    // with several workers the batch is made beside the caller, which polls
    // once a step, and the cancel reaches the caller when it flushes. On
    // one worker the hand-over itself cancels.
    g_Settings->m_OptimizeBoundary = 1;
    Elements e;
    Rooms(e, 0, 0, 66);
    const std::vector<LoopChain> chains = FaceChains(e.m_List);
    ASSERT_EQ(66u * 66u, chains.size());
    const size_t full = 4096;
    for (int workers : {1, 3})
    {
        SCOPED_TRACE(workers);
        WorkerCount scoped(workers);
        LoopList loops;
        bool cancelled = false;
        {
            LoopBatch batch(loops);
            try
            {
                for (size_t i = 0; i < chains.size(); ++i)
                {
                    if (i + 1 == full)
                        g_AbortRequested = true;
                    LoopChain chain = chains[i];
                    batch.Add(chain);
                }
                batch.Flush();
            }
            catch (int code)
            {
                cancelled = code == kCancelCode;
            }
            g_AbortRequested = false;
        }
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(loops.empty()) << loops.size() << " loops appended";
        // Without the cancel the same batch makes every loop.
        {
            LoopBatch batch(loops);
            for (LoopChain chain : chains)
                batch.Add(chain);
            batch.Flush();
        }
        EXPECT_EQ(chains.size(), loops.size());
    }
}

TEST_F(WalkWorkersTest, NodeMapIsTheSameOnOneAndOnSeveralWorkers)
{
    // More elements than one worker reads, points among them (no ends: each
    // traced in list order) and a dangling line that is pruned.
    Elements e;
    Rooms(e, 0, 0, 72);
    for (int k = 0; k < 6; ++k)
        e.Point(-5.0 - k, 3.0);
    e.Line(72, 72, 80, 80);
    auto build = [&](int workers)
    {
        WorkerCount scoped(workers);
        std::vector<std::tuple<int, int32_t, int, short>> entries;
        const HostOutput out = CaptureHostOutput(
            [&]
            {
                NodeMap nodes = BuildNodeMap(e.m_List);
                for (const NodeMap::value_type& node : nodes)
                    for (const CQndBoundaryNode& entry : node.second)
                        entries.emplace_back(node.first, (*entry.m_Element)->m_Id,
                                             entry.m_NeighbourId, entry.m_NeighbourEnd);
                DestroyNodeMap(nodes);
            });
        return std::make_pair(entries, out.traces);
    };
    const auto one = build(1);
    // Every line but the dangling one, at both its nodes.
    EXPECT_EQ(2u * 2u * 72u * 73u, one.first.size());
    size_t traced = 0;
    for (size_t at = one.second.find("--- Element Type"); at != std::string::npos;
         at = one.second.find("--- Element Type", at + 1))
        ++traced;
    EXPECT_EQ(6u, traced);
    for (int workers : {3, 8})
    {
        SCOPED_TRACE(workers);
        const auto several = build(workers);
        EXPECT_EQ(one.first, several.first);
        EXPECT_EQ(one.second, several.second);
    }
}

TEST_F(WalkWorkersTest, NodeMapAndWalkRecordsAreTheSameWhenManyEndsShareAPoint)
{
    // Rooms enough for the ends to be sorted in several runs and merged
    // twice over, every lattice point the end of four lines (runs of equal
    // points that a run boundary may cut), and a fan of 40 spokes through
    // one centre with a rim around them.
    Elements e;
    Rooms(e, 0, 0, 110);
    auto rim = [](int k)
    {
        const double angle = 2 * 3.141592653589793 * (k % 40) / 40;
        return AcGePoint2d(-50 + 9 * std::cos(angle), -50 + 9 * std::sin(angle));
    };
    for (int k = 0; k < 40; ++k)
    {
        e.Line(AcGePoint2d(-50, -50), rim(k));
        e.Line(rim(k), rim(k + 1));
    }
    typedef std::tuple<int, int32_t, int, short, double, double> Record;
    auto build = [&](int workers)
    {
        WorkerCount scoped(workers);
        std::vector<Record> records;
        NodeMap nodes = BuildNodeMap(e.m_List);
        for (const NodeMap::value_type& node : nodes)
        {
            const NodeRun<WalkHalfEdge>& half = node.second.HalfEdges();
            size_t i = 0;
            for (const CQndBoundaryNode& entry : node.second)
            {
                const bool filled = i < half.size();
                records.emplace_back(node.first, (*entry.m_Element)->m_Id, entry.m_NeighbourId,
                                     entry.m_NeighbourEnd, filled ? half[i].m_LeavingX : 0.0,
                                     filled ? half[i].m_LeavingY : 0.0);
                ++i;
            }
        }
        DestroyNodeMap(nodes);
        return records;
    };
    const std::vector<Record> one = build(1);
    // Every room wall at both its nodes, and the fan's spokes and rim.
    ASSERT_EQ(2u * 2u * 110u * 111u + 2u * 80u, one.size());
    for (int workers : {3, 8})
    {
        SCOPED_TRACE(workers);
        EXPECT_EQ(one, build(workers));
    }
}

TEST_F(WalkWorkersTest, NearEndsAndDanglingTreesGiveTheSameMapOnAnyNumberOfWorkers)
{
    // More points than one worker looks up and more node ids than one worker
    // scans; a fan whose 40 spokes end at 40 different points all within the
    // joining distance of each other (more neighbours than a worker keeps of
    // one point); a fan of 8 spokes whose centre ends lie in a row, each
    // within the distance of the next only; and trees hanging off the rooms,
    // which the pruning takes away down to the rooms' walls.
    Elements e;
    Rooms(e, 0, 0, 130);
    const double f = std::max(CFuzzData::m_SubFuzz, CFuzzData::m_ElementalFuzz);
    auto fan = [&e](AcGePoint2d centre, int spokes, std::function<AcGePoint2d(int)> inner)
    {
        auto rim = [&](int k)
        {
            const double angle = 2 * 3.141592653589793 * (k % spokes) / spokes;
            return AcGePoint2d(centre.x + 9 * std::cos(angle), centre.y + 9 * std::sin(angle));
        };
        for (int k = 0; k < spokes; ++k)
        {
            e.Line(inner(k), rim(k));
            e.Line(rim(k), rim(k + 1));
        }
    };
    fan(AcGePoint2d(-50, -50), 40,
        [f](int k) { return AcGePoint2d(-50 + (k % 7) * f / 10, -50 + (k / 7) * f / 10); });
    fan(AcGePoint2d(-50, 50), 8, [f](int k) { return AcGePoint2d(-50 + k * f / 2, 50); });
    for (int i = 5; i < 130; i += 10)
    {
        // A branching tree on the top wall and two tails at one corner
        // below, one of them two lines long.
        e.Line(i, 130, i, 131);
        e.Line(i, 131, i - 0.3, 132);
        e.Line(i, 131, i + 0.3, 132);
        e.Line(i + 0.3, 132, i + 0.3, 133);
        e.Line(i, 0, i - 0.5, -1);
        e.Line(i, 0, i + 0.5, -1);
        e.Line(i + 0.5, -1, i + 0.5, -2);
    }
    typedef std::tuple<int, int32_t, int, short> Record;
    auto build = [&](int workers)
    {
        WorkerCount scoped(workers);
        std::vector<Record> records;
        std::map<size_t, size_t> degrees;
        const HostOutput out = CaptureHostOutput(
            [&]
            {
                NodeMap nodes = BuildNodeMap(e.m_List);
                for (const NodeMap::value_type& node : nodes)
                {
                    ++degrees[node.second.size()];
                    for (const CQndBoundaryNode& entry : node.second)
                        records.emplace_back(node.first, (*entry.m_Element)->m_Id,
                                             entry.m_NeighbourId, entry.m_NeighbourEnd);
                }
                DestroyNodeMap(nodes);
            });
        EXPECT_EQ("", out.boxes);
        return std::make_tuple(records, degrees, out.traces);
    };
    const auto one = build(1);
    const std::map<size_t, size_t>& degrees = std::get<1>(one);
    // Room corners (2), wall nodes (3), inner lattice points (4), the rims'
    // nodes (3) and the two fans' centres (40 and 8): no tree is left.
    const std::map<size_t, size_t> expected = {
        {2, 4}, {3, 4 * 129 + 48}, {4, 129 * 129}, {8, 1}, {40, 1}};
    EXPECT_EQ(expected, degrees);
    for (int workers : {3, 8})
    {
        SCOPED_TRACE(workers);
        EXPECT_EQ(one, build(workers));
    }
}
