// The bridge from the plane's curves to Open CASCADE.
#include "ge_occt2d.h"
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <algorithm>

void conjugateToAxes(const AcGeVector2d& a, const AcGeVector2d& b, double& t0, AcGeVector2d& major,
                     AcGeVector2d& minor)
{
    t0 = 0.5 * std::atan2(2.0 * a.dotProduct(b), a.lengthSqrd() - b.lengthSqrd());
    major = a * std::cos(t0) + b * std::sin(t0);
    minor = a * -std::sin(t0) + b * std::cos(t0);
    if (minor.lengthSqrd() > major.lengthSqrd())
    {
        // The other stationary point is the major vertex.
        t0 += AcGe::kPi / 2;
        AcGeVector2d m = major;
        major = minor;
        minor = -m;
    }
}

bool makeOcctCurve2d(const AcGeCurve2d& curve, OcctCurve2d& out)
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
        switch (curve.type())
        {
        case AcGe::kLineSeg2d:
        case AcGe::kLine2d:
        {
            const AcGeLinearEnt2d& l = static_cast<const AcGeLinearEnt2d&>(curve);
            AcGeVector2d d = l.evalPoint(1.0) - l.evalPoint(0.0);
            double len = d.length();
            if (!(len > 1e-300) || !std::isfinite(len) || !OcctPlane::finite(l.pointOnLine()))
                return false;
            out.basis = new Geom2d_Line(toGp(l.pointOnLine()), gp_Dir2d(d.x, d.y));
            out.scale = len;
            return true;
        }
        case AcGe::kCircArc2d:
        {
            const AcGeCircArc2d& a = static_cast<const AcGeCircArc2d&>(curve);
            AcGeVector2d ref = a.refVec();
            AcGeVector2d perp = a.isClockWise() ? AcGeVector2d(ref.y, -ref.x) : ref.perpVector();
            if (!(a.radius() > 0.0) || !std::isfinite(a.radius()) || !OcctPlane::finite(a.center()))
                return false;
            gp_Ax22d ax(toGp(a.center()), gp_Dir2d(ref.x, ref.y), gp_Dir2d(perp.x, perp.y));
            out.basis = new Geom2d_Circle(ax, a.radius());
            return true;
        }
        case AcGe::kEllipArc2d:
        {
            const AcGeEllipArc2d& e = static_cast<const AcGeEllipArc2d&>(curve);
            double ra = e.majorRadius(), rb = e.minorRadius();
            if (!(ra > 0.0) || !(rb > 0.0) || !std::isfinite(ra) || !std::isfinite(rb) ||
                !OcctPlane::finite(e.center()))
                return false;
            // Through the principal axes: the given ones need not be perpendicular, nor the
            // major radius the longer.
            AcGeVector2d mj = e.majorAxis() * ra, mn = e.minorAxis() * rb;
            if (std::fabs(mj.crossProduct(mn)) < 1e-12 * (ra * ra + rb * rb))
                return false;
            double t0;
            AcGeVector2d major, minor;
            conjugateToAxes(mj, mn, t0, major, minor);
            gp_Ax22d ax(toGp(e.center()), gp_Dir2d(major.x, major.y), gp_Dir2d(minor.x, minor.y));
            out.basis =
                new Geom2d_Ellipse(ax, major.length(), std::min(minor.length(), major.length()));
            out.offset = -t0;
            return true;
        }
        case AcGe::kNurbCurve2d:
        {
            const AcGeNurbCurve2d& n = static_cast<const AcGeNurbCurve2d&>(curve);
            if (!n.impl() || n.impl()->curve.IsNull())
                return false;
            out.basis = n.impl()->curve;
            return true;
        }
        default:
            return false;
        }
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
}
