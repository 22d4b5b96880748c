#include "db/ent_hatch.h"

#include <cmath>
#include <cwctype>

#include "db/ent_bulge.h"
#include "db/ent_ocs.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDbHatch, AcDbEntity, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0, HATCH,
                        "AutoCAD");

struct AcDbHatch::Loop
{
    Adesk::Int32 type = 0;
    bool polyline = true;
    std::vector<AcGePoint2d> points;
    std::vector<double> bulges;
    std::vector<std::unique_ptr<AcGeCurve2d>> edges;
    std::vector<int> edgeTypes;

    Loop() = default;
    Loop(const Loop& o)
        : type(o.type), polyline(o.polyline), points(o.points), bulges(o.bulges),
          edgeTypes(o.edgeTypes)
    {
        for (const auto& e : o.edges)
            edges.emplace_back(static_cast<AcGeCurve2d*>(e->copy()));
    }

    int numSegs() const { return static_cast<int>(points.size()); }
    BulgeSeg seg(int i) const
    {
        BulgeSeg s;
        s.x0 = points[i].x;
        s.y0 = points[i].y;
        s.x1 = points[(i + 1) % points.size()].x;
        s.y1 = points[(i + 1) % points.size()].y;
        s.bulge = bulges[i];
        return s;
    }

    // The loop as a closed chain of points (not repeating the first).
    std::vector<AcGePoint2d> outline() const
    {
        std::vector<AcGePoint2d> out;
        if (polyline)
        {
            for (int i = 0; i < numSegs(); ++i)
            {
                const BulgeSeg s = seg(i);
                const int steps =
                    s.isArc() ? std::max(2, static_cast<int>(std::fabs(s.angle()) / (M_PI / 64.0)))
                              : 1;
                for (int k = 0; k < steps; ++k)
                {
                    double x, y;
                    s.pointAt(static_cast<double>(k) / steps, x, y);
                    out.emplace_back(x, y);
                }
            }
            return out;
        }
        for (const auto& e : edges)
        {
            AcGeInterval range;
            e->getInterval(range);
            const double lo = range.lowerBound(), hi = range.upperBound();
            const int steps = e->type() == AcGe::kLineSeg2d ? 1 : 64;
            for (int k = 0; k < steps; ++k)
                out.push_back(e->evalPoint(lo + (hi - lo) * k / steps));
        }
        return out;
    }

    bool finiteAndClosed() const
    {
        if (polyline)
        {
            if (points.size() < 2)
                return false;
            for (size_t i = 0; i < points.size(); ++i)
                if (!isFinite(points[i].x) || !isFinite(points[i].y) || !isFinite(bulges[i]))
                    return false;
            return true;
        }
        if (edges.empty())
            return false;
        AcGePoint2d prevEnd;
        AcGePoint2d firstStart;
        double size = 0.0;
        for (size_t i = 0; i < edges.size(); ++i)
        {
            AcGeInterval range;
            edges[i]->getInterval(range);
            if (!isFinite(range.lowerBound()) || !isFinite(range.upperBound()))
                return false;
            const AcGePoint2d s = edges[i]->evalPoint(range.lowerBound()),
                              e = edges[i]->evalPoint(range.upperBound());
            if (!isFinite(s.x) || !isFinite(s.y) || !isFinite(e.x) || !isFinite(e.y))
                return false;
            size = std::max(size, std::fabs(s.x) + std::fabs(s.y));
            if (i == 0)
                firstStart = s;
            else if ((s - prevEnd).length() > 1e-6 * (1.0 + size))
                return false;
            prevEnd = e;
        }
        return (firstStart - prevEnd).length() <= 1e-6 * (1.0 + size);
    }
};

AcDbHatch::AcDbHatch() = default;
AcDbHatch::AcDbHatch(const AcDbHatch& other)
    : AcDbEntity(other), m_PatternType(other.m_PatternType), m_PatternName(other.m_PatternName),
      m_Style(other.m_Style), m_Normal(other.m_Normal), m_Elevation(other.m_Elevation),
      m_Associative(other.m_Associative), m_Evaluated(other.m_Evaluated)
{
    for (const auto& l : other.m_Loops)
        m_Loops.emplace_back(new Loop(*l));
}
AcDbHatch::~AcDbHatch() = default;
AcRxObject* AcDbHatch::clone() const
{
    return new AcDbHatch(*this);
}

Acad::ErrorStatus AcDbHatch::setPattern(HatchPatternType type, const ACHAR* name)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (name == nullptr || *name == 0)
        return Acad::eInvalidInput;
    m_PatternType = type;
    m_PatternName = name;
    m_Evaluated = false;
    return Acad::eOk;
}

bool AcDbHatch::isSolidFill() const
{
    if (m_PatternType != kPreDefined || m_PatternName.size() != 5)
        return false;
    for (size_t i = 0; i < 5; ++i)
        if (static_cast<wchar_t>(std::towupper(m_PatternName[i])) != ACRX_T("SOLID")[i])
            return false;
    return true;
}

Acad::ErrorStatus AcDbHatch::setHatchStyle(HatchStyle style)
{
    return setField(m_Style, style, style >= kNormal && style <= kIgnore);
}

Acad::ErrorStatus AcDbHatch::setNormal(const AcGeVector3d& normal)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    const AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    m_Normal = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::setElevation(double elevation)
{
    return setField(m_Elevation, elevation, isFinite(elevation));
}

Acad::ErrorStatus AcDbHatch::setAssociative(bool isAssociative)
{
    return setField(m_Associative, isAssociative);
}

Acad::ErrorStatus AcDbHatch::appendLoop(Adesk::Int32 loopType, const AcGePoint2dArray& vertices,
                                        const AcGeDoubleArray& bulges)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (vertices.length() < 2 || (!bulges.isEmpty() && bulges.length() != vertices.length()))
        return Acad::eInvalidInput;
    std::unique_ptr<Loop> loop(new Loop);
    loop->type = loopType | kPolyline;
    loop->polyline = true;
    for (int i = 0; i < vertices.length(); ++i)
    {
        loop->points.push_back(vertices[i]);
        loop->bulges.push_back(bulges.isEmpty() ? 0.0 : bulges[i]);
    }
    // The repeated first point only closes the loop.
    if (loop->points.size() > 2 && loop->points.front().isEqualTo(loop->points.back()))
    {
        loop->points.pop_back();
        loop->bulges.pop_back();
    }
    m_Loops.push_back(std::move(loop));
    m_Evaluated = false;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::appendLoop(Adesk::Int32 loopType, const AcGeVoidPointerArray& edgePtrs,
                                        const AcGeIntArray& edgeTypes)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (edgePtrs.isEmpty() || edgePtrs.length() != edgeTypes.length())
        return Acad::eInvalidInput;
    std::unique_ptr<Loop> loop(new Loop);
    loop->type = loopType & ~kPolyline;
    loop->polyline = false;
    for (int i = 0; i < edgePtrs.length(); ++i)
    {
        const AcGeCurve2d* c = static_cast<const AcGeCurve2d*>(edgePtrs[i]);
        if (c == nullptr || edgeTypes[i] < kLine || edgeTypes[i] > kSpline)
            return Acad::eInvalidInput;
        loop->edges.emplace_back(static_cast<AcGeCurve2d*>(c->copy()));
        loop->edgeTypes.push_back(edgeTypes[i]);
    }
    m_Loops.push_back(std::move(loop));
    m_Evaluated = false;
    return Acad::eOk;
}

Adesk::Int32 AcDbHatch::loopTypeAt(int loopIndex) const
{
    return (loopIndex >= 0 && loopIndex < numLoops()) ? m_Loops[loopIndex]->type : 0;
}

Acad::ErrorStatus AcDbHatch::getLoopAt(int loopIndex, Adesk::Int32& loopType,
                                       AcGePoint2dArray& vertices, AcGeDoubleArray& bulges) const
{
    if (loopIndex < 0 || loopIndex >= numLoops())
        return Acad::eInvalidIndex;
    const Loop& l = *m_Loops[loopIndex];
    if (!l.polyline)
        return Acad::eNotApplicable;
    loopType = l.type;
    vertices.removeAll();
    bulges.removeAll();
    for (size_t i = 0; i < l.points.size(); ++i)
    {
        vertices.append(l.points[i]);
        bulges.append(l.bulges[i]);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getLoopAt(int loopIndex, Adesk::Int32& loopType,
                                       AcGeVoidPointerArray& edgePtrs,
                                       AcGeIntArray& edgeTypes) const
{
    if (loopIndex < 0 || loopIndex >= numLoops())
        return Acad::eInvalidIndex;
    const Loop& l = *m_Loops[loopIndex];
    if (l.polyline)
        return Acad::eNotApplicable;
    loopType = l.type;
    edgePtrs.removeAll();
    edgeTypes.removeAll();
    for (size_t i = 0; i < l.edges.size(); ++i)
    {
        edgePtrs.append(l.edges[i].get());
        edgeTypes.append(l.edgeTypes[i]);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::removeLoopAt(int loopIndex)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (loopIndex < 0 || loopIndex >= numLoops())
        return Acad::eInvalidIndex;
    m_Loops.erase(m_Loops.begin() + loopIndex);
    m_Evaluated = false;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::evaluateHatch(bool)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    m_Evaluated = false;
    if (m_Loops.empty())
        return Acad::eInvalidInput;
    for (const auto& l : m_Loops)
        if (!l->finiteAndClosed())
            return Acad::eInvalidInput;
    m_Evaluated = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getLoopOutline(int loopIndex, AcGePoint2dArray& outline) const
{
    if (loopIndex < 0 || loopIndex >= numLoops())
        return Acad::eInvalidIndex;
    if (!m_Loops[loopIndex]->finiteAndClosed())
        return Acad::eInvalidInput;
    outline.removeAll();
    for (const AcGePoint2d& p : m_Loops[loopIndex]->outline())
        outline.append(p);
    return Acad::eOk;
}

static double polygonArea(const std::vector<AcGePoint2d>& p)
{
    double a = 0.0;
    for (size_t i = 0; i < p.size(); ++i)
    {
        const AcGePoint2d& u = p[i];
        const AcGePoint2d& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5 * a;
}

static bool inside(const std::vector<AcGePoint2d>& poly, const AcGePoint2d& q)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > q.y) != (poly[j].y > q.y) &&
            q.x < (poly[j].x - poly[i].x) * (q.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

Acad::ErrorStatus AcDbHatch::getArea(double& area) const
{
    std::vector<std::vector<AcGePoint2d>> outlines;
    for (const auto& l : m_Loops)
    {
        if (!l->finiteAndClosed())
            return Acad::eInvalidInput;
        outlines.push_back(l->outline());
    }
    if (outlines.empty())
        return Acad::eInvalidInput;
    // A loop inside an odd number of others is a hole.
    area = 0.0;
    for (size_t i = 0; i < outlines.size(); ++i)
    {
        int depth = 0;
        for (size_t j = 0; j < outlines.size(); ++j)
            if (j != i && !outlines[i].empty() && !outlines[j].empty() &&
                inside(outlines[j], outlines[i][0]))
                ++depth;
        const double a = std::fabs(polygonArea(outlines[i]));
        if (m_Style == kIgnore && depth > 0)
            continue;
        if (m_Style == kOuter && depth > 1)
            continue;
        area += depth % 2 == 0 ? a : -a;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    plane = AcGePlane(ocsToWcs(m_Normal) * AcGePoint3d(0.0, 0.0, m_Elevation), m_Normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    double scale = 0.0;
    if (!isAffine(xform))
        return Acad::eInvalidInput;
    if (!isSimilarity(xform, scale))
        return Acad::eCannotScaleNonUniformly;
    const AcGeVector3d n = (xform * m_Normal).normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    // Old plane coordinates to new plane coordinates; its z row gives the elevation.
    const AcGeMatrix3d toNew = ocsToWcs(n).inverse() * xform * ocsToWcs(m_Normal);
    AcGeMatrix2d m2;
    m2.entry[0][0] = toNew.entry[0][0];
    m2.entry[0][1] = toNew.entry[0][1];
    m2.entry[0][2] = toNew.entry[0][3] + toNew.entry[0][2] * m_Elevation;
    m2.entry[1][0] = toNew.entry[1][0];
    m2.entry[1][1] = toNew.entry[1][1];
    m2.entry[1][2] = toNew.entry[1][3] + toNew.entry[1][2] * m_Elevation;
    const double elevation = (toNew * AcGePoint3d(0.0, 0.0, m_Elevation)).z;
    const bool flip = m2.entry[0][0] * m2.entry[1][1] - m2.entry[0][1] * m2.entry[1][0] < 0.0;
    for (auto& l : m_Loops)
    {
        for (size_t i = 0; i < l->points.size(); ++i)
        {
            l->points[i].transformBy(m2);
            if (flip)
                l->bulges[i] = -l->bulges[i];
        }
        for (auto& e : l->edges)
            e->transformBy(m2);
    }
    m_Normal = n;
    m_Elevation = elevation;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    const AcGeMatrix3d toWcs = ocsToWcs(m_Normal);
    for (const auto& l : m_Loops)
    {
        if (!l->finiteAndClosed())
            return Acad::eInvalidExtents;
        for (const AcGePoint2d& p : l->outline())
            extents.addPoint(toWcs * AcGePoint3d(p.x, p.y, m_Elevation));
    }
    return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}
