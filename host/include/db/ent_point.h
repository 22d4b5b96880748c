// The point entity: a position with an extrusion direction. Not a curve.
#pragma once
#include "db/db_entity.h"

class AcDbPoint : public AcDbEntity
{
public:
    ACRX_DECLARE_MEMBERS(AcDbPoint);
    AcDbPoint();
    explicit AcDbPoint(const AcGePoint3d& position);
    ~AcDbPoint() override;
    AcRxObject* clone() const override;

    AcGePoint3d position() const { return m_Position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGeVector3d normal() const { return m_Normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const { return m_Thickness; }
    Acad::ErrorStatus setThickness(double thickness);
    double ecsRotation() const { return m_EcsRotation; }
    Acad::ErrorStatus setEcsRotation(double rotation);

    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

private:
    AcGePoint3d m_Position;
    AcGeVector3d m_Normal = AcGeVector3d::kZAxis;
    double m_Thickness = 0.0;
    double m_EcsRotation = 0.0;
};
