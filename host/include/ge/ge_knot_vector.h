// The knot sequence of a spline, with the tolerance under which two knots are the same.
#pragma once
#include "acarray.h"
#include "ge_interval.h"

class AcGeKnotVector
{
public:
    static const double globalKnotTolerance;

    AcGeKnotVector(int arrSize = 0, int growSize = 0, double tol = globalKnotTolerance);
    AcGeKnotVector(int size, const double* source, double tol = globalKnotTolerance);
    AcGeKnotVector(const AcGeDoubleArray& source, double tol = globalKnotTolerance);
    // The knots of vec with every multiplicity raised by plusMult.
    AcGeKnotVector(int plusMult, const AcGeKnotVector& vec);

    double& operator[](int i) { return m_knots[i]; }
    double operator[](int i) const { return m_knots[i]; }
    bool isEqualTo(const AcGeKnotVector& other) const;
    bool operator==(const AcGeKnotVector& other) const { return isEqualTo(other); }

    double startParam() const { return m_knots.isEmpty() ? 0.0 : m_knots.first(); }
    double endParam() const { return m_knots.isEmpty() ? 0.0 : m_knots.last(); }
    // How often the knot at index i occurs (counting equal knots within the tolerance).
    int multiplicityAt(int i) const;
    // How often param occurs as a knot; 0 when it is none.
    int multiplicityAt(double param) const;
    bool isOn(double knot) const { return multiplicityAt(knot) > 0; }
    int numIntervals() const;
    // The distinct knots, with their multiplicities when mult is given.
    int getDistinctKnots(AcGeDoubleArray& knots, AcGeIntArray* multiplicity = nullptr) const;
    // The knot span [k(i), k(i+1)) of the given order that holds par; false when none does.
    int getInterval(int order, double par, AcGeInterval& interval) const;
    bool contains(double param) const
    {
        return !m_knots.isEmpty() && param >= startParam() - m_tol && param <= endParam() + m_tol;
    }

    AcGeKnotVector& reverse();
    AcGeKnotVector& removeAt(int i);
    AcGeKnotVector& removeSubVector(int startIndex, int endIndex);
    AcGeKnotVector& insertAt(int i, double u, int multiplicity = 1);
    // Inserts u in order.
    AcGeKnotVector& insert(double u);
    int append(double knot) { return m_knots.append(knot); }
    AcGeKnotVector& append(const AcGeKnotVector& tail, double knotRatio = 0.0);
    // Rescales the knots linearly onto [lower, upper].
    AcGeKnotVector& setRange(double lower, double upper);

    double tolerance() const { return m_tol; }
    AcGeKnotVector& setTolerance(double tol)
    {
        m_tol = tol;
        return *this;
    }
    int length() const { return m_knots.length(); }
    int logicalLength() const { return m_knots.length(); }
    bool isEmpty() const { return m_knots.isEmpty(); }
    AcGeKnotVector& setLogicalLength(int n)
    {
        m_knots.setLogicalLength(n);
        return *this;
    }
    AcGeKnotVector& setPhysicalLength(int n)
    {
        m_knots.setPhysicalLength(n);
        return *this;
    }
    const double* getPtr() const { return m_knots.asArrayPtr(); }
    const double* asArrayPtr() const { return m_knots.asArrayPtr(); }
    AcGeKnotVector& set(int size, const double* source, double tol = globalKnotTolerance);
    const AcGeDoubleArray& knots() const { return m_knots; }

private:
    AcGeDoubleArray m_knots;
    double m_tol;
};
