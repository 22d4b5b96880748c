// Shared geometry of the concrete entities: object coordinate systems,
// transform classification, conics under affine maps, planes fitted through
// points and the breaks of a split. Host-internal.
#pragma once
#include <vector>

#include "db/db_curve.h"

namespace entgeom
{
bool isFinite(const AcGePoint3d& p);
bool isFinite(const AcGeVector3d& v);
bool isFinite(double v);

// The object coordinate system of an extrusion direction (the arbitrary-axis
// rule of the drawing format): its x and y axes.
void ocsAxes(const AcGeVector3d& normal, AcGeVector3d& xAxis, AcGeVector3d& yAxis);
AcGeMatrix3d ocsToWcs(const AcGeVector3d& normal);

// True for a map that keeps shapes: rotation, mirror, uniform scale and
// translation (scale = the uniform factor).
bool isSimilarity(const AcGeMatrix3d& m, double& scale);
// True for a map without perspective (last row 0 0 0 1) and finite entries.
bool isAffine(const AcGeMatrix3d& m);
bool isMirror(const AcGeMatrix3d& m);
// The projection along the plane's normal onto the plane.
AcGeMatrix3d orthoProjection(const AcGePlane& plane);
// The projection along dir onto the plane; false for a direction in the
// plane (or no plane or direction at all).
bool projection(const AcGePlane& plane, const AcGeVector3d& dir, AcGeMatrix3d& m);

// The conic c + cos t A + sin t B (A, B perpendicular or not) in its
// principal form c + cos s U + sin s V with |U| >= |V| and U ⟂ V, s = t - shift.
// False when it degenerates (V of no length).
bool principalAxes(const AcGeVector3d& a, const AcGeVector3d& b, AcGeVector3d& u, AcGeVector3d& v,
                   double& shift);

// Widen ext by the conic c + cos t A + sin t B for t in [t0, t1].
void extendConic(AcDbExtents& ext, const AcGePoint3d& c, const AcGeVector3d& a,
                 const AcGeVector3d& b, double t0, double t1);

// The plane through the points: kLinear (plane holds the line) for collinear
// or coincident points, kNonPlanar when they leave every plane.
AcDb::Planarity fitPlane(const std::vector<AcGePoint3d>& points, AcGePlane& plane);

// Angle into [0, 2π).
double normAngle(double a);
// The scale of a curve's coordinates, for tolerances relative to its size.
double pointTol(double size);

// The sorted, distinct parameters strictly inside (start, end); eInvalidInput
// when none remains or one is not finite.
Acad::ErrorStatus splitBreaks(const AcGeDoubleArray& params, double start, double end, double tol,
                              std::vector<double>& breaks);

// Frees the entities of an array that a failed explode or split produced.
void deleteAll(AcDbVoidPtrArray& entities, int from);
} // namespace entgeom
