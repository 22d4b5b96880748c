// Curve elements: construction from 100,000 mixed drawing curves (and per
// kind), and closest-point queries on a sampled NURBS element against the
// host's own closest point on the same curve.
#include "arx.h"
#include "geometry/element.h"
#include "geometry/fuzz_data.h"
#include "services/settings_data.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

const double kPi = 3.14159265358979323846;

AcDbSpline* MakeSpline(double x, double y, double size)
{
    AcGePoint3dArray controlPoints;
    controlPoints.append(AcGePoint3d(x, y, 0));
    controlPoints.append(AcGePoint3d(x + size, y + size, 0));
    controlPoints.append(AcGePoint3d(x + 2 * size, y - size, 0));
    controlPoints.append(AcGePoint3d(x + 3 * size, y, 0));
    AcGeDoubleArray knots;
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0})
        knots.append(k);
    return new AcDbSpline(3, Adesk::kFalse, Adesk::kFalse, Adesk::kFalse, controlPoints, knots,
                          AcGeDoubleArray());
}

// kind < 0: the mix (40 % lines, 20 % arcs, 10 % circles, 15 % splines,
// 10 % elliptical arcs, 5 % points); otherwise only that element type.
AcRxObject* MakeCurve(std::mt19937& random, int kind)
{
    std::uniform_real_distribution<double> where(0.0, 1000.0);
    std::uniform_real_distribution<double> size(1.0, 10.0);
    std::uniform_real_distribution<double> angle(0.0, 2 * kPi);
    const double x = where(random);
    const double y = where(random);
    const double s = size(random);
    if (kind < 0)
    {
        const int pick = static_cast<int>(random() % 100);
        kind = pick < 40   ? kLine
               : pick < 60 ? kArc
               : pick < 70 ? kCircle
               : pick < 85 ? kNurbs
               : pick < 95 ? kEllipse
                           : kPoint;
    }
    switch (kind)
    {
    case kLine:
        return new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + s, y + s * 0.5, 0));
    case kArc:
    {
        const double a = angle(random);
        return new AcDbArc(AcGePoint3d(x, y, 0), s, a, a + 2.0);
    }
    case kCircle:
        return new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, s);
    case kNurbs:
        return MakeSpline(x, y, s);
    case kEllipse:
    {
        const double a = angle(random);
        return new AcDbEllipse(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, AcGeVector3d(s, 0, 0),
                               0.5, a, a + 3.0);
    }
    default:
        return new AcDbPoint(AcGePoint3d(x, y, 0));
    }
}

struct Drawing
{
    CurveList curves;
    explicit Drawing(size_t count, int kind)
    {
        std::mt19937 random(11);
        for (size_t k = 0; k < count; ++k)
            curves.push_back(MakeCurve(random, kind));
        CSettingsData settings;
        settings.m_ToleranceMode = kToleranceAuto;
        CFuzzData fuzz(curves);
        fuzz.Calculate(curves, settings);
    }
    ~Drawing()
    {
        for (AcRxObject* c : curves)
            delete c;
    }
};

void BM_ElementConstruction(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(1));
    Drawing drawing(static_cast<size_t>(state.range(0)), kind);
    state.counters["main_fuzz"] = CFuzzData::m_MainFuzz;
    size_t samples = 0;
    for (auto _ : state)
    {
        ElementList elements;
        for (CurveList::iterator it = drawing.curves.begin(); it != drawing.curves.end(); ++it)
            elements.push_back(new CQndElement(it));
        state.PauseTiming();
        for (CQndElement* e : elements)
        {
            samples += e->m_Samples.size();
            delete e;
        }
        state.ResumeTiming();
    }
    state.counters["samples_per_curve"] =
        static_cast<double>(samples) / static_cast<double>(state.iterations() * state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ElementConstruction)
    ->ArgNames({"curves", "kind"})
    ->Args({100000, -1})
    ->Args({100000, kLine})
    ->Args({100000, kArc})
    ->Args({100000, kCircle})
    ->Args({20000, kNurbs})
    ->Args({20000, kEllipse})
    ->Unit(benchmark::kMillisecond);

struct SampledSpline
{
    CurveList curves;
    CQndElement* element = nullptr;
    std::vector<AcGePoint2d> queries;

    explicit SampledSpline(double mainFuzz)
    {
        CSettingsData settings;
        settings.m_ToleranceMode = kToleranceCustom;
        settings.m_CustomTolerance = mainFuzz;
        curves.push_back(MakeSpline(0, 0, 30));
        CFuzzData fuzz(curves);
        fuzz.Calculate(curves, settings);
        element = new CQndElement(curves.begin());
        element->ReleaseSource();
        std::mt19937 random(3);
        std::uniform_real_distribution<double> where(-5.0, 95.0);
        for (int k = 0; k < 1000; ++k)
            queries.push_back(AcGePoint2d(where(random), where(random) - 45.0));
    }
    ~SampledSpline()
    {
        delete element;
        delete curves.front();
    }
};

void BM_NurbsClosestPoint(benchmark::State& state)
{
    SampledSpline spline(1.0 / state.range(0));
    state.counters["samples"] = static_cast<double>(spline.element->m_Samples.size());
    double sum = 0.0;
    for (auto _ : state)
        for (const AcGePoint2d& q : spline.queries)
            sum += spline.element->GetClosestPoint(q).first.x;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * spline.queries.size());
}
BENCHMARK(BM_NurbsClosestPoint)->ArgName("1/main")->Arg(10)->Arg(100)->Arg(1000);

void BM_HostNurbsClosestPoint(benchmark::State& state)
{
    SampledSpline spline(1.0 / state.range(0));
    double sum = 0.0;
    for (auto _ : state)
        for (const AcGePoint2d& q : spline.queries)
            sum += spline.element->m_Curve->closestPointTo(q, g_ElementalTol).x;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * spline.queries.size());
}
BENCHMARK(BM_HostNurbsClosestPoint)->ArgName("1/main")->Arg(10)->Arg(100)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
