#include "db/ent_arc.h"

#include <cmath>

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
    : AcDbCircularCurve(center, normal, radius), m_StartAngle(normAngle(startAngle)),
      m_EndAngle(normAngle(endAngle))
{
}
AcDbArc::~AcDbArc() = default;
AcRxObject* AcDbArc::clone() const
{
    return new AcDbArc(*this);
}

bool AcDbArc::valid() const
{
    return AcDbCircularCurve::valid() && isFinite(m_StartAngle) && isFinite(m_EndAngle);
}

void AcDbArc::getRange(double& t0, double& t1) const
{
    t0 = m_StartAngle;
    t1 = m_StartAngle + totalAngle();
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

Acad::ErrorStatus AcDbArc::setStartAngle(double angle)
{
    return setField(m_StartAngle, normAngle(angle), isFinite(angle));
}

Acad::ErrorStatus AcDbArc::setEndAngle(double angle)
{
    return setField(m_EndAngle, normAngle(angle), isFinite(angle));
}

Acad::ErrorStatus AcDbArc::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!valid())
        return Acad::eInvalidInput;
    const Conic k = conic();
    const double sweep = totalAngle();
    AcGePoint3d s = xform * k.point(k.t0), e = xform * k.point(k.t1);
    const Acad::ErrorStatus es = transformCircle(xform);
    if (es != Acad::eOk)
        return es;
    // A mirror turns the arc's sense about the kept normal: its ends swap.
    if (isMirror(xform))
        std::swap(s, e);
    AcGeVector3d x, y;
    ocsAxes(m_Normal, x, y);
    const AcGeVector3d ds = s - m_Center, de = e - m_Center;
    m_StartAngle = normAngle(std::atan2(ds.dotProduct(y), ds.dotProduct(x)));
    m_EndAngle =
        normAngle(sweep >= 2.0 * M_PI - 1e-15 ? m_StartAngle
                                              : std::atan2(de.dotProduct(y), de.dotProduct(x)));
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
    point = conic().point(m_StartAngle);
    return valid() ? Acad::eOk : Acad::eDegenerateGeometry;
}

Acad::ErrorStatus AcDbArc::getEndPoint(AcGePoint3d& point) const
{
    point = conic().point(m_EndAngle);
    return valid() ? Acad::eOk : Acad::eDegenerateGeometry;
}

Acad::ErrorStatus AcDbArc::getPointAtParam(double param, AcGePoint3d& point) const
{
    const Conic k = conic();
    if (!valid() || !isFinite(param) || param < k.t0 - 1e-12 || param > k.t1 + 1e-12)
        return Acad::eInvalidInput;
    point = k.point(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    if (!valid() || !isFinite(point))
        return Acad::eInvalidInput;
    return conic().paramOf(point, param) ? Acad::eOk : Acad::ePointNotOnEntity;
}

Acad::ErrorStatus AcDbArc::getParamAtDist(double dist, double& param) const
{
    const double len = length();
    if (!valid() || !isFinite(dist) || dist < -pointTol(len) || dist > len + pointTol(len))
        return Acad::eInvalidInput;
    param = m_StartAngle + std::min(std::max(dist, 0.0), len) / m_Radius;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getSplitCurves(const AcGeDoubleArray& params,
                                          AcDbVoidPtrArray& curveSegments) const
{
    if (!valid())
        return Acad::eInvalidInput;
    const Conic k = conic();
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
    const Conic k = conic();
    const AcGePoint3d s = k.point(k.t0), e = k.point(k.t1);
    m_Normal = -m_Normal;
    ocsAxes(m_Normal, x, y);
    const AcGeVector3d ds = e - m_Center, de = s - m_Center;
    m_StartAngle = normAngle(std::atan2(ds.dotProduct(y), ds.dotProduct(x)));
    m_EndAngle = normAngle(std::atan2(de.dotProduct(y), de.dotProduct(x)));
    return Acad::eOk;
}
