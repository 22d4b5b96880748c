#include "db/ent_conic.h"

#include <cmath>

#include "db/ent_ellipse.h"
#include "db/ent_nurbs.h"
#include "db/ent_ocs.h"

namespace entgeom
{
bool Conic::valid() const
{
    return isFinite(c) && isFinite(a) && isFinite(b) && isFinite(t0) && isFinite(t1) &&
           a.length() > 0.0 && b.length() > 0.0 && t1 >= t0;
}

double Conic::size() const
{
    return c.asVector().length() + a.length();
}

bool Conic::isCircle() const
{
    return std::fabs(a.length() - b.length()) <= 1e-14 * a.length();
}

AcGePoint3d Conic::point(double t) const
{
    return c + a * std::cos(t) + b * std::sin(t);
}
AcGeVector3d Conic::d1(double t) const
{
    return b * std::cos(t) - a * std::sin(t);
}
AcGeVector3d Conic::d2(double t) const
{
    return -(a * std::cos(t) + b * std::sin(t));
}

double Conic::dist(double t) const
{
    if (isCircle())
        return a.length() * (t - t0);
    return ellipseArcLength(a.length(), b.length(), t0, t);
}

double Conic::paramAtDist(double d) const
{
    if (isCircle())
        return t0 + d / a.length();
    return ellipseParamAtLength(a.length(), b.length(), t0, d);
}

bool Conic::inRange(double t) const
{
    return t >= t0 && t <= t1;
}

double Conic::closest(const AcGePoint3d& p) const
{
    // The parameter of p's direction seen from the centre (exact for a circle),
    // then Newton on (P(t) - p)·P'(t) for an ellipse, among the ends of the range.
    const AcGeVector3d d = p - c;
    const double la = a.length(), lb = b.length();
    double guess = std::atan2(d.dotProduct(b) / lb * la, d.dotProduct(a) / la * lb);
    auto d2of = [&](double t) { return point(t).distanceTo(p); };
    double best = t0, bestD = d2of(t0);
    if (d2of(t1) < bestD)
    {
        best = t1;
        bestD = d2of(t1);
    }
    std::vector<double> seeds = {guess};
    if (!isCircle())
        for (int k = 0; k < 16; ++k)
            seeds.push_back(t0 + (t1 - t0) * k / 16.0);
    for (double t : seeds)
    {
        if (!isCircle())
            for (int i = 0; i < 30; ++i)
            {
                const AcGeVector3d r = point(t) - p, v = d1(t), w = d2(t);
                const double f = r.dotProduct(v), df = v.dotProduct(v) + r.dotProduct(w);
                if (!(std::fabs(df) > 0.0))
                    break;
                const double step = f / df;
                t -= step;
                if (std::fabs(step) < 1e-15)
                    break;
            }
        // Into the range: the same angle a whole turn away may lie inside.
        const double k = std::ceil((t0 - t) / (2.0 * M_PI));
        t += k * 2.0 * M_PI;
        if (t <= t1 && d2of(t) < bestD)
        {
            best = t;
            bestD = d2of(t);
        }
    }
    return best;
}

bool Conic::paramOf(const AcGePoint3d& p, double& t) const
{
    if (!valid() || !isFinite(p))
        return false;
    const double s = closest(p);
    if (point(s).distanceTo(p) > pointTol(size() + p.asVector().length()))
        return false;
    t = s;
    return true;
}

void Conic::extents(AcDbExtents& ext) const
{
    extendConic(ext, c, a, b, t0, t1);
}

AcDbEllipse* mapConic(const Conic& conic, const AcGeMatrix3d& xform, const AcDbEntity* props)
{
    if (!conic.valid() || !isAffine(xform))
        return nullptr;
    const AcGePoint3d c = xform * conic.c;
    const AcGeVector3d a = xform * conic.a, b = xform * conic.b;
    AcGeVector3d u, v;
    double shift = 0.0;
    if (!principalAxes(a, b, u, v, shift))
        return nullptr;
    const AcGeVector3d n = u.crossProduct(v).normal();
    if (n.isZeroLength())
        return nullptr;
    AcDbEllipse* e = new AcDbEllipse();
    double start = conic.t0 - shift, end = conic.t1 - shift;
    if (end - start >= 2.0 * M_PI - 1e-14)
    {
        start = 0.0;
        end = 2.0 * M_PI;
    }
    if (e->set(c, n, u, v.length() / u.length()) != Acad::eOk ||
        e->setParams(start, end) != Acad::eOk)
    {
        delete e;
        return nullptr;
    }
    if (props != nullptr)
        e->setPropertiesFrom(props);
    return e;
}
} // namespace entgeom
