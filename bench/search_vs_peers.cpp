// The whole search (FindBoundaries, run as tolvane-e2e runs it: the drawing's
// lines selected, the search on the engine's worker thread) beside CGAL's
// exact arrangement (segment traits on the exact-constructions kernel, all
// segments inserted at once, faces counted) and GEOS (the noded union of all
// segments polygonized) on the same generated segments. Prints one row per
// input: the minimum time of each over the repetitions, the search with one
// worker and with all cores, the ratios to CGAL and, with --e2e, the whole
// tolvane-e2e run on the same lines saved as a drawing.
//
//   bench_search_vs_peers [--reps N] [--e2e] [--only NAME] [--max SEGMENTS]
//
// NAME is one of random-1e3, random-1e4, random-1e5, random-3e5, rooms-1e5,
// grid-300. Not a Google Benchmark program: one table, one run.
#include "arx.h"
#include "dxf/dxf_drawing.h"
#include "engine/div_data.h"
#include "geometry/parallel.h"
#include "rx/host_script.h"
#include "services/app_context.h"
#include "services/settings_data.h"
#include "services/zero_filled.h"
#include "tests/support/segment_sets.h"

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <geos_c.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using segment_sets::Segment;

struct Input
{
    std::string name;
    std::string kind;
    int size;
};

double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MinOf(int reps, const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < reps; ++i)
        best = std::min(best, Seconds(run));
    return best;
}

size_t CgalFaces(const std::vector<Segment>& segments)
{
    typedef CGAL::Exact_predicates_exact_constructions_kernel Kernel;
    typedef CGAL::Arr_segment_traits_2<Kernel> Traits;
    typedef CGAL::Arrangement_2<Traits> Arrangement;
    std::vector<Traits::Curve_2> curves;
    curves.reserve(segments.size());
    for (const Segment& s : segments)
        curves.push_back(Traits::Curve_2(Kernel::Point_2(s.x1, s.y1), Kernel::Point_2(s.x2, s.y2)));
    Arrangement arrangement;
    CGAL::insert(arrangement, curves.begin(), curves.end());
    return arrangement.number_of_faces();
}

size_t GeosPolygons(const std::vector<Segment>& segments)
{
    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> lines;
    lines.reserve(segments.size());
    for (const Segment& s : segments)
    {
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, 2, 2);
        GEOSCoordSeq_setXY_r(context, sequence, 0, s.x1, s.y1);
        GEOSCoordSeq_setXY_r(context, sequence, 1, s.x2, s.y2);
        lines.push_back(GEOSGeom_createLineString_r(context, sequence));
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(context, GEOS_MULTILINESTRING, lines.data(),
                                                    unsigned(lines.size()));
    GEOSGeometry* noded = GEOSUnaryUnion_r(context, all);
    const GEOSGeometry* const pieces[] = {noded};
    GEOSGeometry* polygons = GEOSPolygonize_r(context, pieces, 1);
    const size_t count = polygons ? size_t(GEOSGetNumGeometries_r(context, polygons)) : 0;
    GEOSGeom_destroy_r(context, polygons);
    GEOSGeom_destroy_r(context, noded);
    GEOSGeom_destroy_r(context, all);
    GEOS_finish_r(context);
    return count;
}

std::unique_ptr<dxf::Drawing> Drawing(const std::vector<Segment>& segments)
{
    std::unique_ptr<dxf::Drawing> drawing = dxf::Drawing::New();
    AcDbDatabase* db = drawing->Database();
    AcDbBlockTable* table = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    AcDbBlockTableRecord* space = nullptr;
    table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite);
    table->close();
    for (const Segment& s : segments)
    {
        AcDbLine* line = new AcDbLine(AcGePoint3d(s.x1, s.y1, 0.0), AcGePoint3d(s.x2, s.y2, 0.0));
        space->appendAcDbEntity(line);
        line->close();
    }
    space->close();
    return drawing;
}

// One search on the drawing's lines, timed from the start of the worker to
// its end; the number of loops it found.
size_t Search(AcDbDatabase* db, double& seconds)
{
    acdbHostApplicationServices()->setWorkingDatabase(db);
    std::unique_ptr<CDivData> engine(new CDivData);
    acHostAppendScriptLines({L"ALL", L""});
    engine->SelectObjects();
    // FindBoundaries itself: the worker that runs it in the dialog also waits
    // 100 ms at its end for the dialog's animation, which is no search time.
    seconds = Seconds([&]() { engine->FindBoundaries(); });
    return engine->m_Loops.size();
}

std::string ProgramFolder()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return ".";
    const std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.find_last_of('/'));
}
} // namespace

int main(int argc, char** argv)
{
    int reps = 3;
    bool e2e = false;
    std::string only;
    long maxSegments = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--reps" && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--e2e")
            e2e = true;
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (arg == "--max" && i + 1 < argc)
            maxSegments = std::atol(argv[++i]);
        else
        {
            std::fprintf(stderr, "usage: bench_search_vs_peers [--reps N] [--e2e] [--only NAME] "
                                 "[--max SEGMENTS]\n");
            return 2;
        }
    }
    const std::vector<Input> inputs = {
        {"random-1e3", "random", 1000},   {"random-1e4", "random", 10000},
        {"random-1e5", "random", 100000}, {"random-3e5", "random", 300000},
        {"rooms-1e5", "rooms", 100000},   {"grid-300", "grid", 300}};

    // The selection prompts the engine prints go nowhere; the table goes to
    // what was standard output.
    std::fflush(stdout);
    FILE* table = fdopen(dup(fileno(stdout)), "w");
    if (table == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    // The settings folder the plug-in makes under APPDATA: a private one,
    // removed at the end, unless the caller names one.
    std::string privateFolder;
    if (!std::getenv("APPDATA"))
    {
        privateFolder = "/tmp/tolvane-bench-" + std::to_string(getpid());
        setenv("APPDATA", privateFolder.c_str(), 1);
    }
    CAppContext* context = NewZeroFilled<CAppContext>();
    SetGlobalSettings(CSettingsData());
    const int cores = std::max(1u, std::thread::hardware_concurrency());

    std::fprintf(table, "%-11s %8s %8s %8s %6s | %9s %9s %9s | %9s %9s %9s%s\n", "input",
                 "segments", "faces", "polygons", "loops", "CGAL s", "GEOS s", "1 worker",
                 "all cores", "1w/CGAL", "all/CGAL", e2e ? "  tolvane-e2e s  e2e/CGAL" : "");
    for (const Input& input : inputs)
    {
        if (!only.empty() && input.name != only)
            continue;
        const std::vector<Segment> segments = segment_sets::ByName(input.kind, input.size);
        if (maxSegments > 0 && long(segments.size()) > maxSegments)
            continue;
        size_t faces = 0, polygons = 0, loops = 0;
        const double cgal = MinOf(reps, [&]() { faces = CgalFaces(segments); });
        const double geos = MinOf(reps, [&]() { polygons = GeosPolygons(segments); });
        std::unique_ptr<dxf::Drawing> drawing = Drawing(segments);
        double one = 1e300, all = 1e300;
        for (int i = 0; i < reps; ++i)
        {
            double seconds = 0.0;
            setenv("TOLVANE_THREADS", "1", 1);
            loops = Search(drawing->Database(), seconds);
            one = std::min(one, seconds);
            setenv("TOLVANE_THREADS", std::to_string(cores).c_str(), 1);
            Search(drawing->Database(), seconds);
            all = std::min(all, seconds);
        }
        unsetenv("TOLVANE_THREADS");
        std::fprintf(table, "%-11s %8zu %8zu %8zu %6zu | %9.3f %9.3f %9.3f | %9.3f %9.2f %9.2f",
                     input.name.c_str(), segments.size(), faces, polygons, loops, cgal, geos, one,
                     all, one / cgal, all / cgal);
        if (e2e)
        {
            const std::string in = "/tmp/bench_search_vs_peers_" + input.name + ".dxf";
            const std::string out = "/tmp/bench_search_vs_peers_" + input.name + ".out.dxf";
            drawing->Save(in);
            const std::string command =
                ProgramFolder() + "/tolvane-e2e " + in + " " + out + " >/dev/null 2>&1";
            const double whole =
                MinOf(reps,
                      [&]()
                      {
                          if (std::system(command.c_str()) != 0)
                              std::fprintf(stderr, "tolvane-e2e failed on %s\n", in.c_str());
                      });
            std::fprintf(table, "  %13.3f %9.2f", whole, whole / cgal);
            std::remove(in.c_str());
            std::remove(out.c_str());
        }
        std::fprintf(table, "\n");
        std::fflush(table);
    }
    DeleteZeroFilled(context);
    if (!privateFolder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(privateFolder, ignored);
    }
    return 0;
}
