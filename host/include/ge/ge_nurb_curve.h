// What the NURBS curves of the plane and of space share: the definition, its Open CASCADE curve
// and every query answered from them, written once over the types of one dimension.
#pragma once
#include "ge_curve2d.h"
#include "ge_curve3d.h"
#include "ge_knot_vector.h"
#include <memory>

// The types of one dimension.
struct AcGeDim2d
{
    typedef AcGePoint2d Point;
    typedef AcGePoint2dArray Points;
    typedef AcGeVector2d Vector;
    typedef AcGeVector2dArray Vectors;
    typedef AcGeMatrix2d Matrix;
    typedef AcGeEntity2d Entity;
    typedef AcGeCurve2d Curve;
};
struct AcGeDim3d
{
    typedef AcGePoint3d Point;
    typedef AcGePoint3dArray Points;
    typedef AcGeVector3d Vector;
    typedef AcGeVector3dArray Vectors;
    typedef AcGeMatrix3d Matrix;
    typedef AcGeEntity3d Entity;
    typedef AcGeCurve3d Curve;
};

// The Open CASCADE curve of one dimension (defined by the host's bridge, not here).
template <class Dim> struct AcGeNurbCurveImpl;

// The body of AcGeNurbCurve2d and AcGeNurbCurve3d (Derived). The member functions are defined
// in the host and instantiated there for those two classes only.
template <class Derived, class Dim> class AcGeNurbCurveT : public Dim::Curve
{
public:
    typedef typename Dim::Point Point;
    typedef typename Dim::Points Points;
    typedef typename Dim::Curve Curve;
    typedef AcGeNurbCurveImpl<Dim> Impl;

    Derived& set(int degree, const AcGeKnotVector& knots, const Points& controlPoints,
                 const AcGeDoubleArray& weights, bool isPeriodic = false);

    // False when the definition could not make a curve (bad degree, knots, weights or points);
    // such a curve evaluates to its first control point (or the origin) and has zero length.
    bool isValid() const { return m_impl != nullptr; }
    int degree() const { return m_degree; }
    int order() const { return m_degree + 1; }
    bool isRational() const { return !m_weights.isEmpty(); }
    bool isPeriodic(double& period) const;
    int numControlPoints() const { return m_controlPoints.length(); }
    Point controlPointAt(int idx) const { return m_controlPoints[idx]; }
    Derived& setControlPointAt(int idx, const Point& pnt);
    int numWeights() const { return m_weights.length(); }
    double weightAt(int idx) const { return m_weights.isEmpty() ? 1.0 : m_weights[idx]; }
    Derived& setWeightAt(int idx, double weight);
    int numKnots() const { return m_knots.length(); }
    double knotAt(int idx) const { return m_knots[idx]; }
    const AcGeKnotVector& knots() const { return m_knots; }
    void getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeKnotVector& knots,
                           Points& controlPoints, AcGeDoubleArray& weights) const;
    // Closes an open curve with a straight span from its end back to its start.
    Derived& makeClosed();

    Point evalPoint(double param) const override;
    Point evalPoint(double param, int numDeriv, typename Dim::Vectors& derivArray) const override;
    void getInterval(AcGeInterval& range) const override { range.set(m_lower, m_upper); }
    // Trims to a range inside the knot range; false (and unchanged) otherwise.
    bool setInterval(const AcGeInterval& range) override;
    double length(double fromParam, double toParam,
                  double tol = AcGeContext::gTol.equalPoint()) const override;
    using Curve::length;
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = AcGeContext::gTol.equalPoint()) const override;
    Point closestPointTo(const Point& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    using Curve::closestPointTo;
    double paramOf(const Point& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override;
    // Pieces share the definition and keep the parameters: each is this curve trimmed.
    void getSplitCurves(double param, Curve*& piece1, Curve*& piece2) const override;
    Curve& reverseParam() override;
    typename Dim::Entity& transformBy(const typename Dim::Matrix& xfm) override;

    // The Open CASCADE curve (for the host's own algorithms); null for an invalid definition.
    const Impl* impl() const { return m_impl.get(); }

protected:
    AcGeNurbCurveT() = default;
    // Takes the definition of an Open CASCADE B-spline (the handle's type is the host's).
    template <class Handle> void adopt(const Handle& curve);
    // Interpolates the fit points (cubic); prepare(interpolator) may load end tangents.
    template <class Prepare>
    void interpolate(const Points& fitPoints, const AcGeTol& fitTolerance, Prepare prepare);
    // The exact NURBS form of a conic (an elliptical arc of this dimension).
    void setConic(const Curve& conic);
    // The straight segment from start to end, of degree 1.
    void setLine(const Point& start, const Point& end);
    void rebuild();

    int m_degree = 1;
    bool m_periodic = false;
    AcGeKnotVector m_knots;
    Points m_controlPoints;
    AcGeDoubleArray m_weights;
    Points m_fitPoints; // kept by the curves of space that were interpolated
    double m_lower = 0.0;
    double m_upper = 0.0;
    std::shared_ptr<const Impl> m_impl; // immutable Open CASCADE curve, shared by copies
};
