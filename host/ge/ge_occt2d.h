// Internal: the bridge from the plane's curves to Open CASCADE. Not part of the public headers.
#pragma once
#include "ge/acge.h"
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

struct AcGeNurbCurve2d::Impl
{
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

// One curve as Open CASCADE sees it. Its parameter u relates to ours by u = scale * t + offset.
struct OcctCurve2d
{
    Handle(Geom2d_Curve) basis;
    double scale = 1.0;
    double offset = 0.0;
    double lower = 0.0; // our interval
    double upper = 0.0;

    double toOcct(double t) const { return scale * t + offset; }
    double fromOcct(double u) const { return (u - offset) / scale; }
    // The basis trimmed to the interval.
    Handle(Geom2d_Curve) trimmed() const;
};

// The principal axes of the ellipse c + cos(t) A + sin(t) B given by two conjugate
// semi-diameters: the shift t0 of the parameter to the major vertex and the two semi-axes
// (|major| >= |minor|), so that the point at t is c + cos(t - t0) major + sin(t - t0) minor.
void conjugateToAxes(const AcGeVector2d& a, const AcGeVector2d& b, double& t0, AcGeVector2d& major,
                     AcGeVector2d& minor);

// False for a curve Open CASCADE cannot hold (degenerate or non-finite); out is then unusable.
bool makeOcctCurve2d(const AcGeCurve2d& curve, OcctCurve2d& out);

// Arc length between two of our parameters.
double occtLength(const OcctCurve2d& c, double from, double to, double tol);
// Our parameter at the given arc length from datum; held to [clampLo, clampHi].
double occtParamAtLength(const OcctCurve2d& c, double datum, double length, bool forward,
                         double tol, double clampLo, double clampHi);
// Our parameter of the point of the interval nearest to pnt.
double occtParamOf(const OcctCurve2d& c, const AcGeCurve2d& curve, const AcGePoint2d& pnt);
