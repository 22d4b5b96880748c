// Point grid over 10^6 points: build, and neighbour queries within the main
// tolerance, against a brute-force scan and a bulk-loaded Boost.Geometry R*-tree
// over the same points.
#include "geometry/fuzz_data.h"
#include "geometry/geometry_types.h"
#include "geometry/point_grid.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

const double kDistance = 0.05;

// Points with clusters of near neighbours, as the ends of a drawing's curves
// come: pairs within the distance, spread over 1000 x 1000.
std::vector<GridPoint> MakePoints(size_t count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> where(0.0, 1000.0);
    std::uniform_real_distribution<double> jitter(-0.02, 0.02);
    std::vector<GridPoint> points;
    points.reserve(count);
    while (points.size() < count)
    {
        const AcGePoint2d p(where(random), where(random));
        points.push_back(GridPoint{p, static_cast<int>(points.size())});
        if (points.size() < count)
            points.push_back(GridPoint{AcGePoint2d(p.x + jitter(random), p.y + jitter(random)),
                                       static_cast<int>(points.size())});
    }
    return points;
}

void UseTolerances()
{
    CFuzzData::m_MainFuzz = kDistance;
    CFuzzData::m_GridMargin = 14 * kDistance;
}

void BM_GridBuild(benchmark::State& state)
{
    UseTolerances();
    const std::vector<GridPoint> source = MakePoints(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<GridPoint> points = source;
        state.ResumeTiming();
        CQndPointGrid grid(points);
        benchmark::DoNotOptimize(grid.m_Buckets.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridBuild)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Every point queried with itself: what the passes do with their end points.
void BM_GridQueryAll(benchmark::State& state)
{
    UseTolerances();
    std::vector<GridPoint> points = MakePoints(static_cast<size_t>(state.range(0)));
    CQndPointGrid grid(points);
    std::vector<GridPoint> queries = points;
    grid.SetQueryPoints(queries);
    size_t hits = 0;
    for (auto _ : state)
    {
        std::list<GridPointList> results;
        grid.QueryAll(results, kDistance);
        for (const GridPointList& r : results)
            hits += r.size();
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridQueryAll)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same queries one by one into a reused list: the search without the
// result lists that QueryAll allocates.
void BM_GridQueryPoint(benchmark::State& state)
{
    UseTolerances();
    std::vector<GridPoint> points = MakePoints(static_cast<size_t>(state.range(0)));
    CQndPointGrid grid(points);
    std::vector<GridPoint> queries = points;
    grid.SetQueryPoints(queries);
    size_t hits = 0;
    GridPointList found;
    for (auto _ : state)
        for (uint64_t q = 0; q < queries.size(); ++q)
            hits += grid.QueryPoint(q, kDistance, found);
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridQueryPoint)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Brute force: each query scans every point. Only 1000 queries, reported per query.
void BM_BruteForceQuery(benchmark::State& state)
{
    std::vector<GridPoint> points = MakePoints(static_cast<size_t>(state.range(0)));
    const size_t queryCount = 1000;
    size_t hits = 0;
    for (auto _ : state)
    {
        for (size_t q = 0; q < queryCount; ++q)
        {
            const AcGePoint2d& at = points[q * (points.size() / queryCount)].m_Point;
            for (const GridPoint& p : points)
                if (p.m_Point.distanceTo(at) <= kDistance)
                    ++hits;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * queryCount);
}
BENCHMARK(BM_BruteForceQuery)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

typedef std::pair<BoostPoint, int> IndexedPoint;
typedef bgi::rtree<IndexedPoint, bgi::rstar<16, 4, 4, 32>> PointTree;

void BM_RtreeBuild(benchmark::State& state)
{
    const std::vector<GridPoint> source = MakePoints(static_cast<size_t>(state.range(0)));
    std::vector<IndexedPoint> values;
    for (size_t k = 0; k < source.size(); ++k)
        values.push_back(
            IndexedPoint(BoostPoint(source[k].m_Point.x, source[k].m_Point.y), int(k)));
    for (auto _ : state)
    {
        PointTree tree(values.begin(), values.end());
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RtreeBuild)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_RtreeQueryAll(benchmark::State& state)
{
    const std::vector<GridPoint> source = MakePoints(static_cast<size_t>(state.range(0)));
    std::vector<IndexedPoint> values;
    for (size_t k = 0; k < source.size(); ++k)
        values.push_back(
            IndexedPoint(BoostPoint(source[k].m_Point.x, source[k].m_Point.y), int(k)));
    const PointTree tree(values.begin(), values.end());
    size_t hits = 0;
    std::vector<IndexedPoint> found;
    for (auto _ : state)
    {
        for (const IndexedPoint& v : values)
        {
            const double x = v.first.get<0>();
            const double y = v.first.get<1>();
            const BoostBox box(BoostPoint(x - kDistance, y - kDistance),
                               BoostPoint(x + kDistance, y + kDistance));
            found.clear();
            tree.query(bgi::intersects(box), std::back_inserter(found));
            for (const IndexedPoint& f : found)
                if (bg::distance(f.first, v.first) <= kDistance)
                    ++hits;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RtreeQueryAll)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
