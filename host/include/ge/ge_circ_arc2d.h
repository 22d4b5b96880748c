// Circles and circular arcs of the plane, by direct formulas (header-only: the hot path).
#pragma once
#include "ge_line_seg2d.h"

// The parameter is the angle from the reference vector, counter-clockwise (clockwise for a
// clockwise arc); the interval runs from the start to the end angle, end >= start.
class AcGeCircArc2d final : public AcGeCurve2d
{
public:
    AcGeCircArc2d() = default;
    AcGeCircArc2d(const AcGePoint2d& cent, double radius) { set(cent, radius); }
    AcGeCircArc2d(const AcGePoint2d& cent, double radius, double startAngle, double endAngle,
                  const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false)
    {
        set(cent, radius, startAngle, endAngle, refVec, isClockWise);
    }
    // Through three points, from startPoint through point to endPoint.
    AcGeCircArc2d(const AcGePoint2d& startPoint, const AcGePoint2d& point,
                  const AcGePoint2d& endPoint)
    {
        set(startPoint, point, endPoint);
    }

    AcGeCircArc2d& set(const AcGePoint2d& cent, double radius)
    {
        return set(cent, radius, 0.0, AcGe::kTwoPi, AcGeVector2d(1, 0), false);
    }
    // A reversed angle range is taken the other way round: the end angle is raised by whole
    // turns until it is not below the start angle.
    AcGeCircArc2d& set(const AcGePoint2d& cent, double radius, double ang1, double ang2,
                       const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false)
    {
        m_center = cent;
        m_radius = radius;
        m_cw = isClockWise;
        setRefVec(refVec);
        return setAngles(ang1, ang2);
    }
    // Collinear or coincident points give a zero-radius arc at the start point.
    AcGeCircArc2d& set(const AcGePoint2d& startPoint, const AcGePoint2d& point,
                       const AcGePoint2d& endPoint)
    {
        AcGeVector2d a = point - startPoint, b = endPoint - startPoint;
        double d = 2.0 * a.crossProduct(b);
        double scale = a.lengthSqrd() + b.lengthSqrd();
        if (!(std::fabs(d) > 1e-14 * scale) || !std::isfinite(d))
        {
            m_center = startPoint;
            m_radius = 0.0;
            m_cw = false;
            m_ref.set(1, 0);
            m_startAng = m_endAng = 0.0;
            return *this;
        }
        // Circumcentre relative to the start point.
        double ux = (b.y * a.lengthSqrd() - a.y * b.lengthSqrd()) / d;
        double uy = (a.x * b.lengthSqrd() - b.x * a.lengthSqrd()) / d;
        m_center = startPoint + AcGeVector2d(ux, uy);
        m_radius = AcGeVector2d(ux, uy).length();
        m_cw = d < 0.0; // the middle point lies to the right of start -> end: clockwise
        m_ref.set(1, 0);
        double s = rawAngle(startPoint), e = rawAngle(endPoint);
        return setAngles(s, e);
    }

    AcGe::EntityId type() const override { return AcGe::kCircArc2d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kCircArc2d || AcGeCurve2d::isKindOf(id);
    }
    AcGeEntity2d* copy() const override { return new AcGeCircArc2d(*this); }

    AcGePoint2d center() const { return m_center; }
    double radius() const { return m_radius; }
    double startAng() const { return m_startAng; }
    double endAng() const { return m_endAng; }
    bool isClockWise() const { return m_cw; }
    AcGeVector2d refVec() const { return m_ref; }
    AcGePoint2d startPoint() const { return evalPoint(m_startAng); }
    AcGePoint2d endPoint() const { return evalPoint(m_endAng); }
    AcGeCircArc2d& setCenter(const AcGePoint2d& cent)
    {
        m_center = cent;
        return *this;
    }
    AcGeCircArc2d& setRadius(double radius)
    {
        m_radius = radius;
        return *this;
    }
    AcGeCircArc2d& setAngles(double startAng, double endAng)
    {
        m_startAng = startAng;
        m_endAng = endAng;
        if (std::isfinite(startAng) && std::isfinite(endAng) && endAng < startAng)
            m_endAng += AcGe::kTwoPi * std::ceil((startAng - endAng) / AcGe::kTwoPi);
        return *this;
    }
    AcGeCircArc2d& setRefVec(const AcGeVector2d& vec)
    {
        AcGeVector2d u = vec.normal();
        m_ref = u.isZeroLength() ? AcGeVector2d(1, 0) : u;
        return *this;
    }
    AcGeCircArc2d& setToComplement()
    {
        double s = m_endAng, e = m_startAng + AcGe::kTwoPi;
        m_startAng = s;
        m_endAng = e;
        return *this;
    }
    // Strictly inside the full circle.
    bool isInside(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return pnt.distanceTo(m_center) < m_radius - tol.equalPoint();
    }

    AcGePoint2d evalPoint(double param) const override
    {
        double c = std::cos(param), s = std::sin(param);
        AcGeVector2d p = perp();
        return AcGePoint2d(m_center.x + m_radius * (c * m_ref.x + s * p.x),
                           m_center.y + m_radius * (c * m_ref.y + s * p.y));
    }
    AcGePoint2d evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const override
    {
        derivArray.setLogicalLength(numDeriv > 0 ? numDeriv : 0);
        AcGeVector2d p = perp();
        for (int i = 0; i < numDeriv; ++i)
        {
            // d^k/dt^k of (cos t, sin t) is (cos(t + k pi/2), sin(t + k pi/2)).
            double a = param + (i + 1) * (AcGe::kPi / 2);
            derivArray[i] = (m_ref * std::cos(a) + p * std::sin(a)) * m_radius;
        }
        return evalPoint(param);
    }
    void getInterval(AcGeInterval& range) const override { range.set(m_startAng, m_endAng); }
    bool setInterval(const AcGeInterval& range) override
    {
        if (!range.isBounded() || !(range.lowerBound() <= range.upperBound()))
            return false;
        m_startAng = range.lowerBound();
        m_endAng = range.upperBound();
        return true;
    }
    double length(double fromParam, double toParam,
                  double tol = AcGeContext::gTol.equalPoint()) const override
    {
        return std::fabs(toParam - fromParam) * m_radius;
    }
    double length() const { return (m_endAng - m_startAng) * m_radius; }
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = AcGeContext::gTol.equalPoint()) const override
    {
        if (!(m_radius > 0.0))
            return datumParam;
        return posParamDir ? datumParam + length / m_radius : datumParam - length / m_radius;
    }
    // The parameter of the nearest point of the arc: the angle of pnt brought into the
    // interval, or the nearer end when the angle falls outside the arc.
    double paramOf(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override
    {
        double t = m_startAng + reduce(rawAngle(pnt) - m_startAng);
        if (t <= m_endAng)
            return t;
        // Outside: the gap past the end against the gap before the start.
        double past = t - m_endAng, before = m_startAng + AcGe::kTwoPi - t;
        return past <= before ? m_endAng : m_startAng;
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
    bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override
    {
        return m_endAng - m_startAng >= AcGe::kTwoPi - 1e-12 ||
               startPoint().isEqualTo(endPoint(), tol);
    }
    void getSplitCurves(double param, AcGeCurve2d*& piece1, AcGeCurve2d*& piece2) const override
    {
        splitTrimmedCurve<AcGeCircArc2d>(*this, &AcGeCircArc2d::m_startAng,
                                         &AcGeCircArc2d::m_endAng, param, piece1, piece2);
    }
    // Same points, run the other way: the angle is measured in the opposite sense.
    AcGeCurve2d& reverseParam() override
    {
        double s = -m_endAng, e = -m_startAng;
        m_cw = !m_cw;
        m_startAng = s;
        m_endAng = e;
        return *this;
    }
    AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) override;

    // The angle of pnt about the centre in this arc's parameter sense, in [0, 2*pi).
    double rawAngle(const AcGePoint2d& pnt) const
    {
        AcGeVector2d v = pnt - m_center;
        double a = std::atan2(m_ref.crossProduct(v), m_ref.dotProduct(v));
        if (m_cw)
            a = -a;
        return a < 0.0 ? a + AcGe::kTwoPi : a;
    }

private:
    AcGeVector2d perp() const
    {
        return m_cw ? AcGeVector2d(m_ref.y, -m_ref.x) : m_ref.perpVector();
    }
    static double reduce(double a)
    {
        double r = std::fmod(a, AcGe::kTwoPi);
        if (r < 0.0)
            r += AcGe::kTwoPi;
        return r >= AcGe::kTwoPi || !std::isfinite(r) ? 0.0 : r;
    }

    AcGePoint2d m_center;
    double m_radius = 0.0;
    AcGeVector2d m_ref = AcGeVector2d(1, 0);
    bool m_cw = false;
    double m_startAng = 0.0;
    double m_endAng = AcGe::kTwoPi;
};
