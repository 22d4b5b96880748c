// NURBS curves of space on Open CASCADE (kept out of this header).
#pragma once
#include "ge_nurb_curve.h"

class AcGeEllipArc3d;
class AcGeLineSeg3d;
class AcGePlane;

class AcGeNurbCurve3d : public AcGeNurbCurveT<AcGeNurbCurve3d, AcGeDim3d>
{
public:
    AcGeNurbCurve3d() = default;
    // Non-rational. A knot vector of numControlPoints + degree + 1 knots; a periodic curve may
    // also give one period of knots (numControlPoints + 1) and its control points unwrapped.
    AcGeNurbCurve3d(int degree, const AcGeKnotVector& knots, const AcGePoint3dArray& controlPoints,
                    bool isPeriodic = false)
    {
        set(degree, knots, controlPoints, AcGeDoubleArray(), isPeriodic);
    }
    // Rational when weights is not empty.
    AcGeNurbCurve3d(int degree, const AcGeKnotVector& knots, const AcGePoint3dArray& controlPoints,
                    const AcGeDoubleArray& weights, bool isPeriodic = false)
    {
        set(degree, knots, controlPoints, weights, isPeriodic);
    }
    // Interpolates the fit points (cubic), with end tangents when they are given.
    AcGeNurbCurve3d(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
                    const AcGeVector3d& endTangent, bool startTangentDefined = true,
                    bool endTangentDefined = true, const AcGeTol& fitTolerance = AcGeContext::gTol);
    AcGeNurbCurve3d(const AcGePoint3dArray& fitPoints,
                    const AcGeTol& fitTolerance = AcGeContext::gTol)
        : AcGeNurbCurve3d(fitPoints, AcGeVector3d(), AcGeVector3d(), false, false, fitTolerance)
    {
    }
    explicit AcGeNurbCurve3d(const AcGeEllipArc3d& ellipse);
    explicit AcGeNurbCurve3d(const AcGeLineSeg3d& lineSeg);

    AcGe::EntityId type() const override { return AcGe::kNurbCurve3d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kNurbCurve3d || id == AcGe::kSplineEnt3d || AcGeCurve3d::isKindOf(id);
    }
    AcGeEntity3d* copy() const override { return new AcGeNurbCurve3d(*this); }

    int numFitPoints() const { return m_fitPoints.length(); }
    bool getFitPointAt(int idx, AcGePoint3d& point) const;
    bool isPlanar(AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const override;
    AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane,
                               const AcGeTol& tol = AcGeContext::gTol) const override;
};

extern template class AcGeNurbCurveT<AcGeNurbCurve3d, AcGeDim3d>;
