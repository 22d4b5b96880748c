// The circle entity. Its parameter is the angle from the x axis of its object
// coordinate system, 0 to 2π.
#pragma once
#include "db/ent_circular_curve.h"

class AcDbCircle : public AcDbCircularCurve
{
public:
    ACRX_DECLARE_MEMBERS(AcDbCircle);
    AcDbCircle();
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
    ~AcDbCircle() override;
    AcRxObject* clone() const override;

    double circumference() const;

    bool isClosed() const override { return true; }
    bool isPeriodic() const override { return true; }
    // Shape-keeping maps only; others give eCannotScaleNonUniformly (the
    // transformed copy is then an ellipse).
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;

    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    // Arcs between the parameters.
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params,
                                     AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getArea(double& area) const override;

private:
    void getRange(double& t0, double& t1) const override;
};
