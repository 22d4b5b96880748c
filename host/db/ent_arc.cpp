#include "db/ent_arc.h"

#include <cmath>

#include "db/ent_circular.h"
#include "db/ent_conic.h"
#include "db/ent_ellipse.h"
#include "db/ent_ocs.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDbArc, AcDbCurve, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0, ARC,
                        "AutoCAD");

AcDbArc::AcDbArc() = default;
AcDbArc::AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle)
    : AcDbArc(center, AcGeVector3d::kZAxis, radius, startAngle, endAngle)
{
}
AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius,
                 double startAngle, double endAngle)
    : m_Center(center), m_Radius(radius), m_StartAngle(normAngle(startAngle)),
      m_EndAngle(normAngle(endAngle))
{
    const AcGeVector3d n = normal.normal();
    if (!n.isZeroLength())
        m_Normal = n;
}
AcDbArc::~AcDbArc() = default;
AcRxObject* AcDbArc::clone() const
{
    return new AcDbArc(*this);
}

bool AcDbArc::valid() const
{
    return isFinite(m_Center) && isFinite(m_Radius) && m_Radius > 0.0 && isFinite(m_StartAngle) &&
           isFinite(m_EndAngle);
}

double AcDbArc::totalAngle() const
{
    double sweep = m_EndAngle - m_StartAngle;
    if (sweep < 0.0)
        sweep += 2.0 * M_PI;
    return sweep;
}

double AcDbArc::length() const
{
    return m_Radius * totalAngle();
}

static Conic arcConic(const AcGePoint3d& c, const AcGeVector3d& n, double r, double t0, double t1)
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

#define ARC_CONIC arcConic(m_Center, m_Normal, m_Radius, m_StartAngle, m_StartAngle + totalAngle())

Acad::ErrorStatus AcDbArc::setCenter(const AcGePoint3d& center)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    m_Center = center;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setRadius(double radius)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isFinite(radius) || radius <= 0.0)
        return Acad::eInvalidInput;
    m_Radius = radius;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setStartAngle(double angle)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isFinite(angle))
        return Acad::eInvalidInput;
    m_StartAngle = normAngle(angle);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setEndAngle(double angle)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isFinite(angle))
        return Acad::eInvalidInput;
    m_EndAngle = normAngle(angle);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setNormal(const AcGeVector3d& normal)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    const AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    m_Normal = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setThickness(double thickness)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isFinite(thickness))
        return Acad::eInvalidInput;
    m_Thickness = thickness;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    if (!isFinite(m_Center))
        return Acad::eInvalidInput;
    plane = AcGePlane(m_Center, m_Normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    double scale = 0.0;
    if (!isAffine(xform) || !valid())
        return Acad::eInvalidInput;
    if (!isSimilarity(xform, scale))
        return Acad::eCannotScaleNonUniformly;
    const AcGeVector3d n = (xform * m_Normal).normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    const Conic k = ARC_CONIC;
    AcGePoint3d s = xform * k.point(k.t0), e = xform * k.point(k.t1);
    // A mirror turns the arc's sense about the kept normal: its ends swap.
    if (isMirror(xform))
        std::swap(s, e);
    m_Center.transformBy(xform);
    m_Normal = n;
    m_Radius *= scale;
    AcGeVector3d x, y;
    ocsAxes(n, x, y);
    const AcGeVector3d ds = s - m_Center, de = e - m_Center;
    const double sweep = totalAngle();
    m_StartAngle = normAngle(std::atan2(ds.dotProduct(y), ds.dotProduct(x)));
    m_EndAngle =
        normAngle(sweep >= 2.0 * M_PI - 1e-15 ? m_StartAngle
                                              : std::atan2(de.dotProduct(y), de.dotProduct(x)));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& pEnt) const
{
    pEnt = nullptr;
    double scale = 0.0;
    if (isSimilarity(xform, scale))
        return AcDbEntity::getTransformedCopy(xform, pEnt);
    AcDbEllipse* e = mapConic(ARC_CONIC, xform, this);
    if (e == nullptr)
        return Acad::eCannotScaleNonUniformly;
    pEnt = e;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getGeomExtents(AcDbExtents& extents) const
{
    if (!valid())
        return Acad::eInvalidExtents;
    extents = AcDbExtents();
    ARC_CONIC.extents(extents);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getStartParam(double& param) const
{
    param = m_StartAngle;
    return isFinite(param) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbArc::getEndParam(double& param) const
{
    param = m_StartAngle + totalAngle();
    return isFinite(param) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbArc::getStartPoint(AcGePoint3d& point) const
{
    point = ARC_CONIC.point(m_StartAngle);
    return valid() ? Acad::eOk : Acad::eDegenerateGeometry;
}

Acad::ErrorStatus AcDbArc::getEndPoint(AcGePoint3d& point) const
{
    point = ARC_CONIC.point(m_EndAngle);
    return valid() ? Acad::eOk : Acad::eDegenerateGeometry;
}

Acad::ErrorStatus AcDbArc::getPointAtParam(double param, AcGePoint3d& point) const
{
    const Conic k = ARC_CONIC;
    if (!valid() || !isFinite(param) || param < k.t0 - 1e-12 || param > k.t1 + 1e-12)
        return Acad::eInvalidInput;
    point = k.point(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    if (!valid() || !isFinite(point))
        return Acad::eInvalidInput;
    return ARC_CONIC.paramOf(point, param) ? Acad::eOk : Acad::ePointNotOnEntity;
}

Acad::ErrorStatus AcDbArc::getDistAtParam(double param, double& dist) const
{
    const Conic k = ARC_CONIC;
    if (!valid() || !isFinite(param) || param < k.t0 - 1e-12 || param > k.t1 + 1e-12)
        return Acad::eInvalidInput;
    dist = m_Radius * (std::min(std::max(param, k.t0), k.t1) - k.t0);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getParamAtDist(double dist, double& param) const
{
    const double len = length();
    if (!valid() || !isFinite(dist) || dist < -pointTol(len) || dist > len + pointTol(len))
        return Acad::eInvalidInput;
    param = m_StartAngle + std::min(std::max(dist, 0.0), len) / m_Radius;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const
{
    if (!valid() || !isFinite(param))
        return Acad::eInvalidInput;
    firstDeriv = ARC_CONIC.d1(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getSecondDeriv(double param, AcGeVector3d& secDeriv) const
{
    if (!valid() || !isFinite(param))
        return Acad::eInvalidInput;
    secDeriv = ARC_CONIC.d2(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getClosestPointTo(const AcGePoint3d& givenPoint,
                                             AcGePoint3d& pointOnCurve, bool extend) const
{
    if (!valid() || !isFinite(givenPoint))
        return Acad::eInvalidInput;
    Conic k = ARC_CONIC;
    if (extend)
        k.t1 = k.t0 + 2.0 * M_PI;
    pointOnCurve = k.point(k.closest(givenPoint));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getOrthoProjectedCurve(const AcGePlane& plane, AcDbCurve*& projCrv) const
{
    return getProjectedCurve(plane, plane.normal(), projCrv);
}

Acad::ErrorStatus AcDbArc::getProjectedCurve(const AcGePlane& plane, const AcGeVector3d& projDir,
                                             AcDbCurve*& projCrv) const
{
    projCrv = nullptr;
    if (!valid())
        return Acad::eInvalidInput;
    return projectCircular(*this, ARC_CONIC, plane, projDir, projCrv);
}

Acad::ErrorStatus AcDbArc::getSplitCurves(const AcGeDoubleArray& params,
                                          AcDbVoidPtrArray& curveSegments) const
{
    if (!valid())
        return Acad::eInvalidInput;
    const Conic k = ARC_CONIC;
    std::vector<double> breaks;
    const Acad::ErrorStatus es = splitBreaks(params, k.t0, k.t1, 1e-12, breaks);
    if (es != Acad::eOk)
        return es;
    breaks.insert(breaks.begin(), k.t0);
    breaks.push_back(k.t1);
    for (size_t i = 1; i < breaks.size(); ++i)
    {
        AcDbArc* arc = new AcDbArc(*this);
        arc->m_StartAngle = normAngle(breaks[i - 1]);
        arc->m_EndAngle = normAngle(breaks[i]);
        curveSegments.append(arc);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getArea(double& area) const
{
    if (!valid())
        return Acad::eDegenerateGeometry;
    // The region between the arc and its chord.
    const double th = totalAngle();
    area = 0.5 * m_Radius * m_Radius * (th - std::sin(th));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::reverseCurve()
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    // Same points, opposite sense: flip the normal and mirror the angles.
    AcGeVector3d x, y;
    ocsAxes(m_Normal, x, y);
    const Conic k = ARC_CONIC;
    const AcGePoint3d s = k.point(k.t0), e = k.point(k.t1);
    m_Normal = -m_Normal;
    ocsAxes(m_Normal, x, y);
    const AcGeVector3d ds = e - m_Center, de = s - m_Center;
    m_StartAngle = normAngle(std::atan2(ds.dotProduct(y), ds.dotProduct(x)));
    m_EndAngle = normAngle(std::atan2(de.dotProduct(y), de.dotProduct(x)));
    return Acad::eOk;
}
