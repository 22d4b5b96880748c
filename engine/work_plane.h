// The work plane: the geometry core works in the XY plane only, so the search
// brings every curve onto one plane, maps that plane onto XY, and the output is
// mapped back. These are the plane of a curve, the on-plane test, the plane of
// a group of curves, the removal of non-planar curves, the alignment of curve
// normals and the transforms between a plane and the XY plane.
#pragma once
#include "arx.h"
#include "engine/div_data.h"

// The work plane of the last search in this process; the XY plane until a
// search chooses one. Output and point picking map through it.
extern AcGePlane g_WorkPlane;

// The plane of a curve: the plane that holds a line and is closest to
// horizontal, the plane of an arc, circle, ellipse, polyline or planar spline,
// else the XY plane. Returns kResultOk.
int GetCurvePlane(const AcRxObject* curve, AcGePlane& plane);
// Start, end and middle point of the curve lie on the plane within g_PlaneTol.
bool IsCurveOnPlane(const AcRxObject* curve, const AcGePlane& plane);
// The three points that test reads, each the world origin where the curve
// gives none: read once for a curve that is tested against many planes.
struct CQndPlaneProbe
{
    AcGePoint3d m_Start;
    AcGePoint3d m_End;
    AcGePoint3d m_Mid;
};
CQndPlaneProbe GetPlaneProbe(const AcRxObject* curve);
// IsCurveOnPlane of the curve the probe was read from.
bool IsProbeOnPlane(const CQndPlaneProbe& probe, const AcGePlane& plane);
int GetCurveEndPoints(const AcDbCurve* curve, AcGePoint3d& start, AcGePoint3d& end);
// The point at the middle parameter; unchanged for anything that is not a curve.
int GetCurveMidPoint(const AcRxObject* curve, AcGePoint3d& mid);
// Takes out of the list the entities that are not planar or whose plane
// cannot be read; the curves stay in the engine's map. 101 for an empty list.
int DropNonPlanarCurves(MapEntryList& curves);
// The plane of the first curve of the list together with its companions.
int GetGroupPlane(const MapEntryList& curves, AcGePlane& plane);
// Turns the normal of a line, arc or circle to `normal`; an arc keeps its points.
int AlignCurveNormal(AcRxObject* curve, const AcGeVector3d& normal);

// Matrices that map a plane onto the XY plane (its origin to the world origin)
// and back again.
AcGeMatrix3d GetPlaneToXYTransform(const AcGePlane& plane);
AcGeMatrix3d GetXYToPlaneTransform(const AcGePlane& plane);

// Maps an entity from the plane into the XY plane: kResultOk, or kResultNone
// when the host cannot transform it.
int TransformCurveToXY(AcRxObject* entity, const AcGePlane& plane);
int TransformCurvesToXY(const MapEntryList& curves, const AcGePlane& plane);
// Maps an entity by a matrix from GetPlaneToXYTransform, made once by the
// caller for many entities: kResultOk, or kResultNone when the host cannot
// transform it.
int TransformCurveBy(AcRxObject* entity, const AcGeMatrix3d& toXY);
// From g_WorkPlane into the XY plane, in place.
int TransformPointToXY(AcGePoint3d& point);
// From the XY plane onto g_WorkPlane, in place.
int TransformFromXY(AcRxObject* entity);
// The same with GetXYToPlaneTransform(g_WorkPlane) made once by the caller, for
// output of many entities; an exact identity leaves the entity untouched.
int TransformFromXY(AcRxObject* entity, const AcGeMatrix3d& toPlane);
