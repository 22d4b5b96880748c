#include "ent_bulge.h"

#include <algorithm>
#include <cmath>

namespace entgeom
{
bool BulgeSeg::isArc() const
{
    return bulge != 0.0 && chord() > 0.0 && std::isfinite(bulge);
}

double BulgeSeg::chord() const
{
    return std::hypot(x1 - x0, y1 - y0);
}

double BulgeSeg::angle() const
{
    return 4.0 * std::atan(bulge);
}

void BulgeSeg::circle(double& cx, double& cy, double& r) const
{
    const double c = chord();
    const double mx = 0.5 * (x0 + x1), my = 0.5 * (y0 + y1);
    // Left normal of the chord; the centre lies on it at c(1 - b²)/(4b) from the middle.
    const double nx = -(y1 - y0) / c, ny = (x1 - x0) / c;
    const double h = c * (1.0 - bulge * bulge) / (4.0 * bulge);
    cx = mx + nx * h;
    cy = my + ny * h;
    r = c * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
}

double BulgeSeg::length() const
{
    if (!isArc())
        return chord();
    double cx, cy, r;
    circle(cx, cy, r);
    return r * std::fabs(angle());
}

void BulgeSeg::pointAt(double f, double& x, double& y) const
{
    if (!isArc())
    {
        x = x0 + (x1 - x0) * f;
        y = y0 + (y1 - y0) * f;
        return;
    }
    if (f == 1.0)
    {
        x = x1;
        y = y1;
        return;
    }
    double cx, cy, r;
    circle(cx, cy, r);
    const double a = std::atan2(y0 - cy, x0 - cx) + f * angle();
    x = cx + r * std::cos(a);
    y = cy + r * std::sin(a);
}

void BulgeSeg::derivAt(double f, double& dx, double& dy, double& ddx, double& ddy) const
{
    if (!isArc())
    {
        dx = x1 - x0;
        dy = y1 - y0;
        ddx = ddy = 0.0;
        return;
    }
    double cx, cy, r;
    circle(cx, cy, r);
    const double th = angle();
    const double a = std::atan2(y0 - cy, x0 - cx) + f * th;
    dx = -r * th * std::sin(a);
    dy = r * th * std::cos(a);
    ddx = -r * th * th * std::cos(a);
    ddy = -r * th * th * std::sin(a);
}

double BulgeSeg::closestFraction(double px, double py, double& dist2) const
{
    auto d2 = [&](double f)
    {
        double x, y;
        pointAt(f, x, y);
        return (x - px) * (x - px) + (y - py) * (y - py);
    };
    double best = 0.0;
    if (!isArc())
    {
        const double lx = x1 - x0, ly = y1 - y0, l2 = lx * lx + ly * ly;
        best = l2 > 0.0 ? std::clamp(((px - x0) * lx + (py - y0) * ly) / l2, 0.0, 1.0) : 0.0;
        dist2 = d2(best);
        return best;
    }
    double cx, cy, r;
    circle(cx, cy, r);
    const double th = angle();
    const double a0 = std::atan2(y0 - cy, x0 - cx);
    double rel = std::atan2(py - cy, px - cx) - a0;
    // Bring the direction into the sweep's sense, 0..2π.
    if (th < 0.0)
        rel = -rel;
    rel = std::fmod(rel, 2.0 * M_PI);
    if (rel < 0.0)
        rel += 2.0 * M_PI;
    const double sweep = std::fabs(th);
    double f = rel <= sweep ? rel / sweep : -1.0;
    dist2 = d2(0.0);
    best = 0.0;
    const double e = d2(1.0);
    if (e < dist2)
    {
        dist2 = e;
        best = 1.0;
    }
    if (f >= 0.0)
    {
        const double m = d2(f);
        if (m < dist2)
        {
            dist2 = m;
            best = f;
        }
    }
    return best;
}

double BulgeSeg::signedArea() const
{
    double a = 0.5 * (x0 * y1 - x1 * y0);
    if (isArc())
    {
        double cx, cy, r;
        circle(cx, cy, r);
        const double th = std::fabs(angle());
        a += (bulge > 0.0 ? 0.5 : -0.5) * r * r * (th - std::sin(th));
    }
    return a;
}

void BulgeSeg::extend(double& minx, double& miny, double& maxx, double& maxy) const
{
    auto add = [&](double x, double y)
    {
        minx = std::min(minx, x);
        miny = std::min(miny, y);
        maxx = std::max(maxx, x);
        maxy = std::max(maxy, y);
    };
    add(x0, y0);
    add(x1, y1);
    if (!isArc())
        return;
    double cx, cy, r;
    circle(cx, cy, r);
    const double th = angle();
    const double a0 = std::atan2(y0 - cy, x0 - cx);
    for (int k = 0; k < 4; ++k)
    {
        double rel = k * M_PI / 2.0 - a0;
        if (th < 0.0)
            rel = -rel;
        rel = std::fmod(rel, 2.0 * M_PI);
        if (rel < 0.0)
            rel += 2.0 * M_PI;
        if (rel <= std::fabs(th))
            add(cx + r * std::cos(k * M_PI / 2.0), cy + r * std::sin(k * M_PI / 2.0));
    }
}
} // namespace entgeom
