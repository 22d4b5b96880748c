// Projection shared by circles and arcs. Host-internal.
#pragma once
#include "db/ent_conic.h"
#include "db/ent_ellipse.h"
#include "db/ent_ocs.h"

namespace entgeom
{
// A circle or arc projected along dir onto plane: a moved copy of itself when
// its plane is parallel to the target, otherwise the ellipse it becomes. The
// caller has checked that the curve is valid.
template <class Circular>
Acad::ErrorStatus projectCircular(const Circular& curve, const Conic& conic, const AcGePlane& plane,
                                  const AcGeVector3d& dir, AcDbCurve*& projCrv)
{
    projCrv = nullptr;
    AcGeMatrix3d proj;
    if (!projection(plane, dir, proj) || plane.normal().isZeroLength())
        return Acad::eInvalidInput;
    if (curve.normal().isParallelTo(plane.normal()))
    {
        Circular* moved = new Circular(curve);
        moved->setCenter(proj * curve.center());
        projCrv = moved;
        return Acad::eOk;
    }
    AcDbEllipse* e = mapConic(conic, proj, &curve);
    if (e == nullptr)
        return Acad::eDegenerateGeometry;
    projCrv = e;
    return Acad::eOk;
}
} // namespace entgeom
