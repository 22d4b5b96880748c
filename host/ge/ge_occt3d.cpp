// The bridge from the curves of space to Open CASCADE.
#include "ge_occt3d.h"
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <algorithm>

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
                !OcctSpace::finite(e.center()) || n.length() < 1e-12)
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
