#include "db/ent_circular_curve.h"

#include <cmath>

#include "db/ent_conic.h"
#include "db/ent_ellipse.h"
#include "db/ent_ocs.h"

using namespace entgeom;

AcDbCircularCurve::AcDbCircularCurve() = default;
AcDbCircularCurve::AcDbCircularCurve(const AcGePoint3d& center, const AcGeVector3d& normal,
                                     double radius)
    : m_Center(center), m_Radius(radius)
{
    const AcGeVector3d n = normal.normal();
    if (!n.isZeroLength())
        m_Normal = n;
}
AcDbCircularCurve::~AcDbCircularCurve() = default;

bool AcDbCircularCurve::valid() const
{
    return isFinite(m_Center) && isFinite(m_Radius) && m_Radius > 0.0;
}

Conic AcDbCircularCurve::conic() const
{
    AcGeVector3d x, y;
    ocsAxes(m_Normal, x, y);
    Conic k;
    k.c = m_Center;
    k.a = x * m_Radius;
    k.b = y * m_Radius;
    getRange(k.t0, k.t1);
    return k;
}

Acad::ErrorStatus AcDbCircularCurve::setCenter(const AcGePoint3d& center)
{
    return setField(m_Center, center);
}

Acad::ErrorStatus AcDbCircularCurve::setRadius(double radius)
{
    return setField(m_Radius, radius, isFinite(radius) && radius > 0.0);
}

Acad::ErrorStatus AcDbCircularCurve::setNormal(const AcGeVector3d& normal)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    const AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    m_Normal = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircularCurve::setThickness(double thickness)
{
    return setField(m_Thickness, thickness, isFinite(thickness));
}

Acad::ErrorStatus AcDbCircularCurve::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    if (!isFinite(m_Center))
        return Acad::eInvalidInput;
    plane = AcGePlane(m_Center, m_Normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircularCurve::transformCircle(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    double scale = 0.0;
    if (!isAffine(xform))
        return Acad::eInvalidInput;
    if (!isSimilarity(xform, scale))
        return Acad::eCannotScaleNonUniformly;
    const AcGeVector3d n = (xform * m_Normal).normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    m_Center.transformBy(xform);
    m_Normal = n;
    m_Radius *= scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircularCurve::getTransformedCopy(const AcGeMatrix3d& xform,
                                                        AcDbEntity*& pEnt) const
{
    pEnt = nullptr;
    double scale = 0.0;
    if (isSimilarity(xform, scale))
        return AcDbEntity::getTransformedCopy(xform, pEnt);
    AcDbEllipse* e = mapConic(conic(), xform, this);
    if (e == nullptr)
        return Acad::eCannotScaleNonUniformly;
    pEnt = e;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircularCurve::getGeomExtents(AcDbExtents& extents) const
{
    if (!valid())
        return Acad::eInvalidExtents;
    extents = AcDbExtents();
    conic().extents(extents);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircularCurve::getDistAtParam(double param, double& dist) const
{
    const Conic k = conic();
    if (!valid() || !isFinite(param) || param < k.t0 - 1e-12 || param > k.t1 + 1e-12)
        return Acad::eInvalidInput;
    dist = m_Radius * (std::min(std::max(param, k.t0), k.t1) - k.t0);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircularCurve::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const
{
    if (!valid() || !isFinite(param))
        return Acad::eInvalidInput;
    firstDeriv = conic().d1(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircularCurve::getSecondDeriv(double param, AcGeVector3d& secDeriv) const
{
    if (!valid() || !isFinite(param))
        return Acad::eInvalidInput;
    secDeriv = conic().d2(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircularCurve::getClosestPointTo(const AcGePoint3d& givenPoint,
                                                       AcGePoint3d& pointOnCurve, bool extend) const
{
    if (!valid() || !isFinite(givenPoint))
        return Acad::eInvalidInput;
    Conic k = conic();
    if (extend)
        k.t1 = k.t0 + 2.0 * M_PI;
    pointOnCurve = k.point(k.closest(givenPoint));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircularCurve::getProjectedCurve(const AcGePlane& plane,
                                                       const AcGeVector3d& projDir,
                                                       AcDbCurve*& projCrv) const
{
    projCrv = nullptr;
    if (!valid())
        return Acad::eInvalidInput;
    AcGeMatrix3d proj;
    if (!projection(plane, projDir, proj) || plane.normal().isZeroLength())
        return Acad::eInvalidInput;
    if (m_Normal.isParallelTo(plane.normal()))
    {
        AcDbCircularCurve* moved = static_cast<AcDbCircularCurve*>(clone());
        moved->setCenter(proj * m_Center);
        projCrv = moved;
        return Acad::eOk;
    }
    AcDbEllipse* e = mapConic(conic(), proj, this);
    if (e == nullptr)
        return Acad::eDegenerateGeometry;
    projCrv = e;
    return Acad::eOk;
}
