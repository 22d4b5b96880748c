// The intersection stage on random segments, floor plans and a line grid,
// against GEOS's noding plus polygonize and CGAL's exact 2D arrangement on
// the same input. Our side is timed twice: the stage alone (element building
// and splitting at every crossing: the noding) and the stage followed by the
// duplicate removal and the graph walk that yields every face.
#include "engine/closed_loop.h"
#include "engine/graph_pruning.h"
#include "engine/loop_walk.h"
#include "engine/node_graph.h"
#include "geometry/duplicate_removal.h"
#include "geometry/element_passes.h"
#include "geometry/fuzz_data.h"
#include "geometry/intersection_stage.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "services/settings_data.h"

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

struct Segment
{
    double x1, y1, x2, y2;
};

const double kPiValue = 3.14159265358979323846;

// Random directions and lengths 10 to 60 over a square that grows with the
// count, so that every size has about the same crossings per segment.
std::vector<Segment> RandomSegments(int count)
{
    std::mt19937 random(11);
    const double side = 600.0 * std::sqrt(count / 2000.0);
    std::uniform_real_distribution<double> position(0.0, side);
    std::uniform_real_distribution<double> length(10.0, 60.0);
    std::uniform_real_distribution<double> angle(0.0, 2 * kPiValue);
    std::vector<Segment> segments;
    for (int i = 0; i < count; ++i)
    {
        const double x = position(random);
        const double y = position(random);
        const double l = length(random);
        const double a = angle(random);
        segments.push_back(Segment{x, y, x + l * std::cos(a), y + l * std::sin(a)});
    }
    return segments;
}

// k x k rooms of random widths and depths, each drawn with its own four
// walls, so every inner wall lies twice on top of a neighbour's.
std::vector<Segment> FloorPlan(int walls)
{
    const int k = static_cast<int>(std::lround(std::sqrt(walls / 4.0)));
    std::mt19937 random(5);
    std::uniform_real_distribution<double> size(3.0, 6.0);
    std::vector<double> xs{0.0};
    std::vector<double> ys{0.0};
    for (int i = 0; i < k; ++i)
    {
        xs.push_back(xs.back() + size(random));
        ys.push_back(ys.back() + size(random));
    }
    std::vector<Segment> segments;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
        {
            const double x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1];
            segments.push_back(Segment{x0, y0, x1, y0});
            segments.push_back(Segment{x1, y0, x1, y1});
            segments.push_back(Segment{x1, y1, x0, y1});
            segments.push_back(Segment{x0, y1, x0, y0});
        }
    return segments;
}

// n vertical and n horizontal lines, each crossing all of the others.
std::vector<Segment> LineGrid(int n)
{
    std::vector<Segment> segments;
    for (int i = 0; i < n; ++i)
    {
        segments.push_back(Segment{double(i), -0.5, double(i), n - 0.5});
        segments.push_back(Segment{-0.5, double(i), n - 0.5, double(i)});
    }
    return segments;
}

std::vector<Segment> Input(int kind, int size)
{
    switch (kind)
    {
    case 0:
        return RandomSegments(size);
    case 1:
        return FloorPlan(size);
    default:
        return LineGrid(size);
    }
}

// The run context the cancel poll needs, and the tolerances a search derives
// from the longest segment.
void Prepare(const std::vector<Segment>& segments)
{
    static CAppContext* context = nullptr;
    if (context == nullptr)
    {
        setenv("APPDATA", "/tmp", 0);
        context = new CAppContext;
    }
    double longest = 0.0;
    for (const Segment& s : segments)
        longest = std::max(longest, std::hypot(s.x2 - s.x1, s.y2 - s.y1));
    CSettingsData settings;
    settings.m_ToleranceMode = kToleranceCustom;
    settings.m_CustomTolerance = longest / 1800.0;
    CurveList none;
    CFuzzData fuzz(none);
    fuzz.Calculate(none, settings);
    g_AbortRequested = false;
}

void BuildElements(const std::vector<Segment>& segments, ElementList& elements)
{
    for (const Segment& s : segments)
        elements.push_back(new CQndElement(
            std::vector<AcGePoint2d>{AcGePoint2d(s.x1, s.y1), AcGePoint2d(s.x2, s.y2)}));
}

size_t CountFaces(const ElementList& elements)
{
    size_t faces = 0;
    NodeMap nodes = BuildNodeMap(elements);
    LoopChain chain;
    while (!nodes.empty())
    {
        CQndBoundaryNode start;
        boost::any nodeRef;
        bool trimmed = false;
        TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
        if (trimmed)
        {
            if (!chain.empty())
                nodeRef = chain.right.begin()->second.m_NodeRef;
            chain.clear();
        }
        else if (chain.size() >= 2)
        {
            start = chain.right.find(1.0f)->second;
            nodeRef = start.m_NodeRef;
            CQndClosedLoop loop(chain);
            benchmark::DoNotOptimize(loop.m_Area);
            ++faces;
        }
        if (nodeRef.empty())
            break;
        RemoveStartEdge(nodes, nodeRef, start);
    }
    DestroyNodeMap(nodes);
    return faces;
}

void BM_Stage(benchmark::State& state)
{
    const std::vector<Segment> segments = Input(int(state.range(0)), int(state.range(1)));
    Prepare(segments);
    size_t pieces = 0;
    for (auto _ : state)
    {
        ElementList elements;
        BuildElements(segments, elements);
        SplitElementsAtIntersections(elements);
        pieces = elements.size();
        state.PauseTiming();
        DeleteElements(elements);
        state.ResumeTiming();
    }
    state.counters["segments"] = double(segments.size());
    state.counters["pieces"] = double(pieces);
}

void BM_StageAndFaces(benchmark::State& state)
{
    const std::vector<Segment> segments = Input(int(state.range(0)), int(state.range(1)));
    Prepare(segments);
    size_t faces = 0;
    for (auto _ : state)
    {
        ElementList elements;
        ElementList closed;
        BuildElements(segments, elements);
        SplitElementsAtIntersections(elements);
        MoveClosedElements(elements, closed);
        RemoveDuplicateElements(elements, CFuzzData::m_SubFuzz);
        faces = CountFaces(elements);
        state.PauseTiming();
        DeleteElements(elements);
        DeleteElements(closed);
        state.ResumeTiming();
    }
    state.counters["faces"] = double(faces);
}

void BM_GeosNodePolygonize(benchmark::State& state)
{
    const std::vector<Segment> segments = Input(int(state.range(0)), int(state.range(1)));
    GEOSContextHandle_t context = GEOS_init_r();
    int faces = 0;
    for (auto _ : state)
    {
        std::vector<GEOSGeometry*> lines;
        lines.reserve(segments.size());
        for (const Segment& s : segments)
        {
            GEOSCoordSequence* coords = GEOSCoordSeq_create_r(context, 2, 2);
            GEOSCoordSeq_setXY_r(context, coords, 0, s.x1, s.y1);
            GEOSCoordSeq_setXY_r(context, coords, 1, s.x2, s.y2);
            lines.push_back(GEOSGeom_createLineString_r(context, coords));
        }
        GEOSGeometry* all = GEOSGeom_createCollection_r(context, GEOS_MULTILINESTRING, lines.data(),
                                                        unsigned(lines.size()));
        GEOSGeometry* noded = GEOSUnaryUnion_r(context, all);
        const GEOSGeometry* input[] = {noded};
        GEOSGeometry* polygons = GEOSPolygonize_r(context, input, 1);
        faces = GEOSGetNumGeometries_r(context, polygons);
        state.PauseTiming();
        GEOSGeom_destroy_r(context, polygons);
        GEOSGeom_destroy_r(context, noded);
        GEOSGeom_destroy_r(context, all);
        state.ResumeTiming();
    }
    GEOS_finish_r(context);
    state.counters["faces"] = faces;
}

typedef CGAL::Exact_predicates_exact_constructions_kernel Kernel;
typedef CGAL::Arr_segment_traits_2<Kernel> SegmentTraits;
typedef CGAL::Arrangement_2<SegmentTraits> Arrangement;

void BM_CgalArrangement(benchmark::State& state)
{
    const std::vector<Segment> segments = Input(int(state.range(0)), int(state.range(1)));
    size_t faces = 0;
    for (auto _ : state)
    {
        std::vector<SegmentTraits::Curve_2> curves;
        curves.reserve(segments.size());
        for (const Segment& s : segments)
            curves.push_back(
                SegmentTraits::Curve_2(Kernel::Point_2(s.x1, s.y1), Kernel::Point_2(s.x2, s.y2)));
        Arrangement arrangement;
        CGAL::insert(arrangement, curves.begin(), curves.end());
        faces = arrangement.number_of_faces() - 1; // less the unbounded face
        state.PauseTiming();
        arrangement.clear();
        state.ResumeTiming();
    }
    state.counters["faces"] = double(faces);
}

// (kind, size): random segments 10^3..10^5, floor plans of 10^3..10^5 walls,
// the 300 x 300 line grid.
void Inputs(benchmark::internal::Benchmark* b)
{
    for (int size : {1000, 10000, 100000})
        b->Args({0, size});
    for (int size : {1000, 10000, 100000})
        b->Args({1, size});
    b->Args({2, 300});
    // Small inputs repeat until a third of a second has passed, so that the
    // heap has grown once and what is timed is the steady state; large ones
    // run once.
    b->Unit(benchmark::kMillisecond)->MinTime(0.3);
}

} // namespace

BENCHMARK(BM_Stage)->Apply(Inputs);
BENCHMARK(BM_StageAndFaces)->Apply(Inputs);
BENCHMARK(BM_GeosNodePolygonize)->Apply(Inputs);
BENCHMARK(BM_CgalArrangement)->Apply(Inputs);

BENCHMARK_MAIN();
