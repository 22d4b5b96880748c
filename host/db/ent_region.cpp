#include "db/ent_region.h"

#include <cmath>

#include "db/ent_2dpolyline.h"
#include "db/ent_line.h"
#include "db/ent_ocs.h"
#include "db/ent_polyline.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDbRegion, AcDbEntity, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0,
                        REGION, "AutoCAD");

AcDbRegion::AcDbRegion() = default;
AcDbRegion::AcDbRegion(const AcDbRegion& other) : AcDbEntity(other)
{
    for (const auto& c : other.m_Curves)
        m_Curves.emplace_back(static_cast<AcDbCurve*>(c->clone()));
}
AcDbRegion::~AcDbRegion() = default;
AcRxObject* AcDbRegion::clone() const
{
    return new AcDbRegion(*this);
}

static bool ends(const AcDbCurve& c, AcGePoint3d& s, AcGePoint3d& e)
{
    return c.getStartPoint(s) == Acad::eOk && c.getEndPoint(e) == Acad::eOk && isFinite(s) &&
           isFinite(e);
}

Acad::ErrorStatus AcDbRegion::createFromCurves(const AcDbVoidPtrArray& curveSegments,
                                               AcDbVoidPtrArray& regions)
{
    std::vector<const AcDbCurve*> open;
    double size = 0.0;
    const int first = regions.length();
    for (int i = 0; i < curveSegments.length(); ++i)
    {
        const AcDbCurve* c = AcDbCurve::cast(static_cast<AcRxObject*>(curveSegments[i]));
        AcGePoint3d s, e;
        if (c == nullptr || !ends(*c, s, e))
            continue;
        size = std::max(size, s.asVector().length() + e.asVector().length());
        // A curve without length bounds nothing.
        double endParam = 0.0, length = 0.0;
        if (c->getEndParam(endParam) != Acad::eOk ||
            c->getDistAtParam(endParam, length) != Acad::eOk || !(length > pointTol(size)))
            continue;
        if (c->isClosed() || s.isEqualTo(e))
        {
            AcDbRegion* r = new AcDbRegion();
            r->m_Curves.emplace_back(static_cast<AcDbCurve*>(c->clone()));
            r->setPropertiesFrom(c);
            regions.append(r);
        }
        else
            open.push_back(c);
    }
    // Chain the open curves end to end, in either direction.
    const double tol = std::max(1e-9, 1e-9 * size);
    std::vector<bool> used(open.size(), false);
    for (size_t i = 0; i < open.size(); ++i)
    {
        if (used[i])
            continue;
        std::vector<std::unique_ptr<AcDbCurve>> chain;
        chain.emplace_back(static_cast<AcDbCurve*>(open[i]->clone()));
        used[i] = true;
        AcGePoint3d start, end;
        ends(*open[i], start, end);
        bool grown = true;
        while (grown && start.distanceTo(end) > tol)
        {
            grown = false;
            for (size_t j = 0; j < open.size() && !grown; ++j)
            {
                if (used[j])
                    continue;
                AcGePoint3d s, e;
                ends(*open[j], s, e);
                AcDbCurve* copy = nullptr;
                if (s.distanceTo(end) <= tol)
                {
                    copy = static_cast<AcDbCurve*>(open[j]->clone());
                    end = e;
                }
                else if (e.distanceTo(end) <= tol)
                {
                    copy = static_cast<AcDbCurve*>(open[j]->clone());
                    copy->reverseCurve();
                    end = s;
                }
                if (copy != nullptr)
                {
                    chain.emplace_back(copy);
                    used[j] = grown = true;
                }
            }
        }
        if (start.distanceTo(end) <= tol && chain.size() > 1)
        {
            AcDbRegion* r = new AcDbRegion();
            r->setPropertiesFrom(open[i]);
            r->m_Curves = std::move(chain);
            regions.append(r);
        }
    }
    return regions.length() > first ? Acad::eOk : Acad::eInvalidInput;
}

std::vector<AcGePoint3d> AcDbRegion::outline() const
{
    std::vector<AcGePoint3d> pts;
    for (const auto& c : m_Curves)
    {
        double s = 0.0, e = 0.0;
        if (c->getStartParam(s) != Acad::eOk || c->getEndParam(e) != Acad::eOk)
            continue;
        const int steps = AcDbLine::cast(c.get()) != nullptr ? 1 : 128;
        for (int k = 0; k < steps; ++k)
        {
            AcGePoint3d p;
            if (c->getPointAtParam(s + (e - s) * k / steps, p) == Acad::eOk)
                pts.push_back(p);
        }
    }
    return pts;
}

AcGeVector3d AcDbRegion::normal() const
{
    AcGePlane plane;
    AcDb::Planarity planarity;
    return getPlane(plane, planarity) == Acad::eOk ? plane.normal() : AcGeVector3d::kZAxis;
}

Acad::ErrorStatus AcDbRegion::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    if (m_Curves.empty())
        return Acad::eDegenerateGeometry;
    AcDb::Planarity p = AcDb::kNonPlanar;
    if (m_Curves.size() == 1 && m_Curves[0]->getPlane(plane, p) == Acad::eOk && p == AcDb::kPlanar)
    {
        planarity = p;
        return Acad::eOk;
    }
    planarity = fitPlane(outline(), plane);
    return planarity == AcDb::kNonPlanar ? Acad::eNonPlanarEntity : Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::getArea(double& area) const
{
    AcGePlane plane;
    AcDb::Planarity planarity;
    if (getPlane(plane, planarity) != Acad::eOk)
        return Acad::eDegenerateGeometry;
    const std::vector<AcGePoint3d> pts = outline();
    AcGeVector3d sum;
    for (size_t i = 0; i < pts.size(); ++i)
        sum += (pts[i] - pts[0]).crossProduct(pts[(i + 1) % pts.size()] - pts[0]);
    area = 0.5 * std::fabs(sum.dotProduct(plane.normal()));
    // Exact where the boundary is one curve that knows its own area.
    double exact = 0.0;
    if (m_Curves.size() == 1 && m_Curves[0]->getArea(exact) == Acad::eOk)
        area = exact;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::getPerimeter(double& perimeter) const
{
    perimeter = 0.0;
    for (const auto& c : m_Curves)
    {
        double e = 0.0, d = 0.0;
        if (c->getEndParam(e) != Acad::eOk || c->getDistAtParam(e, d) != Acad::eOk)
            return Acad::eDegenerateGeometry;
        perimeter += d;
    }
    return m_Curves.empty() ? Acad::eDegenerateGeometry : Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    double scale = 0.0;
    if (!isAffine(xform))
        return Acad::eInvalidInput;
    if (!isSimilarity(xform, scale))
        return Acad::eCannotScaleNonUniformly;
    for (const auto& c : m_Curves)
    {
        const Acad::ErrorStatus es = c->transformBy(xform);
        if (es != Acad::eOk)
            return es;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::explode(AcDbVoidPtrArray& entitySet) const
{
    if (m_Curves.empty())
        return Acad::eDegenerateGeometry;
    for (const auto& c : m_Curves)
    {
        const int from = entitySet.length();
        if (AcDbPolyline::cast(c.get()) != nullptr || AcDb2dPolyline::cast(c.get()) != nullptr)
            c->explode(entitySet);
        else
            entitySet.append(c->clone());
        for (int i = from; i < entitySet.length(); ++i)
            static_cast<AcDbEntity*>(entitySet[i])->setPropertiesFrom(this);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    for (const auto& c : m_Curves)
    {
        AcDbExtents e;
        if (c->getGeomExtents(e) != Acad::eOk)
            return Acad::eInvalidExtents;
        extents.addExt(e);
    }
    return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}
