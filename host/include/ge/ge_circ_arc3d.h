// Circles and circular arcs of space, by direct formulas.
#pragma once
#include "ge_curve3d.h"

// The parameter is the angle about the normal (counter-clockwise seen against it) from the
// reference vector; the interval runs from the start to the end angle.
class AcGeCircArc3d : public AcGeCurve3d
{
public:
    AcGeCircArc3d() = default;
    AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    {
        set(center, normal, radius);
    }
    AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec,
                  double radius, double startAngle = 0.0, double endAngle = AcGe::kTwoPi)
    {
        set(center, normal, refVec, radius, startAngle, endAngle);
    }
    // Through three points, from startPoint through pnt to endPoint.
    AcGeCircArc3d(const AcGePoint3d& startPoint, const AcGePoint3d& pnt,
                  const AcGePoint3d& endPoint)
    {
        set(startPoint, pnt, endPoint);
    }

    AcGeCircArc3d& set(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
    AcGeCircArc3d& set(const AcGePoint3d& center, const AcGeVector3d& normal,
                       const AcGeVector3d& refVec, double radius, double startAngle,
                       double endAngle);
    // Collinear or coincident points give a zero-radius arc at the start point.
    AcGeCircArc3d& set(const AcGePoint3d& startPoint, const AcGePoint3d& pnt,
                       const AcGePoint3d& endPoint);

    AcGe::EntityId type() const override { return AcGe::kCircArc3d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kCircArc3d || AcGeCurve3d::isKindOf(id);
    }
    AcGeEntity3d* copy() const override { return new AcGeCircArc3d(*this); }

    AcGePoint3d center() const { return m_center; }
    AcGeVector3d normal() const { return m_normal; }
    AcGeVector3d refVec() const { return m_refVec; }
    double radius() const { return m_radius; }
    double startAng() const { return m_startAng; }
    double endAng() const { return m_endAng; }
    AcGePoint3d startPoint() const { return evalPoint(m_startAng); }
    AcGePoint3d endPoint() const { return evalPoint(m_endAng); }
    void getPlane(AcGePlane& plane) const
    {
        plane = AcGePlane(m_center, m_refVec, m_normal.crossProduct(m_refVec));
    }
    AcGeCircArc3d& setCenter(const AcGePoint3d& center)
    {
        m_center = center;
        return *this;
    }
    AcGeCircArc3d& setRadius(double radius)
    {
        m_radius = radius;
        return *this;
    }
    // The end angle is raised by whole turns until it is not below the start angle.
    AcGeCircArc3d& setAngles(double startAngle, double endAngle);
    AcGeCircArc3d& setAxes(const AcGeVector3d& normal, const AcGeVector3d& refVec);

    AcGePoint3d evalPoint(double param) const override
    {
        return m_center + (m_refVec * std::cos(param) + m_perp * std::sin(param)) * m_radius;
    }
    AcGePoint3d evalPoint(double param, int numDeriv, AcGeVector3dArray& derivArray) const override;
    void getInterval(AcGeInterval& range) const override { range.set(m_startAng, m_endAng); }
    bool setInterval(const AcGeInterval& range) override;
    double length(double fromParam, double toParam,
                  double tol = AcGeContext::gTol.equalPoint()) const override
    {
        return std::fabs(toParam - fromParam) * m_radius;
    }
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
    AcGeVector3d m_normal = AcGeVector3d(0, 0, 1);
    AcGeVector3d m_refVec = AcGeVector3d(1, 0, 0);
    AcGeVector3d m_perp = AcGeVector3d(0, 1, 0); // normal x refVec
    double m_radius = 0.0;
    double m_startAng = 0.0;
    double m_endAng = AcGe::kTwoPi;
};
