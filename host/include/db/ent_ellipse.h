// The ellipse entity: centre, unit normal, major axis (its length is the major
// radius) and the ratio of the minor to the major radius. Points are
// centre + cos t · major + sin t · minor for the parameter t; the start and end
// angles are polar angles from the major axis, converted to parameters.
#pragma once
#include "db/db_curve.h"

class AcDbEllipse : public AcDbCurve
{
public:
    ACRX_DECLARE_MEMBERS(AcDbEllipse);
    AcDbEllipse();
    AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                const AcGeVector3d& majorAxis, double radiusRatio, double startAngle = 0.0,
                double endAngle = 6.28318530717958647692);
    ~AcDbEllipse() override;
    AcRxObject* clone() const override;

    // eInvalidInput for a zero normal or axis, an axis not perpendicular to the
    // normal, or a ratio outside (0, 1].
    Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                          const AcGeVector3d& majorAxis, double radiusRatio,
                          double startAngle = 0.0, double endAngle = 6.28318530717958647692);
    void get(AcGePoint3d& center, AcGeVector3d& unitNormal, AcGeVector3d& majorAxis,
             double& radiusRatio, double& startAngle, double& endAngle) const;

    AcGePoint3d center() const { return m_Center; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    AcGeVector3d normal() const { return m_Normal; }
    AcGeVector3d majorAxis() const { return m_Major; }
    AcGeVector3d minorAxis() const;
    double majorRadius() const { return m_Major.length(); }
    double minorRadius() const { return m_Major.length() * m_Ratio; }
    double radiusRatio() const { return m_Ratio; }
    Acad::ErrorStatus setRadiusRatio(double ratio);
    double startAngle() const { return angleAtParam(m_StartParam); }
    double endAngle() const;
    Acad::ErrorStatus setStartAngle(double angle);
    Acad::ErrorStatus setEndAngle(double angle);
    // The parameters directly (the drawing format stores these).
    Acad::ErrorStatus setStartParam(double param);
    Acad::ErrorStatus setEndParam(double param);
    Acad::ErrorStatus setParams(double start, double end);
    double paramAtAngle(double angle) const;
    double angleAtParam(double param) const;
    // A full ellipse (or no valid geometry).
    bool isNull() const;

    bool isClosed() const override;
    bool isPeriodic() const override { return isClosed(); }
    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    // Any affine map: the image of an ellipse is an ellipse.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const override;
    Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& secDeriv) const override;
    using AcDbCurve::getFirstDeriv;
    using AcDbCurve::getSecondDeriv;
    Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                        bool extend = false) const override;
    using AcDbCurve::getClosestPointTo;
    Acad::ErrorStatus getProjectedCurve(const AcGePlane& plane, const AcGeVector3d& projDir,
                                        AcDbCurve*& projCrv) const override;
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params,
                                     AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getArea(double& area) const override;

private:
    bool valid() const;
    AcGePoint3d m_Center;
    AcGeVector3d m_Normal = AcGeVector3d::kZAxis;
    AcGeVector3d m_Major = AcGeVector3d::kXAxis;
    double m_Ratio = 1.0;
    double m_StartParam = 0.0;
    double m_EndParam = 6.28318530717958647692;
};
