// NURBS curves of the plane on Open CASCADE (kept out of this header).
#pragma once
#include "ge_curve2d.h"
#include "ge_knot_vector.h"
#include <memory>

class AcGeEllipArc2d;
class AcGeLineSeg2d;

class AcGeNurbCurve2d final : public AcGeCurve2d
{
public:
    AcGeNurbCurve2d();
    // Non-rational. A knot vector of numControlPoints + degree + 1 knots; a periodic curve may
    // also give one period of knots (numControlPoints + 1) with its control points unwrapped.
    AcGeNurbCurve2d(int degree, const AcGeKnotVector& knots, const AcGePoint2dArray& controlPoints,
                    bool isPeriodic = false);
    // Rational when weights is not empty.
    AcGeNurbCurve2d(int degree, const AcGeKnotVector& knots, const AcGePoint2dArray& controlPoints,
                    const AcGeDoubleArray& weights, bool isPeriodic = false);
    // Interpolates the fit points (cubic).
    AcGeNurbCurve2d(const AcGePoint2dArray& fitPoints,
                    const AcGeTol& fitTolerance = AcGeContext::gTol);
    explicit AcGeNurbCurve2d(const AcGeEllipArc2d& ellipse);
    explicit AcGeNurbCurve2d(const AcGeLineSeg2d& lineSeg);
    AcGeNurbCurve2d(const AcGeNurbCurve2d&);
    AcGeNurbCurve2d& operator=(const AcGeNurbCurve2d&);
    ~AcGeNurbCurve2d() override;

    AcGeNurbCurve2d& set(int degree, const AcGeKnotVector& knots,
                         const AcGePoint2dArray& controlPoints, const AcGeDoubleArray& weights,
                         bool isPeriodic = false);

    AcGe::EntityId type() const override { return AcGe::kNurbCurve2d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kNurbCurve2d || id == AcGe::kSplineEnt2d || AcGeCurve2d::isKindOf(id);
    }
    AcGeEntity2d* copy() const override { return new AcGeNurbCurve2d(*this); }

    // False when the definition could not make a curve (bad degree, knots, weights or points);
    // such a curve evaluates to its first control point (or the origin) and has zero length.
    bool isValid() const;
    int degree() const { return m_degree; }
    int order() const { return m_degree + 1; }
    bool isRational() const { return !m_weights.isEmpty(); }
    bool isPeriodic(double& period) const;
    int numControlPoints() const { return m_controlPoints.length(); }
    AcGePoint2d controlPointAt(int idx) const { return m_controlPoints[idx]; }
    AcGeNurbCurve2d& setControlPointAt(int idx, const AcGePoint2d& pnt);
    int numWeights() const { return m_weights.length(); }
    double weightAt(int idx) const { return m_weights.isEmpty() ? 1.0 : m_weights[idx]; }
    AcGeNurbCurve2d& setWeightAt(int idx, double weight);
    int numKnots() const { return m_knots.length(); }
    double knotAt(int idx) const { return m_knots[idx]; }
    const AcGeKnotVector& knots() const { return m_knots; }
    void getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeKnotVector& knots,
                           AcGePoint2dArray& controlPoints, AcGeDoubleArray& weights) const;
    // Closes an open curve with a straight span from its end back to its start.
    AcGeNurbCurve2d& makeClosed();

    AcGePoint2d evalPoint(double param) const override;
    AcGePoint2d evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const override;
    void getInterval(AcGeInterval& range) const override { range.set(m_lower, m_upper); }
    // Trims to a range inside the knot range; false (and unchanged) otherwise.
    bool setInterval(const AcGeInterval& range) override;
    double length(double fromParam, double toParam,
                  double tol = AcGeContext::gTol.equalPoint()) const override;
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = AcGeContext::gTol.equalPoint()) const override;
    AcGePoint2d closestPointTo(const AcGePoint2d& pnt,
                               const AcGeTol& tol = AcGeContext::gTol) const override;
    using AcGeCurve2d::closestPointTo;
    double paramOf(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override;
    void getSplitCurves(double param, AcGeCurve2d*& piece1, AcGeCurve2d*& piece2) const override;
    AcGeCurve2d& reverseParam() override;
    AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) override;

    struct Impl;
    // The Open CASCADE curve (for the host's own algorithms); null for an invalid definition.
    const Impl* impl() const { return m_impl.get(); }

private:
    void rebuild();

    int m_degree = 1;
    bool m_periodic = false;
    AcGeKnotVector m_knots;
    AcGePoint2dArray m_controlPoints;
    AcGeDoubleArray m_weights;
    double m_lower = 0.0;
    double m_upper = 0.0;
    std::shared_ptr<const Impl> m_impl; // immutable Open CASCADE curve, shared by copies
};
