// Internal: what the bridges of the plane's curves (ge_occt2d.h) and of the curves of space
// (ge_occt3d.h) to Open CASCADE share, written once over the Open CASCADE types of each.
// Not part of the public headers.
#pragma once
#include "ge/acge.h"
#include <GCPnts_AbscissaPoint.hxx>
#include <Standard_Failure.hxx>
#include <algorithm>
#include <cmath>

// One curve as Open CASCADE sees it. Its parameter u relates to ours by u = scale * t + offset.
// Space names the types of one dimension: Point, Curve (ours), Basis (Open CASCADE's curve),
// Trimmed, Adaptor and Projector.
template <class Space> struct OcctCurve
{
    opencascade::handle<typename Space::Basis> basis;
    double scale = 1.0;
    double offset = 0.0;
    double lower = 0.0; // our interval
    double upper = 0.0;

    double toOcct(double t) const { return scale * t + offset; }
    double fromOcct(double u) const { return (u - offset) / scale; }

    // The basis trimmed to the interval.
    opencascade::handle<typename Space::Basis> trimmed() const
    {
        double a = toOcct(lower), b = toOcct(upper);
        if (a > b)
            std::swap(a, b);
        if (basis->IsPeriodic() && b - a > basis->Period())
            b = a + basis->Period();
        if (!basis->IsPeriodic())
        {
            a = std::max(a, basis->FirstParameter());
            b = std::min(b, basis->LastParameter());
        }
        if (!(b - a > 1e-15))
            return basis;
        return new typename Space::Trimmed(basis, a, b, true, false);
    }
};

// Arc length between two of our parameters.
template <class Space>
double occtLength(const OcctCurve<Space>& c, double from, double to, double tol)
{
    if (from == to)
        return 0.0;
    double a = c.toOcct(std::min(from, to)), b = c.toOcct(std::max(from, to));
    try
    {
        typename Space::Adaptor ad(c.basis);
        return GCPnts_AbscissaPoint::Length(ad, a, b, std::max(tol, 1e-12));
    }
    catch (const Standard_Failure&)
    {
        return 0.0;
    }
}

// Our parameter at the given arc length from datum; held to [clampLo, clampHi].
template <class Space>
double occtParamAtLength(const OcctCurve<Space>& c, double datum, double length, bool forward,
                         double tol, double clampLo, double clampHi)
{
    if (length == 0.0 || !std::isfinite(length) || !std::isfinite(datum))
        return datum;
    double signedLen = forward ? length : -length;
    // Our parameter runs the same way as Open CASCADE's (scale > 0 for every kind we make).
    try
    {
        typename Space::Adaptor ad(c.basis);
        GCPnts_AbscissaPoint ap(std::max(tol, 1e-12), ad, signedLen * (c.scale > 0 ? 1 : -1),
                                c.toOcct(datum));
        if (!ap.IsDone())
            return datum;
        double t = c.fromOcct(ap.Parameter());
        return std::max(clampLo, std::min(clampHi, t));
    }
    catch (const Standard_Failure&)
    {
        return datum;
    }
}

// Our parameter of the point of the interval nearest to pnt.
template <class Space>
double occtParamOf(const OcctCurve<Space>& c, const typename Space::Curve& curve,
                   const typename Space::Point& pnt)
{
    // The ends are candidates too: the projection only finds perpendicular feet.
    double best = c.lower;
    double bestD = pnt.distanceTo(curve.evalPoint(c.lower));
    double dEnd = pnt.distanceTo(curve.evalPoint(c.upper));
    if (dEnd < bestD)
    {
        best = c.upper;
        bestD = dEnd;
    }
    if (!Space::finite(pnt))
        return best;
    try
    {
        double a = c.toOcct(c.lower), b = c.toOcct(c.upper);
        typename Space::Projector proj(toGp(pnt), c.basis, std::min(a, b), std::max(a, b));
        for (int i = 1; i <= proj.NbPoints(); ++i)
        {
            double d = proj.Distance(i);
            if (d >= bestD)
                continue;
            double u = proj.Parameter(i);
            if (c.basis->IsPeriodic())
            {
                // Extrema may answer in the first period; bring it into the interval.
                double per = c.basis->Period(), lo = std::min(a, b);
                u = lo + std::fmod(u - lo, per);
                if (u < lo - 1e-12)
                    u += per;
            }
            double t = c.fromOcct(u);
            if (t >= c.lower - 1e-12 && t <= c.upper + 1e-12)
            {
                bestD = d;
                best = std::max(c.lower, std::min(c.upper, t));
            }
        }
    }
    catch (const Standard_Failure&)
    {
    }
    return best;
}
