// The work plane and the transforms between it and the XY plane.
#include "engine/work_plane.h"

#include "arx.h"
#include "services/app_context.h"
#include "services/message_box.h"
#include "services/result_codes.h"
#include "win.h"

#include <boost/format.hpp>

#include <cmath>
#include <string>

// Built from plain values so that it does not depend on the order in which the
// host's own constants are initialised.
AcGePlane g_WorkPlane(AcGePoint3d(0.0, 0.0, 0.0), AcGeVector3d(0.0, 0.0, 1.0));

namespace
{
const double kPi = 3.14159265358979323846;

AcGePlane XYPlane()
{
    return AcGePlane(AcGePoint3d(0.0, 0.0, 0.0), AcGeVector3d(0.0, 0.0, 1.0));
}

// Sets the plane through the foot of the world origin on it, keeping its
// normal, so that parallel planes of different curves compare equal.
void MoveOriginToFoot(AcGePlane& plane)
{
    const AcGeVector3d normal = plane.normal();
    plane.set(AcGePoint3d::kOrigin.project(plane, normal), normal);
}

// The plane that contains the line and is closest to horizontal.
void SetLinePlane(const AcDbLine* line, AcGePlane& plane)
{
    const AcGePoint3d start = line->startPoint();
    const AcGeVector3d d = line->endPoint() - start;
    if (d.isZeroLength())
    {
        // A line of no length lies in the horizontal plane through its point.
        plane.set(start, AcGeVector3d::kZAxis);
        return;
    }
    const AcGeVector3d c = AcGeVector3d::kZAxis.crossProduct(d);
    if (c.isZeroLength())
    {
        // A vertical line has no closest-to-horizontal plane: any plane through
        // it is as good, and the one facing X keeps the normal non-zero.
        plane.set(start, AcGeVector3d::kXAxis);
        return;
    }
    AcGeVector3d n = d.crossProduct(c);
    n.normalize(AcGeContext::gTol);
    if (n.z < 0.0)
        n.negate();
    plane.set(start, n);
}

void TraceW(const std::wstring& text)
{
    OutputDebugStringW(text.c_str());
}

bool IsExactIdentity(const AcGeMatrix3d& matrix)
{
    for (unsigned int r = 0; r < 4; ++r)
        for (unsigned int c = 0; c < 4; ++c)
            if (matrix(r, c) != (r == c ? 1.0 : 0.0))
                return false;
    return true;
}

// An orthonormal frame of the plane: its origin, first axis and normal as the
// host gives them, the second axis completing a right-handed system.
void GetPlaneFrame(const AcGePlane& plane, AcGePoint3d& origin, AcGeVector3d& axis1,
                   AcGeVector3d& axis2, AcGeVector3d& normal)
{
    AcGeVector3d u, v;
    plane.getCoordSystem(origin, u, v);
    normal = plane.normal().normal();
    // Keep the frame rigid even for a plane whose first axis the host did not
    // leave square to the normal.
    axis1 = (u - normal * u.dotProduct(normal)).normal();
    axis2 = normal.crossProduct(axis1);
}
} // namespace

int GetCurvePlane(const AcRxObject* curve, AcGePlane& plane)
{
    plane = XYPlane();
    const AcDbEntity* entity = curve != NULL ? AcDbEntity::cast(curve) : NULL;
    if (entity == NULL)
    {
        ShowWarning(L"PointerObject error #1111");
        return kResultOk;
    }

    if (const AcDbLine* line = AcDbLine::cast(entity))
        SetLinePlane(line, plane);
    if (const AcDbArc* arc = AcDbArc::cast(entity))
        plane.set(arc->center(), arc->normal());
    if (const AcDbCircle* circle = AcDbCircle::cast(entity))
        plane.set(circle->center(), circle->normal());
    if (const AcDbEllipse* ellipse = AcDbEllipse::cast(entity))
        plane.set(ellipse->center(), ellipse->normal());
    if (const AcDbPolyline* polyline = AcDbPolyline::cast(entity))
    {
        AcGePoint3d vertex;
        polyline->getPointAt(0, vertex);
        plane.set(vertex, polyline->normal());
        MoveOriginToFoot(plane);
    }
    if (const AcDb2dPolyline* polyline = AcDb2dPolyline::cast(entity))
    {
        AcGePoint3d point;
        if (polyline->getPointAtParam(0.0, point) != Acad::eOk)
            OutputDebugStringA("\ngetPointAtParam 9 Error");
        plane.set(point, polyline->normal());
    }
    if (const AcDbSpline* spline = AcDbSpline::cast(entity))
    {
        AcDb::Planarity planarity = AcDb::kNonPlanar;
        spline->getPlane(plane, planarity);
        if (planarity == AcDb::kNonPlanar)
            OutputDebugStringA("\n*** Non-Planar Spline! ***");
        else
            MoveOriginToFoot(plane);
    }
    return kResultOk;
}

int GetCurveEndPoints(const AcDbCurve* curve, AcGePoint3d& start, AcGePoint3d& end)
{
    Acad::ErrorStatus status = curve->getStartPoint(start);
    if (status != Acad::eOk)
        TraceW(boost::str(boost::wformat(L"\nError Getting SatartPoint 11: %d") % int(status)));
    status = curve->getEndPoint(end);
    if (status != Acad::eOk)
        TraceW(boost::str(boost::wformat(L"\nError Getting EndPoint 11: %d") % int(status)));
    return kResultOk;
}

int GetCurveMidPoint(const AcRxObject* object, AcGePoint3d& mid)
{
    const AcDbCurve* curve = object != NULL ? AcDbCurve::cast(object) : NULL;
    if (curve == NULL)
        return kResultOk;
    double start = 0.0, end = 0.0;
    Acad::ErrorStatus status = curve->getStartParam(start);
    if (status == Acad::eOk)
        status = curve->getEndParam(end);
    if (status == Acad::eOk)
    {
        if (start == end)
            status = curve->getStartPoint(mid);
        else
            status = curve->getPointAtParam((end + start) * 0.5, mid);
    }
    if (status != Acad::eOk)
    {
        TraceW(boost::str(
            boost::wformat(L"\nMidPoint Error. StartParam: %f, EndParam: %f, Name: <%s>") % start %
            end % curve->isA()->name()));
    }
    return kResultOk;
}

CQndPlaneProbe GetPlaneProbe(const AcRxObject* object)
{
    CQndPlaneProbe probe;
    probe.m_Start = probe.m_End = probe.m_Mid = AcGePoint3d::kOrigin;
    if (const AcDbCurve* curve = object != NULL ? AcDbCurve::cast(object) : NULL)
        GetCurveEndPoints(curve, probe.m_Start, probe.m_End);
    GetCurveMidPoint(object, probe.m_Mid);
    return probe;
}

bool IsProbeOnPlane(const CQndPlaneProbe& probe, const AcGePlane& plane)
{
    return plane.isOn(probe.m_Start, g_PlaneTol) && plane.isOn(probe.m_End, g_PlaneTol) &&
           plane.isOn(probe.m_Mid, g_PlaneTol);
}

bool IsCurveOnPlane(const AcRxObject* object, const AcGePlane& plane)
{
    return IsProbeOnPlane(GetPlaneProbe(object), plane);
}

int DropNonPlanarCurves(MapEntryList& curves)
{
    if (curves.empty())
        return 101;
    for (MapEntryList::iterator it = curves.begin(); it != curves.end();)
    {
        AcDbEntity* curve = (*it)->second;
        if (curve == NULL || !curve->isKindOf(AcDbObject::desc()))
        {
            ShowWarning(L"PointerObject error #1101-1");
            ++it;
            continue;
        }
        if (!curve->isKindOf(AcDbEntity::desc()) || curve->isA() == AcDbBlockReference::desc())
        {
            ++it;
            continue;
        }
        AcGePlane plane;
        AcDb::Planarity planarity = AcDb::kNonPlanar;
        if (curve->getPlane(plane, planarity) != Acad::eOk || planarity == AcDb::kNonPlanar)
            it = curves.erase(it);
        else
            ++it;
    }
    return kResultOk;
}

int GetGroupPlane(const MapEntryList& curves, AcGePlane& plane)
{
    plane = XYPlane();
    if (curves.empty())
        return kResultOk;
    const AcDbEntity* first = curves.front()->second;
    const AcDbLine* line = first != NULL && first->isA() == AcDbLine::desc()
                               ? static_cast<const AcDbLine*>(first)
                               : NULL;
    if (line != NULL && curves.size() >= 2 &&
        !line->startPoint().isEqualTo(line->endPoint(), g_PlaneTol))
    {
        const AcGePoint3d s = line->startPoint();
        const AcGePoint3d e = line->endPoint();
        const AcGeLine3d straight(s, e);
        MapEntryList::const_iterator it = curves.begin();
        for (++it; it != curves.end(); ++it)
        {
            AcGePoint3d m = AcGePoint3d::kOrigin;
            GetCurveMidPoint((*it)->second, m);
            if (straight.isOn(m, g_PlaneTol))
                continue;
            const AcGePlane candidate(s, m, e);
            AcGePoint3d start = AcGePoint3d::kOrigin, end = AcGePoint3d::kOrigin;
            if (const AcDbCurve* curve = AcDbCurve::cast((*it)->second))
                GetCurveEndPoints(curve, start, end);
            if (candidate.isOn(start, g_PlaneTol) && candidate.isOn(end, g_PlaneTol))
            {
                plane = candidate;
                return kResultOk;
            }
        }
    }
    return GetCurvePlane(first, plane);
}

int AlignCurveNormal(AcRxObject* object, const AcGeVector3d& normal)
{
    if (object == NULL)
        return kResultOk;
    const AcRxClass* cls = object->isA();
    if (cls == AcDbLine::desc())
    {
        AcDbLine* line = static_cast<AcDbLine*>(object);
        if (!line->normal().isCodirectionalTo(normal, g_PlaneTol))
            line->setNormal(normal);
    }
    else if (cls == AcDbArc::desc())
    {
        AcDbArc* arc = static_cast<AcDbArc*>(object);
        if (!arc->normal().isCodirectionalTo(normal, g_PlaneTol))
        {
            // Mirrored angles about the new normal: the same points, run the other way.
            const double s = arc->startAngle();
            const double e = arc->endAngle();
            double newStart = 2.0 * kPi - e + kPi;
            double newEnd = 2.0 * kPi - s + kPi;
            if (newStart >= 2.0 * kPi)
                newStart -= 2.0 * kPi;
            if (newEnd >= 2.0 * kPi)
                newEnd -= 2.0 * kPi;
            arc->setStartAngle(newStart);
            arc->setEndAngle(newEnd);
            arc->setNormal(normal);
        }
    }
    else if (cls == AcDbCircle::desc())
    {
        AcDbCircle* circle = static_cast<AcDbCircle*>(object);
        if (!circle->normal().isCodirectionalTo(normal, g_PlaneTol))
            circle->setNormal(normal);
    }
    return kResultOk;
}

AcGeMatrix3d GetPlaneToXYTransform(const AcGePlane& plane)
{
    AcGePoint3d origin;
    AcGeVector3d axis1, axis2, normal;
    GetPlaneFrame(plane, origin, axis1, axis2, normal);
    AcGeMatrix3d matrix;
    matrix.setToAlignCoordSys(origin, axis1, axis2, normal, AcGePoint3d::kOrigin,
                              AcGeVector3d::kXAxis, AcGeVector3d::kYAxis, AcGeVector3d::kZAxis);
    return matrix;
}

AcGeMatrix3d GetXYToPlaneTransform(const AcGePlane& plane)
{
    AcGePoint3d origin;
    AcGeVector3d axis1, axis2, normal;
    GetPlaneFrame(plane, origin, axis1, axis2, normal);
    AcGeMatrix3d matrix;
    matrix.setToAlignCoordSys(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis,
                              AcGeVector3d::kZAxis, origin, axis1, axis2, normal);
    return matrix;
}

int TransformCurveBy(AcRxObject* object, const AcGeMatrix3d& toXY)
{
    AcDbEntity* entity = object != NULL ? AcDbEntity::cast(object) : NULL;
    if (entity == NULL)
    {
        ShowWarning(L"Error 402-50");
        return kResultOk;
    }
    if (entity->transformBy(toXY) != Acad::eOk)
    {
        OutputDebugStringA("\nTransform Error");
        return kResultNone;
    }
    return kResultOk;
}

int TransformCurveToXY(AcRxObject* object, const AcGePlane& plane)
{
    return TransformCurveBy(object, GetPlaneToXYTransform(plane));
}

int TransformCurvesToXY(const MapEntryList& curves, const AcGePlane& plane)
{
    // One matrix for the whole list: building it costs as much as a transform.
    const AcGeMatrix3d toXY = GetPlaneToXYTransform(plane);
    for (MapEntryList::const_iterator it = curves.begin(); it != curves.end(); ++it)
        TransformCurveBy((*it)->second, toXY);
    return kResultOk;
}

int TransformPointToXY(AcGePoint3d& point)
{
    point.transformBy(GetPlaneToXYTransform(g_WorkPlane));
    return kResultOk;
}

int TransformFromXY(AcRxObject* object)
{
    return TransformFromXY(object, GetXYToPlaneTransform(g_WorkPlane));
}

int TransformFromXY(AcRxObject* object, const AcGeMatrix3d& toPlane)
{
    AcDbEntity* entity = object != NULL ? AcDbEntity::cast(object) : NULL;
    // The work plane of a drawing in XY maps onto itself: the output, made in
    // XY, is already where it belongs.
    if (entity == NULL || IsExactIdentity(toPlane))
        return kResultOk;
    try
    {
        entity->transformBy(toPlane);
    }
    catch (...)
    {
        ShowWarning(L"Error #886-07");
    }
    return kResultOk;
}
