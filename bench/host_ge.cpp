// The geometry library's hot calls: intersections of line and arc pairs (closed forms), NURBS
// intersections, closest points and evaluation.
#include "ge/acge.h"
#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
AcGeNurbCurve2d wave()
{
    // A cubic of eight spans.
    AcGeDoubleArray k;
    for (int i = 0; i < 4; ++i)
        k.append(0.0);
    for (int i = 1; i < 8; ++i)
        k.append(i);
    for (int i = 0; i < 4; ++i)
        k.append(8.0);
    AcGePoint2dArray cps;
    for (int i = 0; i < 11; ++i)
        cps.append(AcGePoint2d(i, (i % 2 ? 1.0 : -1.0)));
    return AcGeNurbCurve2d(3, AcGeKnotVector(k), cps);
}

void BM_IntersectLineLine(benchmark::State& state)
{
    AcGeLineSeg2d a(AcGePoint2d(0, 0), AcGePoint2d(10, 3)),
        b(AcGePoint2d(2, 5), AcGePoint2d(7, -4));
    for (auto _ : state)
    {
        AcGeCurveCurveInt2d x(a, b);
        double p1 = 0, p2 = 0;
        if (x.numIntPoints() > 0)
            x.getIntParams(0, p1, p2);
        benchmark::DoNotOptimize(p1 + p2);
    }
}
BENCHMARK(BM_IntersectLineLine);

void BM_IntersectLineArc(benchmark::State& state)
{
    AcGeLineSeg2d a(AcGePoint2d(-5, 0.5), AcGePoint2d(5, 0.7));
    AcGeCircArc2d b(AcGePoint2d(0, 0), 2.0, 0.0, 3.0);
    for (auto _ : state)
    {
        AcGeCurveCurveInt2d x(a, b);
        double p1 = 0, p2 = 0;
        for (int i = 0; i < x.numIntPoints(); ++i)
            x.getIntParams(i, p1, p2);
        benchmark::DoNotOptimize(p1 + p2);
    }
}
BENCHMARK(BM_IntersectLineArc);

void BM_IntersectArcArc(benchmark::State& state)
{
    AcGeCircArc2d a(AcGePoint2d(0, 0), 2.0), b(AcGePoint2d(1.5, 0.5), 1.0, 1.0, 5.0);
    for (auto _ : state)
    {
        AcGeCurveCurveInt2d x(a, b);
        double p1 = 0, p2 = 0;
        for (int i = 0; i < x.numIntPoints(); ++i)
            x.getIntParams(i, p1, p2);
        benchmark::DoNotOptimize(p1 + p2);
    }
}
BENCHMARK(BM_IntersectArcArc);

// Through the base class, as code that holds curves of any kind calls it.
void BM_IntersectLineArcVirtual(benchmark::State& state)
{
    AcGeLineSeg2d a(AcGePoint2d(-5, 0.5), AcGePoint2d(5, 0.7));
    AcGeCircArc2d b(AcGePoint2d(0, 0), 2.0, 0.0, 3.0);
    const AcGeCurve2d* c1 = &a;
    const AcGeCurve2d* c2 = &b;
    benchmark::DoNotOptimize(c1);
    benchmark::DoNotOptimize(c2);
    for (auto _ : state)
    {
        AcGeCurveCurveInt2d x(*c1, *c2, AcGeContext::gTol);
        benchmark::DoNotOptimize(x.numIntPoints());
    }
}
BENCHMARK(BM_IntersectLineArcVirtual);

void BM_IntersectLineNurbs(benchmark::State& state)
{
    AcGeNurbCurve2d n = wave();
    AcGeLineSeg2d l(AcGePoint2d(-1, 0.1), AcGePoint2d(11, 0.2));
    for (auto _ : state)
    {
        AcGeCurveCurveInt2d x(n, l);
        benchmark::DoNotOptimize(x.numIntPoints());
    }
}
BENCHMARK(BM_IntersectLineNurbs);

void BM_IntersectNurbsNurbs(benchmark::State& state)
{
    AcGeNurbCurve2d a = wave(), b = wave();
    b.transformBy(AcGeMatrix2d::rotation(0.3, AcGePoint2d(5, 0)));
    for (auto _ : state)
    {
        AcGeCurveCurveInt2d x(a, b);
        benchmark::DoNotOptimize(x.numIntPoints());
    }
}
BENCHMARK(BM_IntersectNurbsNurbs);

void BM_NurbsSelfIntersection(benchmark::State& state)
{
    const double k[] = {0, 0, 0, 0, 1, 1, 1, 1};
    AcGePoint2dArray cps;
    cps.append(AcGePoint2d(-1, 0));
    cps.append(AcGePoint2d(2, 2));
    cps.append(AcGePoint2d(-2, 2));
    cps.append(AcGePoint2d(1, 0));
    AcGeNurbCurve2d loop(3, AcGeKnotVector(8, k), cps);
    // The same curve as a second object, so that the intersector cannot take a shortcut.
    AcGeNurbCurve2d copy(3, AcGeKnotVector(8, k), cps);
    for (auto _ : state)
    {
        AcGeCurveCurveInt2d x(loop, copy);
        benchmark::DoNotOptimize(x.numIntPoints());
    }
}
BENCHMARK(BM_NurbsSelfIntersection);

void BM_ClosestPointLine(benchmark::State& state)
{
    AcGeLineSeg2d l(AcGePoint2d(0, 0), AcGePoint2d(10, 3));
    AcGePoint2d q(4, 4);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(l.closestPointTo(q));
    }
}
BENCHMARK(BM_ClosestPointLine);

void BM_ClosestPointArc(benchmark::State& state)
{
    AcGeCircArc2d a(AcGePoint2d(0, 0), 2.0, 0.5, 4.0);
    AcGePoint2d q(4, 4);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(a.closestPointTo(q));
    }
}
BENCHMARK(BM_ClosestPointArc);

void BM_ClosestPointEllipse(benchmark::State& state)
{
    AcGeEllipArc2d e(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 3.0, 1.0);
    AcGePoint2d q(4, 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.closestPointTo(q));
}
BENCHMARK(BM_ClosestPointEllipse);

void BM_ClosestPointNurbs(benchmark::State& state)
{
    AcGeNurbCurve2d n = wave();
    AcGePoint2d q(4.3, 2.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(n.closestPointTo(q));
}
BENCHMARK(BM_ClosestPointNurbs);

void BM_EvalArc(benchmark::State& state)
{
    AcGeCircArc2d a(AcGePoint2d(0, 0), 2.0, 0.5, 4.0);
    double t = 1.3;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(a.evalPoint(t));
    }
}
BENCHMARK(BM_EvalArc);

void BM_EvalNurbs(benchmark::State& state)
{
    AcGeNurbCurve2d n = wave();
    double t = 3.7;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(n.evalPoint(t));
    }
}
BENCHMARK(BM_EvalNurbs);

void BM_LengthNurbs(benchmark::State& state)
{
    AcGeNurbCurve2d n = wave();
    for (auto _ : state)
        benchmark::DoNotOptimize(n.length(0.0, 8.0, 1e-10));
}
BENCHMARK(BM_LengthNurbs);

void BM_ParamAtLengthEllipse(benchmark::State& state)
{
    AcGeEllipArc2d e(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 3.0, 1.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.paramAtLength(0.0, 5.0, true, 1e-10));
}
BENCHMARK(BM_ParamAtLengthEllipse);
} // namespace

BENCHMARK_MAIN();
