// The circular arc entity, counter-clockwise about its normal from the start
// to the end angle. Its parameter is the angle: from the start angle to the end
// angle, which is taken 2π further when it is not greater.
#pragma once
#include "db/ent_circular_curve.h"

class AcDbArc : public AcDbCircularCurve
{
public:
    ACRX_DECLARE_MEMBERS(AcDbArc);
    AcDbArc();
    AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle);
    AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
            double endAngle);
    ~AcDbArc() override;
    AcRxObject* clone() const override;

    // Angles in [0, 2π).
    double startAngle() const { return m_StartAngle; }
    Acad::ErrorStatus setStartAngle(double angle);
    double endAngle() const { return m_EndAngle; }
    Acad::ErrorStatus setEndAngle(double angle);
    double totalAngle() const;
    double length() const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;

    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params,
                                     AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus reverseCurve() override;

private:
    bool valid() const override;
    void getRange(double& t0, double& t1) const override;
    double m_StartAngle = 0.0;
    double m_EndAngle = 0.0;
};
