#include "db/ent_mpolygon.h"

#include "db/ent_polyline.h"

ACRX_DXF_DEFINE_MEMBERS(AcDbMPolygon, AcDbEntity, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0,
                        MPOLYGON, "AcMPolygonObj");

AcDbMPolygon::AcDbMPolygon() = default;
AcDbMPolygon::AcDbMPolygon(const AcDbMPolygon& other) : AcDbEntity(other), m_Hatch(other.m_Hatch) {}
AcDbMPolygon::~AcDbMPolygon() = default;
AcRxObject* AcDbMPolygon::clone() const
{
    return new AcDbMPolygon(*this);
}

Acad::ErrorStatus AcDbMPolygon::appendMPolygonLoop(const AcGePoint2dArray& vertices,
                                                   const AcGeDoubleArray& bulges, bool, double)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    return m_Hatch.appendLoop(m_Hatch.numLoops() == 0 ? AcDbHatch::kExternal : AcDbHatch::kDefault,
                              vertices, bulges);
}

Acad::ErrorStatus AcDbMPolygon::getMPolygonLoopAt(int loopIndex, AcGePoint2dArray& vertices,
                                                  AcGeDoubleArray& bulges) const
{
    Adesk::Int32 type = 0;
    return m_Hatch.getLoopAt(loopIndex, type, vertices, bulges);
}

Acad::ErrorStatus AcDbMPolygon::removeMPolygonLoopAt(int loopIndex)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    return m_Hatch.removeLoopAt(loopIndex);
}

Acad::ErrorStatus AcDbMPolygon::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    return m_Hatch.getPlane(plane, planarity);
}

Acad::ErrorStatus AcDbMPolygon::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    return m_Hatch.transformBy(xform);
}

Acad::ErrorStatus AcDbMPolygon::explode(AcDbVoidPtrArray& entitySet) const
{
    if (m_Hatch.numLoops() == 0)
        return Acad::eDegenerateGeometry;
    for (int i = 0; i < m_Hatch.numLoops(); ++i)
    {
        AcGePoint2dArray pts;
        AcGeDoubleArray bulges;
        if (getMPolygonLoopAt(i, pts, bulges) != Acad::eOk)
            continue;
        AcDbPolyline* p = new AcDbPolyline(pts.length());
        for (int k = 0; k < pts.length(); ++k)
            p->addVertexAt(k, pts[k], bulges[k], 0.0, 0.0);
        p->setClosed(true);
        p->setNormal(m_Hatch.normal());
        p->setElevation(m_Hatch.elevation());
        p->setPropertiesFrom(this);
        entitySet.append(p);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMPolygon::getGeomExtents(AcDbExtents& extents) const
{
    return m_Hatch.getGeomExtents(extents);
}
