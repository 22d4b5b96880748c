// Points, vectors, matrices and scale factors of space. Header-only: these are the hot types.
#pragma once
#include "ge_2d.h"

class AcGeMatrix3d;
class AcGePlanarEnt;
class AcGePlane;
class AcGeLine3d;

class AcGeVector3d
{
public:
    constexpr AcGeVector3d() : x(0.0), y(0.0), z(0.0) {}
    constexpr AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    // The vector in the plane's coordinate system lifted into space.
    AcGeVector3d(const AcGePlanarEnt& plane, const AcGeVector2d& v);

    static const AcGeVector3d kIdentity;
    static const AcGeVector3d kXAxis;
    static const AcGeVector3d kYAxis;
    static const AcGeVector3d kZAxis;

    AcGeVector3d& set(double xx, double yy, double zz)
    {
        x = xx;
        y = yy;
        z = zz;
        return *this;
    }
    double operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : z; }
    double& operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : z; }

    AcGeVector3d operator+(const AcGeVector3d& v) const
    {
        return AcGeVector3d(x + v.x, y + v.y, z + v.z);
    }
    AcGeVector3d operator-(const AcGeVector3d& v) const
    {
        return AcGeVector3d(x - v.x, y - v.y, z - v.z);
    }
    AcGeVector3d operator-() const { return AcGeVector3d(-x, -y, -z); }
    AcGeVector3d operator*(double s) const { return AcGeVector3d(x * s, y * s, z * s); }
    AcGeVector3d operator/(double s) const { return AcGeVector3d(x / s, y / s, z / s); }
    AcGeVector3d& operator+=(const AcGeVector3d& v) { return set(x + v.x, y + v.y, z + v.z); }
    AcGeVector3d& operator-=(const AcGeVector3d& v) { return set(x - v.x, y - v.y, z - v.z); }
    AcGeVector3d& operator*=(double s) { return set(x * s, y * s, z * s); }
    AcGeVector3d& operator/=(double s) { return set(x / s, y / s, z / s); }
    AcGeVector3d& setToSum(const AcGeVector3d& a, const AcGeVector3d& b) { return *this = a + b; }
    AcGeVector3d& setToProduct(const AcGeVector3d& v, double s) { return *this = v * s; }
    inline AcGeVector3d& setToProduct(const AcGeMatrix3d& m, const AcGeVector3d& v);
    inline AcGeVector3d& transformBy(const AcGeMatrix3d& m);
    AcGeVector3d& negate() { return set(-x, -y, -z); }

    double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    AcGeVector3d crossProduct(const AcGeVector3d& v) const
    {
        return AcGeVector3d(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double lengthSqrd() const { return x * x + y * y + z * z; }
    // Unsigned angle between the two directions, in [0, pi].
    double angleTo(const AcGeVector3d& v) const
    {
        return std::atan2(crossProduct(v).length(), dotProduct(v));
    }
    // Angle from this vector to v, counter-clockwise seen against refVec (right-handed about
    // refVec), in [0, 2*pi). The vectors are taken as projected onto the plane normal to refVec.
    double angleTo(const AcGeVector3d& v, const AcGeVector3d& refVec) const
    {
        AcGeVector3d n = refVec.normal();
        if (n.isZeroLength())
            return angleTo(v);
        AcGeVector3d a = *this - n * dotProduct(n);
        AcGeVector3d b = v - n * v.dotProduct(n);
        double ang = std::atan2(a.crossProduct(b).dotProduct(n), a.dotProduct(b));
        if (ang < 0.0)
            ang += AcGe::kTwoPi;
        return ang >= AcGe::kTwoPi ? 0.0 : ang;
    }
    // Some vector perpendicular to this one (the arbitrary axis rule of the host's object
    // coordinate systems, so that a +Z vector gives +X).
    AcGeVector3d perpVector() const
    {
        AcGeVector3d n = normal();
        if (n.isZeroLength())
            return AcGeVector3d();
        const double limit = 1.0 / 64.0;
        AcGeVector3d ax = (std::fabs(n.x) < limit && std::fabs(n.y) < limit)
                              ? AcGeVector3d(0, 1, 0).crossProduct(n)
                              : AcGeVector3d(0, 0, 1).crossProduct(n);
        return ax.normal();
    }
    AcGeVector3d& rotateBy(double angle, const AcGeVector3d& axis)
    {
        AcGeVector3d k = axis.normal();
        double c = std::cos(angle), s = std::sin(angle);
        return *this = *this * c + k.crossProduct(*this) * s + k * (k.dotProduct(*this) * (1 - c));
    }
    // Reflection in the plane through the origin with the given normal.
    AcGeVector3d& mirror(const AcGeVector3d& normalToPlane)
    {
        AcGeVector3d n = normalToPlane.normal();
        return *this = *this - n * (2.0 * dotProduct(n));
    }
    AcGeVector3d orthoProject(const AcGeVector3d& planeNormal) const
    {
        AcGeVector3d n = planeNormal.normal();
        return *this - n * dotProduct(n);
    }
    AcGeVector2d convert2d() const { return AcGeVector2d(x, y); }
    // Coordinates in the plane's system of the vector projected onto the plane.
    AcGeVector2d convert2d(const AcGePlanarEnt& plane) const;
    unsigned int largestElement() const
    {
        double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
        return ax >= ay ? (ax >= az ? 0 : 2) : (ay >= az ? 1 : 2);
    }

    AcGeVector3d normal(const AcGeTol& tol = AcGeContext::gTol) const
    {
        double len = length();
        if (!(len > tol.equalVector()) || !std::isfinite(len))
            return AcGeVector3d();
        return AcGeVector3d(x / len, y / len, z / len);
    }
    AcGeVector3d& normalize(const AcGeTol& tol = AcGeContext::gTol) { return *this = normal(tol); }
    bool isUnitLength(const AcGeTol& tol = AcGeContext::gTol) const
    {
        return std::fabs(length() - 1.0) <= tol.equalVector();
    }
    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const
    {
        return length() <= tol.equalVector();
    }
    bool isEqualTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return (*this - v).length() <= tol.equalVector();
    }
    bool isParallelTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const
    {
        AcGeVector3d a = normal(tol), b = v.normal(tol);
        if (a.isZeroLength(tol) || b.isZeroLength(tol))
            return false;
        return (a - b).length() <= tol.equalVector() || (a + b).length() <= tol.equalVector();
    }
    // Same direction: the unit vectors differ by at most the vector tolerance.
    bool isCodirectionalTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const
    {
        AcGeVector3d a = normal(tol), b = v.normal(tol);
        if (a.isZeroLength(tol) || b.isZeroLength(tol))
            return false;
        return (a - b).length() <= tol.equalVector();
    }
    bool isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const
    {
        AcGeVector3d a = normal(tol), b = v.normal(tol);
        if (a.isZeroLength(tol) || b.isZeroLength(tol))
            return false;
        return std::fabs(a.dotProduct(b)) <= tol.equalVector();
    }
    bool operator==(const AcGeVector3d& v) const { return isEqualTo(v); }
    bool operator!=(const AcGeVector3d& v) const { return !isEqualTo(v); }

    double x, y, z;
};

inline AcGeVector3d operator*(double s, const AcGeVector3d& v)
{
    return v * s;
}

class AcGePoint3d
{
public:
    constexpr AcGePoint3d() : x(0.0), y(0.0), z(0.0) {}
    constexpr AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    // The point of the plane with the given plane coordinates.
    AcGePoint3d(const AcGePlanarEnt& plane, const AcGePoint2d& pnt);

    static const AcGePoint3d kOrigin;

    AcGePoint3d& set(double xx, double yy, double zz)
    {
        x = xx;
        y = yy;
        z = zz;
        return *this;
    }
    double operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : z; }
    double& operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : z; }

    AcGePoint3d operator+(const AcGeVector3d& v) const
    {
        return AcGePoint3d(x + v.x, y + v.y, z + v.z);
    }
    AcGePoint3d operator-(const AcGeVector3d& v) const
    {
        return AcGePoint3d(x - v.x, y - v.y, z - v.z);
    }
    AcGeVector3d operator-(const AcGePoint3d& p) const
    {
        return AcGeVector3d(x - p.x, y - p.y, z - p.z);
    }
    AcGePoint3d& operator+=(const AcGeVector3d& v) { return set(x + v.x, y + v.y, z + v.z); }
    AcGePoint3d& operator-=(const AcGeVector3d& v) { return set(x - v.x, y - v.y, z - v.z); }
    AcGePoint3d operator*(double s) const { return AcGePoint3d(x * s, y * s, z * s); }
    AcGePoint3d operator/(double s) const { return AcGePoint3d(x / s, y / s, z / s); }
    AcGePoint3d& setToSum(const AcGePoint3d& p, const AcGeVector3d& v) { return *this = p + v; }
    inline AcGePoint3d& setToProduct(const AcGeMatrix3d& m, const AcGePoint3d& p);
    inline AcGePoint3d& transformBy(const AcGeMatrix3d& m);
    AcGePoint3d& rotateBy(double angle, const AcGeVector3d& vec,
                          const AcGePoint3d& wrtPoint = AcGePoint3d())
    {
        AcGeVector3d v = (*this - wrtPoint).rotateBy(angle, vec);
        return *this = wrtPoint + v;
    }
    AcGePoint3d& scaleBy(double factor, const AcGePoint3d& wrtPoint = AcGePoint3d())
    {
        return *this = wrtPoint + (*this - wrtPoint) * factor;
    }
    AcGePoint3d& mirror(const AcGePlane& plane);
    // The point moved along projectDirection onto the plane; unchanged when the direction
    // runs parallel to the plane.
    AcGePoint3d project(const AcGePlane& plane, const AcGeVector3d& projectDirection) const;
    AcGePoint3d orthoProject(const AcGePlane& plane) const;
    AcGePoint2d convert2d(const AcGePlanarEnt& plane) const;
    AcGePoint2d convert2d() const { return AcGePoint2d(x, y); }
    AcGeVector3d asVector() const { return AcGeVector3d(x, y, z); }

    double distanceTo(const AcGePoint3d& p) const { return (*this - p).length(); }
    bool isEqualTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    bool operator==(const AcGePoint3d& p) const { return isEqualTo(p); }
    bool operator!=(const AcGePoint3d& p) const { return !isEqualTo(p); }

    double x, y, z;
};

inline AcGePoint3d operator*(double s, const AcGePoint3d& p)
{
    return p * s;
}

// Affine map of space as a 4x4 matrix acting on column vectors (x, y, z, 1).
class AcGeMatrix3d
{
public:
    constexpr AcGeMatrix3d() : entry{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}

    static const AcGeMatrix3d kIdentity;

    AcGeMatrix3d& setToIdentity()
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                entry[r][c] = r == c ? 1.0 : 0.0;
        return *this;
    }
    double operator()(unsigned int r, unsigned int c) const { return entry[r][c]; }
    double& operator()(unsigned int r, unsigned int c) { return entry[r][c]; }

    AcGeMatrix3d operator*(const AcGeMatrix3d& m) const
    {
        AcGeMatrix3d p;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                p.entry[r][c] = entry[r][0] * m.entry[0][c] + entry[r][1] * m.entry[1][c] +
                                entry[r][2] * m.entry[2][c] + entry[r][3] * m.entry[3][c];
        return p;
    }
    AcGeMatrix3d& operator*=(const AcGeMatrix3d& m) { return *this = *this * m; }
    AcGeMatrix3d& preMultBy(const AcGeMatrix3d& left) { return *this = left * *this; }
    AcGeMatrix3d& postMultBy(const AcGeMatrix3d& right) { return *this = *this * right; }
    AcGeMatrix3d& setToProduct(const AcGeMatrix3d& a, const AcGeMatrix3d& b)
    {
        return *this = a * b;
    }

    double det() const;
    bool isSingular(const AcGeTol& tol = AcGeContext::gTol) const;
    // The inverse; a singular matrix stays unchanged.
    AcGeMatrix3d& invert();
    AcGeMatrix3d inverse() const { return AcGeMatrix3d(*this).invert(); }
    // False, leaving inv alone, when the matrix is singular within the tolerance.
    bool inverse(AcGeMatrix3d& inv, double tol) const;
    AcGeMatrix3d& transposeIt()
    {
        for (int r = 0; r < 4; ++r)
            for (int c = r + 1; c < 4; ++c)
            {
                double t = entry[r][c];
                entry[r][c] = entry[c][r];
                entry[c][r] = t;
            }
        return *this;
    }
    AcGeMatrix3d transpose() const { return AcGeMatrix3d(*this).transposeIt(); }
    bool isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol = AcGeContext::gTol) const
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (std::fabs(entry[r][c] - m.entry[r][c]) > tol.equalVector())
                    return false;
        return true;
    }
    bool operator==(const AcGeMatrix3d& m) const { return isEqualTo(m); }
    bool operator!=(const AcGeMatrix3d& m) const { return !isEqualTo(m); }
    // Rotation and equal scale in all directions (possibly with a reflection).
    bool isUniScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
    // Rotation and scales along the axes that are not necessarily equal.
    bool isScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
    bool isConformal(double& scale, double& angle, bool& isMirror, AcGeVector3d& reflex) const;
    // The largest scale factor of the linear part.
    double scale() const;
    double norm() const;

    AcGeMatrix3d& setToTranslation(const AcGeVector3d& v)
    {
        setToIdentity();
        return setTranslation(v);
    }
    AcGeMatrix3d& setTranslation(const AcGeVector3d& v)
    {
        entry[0][3] = v.x;
        entry[1][3] = v.y;
        entry[2][3] = v.z;
        return *this;
    }
    AcGeVector3d translation() const { return AcGeVector3d(entry[0][3], entry[1][3], entry[2][3]); }
    AcGeMatrix3d& setToRotation(double angle, const AcGeVector3d& axis,
                                const AcGePoint3d& center = AcGePoint3d());
    AcGeMatrix3d& setToScaling(double scale, const AcGePoint3d& center = AcGePoint3d());
    AcGeMatrix3d& setToMirroring(const AcGePlane& plane);
    AcGeMatrix3d& setToMirroring(const AcGePoint3d& pnt);
    AcGeMatrix3d& setToMirroring(const AcGeLine3d& line);
    // Parallel projection along projectDir onto the plane.
    AcGeMatrix3d& setToProjection(const AcGePlane& projectionPlane, const AcGeVector3d& projectDir);
    AcGeMatrix3d& setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                 const AcGeVector3d& yAxis, const AcGeVector3d& zAxis)
    {
        setToIdentity();
        const AcGeVector3d* axes[3] = {&xAxis, &yAxis, &zAxis};
        for (int c = 0; c < 3; ++c)
        {
            entry[0][c] = axes[c]->x;
            entry[1][c] = axes[c]->y;
            entry[2][c] = axes[c]->z;
        }
        entry[0][3] = origin.x;
        entry[1][3] = origin.y;
        entry[2][3] = origin.z;
        return *this;
    }
    void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& xAxis, AcGeVector3d& yAxis,
                        AcGeVector3d& zAxis) const
    {
        origin.set(entry[0][3], entry[1][3], entry[2][3]);
        xAxis.set(entry[0][0], entry[1][0], entry[2][0]);
        yAxis.set(entry[0][1], entry[1][1], entry[2][1]);
        zAxis.set(entry[0][2], entry[1][2], entry[2][2]);
    }
    // Takes the system (fromOrigin, fromX, fromY, fromZ) onto (toOrigin, toX, toY, toZ): a
    // point with coordinates (a, b, c) in the first goes to the point with (a, b, c) in the
    // second.
    AcGeMatrix3d& setToAlignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromXAxis,
                                     const AcGeVector3d& fromYAxis, const AcGeVector3d& fromZAxis,
                                     const AcGePoint3d& toOrigin, const AcGeVector3d& toXAxis,
                                     const AcGeVector3d& toYAxis, const AcGeVector3d& toZAxis)
    {
        AcGeMatrix3d from, to;
        from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
        to.setCoordSystem(toOrigin, toXAxis, toYAxis, toZAxis);
        return *this = to * from.inverse();
    }
    // From the object coordinate system of the normal (arbitrary axis rule) to world.
    AcGeMatrix3d& setToPlaneToWorld(const AcGeVector3d& normal);
    AcGeMatrix3d& setToPlaneToWorld(const AcGePlane& plane);
    AcGeMatrix3d& setToWorldToPlane(const AcGeVector3d& normal);
    AcGeMatrix3d& setToWorldToPlane(const AcGePlane& plane);

    static AcGeMatrix3d translation(const AcGeVector3d& v)
    {
        return AcGeMatrix3d().setToTranslation(v);
    }
    static AcGeMatrix3d rotation(double angle, const AcGeVector3d& axis,
                                 const AcGePoint3d& center = AcGePoint3d())
    {
        return AcGeMatrix3d().setToRotation(angle, axis, center);
    }
    static AcGeMatrix3d scaling(double scale, const AcGePoint3d& center = AcGePoint3d())
    {
        return AcGeMatrix3d().setToScaling(scale, center);
    }
    static AcGeMatrix3d mirroring(const AcGePlane& plane)
    {
        return AcGeMatrix3d().setToMirroring(plane);
    }
    static AcGeMatrix3d mirroring(const AcGePoint3d& pnt)
    {
        return AcGeMatrix3d().setToMirroring(pnt);
    }
    static AcGeMatrix3d projection(const AcGePlane& plane, const AcGeVector3d& dir)
    {
        return AcGeMatrix3d().setToProjection(plane, dir);
    }
    static AcGeMatrix3d planeToWorld(const AcGeVector3d& normal)
    {
        return AcGeMatrix3d().setToPlaneToWorld(normal);
    }
    static AcGeMatrix3d planeToWorld(const AcGePlane& plane)
    {
        return AcGeMatrix3d().setToPlaneToWorld(plane);
    }
    static AcGeMatrix3d worldToPlane(const AcGeVector3d& normal)
    {
        return AcGeMatrix3d().setToWorldToPlane(normal);
    }
    static AcGeMatrix3d worldToPlane(const AcGePlane& plane)
    {
        return AcGeMatrix3d().setToWorldToPlane(plane);
    }
    static AcGeMatrix3d alignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromXAxis,
                                      const AcGeVector3d& fromYAxis, const AcGeVector3d& fromZAxis,
                                      const AcGePoint3d& toOrigin, const AcGeVector3d& toXAxis,
                                      const AcGeVector3d& toYAxis, const AcGeVector3d& toZAxis)
    {
        return AcGeMatrix3d().setToAlignCoordSys(fromOrigin, fromXAxis, fromYAxis, fromZAxis,
                                                 toOrigin, toXAxis, toYAxis, toZAxis);
    }

    double entry[4][4];
};

inline AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p)
{
    const double(*e)[4] = m.entry;
    double w = e[3][0] * p.x + e[3][1] * p.y + e[3][2] * p.z + e[3][3];
    AcGePoint3d r(e[0][0] * p.x + e[0][1] * p.y + e[0][2] * p.z + e[0][3],
                  e[1][0] * p.x + e[1][1] * p.y + e[1][2] * p.z + e[1][3],
                  e[2][0] * p.x + e[2][1] * p.y + e[2][2] * p.z + e[2][3]);
    return (w == 1.0 || w == 0.0) ? r : r / w;
}
inline AcGeVector3d operator*(const AcGeMatrix3d& m, const AcGeVector3d& v)
{
    const double(*e)[4] = m.entry;
    return AcGeVector3d(e[0][0] * v.x + e[0][1] * v.y + e[0][2] * v.z,
                        e[1][0] * v.x + e[1][1] * v.y + e[1][2] * v.z,
                        e[2][0] * v.x + e[2][1] * v.y + e[2][2] * v.z);
}
inline AcGeVector3d& AcGeVector3d::setToProduct(const AcGeMatrix3d& m, const AcGeVector3d& v)
{
    return *this = m * v;
}
inline AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m)
{
    return *this = m * *this;
}
inline AcGePoint3d& AcGePoint3d::setToProduct(const AcGeMatrix3d& m, const AcGePoint3d& p)
{
    return *this = m * p;
}
inline AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m)
{
    return *this = m * *this;
}

class AcGeScale3d
{
public:
    constexpr AcGeScale3d() : sx(1.0), sy(1.0), sz(1.0) {}
    constexpr explicit AcGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
    constexpr AcGeScale3d(double xf, double yf, double zf) : sx(xf), sy(yf), sz(zf) {}

    static const AcGeScale3d kIdentity;

    double operator[](unsigned int i) const { return i == 0 ? sx : i == 1 ? sy : sz; }
    double& operator[](unsigned int i) { return i == 0 ? sx : i == 1 ? sy : sz; }
    AcGeScale3d& set(double xf, double yf, double zf)
    {
        sx = xf;
        sy = yf;
        sz = zf;
        return *this;
    }
    AcGeScale3d operator*(const AcGeScale3d& s) const
    {
        return AcGeScale3d(sx * s.sx, sy * s.sy, sz * s.sz);
    }
    AcGeScale3d operator*(double f) const { return AcGeScale3d(sx * f, sy * f, sz * f); }
    AcGeScale3d& operator*=(const AcGeScale3d& s) { return *this = *this * s; }
    AcGeScale3d& setToProduct(const AcGeScale3d& a, const AcGeScale3d& b) { return *this = a * b; }
    AcGeScale3d inverse() const { return AcGeScale3d(1.0 / sx, 1.0 / sy, 1.0 / sz); }
    AcGeScale3d& invert() { return *this = inverse(); }
    // Equal factors in all three directions (signs included), within the point tolerance.
    bool isProportional(const AcGeTol& tol = AcGeContext::gTol) const
    {
        return std::fabs(sx - sy) <= tol.equalPoint() && std::fabs(sx - sz) <= tol.equalPoint();
    }
    bool isEqualTo(const AcGeScale3d& s, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return std::fabs(sx - s.sx) <= tol.equalPoint() &&
               std::fabs(sy - s.sy) <= tol.equalPoint() && std::fabs(sz - s.sz) <= tol.equalPoint();
    }
    bool operator==(const AcGeScale3d& s) const { return isEqualTo(s); }
    bool operator!=(const AcGeScale3d& s) const { return !isEqualTo(s); }
    AcGeMatrix3d& getMatrix(AcGeMatrix3d& m) const
    {
        m.setToIdentity();
        m.entry[0][0] = sx;
        m.entry[1][1] = sy;
        m.entry[2][2] = sz;
        return m;
    }
    operator AcGeMatrix3d() const
    {
        AcGeMatrix3d m;
        return getMatrix(m);
    }
    // The lengths of the matrix's axis columns; negative x when the matrix mirrors.
    AcGeScale3d& extractScale(const AcGeMatrix3d& m);
    AcGeScale3d& removeScale(AcGeMatrix3d& m);

    double sx, sy, sz;
};

typedef AcArray<AcGePoint3d> AcGePoint3dArray;
typedef AcArray<AcGeVector3d> AcGeVector3dArray;
typedef AcArray<AcGeMatrix3d> AcGeMatrix3dArray;
