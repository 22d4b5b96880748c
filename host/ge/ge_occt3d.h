// Internal: the bridge from the curves of space to Open CASCADE. Not part of the public headers.
#pragma once
#include "ge/acge.h"
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

struct AcGeNurbCurve3d::Impl
{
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

// One curve as Open CASCADE sees it. Its parameter u relates to ours by u = scale * t + offset.
struct OcctCurve3d
{
    Handle(Geom_Curve) basis;
    double scale = 1.0;
    double offset = 0.0;
    double lower = 0.0;
    double upper = 0.0;

    double toOcct(double t) const { return scale * t + offset; }
    double fromOcct(double u) const { return (u - offset) / scale; }
    Handle(Geom_Curve) trimmed() const;
};

// Ellipses and NURBS curves only; false for degenerate or non-finite ones.
bool makeOcctCurve3d(const AcGeCurve3d& curve, OcctCurve3d& out);
double occtLength(const OcctCurve3d& c, double from, double to, double tol);
double occtParamAtLength(const OcctCurve3d& c, double datum, double length, bool forward,
                         double tol, double clampLo, double clampHi);
double occtParamOf(const OcctCurve3d& c, const AcGeCurve3d& curve, const AcGePoint3d& pnt);
