#include "db/ent_ellipse.h"

#include <cmath>

#include "db/ent_conic.h"
#include "db/ent_ocs.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDbEllipse, AcDbCurve, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0,
                        ELLIPSE, "AutoCAD");

static const double kTwoPi = 2.0 * M_PI;

AcDbEllipse::AcDbEllipse() = default;
AcDbEllipse::AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                         const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                         double endAngle)
{
    // Bad input leaves the members as given so that the caller's checks see them.
    if (set(center, unitNormal, majorAxis, radiusRatio, startAngle, endAngle) != Acad::eOk)
    {
        m_Center = center;
        m_Major = majorAxis;
        m_Ratio = radiusRatio;
        const AcGeVector3d n = unitNormal.normal();
        if (!n.isZeroLength())
            m_Normal = n;
    }
}
AcDbEllipse::~AcDbEllipse() = default;
AcRxObject* AcDbEllipse::clone() const
{
    return new AcDbEllipse(*this);
}

bool AcDbEllipse::valid() const
{
    return isFinite(m_Center) && isFinite(m_Major) && m_Major.length() > 0.0 && isFinite(m_Ratio) &&
           m_Ratio > 0.0 && isFinite(m_StartParam) && isFinite(m_EndParam);
}

static Conic conicOf(const AcGePoint3d& c, const AcGeVector3d& major, const AcGeVector3d& minor,
                     double t0, double t1)
{
    Conic k;
    k.c = c;
    k.a = major;
    k.b = minor;
    k.t0 = t0;
    k.t1 = t1;
    return k;
}

#define ELLIPSE_CONIC conicOf(m_Center, m_Major, minorAxis(), m_StartParam, m_EndParam)

AcGeVector3d AcDbEllipse::minorAxis() const
{
    return m_Normal.crossProduct(m_Major) * m_Ratio;
}

Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                                   const AcGeVector3d& majorAxis, double radiusRatio,
                                   double startAngle, double endAngle)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    const AcGeVector3d n = unitNormal.normal();
    if (!isFinite(center) || !isFinite(majorAxis) || n.isZeroLength() ||
        !(majorAxis.length() > 0.0) || !isFinite(radiusRatio) || radiusRatio <= 0.0 ||
        radiusRatio > 1.0 + 1e-12 || !isFinite(startAngle) || !isFinite(endAngle) ||
        std::fabs(n.dotProduct(majorAxis.normal())) > 1e-6)
        return Acad::eInvalidInput;
    m_Center = center;
    m_Normal = n;
    // Exactly perpendicular to the normal, so the minor axis is exact.
    m_Major = majorAxis - n * majorAxis.dotProduct(n);
    m_Ratio = std::min(radiusRatio, 1.0);
    return setParams(paramAtAngle(startAngle), paramAtAngle(endAngle));
}

void AcDbEllipse::get(AcGePoint3d& center, AcGeVector3d& unitNormal, AcGeVector3d& majorAxis,
                      double& radiusRatio, double& startAngle, double& endAngle) const
{
    center = m_Center;
    unitNormal = m_Normal;
    majorAxis = m_Major;
    radiusRatio = m_Ratio;
    startAngle = this->startAngle();
    endAngle = this->endAngle();
}

Acad::ErrorStatus AcDbEllipse::setCenter(const AcGePoint3d& center)
{
    return setField(m_Center, center);
}

Acad::ErrorStatus AcDbEllipse::setRadiusRatio(double ratio)
{
    return setField(m_Ratio, ratio, isFinite(ratio) && ratio > 0.0 && ratio <= 1.0);
}

double AcDbEllipse::endAngle() const
{
    const double a = angleAtParam(m_EndParam);
    return (a == 0.0 && m_EndParam > m_StartParam) ? kTwoPi : a;
}

double AcDbEllipse::paramAtAngle(double angle) const
{
    if (angle == kTwoPi)
        return kTwoPi;
    return normAngle(std::atan2(std::sin(angle), m_Ratio * std::cos(angle)));
}

double AcDbEllipse::angleAtParam(double param) const
{
    return normAngle(std::atan2(m_Ratio * std::sin(param), std::cos(param)));
}

Acad::ErrorStatus AcDbEllipse::setParams(double start, double end)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isFinite(start) || !isFinite(end))
        return Acad::eInvalidInput;
    // Start in [0, 2π), end after it by at most a turn; equal ends mean a full ellipse.
    double span = end - start;
    if (std::fabs(span) >= kTwoPi - 1e-12 || span == 0.0)
        span = kTwoPi;
    else
    {
        span = std::fmod(span, kTwoPi);
        if (span <= 0.0)
            span += kTwoPi;
    }
    m_StartParam = span == kTwoPi && start == 0.0 ? 0.0 : normAngle(start);
    m_EndParam = m_StartParam + span;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::setStartParam(double param)
{
    return setParams(param, m_EndParam);
}
Acad::ErrorStatus AcDbEllipse::setEndParam(double param)
{
    return setParams(m_StartParam, param);
}
Acad::ErrorStatus AcDbEllipse::setStartAngle(double angle)
{
    return setStartParam(paramAtAngle(angle));
}
Acad::ErrorStatus AcDbEllipse::setEndAngle(double angle)
{
    return setEndParam(paramAtAngle(angle));
}

bool AcDbEllipse::isNull() const
{
    return !valid();
}

bool AcDbEllipse::isClosed() const
{
    return m_EndParam - m_StartParam >= kTwoPi - 1e-12;
}

Acad::ErrorStatus AcDbEllipse::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    if (!isFinite(m_Center))
        return Acad::eInvalidInput;
    plane = AcGePlane(m_Center, m_Normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!valid() || !isAffine(xform))
        return Acad::eInvalidInput;
    const AcDbEllipse* image = mapConic(ELLIPSE_CONIC, xform, nullptr);
    if (image == nullptr)
        return Acad::eCannotScaleNonUniformly;
    m_Center = image->m_Center;
    m_Normal = image->m_Normal;
    m_Major = image->m_Major;
    m_Ratio = image->m_Ratio;
    m_StartParam = image->m_StartParam;
    m_EndParam = image->m_EndParam;
    delete image;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getGeomExtents(AcDbExtents& extents) const
{
    if (!valid())
        return Acad::eInvalidExtents;
    extents = AcDbExtents();
    ELLIPSE_CONIC.extents(extents);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getStartParam(double& param) const
{
    param = m_StartParam;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getEndParam(double& param) const
{
    param = m_EndParam;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getStartPoint(AcGePoint3d& point) const
{
    point = ELLIPSE_CONIC.point(m_StartParam);
    return valid() ? Acad::eOk : Acad::eDegenerateGeometry;
}

Acad::ErrorStatus AcDbEllipse::getEndPoint(AcGePoint3d& point) const
{
    point = ELLIPSE_CONIC.point(m_EndParam);
    return valid() ? Acad::eOk : Acad::eDegenerateGeometry;
}

Acad::ErrorStatus AcDbEllipse::getPointAtParam(double param, AcGePoint3d& point) const
{
    if (!valid() || !isFinite(param) || param < m_StartParam - 1e-12 || param > m_EndParam + 1e-12)
        return Acad::eInvalidInput;
    point = ELLIPSE_CONIC.point(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    if (!valid() || !isFinite(point))
        return Acad::eInvalidInput;
    return ELLIPSE_CONIC.paramOf(point, param) ? Acad::eOk : Acad::ePointNotOnEntity;
}

Acad::ErrorStatus AcDbEllipse::getDistAtParam(double param, double& dist) const
{
    if (!valid() || !isFinite(param) || param < m_StartParam - 1e-12 || param > m_EndParam + 1e-12)
        return Acad::eInvalidInput;
    dist = ELLIPSE_CONIC.dist(std::min(std::max(param, m_StartParam), m_EndParam));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getParamAtDist(double dist, double& param) const
{
    if (!valid() || !isFinite(dist))
        return Acad::eInvalidInput;
    const Conic k = ELLIPSE_CONIC;
    const double len = k.dist(m_EndParam);
    if (dist < -pointTol(len) || dist > len + pointTol(len))
        return Acad::eInvalidInput;
    param = std::min(std::max(k.paramAtDist(std::max(dist, 0.0)), m_StartParam), m_EndParam);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const
{
    if (!valid() || !isFinite(param))
        return Acad::eInvalidInput;
    firstDeriv = ELLIPSE_CONIC.d1(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getSecondDeriv(double param, AcGeVector3d& secDeriv) const
{
    if (!valid() || !isFinite(param))
        return Acad::eInvalidInput;
    secDeriv = ELLIPSE_CONIC.d2(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getClosestPointTo(const AcGePoint3d& givenPoint,
                                                 AcGePoint3d& pointOnCurve, bool extend) const
{
    if (!valid() || !isFinite(givenPoint))
        return Acad::eInvalidInput;
    Conic k = ELLIPSE_CONIC;
    if (extend)
        k.t1 = k.t0 + kTwoPi;
    pointOnCurve = k.point(k.closest(givenPoint));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getProjectedCurve(const AcGePlane& plane,
                                                 const AcGeVector3d& projDir,
                                                 AcDbCurve*& projCrv) const
{
    projCrv = nullptr;
    AcGeMatrix3d proj;
    if (!projection(plane, projDir, proj))
        return Acad::eInvalidInput;
    if (!valid() || plane.normal().isZeroLength())
        return Acad::eInvalidInput;
    AcDbEllipse* e = mapConic(ELLIPSE_CONIC, proj, this);
    if (e == nullptr)
        return Acad::eDegenerateGeometry;
    projCrv = e;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getSplitCurves(const AcGeDoubleArray& params,
                                              AcDbVoidPtrArray& curveSegments) const
{
    if (!valid())
        return Acad::eInvalidInput;
    std::vector<double> breaks;
    const Acad::ErrorStatus es = splitBreaks(params, m_StartParam, m_EndParam, 1e-12, breaks);
    if (es != Acad::eOk)
        return es;
    breaks.insert(breaks.begin(), m_StartParam);
    breaks.push_back(m_EndParam);
    for (size_t i = 1; i < breaks.size(); ++i)
    {
        AcDbEllipse* piece = new AcDbEllipse(*this);
        // Parameters continue across the pieces: no wrap into [0, 2π).
        piece->m_StartParam = breaks[i - 1];
        piece->m_EndParam = breaks[i];
        curveSegments.append(piece);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getArea(double& area) const
{
    if (!valid())
        return Acad::eDegenerateGeometry;
    const double a = majorRadius(), b = minorRadius(), t0 = m_StartParam, t1 = m_EndParam;
    // Sector swept from the centre minus the triangle under the chord.
    const double sector = 0.5 * a * b * (t1 - t0);
    const double tri = 0.5 * a * b * std::sin(t1 - t0);
    area = isClosed() ? M_PI * a * b : sector - tri;
    return Acad::eOk;
}
