// The search and BUILD ALL on generated floor plans of about 10^3, 10^4 and
// 10^5 connected walls: a square grid of rooms whose walls run from corner to
// corner, drawn as lines in model space and selected as a user would. The
// search is timed from the prepared curves to the loops and islands; BUILD
// ALL from the loops to the polylines appended to the drawing. Each run also
// reports the process's peak resident memory so far (run one size per
// process, with --benchmark_filter, for the figure of that size alone).
#include "arx.h"
#include "engine/div_data.h"
#include "rx/host_script.h"
#include "shell/app_context.h"
#include "shell/cancel_poll.h"
#include "shell/settings_data.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
const double kRoom = 10.0;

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

// A new working drawing holding the plan; the caller deletes it.
AcDbDatabase* DrawPlan(int side, size_t& walls)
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
            AcDbLine* across = new AcDbLine(AcGePoint3d(j * kRoom, i * kRoom, 0),
                                            AcGePoint3d((j + 1) * kRoom, i * kRoom, 0));
            AcDbLine* up = new AcDbLine(AcGePoint3d(i * kRoom, j * kRoom, 0),
                                        AcGePoint3d(i * kRoom, (j + 1) * kRoom, 0));
            space->appendAcDbEntity(across);
            space->appendAcDbEntity(up);
            across->close();
            up->close();
            walls += 2;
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

// One prepared run: the plan drawn and selected.
struct Plan
{
    explicit Plan(int side)
    {
        db = DrawPlan(side, walls);
        engine.reset(new CDivData);
        acHostAppendScriptLines({L"ALL", L""});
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

void SearchFloorPlan(benchmark::State& state)
{
    PrepareRun();
    const int side = SideFor(state.range(0));
    size_t walls = 0, loops = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<Plan> plan(new Plan(side));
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

void BuildAllFloorPlan(benchmark::State& state)
{
    PrepareRun();
    const int side = SideFor(state.range(0));
    size_t walls = 0, loops = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<Plan> plan(new Plan(side));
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
} // namespace

BENCHMARK(SearchFloorPlan)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BuildAllFloorPlan)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
