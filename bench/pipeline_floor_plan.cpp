// The search and BUILD ALL on generated floor plans of about 10^3, 10^4 and
// 10^5 connected walls: a square grid of rooms whose walls run from corner to
// corner, drawn as lines in model space and selected as a user would. The
// search is timed from the prepared curves to the loops and islands; BUILD
// ALL from the loops to the polylines appended to the drawing; the selection
// from the picked objects to the engine's private curves. The plans with
// columns put a square pillar in every room, so that every room has an island
// whose outline its polyline leaves out. Each run also
// reports the process's peak resident memory so far (run one size per
// process, with --benchmark_filter, for the figure of that size alone).
#include "arx.h"
#include "engine/div_data.h"
#include "rx/host_script.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "services/settings_data.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
const double kRoom = 10.0;
const double kColumn = 2.0;

void PrepareRun()
{
    static CAppContext* context = nullptr;
    if (context == nullptr)
    {
        const std::string folder = "/tmp/tolvane-bench-" + std::to_string(getpid());
        setenv("APPDATA", folder.c_str(), 1);
        context = new CAppContext;
    }
    SetGlobalSettings(CSettingsData());
    g_Settings->m_ColorMode = kColorCurrent;
    g_Settings->m_LayerMode = kLayerCurrent;
    g_AbortRequested = false;
}

// Rooms per side for about `walls` walls (2 n (n + 1) of them).
int SideFor(int64_t walls)
{
    return static_cast<int>(std::floor(std::sqrt(walls / 2.0)));
}

void AppendLine(AcDbBlockTableRecord* space, double x0, double y0, double x1, double y1)
{
    AcDbLine* line = new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0));
    space->appendAcDbEntity(line);
    line->close();
}

// A new working drawing holding the plan, with a column in the middle of every
// room if asked; the caller deletes it.
AcDbDatabase* DrawPlan(int side, bool columns, size_t& walls)
{
    AcDbDatabase* db = new AcDbDatabase(true);
    acdbHostApplicationServices()->setWorkingDatabase(db);
    AcDbBlockTable* table = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    AcDbBlockTableRecord* space = nullptr;
    table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite);
    table->close();
    walls = 0;
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j < side; ++j)
        {
            AppendLine(space, j * kRoom, i * kRoom, (j + 1) * kRoom, i * kRoom);
            AppendLine(space, i * kRoom, j * kRoom, i * kRoom, (j + 1) * kRoom);
            walls += 2;
        }
    if (columns)
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
            {
                const double x0 = j * kRoom + (kRoom - kColumn) / 2;
                const double y0 = i * kRoom + (kRoom - kColumn) / 2;
                const double x1 = x0 + kColumn, y1 = y0 + kColumn;
                AppendLine(space, x0, y0, x1, y0);
                AppendLine(space, x1, y0, x1, y1);
                AppendLine(space, x1, y1, x0, y1);
                AppendLine(space, x0, y1, x0, y0);
            }
    space->close();
    return db;
}

double PeakMegabytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// One prepared run: the plan drawn and, unless told otherwise, selected.
struct Plan
{
    Plan(int side, bool columns, bool select = true)
    {
        db = DrawPlan(side, columns, walls);
        engine.reset(new CDivData);
        acHostAppendScriptLines({L"ALL", L""});
        if (select)
            engine->SelectObjects();
    }
    ~Plan()
    {
        engine.reset();
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
        delete db;
    }
    AcDbDatabase* db = nullptr;
    size_t walls = 0;
    std::unique_ptr<CDivData> engine;
};

void SelectPlan(benchmark::State& state, bool columns)
{
    PrepareRun();
    const int side = SideFor(state.range(0));
    size_t walls = 0, curves = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<Plan> plan(new Plan(side, columns, false));
        walls = plan->walls;
        state.ResumeTiming();
        plan->engine->SelectObjects();
        state.PauseTiming();
        curves = plan->engine->m_MainMap.size();
        plan.reset();
        state.ResumeTiming();
    }
    state.counters["walls"] = static_cast<double>(walls);
    state.counters["curves"] = static_cast<double>(curves);
    state.counters["peak_MB"] = PeakMegabytes();
}

void SearchPlan(benchmark::State& state, bool columns)
{
    PrepareRun();
    const int side = SideFor(state.range(0));
    size_t walls = 0, loops = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<Plan> plan(new Plan(side, columns));
        walls = plan->walls;
        state.ResumeTiming();
        plan->engine->FindBoundaries();
        state.PauseTiming();
        loops = plan->engine->m_Loops.size();
        plan.reset();
        state.ResumeTiming();
    }
    state.counters["walls"] = static_cast<double>(walls);
    state.counters["loops"] = static_cast<double>(loops);
    state.counters["peak_MB"] = PeakMegabytes();
}

void BuildAllPlan(benchmark::State& state, bool columns)
{
    PrepareRun();
    const int side = SideFor(state.range(0));
    size_t walls = 0, loops = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<Plan> plan(new Plan(side, columns));
        walls = plan->walls;
        plan->engine->FindBoundaries();
        loops = plan->engine->m_Loops.size();
        state.ResumeTiming();
        plan->engine->CreateAllBoundaries();
        state.PauseTiming();
        plan.reset();
        state.ResumeTiming();
    }
    state.counters["walls"] = static_cast<double>(walls);
    state.counters["loops"] = static_cast<double>(loops);
    state.counters["peak_MB"] = PeakMegabytes();
}

void Sizes(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> walls)
{
    for (int64_t size : walls)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

#define TOLVANE_PLAN_BENCHMARK(name, run, columns, ...)                                            \
    void name(benchmark::State& state)                                                             \
    {                                                                                              \
        run(state, columns);                                                                       \
    }                                                                                              \
    BENCHMARK(name)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, __VA_ARGS__); })

// The walls of a plan, without its columns, name its size. The plans with
// columns stop earlier: selecting ALL of the host's drawing grows faster than
// linearly, and BUILD ALL makes one anonymous group per room, whose naming in
// the host grows steeply with the number of groups (over 500 s at 10^4 walls).
TOLVANE_PLAN_BENCHMARK(SelectFloorPlan, SelectPlan, false, {1000, 10000, 100000});
TOLVANE_PLAN_BENCHMARK(SearchFloorPlan, SearchPlan, false, {1000, 10000, 100000});
TOLVANE_PLAN_BENCHMARK(BuildAllFloorPlan, BuildAllPlan, false, {1000, 10000, 100000});
TOLVANE_PLAN_BENCHMARK(SelectColumnPlan, SelectPlan, true, {1000, 10000});
TOLVANE_PLAN_BENCHMARK(SearchColumnPlan, SearchPlan, true, {1000, 10000});
TOLVANE_PLAN_BENCHMARK(BuildAllColumnPlan, BuildAllPlan, true, {1000});
} // namespace

BENCHMARK_MAIN();
