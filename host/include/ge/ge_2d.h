// Points, vectors and matrices of the plane. Header-only: these are the hot types.
#pragma once
#include "acarray.h"
#include "ge_tol.h"
#include <cmath>

class AcGeMatrix2d;
class AcGeLine2d;

class AcGeVector2d
{
public:
    constexpr AcGeVector2d() : x(0.0), y(0.0) {}
    constexpr AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}

    static const AcGeVector2d kIdentity;
    static const AcGeVector2d kXAxis;
    static const AcGeVector2d kYAxis;

    AcGeVector2d& set(double xx, double yy)
    {
        x = xx;
        y = yy;
        return *this;
    }
    double operator[](unsigned int i) const { return i == 0 ? x : y; }
    double& operator[](unsigned int i) { return i == 0 ? x : y; }

    AcGeVector2d operator+(const AcGeVector2d& v) const { return AcGeVector2d(x + v.x, y + v.y); }
    AcGeVector2d operator-(const AcGeVector2d& v) const { return AcGeVector2d(x - v.x, y - v.y); }
    AcGeVector2d operator-() const { return AcGeVector2d(-x, -y); }
    AcGeVector2d operator*(double s) const { return AcGeVector2d(x * s, y * s); }
    AcGeVector2d operator/(double s) const { return AcGeVector2d(x / s, y / s); }
    AcGeVector2d& operator+=(const AcGeVector2d& v) { return set(x + v.x, y + v.y); }
    AcGeVector2d& operator-=(const AcGeVector2d& v) { return set(x - v.x, y - v.y); }
    AcGeVector2d& operator*=(double s) { return set(x * s, y * s); }
    AcGeVector2d& operator/=(double s) { return set(x / s, y / s); }
    AcGeVector2d& setToSum(const AcGeVector2d& a, const AcGeVector2d& b) { return *this = a + b; }
    AcGeVector2d& setToProduct(const AcGeVector2d& v, double s) { return *this = v * s; }
    inline AcGeVector2d& setToProduct(const AcGeMatrix2d& m, const AcGeVector2d& v);
    inline AcGeVector2d& transformBy(const AcGeMatrix2d& m);
    AcGeVector2d& negate() { return set(-x, -y); }

    double dotProduct(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
    // The z component of the cross product of the two vectors lifted to 3-D.
    double crossProduct(const AcGeVector2d& v) const { return x * v.y - y * v.x; }
    double length() const { return std::sqrt(x * x + y * y); }
    double lengthSqrd() const { return x * x + y * y; }
    // Counter-clockwise angle from the positive x axis, in [0, 2*pi).
    double angle() const
    {
        double a = std::atan2(y, x);
        return a < 0.0 ? a + AcGe::kTwoPi : a;
    }
    // Unsigned angle between the two directions, in [0, pi].
    double angleTo(const AcGeVector2d& v) const
    {
        return std::atan2(std::fabs(crossProduct(v)), dotProduct(v));
    }
    AcGeVector2d perpVector() const { return AcGeVector2d(-y, x); }
    AcGeVector2d& rotateBy(double angle)
    {
        double c = std::cos(angle), s = std::sin(angle);
        return set(c * x - s * y, s * x + c * y);
    }
    inline AcGeVector2d& mirror(const AcGeVector2d& line);

    // The unit vector; the zero vector when this one is shorter than the tolerance.
    AcGeVector2d normal(const AcGeTol& tol = AcGeContext::gTol) const
    {
        double len = length();
        if (!(len > tol.equalVector()) || !std::isfinite(len))
            return AcGeVector2d();
        return AcGeVector2d(x / len, y / len);
    }
    AcGeVector2d& normalize(const AcGeTol& tol = AcGeContext::gTol) { return *this = normal(tol); }

    bool isUnitLength(const AcGeTol& tol = AcGeContext::gTol) const
    {
        return std::fabs(length() - 1.0) <= tol.equalVector();
    }
    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const
    {
        return length() <= tol.equalVector();
    }
    bool isEqualTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return (*this - v).length() <= tol.equalVector();
    }
    // Same or opposite direction: the unit vectors differ by at most the vector tolerance.
    bool isParallelTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const
    {
        AcGeVector2d a = normal(tol), b = v.normal(tol);
        if (a.isZeroLength(tol) || b.isZeroLength(tol))
            return false;
        return (a - b).length() <= tol.equalVector() || (a + b).length() <= tol.equalVector();
    }
    // Same direction: the unit vectors differ by at most the vector tolerance.
    bool isCodirectionalTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const
    {
        AcGeVector2d a = normal(tol), b = v.normal(tol);
        if (a.isZeroLength(tol) || b.isZeroLength(tol))
            return false;
        return (a - b).length() <= tol.equalVector();
    }
    bool isPerpendicularTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const
    {
        AcGeVector2d a = normal(tol), b = v.normal(tol);
        if (a.isZeroLength(tol) || b.isZeroLength(tol))
            return false;
        return std::fabs(a.dotProduct(b)) <= tol.equalVector();
    }

    bool operator==(const AcGeVector2d& v) const { return isEqualTo(v); }
    bool operator!=(const AcGeVector2d& v) const { return !isEqualTo(v); }

    double x, y;
};

inline AcGeVector2d operator*(double s, const AcGeVector2d& v)
{
    return v * s;
}

class AcGePoint2d
{
public:
    constexpr AcGePoint2d() : x(0.0), y(0.0) {}
    constexpr AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}

    static const AcGePoint2d kOrigin;

    AcGePoint2d& set(double xx, double yy)
    {
        x = xx;
        y = yy;
        return *this;
    }
    double operator[](unsigned int i) const { return i == 0 ? x : y; }
    double& operator[](unsigned int i) { return i == 0 ? x : y; }

    AcGePoint2d operator+(const AcGeVector2d& v) const { return AcGePoint2d(x + v.x, y + v.y); }
    AcGePoint2d operator-(const AcGeVector2d& v) const { return AcGePoint2d(x - v.x, y - v.y); }
    AcGeVector2d operator-(const AcGePoint2d& p) const { return AcGeVector2d(x - p.x, y - p.y); }
    AcGePoint2d& operator+=(const AcGeVector2d& v) { return set(x + v.x, y + v.y); }
    AcGePoint2d& operator-=(const AcGeVector2d& v) { return set(x - v.x, y - v.y); }
    AcGePoint2d operator*(double s) const { return AcGePoint2d(x * s, y * s); }
    AcGePoint2d operator/(double s) const { return AcGePoint2d(x / s, y / s); }
    AcGePoint2d& setToSum(const AcGePoint2d& p, const AcGeVector2d& v) { return *this = p + v; }
    inline AcGePoint2d& setToProduct(const AcGeMatrix2d& m, const AcGePoint2d& p);
    inline AcGePoint2d& transformBy(const AcGeMatrix2d& m);
    AcGePoint2d& rotateBy(double angle, const AcGePoint2d& wrtPoint = AcGePoint2d())
    {
        AcGeVector2d v = (*this - wrtPoint).rotateBy(angle);
        return *this = wrtPoint + v;
    }
    AcGePoint2d& scaleBy(double factor, const AcGePoint2d& wrtPoint = AcGePoint2d())
    {
        return *this = wrtPoint + (*this - wrtPoint) * factor;
    }
    AcGePoint2d& mirror(const AcGeLine2d& line);
    AcGeVector2d asVector() const { return AcGeVector2d(x, y); }

    double distanceTo(const AcGePoint2d& p) const { return (*this - p).length(); }
    bool isEqualTo(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    bool operator==(const AcGePoint2d& p) const { return isEqualTo(p); }
    bool operator!=(const AcGePoint2d& p) const { return !isEqualTo(p); }

    double x, y;
};

inline AcGePoint2d operator*(double s, const AcGePoint2d& p)
{
    return p * s;
}

// Affine map of the plane as a 3x3 matrix acting on column vectors (x, y, 1).
class AcGeMatrix2d
{
public:
    constexpr AcGeMatrix2d() : entry{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}

    static const AcGeMatrix2d kIdentity;

    AcGeMatrix2d& setToIdentity()
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                entry[r][c] = r == c ? 1.0 : 0.0;
        return *this;
    }
    double operator()(unsigned int r, unsigned int c) const { return entry[r][c]; }
    double& operator()(unsigned int r, unsigned int c) { return entry[r][c]; }

    AcGeMatrix2d operator*(const AcGeMatrix2d& m) const
    {
        AcGeMatrix2d p;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.entry[r][c] = entry[r][0] * m.entry[0][c] + entry[r][1] * m.entry[1][c] +
                                entry[r][2] * m.entry[2][c];
        return p;
    }
    AcGeMatrix2d& operator*=(const AcGeMatrix2d& m) { return *this = *this * m; }
    AcGeMatrix2d& preMultBy(const AcGeMatrix2d& left) { return *this = left * *this; }
    AcGeMatrix2d& postMultBy(const AcGeMatrix2d& right) { return *this = *this * right; }
    AcGeMatrix2d& setToProduct(const AcGeMatrix2d& a, const AcGeMatrix2d& b)
    {
        return *this = a * b;
    }

    double det() const
    {
        return entry[0][0] * (entry[1][1] * entry[2][2] - entry[1][2] * entry[2][1]) -
               entry[0][1] * (entry[1][0] * entry[2][2] - entry[1][2] * entry[2][0]) +
               entry[0][2] * (entry[1][0] * entry[2][1] - entry[1][1] * entry[2][0]);
    }
    bool isSingular(const AcGeTol& tol = AcGeContext::gTol) const
    {
        return std::fabs(det()) <= tol.equalPoint() * tol.equalPoint();
    }
    // The inverse; a singular matrix stays unchanged.
    AcGeMatrix2d& invert()
    {
        double d = det();
        if (d == 0.0 || !std::isfinite(d))
            return *this;
        const double(*a)[3] = entry;
        AcGeMatrix2d i;
        i.entry[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / d;
        i.entry[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / d;
        i.entry[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / d;
        i.entry[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / d;
        i.entry[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / d;
        i.entry[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / d;
        i.entry[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / d;
        i.entry[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / d;
        i.entry[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / d;
        return *this = i;
    }
    AcGeMatrix2d inverse() const { return AcGeMatrix2d(*this).invert(); }
    AcGeMatrix2d& transposeIt()
    {
        for (int r = 0; r < 3; ++r)
            for (int c = r + 1; c < 3; ++c)
            {
                double t = entry[r][c];
                entry[r][c] = entry[c][r];
                entry[c][r] = t;
            }
        return *this;
    }
    AcGeMatrix2d transpose() const { return AcGeMatrix2d(*this).transposeIt(); }
    bool isEqualTo(const AcGeMatrix2d& m, const AcGeTol& tol = AcGeContext::gTol) const
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (std::fabs(entry[r][c] - m.entry[r][c]) > tol.equalVector())
                    return false;
        return true;
    }
    bool operator==(const AcGeMatrix2d& m) const { return isEqualTo(m); }
    bool operator!=(const AcGeMatrix2d& m) const { return !isEqualTo(m); }

    AcGeMatrix2d& setToTranslation(const AcGeVector2d& v)
    {
        setToIdentity();
        entry[0][2] = v.x;
        entry[1][2] = v.y;
        return *this;
    }
    AcGeMatrix2d& setTranslation(const AcGeVector2d& v)
    {
        entry[0][2] = v.x;
        entry[1][2] = v.y;
        return *this;
    }
    AcGeVector2d translation() const { return AcGeVector2d(entry[0][2], entry[1][2]); }
    AcGeMatrix2d& setToRotation(double angle, const AcGePoint2d& center = AcGePoint2d())
    {
        double c = std::cos(angle), s = std::sin(angle);
        setToIdentity();
        entry[0][0] = c;
        entry[0][1] = -s;
        entry[1][0] = s;
        entry[1][1] = c;
        entry[0][2] = center.x - (c * center.x - s * center.y);
        entry[1][2] = center.y - (s * center.x + c * center.y);
        return *this;
    }
    AcGeMatrix2d& setToScaling(double scale, const AcGePoint2d& center = AcGePoint2d())
    {
        setToIdentity();
        entry[0][0] = entry[1][1] = scale;
        entry[0][2] = center.x * (1.0 - scale);
        entry[1][2] = center.y * (1.0 - scale);
        return *this;
    }
    // Reflection in the point.
    AcGeMatrix2d& setToMirroring(const AcGePoint2d& pnt) { return setToScaling(-1.0, pnt); }
    // Reflection in the line through pnt along dir.
    AcGeMatrix2d& setToMirroring(const AcGePoint2d& pnt, const AcGeVector2d& dir)
    {
        AcGeVector2d u = dir.normal();
        setToIdentity();
        entry[0][0] = 2 * u.x * u.x - 1;
        entry[0][1] = 2 * u.x * u.y;
        entry[1][0] = 2 * u.x * u.y;
        entry[1][1] = 2 * u.y * u.y - 1;
        entry[0][2] = pnt.x - (entry[0][0] * pnt.x + entry[0][1] * pnt.y);
        entry[1][2] = pnt.y - (entry[1][0] * pnt.x + entry[1][1] * pnt.y);
        return *this;
    }
    AcGeMatrix2d& setToMirroring(const AcGeLine2d& line);
    // The map whose columns are the given axes and origin.
    AcGeMatrix2d& setCoordSystem(const AcGePoint2d& origin, const AcGeVector2d& e0,
                                 const AcGeVector2d& e1)
    {
        setToIdentity();
        entry[0][0] = e0.x;
        entry[1][0] = e0.y;
        entry[0][1] = e1.x;
        entry[1][1] = e1.y;
        entry[0][2] = origin.x;
        entry[1][2] = origin.y;
        return *this;
    }
    void getCoordSystem(AcGePoint2d& origin, AcGeVector2d& e0, AcGeVector2d& e1) const
    {
        origin.set(entry[0][2], entry[1][2]);
        e0.set(entry[0][0], entry[1][0]);
        e1.set(entry[0][1], entry[1][1]);
    }
    // Takes the system (fromOrigin, fromE0, fromE1) onto (toOrigin, toE0, toE1): a point with
    // coordinates (a, b) in the first system goes to the point with (a, b) in the second.
    AcGeMatrix2d& setToAlignCoordSys(const AcGePoint2d& fromOrigin, const AcGeVector2d& fromE0,
                                     const AcGeVector2d& fromE1, const AcGePoint2d& toOrigin,
                                     const AcGeVector2d& toE0, const AcGeVector2d& toE1)
    {
        AcGeMatrix2d from, to;
        from.setCoordSystem(fromOrigin, fromE0, fromE1);
        to.setCoordSystem(toOrigin, toE0, toE1);
        return *this = to * from.inverse();
    }

    static AcGeMatrix2d translation(const AcGeVector2d& v)
    {
        return AcGeMatrix2d().setToTranslation(v);
    }
    static AcGeMatrix2d rotation(double angle, const AcGePoint2d& center = AcGePoint2d())
    {
        return AcGeMatrix2d().setToRotation(angle, center);
    }
    static AcGeMatrix2d scaling(double scale, const AcGePoint2d& center = AcGePoint2d())
    {
        return AcGeMatrix2d().setToScaling(scale, center);
    }
    static AcGeMatrix2d alignCoordSys(const AcGePoint2d& fromOrigin, const AcGeVector2d& fromE0,
                                      const AcGeVector2d& fromE1, const AcGePoint2d& toOrigin,
                                      const AcGeVector2d& toE0, const AcGeVector2d& toE1)
    {
        return AcGeMatrix2d().setToAlignCoordSys(fromOrigin, fromE0, fromE1, toOrigin, toE0, toE1);
    }

    double entry[3][3];
};

inline AcGePoint2d operator*(const AcGeMatrix2d& m, const AcGePoint2d& p)
{
    return AcGePoint2d(m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2],
                       m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2]);
}
inline AcGeVector2d operator*(const AcGeMatrix2d& m, const AcGeVector2d& v)
{
    return AcGeVector2d(m.entry[0][0] * v.x + m.entry[0][1] * v.y,
                        m.entry[1][0] * v.x + m.entry[1][1] * v.y);
}
inline AcGeVector2d& AcGeVector2d::setToProduct(const AcGeMatrix2d& m, const AcGeVector2d& v)
{
    return *this = m * v;
}
inline AcGeVector2d& AcGeVector2d::transformBy(const AcGeMatrix2d& m)
{
    return *this = m * *this;
}
inline AcGeVector2d& AcGeVector2d::mirror(const AcGeVector2d& line)
{
    return *this = AcGeMatrix2d().setToMirroring(AcGePoint2d(), line) * *this;
}
inline AcGePoint2d& AcGePoint2d::setToProduct(const AcGeMatrix2d& m, const AcGePoint2d& p)
{
    return *this = m * p;
}
inline AcGePoint2d& AcGePoint2d::transformBy(const AcGeMatrix2d& m)
{
    return *this = m * *this;
}

typedef AcArray<AcGePoint2d> AcGePoint2dArray;
typedef AcArray<AcGeVector2d> AcGeVector2dArray;
typedef AcArray<AcGeMatrix2d> AcGeMatrix2dArray;
