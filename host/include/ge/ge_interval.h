// A parameter range, possibly unbounded on either side, with its own tolerance.
#pragma once
#include <cmath>

class AcGeInterval
{
public:
    // Unbounded on both sides.
    explicit AcGeInterval(double tol = 1.e-12) : m_tol(tol) {}
    AcGeInterval(double lower, double upper, double tol = 1.e-12)
        : m_lower(lower), m_upper(upper), m_boundedBelow(true), m_boundedAbove(true), m_tol(tol)
    {
    }
    // Bounded on one side only: below at bound when boundedBelow, else above.
    AcGeInterval(bool boundedBelow, double bound, double tol = 1.e-12)
        : m_lower(bound), m_upper(bound), m_boundedBelow(boundedBelow),
          m_boundedAbove(!boundedBelow), m_tol(tol)
    {
    }

    double lowerBound() const { return m_lower; }
    double upperBound() const { return m_upper; }
    double element() const { return m_boundedBelow ? m_lower : m_upper; }
    void getBounds(double& lower, double& upper) const
    {
        lower = m_lower;
        upper = m_upper;
    }
    // The length of a bounded interval; -1 for an unbounded one.
    double length() const { return isBounded() ? m_upper - m_lower : -1.0; }
    double tolerance() const { return m_tol; }

    AcGeInterval& set(double lower, double upper)
    {
        m_lower = lower;
        m_upper = upper;
        m_boundedBelow = m_boundedAbove = true;
        return *this;
    }
    AcGeInterval& set(bool boundedBelow, double bound)
    {
        m_lower = m_upper = bound;
        m_boundedBelow = boundedBelow;
        m_boundedAbove = !boundedBelow;
        return *this;
    }
    AcGeInterval& set()
    {
        m_boundedBelow = m_boundedAbove = false;
        return *this;
    }
    AcGeInterval& setUpper(double upper)
    {
        m_upper = upper;
        m_boundedAbove = true;
        return *this;
    }
    AcGeInterval& setLower(double lower)
    {
        m_lower = lower;
        m_boundedBelow = true;
        return *this;
    }
    AcGeInterval& setTolerance(double tol)
    {
        m_tol = tol;
        return *this;
    }

    bool isBounded() const { return m_boundedBelow && m_boundedAbove; }
    bool isBoundedAbove() const { return m_boundedAbove; }
    bool isBoundedBelow() const { return m_boundedBelow; }
    bool isUnBounded() const { return !m_boundedBelow && !m_boundedAbove; }
    bool isSingleton() const { return isBounded() && std::fabs(m_upper - m_lower) <= m_tol; }

    // Within the interval widened by its tolerance.
    bool contains(double val) const
    {
        return (!m_boundedBelow || val >= m_lower - m_tol) &&
               (!m_boundedAbove || val <= m_upper + m_tol);
    }
    bool contains(const AcGeInterval& other) const
    {
        if (m_boundedBelow && (!other.m_boundedBelow || other.m_lower < m_lower - m_tol))
            return false;
        if (m_boundedAbove && (!other.m_boundedAbove || other.m_upper > m_upper + m_tol))
            return false;
        return true;
    }
    bool isDisjoint(const AcGeInterval& other) const
    {
        AcGeInterval common;
        return !intersectWith(other, common);
    }
    // The common part; false when there is none.
    bool intersectWith(const AcGeInterval& other, AcGeInterval& result) const
    {
        result = AcGeInterval(m_tol);
        bool below = m_boundedBelow || other.m_boundedBelow;
        bool above = m_boundedAbove || other.m_boundedAbove;
        double lo = !m_boundedBelow         ? other.m_lower
                    : !other.m_boundedBelow ? m_lower
                                            : (m_lower > other.m_lower ? m_lower : other.m_lower);
        double hi = !m_boundedAbove         ? other.m_upper
                    : !other.m_boundedAbove ? m_upper
                                            : (m_upper < other.m_upper ? m_upper : other.m_upper);
        if (below && above && lo > hi + m_tol)
            return false;
        if (below)
            result.setLower(lo);
        if (above)
            result.setUpper(hi);
        return true;
    }
    // True when the other interval starts where this one ends.
    bool isContinuousAtUpper(const AcGeInterval& other) const
    {
        return m_boundedAbove && other.m_boundedBelow &&
               std::fabs(m_upper - other.m_lower) <= m_tol;
    }
    bool isEqualAtUpper(const AcGeInterval& other) const
    {
        return m_boundedAbove == other.m_boundedAbove &&
               (!m_boundedAbove || std::fabs(m_upper - other.m_upper) <= m_tol);
    }
    bool isEqualAtLower(const AcGeInterval& other) const
    {
        return m_boundedBelow == other.m_boundedBelow &&
               (!m_boundedBelow || std::fabs(m_lower - other.m_lower) <= m_tol);
    }
    bool operator==(const AcGeInterval& other) const
    {
        return isEqualAtLower(other) && isEqualAtUpper(other);
    }
    bool operator!=(const AcGeInterval& other) const { return !(*this == other); }

private:
    double m_lower = 0.0;
    double m_upper = 0.0;
    bool m_boundedBelow = false;
    bool m_boundedAbove = false;
    double m_tol;
};

// getSplitCurves of a curve trimmed to [curve.*lower, curve.*upper]: two copies of the curve, the
// first ending at param and the second starting there. At or before the lower bound only the
// second piece (the whole curve) is made, at or after the upper bound only the first.
template <class T, class Base>
void splitTrimmedCurve(const T& curve, double T::*lower, double T::*upper, double param,
                       Base*& piece1, Base*& piece2)
{
    piece1 = piece2 = nullptr;
    if (!(param > curve.*lower))
    {
        piece2 = new T(curve);
        return;
    }
    if (!(param < curve.*upper))
    {
        piece1 = new T(curve);
        return;
    }
    T* a = new T(curve);
    T* b = new T(curve);
    a->*upper = param;
    b->*lower = param;
    piece1 = a;
    piece2 = b;
}
