// The search's graph stage on large element lists: building the node map and
// peeling every face into a closed loop. A grid of 100 x 100 rooms, random
// planar graphs (a jittered lattice cut into triangles with walls removed at
// random) from 10^4 to 10^5 edges to show the growth, and the pieces the
// intersection stage leaves of random segments and of a line grid (the walk
// alone, the stage run once beforehand).
#include "arx.h"
#include "engine/closed_loop.h"
#include "engine/graph_pruning.h"
#include "engine/loop_walk.h"
#include "engine/node_graph.h"
#include "geometry/duplicate_removal.h"
#include "geometry/element.h"
#include "geometry/element_passes.h"
#include "geometry/fuzz_data.h"
#include "geometry/intersection_stage.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "services/settings_data.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_real_distribution.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <list>
#include <memory>
#include <random>
#include <vector>

#include <unistd.h>

namespace
{
// One run context for the whole program, its settings file in a folder of its own.
CAppContext* RunContext()
{
    static CAppContext* context = []
    {
        const boost::filesystem::path folder = boost::filesystem::temp_directory_path() /
                                               ("tolvane-bench-" + std::to_string(getpid()));
        boost::filesystem::create_directories(folder);
        setenv("APPDATA", folder.string().c_str(), 1);
        CAppContext* c = new CAppContext;
        CSettingsData settings;
        settings.m_ToleranceMode = kToleranceCustom;
        settings.m_CustomTolerance = 0.001;
        CurveList none;
        CFuzzData fuzz(none);
        fuzz.Calculate(none, settings);
        if (g_Settings)
            g_Settings->m_OptimizeBoundary = 0;
        return c;
    }();
    return context;
}

class OwnedElements
{
public:
    ~OwnedElements()
    {
        for (CQndElement* e : m_List)
            delete e;
    }
    void Line(double x1, double y1, double x2, double y2)
    {
        m_List.push_back(
            new CQndElement(std::vector<AcGePoint2d>{AcGePoint2d(x1, y1), AcGePoint2d(x2, y2)}));
    }
    ElementList m_List;
};

void BuildRooms(OwnedElements& e, int n)
{
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j)
        {
            e.Line(i, j, i, j + 1);
            e.Line(j, i, j + 1, i);
        }
}

// About `edges` lines: a jittered lattice, each cell cut by one diagonal, a
// fifth of the walls removed.
void BuildRandomPlanar(OwnedElements& e, int edges)
{
    boost::random::mt19937 rng(12345);
    boost::random::uniform_real_distribution<double> jitter(-0.2, 0.2), coin(0.0, 1.0);
    const int side = static_cast<int>(std::sqrt(edges / (3.0 * 0.8)));
    std::vector<AcGePoint2d> v;
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j <= side; ++j)
            v.push_back(AcGePoint2d(i + jitter(rng), j + jitter(rng)));
    auto at = [&](int i, int j) { return v[i * (side + 1) + j]; };
    auto wall = [&](const AcGePoint2d& a, const AcGePoint2d& b)
    {
        if (coin(rng) >= 0.2)
            e.Line(a.x, a.y, b.x, b.y);
    };
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j <= side; ++j)
        {
            if (i < side)
                wall(at(i, j), at(i + 1, j));
            if (j < side)
                wall(at(i, j), at(i, j + 1));
            if (i < side && j < side)
            {
                if (coin(rng) < 0.5)
                    wall(at(i, j), at(i + 1, j + 1));
                else
                    wall(at(i + 1, j), at(i, j + 1));
            }
        }
}

// Build, walk and peel until the graph is empty, as the search does.
size_t PeelAll(const ElementList& elements)
{
    NodeMap nodes = BuildNodeMap(elements);
    LoopChain chain;
    std::list<CQndClosedLoop> loops;
    while (!nodes.empty())
    {
        CQndBoundaryNode start;
        boost::any nodeRef;
        bool trimmed = false;
        TraceNextLoopHead(nodes, chain, kWalkFace, trimmed, start, nodeRef);
        if (trimmed)
            chain.clear();
        else if (chain.size() >= 2)
        {
            start = chain.right.find(1.0f)->second;
            nodeRef = start.m_NodeRef;
            loops.emplace_back(chain);
        }
        if (nodeRef.empty())
            break;
        RemoveStartEdge(nodes, nodeRef, start);
        CancelPoll();
    }
    DestroyNodeMap(nodes);
    return loops.size();
}

void BM_RoomsGrid(benchmark::State& state)
{
    RunContext();
    OwnedElements e;
    BuildRooms(e, static_cast<int>(state.range(0)));
    size_t loops = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(loops = PeelAll(e.m_List));
    state.counters["edges"] = static_cast<double>(e.m_List.size());
    state.counters["loops"] = static_cast<double>(loops);
    state.SetItemsProcessed(state.iterations() * e.m_List.size());
}
BENCHMARK(BM_RoomsGrid)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_RandomPlanar(benchmark::State& state)
{
    RunContext();
    OwnedElements e;
    BuildRandomPlanar(e, static_cast<int>(state.range(0)));
    size_t loops = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(loops = PeelAll(e.m_List));
    state.counters["edges"] = static_cast<double>(e.m_List.size());
    state.counters["loops"] = static_cast<double>(loops);
    state.SetComplexityN(static_cast<int64_t>(e.m_List.size()));
    state.SetItemsProcessed(state.iterations() * e.m_List.size());
}
BENCHMARK(BM_RandomPlanar)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
// The node map alone, to tell its share of the growth from the walk's.
void BM_BuildNodeMap(benchmark::State& state)
{
    RunContext();
    OwnedElements e;
    BuildRandomPlanar(e, static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        NodeMap nodes = BuildNodeMap(e.m_List);
        benchmark::DoNotOptimize(nodes.size());
        DestroyNodeMap(nodes);
    }
    state.counters["edges"] = static_cast<double>(e.m_List.size());
    state.SetComplexityN(static_cast<int64_t>(e.m_List.size()));
}
BENCHMARK(BM_BuildNodeMap)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// Random directions and lengths 10 to 60 over a square that grows with the
// count (0), or n vertical and n horizontal lines crossing each other (1); the
// tolerances a search derives from the longest line; then the stage and the
// passes the search runs before the walk.
void BuildStagePieces(OwnedElements& e, ElementList& closed, int kind, int size)
{
    double longest = 0.0;
    if (kind == 0)
    {
        std::mt19937 random(11);
        const double side = 600.0 * std::sqrt(size / 2000.0);
        std::uniform_real_distribution<double> position(0.0, side);
        std::uniform_real_distribution<double> length(10.0, 60.0);
        std::uniform_real_distribution<double> angle(0.0, 2 * 3.14159265358979323846);
        for (int i = 0; i < size; ++i)
        {
            const double x = position(random), y = position(random);
            const double l = length(random), a = angle(random);
            e.Line(x, y, x + l * std::cos(a), y + l * std::sin(a));
            longest = std::max(longest, l);
        }
    }
    else
    {
        for (int i = 0; i < size; ++i)
        {
            e.Line(i, -0.5, i, size - 0.5);
            e.Line(-0.5, i, size - 0.5, i);
        }
        longest = size;
    }
    CSettingsData settings;
    settings.m_ToleranceMode = kToleranceCustom;
    settings.m_CustomTolerance = longest / 1800.0;
    CurveList none;
    CFuzzData fuzz(none);
    fuzz.Calculate(none, settings);
    SplitElementsAtIntersections(e.m_List);
    MoveClosedElements(e.m_List, closed);
    RemoveDuplicateElements(e.m_List, CFuzzData::m_SubFuzz);
}

void BM_FacesAfterStage(benchmark::State& state)
{
    RunContext();
    OwnedElements e;
    ElementList closed;
    BuildStagePieces(e, closed, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    size_t loops = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(loops = PeelAll(e.m_List));
    DeleteElements(closed);
    state.counters["edges"] = static_cast<double>(e.m_List.size());
    state.counters["loops"] = static_cast<double>(loops);
    // Back to the tolerances the other cases run with.
    CSettingsData settings;
    settings.m_ToleranceMode = kToleranceCustom;
    settings.m_CustomTolerance = 0.001;
    CurveList none;
    CFuzzData fuzz(none);
    fuzz.Calculate(none, settings);
}
// (kind, size): random segments 10^4 and 10^5, the 300 x 300 line grid.
BENCHMARK(BM_FacesAfterStage)
    ->Args({0, 10000})
    ->Args({0, 100000})
    ->Args({1, 300})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
} // namespace

BENCHMARK_MAIN();
