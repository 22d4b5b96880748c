// Ellipses and elliptical arcs of space. Points and derivatives by direct formulas; length,
// parameter at length and closest points on Open CASCADE.
#pragma once
#include "ge_circ_arc3d.h"

// The parameter t gives center + majorRadius * cos(t) * majorAxis + minorRadius * sin(t) *
// minorAxis; the interval runs from the start to the end angle.
class AcGeEllipArc3d : public AcGeCurve3d
{
public:
    AcGeEllipArc3d() = default;
    explicit AcGeEllipArc3d(const AcGeCircArc3d& arc);
    AcGeEllipArc3d(const AcGePoint3d& center, const AcGeVector3d& majorAxis,
                   const AcGeVector3d& minorAxis, double majorRadius, double minorRadius,
                   double startAngle = 0.0, double endAngle = AcGe::kTwoPi)
    {
        set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
    }
    AcGeEllipArc3d& set(const AcGePoint3d& center, const AcGeVector3d& majorAxis,
                        const AcGeVector3d& minorAxis, double majorRadius, double minorRadius,
                        double startAngle = 0.0, double endAngle = AcGe::kTwoPi);

    AcGe::EntityId type() const override { return AcGe::kEllipArc3d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kEllipArc3d || AcGeCurve3d::isKindOf(id);
    }
    AcGeEntity3d* copy() const override { return new AcGeEllipArc3d(*this); }

    AcGePoint3d center() const { return m_center; }
    AcGeVector3d majorAxis() const { return m_majorAxis; }
    AcGeVector3d minorAxis() const { return m_minorAxis; }
    double majorRadius() const { return m_majorRadius; }
    double minorRadius() const { return m_minorRadius; }
    AcGeVector3d normal() const { return m_majorAxis.crossProduct(m_minorAxis).normal(); }
    double startAng() const { return m_startAng; }
    double endAng() const { return m_endAng; }
    AcGePoint3d startPoint() const { return evalPoint(m_startAng); }
    AcGePoint3d endPoint() const { return evalPoint(m_endAng); }
    bool isCircular(const AcGeTol& tol = AcGeContext::gTol) const
    {
        return std::fabs(m_majorRadius - m_minorRadius) <= tol.equalPoint();
    }
    void getPlane(AcGePlane& plane) const { plane = AcGePlane(m_center, m_majorAxis, m_minorAxis); }
    AcGeEllipArc3d& setCenter(const AcGePoint3d& center)
    {
        m_center = center;
        return *this;
    }
    AcGeEllipArc3d& setMajorRadius(double r)
    {
        m_majorRadius = r;
        return *this;
    }
    AcGeEllipArc3d& setMinorRadius(double r)
    {
        m_minorRadius = r;
        return *this;
    }
    AcGeEllipArc3d& setAxes(const AcGeVector3d& majorAxis, const AcGeVector3d& minorAxis);
    AcGeEllipArc3d& setAngles(double startAngle, double endAngle);

    AcGePoint3d evalPoint(double param) const override
    {
        return m_center + m_majorAxis * (m_majorRadius * std::cos(param)) +
               m_minorAxis * (m_minorRadius * std::sin(param));
    }
    AcGePoint3d evalPoint(double param, int numDeriv, AcGeVector3dArray& derivArray) const override;
    void getInterval(AcGeInterval& range) const override { range.set(m_startAng, m_endAng); }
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

private:
    AcGePoint3d m_center;
    AcGeVector3d m_majorAxis = AcGeVector3d(1, 0, 0);
    AcGeVector3d m_minorAxis = AcGeVector3d(0, 1, 0);
    double m_majorRadius = 0.0;
    double m_minorRadius = 0.0;
    double m_startAng = 0.0;
    double m_endAng = AcGe::kTwoPi;
};
