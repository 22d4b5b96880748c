// The circular arc entity, counter-clockwise about its normal from the start
// to the end angle. Its parameter is the angle: from the start angle to the end
// angle, which is taken 2π further when it is not greater.
#pragma once
#include "db/db_curve.h"

class AcDbArc : public AcDbCurve
{
public:
    ACRX_DECLARE_MEMBERS(AcDbArc);
    AcDbArc();
    AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle);
    AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
            double endAngle);
    ~AcDbArc() override;
    AcRxObject* clone() const override;

    AcGePoint3d center() const { return m_Center; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const { return m_Radius; }
    Acad::ErrorStatus setRadius(double radius);
    // Angles in [0, 2π).
    double startAngle() const { return m_StartAngle; }
    Acad::ErrorStatus setStartAngle(double angle);
    double endAngle() const { return m_EndAngle; }
    Acad::ErrorStatus setEndAngle(double angle);
    double totalAngle() const;
    double length() const;
    AcGeVector3d normal() const { return m_Normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const { return m_Thickness; }
    Acad::ErrorStatus setThickness(double thickness);

    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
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
    Acad::ErrorStatus getOrthoProjectedCurve(const AcGePlane& plane,
                                             AcDbCurve*& projCrv) const override;
    Acad::ErrorStatus getProjectedCurve(const AcGePlane& plane, const AcGeVector3d& projDir,
                                        AcDbCurve*& projCrv) const override;
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params,
                                     AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus reverseCurve() override;

private:
    bool valid() const;
    AcGePoint3d m_Center;
    AcGeVector3d m_Normal = AcGeVector3d::kZAxis;
    double m_Radius = 0.0;
    double m_StartAngle = 0.0;
    double m_EndAngle = 0.0;
    double m_Thickness = 0.0;
};
