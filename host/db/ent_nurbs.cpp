#include "ent_nurbs.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom_BSplineCurve.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>

namespace entgeom
{
struct NurbsCurve::Impl
{
    Handle(Geom_BSplineCurve) curve;
    // The whole length, measured once: division asks for it again and again.
    std::once_flag lengthOnce;
    double totalLength = 0.0;
};

NurbsCurve::NurbsCurve() : m_Impl(new Impl) {}
NurbsCurve::~NurbsCurve() = default;

static bool isFinite(const Xyz& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

static void toData(const Handle(Geom_BSplineCurve)& c, NurbsData& out)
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

double NurbsCurve::firstParam() const { return m_Impl->curve->FirstParameter(); }
double NurbsCurve::lastParam() const { return m_Impl->curve->LastParameter(); }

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
    GeomAdaptor_Curve a(m_Impl->curve);
    return GCPnts_AbscissaPoint::Length(a, t0, t1, 1e-10);
}

bool NurbsCurve::paramAtLength(double t0, double len, double& t) const
{
    double total = 0.0;
    if (t0 == firstParam())
    {
        std::call_once(m_Impl->lengthOnce, [&] { m_Impl->totalLength = length(firstParam(), lastParam()); });
        total = m_Impl->totalLength;
    }
    else
        total = length(t0, lastParam());
    if (len < 0.0 || len > total * (1.0 + 1e-12) + 1e-12)
        return false;
    if (len >= total)
    {
        t = lastParam();
        return true;
    }
    GeomAdaptor_Curve a(m_Impl->curve);
    GCPnts_AbscissaPoint ap(1e-10, a, len, t0);
    if (!ap.IsDone())
        return false;
    t = ap.Parameter();
    return true;
}

double NurbsCurve::closestParam(const Xyz& p) const
{
    const double f = firstParam(), l = lastParam();
    auto dist2 = [&](double t) {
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

// Gauss-Legendre rule of 8 points on [t0, t1] of the ellipse's speed.
static double gauss(double a, double b, double t0, double t1)
{
    static const double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                0.9602898564975363};
    static const double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                0.1012285362903763};
    const double h = 0.5 * (t1 - t0), m = 0.5 * (t1 + t0);
    double s = 0.0;
    for (int i = 0; i < 4; ++i)
        for (double sgn : {-1.0, 1.0})
        {
            const double t = m + sgn * h * x[i];
            s += w[i] * std::hypot(a * std::sin(t), b * std::cos(t));
        }
    return s * h;
}

static double adaptive(double a, double b, double t0, double t1, double whole, int depth)
{
    const double mid = 0.5 * (t0 + t1);
    const double l = gauss(a, b, t0, mid), r = gauss(a, b, mid, t1);
    if (depth > 30 || std::fabs(l + r - whole) <= 1e-14 * (std::fabs(a) + std::fabs(b)) * (t1 - t0) + 1e-300)
        return l + r;
    return adaptive(a, b, t0, mid, l, depth + 1) + adaptive(a, b, mid, t1, r, depth + 1);
}

double ellipseArcLength(double a, double b, double t0, double t1)
{
    if (!(t1 > t0))
        return 0.0;
    // Quarter turns keep the rule away from the flat spots of a thin ellipse.
    double s = 0.0;
    const double step = M_PI / 4.0;
    for (double t = t0; t < t1; t += step)
    {
        const double e = std::min(t + step, t1);
        s += adaptive(a, b, t, e, gauss(a, b, t, e), 0);
    }
    return s;
}

double ellipseParamAtLength(double a, double b, double t0, double len)
{
    if (len <= 0.0)
        return t0;
    // Newton on the arc length from a guess of the mean speed, kept inside a bracket.
    double lo = t0, hi = t0 + 2.0 * M_PI * (1.0 + std::floor(len / std::max(1e-300, ellipseArcLength(a, b, 0.0, 2.0 * M_PI))));
    double t = t0 + len / std::max(1e-300, 0.5 * (std::fabs(a) + std::fabs(b)));
    if (!(t > lo && t < hi))
        t = 0.5 * (lo + hi);
    for (int i = 0; i < 100; ++i)
    {
        const double f = ellipseArcLength(a, b, t0, t) - len;
        if (std::fabs(f) <= 1e-13 * (1.0 + len))
            break;
        if (f > 0.0)
            hi = t;
        else
            lo = t;
        const double speed = std::hypot(a * std::sin(t), b * std::cos(t));
        double next = speed > 0.0 ? t - f / speed : 0.5 * (lo + hi);
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        t = next;
    }
    return t;
}
} // namespace entgeom
