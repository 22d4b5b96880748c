// NURBS curves of the plane on Open CASCADE (kept out of this header).
#pragma once
#include "ge_nurb_curve.h"

class AcGeEllipArc2d;
class AcGeLineSeg2d;

class AcGeNurbCurve2d final : public AcGeNurbCurveT<AcGeNurbCurve2d, AcGeDim2d>
{
public:
    AcGeNurbCurve2d() = default;
    // Non-rational. A knot vector of numControlPoints + degree + 1 knots; a periodic curve may
    // also give one period of knots (numControlPoints + 1) with its control points unwrapped.
    AcGeNurbCurve2d(int degree, const AcGeKnotVector& knots, const AcGePoint2dArray& controlPoints,
                    bool isPeriodic = false)
    {
        set(degree, knots, controlPoints, AcGeDoubleArray(), isPeriodic);
    }
    // Rational when weights is not empty.
    AcGeNurbCurve2d(int degree, const AcGeKnotVector& knots, const AcGePoint2dArray& controlPoints,
                    const AcGeDoubleArray& weights, bool isPeriodic = false)
    {
        set(degree, knots, controlPoints, weights, isPeriodic);
    }
    // Interpolates the fit points (cubic).
    AcGeNurbCurve2d(const AcGePoint2dArray& fitPoints,
                    const AcGeTol& fitTolerance = AcGeContext::gTol);
    explicit AcGeNurbCurve2d(const AcGeEllipArc2d& ellipse);
    explicit AcGeNurbCurve2d(const AcGeLineSeg2d& lineSeg);

    AcGe::EntityId type() const override { return AcGe::kNurbCurve2d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kNurbCurve2d || id == AcGe::kSplineEnt2d || AcGeCurve2d::isKindOf(id);
    }
    AcGeEntity2d* copy() const override { return new AcGeNurbCurve2d(*this); }
};

extern template class AcGeNurbCurveT<AcGeNurbCurve2d, AcGeDim2d>;
