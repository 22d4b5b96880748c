#include "db/ent_line.h"

#include <cmath>

#include "db/ent_ocs.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDbLine, AcDbCurve, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0, LINE,
                        "AutoCAD");

AcDbLine::AcDbLine() = default;
AcDbLine::AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : m_Start(start), m_End(end) {}
AcDbLine::~AcDbLine() = default;
AcRxObject* AcDbLine::clone() const
{
    return new AcDbLine(*this);
}

bool AcDbLine::valid() const
{
    return isFinite(m_Start) && isFinite(m_End);
}

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& point)
{
    return setField(m_Start, point);
}

Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& point)
{
    return setField(m_End, point);
}

Acad::ErrorStatus AcDbLine::setThickness(double thickness)
{
    return setField(m_Thickness, thickness, isFinite(thickness));
}

Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& normal)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    const AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    m_Normal = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    if (!valid())
        return Acad::eInvalidInput;
    planarity = fitPlane({m_Start, m_End}, plane);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isAffine(xform))
        return Acad::eInvalidInput;
    m_Start.transformBy(xform);
    m_End.transformBy(xform);
    const AcGeVector3d n = (xform * m_Normal).normal();
    if (!n.isZeroLength())
        m_Normal = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getGeomExtents(AcDbExtents& extents) const
{
    if (!valid())
        return Acad::eInvalidExtents;
    extents = AcDbExtents();
    extents.addPoint(m_Start);
    extents.addPoint(m_End);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getStartParam(double& param) const
{
    param = 0.0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getEndParam(double& param) const
{
    param = m_Start.distanceTo(m_End);
    return isFinite(param) ? Acad::eOk : Acad::eInvalidInput;
}

// The points themselves are given even when they are not finite, so callers
// can see what is wrong with them.
Acad::ErrorStatus AcDbLine::getStartPoint(AcGePoint3d& point) const
{
    point = m_Start;
    return isFinite(m_Start) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbLine::getEndPoint(AcGePoint3d& point) const
{
    point = m_End;
    return isFinite(m_End) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbLine::getPointAtParam(double param, AcGePoint3d& point) const
{
    const double len = m_Start.distanceTo(m_End);
    if (!valid() || !isFinite(param) || param < -pointTol(len) || param > len + pointTol(len))
        return Acad::eInvalidInput;
    point = len > 0.0 ? m_Start + (m_End - m_Start) * (param / len) : m_Start;
    if (param >= len)
        point = m_End;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    if (!valid() || !isFinite(point))
        return Acad::eInvalidInput;
    const double len = m_Start.distanceTo(m_End);
    const double tol = pointTol(len + point.asVector().length());
    const AcGeVector3d d = len > 0.0 ? (m_End - m_Start) / len : AcGeVector3d();
    const double t = (point - m_Start).dotProduct(d);
    if (t < -tol || t > len + tol || (m_Start + d * t).distanceTo(point) > tol)
        return Acad::ePointNotOnEntity;
    param = std::min(std::max(t, 0.0), len);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getDistAtParam(double param, double& dist) const
{
    const double len = m_Start.distanceTo(m_End);
    if (!valid() || !isFinite(param) || param < -pointTol(len) || param > len + pointTol(len))
        return Acad::eInvalidInput;
    dist = std::min(std::max(param, 0.0), len);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getParamAtDist(double dist, double& param) const
{
    return getDistAtParam(dist, param);
}

Acad::ErrorStatus AcDbLine::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const
{
    AcGePoint3d p;
    const Acad::ErrorStatus es = getPointAtParam(param, p);
    if (es != Acad::eOk)
        return es;
    const double len = m_Start.distanceTo(m_End);
    if (!(len > 0.0))
        return Acad::eDegenerateGeometry;
    firstDeriv = (m_End - m_Start) / len;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getSecondDeriv(double param, AcGeVector3d& secDeriv) const
{
    AcGePoint3d p;
    const Acad::ErrorStatus es = getPointAtParam(param, p);
    if (es == Acad::eOk)
        secDeriv = AcGeVector3d();
    return es;
}

Acad::ErrorStatus AcDbLine::getClosestPointTo(const AcGePoint3d& givenPoint,
                                              AcGePoint3d& pointOnCurve, bool extend) const
{
    if (!valid() || !isFinite(givenPoint))
        return Acad::eInvalidInput;
    const AcGeVector3d d = m_End - m_Start;
    const double l2 = d.lengthSqrd();
    double f = l2 > 0.0 ? (givenPoint - m_Start).dotProduct(d) / l2 : 0.0;
    if (!extend)
        f = std::min(std::max(f, 0.0), 1.0);
    pointOnCurve = m_Start + d * f;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getProjectedCurve(const AcGePlane& plane, const AcGeVector3d& projDir,
                                              AcDbCurve*& projCrv) const
{
    projCrv = nullptr;
    AcGeMatrix3d proj;
    if (!projection(plane, projDir, proj))
        return Acad::eInvalidInput;
    if (!valid() || !isFinite(plane.normal()) || plane.normal().isZeroLength())
        return Acad::eInvalidInput;
    const AcGeMatrix3d& p = proj;
    const AcGePoint3d s = p * m_Start, e = p * m_End;
    // A line along the plane's normal has no length left.
    if (s.distanceTo(e) <= pointTol(m_Start.distanceTo(m_End)))
        return Acad::eDegenerateGeometry;
    AcDbLine* line = new AcDbLine(s, e);
    line->setPropertiesFrom(this);
    line->m_Normal = plane.normal().normal();
    projCrv = line;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getSplitCurves(const AcGeDoubleArray& params,
                                           AcDbVoidPtrArray& curveSegments) const
{
    if (!valid())
        return Acad::eInvalidInput;
    const double len = m_Start.distanceTo(m_End);
    std::vector<double> breaks;
    const Acad::ErrorStatus es = splitBreaks(params, 0.0, len, pointTol(len), breaks);
    if (es != Acad::eOk)
        return es;
    breaks.insert(breaks.begin(), 0.0);
    breaks.push_back(len);
    AcGePoint3d from = m_Start;
    for (size_t i = 1; i < breaks.size(); ++i)
    {
        AcGePoint3d to =
            i + 1 == breaks.size() ? m_End : m_Start + (m_End - m_Start) * (breaks[i] / len);
        AcDbLine* piece = new AcDbLine(*this);
        piece->m_Start = from;
        piece->m_End = to;
        curveSegments.append(piece);
        from = to;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getArea(double& area) const
{
    area = 0.0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::reverseCurve()
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    std::swap(m_Start, m_End);
    return Acad::eOk;
}
