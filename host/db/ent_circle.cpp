#include "db/ent_circle.h"

#include <cmath>

#include "db/ent_arc.h"
#include "db/ent_circular.h"
#include "db/ent_conic.h"
#include "db/ent_ellipse.h"
#include "db/ent_ocs.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDbCircle, AcDbCurve, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0,
                        CIRCLE, "AutoCAD");

AcDbCircle::AcDbCircle() = default;
AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : m_Center(center), m_Radius(radius)
{
    const AcGeVector3d n = normal.normal();
    if (!n.isZeroLength())
        m_Normal = n;
}
AcDbCircle::~AcDbCircle() = default;
AcRxObject* AcDbCircle::clone() const
{
    return new AcDbCircle(*this);
}

static Conic circleConic(const AcGePoint3d& c, const AcGeVector3d& n, double r, double t0,
                         double t1)
{
    AcGeVector3d x, y;
    ocsAxes(n, x, y);
    Conic k;
    k.c = c;
    k.a = x * r;
    k.b = y * r;
    k.t0 = t0;
    k.t1 = t1;
    return k;
}

bool AcDbCircle::valid() const
{
    return isFinite(m_Center) && isFinite(m_Radius) && m_Radius > 0.0;
}

Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& center)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    m_Center = center;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::setRadius(double radius)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isFinite(radius) || radius <= 0.0)
        return Acad::eInvalidInput;
    m_Radius = radius;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& normal)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    const AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    m_Normal = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::setThickness(double thickness)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isFinite(thickness))
        return Acad::eInvalidInput;
    m_Thickness = thickness;
    return Acad::eOk;
}

double AcDbCircle::circumference() const
{
    return 2.0 * M_PI * m_Radius;
}

Acad::ErrorStatus AcDbCircle::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    if (!isFinite(m_Center))
        return Acad::eInvalidInput;
    plane = AcGePlane(m_Center, m_Normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::transformBy(const AcGeMatrix3d& xform)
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

Acad::ErrorStatus AcDbCircle::getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& pEnt) const
{
    pEnt = nullptr;
    double scale = 0.0;
    if (isSimilarity(xform, scale))
        return AcDbEntity::getTransformedCopy(xform, pEnt);
    AcDbEllipse* e =
        mapConic(circleConic(m_Center, m_Normal, m_Radius, 0.0, 2.0 * M_PI), xform, this);
    if (e == nullptr)
        return Acad::eCannotScaleNonUniformly;
    pEnt = e;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getGeomExtents(AcDbExtents& extents) const
{
    if (!valid())
        return Acad::eInvalidExtents;
    extents = AcDbExtents();
    circleConic(m_Center, m_Normal, m_Radius, 0.0, 2.0 * M_PI).extents(extents);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getStartParam(double& param) const
{
    param = 0.0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getEndParam(double& param) const
{
    param = 2.0 * M_PI;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getStartPoint(AcGePoint3d& point) const
{
    point = circleConic(m_Center, m_Normal, m_Radius, 0.0, 0.0).point(0.0);
    return valid() ? Acad::eOk : Acad::eDegenerateGeometry;
}

Acad::ErrorStatus AcDbCircle::getEndPoint(AcGePoint3d& point) const
{
    return getStartPoint(point);
}

Acad::ErrorStatus AcDbCircle::getPointAtParam(double param, AcGePoint3d& point) const
{
    if (!valid() || !isFinite(param))
        return Acad::eInvalidInput;
    point = circleConic(m_Center, m_Normal, m_Radius, 0.0, 2.0 * M_PI).point(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    if (!valid() || !isFinite(point))
        return Acad::eInvalidInput;
    double t = 0.0;
    if (!circleConic(m_Center, m_Normal, m_Radius, 0.0, 2.0 * M_PI).paramOf(point, t))
        return Acad::ePointNotOnEntity;
    param = t >= 2.0 * M_PI ? 0.0 : t;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getDistAtParam(double param, double& dist) const
{
    if (!valid() || !isFinite(param) || param < -1e-12 || param > 2.0 * M_PI + 1e-12)
        return Acad::eInvalidInput;
    dist = m_Radius * std::min(std::max(param, 0.0), 2.0 * M_PI);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getParamAtDist(double dist, double& param) const
{
    const double len = circumference();
    if (!valid() || !isFinite(dist) || dist < -pointTol(len) || dist > len + pointTol(len))
        return Acad::eInvalidInput;
    param = std::min(std::max(dist / m_Radius, 0.0), 2.0 * M_PI);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const
{
    if (!valid() || !isFinite(param))
        return Acad::eInvalidInput;
    firstDeriv = circleConic(m_Center, m_Normal, m_Radius, 0.0, 2.0 * M_PI).d1(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getSecondDeriv(double param, AcGeVector3d& secDeriv) const
{
    if (!valid() || !isFinite(param))
        return Acad::eInvalidInput;
    secDeriv = circleConic(m_Center, m_Normal, m_Radius, 0.0, 2.0 * M_PI).d2(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getClosestPointTo(const AcGePoint3d& givenPoint,
                                                AcGePoint3d& pointOnCurve, bool) const
{
    if (!valid() || !isFinite(givenPoint))
        return Acad::eInvalidInput;
    const Conic k = circleConic(m_Center, m_Normal, m_Radius, 0.0, 2.0 * M_PI);
    pointOnCurve = k.point(k.closest(givenPoint));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getOrthoProjectedCurve(const AcGePlane& plane,
                                                     AcDbCurve*& projCrv) const
{
    return getProjectedCurve(plane, plane.normal(), projCrv);
}

Acad::ErrorStatus AcDbCircle::getProjectedCurve(const AcGePlane& plane, const AcGeVector3d& projDir,
                                                AcDbCurve*& projCrv) const
{
    projCrv = nullptr;
    if (!valid())
        return Acad::eInvalidInput;
    return projectCircular(*this, circleConic(m_Center, m_Normal, m_Radius, 0.0, 2.0 * M_PI), plane,
                           projDir, projCrv);
}

Acad::ErrorStatus AcDbCircle::getSplitCurves(const AcGeDoubleArray& params,
                                             AcDbVoidPtrArray& curveSegments) const
{
    if (!valid())
        return Acad::eInvalidInput;
    std::vector<double> breaks;
    const Acad::ErrorStatus es = splitBreaks(params, 0.0, 2.0 * M_PI, 1e-12, breaks);
    if (es != Acad::eOk)
        return es;
    breaks.insert(breaks.begin(), 0.0);
    breaks.push_back(2.0 * M_PI);
    for (size_t i = 1; i < breaks.size(); ++i)
    {
        AcDbArc* arc = new AcDbArc(m_Center, m_Normal, m_Radius, breaks[i - 1], breaks[i]);
        arc->setPropertiesFrom(this);
        arc->setThickness(m_Thickness);
        curveSegments.append(arc);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getArea(double& area) const
{
    if (!valid())
        return Acad::eDegenerateGeometry;
    area = M_PI * m_Radius * m_Radius;
    return Acad::eOk;
}
