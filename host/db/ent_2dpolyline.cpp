#include "db/ent_2dpolyline.h"

#include <cmath>

#include "db/ent_ocs.h"
#include "db/ent_path.h"
#include "db/ent_spline.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDb2dVertex, AcDbEntity, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0,
                        VERTEX, "AutoCAD");
ACRX_DXF_DEFINE_MEMBERS(AcDb2dPolyline, AcDbCurve, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0,
                        POLYLINE, "AutoCAD");

AcDb2dVertex::AcDb2dVertex() = default;
AcDb2dVertex::AcDb2dVertex(const AcGePoint3d& position, double bulge, double startWidth,
                           double endWidth, double)
    : m_Position(position), m_Bulge(bulge), m_StartWidth(startWidth), m_EndWidth(endWidth)
{
}
AcDb2dVertex::~AcDb2dVertex() = default;
AcRxObject* AcDb2dVertex::clone() const
{
    return new AcDb2dVertex(*this);
}

Acad::ErrorStatus AcDb2dVertex::setPosition(const AcGePoint3d& position)
{
    return setField(m_Position, position);
}

Acad::ErrorStatus AcDb2dVertex::setBulge(double bulge)
{
    return setField(m_Bulge, bulge);
}

Acad::ErrorStatus AcDb2dVertex::setStartWidth(double width)
{
    return setField(m_StartWidth, width, isFinite(width) && width >= 0.0);
}

Acad::ErrorStatus AcDb2dVertex::setEndWidth(double width)
{
    return setField(m_EndWidth, width, isFinite(width) && width >= 0.0);
}

AcDb2dPolyline::AcDb2dPolyline() = default;

AcDb2dPolyline::AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices,
                               double elevation, bool closed, double defStartWidth,
                               double defEndWidth, const AcGeDoubleArray* bulges)
    : AcDbVertexPolyline(type, closed), m_Elevation(elevation), m_DefStartWidth(defStartWidth),
      m_DefEndWidth(defEndWidth)
{
    for (int i = 0; i < vertices.length(); ++i)
    {
        const double b = (bulges != nullptr && i < bulges->length()) ? (*bulges)[i] : 0.0;
        appendVertex(new AcDb2dVertex(vertices[i], b, defStartWidth, defEndWidth));
    }
}

AcDb2dPolyline::AcDb2dPolyline(const AcDb2dPolyline& other)
    : AcDbVertexPolyline(other), m_Elevation(other.m_Elevation), m_Normal(other.m_Normal),
      m_DefStartWidth(other.m_DefStartWidth), m_DefEndWidth(other.m_DefEndWidth),
      m_Thickness(other.m_Thickness)
{
}

AcDb2dPolyline::~AcDb2dPolyline() = default;
AcRxObject* AcDb2dPolyline::clone() const
{
    return new AcDb2dPolyline(*this);
}

AcGePoint3d AcDb2dPolyline::vertexPosition(const AcDb2dVertex& vertex) const
{
    return ocsToWcs(m_Normal) * AcGePoint3d(vertex.position().x, vertex.position().y, m_Elevation);
}

Acad::ErrorStatus AcDb2dPolyline::setElevation(double elevation)
{
    return setField(m_Elevation, elevation, isFinite(elevation));
}

Acad::ErrorStatus AcDb2dPolyline::setNormal(const AcGeVector3d& normal)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    const AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    m_Normal = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::setDefaultStartWidth(double width)
{
    return setField(m_DefStartWidth, width, isFinite(width) && width >= 0.0);
}

Acad::ErrorStatus AcDb2dPolyline::setDefaultEndWidth(double width)
{
    return setField(m_DefEndWidth, width, isFinite(width) && width >= 0.0);
}

Acad::ErrorStatus AcDb2dPolyline::setConstantWidth(double width)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isFinite(width) || width < 0.0)
        return Acad::eInvalidInput;
    for (auto& v : m_Vertices)
    {
        v->setStartWidth(width);
        v->setEndWidth(width);
    }
    m_DefStartWidth = m_DefEndWidth = width;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::setThickness(double thickness)
{
    return setField(m_Thickness, thickness, isFinite(thickness));
}

std::vector<const AcDb2dVertex*> AcDb2dPolyline::curveVertices() const
{
    std::vector<const AcDb2dVertex*> out;
    for (const auto& v : m_Vertices)
        if (v->vertexType() != AcDb::k2dSplineCtlVertex)
            out.push_back(v.get());
    return out;
}

AcDbPolyline* AcDb2dPolyline::toPolyline() const
{
    PlanarPath path;
    path.closed = m_Closed;
    path.elevation = m_Elevation;
    path.normal = m_Normal;
    for (const AcDb2dVertex* v : curveVertices())
    {
        PathVertex p;
        p.x = v->position().x;
        p.y = v->position().y;
        p.bulge = v->bulge();
        p.startWidth = v->startWidth();
        p.endWidth = v->endWidth();
        path.verts.push_back(p);
    }
    AcDbPolyline* lw = new AcDbPolyline();
    lw->setPath(path);
    lw->setThickness(m_Thickness);
    lw->setPropertiesFrom(this);
    return lw;
}

void AcDb2dPolyline::setFrom(const AcDbPolyline& lw)
{
    const PlanarPath& path = lw.path();
    m_Vertices.clear();
    m_Type = AcDb::k2dSimplePoly;
    m_Closed = path.closed;
    m_Elevation = path.elevation;
    m_Normal = path.normal;
    for (const PathVertex& p : path.verts)
        m_Vertices.emplace_back(new AcDb2dVertex(AcGePoint3d(p.x, p.y, path.elevation), p.bulge,
                                                 p.startWidth, p.endWidth));
}

#define VIA_POLYLINE(call)                                                                         \
    do                                                                                             \
    {                                                                                              \
        const std::unique_ptr<AcDbPolyline> lw(toPolyline());                                      \
        return lw->call;                                                                           \
    } while (0)

Acad::ErrorStatus AcDb2dPolyline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    VIA_POLYLINE(getPlane(plane, planarity));
}

Acad::ErrorStatus AcDb2dPolyline::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    // Every vertex, control vertices included, moves with the polyline.
    PlanarPath path;
    path.elevation = m_Elevation;
    path.normal = m_Normal;
    for (const auto& v : m_Vertices)
    {
        PathVertex p;
        p.x = v->position().x;
        p.y = v->position().y;
        p.bulge = v->bulge();
        p.startWidth = v->startWidth();
        p.endWidth = v->endWidth();
        path.verts.push_back(p);
    }
    if (!path.valid())
        return Acad::eInvalidInput;
    const Acad::ErrorStatus es = path.transform(xform);
    if (es != Acad::eOk)
        return es;
    m_Elevation = path.elevation;
    m_Normal = path.normal;
    for (size_t i = 0; i < m_Vertices.size(); ++i)
    {
        const PathVertex& p = path.verts[i];
        m_Vertices[i]->setPosition(AcGePoint3d(p.x, p.y, path.elevation));
        m_Vertices[i]->setBulge(p.bulge);
        m_Vertices[i]->setStartWidth(p.startWidth);
        m_Vertices[i]->setEndWidth(p.endWidth);
    }
    double scale = 1.0;
    isSimilarity(xform, scale);
    m_Thickness *= scale;
    m_DefStartWidth *= scale;
    m_DefEndWidth *= scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::explode(AcDbVoidPtrArray& entitySet) const
{
    VIA_POLYLINE(explode(entitySet));
}
Acad::ErrorStatus AcDb2dPolyline::getGeomExtents(AcDbExtents& extents) const
{
    VIA_POLYLINE(getGeomExtents(extents));
}
Acad::ErrorStatus AcDb2dPolyline::getStartParam(double& param) const
{
    VIA_POLYLINE(getStartParam(param));
}
Acad::ErrorStatus AcDb2dPolyline::getEndParam(double& param) const
{
    VIA_POLYLINE(getEndParam(param));
}
Acad::ErrorStatus AcDb2dPolyline::getStartPoint(AcGePoint3d& point) const
{
    VIA_POLYLINE(getStartPoint(point));
}
Acad::ErrorStatus AcDb2dPolyline::getEndPoint(AcGePoint3d& point) const
{
    VIA_POLYLINE(getEndPoint(point));
}
Acad::ErrorStatus AcDb2dPolyline::getPointAtParam(double param, AcGePoint3d& point) const
{
    VIA_POLYLINE(getPointAtParam(param, point));
}
Acad::ErrorStatus AcDb2dPolyline::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    VIA_POLYLINE(getParamAtPoint(point, param));
}
Acad::ErrorStatus AcDb2dPolyline::getDistAtParam(double param, double& dist) const
{
    VIA_POLYLINE(getDistAtParam(param, dist));
}
Acad::ErrorStatus AcDb2dPolyline::getParamAtDist(double dist, double& param) const
{
    VIA_POLYLINE(getParamAtDist(dist, param));
}
Acad::ErrorStatus AcDb2dPolyline::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const
{
    VIA_POLYLINE(getFirstDeriv(param, firstDeriv));
}
Acad::ErrorStatus AcDb2dPolyline::getSecondDeriv(double param, AcGeVector3d& secDeriv) const
{
    VIA_POLYLINE(getSecondDeriv(param, secDeriv));
}
Acad::ErrorStatus AcDb2dPolyline::getClosestPointTo(const AcGePoint3d& givenPoint,
                                                    AcGePoint3d& pointOnCurve, bool extend) const
{
    VIA_POLYLINE(getClosestPointTo(givenPoint, pointOnCurve, extend));
}
Acad::ErrorStatus AcDb2dPolyline::getSpline(AcDbSpline*& spline) const
{
    VIA_POLYLINE(getSpline(spline));
}
Acad::ErrorStatus AcDb2dPolyline::getArea(double& area) const
{
    VIA_POLYLINE(getArea(area));
}

Acad::ErrorStatus AcDb2dPolyline::getProjectedCurve(const AcGePlane& plane,
                                                    const AcGeVector3d& projDir,
                                                    AcDbCurve*& projCrv) const
{
    projCrv = nullptr;
    AcGeMatrix3d proj;
    if (!projection(plane, projDir, proj))
        return Acad::eInvalidInput;
    const std::unique_ptr<AcDbPolyline> lw(toPolyline());
    const Acad::ErrorStatus es = lw->getProjectedCurve(plane, projDir, projCrv);
    if (es == Acad::eOk && AcDbPolyline::cast(projCrv) != nullptr)
    {
        // Stays the class it was.
        AcDb2dPolyline* p = new AcDb2dPolyline();
        p->setFrom(*AcDbPolyline::cast(projCrv));
        p->setPropertiesFrom(this);
        delete projCrv;
        projCrv = p;
    }
    return es;
}

Acad::ErrorStatus AcDb2dPolyline::getSplitCurves(const AcGeDoubleArray& params,
                                                 AcDbVoidPtrArray& curveSegments) const
{
    const std::unique_ptr<AcDbPolyline> lw(toPolyline());
    AcDbVoidPtrArray pieces;
    const Acad::ErrorStatus es = lw->getSplitCurves(params, pieces);
    if (es != Acad::eOk)
        return es;
    for (int i = 0; i < pieces.length(); ++i)
    {
        const std::unique_ptr<AcDbPolyline> piece(static_cast<AcDbPolyline*>(pieces[i]));
        AcDb2dPolyline* p = new AcDb2dPolyline();
        p->setFrom(*piece);
        p->setPropertiesFrom(this);
        curveSegments.append(p);
    }
    return Acad::eOk;
}
