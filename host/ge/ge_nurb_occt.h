// Internal: the NURBS definition (degree, flat knots, control points, weights) to and from an
// Open CASCADE B-spline, written once for the plane's and space's types (OcctPlane, OcctSpace).
// Not part of the public headers.
#pragma once
#include "ge_occt.h"
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <cmath>

// Builds the Open CASCADE curve; null when the definition is not a valid NURBS curve.
template <class Space>
opencascade::handle<typename Space::BSpline>
occtBuildNurbs(int degree, const AcGeKnotVector& knots, const typename Space::Points& cps,
               const AcGeDoubleArray& weights, bool periodic)
{
    typedef opencascade::handle<typename Space::BSpline> Curve;
    const int n = cps.length();
    if (degree < 1 || degree > Space::BSpline::MaxDegree() || n < 2)
        return Curve();
    if (!weights.isEmpty() && weights.length() != n)
        return Curve();
    for (int i = 0; i < n; ++i)
        if (!Space::finite(cps[i]) ||
            (!weights.isEmpty() && !(weights[i] > 0.0 && std::isfinite(weights[i]))))
            return Curve();
    for (int i = 0; i < knots.length(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return Curve();

    // One period of knots with unwrapped control points: Open CASCADE's own periodic form.
    const bool occtPeriodic = periodic && knots.length() == n + 1;
    if (!occtPeriodic && (knots.length() != n + degree + 1 || n < degree + 1))
        return Curve();

    AcGeDoubleArray distinct;
    AcGeIntArray mult;
    knots.getDistinctKnots(distinct, &mult);
    if (distinct.length() < 2)
        return Curve();
    const int m = distinct.length();
    for (int i = 0; i < m; ++i)
    {
        bool end = i == 0 || i == m - 1;
        if (mult[i] > (end ? degree + 1 : degree))
            return Curve();
    }
    if (occtPeriodic && mult[0] != mult[m - 1])
        return Curve();

    typename Space::Poles poles(1, n);
    TColStd_Array1OfReal w(1, n);
    for (int i = 0; i < n; ++i)
    {
        poles.SetValue(i + 1, toGp(cps[i]));
        w.SetValue(i + 1, weights.isEmpty() ? 1.0 : weights[i]);
    }
    TColStd_Array1OfReal k(1, m);
    TColStd_Array1OfInteger mu(1, m);
    for (int i = 0; i < m; ++i)
    {
        k.SetValue(i + 1, distinct[i]);
        mu.SetValue(i + 1, mult[i]);
    }
    try
    {
        Curve c;
        if (weights.isEmpty())
            c = new typename Space::BSpline(poles, k, mu, degree, occtPeriodic);
        else
            c = new typename Space::BSpline(poles, w, k, mu, degree, occtPeriodic);
        if (!(c->LastParameter() > c->FirstParameter()))
            return Curve();
        return c;
    }
    catch (const Standard_Failure&)
    {
        return Curve();
    }
}

// The definition of an Open CASCADE curve, in our flat-knot form.
template <class Space>
void occtExtractNurbs(const opencascade::handle<typename Space::BSpline>& c, int& degree,
                      AcGeKnotVector& knots, typename Space::Points& cps, AcGeDoubleArray& weights)
{
    degree = c->Degree();
    cps.removeAll();
    weights.removeAll();
    for (int i = 1; i <= c->NbPoles(); ++i)
        cps.append(fromGp(c->Pole(i)));
    if (c->IsRational())
        for (int i = 1; i <= c->NbPoles(); ++i)
            weights.append(c->Weight(i));
    // Distinct knots repeated by multiplicity: the full vector of a non-periodic curve, one
    // period of knots for a periodic one.
    AcGeDoubleArray flat;
    for (int i = 1; i <= c->NbKnots(); ++i)
        for (int m = 0; m < c->Multiplicity(i); ++m)
            flat.append(c->Knot(i));
    knots = AcGeKnotVector(flat, knots.tolerance());
}
