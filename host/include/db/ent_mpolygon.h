// The multi-polygon: closed polyline loops in one plane with a fill, as the
// hatch draws it. Explode gives one closed lightweight polyline per loop.
#pragma once
#include "db/ent_hatch.h"

class AcDbMPolygon : public AcDbEntity
{
public:
    ACRX_DECLARE_MEMBERS(AcDbMPolygon);
    AcDbMPolygon();
    AcDbMPolygon(const AcDbMPolygon& other);
    ~AcDbMPolygon() override;
    AcRxObject* clone() const override;

    // The loop's points (a repeated first point closes it) and their bulges.
    Acad::ErrorStatus appendMPolygonLoop(const AcGePoint2dArray& vertices,
                                         const AcGeDoubleArray& bulges, bool excludeCrossing = true,
                                         double tol = 1e-6);
    int numMPolygonLoops() const { return m_Hatch.numLoops(); }
    Acad::ErrorStatus getMPolygonLoopAt(int loopIndex, AcGePoint2dArray& vertices,
                                        AcGeDoubleArray& bulges) const;
    Acad::ErrorStatus removeMPolygonLoopAt(int loopIndex);
    // The fill; stays the polygon's.
    AcDbHatch* hatch() { return &m_Hatch; }
    const AcDbHatch* hatch() const { return &m_Hatch; }
    AcGeVector3d normal() const { return m_Hatch.normal(); }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal) { return m_Hatch.setNormal(normal); }
    double elevation() const { return m_Hatch.elevation(); }
    Acad::ErrorStatus setElevation(double elevation) { return m_Hatch.setElevation(elevation); }
    Acad::ErrorStatus setPattern(AcDbHatch::HatchPatternType type, const ACHAR* name)
    {
        return m_Hatch.setPattern(type, name);
    }
    Acad::ErrorStatus evaluateHatch(bool underEstimateNumLines = false)
    {
        return m_Hatch.evaluateHatch(underEstimateNumLines);
    }
    Acad::ErrorStatus getArea(double& area) const { return m_Hatch.getArea(area); }

    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

private:
    AcDbHatch m_Hatch;
};
