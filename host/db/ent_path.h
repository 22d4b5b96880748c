// A planar chain of straight and circular segments with widths, at an
// elevation in the object coordinate system of a normal: the geometry of the
// lightweight polyline, the 2-D polyline and the polyline loops of hatches.
// The parameter is the vertex index plus the fraction of the segment.
// Host-internal.
#pragma once
#include <vector>

#include "db/db_curve.h"
#include "db/ent_bulge.h"
#include "db/ent_nurbs.h"

namespace entgeom
{
struct PathVertex
{
    double x = 0.0, y = 0.0, bulge = 0.0, startWidth = 0.0, endWidth = 0.0;
};

struct PlanarPath
{
    std::vector<PathVertex> verts;
    bool closed = false;
    double elevation = 0.0;
    AcGeVector3d normal = AcGeVector3d::kZAxis;

    bool valid() const;
    int numSegs() const;
    BulgeSeg seg(int i) const;
    double endParam() const { return numSegs(); }
    AcGePoint3d toWcs(double x, double y) const;
    // The point's coordinates in the object system (z is the height above the origin).
    AcGePoint3d toOcs(const AcGePoint3d& p) const;

    bool point(double t, AcGePoint3d& p) const;
    bool derivs(double t, AcGeVector3d& d1, AcGeVector3d& d2) const;
    double dist(double t) const;
    double length() const { return dist(endParam()); }
    bool paramAtDist(double d, double& t) const;
    double closest(const AcGePoint3d& p, double& dist2) const;
    bool paramOf(const AcGePoint3d& p, double& t) const;
    void extents(AcDbExtents& ext) const;
    // Signed area in the plane (counter-clockwise about the normal positive).
    double signedArea() const;
    // Lines and arcs of the segments, without the empty ones.
    void explode(AcDbVoidPtrArray& out, const AcDbEntity* props) const;
    // The piece between parameters a < b.
    PlanarPath piece(double a, double b) const;
    // Shape-keeping maps only.
    Acad::ErrorStatus transform(const AcGeMatrix3d& m);
    // The exact rational NURBS of the chain in world coordinates.
    bool toNurbs(NurbsData& out) const;
};
} // namespace entgeom
