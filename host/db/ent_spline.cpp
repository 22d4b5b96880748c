#include "db/ent_spline.h"

#include <cmath>

#include "db/ent_nurbs.h"
#include "db/ent_ocs.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDbSpline, AcDbCurve, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0,
                        SPLINE, "AutoCAD");

static Xyz toXyz(const AcGePoint3d& p)
{
    return {p.x, p.y, p.z};
}
static AcGePoint3d toPoint(const Xyz& p)
{
    return AcGePoint3d(p.x, p.y, p.z);
}
static AcGeVector3d toVector(const Xyz& p)
{
    return AcGeVector3d(p.x, p.y, p.z);
}

AcDbSpline::AcDbSpline() = default;

AcDbSpline::AcDbSpline(int degree, bool rational, bool closed, bool periodic,
                       const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
                       const AcGeDoubleArray& weights, double controlPtTol, double knotTol)
{
    setNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights, controlPtTol,
                 knotTol);
}

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, int order, double fitTolerance)
{
    setFitData(fitPoints, order - 1, fitTolerance, AcGeVector3d(), AcGeVector3d());
}

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
                       const AcGeVector3d& endTangent, int order, double fitTolerance)
{
    setFitData(fitPoints, order - 1, fitTolerance, startTangent, endTangent);
}

AcDbSpline::~AcDbSpline() = default;
AcRxObject* AcDbSpline::clone() const
{
    return new AcDbSpline(*this);
}

Acad::ErrorStatus AcDbSpline::getNurbsData(int& degree, bool& rational, bool& closed,
                                           bool& periodic, AcGePoint3dArray& controlPoints,
                                           AcGeDoubleArray& knots, AcGeDoubleArray& weights,
                                           double& controlPtTol, double& knotTol) const
{
    degree = m_Degree;
    rational = m_Rational;
    closed = isClosed();
    periodic = m_Periodic;
    controlPoints = m_Poles;
    knots = m_Knots;
    weights = m_Weights;
    controlPtTol = m_ControlPtTol;
    knotTol = m_KnotTol;
    return m_Poles.isEmpty() ? Acad::eDegenerateGeometry : Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                           const AcGePoint3dArray& controlPoints,
                                           const AcGeDoubleArray& knots,
                                           const AcGeDoubleArray& weights, double controlPtTol,
                                           double knotTol)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    m_Degree = degree;
    m_Rational = rational;
    m_Closed = closed;
    m_Periodic = periodic;
    m_Poles = controlPoints;
    m_Knots = knots;
    m_Weights = rational ? weights : AcGeDoubleArray();
    m_ControlPtTol = controlPtTol;
    m_KnotTol = knotTol;
    m_FitPoints.removeAll();
    // The periodic short form (one knot per control point plus one) is kept in
    // the plain form: the first control points repeated and the knots extended
    // by whole periods.
    const int n = m_Poles.length();
    if (periodic && degree >= 1 && n > degree && m_Knots.length() == n + 1)
    {
        const double period = m_Knots.last() - m_Knots.first();
        AcGeDoubleArray k;
        for (int i = degree; i >= 1; --i)
            k.append(m_Knots[n - i] - period);
        k.append(m_Knots);
        for (int i = 1; i <= degree; ++i)
            k.append(m_Knots[i] + period);
        for (int i = 0; i < degree; ++i)
        {
            m_Poles.append(m_Poles[i]);
            if (m_Rational && i < m_Weights.length())
                m_Weights.append(m_Weights[i]);
        }
        // The curve runs over [knot p, knot n]: shift so it starts at the first given knot.
        m_Knots = k;
    }
    rebuild();
    return m_Curve ? Acad::eOk : Acad::eInvalidInput;
}

void AcDbSpline::rebuild()
{
    NurbsData d;
    d.degree = m_Degree;
    for (int i = 0; i < m_Poles.length(); ++i)
        d.poles.push_back(toXyz(m_Poles[i]));
    d.knots.assign(m_Knots.begin(), m_Knots.end());
    if (m_Rational)
    {
        d.weights.assign(m_Weights.begin(), m_Weights.end());
        if (d.weights.size() != d.poles.size())
            d.weights.assign(1, -1.0); // rejected by make
    }
    m_Curve = NurbsCurve::make(d);
}

Acad::ErrorStatus AcDbSpline::getFitData(AcGePoint3dArray& fitPoints, int& degree,
                                         double& fitTolerance, bool& tangentsExist,
                                         AcGeVector3d& startTangent, AcGeVector3d& endTangent) const
{
    if (m_FitPoints.isEmpty())
        return Acad::eNotApplicable;
    fitPoints = m_FitPoints;
    degree = m_Degree;
    fitTolerance = m_FitTol;
    tangentsExist = !m_StartTangent.isZeroLength() || !m_EndTangent.isZeroLength();
    startTangent = m_StartTangent;
    endTangent = m_EndTangent;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setFitData(const AcGePoint3dArray& fitPoints, int,
                                         double fitTolerance, const AcGeVector3d& startTangent,
                                         const AcGeVector3d& endTangent)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    std::vector<Xyz> pts;
    pts.reserve(fitPoints.length());
    for (int i = 0; i < fitPoints.length(); ++i)
        pts.push_back(toXyz(fitPoints[i]));
    // Closed when the last fit point returns to the first: interpolate the loop.
    const bool closed = pts.size() > 3 && fitPoints.first().isEqualTo(fitPoints.last());
    if (closed)
        pts.pop_back();
    NurbsData d;
    if (!interpolate(pts, toXyz(AcGePoint3d::kOrigin + startTangent),
                     toXyz(AcGePoint3d::kOrigin + endTangent), closed, d))
        return Acad::eInvalidInput;
    m_FitPoints = fitPoints;
    m_StartTangent = startTangent;
    m_EndTangent = endTangent;
    m_FitTol = fitTolerance;
    m_Degree = d.degree;
    m_Rational = !d.weights.empty();
    m_Closed = closed;
    m_Periodic = false;
    m_Poles.removeAll();
    for (const Xyz& p : d.poles)
        m_Poles.append(toPoint(p));
    m_Knots.removeAll();
    for (double k : d.knots)
        m_Knots.append(k);
    m_Weights.removeAll();
    for (double w : d.weights)
        m_Weights.append(w);
    rebuild();
    return m_Curve ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbSpline::purgeFitData()
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    m_FitPoints.removeAll();
    m_StartTangent = m_EndTangent = AcGeVector3d();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getControlPointAt(int index, AcGePoint3d& point) const
{
    if (index < 0 || index >= m_Poles.length())
        return Acad::eInvalidIndex;
    point = m_Poles[index];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getFitPointAt(int index, AcGePoint3d& point) const
{
    if (index < 0 || index >= m_FitPoints.length())
        return Acad::eInvalidIndex;
    point = m_FitPoints[index];
    return Acad::eOk;
}

double AcDbSpline::weightAt(int index) const
{
    return (m_Rational && index >= 0 && index < m_Weights.length()) ? m_Weights[index] : 1.0;
}

bool AcDbSpline::isClosed() const
{
    if (!m_Curve)
        return m_Closed;
    const Xyz s = m_Curve->point(m_Curve->firstParam()), e = m_Curve->point(m_Curve->lastParam());
    return m_Closed || toPoint(s).isEqualTo(toPoint(e));
}

bool AcDbSpline::isPlanar() const
{
    AcGePlane plane;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    return getPlane(plane, planarity) == Acad::eOk && planarity != AcDb::kNonPlanar;
}

Acad::ErrorStatus AcDbSpline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    // The curve lies in the plane of its control points (and leaves every plane they leave).
    std::vector<AcGePoint3d> pts(m_Poles.begin(), m_Poles.end());
    planarity = fitPlane(pts, plane);
    return planarity == AcDb::kNonPlanar ? Acad::eNonPlanarEntity : Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isAffine(xform))
        return Acad::eInvalidInput;
    for (AcGePoint3d& p : m_Poles)
        p.transformBy(xform);
    for (AcGePoint3d& p : m_FitPoints)
        p.transformBy(xform);
    m_StartTangent.transformBy(xform);
    m_EndTangent.transformBy(xform);
    rebuild();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getGeomExtents(AcDbExtents& extents) const
{
    if (!m_Curve)
        return Acad::eInvalidExtents;
    Xyz lo, hi;
    m_Curve->bounds(lo, hi);
    extents = AcDbExtents(toPoint(lo), toPoint(hi));
    return Acad::eOk;
}

bool AcDbSpline::inRange(double param) const
{
    const double tol = 1e-12 * (1.0 + std::fabs(m_Curve->lastParam() - m_Curve->firstParam()));
    return isFinite(param) && param >= m_Curve->firstParam() - tol &&
           param <= m_Curve->lastParam() + tol;
}

Acad::ErrorStatus AcDbSpline::getStartParam(double& param) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    param = m_Curve->firstParam();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getEndParam(double& param) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    param = m_Curve->lastParam();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getStartPoint(AcGePoint3d& point) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    point = toPoint(m_Curve->point(m_Curve->firstParam()));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getEndPoint(AcGePoint3d& point) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    point = toPoint(m_Curve->point(m_Curve->lastParam()));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getPointAtParam(double param, AcGePoint3d& point) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    if (!inRange(param))
        return Acad::eInvalidInput;
    point = toPoint(
        m_Curve->point(std::min(std::max(param, m_Curve->firstParam()), m_Curve->lastParam())));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    if (!isFinite(point))
        return Acad::eInvalidInput;
    const double t = m_Curve->closestParam(toXyz(point));
    AcDbExtents box;
    getGeomExtents(box);
    const double size = (box.maxPoint() - box.minPoint()).length() + point.asVector().length();
    if (toPoint(m_Curve->point(t)).distanceTo(point) > std::max(1e-8, 1e-9 * size))
        return Acad::ePointNotOnEntity;
    param = t;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getDistAtParam(double param, double& dist) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    if (!inRange(param))
        return Acad::eInvalidInput;
    dist = m_Curve->length(m_Curve->firstParam(), std::min(param, m_Curve->lastParam()));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getParamAtDist(double dist, double& param) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    if (!isFinite(dist) || dist < 0.0)
        return Acad::eInvalidInput;
    double t = 0.0;
    if (!m_Curve->paramAtLength(m_Curve->firstParam(), dist, t))
        return Acad::eInvalidInput;
    param = t;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    if (!inRange(param))
        return Acad::eInvalidInput;
    Xyz d1, d2;
    m_Curve->derivatives(param, d1, d2);
    firstDeriv = toVector(d1);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getSecondDeriv(double param, AcGeVector3d& secDeriv) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    if (!inRange(param))
        return Acad::eInvalidInput;
    Xyz d1, d2;
    m_Curve->derivatives(param, d1, d2);
    secDeriv = toVector(d2);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getClosestPointTo(const AcGePoint3d& givenPoint,
                                                AcGePoint3d& pointOnCurve, bool) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    if (!isFinite(givenPoint))
        return Acad::eInvalidInput;
    pointOnCurve = toPoint(m_Curve->point(m_Curve->closestParam(toXyz(givenPoint))));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getProjectedCurve(const AcGePlane& plane, const AcGeVector3d& projDir,
                                                AcDbCurve*& projCrv) const
{
    projCrv = nullptr;
    AcGeMatrix3d proj;
    if (!projection(plane, projDir, proj))
        return Acad::eInvalidInput;
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    if (plane.normal().isZeroLength() || !isFinite(plane.pointOnPlane()))
        return Acad::eInvalidInput;
    AcDbSpline* s = new AcDbSpline(*this);
    s->purgeFitData();
    s->transformBy(proj);
    // A spline seen edge-on collapses to a point.
    AcDbExtents box;
    if (s->isNull() || s->getGeomExtents(box) != Acad::eOk ||
        (box.maxPoint() - box.minPoint()).length() <= pointTol(m_Poles.first().asVector().length()))
    {
        delete s;
        return Acad::eDegenerateGeometry;
    }
    projCrv = s;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getSpline(AcDbSpline*& spline) const
{
    spline = new AcDbSpline(*this);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getSplitCurves(const AcGeDoubleArray& params,
                                             AcDbVoidPtrArray& curveSegments) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    const double f = m_Curve->firstParam(), l = m_Curve->lastParam();
    std::vector<double> breaks;
    const Acad::ErrorStatus es = splitBreaks(params, f, l, 1e-10 * (l - f), breaks);
    if (es != Acad::eOk)
        return es;
    breaks.insert(breaks.begin(), f);
    breaks.push_back(l);
    const int first = curveSegments.length();
    for (size_t i = 1; i < breaks.size(); ++i)
    {
        NurbsData d;
        if (!m_Curve->segment(breaks[i - 1], breaks[i], d))
        {
            deleteAll(curveSegments, first);
            return Acad::eGeneralModelingFailure;
        }
        AcGePoint3dArray poles;
        for (const Xyz& p : d.poles)
            poles.append(toPoint(p));
        AcGeDoubleArray knots, weights;
        for (double k : d.knots)
            knots.append(k);
        for (double w : d.weights)
            weights.append(w);
        AcDbSpline* piece = new AcDbSpline(d.degree, !d.weights.empty(), false, false, poles, knots,
                                           weights, m_ControlPtTol, m_KnotTol);
        piece->setPropertiesFrom(this);
        curveSegments.append(piece);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getArea(double& area) const
{
    if (!m_Curve)
        return Acad::eDegenerateGeometry;
    AcGePlane plane;
    AcDb::Planarity planarity;
    if (getPlane(plane, planarity) != Acad::eOk || planarity != AcDb::kPlanar)
    {
        area = 0.0;
        return planarity == AcDb::kLinear ? Acad::eOk : Acad::eNonPlanarEntity;
    }
    // The area enclosed with the chord, by Green's theorem in the plane.
    const AcGeVector3d n = plane.normal();
    const double f = m_Curve->firstParam(), l = m_Curve->lastParam();
    const int steps = 2000;
    double sum = 0.0;
    AcGePoint3d prev = toPoint(m_Curve->point(f));
    const AcGePoint3d first = prev;
    for (int i = 1; i <= steps + 1; ++i)
    {
        const AcGePoint3d p = i <= steps ? toPoint(m_Curve->point(f + (l - f) * i / steps)) : first;
        sum += (prev - first).crossProduct(p - first).dotProduct(n);
        prev = p;
    }
    area = std::fabs(0.5 * sum);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::reverseCurve()
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    const int n = m_Poles.length();
    for (int i = 0; i < n / 2; ++i)
        std::swap(m_Poles[i], m_Poles[n - 1 - i]);
    for (int i = 0; i < m_Weights.length() / 2; ++i)
        std::swap(m_Weights[i], m_Weights[m_Weights.length() - 1 - i]);
    const int k = m_Knots.length();
    if (k > 0)
    {
        const double sum = m_Knots.first() + m_Knots.last();
        AcGeDoubleArray r;
        for (int i = k - 1; i >= 0; --i)
            r.append(sum - m_Knots[i]);
        m_Knots = r;
    }
    for (int i = 0; i < m_FitPoints.length() / 2; ++i)
        std::swap(m_FitPoints[i], m_FitPoints[m_FitPoints.length() - 1 - i]);
    std::swap(m_StartTangent, m_EndTangent);
    m_StartTangent = -m_StartTangent;
    m_EndTangent = -m_EndTangent;
    rebuild();
    return Acad::eOk;
}
