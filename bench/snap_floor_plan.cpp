// The snap-and-clean stage on floor plans whose walls stop short of every
// corner, from about 10^3 to 10^5 walls: every interior corner becomes a
// ring of four ends, every border corner a chain or a ring. Timed alone,
// over the element list as it comes out of the intersection stage (nothing
// crosses here), and with the fix-point marking alone for comparison.
#include "geometry/element_passes.h"
#include "geometry/fix_point.h"
#include "geometry/fuzz_data.h"
#include "geometry/snap_and_clean.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "services/settings_data.h"
#include "tests/snap/floor_plan.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <vector>

namespace
{

const double kRoom = 10.0;
const double kGap = 0.003;

// A run context for the cancel poll and a main tolerance of 0.005: the ends
// next to each other at a corner (0.0042 apart) cluster, opposite ones
// (0.006) do not.
void PrepareRun()
{
    static CAppContext* context = nullptr;
    if (context == nullptr)
        context = new CAppContext;
    g_AbortRequested = false;
    CSettingsData settings;
    settings.m_ToleranceMode = kToleranceCustom;
    settings.m_CustomTolerance = 0.005;
    CurveList none;
    CFuzzData fuzz(none);
    fuzz.Calculate(none, settings);
}

// Rooms per side for about `walls` walls (2 n (n + 1) of them).
int SideFor(int64_t walls)
{
    return static_cast<int>(std::floor(std::sqrt(walls / 2.0)));
}

void BuildPlan(int side, ElementList& elements)
{
    for (const Wall& wall : FloorPlanWalls(side, side, kRoom, kGap))
        elements.push_back(new CQndElement(std::vector<AcGePoint2d>{wall.first, wall.second}));
}

void SnapFloorPlan(benchmark::State& state)
{
    PrepareRun();
    const int side = SideFor(state.range(0));
    size_t walls = 0;
    size_t after = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ElementList elements;
        BuildPlan(side, elements);
        walls = elements.size();
        state.ResumeTiming();
        SnapAndCleanElements(elements);
        state.PauseTiming();
        after = elements.size();
        DeleteElements(elements);
        state.ResumeTiming();
    }
    state.SetComplexityN(static_cast<int64_t>(walls));
    state.counters["walls"] = static_cast<double>(walls);
    state.counters["elements_after"] = static_cast<double>(after);
}

void MarkFloorPlanFixPoints(benchmark::State& state)
{
    PrepareRun();
    const int side = SideFor(state.range(0));
    ElementList elements;
    BuildPlan(side, elements);
    std::deque<AcGePoint2d> ends;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<FixPoint> records;
        records.reserve(elements.size() * 2);
        for (ElementList::const_iterator it = elements.begin(); it != elements.end(); ++it)
        {
            (*it)->GetEndPoints(ends);
            for (const AcGePoint2d& end : ends)
                records.push_back(MakeFixPoint(end, it));
        }
        state.ResumeTiming();
        MarkRedundantFixPoints(records);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetComplexityN(static_cast<int64_t>(elements.size()));
    DeleteElements(elements);
}

} // namespace

BENCHMARK(SnapFloorPlan)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(MarkFloorPlanFixPoints)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
