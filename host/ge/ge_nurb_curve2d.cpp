// NURBS curves of the plane on Open CASCADE.
#include "ge_nurb_occt.h"
#include "ge_occt2d.h"
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <algorithm>

AcGeNurbCurve2d::AcGeNurbCurve2d() = default;
AcGeNurbCurve2d::AcGeNurbCurve2d(const AcGeNurbCurve2d&) = default;
AcGeNurbCurve2d& AcGeNurbCurve2d::operator=(const AcGeNurbCurve2d&) = default;
AcGeNurbCurve2d::~AcGeNurbCurve2d() = default;

AcGeNurbCurve2d::AcGeNurbCurve2d(int degree, const AcGeKnotVector& knots,
                                 const AcGePoint2dArray& controlPoints, bool isPeriodic)
{
    set(degree, knots, controlPoints, AcGeDoubleArray(), isPeriodic);
}

AcGeNurbCurve2d::AcGeNurbCurve2d(int degree, const AcGeKnotVector& knots,
                                 const AcGePoint2dArray& controlPoints,
                                 const AcGeDoubleArray& weights, bool isPeriodic)
{
    set(degree, knots, controlPoints, weights, isPeriodic);
}

AcGeNurbCurve2d::AcGeNurbCurve2d(const AcGePoint2dArray& fitPoints, const AcGeTol& fitTolerance)
{
    int n = fitPoints.length();
    if (n < 2)
        return;
    for (int i = 0; i < n; ++i)
        if (!OcctPlane::finite(fitPoints[i]))
            return;
    try
    {
        Handle(TColgp_HArray1OfPnt2d) pts = new TColgp_HArray1OfPnt2d(1, n);
        for (int i = 0; i < n; ++i)
            pts->SetValue(i + 1, toGp(fitPoints[i]));
        Geom2dAPI_Interpolate interp(pts, false, std::max(fitTolerance.equalPoint(), 1e-12));
        interp.Perform();
        if (!interp.IsDone())
            return;
        occtExtractNurbs<OcctPlane>(interp.Curve(), m_degree, m_knots, m_controlPoints, m_weights);
    }
    catch (const Standard_Failure&)
    {
        return;
    }
    rebuild();
}

AcGeNurbCurve2d::AcGeNurbCurve2d(const AcGeEllipArc2d& ellipse)
{
    OcctCurve2d c;
    if (!makeOcctCurve2d(ellipse, c))
        return;
    try
    {
        Handle(Geom2d_BSplineCurve) b = Geom2dConvert::CurveToBSplineCurve(c.trimmed());
        occtExtractNurbs<OcctPlane>(b, m_degree, m_knots, m_controlPoints, m_weights);
    }
    catch (const Standard_Failure&)
    {
        return;
    }
    rebuild();
}

AcGeNurbCurve2d::AcGeNurbCurve2d(const AcGeLineSeg2d& lineSeg)
{
    const double k[4] = {0.0, 0.0, 1.0, 1.0};
    AcGePoint2dArray cps;
    cps.append(lineSeg.startPoint());
    cps.append(lineSeg.endPoint());
    set(1, AcGeKnotVector(4, k), cps, AcGeDoubleArray(), false);
}

AcGeNurbCurve2d& AcGeNurbCurve2d::set(int degree, const AcGeKnotVector& knots,
                                      const AcGePoint2dArray& controlPoints,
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

void AcGeNurbCurve2d::rebuild()
{
    Handle(Geom2d_BSplineCurve) c =
        occtBuildNurbs<OcctPlane>(m_degree, m_knots, m_controlPoints, m_weights, m_periodic);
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

bool AcGeNurbCurve2d::isValid() const
{
    return m_impl != nullptr;
}

bool AcGeNurbCurve2d::isPeriodic(double& period) const
{
    if (!m_periodic || !m_impl)
        return false;
    period = m_impl->curve->LastParameter() - m_impl->curve->FirstParameter();
    return true;
}

AcGeNurbCurve2d& AcGeNurbCurve2d::setControlPointAt(int idx, const AcGePoint2d& pnt)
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

AcGeNurbCurve2d& AcGeNurbCurve2d::setWeightAt(int idx, double weight)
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

void AcGeNurbCurve2d::getDefinitionData(int& degree, bool& rational, bool& periodic,
                                        AcGeKnotVector& knots, AcGePoint2dArray& controlPoints,
                                        AcGeDoubleArray& weights) const
{
    degree = m_degree;
    rational = isRational();
    periodic = m_periodic;
    knots = m_knots;
    controlPoints = m_controlPoints;
    weights = m_weights;
}

AcGeNurbCurve2d& AcGeNurbCurve2d::makeClosed()
{
    if (!m_impl || isClosed())
        return *this;
    try
    {
        // A clamped copy over the whole knot range, then a straight span back to the start.
        Handle(Geom2d_BSplineCurve) c =
            Handle(Geom2d_BSplineCurve)::DownCast(m_impl->curve->Copy());
        double a = c->FirstParameter(), b = c->LastParameter();
        if (c->IsPeriodic())
            c->SetNotPeriodic();
        c->Segment(a, b);
        int degree;
        AcGeKnotVector knots(0, 0, m_knots.tolerance());
        AcGePoint2dArray cps;
        AcGeDoubleArray weights;
        occtExtractNurbs<OcctPlane>(c, degree, knots, cps, weights);
        AcGePoint2d start = cps.first(), end = cps.last();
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
        rebuild();
    }
    catch (const Standard_Failure&)
    {
    }
    return *this;
}

AcGePoint2d AcGeNurbCurve2d::evalPoint(double param) const
{
    if (!m_impl)
        return m_controlPoints.isEmpty() ? AcGePoint2d() : m_controlPoints.first();
    if (!std::isfinite(param))
        param = m_lower;
    return fromGp(m_impl->curve->Value(param));
}

AcGePoint2d AcGeNurbCurve2d::evalPoint(double param, int numDeriv,
                                       AcGeVector2dArray& derivArray) const
{
    derivArray.setLogicalLength(numDeriv > 0 ? numDeriv : 0);
    for (int i = 0; i < derivArray.length(); ++i)
        derivArray[i] = AcGeVector2d();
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

bool AcGeNurbCurve2d::setInterval(const AcGeInterval& range)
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

double AcGeNurbCurve2d::length(double fromParam, double toParam, double tol) const
{
    if (!m_impl || !std::isfinite(fromParam) || !std::isfinite(toParam))
        return 0.0;
    double a = m_impl->curve->FirstParameter(), b = m_impl->curve->LastParameter();
    fromParam = std::max(a, std::min(b, fromParam));
    toParam = std::max(a, std::min(b, toParam));
    OcctCurve2d c;
    c.basis = m_impl->curve;
    return occtLength(c, fromParam, toParam, tol);
}

double AcGeNurbCurve2d::paramAtLength(double datumParam, double length, bool posParamDir,
                                      double tol) const
{
    if (!m_impl)
        return datumParam;
    OcctCurve2d c;
    c.basis = m_impl->curve;
    return occtParamAtLength(c, datumParam, length, posParamDir, tol,
                             m_impl->curve->FirstParameter(), m_impl->curve->LastParameter());
}

double AcGeNurbCurve2d::paramOf(const AcGePoint2d& pnt, const AcGeTol& tol) const
{
    if (!m_impl)
        return m_lower;
    OcctCurve2d c;
    c.basis = m_impl->curve;
    c.lower = m_lower;
    c.upper = m_upper;
    return occtParamOf(c, *this, pnt);
}

AcGePoint2d AcGeNurbCurve2d::closestPointTo(const AcGePoint2d& pnt, const AcGeTol& tol) const
{
    return evalPoint(paramOf(pnt, tol));
}

bool AcGeNurbCurve2d::isClosed(const AcGeTol& tol) const
{
    if (!m_impl)
        return false;
    return evalPoint(m_lower).isEqualTo(evalPoint(m_upper), tol);
}

void AcGeNurbCurve2d::getSplitCurves(double param, AcGeCurve2d*& piece1, AcGeCurve2d*& piece2) const
{
    // Pieces share the definition and keep the parameters: each is this curve trimmed.
    piece1 = piece2 = nullptr;
    if (!m_impl)
        return;
    if (!(param > m_lower))
    {
        piece2 = new AcGeNurbCurve2d(*this);
        return;
    }
    if (!(param < m_upper))
    {
        piece1 = new AcGeNurbCurve2d(*this);
        return;
    }
    AcGeNurbCurve2d* a = new AcGeNurbCurve2d(*this);
    AcGeNurbCurve2d* b = new AcGeNurbCurve2d(*this);
    a->m_upper = param;
    b->m_lower = param;
    piece1 = a;
    piece2 = b;
}

AcGeCurve2d& AcGeNurbCurve2d::reverseParam()
{
    if (!m_impl)
        return *this;
    try
    {
        Handle(Geom2d_BSplineCurve) c =
            Handle(Geom2d_BSplineCurve)::DownCast(m_impl->curve->Copy());
        double lo = c->ReversedParameter(m_upper), hi = c->ReversedParameter(m_lower);
        c->Reverse();
        occtExtractNurbs<OcctPlane>(c, m_degree, m_knots, m_controlPoints, m_weights);
        rebuild();
        setInterval(AcGeInterval(lo, hi));
    }
    catch (const Standard_Failure&)
    {
    }
    return *this;
}

AcGeEntity2d& AcGeNurbCurve2d::transformBy(const AcGeMatrix2d& xfm)
{
    AcGeInterval keep(m_lower, m_upper);
    for (int i = 0; i < m_controlPoints.length(); ++i)
        m_controlPoints[i] = xfm * m_controlPoints[i];
    rebuild();
    setInterval(keep);
    return *this;
}
