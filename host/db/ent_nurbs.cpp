#include "ent_nurbs.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>

namespace entgeom
{
// Gauss-Legendre rule of 8 points on [t0, t1].
template <class F> static double gauss8(const F& f, double t0, double t1)
{
    static const double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                0.9602898564975363};
    static const double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                0.1012285362903763};
    const double h = 0.5 * (t1 - t0), m = 0.5 * (t1 + t0);
    double s = 0.0;
    for (int i = 0; i < 4; ++i)
        s += w[i] * (f(m - h * x[i]) + f(m + h * x[i]));
    return s * h;
}

// The integral of f over [t0, t1], halving until the halves agree with the whole.
template <class F>
static double integrate(const F& f, double t0, double t1, double whole, double tol, int depth = 0)
{
    const double mid = 0.5 * (t0 + t1);
    const double l = gauss8(f, t0, mid), r = gauss8(f, mid, t1);
    // Overflowing or undefined speeds give no better answer by halving.
    if (depth > 30 || !std::isfinite(l + r) || !std::isfinite(whole) ||
        std::fabs(l + r - whole) <= tol)
        return l + r;
    return integrate(f, t0, mid, l, 0.5 * tol, depth + 1) +
           integrate(f, mid, t1, r, 0.5 * tol, depth + 1);
}

struct NurbsCurve::Impl
{
    Handle(Geom_BSplineCurve) curve;
    // Arc length from the start to each distinct knot, measured once:
    // division asks for lengths and parameters again and again, and each
    // answer then measures within one knot span only.
    std::once_flag tableOnce;
    std::vector<double> knots;
    std::vector<double> lengths;

    double speed(double t) const
    {
        gp_Pnt p;
        gp_Vec v;
        curve->D1(t, p, v);
        return v.Magnitude();
    }

    double spanLength(double a, double b) const
    {
        if (b <= a)
            return 0.0;
        auto f = [this](double t) { return speed(t); };
        const double whole = gauss8(f, a, b);
        return integrate(f, a, b, whole, 1e-13 * (1.0 + std::fabs(whole)));
    }

    void buildTable()
    {
        std::call_once(tableOnce,
                       [this]
                       {
                           const double f = curve->FirstParameter(), l = curve->LastParameter();
                           knots.push_back(f);
                           for (int i = 1; i <= curve->NbKnots(); ++i)
                               if (curve->Knot(i) > f && curve->Knot(i) < l)
                                   knots.push_back(curve->Knot(i));
                           knots.push_back(l);
                           lengths.push_back(0.0);
                           for (size_t i = 1; i < knots.size(); ++i)
                               lengths.push_back(lengths.back() +
                                                 spanLength(knots[i - 1], knots[i]));
                       });
    }

    // Arc length from the start to t.
    double lengthTo(double t)
    {
        buildTable();
        t = std::min(std::max(t, knots.front()), knots.back());
        size_t i = std::upper_bound(knots.begin(), knots.end(), t) - knots.begin();
        i = std::min(std::max<size_t>(i, 1), knots.size() - 1) - 1;
        return lengths[i] + spanLength(knots[i], t);
    }
};

NurbsCurve::NurbsCurve() : m_Impl(new Impl) {}
NurbsCurve::~NurbsCurve() = default;

static bool isFinite(const Xyz& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

static void toData(const Handle(Geom_BSplineCurve) & c, NurbsData& out)
{
    out.degree = c->Degree();
    out.poles.clear();
    out.knots.clear();
    out.weights.clear();
    for (int i = 1; i <= c->NbPoles(); ++i)
    {
        const gp_Pnt p = c->Pole(i);
        out.poles.push_back({p.X(), p.Y(), p.Z()});
        if (c->IsRational())
            out.weights.push_back(c->Weight(i));
    }
    for (int i = 1; i <= c->NbKnots(); ++i)
        for (int m = 0; m < c->Multiplicity(i); ++m)
            out.knots.push_back(c->Knot(i));
}

std::unique_ptr<NurbsCurve> NurbsCurve::make(const NurbsData& d)
{
    const int n = static_cast<int>(d.poles.size());
    if (d.degree < 1 || d.degree > Geom_BSplineCurve::MaxDegree() || n < d.degree + 1 ||
        static_cast<int>(d.knots.size()) != n + d.degree + 1)
        return nullptr;
    if (!d.weights.empty() && static_cast<int>(d.weights.size()) != n)
        return nullptr;
    for (const Xyz& p : d.poles)
        if (!isFinite(p))
            return nullptr;
    for (double w : d.weights)
        if (!std::isfinite(w) || w <= 0.0)
            return nullptr;
    for (size_t i = 0; i < d.knots.size(); ++i)
        if (!std::isfinite(d.knots[i]) || (i > 0 && d.knots[i] < d.knots[i - 1]))
            return nullptr;
    // The curve lives on [knot p, knot n]; an empty span there has no curve.
    if (!(d.knots[n] - d.knots[d.degree] > 1e-12 * (1.0 + std::fabs(d.knots[n]))))
        return nullptr;

    // Distinct knots with multiplicities; knots closer than the parametric
    // resolution count as one, as Open CASCADE demands.
    std::vector<double> k;
    std::vector<int> m;
    for (double v : d.knots)
    {
        if (!k.empty() && v - k.back() <= Precision::PConfusion())
            ++m.back();
        else
        {
            k.push_back(v);
            m.push_back(1);
        }
    }
    for (size_t i = 1; i + 1 < m.size(); ++i)
        if (m[i] > d.degree)
            return nullptr; // a break in the curve
    if (m.front() > d.degree + 1 || m.back() > d.degree + 1)
        return nullptr;

    TColgp_Array1OfPnt poles(1, n);
    for (int i = 0; i < n; ++i)
        poles(i + 1) = gp_Pnt(d.poles[i].x, d.poles[i].y, d.poles[i].z);
    TColStd_Array1OfReal knots(1, static_cast<int>(k.size()));
    TColStd_Array1OfInteger mults(1, static_cast<int>(k.size()));
    for (size_t i = 0; i < k.size(); ++i)
    {
        knots(static_cast<int>(i) + 1) = k[i];
        mults(static_cast<int>(i) + 1) = m[i];
    }
    std::unique_ptr<NurbsCurve> c(new NurbsCurve);
    try
    {
        if (d.weights.empty())
            c->m_Impl->curve = new Geom_BSplineCurve(poles, knots, mults, d.degree, false);
        else
        {
            TColStd_Array1OfReal w(1, n);
            for (int i = 0; i < n; ++i)
                w(i + 1) = d.weights[i];
            c->m_Impl->curve = new Geom_BSplineCurve(poles, w, knots, mults, d.degree, false);
        }
    }
    catch (const Standard_Failure&)
    {
        return nullptr;
    }
    return c;
}

double NurbsCurve::firstParam() const
{
    return m_Impl->curve->FirstParameter();
}
double NurbsCurve::lastParam() const
{
    return m_Impl->curve->LastParameter();
}

Xyz NurbsCurve::point(double t) const
{
    const gp_Pnt p = m_Impl->curve->Value(t);
    return {p.X(), p.Y(), p.Z()};
}

void NurbsCurve::derivatives(double t, Xyz& d1, Xyz& d2) const
{
    gp_Pnt p;
    gp_Vec v1, v2;
    m_Impl->curve->D2(t, p, v1, v2);
    d1 = {v1.X(), v1.Y(), v1.Z()};
    d2 = {v2.X(), v2.Y(), v2.Z()};
}

double NurbsCurve::length(double t0, double t1) const
{
    if (t1 <= t0)
        return 0.0;
    return m_Impl->lengthTo(t1) - m_Impl->lengthTo(t0);
}

bool NurbsCurve::paramAtLength(double t0, double len, double& t) const
{
    Impl& m = *m_Impl;
    m.buildTable();
    const double base = m.lengthTo(t0), total = m.lengths.back();
    const double target = base + len;
    if (len < 0.0 || target > total * (1.0 + 1e-12) + 1e-12)
        return false;
    if (target >= total)
    {
        t = lastParam();
        return true;
    }
    // The knot span that holds the target length, then the parameter within it.
    size_t i = std::upper_bound(m.lengths.begin(), m.lengths.end(), target) - m.lengths.begin();
    i = std::min(std::max<size_t>(i, 1), m.lengths.size() - 1) - 1;
    // Never before the span of the start (spans without length share a value).
    while (i + 2 < m.knots.size() && m.knots[i + 1] <= t0)
        ++i;
    const double a = std::max(m.knots[i], t0), b = m.knots[i + 1];
    const double want = target - m.lengthTo(a), have = m.spanLength(a, b);
    // Newton on the length within the span, kept inside a bracket.
    double lo = a, hi = b, x = have > 0.0 ? a + (b - a) * want / have : a;
    for (int k = 0; k < 60; ++k)
    {
        const double f = m.spanLength(a, x) - want;
        if (std::fabs(f) <= 1e-12 * (1.0 + total))
            break;
        (f > 0.0 ? hi : lo) = x;
        const double v = m.speed(x);
        double next = v > 0.0 ? x - f / v : 0.5 * (lo + hi);
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        x = next;
    }
    t = std::min(std::max(x, firstParam()), lastParam());
    return true;
}

double NurbsCurve::closestParam(const Xyz& p) const
{
    const double f = firstParam(), l = lastParam();
    auto dist2 = [&](double t)
    {
        const Xyz q = point(t);
        return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
    };
    double best = dist2(f) <= dist2(l) ? f : l;
    try
    {
        GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p.x, p.y, p.z), m_Impl->curve, f, l);
        if (proj.NbPoints() > 0 && dist2(proj.LowerDistanceParameter()) < dist2(best))
            best = proj.LowerDistanceParameter();
    }
    catch (const Standard_Failure&)
    {
    }
    return best;
}

bool NurbsCurve::segment(double a, double b, NurbsData& out) const
{
    if (!(a < b) || a < firstParam() - 1e-12 || b > lastParam() + 1e-12)
        return false;
    try
    {
        Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(m_Impl->curve->Copy());
        c->Segment(std::max(a, firstParam()), std::min(b, lastParam()), Precision::PConfusion());
        toData(c, out);
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
    return true;
}

void NurbsCurve::bounds(Xyz& min, Xyz& max) const
{
    Bnd_Box box;
    try
    {
        BndLib_Add3dCurve::AddOptimal(GeomAdaptor_Curve(m_Impl->curve), 0.0, box);
    }
    catch (const Standard_Failure&)
    {
        // The control polygon holds the curve.
        for (int i = 1; i <= m_Impl->curve->NbPoles(); ++i)
            box.Add(m_Impl->curve->Pole(i));
    }
    box.SetGap(0.0);
    box.Get(min.x, min.y, min.z, max.x, max.y, max.z);
}

bool interpolate(const std::vector<Xyz>& points, const Xyz& st, const Xyz& et, bool closed,
                 NurbsData& out)
{
    const int n = static_cast<int>(points.size());
    if (n < 2)
        return false;
    Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, n);
    for (int i = 0; i < n; ++i)
    {
        if (!isFinite(points[i]))
            return false;
        pts->SetValue(i + 1, gp_Pnt(points[i].x, points[i].y, points[i].z));
    }
    try
    {
        GeomAPI_Interpolate ip(pts, closed, Precision::Confusion());
        const gp_Vec vs(st.x, st.y, st.z), ve(et.x, et.y, et.z);
        if (!closed && vs.Magnitude() > 0.0 && ve.Magnitude() > 0.0)
            ip.Load(vs, ve);
        ip.Perform();
        if (!ip.IsDone())
            return false;
        Handle(Geom_BSplineCurve) c = ip.Curve();
        if (c->IsPeriodic())
            c->SetNotPeriodic();
        toData(c, out);
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
    return true;
}

double ellipseArcLength(double a, double b, double t0, double t1)
{
    if (!(t1 > t0))
        return 0.0;
    // Quarter turns keep the rule away from the flat spots of a thin ellipse.
    auto speed = [a, b](double t) { return std::hypot(a * std::sin(t), b * std::cos(t)); };
    double s = 0.0;
    const double step = M_PI / 4.0;
    for (double t = t0; t < t1; t += step)
    {
        const double e = std::min(t + step, t1);
        const double whole = gauss8(speed, t, e);
        s += integrate(speed, t, e, whole, 1e-14 * (std::fabs(a) + std::fabs(b)) * (e - t));
    }
    return s;
}

double ellipseParamAtLength(double a, double b, double t0, double len)
{
    if (!(len > 0.0))
        return t0;
    // Whole eighths of a turn first, then Newton within the eighth that holds the end.
    const double step = M_PI / 4.0;
    double run = 0.0, lo = t0;
    for (int k = 0; k < 64; ++k)
    {
        const double piece = ellipseArcLength(a, b, lo, lo + step);
        if (run + piece >= len || !(piece > 0.0))
            break;
        run += piece;
        lo += step;
    }
    const double start = lo, want = len - run;
    double hi = lo + step;
    const double whole = ellipseArcLength(a, b, lo, hi);
    double t = whole > 0.0 ? lo + step * want / whole : lo;
    for (int i = 0; i < 100; ++i)
    {
        const double f = ellipseArcLength(a, b, start, t) - want;
        if (std::fabs(f) <= 1e-13 * (1.0 + len))
            break;
        (f > 0.0 ? hi : lo) = t;
        const double speed = std::hypot(a * std::sin(t), b * std::cos(t));
        double next = speed > 0.0 ? t - f / speed : 0.5 * (lo + hi);
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        t = next;
    }
    return t;
}
} // namespace entgeom
