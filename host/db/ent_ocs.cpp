#include "ent_ocs.h"

#include <algorithm>
#include <cmath>

namespace entgeom
{
bool isFinite(double v)
{
    return std::isfinite(v);
}
bool isFinite(const AcGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
bool isFinite(const AcGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ocsAxes(const AcGeVector3d& normal, AcGeVector3d& xAxis, AcGeVector3d& yAxis)
{
    AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        n = AcGeVector3d::kZAxis;
    const double limit = 1.0 / 64.0;
    xAxis = (std::fabs(n.x) < limit && std::fabs(n.y) < limit)
                ? AcGeVector3d::kYAxis.crossProduct(n)
                : AcGeVector3d::kZAxis.crossProduct(n);
    xAxis = xAxis.normal();
    yAxis = n.crossProduct(xAxis).normal();
}

AcGeMatrix3d ocsToWcs(const AcGeVector3d& normal)
{
    AcGeVector3d x, y;
    ocsAxes(normal, x, y);
    AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        n = AcGeVector3d::kZAxis;
    return AcGeMatrix3d().setCoordSystem(AcGePoint3d::kOrigin, x, y, n);
}

static AcGeVector3d column(const AcGeMatrix3d& m, int c)
{
    return AcGeVector3d(m.entry[0][c], m.entry[1][c], m.entry[2][c]);
}

bool isAffine(const AcGeMatrix3d& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.entry[r][c]))
                return false;
    return m.entry[3][0] == 0.0 && m.entry[3][1] == 0.0 && m.entry[3][2] == 0.0 &&
           m.entry[3][3] == 1.0;
}

bool isSimilarity(const AcGeMatrix3d& m, double& scale)
{
    if (!isAffine(m))
        return false;
    const AcGeVector3d x = column(m, 0), y = column(m, 1), z = column(m, 2);
    const double lx = x.length(), ly = y.length(), lz = z.length();
    scale = lx;
    if (!(lx > 0.0))
        return false;
    const double tol = 1e-9 * lx;
    return std::fabs(lx - ly) <= tol && std::fabs(lx - lz) <= tol &&
           std::fabs(x.dotProduct(y)) <= tol * lx && std::fabs(x.dotProduct(z)) <= tol * lx &&
           std::fabs(y.dotProduct(z)) <= tol * lx;
}

bool isMirror(const AcGeMatrix3d& m)
{
    return column(m, 0).crossProduct(column(m, 1)).dotProduct(column(m, 2)) < 0.0;
}

AcGeMatrix3d orthoProjection(const AcGePlane& plane)
{
    const AcGeVector3d n = plane.normal().normal();
    const AcGeVector3d o = plane.pointOnPlane().asVector();
    AcGeMatrix3d m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.entry[r][c] = (r == c ? 1.0 : 0.0) - n[r] * n[c];
    const double d = o.dotProduct(n);
    m.setTranslation(n * d);
    return m;
}

bool principalAxes(const AcGeVector3d& a, const AcGeVector3d& b, AcGeVector3d& u, AcGeVector3d& v,
                   double& shift)
{
    shift = 0.5 * std::atan2(2.0 * a.dotProduct(b), a.lengthSqrd() - b.lengthSqrd());
    auto at = [&](double s)
    {
        u = a * std::cos(s) + b * std::sin(s);
        v = b * std::cos(s) - a * std::sin(s);
    };
    at(shift);
    if (u.length() < v.length())
    {
        shift += M_PI / 2.0;
        at(shift);
    }
    const double lu = u.length(), lv = v.length();
    if (!(lu > 0.0) || !std::isfinite(lu) || !(lv > 1e-12 * lu))
        return false;
    // Make the minor axis exactly perpendicular; rounding leaves a trace.
    const AcGeVector3d un = u / lu;
    v = v - un * v.dotProduct(un);
    return true;
}

void extendConic(AcDbExtents& ext, const AcGePoint3d& c, const AcGeVector3d& a,
                 const AcGeVector3d& b, double t0, double t1)
{
    auto at = [&](double t) { return c + a * std::cos(t) + b * std::sin(t); };
    ext.addPoint(at(t0));
    ext.addPoint(at(t1));
    for (int i = 0; i < 3; ++i)
    {
        // Coordinate i is extreme where a_i sin t = b_i cos t.
        const double base = std::atan2(b[i], a[i]);
        for (int k = -4; k <= 4; ++k)
        {
            const double t = base + k * M_PI;
            if (t > t0 && t < t1)
                ext.addPoint(at(t));
        }
    }
}

bool projection(const AcGePlane& plane, const AcGeVector3d& dir, AcGeMatrix3d& m)
{
    const AcGeVector3d n = plane.normal().normal(), d = dir.normal();
    if (n.isZeroLength() || d.isZeroLength() || !isFinite(plane.pointOnPlane()) || !isFinite(dir))
        return false;
    const double dn = d.dotProduct(n);
    if (std::fabs(dn) <= 1e-12)
        return false;
    // x - d ((x - o)·n) / (d·n)
    m.setToIdentity();
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            m.entry[r][k] -= d[r] * n[k] / dn;
    m.setTranslation(d * (plane.pointOnPlane().asVector().dotProduct(n) / dn));
    return true;
}

AcDb::Planarity fitPlane(const std::vector<AcGePoint3d>& pts, AcGePlane& plane)
{
    if (pts.empty())
        return AcDb::kLinear;
    const AcGePoint3d p0 = pts.front();
    AcGePoint3d p1 = p0;
    for (const AcGePoint3d& p : pts)
        if (p.distanceTo(p0) > p1.distanceTo(p0))
            p1 = p;
    const double size = p1.distanceTo(p0);
    const double tol = pointTol(size);
    AcGeVector3d dir = (p1 - p0).normal();
    AcGePoint3d p2 = p0;
    double far = 0.0;
    for (const AcGePoint3d& p : pts)
    {
        const AcGeVector3d d = p - p0;
        const double off = (d - dir * d.dotProduct(dir)).length();
        if (off > far)
        {
            far = off;
            p2 = p;
        }
    }
    if (size <= tol || far <= tol)
    {
        // A plane that holds the line (and is closest to horizontal).
        AcGeVector3d n = dir.isZeroLength()
                             ? AcGeVector3d::kZAxis
                             : dir.crossProduct(AcGeVector3d::kZAxis.crossProduct(dir)).normal();
        if (n.isZeroLength())
            n = dir.perpVector();
        if (n.z < 0.0)
            n = -n;
        plane = AcGePlane(p0, n);
        return AcDb::kLinear;
    }
    AcGeVector3d n = (p1 - p0).crossProduct(p2 - p0).normal();
    plane = AcGePlane(p0, n);
    for (const AcGePoint3d& p : pts)
        if (std::fabs((p - p0).dotProduct(n)) > tol)
            return AcDb::kNonPlanar;
    return AcDb::kPlanar;
}

double normAngle(double a)
{
    if (!std::isfinite(a))
        return a;
    a = std::fmod(a, 2.0 * M_PI);
    if (a < 0.0)
        a += 2.0 * M_PI;
    return a >= 2.0 * M_PI ? 0.0 : a;
}

double pointTol(double size)
{
    return std::max(AcGeContext::gTol.equalPoint(), 1e-9 * std::fabs(size));
}

Acad::ErrorStatus splitBreaks(const AcGeDoubleArray& params, double start, double end, double tol,
                              std::vector<double>& breaks)
{
    breaks.clear();
    for (int i = 0; i < params.length(); ++i)
    {
        const double t = params[i];
        if (!std::isfinite(t))
            return Acad::eInvalidInput;
        if (t > start + tol && t < end - tol)
            breaks.push_back(t);
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(
        std::unique(breaks.begin(), breaks.end(), [&](double a, double b) { return b - a <= tol; }),
        breaks.end());
    return breaks.empty() ? Acad::eInvalidInput : Acad::eOk;
}

void deleteAll(AcDbVoidPtrArray& entities, int from)
{
    for (int i = entities.length() - 1; i >= from; --i)
    {
        delete static_cast<AcDbEntity*>(entities[i]);
        entities.removeAt(i);
    }
}
} // namespace entgeom
