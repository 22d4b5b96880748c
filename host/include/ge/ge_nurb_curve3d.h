// NURBS curves of space on Open CASCADE (kept out of this header).
#pragma once
#include "ge_curve3d.h"
#include "ge_knot_vector.h"
#include <memory>

class AcGeEllipArc3d;
class AcGeLineSeg3d;

class AcGeNurbCurve3d : public AcGeCurve3d
{
public:
    AcGeNurbCurve3d();
    // Non-rational. A knot vector of numControlPoints + degree + 1 knots; a periodic curve may
    // also give one period of knots (numControlPoints + 1) and its control points unwrapped.
    AcGeNurbCurve3d(int degree, const AcGeKnotVector& knots, const AcGePoint3dArray& controlPoints,
                    bool isPeriodic = false);
    // Rational when weights is not empty.
    AcGeNurbCurve3d(int degree, const AcGeKnotVector& knots, const AcGePoint3dArray& controlPoints,
                    const AcGeDoubleArray& weights, bool isPeriodic = false);
    // Interpolates the fit points (cubic), with end tangents when they are given.
    AcGeNurbCurve3d(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
                    const AcGeVector3d& endTangent, bool startTangentDefined = true,
                    bool endTangentDefined = true, const AcGeTol& fitTolerance = AcGeContext::gTol);
    AcGeNurbCurve3d(const AcGePoint3dArray& fitPoints,
                    const AcGeTol& fitTolerance = AcGeContext::gTol);
    explicit AcGeNurbCurve3d(const AcGeEllipArc3d& ellipse);
    explicit AcGeNurbCurve3d(const AcGeLineSeg3d& lineSeg);
    AcGeNurbCurve3d(const AcGeNurbCurve3d&);
    AcGeNurbCurve3d& operator=(const AcGeNurbCurve3d&);
    ~AcGeNurbCurve3d() override;

    AcGeNurbCurve3d& set(int degree, const AcGeKnotVector& knots,
                         const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& weights,
                         bool isPeriodic = false);

    AcGe::EntityId type() const override { return AcGe::kNurbCurve3d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kNurbCurve3d || id == AcGe::kSplineEnt3d || AcGeCurve3d::isKindOf(id);
    }
    AcGeEntity3d* copy() const override { return new AcGeNurbCurve3d(*this); }

    // False when the definition could not make a curve (bad degree, knots or points); such a
    // curve evaluates to its first control point (or the origin) and has zero length.
    bool isValid() const;
    int degree() const { return m_degree; }
    int order() const { return m_degree + 1; }
    bool isRational() const { return !m_weights.isEmpty(); }
    bool isPeriodic(double& period) const;
    int numControlPoints() const { return m_controlPoints.length(); }
    AcGePoint3d controlPointAt(int idx) const { return m_controlPoints[idx]; }
    AcGeNurbCurve3d& setControlPointAt(int idx, const AcGePoint3d& pnt);
    int numWeights() const { return m_weights.length(); }
    double weightAt(int idx) const { return m_weights.isEmpty() ? 1.0 : m_weights[idx]; }
    AcGeNurbCurve3d& setWeightAt(int idx, double weight);
    int numKnots() const { return m_knots.length(); }
    double knotAt(int idx) const { return m_knots[idx]; }
    const AcGeKnotVector& knots() const { return m_knots; }
    void getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeKnotVector& knots,
                           AcGePoint3dArray& controlPoints, AcGeDoubleArray& weights) const;
    int numFitPoints() const { return m_fitPoints.length(); }
    bool getFitPointAt(int idx, AcGePoint3d& point) const;
    // Closes an open curve with a straight span from its end back to its start.
    AcGeNurbCurve3d& makeClosed();

    AcGePoint3d evalPoint(double param) const override;
    AcGePoint3d evalPoint(double param, int numDeriv, AcGeVector3dArray& derivArray) const override;
    void getInterval(AcGeInterval& range) const override { range.set(m_lower, m_upper); }
    bool setInterval(const AcGeInterval& range) override;
    double length(double fromParam, double toParam,
                  double tol = AcGeContext::gTol.equalPoint()) const override;
    using AcGeCurve3d::length;
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = AcGeContext::gTol.equalPoint()) const override;
    AcGePoint3d closestPointTo(const AcGePoint3d& pnt,
                               const AcGeTol& tol = AcGeContext::gTol) const override;
    double paramOf(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override;
    bool isPlanar(AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const override;
    void getSplitCurves(double param, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const override;
    AcGeCurve3d& reverseParam() override;
    AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane,
                               const AcGeTol& tol = AcGeContext::gTol) const override;
    AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) override;

    struct Impl;
    // The Open CASCADE curve (for the host's own algorithms); null for an invalid definition.
    const Impl* impl() const { return m_impl.get(); }

private:
    void rebuild();

    int m_degree = 1;
    bool m_periodic = false;
    AcGeKnotVector m_knots;
    AcGePoint3dArray m_controlPoints;
    AcGeDoubleArray m_weights;
    AcGePoint3dArray m_fitPoints;
    double m_lower = 0.0;
    double m_upper = 0.0;
    std::shared_ptr<const Impl> m_impl; // immutable Open CASCADE curve, shared by copies
};
