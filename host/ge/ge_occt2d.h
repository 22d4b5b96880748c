// Internal: the bridge from the plane's curves to Open CASCADE. Not part of the public headers.
#pragma once
#include "ge/acge.h"
#include "ge_occt.h"
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

struct OcctPlane;
template <> struct AcGeNurbCurveImpl<AcGeDim2d>
{
    typedef OcctPlane Space;
    Handle(Geom2d_BSplineCurve) curve;
};

inline gp_Pnt2d toGp(const AcGePoint2d& p)
{
    return gp_Pnt2d(p.x, p.y);
}
inline AcGePoint2d fromGp(const gp_Pnt2d& p)
{
    return AcGePoint2d(p.X(), p.Y());
}
inline AcGeVector2d fromGp(const gp_Vec2d& v)
{
    return AcGeVector2d(v.X(), v.Y());
}

// The plane's types for the shared bridge (ge_occt.h).
struct OcctPlane
{
    typedef Geom2d_BSplineCurve BSpline;
    typedef TColgp_Array1OfPnt2d Poles;
    typedef AcGePoint2dArray Points;
    typedef AcGePoint2d Point;
    typedef AcGeCurve2d Curve;
    typedef Geom2d_Curve Basis;
    typedef Geom2d_TrimmedCurve Trimmed;
    typedef Geom2dAdaptor_Curve Adaptor;
    typedef Geom2dAPI_ProjectPointOnCurve Projector;
    static bool finite(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
};
typedef OcctCurve<OcctPlane> OcctCurve2d;

// The principal axes of the ellipse c + cos(t) A + sin(t) B given by two conjugate
// semi-diameters: the shift t0 of the parameter to the major vertex and the two semi-axes
// (|major| >= |minor|), so that the point at t is c + cos(t - t0) major + sin(t - t0) minor.
void conjugateToAxes(const AcGeVector2d& a, const AcGeVector2d& b, double& t0, AcGeVector2d& major,
                     AcGeVector2d& minor);

// False for a curve Open CASCADE cannot hold (degenerate or non-finite); out is then unusable.
bool makeOcctCurve2d(const AcGeCurve2d& curve, OcctCurve2d& out);
