// Internal: the NURBS definition (degree, flat knots, control points, weights) to and from an
// Open CASCADE B-spline, written once for the plane's and space's types (OcctPlane, OcctSpace).
// Not part of the public headers.
#pragma once
#include "ge_occt.h"
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <algorithm>
#include <cmath>

// Builds the Open CASCADE curve; null when the definition is not a valid NURBS curve.
template <class Space>
opencascade::handle<typename Space::BSpline>
occtBuildNurbs(int degree, const AcGeKnotVector& knots, const typename Space::Points& cps,
               const AcGeDoubleArray& weights, bool periodic)
{
    typedef opencascade::handle<typename Space::BSpline> Curve;
    const int n = cps.length();
    if (degree < 1 || degree > Space::BSpline::MaxDegree() || n < 2)
        return Curve();
    if (!weights.isEmpty() && weights.length() != n)
        return Curve();
    for (int i = 0; i < n; ++i)
        if (!Space::finite(cps[i]) ||
            (!weights.isEmpty() && !(weights[i] > 0.0 && std::isfinite(weights[i]))))
            return Curve();
    for (int i = 0; i < knots.length(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return Curve();

    // One period of knots with unwrapped control points: Open CASCADE's own periodic form.
    const bool occtPeriodic = periodic && knots.length() == n + 1;
    if (!occtPeriodic && (knots.length() != n + degree + 1 || n < degree + 1))
        return Curve();

    AcGeDoubleArray distinct;
    AcGeIntArray mult;
    knots.getDistinctKnots(distinct, &mult);
    if (distinct.length() < 2)
        return Curve();
    const int m = distinct.length();
    for (int i = 0; i < m; ++i)
    {
        bool end = i == 0 || i == m - 1;
        if (mult[i] > (end ? degree + 1 : degree))
            return Curve();
    }
    if (occtPeriodic && mult[0] != mult[m - 1])
        return Curve();

    typename Space::Poles poles(1, n);
    TColStd_Array1OfReal w(1, n);
    for (int i = 0; i < n; ++i)
    {
        poles.SetValue(i + 1, toGp(cps[i]));
        w.SetValue(i + 1, weights.isEmpty() ? 1.0 : weights[i]);
    }
    TColStd_Array1OfReal k(1, m);
    TColStd_Array1OfInteger mu(1, m);
    for (int i = 0; i < m; ++i)
    {
        k.SetValue(i + 1, distinct[i]);
        mu.SetValue(i + 1, mult[i]);
    }
    try
    {
        Curve c;
        if (weights.isEmpty())
            c = new typename Space::BSpline(poles, k, mu, degree, occtPeriodic);
        else
            c = new typename Space::BSpline(poles, w, k, mu, degree, occtPeriodic);
        if (!(c->LastParameter() > c->FirstParameter()))
            return Curve();
        return c;
    }
    catch (const Standard_Failure&)
    {
        return Curve();
    }
}

// The definition of an Open CASCADE curve, in our flat-knot form.
template <class Space>
void occtExtractNurbs(const opencascade::handle<typename Space::BSpline>& c, int& degree,
                      AcGeKnotVector& knots, typename Space::Points& cps, AcGeDoubleArray& weights)
{
    degree = c->Degree();
    cps.removeAll();
    weights.removeAll();
    for (int i = 1; i <= c->NbPoles(); ++i)
        cps.append(fromGp(c->Pole(i)));
    if (c->IsRational())
        for (int i = 1; i <= c->NbPoles(); ++i)
            weights.append(c->Weight(i));
    // Distinct knots repeated by multiplicity: the full vector of a non-periodic curve, one
    // period of knots for a periodic one.
    AcGeDoubleArray flat;
    for (int i = 1; i <= c->NbKnots(); ++i)
        for (int m = 0; m < c->Multiplicity(i); ++m)
            flat.append(c->Knot(i));
    knots = AcGeKnotVector(flat, knots.tolerance());
}

// The body of the NURBS curves of both dimensions (ge_nurb_curve.h); the bridge of a dimension
// (ge_occt2d.h, ge_occt3d.h) is included before this header is used.
template <class Derived, class Dim>
template <class Handle>
void AcGeNurbCurveT<Derived, Dim>::adopt(const Handle& curve)
{
    typedef typename Impl::Space Space;
    occtExtractNurbs<Space>(curve, m_degree, m_knots, m_controlPoints, m_weights);
    rebuild();
}

// The Open CASCADE tools of one dimension that only the NURBS curves use, given by the source
// file of that dimension's curve: Interpolate (the fit-point interpolator), HPoints (its point
// list), toBSpline(curve) and makeCurve(ours, theirs) as in the bridge.
template <class Space> struct OcctNurbTools;

template <class Derived, class Dim>
template <class Prepare>
void AcGeNurbCurveT<Derived, Dim>::interpolate(const Points& fitPoints, const AcGeTol& fitTolerance,
                                               Prepare prepare)
{
    typedef typename Impl::Space Space;
    typedef OcctNurbTools<Space> Tools;
    const int n = fitPoints.length();
    if (n < 2)
        return;
    for (int i = 0; i < n; ++i)
        if (!Space::finite(fitPoints[i]))
            return;
    try
    {
        opencascade::handle<typename Tools::HPoints> pts = new typename Tools::HPoints(1, n);
        for (int i = 0; i < n; ++i)
            pts->SetValue(i + 1, toGp(fitPoints[i]));
        typename Tools::Interpolate interp(pts, false, std::max(fitTolerance.equalPoint(), 1e-12));
        prepare(interp);
        interp.Perform();
        if (!interp.IsDone())
            return;
        adopt(interp.Curve());
    }
    catch (const Standard_Failure&)
    {
    }
}

template <class Derived, class Dim> void AcGeNurbCurveT<Derived, Dim>::setConic(const Curve& conic)
{
    typedef typename Impl::Space Space;
    OcctCurve<Space> c;
    if (!OcctNurbTools<Space>::makeCurve(conic, c))
        return;
    try
    {
        adopt(OcctNurbTools<Space>::toBSpline(c.trimmed()));
    }
    catch (const Standard_Failure&)
    {
    }
}

template <class Derived, class Dim>
void AcGeNurbCurveT<Derived, Dim>::setLine(const Point& start, const Point& end)
{
    const double k[4] = {0.0, 0.0, 1.0, 1.0};
    Points cps;
    cps.append(start);
    cps.append(end);
    set(1, AcGeKnotVector(4, k), cps, AcGeDoubleArray(), false);
}

template <class Derived, class Dim>
Derived& AcGeNurbCurveT<Derived, Dim>::set(int degree, const AcGeKnotVector& knots,
                                           const Points& controlPoints,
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
    return static_cast<Derived&>(*this);
}

template <class Derived, class Dim> void AcGeNurbCurveT<Derived, Dim>::rebuild()
{
    typedef typename Impl::Space Space;
    opencascade::handle<typename Space::BSpline> c =
        occtBuildNurbs<Space>(m_degree, m_knots, m_controlPoints, m_weights, m_periodic);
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

template <class Derived, class Dim>
bool AcGeNurbCurveT<Derived, Dim>::isPeriodic(double& period) const
{
    if (!m_periodic || !m_impl)
        return false;
    period = m_impl->curve->LastParameter() - m_impl->curve->FirstParameter();
    return true;
}

template <class Derived, class Dim>
Derived& AcGeNurbCurveT<Derived, Dim>::setControlPointAt(int idx, const Point& pnt)
{
    if (idx >= 0 && idx < m_controlPoints.length())
    {
        AcGeInterval keep(m_lower, m_upper);
        m_controlPoints[idx] = pnt;
        rebuild();
        setInterval(keep);
    }
    return static_cast<Derived&>(*this);
}

template <class Derived, class Dim>
Derived& AcGeNurbCurveT<Derived, Dim>::setWeightAt(int idx, double weight)
{
    if (idx < 0 || idx >= m_controlPoints.length())
        return static_cast<Derived&>(*this);
    AcGeInterval keep(m_lower, m_upper);
    if (m_weights.isEmpty())
    {
        m_weights.setLogicalLength(m_controlPoints.length());
        m_weights.setAll(1.0);
    }
    m_weights[idx] = weight;
    rebuild();
    setInterval(keep);
    return static_cast<Derived&>(*this);
}

template <class Derived, class Dim>
void AcGeNurbCurveT<Derived, Dim>::getDefinitionData(int& degree, bool& rational, bool& periodic,
                                                     AcGeKnotVector& knots, Points& controlPoints,
                                                     AcGeDoubleArray& weights) const
{
    degree = m_degree;
    rational = isRational();
    periodic = m_periodic;
    knots = m_knots;
    controlPoints = m_controlPoints;
    weights = m_weights;
}

template <class Derived, class Dim> Derived& AcGeNurbCurveT<Derived, Dim>::makeClosed()
{
    typedef typename Impl::Space Space;
    typedef opencascade::handle<typename Space::BSpline> BSpline;
    if (!m_impl || isClosed())
        return static_cast<Derived&>(*this);
    try
    {
        // A clamped copy over the whole knot range, then a straight span back to the start.
        BSpline c = BSpline::DownCast(m_impl->curve->Copy());
        double a = c->FirstParameter(), b = c->LastParameter();
        if (c->IsPeriodic())
            c->SetNotPeriodic();
        c->Segment(a, b);
        int degree;
        AcGeKnotVector knots(0, 0, m_knots.tolerance());
        Points cps;
        AcGeDoubleArray weights;
        occtExtractNurbs<Space>(c, degree, knots, cps, weights);
        Point start = cps.first(), end = cps.last();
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
    return static_cast<Derived&>(*this);
}

template <class Derived, class Dim>
typename Dim::Point AcGeNurbCurveT<Derived, Dim>::evalPoint(double param) const
{
    if (!m_impl)
        return m_controlPoints.isEmpty() ? Point() : m_controlPoints.first();
    if (!std::isfinite(param))
        param = m_lower;
    return fromGp(m_impl->curve->Value(param));
}

template <class Derived, class Dim>
typename Dim::Point AcGeNurbCurveT<Derived, Dim>::evalPoint(double param, int numDeriv,
                                                            typename Dim::Vectors& derivArray) const
{
    derivArray.setLogicalLength(numDeriv > 0 ? numDeriv : 0);
    for (int i = 0; i < derivArray.length(); ++i)
        derivArray[i] = typename Dim::Vector();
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

template <class Derived, class Dim>
bool AcGeNurbCurveT<Derived, Dim>::setInterval(const AcGeInterval& range)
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

template <class Derived, class Dim>
double AcGeNurbCurveT<Derived, Dim>::length(double fromParam, double toParam, double tol) const
{
    if (!m_impl || !std::isfinite(fromParam) || !std::isfinite(toParam))
        return 0.0;
    double a = m_impl->curve->FirstParameter(), b = m_impl->curve->LastParameter();
    fromParam = std::max(a, std::min(b, fromParam));
    toParam = std::max(a, std::min(b, toParam));
    OcctCurve<typename Impl::Space> c;
    c.basis = m_impl->curve;
    return occtLength(c, fromParam, toParam, tol);
}

template <class Derived, class Dim>
double AcGeNurbCurveT<Derived, Dim>::paramAtLength(double datumParam, double length,
                                                   bool posParamDir, double tol) const
{
    if (!m_impl)
        return datumParam;
    OcctCurve<typename Impl::Space> c;
    c.basis = m_impl->curve;
    return occtParamAtLength(c, datumParam, length, posParamDir, tol,
                             m_impl->curve->FirstParameter(), m_impl->curve->LastParameter());
}

template <class Derived, class Dim>
double AcGeNurbCurveT<Derived, Dim>::paramOf(const Point& pnt, const AcGeTol& /*tol*/) const
{
    if (!m_impl)
        return m_lower;
    OcctCurve<typename Impl::Space> c;
    c.basis = m_impl->curve;
    c.lower = m_lower;
    c.upper = m_upper;
    return occtParamOf(c, *this, pnt);
}

template <class Derived, class Dim>
typename Dim::Point AcGeNurbCurveT<Derived, Dim>::closestPointTo(const Point& pnt,
                                                                 const AcGeTol& tol) const
{
    return evalPoint(paramOf(pnt, tol));
}

template <class Derived, class Dim>
bool AcGeNurbCurveT<Derived, Dim>::isClosed(const AcGeTol& tol) const
{
    if (!m_impl)
        return false;
    return evalPoint(m_lower).isEqualTo(evalPoint(m_upper), tol);
}

template <class Derived, class Dim>
void AcGeNurbCurveT<Derived, Dim>::getSplitCurves(double param, Curve*& piece1,
                                                  Curve*& piece2) const
{
    piece1 = piece2 = nullptr;
    if (!m_impl)
        return;
    splitTrimmedCurve<Derived>(static_cast<const Derived&>(*this), &AcGeNurbCurveT::m_lower,
                               &AcGeNurbCurveT::m_upper, param, piece1, piece2);
}

template <class Derived, class Dim>
typename Dim::Curve& AcGeNurbCurveT<Derived, Dim>::reverseParam()
{
    typedef typename Impl::Space Space;
    typedef opencascade::handle<typename Space::BSpline> BSpline;
    if (!m_impl)
        return *this;
    try
    {
        BSpline c = BSpline::DownCast(m_impl->curve->Copy());
        double lo = c->ReversedParameter(m_upper), hi = c->ReversedParameter(m_lower);
        c->Reverse();
        occtExtractNurbs<Space>(c, m_degree, m_knots, m_controlPoints, m_weights);
        m_fitPoints.reverse();
        rebuild();
        setInterval(AcGeInterval(lo, hi));
    }
    catch (const Standard_Failure&)
    {
    }
    return *this;
}

template <class Derived, class Dim>
typename Dim::Entity& AcGeNurbCurveT<Derived, Dim>::transformBy(const typename Dim::Matrix& xfm)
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
