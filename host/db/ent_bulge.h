// One segment of a lightweight polyline, a 2-D polyline or a hatch loop in its
// plane: straight (bulge 0) or a circular arc whose bulge is the tangent of a
// quarter of its included angle, positive counter-clockwise.
#pragma once

namespace entgeom
{
struct BulgeSeg
{
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0, bulge = 0.0;

    bool isArc() const;
    double chord() const;
    double length() const;
    // Included angle (signed) and the circle of an arc segment.
    double angle() const;
    void circle(double& cx, double& cy, double& r) const;
    // Point and derivatives at fraction f of the segment (the parameter runs
    // uniformly with the length along the segment).
    void pointAt(double f, double& x, double& y) const;
    void derivAt(double f, double& dx, double& dy, double& ddx, double& ddy) const;
    // Fraction of the segment's point closest to (px, py), and its squared distance.
    double closestFraction(double px, double py, double& dist2) const;
    // Signed area between the segment and the origin, as the shoelace formula
    // adds it up: chord term plus the circular cap of an arc.
    double signedArea() const;
    // Widen the box by the segment's extreme points.
    void extend(double& minx, double& miny, double& maxx, double& maxy) const;
};
} // namespace entgeom
