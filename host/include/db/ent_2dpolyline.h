// The 2-D polyline with its vertex entities: positions in the object system
// of its normal at its elevation, bulges and widths. Curve queries follow the
// lightweight polyline (vertex index plus fraction); curve-fit and spline-fit
// forms use their generated vertices and skip the control vertices.
#pragma once
#include <memory>
#include <vector>

#include "db/ent_polyline.h"
#include "db/ent_vertex_polyline.h"

namespace AcDb
{
enum Poly2dType
{
    k2dSimplePoly = 0,
    k2dFitCurvePoly = 1,
    k2dQuadSplinePoly = 2,
    k2dCubicSplinePoly = 3
};

enum Vertex2dType
{
    k2dVertex = 0,
    k2dSplineCtlVertex = 1,
    k2dSplineFitVertex = 2,
    k2dCurveFitVertex = 3
};
} // namespace AcDb

class AcDb2dVertex : public AcDbEntity
{
public:
    ACRX_DECLARE_MEMBERS(AcDb2dVertex);
    AcDb2dVertex();
    AcDb2dVertex(const AcGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                 double endWidth = 0.0, double tangent = 0.0);
    ~AcDb2dVertex() override;
    AcRxObject* clone() const override;

    AcDb::Vertex2dType vertexType() const { return m_Type; }
    void setVertexType(AcDb::Vertex2dType type) { m_Type = type; }
    // In the object system of the owning polyline.
    AcGePoint3d position() const { return m_Position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    double bulge() const { return m_Bulge; }
    Acad::ErrorStatus setBulge(double bulge);
    double startWidth() const { return m_StartWidth; }
    Acad::ErrorStatus setStartWidth(double width);
    double endWidth() const { return m_EndWidth; }
    Acad::ErrorStatus setEndWidth(double width);

private:
    AcDb::Vertex2dType m_Type = AcDb::k2dVertex;
    AcGePoint3d m_Position;
    double m_Bulge = 0.0;
    double m_StartWidth = 0.0;
    double m_EndWidth = 0.0;
};

class AcDb2dPolyline : public AcDbVertexPolyline<AcDb2dVertex, AcDb::Poly2dType>
{
public:
    ACRX_DECLARE_MEMBERS(AcDb2dPolyline);
    AcDb2dPolyline();
    AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation = 0.0,
                   bool closed = false, double defStartWidth = 0.0, double defEndWidth = 0.0,
                   const AcGeDoubleArray* bulges = nullptr);
    AcDb2dPolyline(const AcDb2dPolyline& other);
    ~AcDb2dPolyline() override;
    AcRxObject* clone() const override;

    // World position of a vertex of this polyline.
    AcGePoint3d vertexPosition(const AcDb2dVertex& vertex) const;

    double elevation() const { return m_Elevation; }
    Acad::ErrorStatus setElevation(double elevation);
    AcGeVector3d normal() const { return m_Normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double defaultStartWidth() const { return m_DefStartWidth; }
    double defaultEndWidth() const { return m_DefEndWidth; }
    Acad::ErrorStatus setDefaultStartWidth(double width);
    Acad::ErrorStatus setDefaultEndWidth(double width);
    Acad::ErrorStatus setConstantWidth(double width);
    double thickness() const { return m_Thickness; }
    Acad::ErrorStatus setThickness(double thickness);

    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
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
    Acad::ErrorStatus getSpline(AcDbSpline*& spline) const override;
    // 2-D polylines between the parameters.
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params,
                                     AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getArea(double& area) const override;

    // The same curve as a lightweight polyline (a new object the caller owns).
    AcDbPolyline* toPolyline() const;

private:
    // The vertices the curve runs through (control vertices of fitted forms skipped).
    std::vector<const AcDb2dVertex*> curveVertices() const;
    void setFrom(const AcDbPolyline& lw);

    double m_Elevation = 0.0;
    AcGeVector3d m_Normal = AcGeVector3d::kZAxis;
    double m_DefStartWidth = 0.0;
    double m_DefEndWidth = 0.0;
    double m_Thickness = 0.0;
};
