// The geometry that circles, arcs and ellipses share: c + cos t A + sin t B on
// a parameter range, with A and B perpendicular and |A| >= |B|. Host-internal.
#pragma once
#include "db/db_curve.h"

class AcDbEllipse;

namespace entgeom
{
struct Conic
{
    AcGePoint3d c;
    AcGeVector3d a, b;
    double t0 = 0.0, t1 = 0.0;

    bool valid() const;
    bool isCircle() const;
    AcGePoint3d point(double t) const;
    AcGeVector3d d1(double t) const;
    AcGeVector3d d2(double t) const;
    // Arc length from t0 to t, and the parameter at arc length d from t0.
    double dist(double t) const;
    double paramAtDist(double d) const;
    // The parameter in [t0, t1] of the point closest to p.
    double closest(const AcGePoint3d& p) const;
    // The parameter of p when p lies on the curve (within tolerance).
    bool paramOf(const AcGePoint3d& p, double& t) const;
    bool inRange(double t) const;
    void extents(AcDbExtents& ext) const;
    double size() const;
};

// The ellipse that an affine map (a projection included) makes of a conic;
// null when the image degenerates to a segment or a point.
AcDbEllipse* mapConic(const Conic& conic, const AcGeMatrix3d& xform, const AcDbEntity* props);
} // namespace entgeom
