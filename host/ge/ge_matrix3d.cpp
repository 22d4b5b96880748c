// The parts of the 3-D matrix that are too long to inline.
#include "ge/acge.h"
#include <algorithm>

namespace
{
// Gauss-Jordan elimination with partial pivoting; returns the determinant (0 when singular).
double invert4(const double (&a)[4][4], double (&inv)[4][4])
{
    double m[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            m[r][c] = a[r][c];
            m[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    double det = 1.0;
    for (int c = 0; c < 4; ++c)
    {
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[p][c]))
                p = r;
        if (m[p][c] == 0.0 || !std::isfinite(m[p][c]))
            return 0.0;
        if (p != c)
        {
            for (int k = 0; k < 8; ++k)
                std::swap(m[p][k], m[c][k]);
            det = -det;
        }
        double piv = m[c][c];
        det *= piv;
        for (int k = 0; k < 8; ++k)
            m[c][k] /= piv;
        for (int r = 0; r < 4; ++r)
            if (r != c && m[r][c] != 0.0)
            {
                double f = m[r][c];
                for (int k = 0; k < 8; ++k)
                    m[r][k] -= f * m[c][k];
            }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inv[r][c] = m[r][c + 4];
    return det;
}

AcGeVector3d column(const AcGeMatrix3d& m, int c)
{
    return AcGeVector3d(m.entry[0][c], m.entry[1][c], m.entry[2][c]);
}
} // namespace

double AcGeMatrix3d::det() const
{
    double inv[4][4];
    return invert4(entry, inv);
}

bool AcGeMatrix3d::isSingular(const AcGeTol& tol) const
{
    double e = tol.equalPoint();
    return std::fabs(det()) <= e * e * e;
}

AcGeMatrix3d& AcGeMatrix3d::invert()
{
    double inv[4][4];
    if (invert4(entry, inv) != 0.0)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                entry[r][c] = inv[r][c];
    return *this;
}

bool AcGeMatrix3d::inverse(AcGeMatrix3d& result, double tol) const
{
    double inv[4][4];
    double d = invert4(entry, inv);
    if (!(std::fabs(d) > tol * tol * tol))
        return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.entry[r][c] = inv[r][c];
    return true;
}

bool AcGeMatrix3d::isScaledOrtho(const AcGeTol& tol) const
{
    if (entry[3][0] != 0.0 || entry[3][1] != 0.0 || entry[3][2] != 0.0 || entry[3][3] != 1.0)
        return false;
    AcGeVector3d x = column(*this, 0), y = column(*this, 1), z = column(*this, 2);
    if (x.isZeroLength(tol) || y.isZeroLength(tol) || z.isZeroLength(tol))
        return false;
    return x.isPerpendicularTo(y, tol) && y.isPerpendicularTo(z, tol) &&
           z.isPerpendicularTo(x, tol);
}

bool AcGeMatrix3d::isUniScaledOrtho(const AcGeTol& tol) const
{
    if (!isScaledOrtho(tol))
        return false;
    double lx = column(*this, 0).length(), ly = column(*this, 1).length(),
           lz = column(*this, 2).length();
    double rel = tol.equalVector() * std::max(lx, 1.0);
    return std::fabs(lx - ly) <= rel && std::fabs(lx - lz) <= rel;
}

bool AcGeMatrix3d::isConformal(double& scale, double& angle, bool& isMirror,
                               AcGeVector3d& reflex) const
{
    if (!isUniScaledOrtho())
        return false;
    scale = column(*this, 0).length();
    AcGeMatrix3d r = *this;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.entry[i][j] /= scale;
    isMirror = column(r, 0).crossProduct(column(r, 1)).dotProduct(column(r, 2)) < 0.0;
    double tr = r.entry[0][0] + r.entry[1][1] + r.entry[2][2];
    angle = std::acos(std::max(-1.0, std::min(1.0, (tr - 1.0) * 0.5)));
    reflex = isMirror ? column(r, 2) : AcGeVector3d();
    return true;
}

double AcGeMatrix3d::scale() const
{
    return std::max(column(*this, 0).length(),
                    std::max(column(*this, 1).length(), column(*this, 2).length()));
}

double AcGeMatrix3d::norm() const
{
    double n = 0.0;
    for (int r = 0; r < 4; ++r)
    {
        double s = 0.0;
        for (int c = 0; c < 4; ++c)
            s += std::fabs(entry[r][c]);
        n = std::max(n, s);
    }
    return n;
}

AcGeMatrix3d& AcGeMatrix3d::setToRotation(double angle, const AcGeVector3d& axis,
                                          const AcGePoint3d& center)
{
    setToIdentity();
    AcGeVector3d k = axis.normal();
    if (k.isZeroLength())
        return *this;
    double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    entry[0][0] = t * k.x * k.x + c;
    entry[0][1] = t * k.x * k.y - s * k.z;
    entry[0][2] = t * k.x * k.z + s * k.y;
    entry[1][0] = t * k.x * k.y + s * k.z;
    entry[1][1] = t * k.y * k.y + c;
    entry[1][2] = t * k.y * k.z - s * k.x;
    entry[2][0] = t * k.x * k.z - s * k.y;
    entry[2][1] = t * k.y * k.z + s * k.x;
    entry[2][2] = t * k.z * k.z + c;
    AcGeVector3d moved = (*this) * center.asVector();
    return setTranslation(center.asVector() - moved);
}

AcGeMatrix3d& AcGeMatrix3d::setToScaling(double s, const AcGePoint3d& center)
{
    setToIdentity();
    entry[0][0] = entry[1][1] = entry[2][2] = s;
    return setTranslation(center.asVector() * (1.0 - s));
}

AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePlane& plane)
{
    setToIdentity();
    AcGeVector3d n = plane.normal();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            entry[r][c] -= 2.0 * n[r] * n[c];
    AcGeVector3d o = plane.pointOnPlane().asVector();
    return setTranslation(n * (2.0 * o.dotProduct(n)));
}

AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePoint3d& pnt)
{
    return setToScaling(-1.0, pnt);
}

AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGeLine3d& line)
{
    // Half a turn about the line.
    return setToRotation(AcGe::kPi, line.direction(), line.pointOnLine());
}

AcGeMatrix3d& AcGeMatrix3d::setToProjection(const AcGePlane& plane, const AcGeVector3d& projectDir)
{
    setToIdentity();
    AcGeVector3d n = plane.normal();
    AcGeVector3d d = projectDir.normal();
    double dn = d.dotProduct(n);
    if (d.isZeroLength() || std::fabs(dn) < 1e-12)
        return *this;
    // p' = p - d * ((p - o).n / (d.n))
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            entry[r][c] -= d[r] * n[c] / dn;
    double on = plane.pointOnPlane().asVector().dotProduct(n);
    return setTranslation(d * (on / dn));
}

AcGeMatrix3d& AcGeMatrix3d::setToPlaneToWorld(const AcGeVector3d& normal)
{
    AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        return setToIdentity();
    AcGeVector3d x = n.perpVector();
    return setCoordSystem(AcGePoint3d(), x, n.crossProduct(x), n);
}

AcGeMatrix3d& AcGeMatrix3d::setToPlaneToWorld(const AcGePlane& plane)
{
    AcGePoint3d o;
    AcGeVector3d x, y;
    plane.getCoordSystem(o, x, y);
    return setCoordSystem(o, x, y, plane.normal());
}

AcGeMatrix3d& AcGeMatrix3d::setToWorldToPlane(const AcGeVector3d& normal)
{
    setToPlaneToWorld(normal);
    return invert();
}

AcGeMatrix3d& AcGeMatrix3d::setToWorldToPlane(const AcGePlane& plane)
{
    setToPlaneToWorld(plane);
    return invert();
}

AcGeScale3d& AcGeScale3d::extractScale(const AcGeMatrix3d& m)
{
    AcGeVector3d x = column(m, 0), y = column(m, 1), z = column(m, 2);
    sx = x.length();
    sy = y.length();
    sz = z.length();
    if (x.crossProduct(y).dotProduct(z) < 0.0)
        sx = -sx;
    return *this;
}

AcGeScale3d& AcGeScale3d::removeScale(AcGeMatrix3d& m)
{
    extractScale(m);
    const double f[3] = {sx, sy, sz};
    for (int c = 0; c < 3; ++c)
        if (f[c] != 0.0)
            for (int r = 0; r < 3; ++r)
                m.entry[r][c] /= f[c];
    return *this;
}
