// Knot vectors.
#include "ge/ge_knot_vector.h"
#include <algorithm>
#include <cmath>

AcGeKnotVector::AcGeKnotVector(int arrSize, int growSize, double tol)
    : m_knots(arrSize, growSize), m_tol(tol)
{
}

AcGeKnotVector::AcGeKnotVector(int size, const double* source, double tol) : m_tol(tol)
{
    set(size, source, tol);
}

AcGeKnotVector::AcGeKnotVector(const AcGeDoubleArray& source, double tol)
    : m_knots(source), m_tol(tol)
{
}

AcGeKnotVector::AcGeKnotVector(int plusMult, const AcGeKnotVector& vec) : m_tol(vec.m_tol)
{
    AcGeDoubleArray distinct;
    AcGeIntArray mult;
    vec.getDistinctKnots(distinct, &mult);
    for (int i = 0; i < distinct.length(); ++i)
        for (int k = 0; k < mult[i] + std::max(plusMult, 0); ++k)
            m_knots.append(distinct[i]);
}

AcGeKnotVector& AcGeKnotVector::set(int size, const double* source, double tol)
{
    m_tol = tol;
    m_knots.removeAll();
    for (int i = 0; source && i < size; ++i)
        m_knots.append(source[i]);
    return *this;
}

bool AcGeKnotVector::isEqualTo(const AcGeKnotVector& other) const
{
    if (length() != other.length())
        return false;
    for (int i = 0; i < length(); ++i)
        if (std::fabs(m_knots[i] - other.m_knots[i]) > m_tol)
            return false;
    return true;
}

int AcGeKnotVector::multiplicityAt(int i) const
{
    if (i < 0 || i >= length())
        return 0;
    return multiplicityAt(m_knots[i]);
}

int AcGeKnotVector::multiplicityAt(double param) const
{
    int n = 0;
    for (int i = 0; i < length(); ++i)
        if (std::fabs(m_knots[i] - param) <= m_tol)
            ++n;
    return n;
}

int AcGeKnotVector::numIntervals() const
{
    AcGeDoubleArray d;
    return std::max(getDistinctKnots(d) - 1, 0);
}

int AcGeKnotVector::getDistinctKnots(AcGeDoubleArray& knots, AcGeIntArray* multiplicity) const
{
    knots.removeAll();
    if (multiplicity)
        multiplicity->removeAll();
    for (int i = 0; i < length(); ++i)
    {
        if (!knots.isEmpty() && std::fabs(m_knots[i] - knots.last()) <= m_tol)
        {
            if (multiplicity)
                ++multiplicity->last();
            continue;
        }
        knots.append(m_knots[i]);
        if (multiplicity)
            multiplicity->append(1);
    }
    return knots.length();
}

int AcGeKnotVector::getInterval(int order, double par, AcGeInterval& interval) const
{
    int first = std::max(order - 1, 0), last = length() - order;
    for (int i = first; i < last && i + 1 < length(); ++i)
        if (par >= m_knots[i] - m_tol && (par < m_knots[i + 1] || i + 1 == last) &&
            m_knots[i + 1] > m_knots[i])
        {
            interval.set(m_knots[i], m_knots[i + 1]);
            return i;
        }
    return -1;
}

AcGeKnotVector& AcGeKnotVector::reverse()
{
    if (isEmpty())
        return *this;
    double a = startParam(), b = endParam();
    m_knots.reverse();
    for (int i = 0; i < length(); ++i)
        m_knots[i] = a + b - m_knots[i];
    return *this;
}

AcGeKnotVector& AcGeKnotVector::removeAt(int i)
{
    if (i >= 0 && i < length())
        m_knots.removeAt(i);
    return *this;
}

AcGeKnotVector& AcGeKnotVector::removeSubVector(int startIndex, int endIndex)
{
    startIndex = std::max(startIndex, 0);
    endIndex = std::min(endIndex, length() - 1);
    if (startIndex <= endIndex)
        m_knots.removeSubArray(startIndex, endIndex);
    return *this;
}

AcGeKnotVector& AcGeKnotVector::insertAt(int i, double u, int multiplicity)
{
    i = std::max(0, std::min(i, length()));
    for (int k = 0; k < multiplicity; ++k)
        m_knots.insertAt(i, u);
    return *this;
}

AcGeKnotVector& AcGeKnotVector::insert(double u)
{
    int i = 0;
    while (i < length() && m_knots[i] <= u)
        ++i;
    m_knots.insertAt(i, u);
    return *this;
}

AcGeKnotVector& AcGeKnotVector::append(const AcGeKnotVector& tail, double knotRatio)
{
    if (tail.isEmpty())
        return *this;
    if (isEmpty())
    {
        m_knots = tail.m_knots;
        return *this;
    }
    // The tail is shifted so that it starts where this vector ends, and scaled by knotRatio
    // against this vector's length when a ratio is given.
    double len = endParam() - startParam();
    double tailLen = tail.endParam() - tail.startParam();
    double scale = (knotRatio > 0.0 && tailLen > 0.0) ? knotRatio * len / tailLen : 1.0;
    double end = endParam();
    int skip = tail.multiplicityAt(0); // the tail's first knot merges with this vector's last
    for (int i = skip; i < tail.length(); ++i)
        m_knots.append(end + (tail[i] - tail.startParam()) * scale);
    return *this;
}

AcGeKnotVector& AcGeKnotVector::setRange(double lower, double upper)
{
    if (isEmpty() || !(upper > lower))
        return *this;
    double a = startParam(), b = endParam();
    if (!(b > a))
        return *this;
    for (int i = 0; i < length(); ++i)
        m_knots[i] = lower + (m_knots[i] - a) * (upper - lower) / (b - a);
    return *this;
}
