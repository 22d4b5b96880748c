// The bridge from the curves of space to Open CASCADE.
#include "ge_occt3d.h"
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <algorithm>

namespace
{
bool finite3(const AcGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

Handle(Geom_Curve) OcctCurve3d::trimmed() const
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
    return new Geom_TrimmedCurve(basis, a, b, true, false);
}

bool makeOcctCurve3d(const AcGeCurve3d& curve, OcctCurve3d& out)
{
    AcGeInterval iv;
    curve.getInterval(iv);
    if (!iv.isBounded() || !std::isfinite(iv.lowerBound()) || !std::isfinite(iv.upperBound()))
        return false;
    out.lower = iv.lowerBound();
    out.upper = iv.upperBound();
    out.scale = 1.0;
    out.offset = 0.0;
    try
    {
        if (curve.type() == AcGe::kEllipArc3d)
        {
            const AcGeEllipArc3d& e = static_cast<const AcGeEllipArc3d&>(curve);
            double ra = e.majorRadius(), rb = e.minorRadius();
            AcGeVector3d mj = e.majorAxis(), mn = e.minorAxis(), n = mj.crossProduct(mn);
            if (!(ra > 0.0) || !(rb > 0.0) || !std::isfinite(ra) || !std::isfinite(rb) ||
                !finite3(e.center()) || n.length() < 1e-12)
                return false;
            n = n.normal();
            if (ra >= rb)
                out.basis = new Geom_Ellipse(
                    gp_Ax2(toGp(e.center()), gp_Dir(n.x, n.y, n.z), gp_Dir(mj.x, mj.y, mj.z)), ra,
                    rb);
            else
            {
                // The longer radius first: with u = t - pi/2 the x direction is the minor axis.
                out.basis = new Geom_Ellipse(
                    gp_Ax2(toGp(e.center()), gp_Dir(n.x, n.y, n.z), gp_Dir(mn.x, mn.y, mn.z)), rb,
                    ra);
                out.offset = -AcGe::kPi / 2;
            }
            return true;
        }
        if (curve.type() == AcGe::kNurbCurve3d)
        {
            const AcGeNurbCurve3d& n = static_cast<const AcGeNurbCurve3d&>(curve);
            if (!n.impl() || n.impl()->curve.IsNull())
                return false;
            out.basis = n.impl()->curve;
            return true;
        }
    }
    catch (const Standard_Failure&)
    {
    }
    return false;
}

double occtLength(const OcctCurve3d& c, double from, double to, double tol)
{
    if (from == to)
        return 0.0;
    double a = c.toOcct(std::min(from, to)), b = c.toOcct(std::max(from, to));
    try
    {
        GeomAdaptor_Curve ad(c.basis);
        return GCPnts_AbscissaPoint::Length(ad, a, b, std::max(tol, 1e-12));
    }
    catch (const Standard_Failure&)
    {
        return 0.0;
    }
}

double occtParamAtLength(const OcctCurve3d& c, double datum, double length, bool forward,
                         double tol, double clampLo, double clampHi)
{
    if (length == 0.0 || !std::isfinite(length) || !std::isfinite(datum))
        return datum;
    try
    {
        GeomAdaptor_Curve ad(c.basis);
        GCPnts_AbscissaPoint ap(std::max(tol, 1e-12), ad, forward ? length : -length,
                                c.toOcct(datum));
        if (!ap.IsDone())
            return datum;
        return std::max(clampLo, std::min(clampHi, c.fromOcct(ap.Parameter())));
    }
    catch (const Standard_Failure&)
    {
        return datum;
    }
}

double occtParamOf(const OcctCurve3d& c, const AcGeCurve3d& curve, const AcGePoint3d& pnt)
{
    double best = c.lower;
    double bestD = pnt.distanceTo(curve.evalPoint(c.lower));
    double dEnd = pnt.distanceTo(curve.evalPoint(c.upper));
    if (dEnd < bestD)
    {
        best = c.upper;
        bestD = dEnd;
    }
    if (!finite3(pnt))
        return best;
    try
    {
        double a = c.toOcct(c.lower), b = c.toOcct(c.upper);
        GeomAPI_ProjectPointOnCurve proj(toGp(pnt), c.basis, std::min(a, b), std::max(a, b));
        for (int i = 1; i <= proj.NbPoints(); ++i)
        {
            double d = proj.Distance(i);
            if (d >= bestD)
                continue;
            double u = proj.Parameter(i);
            if (c.basis->IsPeriodic())
            {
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
