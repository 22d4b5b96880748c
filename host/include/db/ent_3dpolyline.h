// The 3-D polyline: straight segments through world points. Its parameter is
// the vertex index plus the fraction of the segment; spline-fit forms run
// through their fit vertices and skip the control vertices.
#pragma once
#include <memory>
#include <vector>

#include "db/ent_vertex_polyline.h"

namespace AcDb
{
enum Poly3dType
{
    k3dSimplePoly = 0,
    k3dQuadSplinePoly = 1,
    k3dCubicSplinePoly = 2
};

enum Vertex3dType
{
    k3dSimpleVertex = 0,
    k3dControlVertex = 1,
    k3dFitVertex = 2
};
} // namespace AcDb

class AcDb3dPolylineVertex : public AcDbEntity
{
public:
    ACRX_DECLARE_MEMBERS(AcDb3dPolylineVertex);
    AcDb3dPolylineVertex();
    explicit AcDb3dPolylineVertex(const AcGePoint3d& position);
    ~AcDb3dPolylineVertex() override;
    AcRxObject* clone() const override;

    AcDb::Vertex3dType vertexType() const { return m_Type; }
    void setVertexType(AcDb::Vertex3dType type) { m_Type = type; }
    AcGePoint3d position() const { return m_Position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);

private:
    AcDb::Vertex3dType m_Type = AcDb::k3dSimpleVertex;
    AcGePoint3d m_Position;
};

class AcDb3dPolyline : public AcDbVertexPolyline<AcDb3dPolylineVertex, AcDb::Poly3dType>
{
public:
    ACRX_DECLARE_MEMBERS(AcDb3dPolyline);
    AcDb3dPolyline();
    AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices, bool closed = false);
    AcDb3dPolyline(const AcDb3dPolyline& other);
    ~AcDb3dPolyline() override;
    AcRxObject* clone() const override;

    bool isPlanar() const override;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // Lines.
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
    Acad::ErrorStatus getProjectedCurve(const AcGePlane& plane, const AcGeVector3d& projDir,
                                        AcDbCurve*& projCrv) const override;
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params,
                                     AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getArea(double& area) const override;

private:
    std::vector<AcGePoint3d> points() const;
    bool locate(double param, int& seg, double& frac) const;
};
