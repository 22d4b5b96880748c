// Internal: the bridge from the curves of space to Open CASCADE. Not part of the public headers.
#pragma once
#include "ge/acge.h"
#include "ge_occt.h"
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

struct OcctSpace;
template <> struct AcGeNurbCurveImpl<AcGeDim3d>
{
    typedef OcctSpace Space;
    Handle(Geom_BSplineCurve) curve;
};

inline gp_Pnt toGp(const AcGePoint3d& p)
{
    return gp_Pnt(p.x, p.y, p.z);
}
inline AcGePoint3d fromGp(const gp_Pnt& p)
{
    return AcGePoint3d(p.X(), p.Y(), p.Z());
}
inline AcGeVector3d fromGp(const gp_Vec& v)
{
    return AcGeVector3d(v.X(), v.Y(), v.Z());
}

// The types of space for the shared bridge (ge_occt.h).
struct OcctSpace
{
    typedef Geom_BSplineCurve BSpline;
    typedef TColgp_Array1OfPnt Poles;
    typedef AcGePoint3dArray Points;
    typedef AcGePoint3d Point;
    typedef AcGeCurve3d Curve;
    typedef Geom_Curve Basis;
    typedef Geom_TrimmedCurve Trimmed;
    typedef GeomAdaptor_Curve Adaptor;
    typedef GeomAPI_ProjectPointOnCurve Projector;
    static bool finite(const AcGePoint3d& p)
    {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    }
};
typedef OcctCurve<OcctSpace> OcctCurve3d;

// Ellipses and NURBS curves only; false for degenerate or non-finite ones.
bool makeOcctCurve3d(const AcGeCurve3d& curve, OcctCurve3d& out);
