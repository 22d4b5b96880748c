// Straight curves of the plane, by direct formulas (header-only: they are the hot path).
#pragma once
#include "ge_curve2d.h"

// A line through a point along a vector; the parameter t gives base + t * vector.
class AcGeLinearEnt2d : public AcGeCurve2d
{
public:
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kLinearEnt2d || AcGeCurve2d::isKindOf(id);
    }
    AcGePoint2d pointOnLine() const { return m_base; }
    // The unit direction.
    AcGeVector2d direction() const { return m_dir.normal(); }

    AcGePoint2d evalPoint(double param) const override { return m_base + m_dir * param; }
    AcGePoint2d evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const override
    {
        derivArray.setLogicalLength(numDeriv > 0 ? numDeriv : 0);
        for (int i = 0; i < numDeriv; ++i)
            derivArray[i] = i == 0 ? m_dir : AcGeVector2d();
        return evalPoint(param);
    }
    double length(double fromParam, double toParam,
                  double tol = AcGeContext::gTol.equalPoint()) const override
    {
        return std::fabs(toParam - fromParam) * m_dir.length();
    }
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = AcGeContext::gTol.equalPoint()) const override
    {
        double len = m_dir.length();
        if (!(len > 0.0))
            return datumParam;
        return posParamDir ? datumParam + length / len : datumParam - length / len;
    }
    // The parameter of the foot of pnt on the carrier, held to the interval.
    double paramOf(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override
    {
        double len2 = m_dir.lengthSqrd();
        double t = len2 > 0.0 ? (pnt - m_base).dotProduct(m_dir) / len2 : 0.0;
        clampParam(t);
        return t;
    }
    AcGePoint2d closestPointTo(const AcGePoint2d& pnt,
                               const AcGeTol& tol = AcGeContext::gTol) const override
    {
        return evalPoint(paramOf(pnt, tol));
    }
    using AcGeCurve2d::closestPointTo;
    using AcGeCurve2d::isOn;
    bool isOn(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override
    {
        return pnt.distanceTo(closestPointTo(pnt, tol)) <= tol.equalPoint();
    }
    bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override { return false; }
    bool isParallelTo(const AcGeLinearEnt2d& line, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return m_dir.isParallelTo(line.m_dir, tol);
    }
    bool isColinearTo(const AcGeLinearEnt2d& line, const AcGeTol& tol = AcGeContext::gTol) const
    {
        if (!isParallelTo(line, tol))
            return false;
        AcGeVector2d u = m_dir.normal();
        return std::fabs(u.crossProduct(line.m_base - m_base)) <= tol.equalPoint();
    }
    bool isPerpendicularTo(const AcGeLinearEnt2d& line,
                           const AcGeTol& tol = AcGeContext::gTol) const
    {
        return m_dir.isPerpendicularTo(line.m_dir, tol);
    }
    // The crossing of the two carrier lines, when it lies on both entities; false for
    // parallel lines.
    bool intersectWith(const AcGeLinearEnt2d& line, AcGePoint2d& intPnt,
                       const AcGeTol& tol = AcGeContext::gTol) const
    {
        double d = m_dir.crossProduct(line.m_dir);
        if (std::fabs(d) <= 1e-300 || isParallelTo(line, tol))
            return false;
        double t = (line.m_base - m_base).crossProduct(line.m_dir) / d;
        AcGePoint2d p = evalPoint(t);
        if (!isOn(p, tol) || !line.isOn(p, tol))
            return false;
        intPnt = p;
        return true;
    }
    AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) override
    {
        m_base = xfm * m_base;
        m_dir = xfm * m_dir;
        return *this;
    }

protected:
    constexpr AcGeLinearEnt2d() = default;
    constexpr AcGeLinearEnt2d(const AcGePoint2d& base, const AcGeVector2d& dir)
        : m_base(base), m_dir(dir)
    {
    }
    // Holds t to the interval; false when it is unbounded.
    virtual bool clampParam(double& t) const = 0;

    AcGePoint2d m_base;
    AcGeVector2d m_dir = AcGeVector2d(1, 0);
};

// The infinite line.
class AcGeLine2d : public AcGeLinearEnt2d
{
public:
    static const AcGeLine2d kXAxis;
    static const AcGeLine2d kYAxis;

    constexpr AcGeLine2d() = default;
    constexpr AcGeLine2d(const AcGePoint2d& pnt, const AcGeVector2d& vec)
        : AcGeLinearEnt2d(pnt, vec)
    {
    }
    AcGeLine2d(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2)
        : AcGeLinearEnt2d(pnt1, pnt2 - pnt1)
    {
    }
    AcGeLine2d& set(const AcGePoint2d& pnt, const AcGeVector2d& vec)
    {
        m_base = pnt;
        m_dir = vec;
        return *this;
    }
    AcGeLine2d& set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2)
    {
        return set(pnt1, pnt2 - pnt1);
    }

    AcGe::EntityId type() const override { return AcGe::kLine2d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kLine2d || AcGeLinearEnt2d::isKindOf(id);
    }
    AcGeEntity2d* copy() const override { return new AcGeLine2d(*this); }
    void getInterval(AcGeInterval& range) const override { range.set(); }
    bool setInterval(const AcGeInterval&) override { return false; }
    void getSplitCurves(double param, AcGeCurve2d*& piece1, AcGeCurve2d*& piece2) const override
    {
        piece1 = piece2 = nullptr;
    }
    AcGeCurve2d& reverseParam() override
    {
        m_dir = -m_dir;
        return *this;
    }

protected:
    bool clampParam(double&) const override { return false; }
};

// The segment from start to end point: parameter 0 at the start and 1 at the end, unless the
// interval was changed.
class AcGeLineSeg2d final : public AcGeLinearEnt2d
{
public:
    AcGeLineSeg2d() = default;
    AcGeLineSeg2d(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2)
        : AcGeLinearEnt2d(pnt1, pnt2 - pnt1)
    {
    }
    AcGeLineSeg2d(const AcGePoint2d& pnt, const AcGeVector2d& vec) : AcGeLinearEnt2d(pnt, vec) {}
    AcGeLineSeg2d& set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2)
    {
        m_base = pnt1;
        m_dir = pnt2 - pnt1;
        m_lower = 0.0;
        m_upper = 1.0;
        return *this;
    }
    AcGeLineSeg2d& set(const AcGePoint2d& pnt, const AcGeVector2d& vec)
    {
        return set(pnt, pnt + vec);
    }

    AcGe::EntityId type() const override { return AcGe::kLineSeg2d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kLineSeg2d || AcGeLinearEnt2d::isKindOf(id);
    }
    AcGeEntity2d* copy() const override { return new AcGeLineSeg2d(*this); }

    AcGePoint2d startPoint() const { return evalPoint(m_lower); }
    AcGePoint2d endPoint() const { return evalPoint(m_upper); }
    AcGePoint2d midPoint() const { return evalPoint(0.5 * (m_lower + m_upper)); }
    double length() const { return (m_upper - m_lower) * m_dir.length(); }
    using AcGeLinearEnt2d::length;
    // The point at the given fraction from start (0) to end (1).
    AcGePoint2d baryComb(double blendCoeff) const
    {
        return evalPoint(m_lower + blendCoeff * (m_upper - m_lower));
    }

    void getInterval(AcGeInterval& range) const override { range.set(m_lower, m_upper); }
    // The inherited formulas with the clamp to the interval written in: the
    // class is final, so a caller that holds a segment makes no virtual call.
    double paramOf(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override
    {
        double len2 = m_dir.lengthSqrd();
        double t = len2 > 0.0 ? (pnt - m_base).dotProduct(m_dir) / len2 : 0.0;
        return t < m_lower ? m_lower : (t > m_upper ? m_upper : t);
    }
    AcGePoint2d closestPointTo(const AcGePoint2d& pnt,
                               const AcGeTol& tol = AcGeContext::gTol) const override
    {
        return evalPoint(paramOf(pnt, tol));
    }
    using AcGeLinearEnt2d::closestPointTo;
    using AcGeLinearEnt2d::isOn;
    bool isOn(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override
    {
        return pnt.distanceTo(closestPointTo(pnt, tol)) <= tol.equalPoint();
    }
    // Moves the end points along the carrier; a reversed range is refused.
    bool setInterval(const AcGeInterval& range) override
    {
        if (!range.isBounded() || !(range.lowerBound() <= range.upperBound()))
            return false;
        m_lower = range.lowerBound();
        m_upper = range.upperBound();
        return true;
    }
    void getSplitCurves(double param, AcGeCurve2d*& piece1, AcGeCurve2d*& piece2) const override
    {
        splitTrimmedCurve<AcGeLineSeg2d>(*this, &AcGeLineSeg2d::m_lower, &AcGeLineSeg2d::m_upper,
                                         param, piece1, piece2);
    }
    AcGeCurve2d& reverseParam() override
    {
        AcGePoint2d s = startPoint(), e = endPoint();
        return set(e, s);
    }
    double lowerParam() const { return m_lower; }
    double upperParam() const { return m_upper; }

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
