// Evaluation of 3-D NURBS curves for the drawing's splines and for the curves
// that explode and projection turn into splines. Open CASCADE stays inside the
// .cpp so that this header compiles as C++14 for the plug-in.
#pragma once
#include <memory>
#include <vector>

namespace entgeom
{
struct Xyz
{
    double x = 0.0, y = 0.0, z = 0.0;
};

// Control data in the plain form: knots.size() == poles.size() + degree + 1,
// weights empty (non-rational) or one per pole.
struct NurbsData
{
    int degree = 0;
    std::vector<Xyz> poles;
    std::vector<double> knots;
    std::vector<double> weights;
};

class NurbsCurve
{
public:
    ~NurbsCurve();
    // Null for data that no curve can be built from (counts, non-finite values,
    // decreasing knots, non-positive weights, a degenerate knot span).
    static std::unique_ptr<NurbsCurve> make(const NurbsData& data);

    double firstParam() const;
    double lastParam() const;
    Xyz point(double t) const;
    void derivatives(double t, Xyz& d1, Xyz& d2) const;
    double length(double t0, double t1) const;
    // The parameter at arc length len from t0; false when len lies beyond the end.
    bool paramAtLength(double t0, double len, double& t) const;
    // The parameter of the curve's point closest to p.
    double closestParam(const Xyz& p) const;
    // The piece between a and b (a < b inside the range), clamped.
    bool segment(double a, double b, NurbsData& out) const;
    // The exact bounding box of the curve.
    void bounds(Xyz& min, Xyz& max) const;

private:
    NurbsCurve();
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

// A cubic curve through the points (tangents optional; zero vector = free).
bool interpolate(const std::vector<Xyz>& points, const Xyz& startTangent, const Xyz& endTangent,
                 bool closed, NurbsData& out);

// Length of the elliptical arc c + a cos t X + b sin t Y for t in [t0, t1], and the inverse.
double ellipseArcLength(double a, double b, double t0, double t1);
double ellipseParamAtLength(double a, double b, double t0, double len);
} // namespace entgeom
