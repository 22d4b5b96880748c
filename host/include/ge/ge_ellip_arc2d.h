// Ellipses and elliptical arcs of the plane. Points and derivatives by direct formulas;
// length, parameter at length, closest points and intersections on Open CASCADE.
#pragma once
#include "ge_circ_arc2d.h"

// The parameter t gives center + majorRadius * cos(t) * majorAxis + minorRadius * sin(t) *
// minorAxis (unit axes; the minor axis may lie either side of the major one); the interval
// runs from the start to the end angle, end >= start.
class AcGeEllipArc2d final : public AcGeCurve2d
{
public:
    AcGeEllipArc2d() = default;
    explicit AcGeEllipArc2d(const AcGeCircArc2d& arc);
    AcGeEllipArc2d(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                   const AcGeVector2d& minorAxis, double majorRadius, double minorRadius)
    {
        set(cent, majorAxis, minorAxis, majorRadius, minorRadius);
    }
    AcGeEllipArc2d(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                   const AcGeVector2d& minorAxis, double majorRadius, double minorRadius,
                   double startAngle, double endAngle)
    {
        set(cent, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
    }
    AcGeEllipArc2d& set(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                        const AcGeVector2d& minorAxis, double majorRadius, double minorRadius,
                        double startAngle = 0.0, double endAngle = AcGe::kTwoPi)
    {
        m_center = cent;
        m_majorRadius = majorRadius;
        m_minorRadius = minorRadius;
        setAxes(majorAxis, minorAxis);
        return setAngles(startAngle, endAngle);
    }

    AcGe::EntityId type() const override { return AcGe::kEllipArc2d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kEllipArc2d || AcGeCurve2d::isKindOf(id);
    }
    AcGeEntity2d* copy() const override { return new AcGeEllipArc2d(*this); }

    AcGePoint2d center() const { return m_center; }
    double majorRadius() const { return m_majorRadius; }
    double minorRadius() const { return m_minorRadius; }
    AcGeVector2d majorAxis() const { return m_majorAxis; }
    AcGeVector2d minorAxis() const { return m_minorAxis; }
    double startAng() const { return m_startAng; }
    double endAng() const { return m_endAng; }
    AcGePoint2d startPoint() const { return evalPoint(m_startAng); }
    AcGePoint2d endPoint() const { return evalPoint(m_endAng); }
    // The minor axis lies clockwise from the major one.
    bool isClockWise() const { return m_majorAxis.crossProduct(m_minorAxis) < 0.0; }
    bool isCircular(const AcGeTol& tol = AcGeContext::gTol) const
    {
        return std::fabs(m_majorRadius - m_minorRadius) <= tol.equalPoint();
    }
    bool isInside(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeEllipArc2d& setCenter(const AcGePoint2d& cent)
    {
        m_center = cent;
        return *this;
    }
    AcGeEllipArc2d& setMajorRadius(double r)
    {
        m_majorRadius = r;
        return *this;
    }
    AcGeEllipArc2d& setMinorRadius(double r)
    {
        m_minorRadius = r;
        return *this;
    }
    // The axes are made unit; a zero minor axis is taken perpendicular to the major one.
    AcGeEllipArc2d& setAxes(const AcGeVector2d& majorAxis, const AcGeVector2d& minorAxis)
    {
        AcGeVector2d u = majorAxis.normal(), v = minorAxis.normal();
        m_majorAxis = u.isZeroLength() ? AcGeVector2d(1, 0) : u;
        m_minorAxis = v.isZeroLength() ? m_majorAxis.perpVector() : v;
        return *this;
    }
    // The end angle is raised by whole turns until it is not below the start angle.
    AcGeEllipArc2d& setAngles(double startAngle, double endAngle)
    {
        m_startAng = startAngle;
        m_endAng = endAngle;
        if (std::isfinite(startAngle) && std::isfinite(endAngle) && endAngle < startAngle)
            m_endAng += AcGe::kTwoPi * std::ceil((startAngle - endAngle) / AcGe::kTwoPi);
        return *this;
    }

    AcGePoint2d evalPoint(double param) const override
    {
        double c = m_majorRadius * std::cos(param), s = m_minorRadius * std::sin(param);
        return AcGePoint2d(m_center.x + c * m_majorAxis.x + s * m_minorAxis.x,
                           m_center.y + c * m_majorAxis.y + s * m_minorAxis.y);
    }
    AcGePoint2d evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const override
    {
        derivArray.setLogicalLength(numDeriv > 0 ? numDeriv : 0);
        for (int i = 0; i < numDeriv; ++i)
        {
            double a = param + (i + 1) * (AcGe::kPi / 2);
            derivArray[i] = m_majorAxis * (m_majorRadius * std::cos(a)) +
                            m_minorAxis * (m_minorRadius * std::sin(a));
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
                  double tol = AcGeContext::gTol.equalPoint()) const override;
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = AcGeContext::gTol.equalPoint()) const override;
    AcGePoint2d closestPointTo(const AcGePoint2d& pnt,
                               const AcGeTol& tol = AcGeContext::gTol) const override
    {
        return evalPoint(paramOf(pnt, tol));
    }
    using AcGeCurve2d::closestPointTo;
    double paramOf(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override
    {
        return m_endAng - m_startAng >= AcGe::kTwoPi - 1e-12 ||
               startPoint().isEqualTo(endPoint(), tol);
    }
    void getSplitCurves(double param, AcGeCurve2d*& piece1, AcGeCurve2d*& piece2) const override
    {
        splitTrimmedCurve<AcGeEllipArc2d>(*this, &AcGeEllipArc2d::m_startAng,
                                          &AcGeEllipArc2d::m_endAng, param, piece1, piece2);
    }
    // Same points, run the other way.
    AcGeCurve2d& reverseParam() override
    {
        double s = -m_endAng, e = -m_startAng;
        m_minorAxis = -m_minorAxis;
        m_startAng = s;
        m_endAng = e;
        return *this;
    }
    AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) override;

private:
    AcGePoint2d m_center;
    AcGeVector2d m_majorAxis = AcGeVector2d(1, 0);
    AcGeVector2d m_minorAxis = AcGeVector2d(0, 1);
    double m_majorRadius = 0.0;
    double m_minorRadius = 0.0;
    double m_startAng = 0.0;
    double m_endAng = AcGe::kTwoPi;
};
