// NURBS curves of space on Open CASCADE.
#include "ge_nurb_occt.h"
#include "ge_occt3d.h"
#include <GeomAPI_Interpolate.hxx>
#include <GeomConvert.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <algorithm>
#include <gp_Vec.hxx>

AcGeNurbCurve3d::AcGeNurbCurve3d() = default;
AcGeNurbCurve3d::AcGeNurbCurve3d(const AcGeNurbCurve3d&) = default;
AcGeNurbCurve3d& AcGeNurbCurve3d::operator=(const AcGeNurbCurve3d&) = default;
AcGeNurbCurve3d::~AcGeNurbCurve3d() = default;

AcGeNurbCurve3d::AcGeNurbCurve3d(int degree, const AcGeKnotVector& knots,
                                 const AcGePoint3dArray& controlPoints, bool isPeriodic)
{
    set(degree, knots, controlPoints, AcGeDoubleArray(), isPeriodic);
}

AcGeNurbCurve3d::AcGeNurbCurve3d(int degree, const AcGeKnotVector& knots,
                                 const AcGePoint3dArray& controlPoints,
                                 const AcGeDoubleArray& weights, bool isPeriodic)
{
    set(degree, knots, controlPoints, weights, isPeriodic);
}

AcGeNurbCurve3d::AcGeNurbCurve3d(const AcGePoint3dArray& fitPoints, const AcGeTol& fitTolerance)
    : AcGeNurbCurve3d(fitPoints, AcGeVector3d(), AcGeVector3d(), false, false, fitTolerance)
{
}

AcGeNurbCurve3d::AcGeNurbCurve3d(const AcGePoint3dArray& fitPoints,
                                 const AcGeVector3d& startTangent, const AcGeVector3d& endTangent,
                                 bool startTangentDefined, bool endTangentDefined,
                                 const AcGeTol& fitTolerance)
{
    m_fitPoints = fitPoints;
    int n = fitPoints.length();
    if (n < 2)
        return;
    for (int i = 0; i < n; ++i)
        if (!OcctSpace::finite(fitPoints[i]))
            return;
    try
    {
        Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, n);
        for (int i = 0; i < n; ++i)
            pts->SetValue(i + 1, toGp(fitPoints[i]));
        GeomAPI_Interpolate interp(pts, false, std::max(fitTolerance.equalPoint(), 1e-12));
        if (startTangentDefined && endTangentDefined && !startTangent.isZeroLength() &&
            !endTangent.isZeroLength())
        {
            // Tangent lengths scale with the chord so that the curve does not overshoot.
            double chord = 0.0;
            for (int i = 1; i < n; ++i)
                chord += fitPoints[i].distanceTo(fitPoints[i - 1]);
            AcGeVector3d s = startTangent.normal() * chord, e = endTangent.normal() * chord;
            interp.Load(gp_Vec(s.x, s.y, s.z), gp_Vec(e.x, e.y, e.z));
        }
        interp.Perform();
        if (!interp.IsDone())
            return;
        occtExtractNurbs<OcctSpace>(interp.Curve(), m_degree, m_knots, m_controlPoints, m_weights);
    }
    catch (const Standard_Failure&)
    {
        return;
    }
    rebuild();
}

bool AcGeNurbCurve3d::getFitPointAt(int idx, AcGePoint3d& point) const
{
    if (idx < 0 || idx >= m_fitPoints.length())
        return false;
    point = m_fitPoints[idx];
    return true;
}

bool AcGeNurbCurve3d::isPlanar(AcGePlane& plane, const AcGeTol& tol) const
{
    // The control polygon spans the curve's plane (the curve lies in the hull of its points).
    const int n = m_controlPoints.length();
    if (n == 0)
        return false;
    AcGePoint3d o = m_controlPoints[0];
    AcGeVector3d dir, normal;
    for (int i = 1; i < n && dir.isZeroLength(); ++i)
        if (!m_controlPoints[i].isEqualTo(o, tol))
            dir = m_controlPoints[i] - o;
    if (dir.isZeroLength())
    {
        plane = AcGePlane(o, AcGeVector3d::kZAxis);
        return true;
    }
    double best = 0.0;
    for (int i = 1; i < n; ++i)
    {
        AcGeVector3d c = dir.crossProduct(m_controlPoints[i] - o);
        if (c.length() > best)
        {
            best = c.length();
            normal = c;
        }
    }
    if (best <= tol.equalPoint() * dir.length())
    {
        // Straight: the plane through the line closest to horizontal.
        AcGeVector3d side = AcGeVector3d::kZAxis.crossProduct(dir);
        AcGeVector3d nn = side.isZeroLength() ? dir.perpVector() : dir.crossProduct(side);
        if (nn.z < 0.0)
            nn = -nn;
        plane = AcGePlane(o, nn);
        return true;
    }
    AcGePlane p(o, normal);
    for (int i = 0; i < n; ++i)
        if (!p.isOn(m_controlPoints[i], tol))
            return false;
    plane = p;
    return true;
}

AcGeEntity3d* AcGeNurbCurve3d::orthoProject(const AcGePlane& projectionPlane,
                                            const AcGeTol& tol) const
{
    if (!m_impl)
        return nullptr;
    // Projection is affine, so projecting the control points projects the curve exactly.
    AcGeNurbCurve3d* c = new AcGeNurbCurve3d(*this);
    c->transformBy(AcGeMatrix3d::projection(projectionPlane, projectionPlane.normal()));
    c->m_fitPoints.removeAll();
    if (!c->m_impl)
    {
        delete c;
        return nullptr;
    }
    bool collapsed = true;
    for (int i = 1; i < c->m_controlPoints.length() && collapsed; ++i)
        collapsed = c->m_controlPoints[i].isEqualTo(c->m_controlPoints[0], tol);
    if (collapsed)
    {
        delete c;
        return nullptr;
    }
    return c;
}

AcGeNurbCurve3d::AcGeNurbCurve3d(const AcGeEllipArc3d& ellipse)
{
    OcctCurve3d c;
    if (!makeOcctCurve3d(ellipse, c))
        return;
    try
    {
        Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(c.trimmed());
        occtExtractNurbs<OcctSpace>(b, m_degree, m_knots, m_controlPoints, m_weights);
    }
    catch (const Standard_Failure&)
    {
        return;
    }
    rebuild();
}

AcGeNurbCurve3d::AcGeNurbCurve3d(const AcGeLineSeg3d& lineSeg)
{
    const double k[4] = {0.0, 0.0, 1.0, 1.0};
    AcGePoint3dArray cps;
    cps.append(lineSeg.startPoint());
    cps.append(lineSeg.endPoint());
    set(1, AcGeKnotVector(4, k), cps, AcGeDoubleArray(), false);
}

AcGeNurbCurve3d& AcGeNurbCurve3d::set(int degree, const AcGeKnotVector& knots,
                                      const AcGePoint3dArray& controlPoints,
                                      const AcGeDoubleArray& weights, bool isPeriodic)
{
    m_degree = degree;
    m_knots = knots;
    m_controlPoints = controlPoints;
    m_weights = weights;
    m_periodic = isPeriodic;
    // A weight list of ones is no rational curve.
    bool allOne = true;
    for (int i = 0; i < m_weights.length(); ++i)
        allOne = allOne && m_weights[i] == 1.0;
    if (allOne)
        m_weights.removeAll();
    rebuild();
    return *this;
}

void AcGeNurbCurve3d::rebuild()
{
    Handle(Geom_BSplineCurve) c =
        occtBuildNurbs<OcctSpace>(m_degree, m_knots, m_controlPoints, m_weights, m_periodic);
    if (c.IsNull())
    {
        m_impl.reset();
        m_lower = m_upper = 0.0;
        return;
    }
    auto impl = std::make_shared<Impl>();
    impl->curve = c;
    m_impl = impl;
    m_lower = c->FirstParameter();
    m_upper = c->LastParameter();
}

bool AcGeNurbCurve3d::isValid() const
{
    return m_impl != nullptr;
}

bool AcGeNurbCurve3d::isPeriodic(double& period) const
{
    if (!m_periodic || !m_impl)
        return false;
    period = m_impl->curve->LastParameter() - m_impl->curve->FirstParameter();
    return true;
}

AcGeNurbCurve3d& AcGeNurbCurve3d::setControlPointAt(int idx, const AcGePoint3d& pnt)
{
    if (idx >= 0 && idx < m_controlPoints.length())
    {
        AcGeInterval keep(m_lower, m_upper);
        m_controlPoints[idx] = pnt;
        rebuild();
        setInterval(keep);
    }
    return *this;
}

AcGeNurbCurve3d& AcGeNurbCurve3d::setWeightAt(int idx, double weight)
{
    if (idx < 0 || idx >= m_controlPoints.length())
        return *this;
    AcGeInterval keep(m_lower, m_upper);
    if (m_weights.isEmpty())
    {
        m_weights.setLogicalLength(m_controlPoints.length());
        m_weights.setAll(1.0);
    }
    m_weights[idx] = weight;
    rebuild();
    setInterval(keep);
    return *this;
}

void AcGeNurbCurve3d::getDefinitionData(int& degree, bool& rational, bool& periodic,
                                        AcGeKnotVector& knots, AcGePoint3dArray& controlPoints,
                                        AcGeDoubleArray& weights) const
{
    degree = m_degree;
    rational = isRational();
    periodic = m_periodic;
    knots = m_knots;
    controlPoints = m_controlPoints;
    weights = m_weights;
}

AcGeNurbCurve3d& AcGeNurbCurve3d::makeClosed()
{
    if (!m_impl || isClosed())
        return *this;
    try
    {
        // A clamped copy over the whole knot range, then a straight span back to the start.
        Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(m_impl->curve->Copy());
        double a = c->FirstParameter(), b = c->LastParameter();
        if (c->IsPeriodic())
            c->SetNotPeriodic();
        c->Segment(a, b);
        int degree;
        AcGeKnotVector knots(0, 0, m_knots.tolerance());
        AcGePoint3dArray cps;
        AcGeDoubleArray weights;
        occtExtractNurbs<OcctSpace>(c, degree, knots, cps, weights);
        AcGePoint3d start = cps.first(), end = cps.last();
        double endWeight = weights.isEmpty() ? 1.0 : weights.last();
        double len = length(a, b);
        double chord = end.distanceTo(start);
        double span = (len > 0.0 && chord > 0.0) ? (b - a) * chord / len : (b - a);
        // The last knot keeps multiplicity degree; the new span ends with degree + 1 knots.
        knots.removeAt(knots.length() - 1);
        for (int i = 1; i <= degree; ++i)
        {
            double f = double(i) / degree;
            cps.append(end + (start - end) * f);
            if (!weights.isEmpty())
                weights.append(endWeight);
        }
        for (int i = 0; i <= degree; ++i)
            knots.append(b + span);
        m_degree = degree;
        m_knots = knots;
        m_controlPoints = cps;
        m_weights = weights;
        m_periodic = false;
        m_fitPoints.removeAll();
        rebuild();
    }
    catch (const Standard_Failure&)
    {
    }
    return *this;
}

AcGePoint3d AcGeNurbCurve3d::evalPoint(double param) const
{
    if (!m_impl)
        return m_controlPoints.isEmpty() ? AcGePoint3d() : m_controlPoints.first();
    if (!std::isfinite(param))
        param = m_lower;
    return fromGp(m_impl->curve->Value(param));
}

AcGePoint3d AcGeNurbCurve3d::evalPoint(double param, int numDeriv,
                                       AcGeVector3dArray& derivArray) const
{
    derivArray.setLogicalLength(numDeriv > 0 ? numDeriv : 0);
    for (int i = 0; i < derivArray.length(); ++i)
        derivArray[i] = AcGeVector3d();
    if (!m_impl)
        return evalPoint(param);
    if (!std::isfinite(param))
        param = m_lower;
    try
    {
        for (int i = 0; i < numDeriv; ++i)
            derivArray[i] = fromGp(m_impl->curve->DN(param, i + 1));
    }
    catch (const Standard_Failure&)
    {
    }
    return evalPoint(param);
}

bool AcGeNurbCurve3d::setInterval(const AcGeInterval& range)
{
    if (!m_impl || !range.isBounded())
        return false;
    double lo = range.lowerBound(), hi = range.upperBound();
    double a = m_impl->curve->FirstParameter(), b = m_impl->curve->LastParameter();
    const double slack = 1e-9 * std::max(1.0, b - a);
    if (!(lo <= hi) || lo < a - slack || hi > b + slack)
        return false;
    m_lower = std::max(lo, a);
    m_upper = std::min(hi, b);
    return true;
}

double AcGeNurbCurve3d::length(double fromParam, double toParam, double tol) const
{
    if (!m_impl || !std::isfinite(fromParam) || !std::isfinite(toParam))
        return 0.0;
    double a = m_impl->curve->FirstParameter(), b = m_impl->curve->LastParameter();
    fromParam = std::max(a, std::min(b, fromParam));
    toParam = std::max(a, std::min(b, toParam));
    OcctCurve3d c;
    c.basis = m_impl->curve;
    return occtLength(c, fromParam, toParam, tol);
}

double AcGeNurbCurve3d::paramAtLength(double datumParam, double length, bool posParamDir,
                                      double tol) const
{
    if (!m_impl)
        return datumParam;
    OcctCurve3d c;
    c.basis = m_impl->curve;
    return occtParamAtLength(c, datumParam, length, posParamDir, tol,
                             m_impl->curve->FirstParameter(), m_impl->curve->LastParameter());
}

double AcGeNurbCurve3d::paramOf(const AcGePoint3d& pnt, const AcGeTol& tol) const
{
    if (!m_impl)
        return m_lower;
    OcctCurve3d c;
    c.basis = m_impl->curve;
    c.lower = m_lower;
    c.upper = m_upper;
    return occtParamOf(c, *this, pnt);
}

AcGePoint3d AcGeNurbCurve3d::closestPointTo(const AcGePoint3d& pnt, const AcGeTol& tol) const
{
    return evalPoint(paramOf(pnt, tol));
}

bool AcGeNurbCurve3d::isClosed(const AcGeTol& tol) const
{
    if (!m_impl)
        return false;
    return evalPoint(m_lower).isEqualTo(evalPoint(m_upper), tol);
}

void AcGeNurbCurve3d::getSplitCurves(double param, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const
{
    // Pieces share the definition and keep the parameters: each is this curve trimmed.
    piece1 = piece2 = nullptr;
    if (!m_impl)
        return;
    if (!(param > m_lower))
    {
        piece2 = new AcGeNurbCurve3d(*this);
        return;
    }
    if (!(param < m_upper))
    {
        piece1 = new AcGeNurbCurve3d(*this);
        return;
    }
    AcGeNurbCurve3d* a = new AcGeNurbCurve3d(*this);
    AcGeNurbCurve3d* b = new AcGeNurbCurve3d(*this);
    a->m_upper = param;
    b->m_lower = param;
    piece1 = a;
    piece2 = b;
}

AcGeCurve3d& AcGeNurbCurve3d::reverseParam()
{
    if (!m_impl)
        return *this;
    try
    {
        Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(m_impl->curve->Copy());
        double lo = c->ReversedParameter(m_upper), hi = c->ReversedParameter(m_lower);
        c->Reverse();
        occtExtractNurbs<OcctSpace>(c, m_degree, m_knots, m_controlPoints, m_weights);
        m_fitPoints.reverse();
        rebuild();
        setInterval(AcGeInterval(lo, hi));
    }
    catch (const Standard_Failure&)
    {
    }
    return *this;
}

AcGeEntity3d& AcGeNurbCurve3d::transformBy(const AcGeMatrix3d& xfm)
{
    AcGeInterval keep(m_lower, m_upper);
    for (int i = 0; i < m_controlPoints.length(); ++i)
        m_controlPoints[i] = xfm * m_controlPoints[i];
    for (int i = 0; i < m_fitPoints.length(); ++i)
        m_fitPoints[i] = xfm * m_fitPoints[i];
    rebuild();
    setInterval(keep);
    return *this;
}
