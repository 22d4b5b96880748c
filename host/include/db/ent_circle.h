// The circle entity. Its parameter is the angle from the x axis of its object
// coordinate system, 0 to 2π.
#pragma once
#include "db/db_curve.h"

class AcDbCircle : public AcDbCurve
{
public:
    ACRX_DECLARE_MEMBERS(AcDbCircle);
    AcDbCircle();
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
    ~AcDbCircle() override;
    AcRxObject* clone() const override;

    AcGePoint3d center() const { return m_Center; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const { return m_Radius; }
    // eInvalidInput for a radius that is not finite and positive.
    Acad::ErrorStatus setRadius(double radius);
    AcGeVector3d normal() const { return m_Normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const { return m_Thickness; }
    Acad::ErrorStatus setThickness(double thickness);
    double circumference() const;

    bool isClosed() const override { return true; }
    bool isPeriodic() const override { return true; }
    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    // Shape-keeping maps only; others give eCannotScaleNonUniformly (the
    // transformed copy is then an ellipse).
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& xform,
                                         AcDbEntity*& pEnt) const override;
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
    // A circle on a parallel plane, an ellipse on a tilted one.
    Acad::ErrorStatus getOrthoProjectedCurve(const AcGePlane& plane,
                                             AcDbCurve*& projCrv) const override;
    Acad::ErrorStatus getProjectedCurve(const AcGePlane& plane, const AcGeVector3d& projDir,
                                        AcDbCurve*& projCrv) const override;
    // Arcs between the parameters.
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params,
                                     AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getArea(double& area) const override;

private:
    bool valid() const;
    AcGePoint3d m_Center;
    AcGeVector3d m_Normal = AcGeVector3d::kZAxis;
    double m_Radius = 0.0;
    double m_Thickness = 0.0;
};
