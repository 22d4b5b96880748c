// The lightweight polyline: 2-D vertices with bulges and widths at an
// elevation in the object coordinate system of its normal. Its parameter is
// the vertex index plus the fraction of the segment.
#pragma once
#include <memory>

#include "db/db_curve.h"

namespace entgeom
{
struct PlanarPath;
}

class AcDbPolyline : public AcDbCurve
{
public:
    ACRX_DECLARE_MEMBERS(AcDbPolyline);
    enum SegType
    {
        kLine,
        kArc,
        kCoincident,
        kPoint,
        kEmpty
    };

    explicit AcDbPolyline(unsigned int numVerts = 0);
    AcDbPolyline(const AcDbPolyline& other);
    AcDbPolyline& operator=(const AcDbPolyline& other);
    ~AcDbPolyline() override;
    AcRxObject* clone() const override;

    // Negative widths take the polyline's constant width (0 when it has none).
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0,
                                  Adesk::Int32 vertexIdentifier = 0);
    Acad::ErrorStatus removeVertexAt(unsigned int index);
    unsigned int numVerts() const;
    // In the object system (2-D) or in world coordinates (3-D).
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& pt) const;
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& pt) const;
    Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& pt);
    Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
    // eInvalidInput for a negative or non-finite width.
    Acad::ErrorStatus setConstantWidth(double width);
    // eNotApplicable when the widths differ.
    Acad::ErrorStatus getConstantWidth(double& width) const;
    SegType segType(unsigned int index) const;
    bool hasBulges() const;
    bool hasWidth() const;
    bool isOnlyLines() const { return !hasBulges(); }

    double elevation() const;
    Acad::ErrorStatus setElevation(double elevation);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const { return m_Thickness; }
    Acad::ErrorStatus setThickness(double thickness);
    Acad::ErrorStatus setClosed(bool closed);

    bool isClosed() const override;
    bool isPeriodic() const override { return false; }
    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    // Shape-keeping maps only; others give eCannotScaleNonUniformly.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // Lines and arcs.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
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
    // A polyline on a parallel plane, otherwise a spline.
    Acad::ErrorStatus getProjectedCurve(const AcGePlane& plane, const AcGeVector3d& projDir,
                                        AcDbCurve*& projCrv) const override;
    Acad::ErrorStatus getSpline(AcDbSpline*& spline) const override;
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params,
                                     AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    // The enclosed area, as if closed.
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus reverseCurve() override;

    // Host extension for the entities that are made of polylines.
    const entgeom::PlanarPath& path() const { return *m_Path; }
    void setPath(const entgeom::PlanarPath& path);

private:
    std::unique_ptr<entgeom::PlanarPath> m_Path;
    double m_Thickness = 0.0;
};
