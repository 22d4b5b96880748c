// The region: a planar area bounded by one closed loop of curves. Made from
// curves with createFromCurves; explode gives the boundary curves.
#pragma once
#include <memory>
#include <vector>

#include "db/db_curve.h"

class AcDbRegion : public AcDbEntity
{
public:
    ACRX_DECLARE_MEMBERS(AcDbRegion);
    AcDbRegion();
    AcDbRegion(const AcDbRegion& other);
    ~AcDbRegion() override;
    AcRxObject* clone() const override;

    // One region per closed curve and per closed chain of open curves (ends
    // meeting within a small tolerance); new regions, owned by the caller.
    // eInvalidInput when no loop closes.
    static Acad::ErrorStatus createFromCurves(const AcDbVoidPtrArray& curveSegments,
                                              AcDbVoidPtrArray& regions);

    bool isNull() const { return m_Curves.empty(); }
    int numCurves() const { return static_cast<int>(m_Curves.size()); }
    Acad::ErrorStatus getArea(double& area) const;
    Acad::ErrorStatus getPerimeter(double& perimeter) const;
    AcGeVector3d normal() const;

    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // Lines, arcs, circles, ellipses and splines of the boundary; polylines
    // give their segments.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

private:
    std::vector<AcGePoint3d> outline() const;
    std::vector<std::unique_ptr<AcDbCurve>> m_Curves;
};
