// The drawing curves' queries that curve division and the element
// constructors call again and again: parameter at distance and point at
// parameter of splines, ellipses and polylines.
#include <benchmark/benchmark.h>

#include <cmath>

#include "arx.h"

namespace
{
AcDbSpline* makeWave(int n)
{
    AcGePoint3dArray cps;
    AcGeDoubleArray knots;
    const int p = 3;
    for (int i = 0; i < n; ++i)
        cps.append(AcGePoint3d(i, std::sin(i * 0.7) * 3, 0));
    for (int i = 0; i < n + p + 1; ++i)
        knots.append(i <= p ? 0 : (i >= n ? n - p : i - p));
    return new AcDbSpline(p, false, false, false, cps, knots, AcGeDoubleArray());
}

template <class Make> void paramAtDist(benchmark::State& state, Make make)
{
    std::unique_ptr<AcDbCurve> c(make());
    double e = 0, len = 0;
    c->getEndParam(e);
    c->getDistAtParam(e, len);
    int k = 0;
    for (auto _ : state)
    {
        double t = 0;
        c->getParamAtDist(len * ((k++ % 997) + 1) / 999.0, t);
        benchmark::DoNotOptimize(t);
    }
}

void SplineParamAtDist(benchmark::State& state)
{
    paramAtDist(state, [&] { return makeWave(static_cast<int>(state.range(0))); });
}
BENCHMARK(SplineParamAtDist)->Arg(10)->Arg(200);

void EllipseParamAtDist(benchmark::State& state)
{
    paramAtDist(state,
                []
                {
                    return new AcDbEllipse(AcGePoint3d(), AcGeVector3d::kZAxis,
                                           AcGeVector3d(5, 0, 0), 0.3, 0.2, 5.5);
                });
}
BENCHMARK(EllipseParamAtDist);

void PolylinePointAtParam(benchmark::State& state)
{
    AcDbPolyline p;
    for (int i = 0; i < 100; ++i)
        p.addVertexAt(i, AcGePoint2d(i, i % 2), i % 3 == 0 ? 0.5 : 0.0);
    int k = 0;
    for (auto _ : state)
    {
        AcGePoint3d q;
        p.getPointAtParam((k++ % 990) * 0.1, q);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(PolylinePointAtParam);

void SplinePointAtParam(benchmark::State& state)
{
    std::unique_ptr<AcDbSpline> s(makeWave(200));
    int k = 0;
    for (auto _ : state)
    {
        AcGePoint3d q;
        s->getPointAtParam((k++ % 1960) * 0.1, q);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(SplinePointAtParam);
} // namespace

BENCHMARK_MAIN();
