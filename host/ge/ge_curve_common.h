// Internal: what the curves of the plane (ge_curve2d.cpp) and of space
// (ge_curve3d.cpp) answer alike from their interval and their evaluator, written
// once over the curve and point types of each. Not part of the public headers.
#pragma once
#include "ge/acge.h"

namespace gecurve
{

template <class Curve, class Point>
void getIntervalAndEnds(const Curve& c, AcGeInterval& range, Point& startPoint, Point& endPoint)
{
    c.getInterval(range);
    if (range.isBoundedBelow())
        startPoint = c.evalPoint(range.lowerBound());
    if (range.isBoundedAbove())
        endPoint = c.evalPoint(range.upperBound());
}

// The point at the lower (atUpper false) or upper bound; false when unbounded there.
template <class Curve, class Point> bool hasEnd(const Curve& c, bool atUpper, Point& pnt)
{
    AcGeInterval iv;
    c.getInterval(iv);
    if (!(atUpper ? iv.isBoundedAbove() : iv.isBoundedBelow()))
        return false;
    pnt = c.evalPoint(atUpper ? iv.upperBound() : iv.lowerBound());
    return true;
}

template <class Curve, class Point>
bool isOnAt(const Curve& c, const Point& pnt, double& param, const AcGeTol& tol)
{
    double t = c.paramOf(pnt, tol);
    if (pnt.distanceTo(c.evalPoint(t)) > tol.equalPoint())
        return false;
    param = t;
    return true;
}

template <class Curve> bool isInInterval(const Curve& c, double param)
{
    AcGeInterval iv;
    c.getInterval(iv);
    iv.setTolerance(0.0);
    return iv.contains(param);
}

template <class Curve, class Point> bool endsMeet(const Curve& c, const AcGeTol& tol)
{
    Point s, e;
    return c.hasStartPoint(s) && c.hasEndPoint(e) && s.isEqualTo(e, tol);
}

// numSample points at equal parameter steps, both ends included (one sample: the start).
template <class Curve, class Points>
void getSamplePoints(const Curve& c, int numSample, Points& pointArray, AcGeDoubleArray& paramArray)
{
    pointArray.removeAll();
    paramArray.removeAll();
    AcGeInterval iv;
    c.getInterval(iv);
    if (!iv.isBounded() || numSample < 1)
        return;
    double lo = iv.lowerBound(), hi = iv.upperBound();
    for (int i = 0; i < numSample; ++i)
    {
        double t =
            numSample == 1 ? lo : (i + 1 == numSample ? hi : lo + (hi - lo) * i / (numSample - 1));
        paramArray.append(t);
        pointArray.append(c.evalPoint(t));
    }
}

} // namespace gecurve
