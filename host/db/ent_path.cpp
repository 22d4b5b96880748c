#include "db/ent_path.h"

#include <cmath>

#include "db/ent_arc.h"
#include "db/ent_line.h"
#include "db/ent_ocs.h"

namespace entgeom
{
bool PlanarPath::valid() const
{
    if (!isFinite(normal) || normal.isZeroLength() || !isFinite(elevation) || verts.empty())
        return false;
    for (const PathVertex& v : verts)
        if (!isFinite(v.x) || !isFinite(v.y) || !isFinite(v.bulge))
            return false;
    return true;
}

int PlanarPath::numSegs() const
{
    const int n = static_cast<int>(verts.size());
    return n < 2 ? 0 : (closed ? n : n - 1);
}

BulgeSeg PlanarPath::seg(int i) const
{
    const PathVertex& a = verts[i];
    const PathVertex& b = verts[(i + 1) % verts.size()];
    BulgeSeg s;
    s.x0 = a.x;
    s.y0 = a.y;
    s.x1 = b.x;
    s.y1 = b.y;
    s.bulge = a.bulge;
    return s;
}

AcGePoint3d PlanarPath::toWcs(double x, double y) const
{
    return ocsToWcs(normal) * AcGePoint3d(x, y, elevation);
}

AcGePoint3d PlanarPath::toOcs(const AcGePoint3d& p) const
{
    AcGeVector3d ax, ay;
    ocsAxes(normal, ax, ay);
    const AcGeVector3d v = p.asVector();
    return AcGePoint3d(v.dotProduct(ax), v.dotProduct(ay), v.dotProduct(normal.normal()));
}

// Segment index and fraction of a parameter; false outside [0, end].
static bool split(const PlanarPath& path, double t, int& i, double& f)
{
    const int n = path.numSegs();
    if (!std::isfinite(t) || t < -1e-12 || t > n + 1e-12)
        return false;
    if (n == 0)
    {
        i = -1;
        f = 0.0;
        return true;
    }
    t = std::min(std::max(t, 0.0), static_cast<double>(n));
    i = std::min(static_cast<int>(std::floor(t)), n - 1);
    f = t - i;
    return true;
}

bool PlanarPath::point(double t, AcGePoint3d& p) const
{
    int i;
    double f;
    if (!valid() || !split(*this, t, i, f))
        return false;
    if (i < 0)
    {
        p = toWcs(verts[0].x, verts[0].y);
        return true;
    }
    double x, y;
    seg(i).pointAt(f, x, y);
    p = toWcs(x, y);
    return true;
}

bool PlanarPath::derivs(double t, AcGeVector3d& d1, AcGeVector3d& d2) const
{
    int i;
    double f;
    if (!valid() || !split(*this, t, i, f) || i < 0)
        return false;
    double dx, dy, ddx, ddy;
    seg(i).derivAt(f, dx, dy, ddx, ddy);
    const AcGeMatrix3d m = ocsToWcs(normal);
    d1 = m * AcGeVector3d(dx, dy, 0.0);
    d2 = m * AcGeVector3d(ddx, ddy, 0.0);
    return true;
}

double PlanarPath::dist(double t) const
{
    int i;
    double f;
    if (!split(*this, t, i, f) || i < 0)
        return 0.0;
    double d = 0.0;
    for (int k = 0; k < i; ++k)
        d += seg(k).length();
    return d + f * seg(i).length();
}

bool PlanarPath::paramAtDist(double d, double& t) const
{
    const double total = length();
    if (!valid() || !std::isfinite(d) || d < -pointTol(total) || d > total + pointTol(total))
        return false;
    double run = 0.0;
    const int n = numSegs();
    for (int k = 0; k < n; ++k)
    {
        const double l = seg(k).length();
        if (d <= run + l && l > 0.0)
        {
            t = k + std::min(std::max((d - run) / l, 0.0), 1.0);
            return true;
        }
        run += l;
    }
    t = n;
    return true;
}

double PlanarPath::closest(const AcGePoint3d& p, double& dist2) const
{
    const AcGePoint3d q = toOcs(p);
    const double dz = q.z - elevation;
    double best = 0.0;
    dist2 = HUGE_VAL;
    const int n = numSegs();
    if (n == 0)
        dist2 = (verts[0].x - q.x) * (verts[0].x - q.x) + (verts[0].y - q.y) * (verts[0].y - q.y);
    for (int k = 0; k < n; ++k)
    {
        double d2 = 0.0;
        const double f = seg(k).closestFraction(q.x, q.y, d2);
        if (d2 < dist2)
        {
            dist2 = d2;
            best = k + f;
        }
    }
    dist2 += dz * dz;
    return best;
}

bool PlanarPath::paramOf(const AcGePoint3d& p, double& t) const
{
    if (!valid() || !isFinite(p))
        return false;
    double d2 = 0.0;
    const double s = closest(p, d2);
    AcDbExtents box;
    extents(box);
    const double size = (box.maxPoint() - box.minPoint()).length() + p.asVector().length();
    if (std::sqrt(d2) > pointTol(size))
        return false;
    t = s;
    return true;
}

void PlanarPath::extents(AcDbExtents& ext) const
{
    for (const PathVertex& v : verts)
        ext.addPoint(toWcs(v.x, v.y));
    // Arcs reach beyond their ends: their extremes in world terms.
    AcGeVector3d ax, ay;
    ocsAxes(normal, ax, ay);
    for (int k = 0; k < numSegs(); ++k)
    {
        const BulgeSeg s = seg(k);
        if (!s.isArc())
            continue;
        double cx, cy, r;
        s.circle(cx, cy, r);
        const double a0 = std::atan2(s.y0 - cy, s.x0 - cx), th = s.angle();
        extendConic(ext, toWcs(cx, cy), ax * r, ay * r, std::min(a0, a0 + th),
                    std::max(a0, a0 + th));
    }
}

double PlanarPath::signedArea() const
{
    double a = 0.0;
    const int n = static_cast<int>(verts.size());
    for (int k = 0; k < n && n > 1; ++k)
    {
        BulgeSeg s = seg(k);
        // The closing chord of an open chain is straight.
        if (!closed && k == n - 1)
            s.bulge = 0.0;
        a += s.signedArea();
    }
    return a;
}

void PlanarPath::explode(AcDbVoidPtrArray& out, const AcDbEntity* props) const
{
    const AcGeVector3d n = normal.normal();
    for (int k = 0; k < numSegs(); ++k)
    {
        const BulgeSeg s = seg(k);
        if (s.chord() <= 0.0)
            continue;
        AcDbCurve* c = nullptr;
        if (!s.isArc())
            c = new AcDbLine(toWcs(s.x0, s.y0), toWcs(s.x1, s.y1));
        else
        {
            double cx, cy, r;
            s.circle(cx, cy, r);
            double a0 = std::atan2(s.y0 - cy, s.x0 - cx), a1 = std::atan2(s.y1 - cy, s.x1 - cx);
            // Arcs run counter-clockwise: a clockwise segment is the arc from its end.
            if (s.bulge < 0.0)
                std::swap(a0, a1);
            c = new AcDbArc(toWcs(cx, cy), n, r, a0, a1);
        }
        if (props != nullptr)
            c->setPropertiesFrom(props);
        out.append(c);
    }
}

PlanarPath PlanarPath::piece(double a, double b) const
{
    PlanarPath p;
    p.closed = false;
    p.elevation = elevation;
    p.normal = normal;
    int ia, ib;
    double fa, fb;
    split(*this, a, ia, fa);
    split(*this, b, ib, fb);
    if (fb == 0.0 && ib > ia)
    {
        --ib;
        fb = 1.0;
    }
    auto widthAt = [&](int k, double f)
    {
        const PathVertex& v = verts[k];
        return v.startWidth + (v.endWidth - v.startWidth) * f;
    };
    for (int k = ia; k <= ib; ++k)
    {
        const BulgeSeg s = seg(k);
        const double f0 = k == ia ? fa : 0.0, f1 = k == ib ? fb : 1.0;
        PathVertex v;
        s.pointAt(f0, v.x, v.y);
        v.bulge = s.isArc() ? std::tan(s.angle() * (f1 - f0) / 4.0) : 0.0;
        v.startWidth = widthAt(k, f0);
        v.endWidth = widthAt(k, f1);
        p.verts.push_back(v);
    }
    PathVertex last;
    seg(ib).pointAt(fb, last.x, last.y);
    p.verts.push_back(last);
    return p;
}

Acad::ErrorStatus PlanarPath::transform(const AcGeMatrix3d& m)
{
    double scale = 0.0;
    if (!isAffine(m))
        return Acad::eInvalidInput;
    if (!isSimilarity(m, scale))
        return Acad::eCannotScaleNonUniformly;
    const AcGeVector3d n = (m * normal).normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    // Each vertex goes out of the old system and into the new one; both
    // systems are worked out once, and every vertex is changed in place.
    const AcGeMatrix3d oldToWcs = ocsToWcs(normal);
    AcGeVector3d xAxis, yAxis;
    ocsAxes(n, xAxis, yAxis);
    const AcGeVector3d zAxis = n.normal();
    const double oldElevation = elevation;
    const bool flip = isMirror(m);
    for (size_t k = 0; k < verts.size(); ++k)
    {
        PathVertex& v = verts[k];
        const AcGeVector3d w = (m * (oldToWcs * AcGePoint3d(v.x, v.y, oldElevation))).asVector();
        v.x = w.dotProduct(xAxis);
        v.y = w.dotProduct(yAxis);
        if (k == 0)
            elevation = w.dotProduct(zAxis);
        if (flip)
            v.bulge = -v.bulge;
        v.startWidth *= scale;
        v.endWidth *= scale;
    }
    normal = n;
    return Acad::eOk;
}

bool PlanarPath::toNurbs(NurbsData& out) const
{
    if (!valid() || numSegs() == 0)
        return false;
    out = NurbsData();
    out.degree = 2;
    auto add = [&](const AcGePoint3d& p, double w)
    {
        out.poles.push_back({p.x, p.y, p.z});
        out.weights.push_back(w);
    };
    const AcGePoint3d first = toWcs(verts[0].x, verts[0].y);
    add(first, 1.0);
    int pieces = 0;
    for (int k = 0; k < numSegs(); ++k)
    {
        const BulgeSeg s = seg(k);
        if (!s.isArc())
        {
            add(toWcs(0.5 * (s.x0 + s.x1), 0.5 * (s.y0 + s.y1)), 1.0);
            add(toWcs(s.x1, s.y1), 1.0);
            ++pieces;
            continue;
        }
        // Rational quadratic pieces of at most a quarter turn each.
        double cx, cy, r;
        s.circle(cx, cy, r);
        const double th = s.angle();
        const int m = static_cast<int>(std::ceil(std::fabs(th) / (M_PI / 2.0) - 1e-12));
        const double phi = th / m, a0 = std::atan2(s.y0 - cy, s.x0 - cx);
        for (int j = 0; j < m; ++j)
        {
            const double am = a0 + (j + 0.5) * phi, ae = a0 + (j + 1) * phi;
            const double rm = r / std::cos(phi / 2.0);
            add(toWcs(cx + rm * std::cos(am), cy + rm * std::sin(am)), std::cos(phi / 2.0));
            if (j + 1 == m)
                add(toWcs(s.x1, s.y1), 1.0);
            else
                add(toWcs(cx + r * std::cos(ae), cy + r * std::sin(ae)), 1.0);
            ++pieces;
        }
    }
    out.knots = {0.0, 0.0, 0.0};
    for (int k = 1; k < pieces; ++k)
    {
        out.knots.push_back(k);
        out.knots.push_back(k);
    }
    out.knots.insert(out.knots.end(), {double(pieces), double(pieces), double(pieces)});
    return true;
}
} // namespace entgeom
