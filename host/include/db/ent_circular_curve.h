// What circles and arcs share: centre, normal, radius and thickness, and every query that
// only needs the circle through them and the parameter range of the curve.
#pragma once
#include "db/db_curve.h"

namespace entgeom
{
struct Conic;
}

class AcDbCircularCurve : public AcDbCurve
{
public:
    ~AcDbCircularCurve() override;

    AcGePoint3d center() const { return m_Center; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const { return m_Radius; }
    // eInvalidInput for a radius that is not finite and positive.
    Acad::ErrorStatus setRadius(double radius);
    AcGeVector3d normal() const { return m_Normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const { return m_Thickness; }
    Acad::ErrorStatus setThickness(double thickness);

    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    // A map that does not keep the shape gives an ellipse.
    Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& xform,
                                         AcDbEntity*& pEnt) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const override;
    Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& secDeriv) const override;
    using AcDbCurve::getFirstDeriv;
    using AcDbCurve::getSecondDeriv;
    // With extend, the whole circle.
    Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                        bool extend = false) const override;
    using AcDbCurve::getClosestPointTo;
    // A moved copy when the curve's plane is parallel to the target, otherwise an ellipse.
    Acad::ErrorStatus getProjectedCurve(const AcGePlane& plane, const AcGeVector3d& projDir,
                                        AcDbCurve*& projCrv) const override;

protected:
    AcDbCircularCurve();
    AcDbCircularCurve(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
    AcDbCircularCurve(const AcDbCircularCurve&) = default;

    virtual bool valid() const;
    // The parameter range of the curve.
    virtual void getRange(double& t0, double& t1) const = 0;
    // The curve as centre plus perpendicular semi-axes over its parameter range.
    entgeom::Conic conic() const;
    // Moves centre, normal and radius with a shape-keeping map.
    Acad::ErrorStatus transformCircle(const AcGeMatrix3d& xform);

    AcGePoint3d m_Center;
    AcGeVector3d m_Normal = AcGeVector3d::kZAxis;
    double m_Radius = 0.0;
    double m_Thickness = 0.0;
};
