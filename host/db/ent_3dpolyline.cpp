#include "db/ent_3dpolyline.h"

#include <cmath>

#include "db/ent_line.h"
#include "db/ent_ocs.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDb3dPolylineVertex, AcDbEntity, AcDb::kDHL_CURRENT,
                        AcDb::kMReleaseCurrent, 0, VERTEX, "AutoCAD");
ACRX_DXF_DEFINE_MEMBERS(AcDb3dPolyline, AcDbCurve, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0,
                        POLYLINE, "AutoCAD");

AcDb3dPolylineVertex::AcDb3dPolylineVertex() = default;
AcDb3dPolylineVertex::AcDb3dPolylineVertex(const AcGePoint3d& position) : m_Position(position) {}
AcDb3dPolylineVertex::~AcDb3dPolylineVertex() = default;
AcRxObject* AcDb3dPolylineVertex::clone() const
{
    return new AcDb3dPolylineVertex(*this);
}

Acad::ErrorStatus AcDb3dPolylineVertex::setPosition(const AcGePoint3d& position)
{
    return setField(m_Position, position);
}

AcDb3dPolyline::AcDb3dPolyline() = default;

AcDb3dPolyline::AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices, bool closed)
    : AcDbVertexPolyline(type, closed)
{
    for (int i = 0; i < vertices.length(); ++i)
        m_Vertices.emplace_back(new AcDb3dPolylineVertex(vertices[i]));
}

AcDb3dPolyline::AcDb3dPolyline(const AcDb3dPolyline& other) : AcDbVertexPolyline(other) {}

AcDb3dPolyline::~AcDb3dPolyline() = default;
AcRxObject* AcDb3dPolyline::clone() const
{
    return new AcDb3dPolyline(*this);
}

// The points the curve runs through, the first repeated at the end when closed.
std::vector<AcGePoint3d> AcDb3dPolyline::points() const
{
    std::vector<AcGePoint3d> pts;
    for (const auto& v : m_Vertices)
        if (v->vertexType() != AcDb::k3dControlVertex)
            pts.push_back(v->position());
    if (m_Closed && pts.size() > 1)
        pts.push_back(pts.front());
    return pts;
}

static bool allFinite(const std::vector<AcGePoint3d>& pts)
{
    for (const AcGePoint3d& p : pts)
        if (!isFinite(p))
            return false;
    return !pts.empty();
}

bool AcDb3dPolyline::locate(double param, int& seg, double& frac) const
{
    const std::vector<AcGePoint3d> pts = points();
    const int n = static_cast<int>(pts.size()) - 1;
    if (!allFinite(pts) || !isFinite(param) || param < -1e-12 || param > n + 1e-12)
        return false;
    if (n == 0)
    {
        seg = -1;
        frac = 0.0;
        return true;
    }
    param = std::min(std::max(param, 0.0), static_cast<double>(n));
    seg = std::min(static_cast<int>(std::floor(param)), n - 1);
    frac = param - seg;
    return true;
}

bool AcDb3dPolyline::isPlanar() const
{
    AcGePlane plane;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    return getPlane(plane, planarity) == Acad::eOk && planarity != AcDb::kNonPlanar;
}

Acad::ErrorStatus AcDb3dPolyline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    const std::vector<AcGePoint3d> pts = points();
    if (!allFinite(pts))
        return Acad::eInvalidInput;
    planarity = fitPlane(pts, plane);
    return planarity == AcDb::kNonPlanar ? Acad::eNonPlanarEntity : Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isAffine(xform))
        return Acad::eInvalidInput;
    for (auto& v : m_Vertices)
        v->setPosition(xform * v->position());
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::explode(AcDbVoidPtrArray& entitySet) const
{
    const std::vector<AcGePoint3d> pts = points();
    if (!allFinite(pts) || pts.size() < 2)
        return Acad::eInvalidInput;
    for (size_t i = 1; i < pts.size(); ++i)
    {
        if (pts[i - 1].distanceTo(pts[i]) == 0.0)
            continue;
        AcDbLine* line = new AcDbLine(pts[i - 1], pts[i]);
        line->setPropertiesFrom(this);
        entitySet.append(line);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getGeomExtents(AcDbExtents& extents) const
{
    const std::vector<AcGePoint3d> pts = points();
    if (!allFinite(pts))
        return Acad::eInvalidExtents;
    extents = AcDbExtents();
    for (const AcGePoint3d& p : pts)
        extents.addPoint(p);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getStartParam(double& param) const
{
    if (points().empty())
        return Acad::eDegenerateGeometry;
    param = 0.0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getEndParam(double& param) const
{
    const std::vector<AcGePoint3d> pts = points();
    if (pts.empty())
        return Acad::eDegenerateGeometry;
    param = static_cast<double>(pts.size() - 1);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getStartPoint(AcGePoint3d& point) const
{
    const std::vector<AcGePoint3d> pts = points();
    if (pts.empty())
        return Acad::eDegenerateGeometry;
    point = pts.front();
    return isFinite(point) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDb3dPolyline::getEndPoint(AcGePoint3d& point) const
{
    const std::vector<AcGePoint3d> pts = points();
    if (pts.empty())
        return Acad::eDegenerateGeometry;
    point = pts.back();
    return isFinite(point) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDb3dPolyline::getPointAtParam(double param, AcGePoint3d& point) const
{
    int seg;
    double f;
    if (!locate(param, seg, f))
        return Acad::eInvalidInput;
    const std::vector<AcGePoint3d> pts = points();
    point = seg < 0 ? pts[0] : (f == 1.0 ? pts[seg + 1] : pts[seg] + (pts[seg + 1] - pts[seg]) * f);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    const std::vector<AcGePoint3d> pts = points();
    if (!allFinite(pts) || !isFinite(point))
        return Acad::eInvalidInput;
    double best = HUGE_VAL, size = point.asVector().length();
    for (size_t i = 0; i + 1 < pts.size(); ++i)
    {
        const AcGeVector3d d = pts[i + 1] - pts[i];
        const double l2 = d.lengthSqrd();
        const double f =
            l2 > 0.0 ? std::min(std::max((point - pts[i]).dotProduct(d) / l2, 0.0), 1.0) : 0.0;
        const double dist = (pts[i] + d * f).distanceTo(point);
        size += std::sqrt(l2);
        if (dist < best)
        {
            best = dist;
            param = i + f;
        }
    }
    if (pts.size() == 1)
    {
        best = pts[0].distanceTo(point);
        param = 0.0;
    }
    return best <= pointTol(size) ? Acad::eOk : Acad::ePointNotOnEntity;
}

Acad::ErrorStatus AcDb3dPolyline::getDistAtParam(double param, double& dist) const
{
    int seg;
    double f;
    if (!locate(param, seg, f))
        return Acad::eInvalidInput;
    const std::vector<AcGePoint3d> pts = points();
    dist = 0.0;
    for (int i = 0; i < seg; ++i)
        dist += pts[i].distanceTo(pts[i + 1]);
    if (seg >= 0)
        dist += f * pts[seg].distanceTo(pts[seg + 1]);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getParamAtDist(double dist, double& param) const
{
    const std::vector<AcGePoint3d> pts = points();
    if (!allFinite(pts) || !isFinite(dist) || dist < 0.0)
        return Acad::eInvalidInput;
    double run = 0.0;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
    {
        const double l = pts[i].distanceTo(pts[i + 1]);
        if (dist <= run + l && l > 0.0)
        {
            param = i + (dist - run) / l;
            return Acad::eOk;
        }
        run += l;
    }
    if (dist > run + pointTol(run))
        return Acad::eInvalidInput;
    param = static_cast<double>(pts.size() - 1);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const
{
    int seg;
    double f;
    if (!locate(param, seg, f) || seg < 0)
        return Acad::eInvalidInput;
    const std::vector<AcGePoint3d> pts = points();
    firstDeriv = pts[seg + 1] - pts[seg];
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getSecondDeriv(double param, AcGeVector3d& secDeriv) const
{
    int seg;
    double f;
    if (!locate(param, seg, f))
        return Acad::eInvalidInput;
    secDeriv = AcGeVector3d();
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getClosestPointTo(const AcGePoint3d& givenPoint,
                                                    AcGePoint3d& pointOnCurve, bool) const
{
    const std::vector<AcGePoint3d> pts = points();
    if (!allFinite(pts) || !isFinite(givenPoint))
        return Acad::eInvalidInput;
    double best = HUGE_VAL;
    pointOnCurve = pts[0];
    for (size_t i = 0; i + 1 < pts.size(); ++i)
    {
        const AcGeVector3d d = pts[i + 1] - pts[i];
        const double l2 = d.lengthSqrd();
        const double f =
            l2 > 0.0 ? std::min(std::max((givenPoint - pts[i]).dotProduct(d) / l2, 0.0), 1.0) : 0.0;
        const AcGePoint3d q = pts[i] + d * f;
        if (q.distanceTo(givenPoint) < best)
        {
            best = q.distanceTo(givenPoint);
            pointOnCurve = q;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getProjectedCurve(const AcGePlane& plane,
                                                    const AcGeVector3d& projDir,
                                                    AcDbCurve*& projCrv) const
{
    projCrv = nullptr;
    AcGeMatrix3d proj;
    if (!projection(plane, projDir, proj))
        return Acad::eInvalidInput;
    const std::vector<AcGePoint3d> pts = points();
    if (!allFinite(pts) || plane.normal().isZeroLength())
        return Acad::eInvalidInput;
    AcDb3dPolyline* p = new AcDb3dPolyline(*this);
    p->transformBy(proj);
    projCrv = p;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getSplitCurves(const AcGeDoubleArray& params,
                                                 AcDbVoidPtrArray& curveSegments) const
{
    const std::vector<AcGePoint3d> pts = points();
    if (!allFinite(pts) || pts.size() < 2)
        return Acad::eInvalidInput;
    const double end = static_cast<double>(pts.size() - 1);
    std::vector<double> breaks;
    const Acad::ErrorStatus es = splitBreaks(params, 0.0, end, 1e-12, breaks);
    if (es != Acad::eOk)
        return es;
    breaks.insert(breaks.begin(), 0.0);
    breaks.push_back(end);
    for (size_t i = 1; i < breaks.size(); ++i)
    {
        AcGePoint3dArray piece;
        AcGePoint3d p;
        getPointAtParam(breaks[i - 1], p);
        piece.append(p);
        for (int k = static_cast<int>(std::floor(breaks[i - 1])) + 1; k < breaks[i]; ++k)
            piece.append(pts[k]);
        getPointAtParam(breaks[i], p);
        piece.append(p);
        AcDb3dPolyline* poly = new AcDb3dPolyline(AcDb::k3dSimplePoly, piece, false);
        poly->setPropertiesFrom(this);
        curveSegments.append(poly);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getArea(double& area) const
{
    const std::vector<AcGePoint3d> pts = points();
    AcGePlane plane;
    AcDb::Planarity planarity;
    if (getPlane(plane, planarity) != Acad::eOk)
        return Acad::eNonPlanarEntity;
    AcGeVector3d sum;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        sum += (pts[i] - pts[0]).crossProduct(pts[i + 1] - pts[0]);
    area = 0.5 * std::fabs(sum.dotProduct(plane.normal()));
    return Acad::eOk;
}
