#include "db/ent_circle.h"

#include <cmath>

#include "db/ent_arc.h"
#include "db/ent_conic.h"
#include "db/ent_ellipse.h"
#include "db/ent_ocs.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDbCircle, AcDbCurve, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0,
                        CIRCLE, "AutoCAD");

AcDbCircle::AcDbCircle() = default;
AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : AcDbCircularCurve(center, normal, radius)
{
}
AcDbCircle::~AcDbCircle() = default;
AcRxObject* AcDbCircle::clone() const
{
    return new AcDbCircle(*this);
}

void AcDbCircle::getRange(double& t0, double& t1) const
{
    t0 = 0.0;
    t1 = 2.0 * M_PI;
}

double AcDbCircle::circumference() const
{
    return 2.0 * M_PI * m_Radius;
}

Acad::ErrorStatus AcDbCircle::transformBy(const AcGeMatrix3d& xform)
{
    return transformCircle(xform);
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
    point = conic().point(0.0);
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
    point = conic().point(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    if (!valid() || !isFinite(point))
        return Acad::eInvalidInput;
    double t = 0.0;
    if (!conic().paramOf(point, t))
        return Acad::ePointNotOnEntity;
    param = t >= 2.0 * M_PI ? 0.0 : t;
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
