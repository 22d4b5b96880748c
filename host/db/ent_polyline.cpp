#include "db/ent_polyline.h"

#include <cmath>

#include "db/ent_ocs.h"
#include "db/ent_path.h"
#include "db/ent_spline.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDbPolyline, AcDbCurve, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0,
                        LWPOLYLINE, "AutoCAD");

AcDbPolyline::AcDbPolyline(unsigned int numVerts) : m_Path(new PlanarPath)
{
    m_Path->verts.reserve(numVerts);
}
AcDbPolyline::AcDbPolyline(const AcDbPolyline& other)
    : AcDbCurve(other), m_Path(new PlanarPath(*other.m_Path)), m_Thickness(other.m_Thickness)
{
}
AcDbPolyline& AcDbPolyline::operator=(const AcDbPolyline& other)
{
    AcDbCurve::operator=(other);
    *m_Path = *other.m_Path;
    m_Thickness = other.m_Thickness;
    return *this;
}
AcDbPolyline::~AcDbPolyline() = default;
AcRxObject* AcDbPolyline::clone() const
{
    return new AcDbPolyline(*this);
}

void AcDbPolyline::setPath(const PlanarPath& path)
{
    *m_Path = path;
}

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge,
                                            double startWidth, double endWidth, Adesk::Int32)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (index > m_Path->verts.size())
        return Acad::eInvalidIndex;
    // A width left out (negative) is the polyline's constant width, 0 without
    // one; finding that out reads every vertex, so only when it is needed.
    double constant = 0.0;
    if ((startWidth < 0.0 || endWidth < 0.0) && getConstantWidth(constant) != Acad::eOk)
        constant = 0.0;
    PathVertex v;
    v.x = pt.x;
    v.y = pt.y;
    v.bulge = bulge;
    v.startWidth = startWidth < 0.0 ? constant : startWidth;
    v.endWidth = endWidth < 0.0 ? constant : endWidth;
    m_Path->verts.insert(m_Path->verts.begin() + index, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (index >= m_Path->verts.size())
        return Acad::eInvalidIndex;
    m_Path->verts.erase(m_Path->verts.begin() + index);
    return Acad::eOk;
}

unsigned int AcDbPolyline::numVerts() const
{
    return static_cast<unsigned int>(m_Path->verts.size());
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& pt) const
{
    if (index >= m_Path->verts.size())
        return Acad::eInvalidIndex;
    pt.set(m_Path->verts[index].x, m_Path->verts[index].y);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& pt) const
{
    if (index >= m_Path->verts.size())
        return Acad::eInvalidIndex;
    pt = m_Path->toWcs(m_Path->verts[index].x, m_Path->verts[index].y);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& pt)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (index >= m_Path->verts.size())
        return Acad::eInvalidIndex;
    m_Path->verts[index].x = pt.x;
    m_Path->verts[index].y = pt.y;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const
{
    if (index >= m_Path->verts.size())
        return Acad::eInvalidIndex;
    bulge = m_Path->verts[index].bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (index >= m_Path->verts.size())
        return Acad::eInvalidIndex;
    m_Path->verts[index].bulge = bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth,
                                            double& endWidth) const
{
    if (index >= m_Path->verts.size())
        return Acad::eInvalidIndex;
    startWidth = m_Path->verts[index].startWidth;
    endWidth = m_Path->verts[index].endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (index >= m_Path->verts.size())
        return Acad::eInvalidIndex;
    if (!isFinite(startWidth) || !isFinite(endWidth) || startWidth < 0.0 || endWidth < 0.0)
        return Acad::eInvalidInput;
    m_Path->verts[index].startWidth = startWidth;
    m_Path->verts[index].endWidth = endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isFinite(width) || width < 0.0)
        return Acad::eInvalidInput;
    for (PathVertex& v : m_Path->verts)
        v.startWidth = v.endWidth = width;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const
{
    if (m_Path->verts.empty())
        return Acad::eNotApplicable;
    const double w = m_Path->verts[0].startWidth;
    for (const PathVertex& v : m_Path->verts)
        if (v.startWidth != w || v.endWidth != w)
            return Acad::eNotApplicable;
    width = w;
    return Acad::eOk;
}

AcDbPolyline::SegType AcDbPolyline::segType(unsigned int index) const
{
    const unsigned int n = numVerts();
    if (n == 0 || index >= n)
        return kEmpty;
    if (n == 1)
        return kPoint;
    if (index == n - 1 && !m_Path->closed)
        return kEmpty;
    const BulgeSeg s = m_Path->seg(static_cast<int>(index));
    if (s.chord() == 0.0)
        return kCoincident;
    return s.isArc() ? kArc : kLine;
}

bool AcDbPolyline::hasBulges() const
{
    for (const PathVertex& v : m_Path->verts)
        if (v.bulge != 0.0)
            return true;
    return false;
}

bool AcDbPolyline::hasWidth() const
{
    for (const PathVertex& v : m_Path->verts)
        if (v.startWidth != 0.0 || v.endWidth != 0.0)
            return true;
    return false;
}

double AcDbPolyline::elevation() const
{
    return m_Path->elevation;
}

Acad::ErrorStatus AcDbPolyline::setElevation(double elevation)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isFinite(elevation))
        return Acad::eInvalidInput;
    m_Path->elevation = elevation;
    return Acad::eOk;
}

AcGeVector3d AcDbPolyline::normal() const
{
    return m_Path->normal;
}

Acad::ErrorStatus AcDbPolyline::setNormal(const AcGeVector3d& normal)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    const AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    m_Path->normal = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setThickness(double thickness)
{
    return setField(m_Thickness, thickness, isFinite(thickness));
}

Acad::ErrorStatus AcDbPolyline::setClosed(bool closed)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    m_Path->closed = closed;
    return Acad::eOk;
}

bool AcDbPolyline::isClosed() const
{
    return m_Path->closed;
}

Acad::ErrorStatus AcDbPolyline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    if (!m_Path->valid())
        return Acad::eInvalidInput;
    plane = AcGePlane(m_Path->toWcs(0.0, 0.0), m_Path->normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!m_Path->valid())
        return Acad::eInvalidInput;
    double scale = 1.0;
    const Acad::ErrorStatus es = m_Path->transform(xform);
    if (es == Acad::eOk && isSimilarity(xform, scale))
        m_Thickness *= scale;
    return es;
}

Acad::ErrorStatus AcDbPolyline::explode(AcDbVoidPtrArray& entitySet) const
{
    if (!m_Path->valid() || m_Path->numSegs() == 0)
        return Acad::eInvalidInput;
    m_Path->explode(entitySet, this);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getGeomExtents(AcDbExtents& extents) const
{
    if (!m_Path->valid())
        return Acad::eInvalidExtents;
    extents = AcDbExtents();
    m_Path->extents(extents);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getStartParam(double& param) const
{
    if (m_Path->verts.empty())
        return Acad::eDegenerateGeometry;
    param = 0.0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getEndParam(double& param) const
{
    if (m_Path->verts.empty())
        return Acad::eDegenerateGeometry;
    param = m_Path->endParam();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getStartPoint(AcGePoint3d& point) const
{
    if (m_Path->verts.empty())
        return Acad::eDegenerateGeometry;
    point = m_Path->toWcs(m_Path->verts.front().x, m_Path->verts.front().y);
    return m_Path->valid() ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbPolyline::getEndPoint(AcGePoint3d& point) const
{
    if (m_Path->verts.empty())
        return Acad::eDegenerateGeometry;
    const PathVertex& v = m_Path->closed ? m_Path->verts.front() : m_Path->verts.back();
    point = m_Path->toWcs(v.x, v.y);
    return m_Path->valid() ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbPolyline::getPointAtParam(double param, AcGePoint3d& point) const
{
    return m_Path->point(param, point) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbPolyline::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    if (!m_Path->valid() || !isFinite(point))
        return Acad::eInvalidInput;
    return m_Path->paramOf(point, param) ? Acad::eOk : Acad::ePointNotOnEntity;
}

Acad::ErrorStatus AcDbPolyline::getDistAtParam(double param, double& dist) const
{
    AcGePoint3d p;
    if (!m_Path->point(param, p))
        return Acad::eInvalidInput;
    dist = m_Path->dist(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getParamAtDist(double dist, double& param) const
{
    return m_Path->paramAtDist(dist, param) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbPolyline::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const
{
    AcGeVector3d d2;
    return m_Path->derivs(param, firstDeriv, d2) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbPolyline::getSecondDeriv(double param, AcGeVector3d& secDeriv) const
{
    AcGeVector3d d1;
    return m_Path->derivs(param, d1, secDeriv) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbPolyline::getClosestPointTo(const AcGePoint3d& givenPoint,
                                                  AcGePoint3d& pointOnCurve, bool) const
{
    if (!m_Path->valid() || !isFinite(givenPoint))
        return Acad::eInvalidInput;
    double d2 = 0.0;
    return m_Path->point(m_Path->closest(givenPoint, d2), pointOnCurve) ? Acad::eOk
                                                                        : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbPolyline::getProjectedCurve(const AcGePlane& plane,
                                                  const AcGeVector3d& projDir,
                                                  AcDbCurve*& projCrv) const
{
    projCrv = nullptr;
    AcGeMatrix3d proj;
    if (!projection(plane, projDir, proj))
        return Acad::eInvalidInput;
    if (!m_Path->valid() || plane.normal().isZeroLength() || !isFinite(plane.pointOnPlane()))
        return Acad::eInvalidInput;
    if (m_Path->normal.isParallelTo(plane.normal()))
    {
        // Between parallel planes the projection is a move.
        AcDbPolyline* p = new AcDbPolyline(*this);
        const AcGePoint3d o = m_Path->toWcs(0.0, 0.0);
        p->m_Path->transform(AcGeMatrix3d::translation(proj * o - o));
        projCrv = p;
        return Acad::eOk;
    }
    AcDbSpline* s = nullptr;
    Acad::ErrorStatus es = getSpline(s);
    if (es != Acad::eOk)
        return es;
    es = s->getProjectedCurve(plane, projDir, projCrv);
    delete s;
    return es;
}

Acad::ErrorStatus AcDbPolyline::getSpline(AcDbSpline*& spline) const
{
    spline = nullptr;
    NurbsData d;
    if (!m_Path->toNurbs(d))
        return Acad::eInvalidInput;
    AcGePoint3dArray poles;
    AcGeDoubleArray knots, weights;
    for (const Xyz& p : d.poles)
        poles.append(AcGePoint3d(p.x, p.y, p.z));
    for (double k : d.knots)
        knots.append(k);
    for (double w : d.weights)
        weights.append(w);
    AcDbSpline* s = new AcDbSpline(d.degree, true, m_Path->closed, false, poles, knots, weights);
    if (s->isNull())
    {
        delete s;
        return Acad::eDegenerateGeometry;
    }
    s->setPropertiesFrom(this);
    spline = s;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getSplitCurves(const AcGeDoubleArray& params,
                                               AcDbVoidPtrArray& curveSegments) const
{
    if (!m_Path->valid() || m_Path->numSegs() == 0)
        return Acad::eInvalidInput;
    std::vector<double> breaks;
    const Acad::ErrorStatus es = splitBreaks(params, 0.0, m_Path->endParam(), 1e-12, breaks);
    if (es != Acad::eOk)
        return es;
    breaks.insert(breaks.begin(), 0.0);
    breaks.push_back(m_Path->endParam());
    for (size_t i = 1; i < breaks.size(); ++i)
    {
        AcDbPolyline* p = new AcDbPolyline(*this);
        p->setPath(m_Path->piece(breaks[i - 1], breaks[i]));
        curveSegments.append(p);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getArea(double& area) const
{
    if (!m_Path->valid())
        return Acad::eInvalidInput;
    area = std::fabs(m_Path->signedArea());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::reverseCurve()
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    std::vector<PathVertex>& v = m_Path->verts;
    const int n = static_cast<int>(v.size());
    if (n < 2)
        return Acad::eOk;
    // Vertex i's segment becomes the segment ending at it: bulges and widths move one place.
    std::vector<PathVertex> r(n);
    for (int i = 0; i < n; ++i)
    {
        r[i].x = v[n - 1 - i].x;
        r[i].y = v[n - 1 - i].y;
    }
    const int segs = m_Path->numSegs();
    for (int k = 0; k < segs; ++k)
    {
        // Segment k runs from vertex k to k+1; reversed it starts at r index n-2-k (or wraps).
        const int from = m_Path->closed ? (n - 1 - (k + 1) % n) : n - 2 - k;
        r[from].bulge = -v[k].bulge;
        r[from].startWidth = v[k].endWidth;
        r[from].endWidth = v[k].startWidth;
    }
    v = r;
    return Acad::eOk;
}
