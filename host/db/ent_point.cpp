#include "db/ent_point.h"

#include "db/ent_ocs.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDbPoint, AcDbEntity, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0, POINT,
                        "AutoCAD");

AcDbPoint::AcDbPoint() = default;
AcDbPoint::AcDbPoint(const AcGePoint3d& position) : m_Position(position) {}
AcDbPoint::~AcDbPoint() = default;
AcRxObject* AcDbPoint::clone() const
{
    return new AcDbPoint(*this);
}

Acad::ErrorStatus AcDbPoint::setPosition(const AcGePoint3d& position)
{
    return setField(m_Position, position);
}

Acad::ErrorStatus AcDbPoint::setNormal(const AcGeVector3d& normal)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    const AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    m_Normal = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::setThickness(double thickness)
{
    return setField(m_Thickness, thickness, isFinite(thickness));
}

Acad::ErrorStatus AcDbPoint::setEcsRotation(double rotation)
{
    return setField(m_EcsRotation, rotation, isFinite(rotation));
}

Acad::ErrorStatus AcDbPoint::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    if (!isFinite(m_Position))
        return Acad::eInvalidInput;
    plane = AcGePlane(m_Position, m_Normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isAffine(xform))
        return Acad::eInvalidInput;
    m_Position.transformBy(xform);
    const AcGeVector3d n = (xform * m_Normal).normal();
    if (!n.isZeroLength())
        m_Normal = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::getGeomExtents(AcDbExtents& extents) const
{
    if (!isFinite(m_Position))
        return Acad::eInvalidExtents;
    extents = AcDbExtents(m_Position, m_Position);
    return Acad::eOk;
}
