// Straight curves of space: infinite lines and line segments.
#pragma once
#include "ge_curve3d.h"

// A line through a point along a direction; the parameter t gives base + t * direction.
class AcGeLinearEnt3d : public AcGeCurve3d
{
public:
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kLinearEnt3d || AcGeCurve3d::isKindOf(id);
    }
    AcGePoint3d pointOnLine() const { return m_base; }
    // The unit direction.
    AcGeVector3d direction() const { return m_dir.normal(); }
    AcGePoint3d evalPoint(double param) const override { return m_base + m_dir * param; }
    AcGePoint3d evalPoint(double param, int numDeriv, AcGeVector3dArray& derivArray) const override;
    using AcGeCurve3d::isOn;
    // On the carrier line (for a segment: within its ends).
    bool isOn(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    // The line lies in the plane.
    bool isOn(const AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isParallelTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return m_dir.isParallelTo(line.m_dir, tol);
    }
    bool isColinearTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGeLinearEnt3d& line,
                           const AcGeTol& tol = AcGeContext::gTol) const
    {
        return m_dir.isPerpendicularTo(line.m_dir, tol);
    }
    // The crossing of the two carrier lines; false when they are parallel or skew.
    bool intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& intPt,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    bool intersectWith(const AcGePlanarEnt& plane, AcGePoint3d& intPt,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    // The plane through the line's base point perpendicular to it.
    AcGePlane perpPlane(const AcGePoint3d& pnt) const { return AcGePlane(pnt, direction()); }

    AcGePoint3d closestPointTo(const AcGePoint3d& pnt,
                               const AcGeTol& tol = AcGeContext::gTol) const override
    {
        return evalPoint(paramOf(pnt, tol));
    }
    double paramOf(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    double length(double fromParam, double toParam,
                  double tol = AcGeContext::gTol.equalPoint()) const override
    {
        return std::fabs(toParam - fromParam) * m_dir.length();
    }
    using AcGeCurve3d::length;
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = AcGeContext::gTol.equalPoint()) const override;
    bool isPlanar(AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const override;
    bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override { return false; }
    AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) override;

protected:
    constexpr AcGeLinearEnt3d() = default;
    constexpr AcGeLinearEnt3d(const AcGePoint3d& base, const AcGeVector3d& dir)
        : m_base(base), m_dir(dir)
    {
    }
    // The parameter interval; unbounded for an infinite line.
    virtual bool clampParam(double& t) const = 0;

    AcGePoint3d m_base;
    AcGeVector3d m_dir = AcGeVector3d(1, 0, 0);
};

class AcGeLine3d : public AcGeLinearEnt3d
{
public:
    static const AcGeLine3d kXAxis;
    static const AcGeLine3d kYAxis;
    static const AcGeLine3d kZAxis;

    constexpr AcGeLine3d() = default;
    constexpr AcGeLine3d(const AcGePoint3d& pnt, const AcGeVector3d& vec)
        : AcGeLinearEnt3d(pnt, vec)
    {
    }
    AcGeLine3d(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2)
        : AcGeLinearEnt3d(pnt1, pnt2 - pnt1)
    {
    }
    AcGeLine3d& set(const AcGePoint3d& pnt, const AcGeVector3d& vec)
    {
        m_base = pnt;
        m_dir = vec;
        return *this;
    }
    AcGeLine3d& set(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2)
    {
        return set(pnt1, pnt2 - pnt1);
    }

    AcGe::EntityId type() const override { return AcGe::kLine3d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kLine3d || AcGeLinearEnt3d::isKindOf(id);
    }
    AcGeEntity3d* copy() const override { return new AcGeLine3d(*this); }
    void getInterval(AcGeInterval& range) const override { range.set(); }
    bool setInterval(const AcGeInterval& range) override { return false; }
    void getSplitCurves(double param, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const override;
    AcGeCurve3d& reverseParam() override
    {
        m_dir = -m_dir;
        return *this;
    }
    AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane,
                               const AcGeTol& tol = AcGeContext::gTol) const override;

protected:
    bool clampParam(double&) const override { return false; }
};

// The segment from start to end point: parameter 0 at the start, 1 at the end, unless the
// interval was changed.
class AcGeLineSeg3d : public AcGeLinearEnt3d
{
public:
    AcGeLineSeg3d() = default;
    AcGeLineSeg3d(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2)
        : AcGeLinearEnt3d(pnt1, pnt2 - pnt1)
    {
    }
    AcGeLineSeg3d(const AcGePoint3d& pnt, const AcGeVector3d& vec) : AcGeLinearEnt3d(pnt, vec) {}
    AcGeLineSeg3d& set(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2)
    {
        m_base = pnt1;
        m_dir = pnt2 - pnt1;
        m_lower = 0.0;
        m_upper = 1.0;
        return *this;
    }
    AcGeLineSeg3d& set(const AcGePoint3d& pnt, const AcGeVector3d& vec)
    {
        return set(pnt, pnt + vec);
    }

    AcGe::EntityId type() const override { return AcGe::kLineSeg3d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kLineSeg3d || AcGeLinearEnt3d::isKindOf(id);
    }
    AcGeEntity3d* copy() const override { return new AcGeLineSeg3d(*this); }
    AcGePoint3d startPoint() const { return evalPoint(m_lower); }
    AcGePoint3d endPoint() const { return evalPoint(m_upper); }
    AcGePoint3d midPoint() const { return evalPoint(0.5 * (m_lower + m_upper)); }
    double length() const { return (m_upper - m_lower) * m_dir.length(); }
    using AcGeLinearEnt3d::length;
    void getInterval(AcGeInterval& range) const override { range.set(m_lower, m_upper); }
    bool setInterval(const AcGeInterval& range) override;
    void getSplitCurves(double param, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const override;
    AcGeCurve3d& reverseParam() override;
    AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane,
                               const AcGeTol& tol = AcGeContext::gTol) const override;

protected:
    bool clampParam(double& t) const override
    {
        t = t < m_lower ? m_lower : (t > m_upper ? m_upper : t);
        return true;
    }

private:
    double m_lower = 0.0;
    double m_upper = 1.0;
};
