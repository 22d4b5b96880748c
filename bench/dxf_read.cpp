// Reading a large drawing: 500,000 LINE entities in R2018 form, about 60 MB.
// Reports the time of the record scan and structure, and of the whole open
// into the database, with the peak resident size beside the file size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "dxf/dxf_document.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_writer.h"

namespace
{

const std::string& BigDrawing()
{
    static std::string path;
    if (!path.empty())
        return path;
    path = "/tmp/tolvane_bench_big.dxf";
    std::ofstream out(path, std::ios::binary);
    out << "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n  9\n$HANDSEED\n  5\nFFFFFF\n  "
           "0\nENDSEC\n";
    out << "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < 500000; ++i)
    {
        dxf::RecordWriter w;
        w.Str(0, "LINE").Str(5, dxf::HandleText(0x100 + i)).Str(330, "1F").Str(100, "AcDbEntity");
        w.Str(8, i % 2 ? "WALLS" : "0").Str(100, "AcDbLine");
        w.Point(10, i * 0.25 + 1000.5, i * 0.5 - 2000.25, 0.0);
        w.Point(11, i * 0.25 + 1010.5, i * 0.5 - 1990.25, 0.0);
        out << w.Text();
    }
    out << "  0\nENDSEC\n  0\nEOF\n";
    return path;
}

long PeakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_DxfStructure(benchmark::State& state)
{
    const std::string& path = BigDrawing();
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    const double size = static_cast<double>(f.tellg());
    for (auto _ : state)
    {
        dxf::Document doc;
        doc.Load(path);
        benchmark::DoNotOptimize(doc.Entities().size());
    }
    state.counters["file_MB"] = size / 1e6;
    state.counters["peak_rss_MB"] = PeakRssKb() / 1e3;
}
BENCHMARK(BM_DxfStructure)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole open: records, structure and 500,000 lines in the database.
void BM_DxfOpen(benchmark::State& state)
{
    const std::string& path = BigDrawing();
    for (auto _ : state)
    {
        std::unique_ptr<dxf::Drawing> d = dxf::Drawing::Open(path);
        benchmark::DoNotOptimize(d->Database());
    }
    state.counters["peak_rss_MB"] = PeakRssKb() / 1e3;
}
BENCHMARK(BM_DxfOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

// Saving it again: the splice of an unchanged drawing.
void BM_DxfSave(benchmark::State& state)
{
    std::unique_ptr<dxf::Drawing> d = dxf::Drawing::Open(BigDrawing());
    for (auto _ : state)
        benchmark::DoNotOptimize(d->SaveText().size());
}
BENCHMARK(BM_DxfSave)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
