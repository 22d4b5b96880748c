// Intersections of two curves of the plane: closed forms for lines and circular arcs,
// Open CASCADE for everything with an ellipse or a NURBS curve.
#include "ge_occt2d.h"
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <IntRes2d_Transition.hxx>
#include <Standard_Failure.hxx>
#include <algorithm>

namespace
{
// A curve reduced to what the closed forms need, over its effective interval.
struct Span
{
    double lo, hi;
};

bool finite2(const AcGePoint2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

inline Span effectiveSpan(const AcGeCurve2d& c, AcGe::EntityId type, const AcGeInterval& range)
{
    // A segment over its own interval, by far the commonest case, needs no interval object.
    if (type == AcGe::kLineSeg2d && !range.isBoundedBelow() && !range.isBoundedAbove())
    {
        const AcGeLineSeg2d& line = static_cast<const AcGeLineSeg2d&>(c);
        return Span{line.lowerParam(), line.upperParam()};
    }
    AcGeInterval iv;
    // The common final classes are asked directly, sparing a virtual call each.
    if (type == AcGe::kLineSeg2d)
        static_cast<const AcGeLineSeg2d&>(c).AcGeLineSeg2d::getInterval(iv);
    else if (type == AcGe::kCircArc2d)
        static_cast<const AcGeCircArc2d&>(c).AcGeCircArc2d::getInterval(iv);
    else
        c.getInterval(iv);
    Span s{iv.isBoundedBelow() ? iv.lowerBound() : -1e300,
           iv.isBoundedAbove() ? iv.upperBound() : 1e300};
    if (range.isBoundedBelow())
        s.lo = std::max(s.lo, range.lowerBound());
    if (range.isBoundedAbove())
        s.hi = std::min(s.hi, range.upperBound());
    return s;
}

double clampTo(double t, const Span& s)
{
    return t < s.lo ? s.lo : (t > s.hi ? s.hi : t);
}

// An arc's span prepared for many angle look-ups: the start angle reduced to [0, 2*pi) once,
// so that each point costs one atan2 and no division.
struct ArcSweep
{
    const AcGeCircArc2d& arc;
    Span span;
    double radius;
    double tol;
    double startRed;

    ArcSweep(const AcGeCircArc2d& a, const Span& s, double pointTol)
        : arc(a), span(s), radius(a.radius()), tol(pointTol), startRed(s.lo)
    {
        // Most arcs start within the first turn already.
        if (!(startRed >= 0.0 && startRed < AcGe::kTwoPi))
        {
            startRed = s.lo - AcGe::kTwoPi * std::floor(s.lo * (1.0 / AcGe::kTwoPi));
            if (!(startRed >= 0.0 && startRed < AcGe::kTwoPi))
                startRed = 0.0;
        }
    }
    double sweep() const { return span.hi - span.lo; }

    // The parameter of the arc at the angle of pnt, held to the span when it lies within the
    // tolerance of it (as a length along the arc); false when the angle lies outside the span.
    bool param(const AcGePoint2d& pnt, double& t) const
    {
        double r = arc.rawAngle(pnt) - startRed;
        if (r < 0.0)
            r += AcGe::kTwoPi;
        t = span.lo + r;
        if (t <= span.hi || (t - span.hi) * radius <= tol)
        {
            t = clampTo(t, span);
            return true;
        }
        if ((span.lo + AcGe::kTwoPi - t) * radius <= tol)
        {
            t = span.lo;
            return true;
        }
        return false;
    }
};

bool isLinear(const AcGeCurve2d& c, AcGe::EntityId type)
{
    switch (type)
    {
    case AcGe::kLineSeg2d:
    case AcGe::kLine2d:
        return true;
    case AcGe::kCircArc2d:
    case AcGe::kEllipArc2d:
    case AcGe::kNurbCurve2d:
        return false;
    default:
        return c.isKindOf(AcGe::kLinearEnt2d);
    }
}

// Identical definitions: the pair is a curve against a copy of itself.
bool sameCurve(const AcGeCurve2d& a, const AcGeCurve2d& b, const Span& sa, const Span& sb)
{
    if (&a == &b)
        return sa.lo == sb.lo && sa.hi == sb.hi;
    if (a.type() != b.type() || sa.lo != sb.lo || sa.hi != sb.hi)
        return false;
    if (a.type() == AcGe::kNurbCurve2d)
    {
        const AcGeNurbCurve2d& x = static_cast<const AcGeNurbCurve2d&>(a);
        const AcGeNurbCurve2d& y = static_cast<const AcGeNurbCurve2d&>(b);
        if (x.impl() == y.impl())
            return true;
        if (x.degree() != y.degree() || x.numControlPoints() != y.numControlPoints() ||
            x.numKnots() != y.numKnots() || x.numWeights() != y.numWeights())
            return false;
        for (int i = 0; i < x.numControlPoints(); ++i)
            if (x.controlPointAt(i).x != y.controlPointAt(i).x ||
                x.controlPointAt(i).y != y.controlPointAt(i).y || x.weightAt(i) != y.weightAt(i))
                return false;
        for (int i = 0; i < x.numKnots(); ++i)
            if (x.knotAt(i) != y.knotAt(i))
                return false;
        return true;
    }
    if (a.type() == AcGe::kEllipArc2d)
    {
        const AcGeEllipArc2d& x = static_cast<const AcGeEllipArc2d&>(a);
        const AcGeEllipArc2d& y = static_cast<const AcGeEllipArc2d&>(b);
        return x.center().x == y.center().x && x.center().y == y.center().y &&
               x.majorRadius() == y.majorRadius() && x.minorRadius() == y.minorRadius() &&
               x.majorAxis().x == y.majorAxis().x && x.majorAxis().y == y.majorAxis().y &&
               x.minorAxis().x == y.minorAxis().x && x.minorAxis().y == y.minorAxis().y;
    }
    return false;
}
} // namespace

struct CurveIntersector2d
{
    typedef AcGeCurveCurveInt2d::Overlap Overlap;

    // No subclass changes how a straight curve evaluates: call it directly, not virtually.
    static AcGePoint2d at(const AcGeLinearEnt2d& l, double t)
    {
        return l.AcGeLinearEnt2d::evalPoint(t);
    }

    // The three collinearity tests of lineLine after the first, which has passed.
    static bool collinearRest(const AcGePoint2d& a, const AcGeVector2d& u, const Span& s1,
                              const AcGePoint2d& b, const AcGeVector2d& v, double lv,
                              const Span& s2, const AcGeVector2d& eu, double tol)
    {
        const AcGePoint2d a0 = a + u * s1.lo, a1 = a + u * s1.hi, b1 = b + v * s2.hi;
        const AcGeVector2d ev = v / lv;
        return std::fabs(eu.crossProduct(b1 - a)) <= tol &&
               std::fabs(ev.crossProduct(a0 - b)) <= tol &&
               std::fabs(ev.crossProduct(a1 - b)) <= tol;
    }

    static void lineLine(AcGeCurveCurveInt2d& x, const AcGeLinearEnt2d& l1, const Span& s1,
                         const AcGeLinearEnt2d& l2, const Span& s2, bool swapped)
    {
        const double tol = x.m_tol.equalPoint();
        AcGePoint2d a = at(l1, 0.0), b = at(l2, 0.0);
        AcGeVector2d u = at(l1, 1.0) - a, v = at(l2, 1.0) - b;
        double lu = u.length(), lv = v.length();
        if (!finite2(a) || !finite2(b) || !std::isfinite(lu) || !std::isfinite(lv))
            return;
        if (!(lu > 0.0) || !(lv > 0.0))
        {
            pointCases(x, l1, s1, l2, s2, swapped);
            return;
        }
        const AcGeVector2d eu = u / lu;
        const AcGePoint2d b0 = b + v * s2.lo;
        // Collinear within the tolerance: every end lies on the other carrier. Most pairs fail
        // the first test, so the other ends and directions are made only when they are needed.
        if (std::fabs(eu.crossProduct(b0 - a)) <= tol &&
            collinearRest(a, u, s1, b, v, lv, s2, eu, tol))
        {
            const AcGePoint2d b1 = b + v * s2.hi;
            // Parameters of l1 at the ends of l2, and the common stretch.
            double p0 = (b0 - a).dotProduct(u) / (lu * lu), p1 = (b1 - a).dotProduct(u) / (lu * lu);
            double lo = std::max(s1.lo, std::min(p0, p1)), hi = std::min(s1.hi, std::max(p0, p1));
            double ptol = tol / lu;
            if (hi < lo - ptol)
                return;
            auto paramOn2 = [&](double s)
            { return clampTo((a + u * s - b).dotProduct(v) / (lv * lv), s2); };
            if ((hi - lo) * lu <= tol)
            {
                double s = clampTo(0.5 * (lo + hi), s1);
                x.addHit(s, paramOn2(s), a + u * s, true, swapped);
                return;
            }
            double t0 = paramOn2(lo), t1 = paramOn2(hi);
            x.addOverlap(lo, hi, std::min(t0, t1), std::max(t0, t1), u.dotProduct(v) > 0.0,
                         swapped);
            return;
        }
        double d = u.crossProduct(v);
        if (d == 0.0)
            return; // parallel and apart
        AcGeVector2d w = b - a;
        double s = w.crossProduct(v) / d, t = w.crossProduct(u) / d;
        double ptol1 = tol / lu, ptol2 = tol / lv;
        if (s < s1.lo - ptol1 || s > s1.hi + ptol1 || t < s2.lo - ptol2 || t > s2.hi + ptol2)
        {
            // Outside by more than the tolerance along a carrier, but an end may still lie
            // within the tolerance of the other segment when the lines meet at a shallow angle.
            endTouch(x, l1, s1, l2, s2, swapped);
            return;
        }
        s = clampTo(s, s1);
        t = clampTo(t, s2);
        x.addHit(s, t, a + u * s, false, swapped);
    }

    // Segments that do not cross but whose ends come within the tolerance of each other.
    static void endTouch(AcGeCurveCurveInt2d& x, const AcGeLinearEnt2d& l1, const Span& s1,
                         const AcGeLinearEnt2d& l2, const Span& s2, bool swapped)
    {
        const AcGeTol& tol = x.m_tol;
        const double ends1[2] = {s1.lo, s1.hi}, ends2[2] = {s2.lo, s2.hi};
        for (double e : ends1)
        {
            AcGePoint2d p = l1.evalPoint(e);
            double t = clampTo(paramOnLine(l2, p), s2);
            if (p.distanceTo(l2.evalPoint(t)) <= tol.equalPoint())
            {
                x.addHit(e, t, p, false, swapped);
                return;
            }
        }
        for (double e : ends2)
        {
            AcGePoint2d p = l2.evalPoint(e);
            double s = clampTo(paramOnLine(l1, p), s1);
            if (p.distanceTo(l1.evalPoint(s)) <= tol.equalPoint())
            {
                x.addHit(s, e, p, false, swapped);
                return;
            }
        }
    }

    static double paramOnLine(const AcGeLinearEnt2d& l, const AcGePoint2d& p)
    {
        AcGePoint2d a = l.evalPoint(0.0);
        AcGeVector2d u = l.evalPoint(1.0) - a;
        double l2 = u.lengthSqrd();
        return l2 > 0.0 ? (p - a).dotProduct(u) / l2 : 0.0;
    }

    // At least one curve of the pair is a single point (zero-length line or zero radius).
    static void pointCases(AcGeCurveCurveInt2d& x, const AcGeCurve2d& c1, const Span& s1,
                           const AcGeCurve2d& c2, const Span& s2, bool swapped)
    {
        const AcGeTol& tol = x.m_tol;
        AcGePoint2d p1 = c1.evalPoint(s1.lo), p2 = c2.evalPoint(s2.lo);
        if (!finite2(p1) || !finite2(p2))
            return;
        if (isPoint(c1, s1))
        {
            double t = c2.paramOf(p1, tol);
            if (p1.distanceTo(c2.evalPoint(t)) <= tol.equalPoint())
                x.addHit(s1.lo, t, p1, true, swapped);
            return;
        }
        double s = c1.paramOf(p2, tol);
        if (p2.distanceTo(c1.evalPoint(s)) <= tol.equalPoint())
            x.addHit(s, s2.lo, p2, true, swapped);
    }

    static bool isPoint(const AcGeCurve2d& c, const Span& s)
    {
        if (c.type() == AcGe::kCircArc2d)
            return !(static_cast<const AcGeCircArc2d&>(c).radius() > 0.0) || s.hi == s.lo;
        return c.evalPoint(s.lo).isEqualTo(c.evalPoint(s.hi), AcGeTol()) &&
               c.evalPoint(0.5 * (s.lo + s.hi)).isEqualTo(c.evalPoint(s.lo), AcGeTol());
    }

    static void lineArc(AcGeCurveCurveInt2d& x, const AcGeLinearEnt2d& l, const Span& sl,
                        const AcGeCircArc2d& arc, const Span& sa, bool swapped)
    {
        const double tol = x.m_tol.equalPoint();
        AcGePoint2d a = at(l, 0.0);
        AcGeVector2d u = at(l, 1.0) - a;
        double lu = u.length(), r = arc.radius();
        AcGePoint2d c = arc.center();
        if (!finite2(a) || !finite2(c) || !std::isfinite(lu) || !std::isfinite(r))
            return;
        if (!(lu > 0.0) || !(r > 0.0))
        {
            pointCases(x, l, sl, arc, sa, swapped);
            return;
        }
        AcGeVector2d e = u / lu, f = c - a;
        double foot = f.dotProduct(e); // length along the line to the foot of the centre
        double h = std::fabs(e.crossProduct(f));
        if (h > r + tol)
            return;
        const double ptol = tol / lu;
        const ArcSweep sweep(arc, sa, tol);
        auto accept = [&](double len, bool tangent)
        {
            double s = len / lu;
            if (s < sl.lo - ptol || s > sl.hi + ptol)
                return;
            s = clampTo(s, sl);
            AcGePoint2d p = a + u * (len / lu);
            double t;
            if (!sweep.param(p, t))
                return;
            x.addHit(s, t, a + u * s, tangent, swapped);
        };
        if (r - h <= tol)
        {
            accept(foot, true);
            return;
        }
        double half = std::sqrt(r * r - h * h);
        accept(foot - half, false);
        accept(foot + half, false);
    }

    static void arcArc(AcGeCurveCurveInt2d& x, const AcGeCircArc2d& a1, const Span& s1,
                       const AcGeCircArc2d& a2, const Span& s2)
    {
        const double tol = x.m_tol.equalPoint();
        AcGePoint2d c1 = a1.center(), c2 = a2.center();
        double r1 = a1.radius(), r2 = a2.radius();
        if (!finite2(c1) || !finite2(c2) || !std::isfinite(r1) || !std::isfinite(r2))
            return;
        if (!(r1 > 0.0) || !(r2 > 0.0))
        {
            pointCases(x, a1, s1, a2, s2, false);
            return;
        }
        AcGeVector2d d = c2 - c1;
        double dist = d.length();
        if (dist <= tol)
        {
            if (std::fabs(r1 - r2) <= tol)
                sameCircle(x, a1, s1, a2, s2);
            return;
        }
        if (dist > r1 + r2 + tol || dist < std::fabs(r1 - r2) - tol)
            return;
        AcGeVector2d e = d / dist;
        const ArcSweep w1(a1, s1, tol), w2(a2, s2, tol);
        // The shorter arc first: it is the likelier to reject the point, sparing the other atan2.
        const bool firstFirst = w1.sweep() <= w2.sweep();
        auto accept = [&](const AcGePoint2d& p, bool tangent)
        {
            double t1, t2;
            bool on = firstFirst ? w1.param(p, t1) && w2.param(p, t2)
                                 : w2.param(p, t2) && w1.param(p, t1);
            if (on)
                x.addHit(t1, t2, p, tangent, false);
        };
        if (std::fabs(dist - (r1 + r2)) <= tol)
        {
            accept(c1 + e * r1, true);
            return;
        }
        if (std::fabs(dist - std::fabs(r1 - r2)) <= tol)
        {
            accept(r1 >= r2 ? c1 + e * r1 : c1 - e * r1, true);
            return;
        }
        double along = (dist * dist + r1 * r1 - r2 * r2) / (2.0 * dist);
        double h = std::sqrt(std::max(r1 * r1 - along * along, 0.0));
        AcGePoint2d m = c1 + e * along;
        AcGeVector2d n = e.perpVector() * h;
        accept(m - n, false);
        accept(m + n, false);
    }

    // Two arcs of one circle: common stretches are overlaps, common ends are points.
    static void sameCircle(AcGeCurveCurveInt2d& x, const AcGeCircArc2d& a1, const Span& s1,
                           const AcGeCircArc2d& a2, const Span& s2)
    {
        const double tol = x.m_tol.equalPoint(), r = a1.radius();
        const bool sameSense = a1.isClockWise() == a2.isClockWise();
        const double sweep2 = std::min(s2.hi - s2.lo, AcGe::kTwoPi);
        // Arc 2 in the angle of arc 1: it starts (in arc 1's sense) at base.
        double base = a1.rawAngle(a2.evalPoint(sameSense ? s2.lo : s2.hi));
        base = s1.lo + std::fmod(base - s1.lo + 2 * AcGe::kTwoPi, AcGe::kTwoPi) - AcGe::kTwoPi;
        for (int k = 0; k < 3; ++k)
        {
            double lo2 = base + k * AcGe::kTwoPi, hi2 = lo2 + sweep2;
            double lo = std::max(s1.lo, lo2), hi = std::min(s1.hi, hi2);
            if (hi < lo - tol / r)
                continue;
            auto on2 = [&](double th)
            {
                double t = sameSense ? s2.lo + (th - lo2) : s2.hi - (th - lo2);
                return clampTo(t, s2);
            };
            if ((hi - lo) * r <= tol)
            {
                double th = clampTo(0.5 * (lo + hi), s1);
                x.addHit(th, on2(th), a1.evalPoint(th), true, false);
                continue;
            }
            double t0 = on2(lo), t1 = on2(hi);
            x.addOverlap(lo, hi, std::min(t0, t1), std::max(t0, t1), sameSense, false);
        }
    }

    static void general(AcGeCurveCurveInt2d& x, const AcGeCurve2d& c1, const Span& s1,
                        const AcGeCurve2d& c2, const Span& s2)
    {
        OcctCurve2d o1, o2;
        bool ok1 = makeOcctCurve2d(c1, o1), ok2 = makeOcctCurve2d(c2, o2);
        if (!ok1 || !ok2)
        {
            // A curve Open CASCADE cannot hold is degenerate: a collapsed ellipse may still be a
            // point; an invalid spline has no points at all.
            if ((!ok1 && c1.type() == AcGe::kNurbCurve2d) ||
                (!ok2 && c2.type() == AcGe::kNurbCurve2d))
                return;
            if ((!ok1 && isPoint(c1, s1)) || (!ok2 && isPoint(c2, s2)))
                pointCases(x, c1, s1, c2, s2, false);
            return;
        }
        if (!(s1.hi >= s1.lo) || !(s2.hi >= s2.lo))
            return;
        o1.lower = s1.lo;
        o1.upper = s1.hi;
        o2.lower = s2.lo;
        o2.upper = s2.hi;
        const double tol = std::max(x.m_tol.equalPoint(), 1e-9);
        try
        {
            Handle(Geom2d_Curve) t1 = o1.trimmed(), t2 = o2.trimmed();
            const bool self = sameCurve(c1, c2, s1, s2);
            Geom2dAPI_InterCurveCurve inter;
            if (self)
                inter.Init(t1, tol);
            else
                inter.Init(t1, t2, tol);
            const Geom2dInt_GInter& res = inter.Intersector();
            if (!res.IsDone())
                return;
            for (int i = 1; i <= res.NbPoints(); ++i)
            {
                const IntRes2d_IntersectionPoint& ip = res.Point(i);
                double p1 = periodicInto(o1, ip.ParamOnFirst()),
                       p2 = periodicInto(self ? o1 : o2, ip.ParamOnSecond());
                if (self)
                {
                    // Skip the trivial meeting of a closed curve's ends and repeats of one point.
                    if (std::fabs(p1 - p2) <= 1e-9 * std::max(1.0, s1.hi - s1.lo))
                        continue;
                    if (p1 > p2)
                        std::swap(p1, p2);
                    if (c1.isClosed(x.m_tol) &&
                        std::fabs(p1 - s1.lo) <= 1e-9 * std::max(1.0, s1.hi - s1.lo) &&
                        std::fabs(p2 - s1.hi) <= 1e-9 * std::max(1.0, s1.hi - s1.lo))
                        continue;
                }
                bool tangent = ip.TransitionOfFirst().TransitionType() == IntRes2d_Touch;
                x.addHit(clampTo(p1, s1), clampTo(p2, self ? s1 : s2), fromGp(ip.Value()), tangent,
                         false);
            }
            for (int i = 1; i <= res.NbSegments(); ++i)
            {
                const IntRes2d_IntersectionSegment& seg = res.Segment(i);
                if (!seg.HasFirstPoint() || !seg.HasLastPoint())
                    continue;
                double a1 = periodicInto(o1, seg.FirstPoint().ParamOnFirst());
                double b1 = periodicInto(o1, seg.LastPoint().ParamOnFirst());
                const OcctCurve2d& other = self ? o1 : o2;
                double a2 = periodicInto(other, seg.FirstPoint().ParamOnSecond());
                double b2 = periodicInto(other, seg.LastPoint().ParamOnSecond());
                if (!self)
                {
                    // Open CASCADE places the ends of a common stretch only roughly; each really
                    // lies at an end of one of the two curves.
                    a2 = snapOverlapEnd(c1, s1, c2, s2, a1, a2);
                    b2 = snapOverlapEnd(c1, s1, c2, s2, b1, b2);
                    a1 = c1.paramOf(c2.evalPoint(a2));
                    b1 = c1.paramOf(c2.evalPoint(b2));
                }
                x.addOverlap(std::min(a1, b1), std::max(a1, b1), std::min(a2, b2), std::max(a2, b2),
                             !seg.IsOpposite(), false);
            }
        }
        catch (const Standard_Failure&)
        {
        }
    }

    // The end of the curves' ends that lies on both curves and nearest to the estimate
    // (p1 on the first curve, p2 on the second); returned as a parameter of the second curve.
    static double snapOverlapEnd(const AcGeCurve2d& c1, const Span& s1, const AcGeCurve2d& c2,
                                 const Span& s2, double p1, double p2)
    {
        const AcGePoint2d est = c1.evalPoint(p1);
        const AcGePoint2d cand[4] = {c1.evalPoint(s1.lo), c1.evalPoint(s1.hi), c2.evalPoint(s2.lo),
                                     c2.evalPoint(s2.hi)};
        AcGeTol near;
        near.setEqualPoint(1e-7);
        double best = p2, bestD = 1e300;
        for (const AcGePoint2d& p : cand)
        {
            double d = p.distanceTo(est);
            if (d >= bestD || !c1.isOn(p, near) || !c2.isOn(p, near))
                continue;
            bestD = d;
            best = c2.paramOf(p);
        }
        return best;
    }

    // Our parameter of an Open CASCADE one, brought into the interval for periodic bases.
    static double periodicInto(const OcctCurve2d& c, double u)
    {
        if (c.basis->IsPeriodic())
        {
            double per = c.basis->Period(), lo = std::min(c.toOcct(c.lower), c.toOcct(c.upper));
            double r = std::fmod(u - lo, per);
            if (r < 0)
                r += per;
            if (r > per - 1e-12 && lo + r > std::max(c.toOcct(c.lower), c.toOcct(c.upper)))
                r = 0.0;
            u = lo + r;
        }
        return c.fromOcct(u);
    }
};

AcGeCurveCurveInt2d::AcGeCurveCurveInt2d(const AcGeCurveCurveInt2d& other) = default;
AcGeCurveCurveInt2d& AcGeCurveCurveInt2d::operator=(const AcGeCurveCurveInt2d& other) = default;

AcGeCurveCurveInt2d& AcGeCurveCurveInt2d::set(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                                              const AcGeTol& tol)
{
    m_curve1 = &curve1;
    m_curve2 = &curve2;
    m_range1 = AcGeInterval();
    m_range2 = AcGeInterval();
    m_tol = tol;
    compute();
    return *this;
}

AcGeCurveCurveInt2d& AcGeCurveCurveInt2d::set(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                                              const AcGeInterval& range1,
                                              const AcGeInterval& range2, const AcGeTol& tol)
{
    m_curve1 = &curve1;
    m_curve2 = &curve2;
    m_range1 = range1;
    m_range2 = range2;
    m_tol = tol;
    // Computed at once: a caller may hand in temporaries, which must not be read later.
    compute();
    return *this;
}

void AcGeCurveCurveInt2d::addHit(double p1, double p2, const AcGePoint2d& pnt, bool tangent,
                                 bool swapped)
{
    if (swapped)
        std::swap(p1, p2);
    Hit h{p1, p2, pnt, tangent};
    if (m_moreHits.empty() && m_numHits < 2)
    {
        m_hits[m_numHits++] = h;
        return;
    }
    if (m_moreHits.empty())
        m_moreHits.assign(m_hits, m_hits + m_numHits);
    m_moreHits.push_back(h);
}

void AcGeCurveCurveInt2d::addOverlap(double lo1, double hi1, double lo2, double hi2, bool same,
                                     bool swapped)
{
    if (swapped)
    {
        std::swap(lo1, lo2);
        std::swap(hi1, hi2);
    }
    const Overlap o{lo1, hi1, lo2, hi2, same};
    if (m_moreOverlaps.empty() && m_numOverlaps < 1)
    {
        m_overlap[m_numOverlaps++] = o;
        return;
    }
    if (m_moreOverlaps.empty())
        m_moreOverlaps.assign(m_overlap, m_overlap + m_numOverlaps);
    m_moreOverlaps.push_back(o);
}

void AcGeCurveCurveInt2d::compute()
{
    m_numHits = 0;
    m_moreHits.clear();
    m_numOverlaps = 0;
    m_moreOverlaps.clear();
    if (!m_curve1 || !m_curve2)
        return;
    const AcGeCurve2d& c1 = *m_curve1;
    const AcGeCurve2d& c2 = *m_curve2;
    const AcGe::EntityId type1 = c1.type(), type2 = c2.type();
    const Span s1 = effectiveSpan(c1, type1, m_range1), s2 = effectiveSpan(c2, type2, m_range2);
    if (!(s1.hi >= s1.lo) || !(s2.hi >= s2.lo))
        return;
    const bool arc1 = type1 == AcGe::kCircArc2d, arc2 = type2 == AcGe::kCircArc2d;
    const bool line1 = isLinear(c1, type1), line2 = isLinear(c2, type2);
    typedef CurveIntersector2d I;
    if (line1 && line2)
        I::lineLine(*this, static_cast<const AcGeLinearEnt2d&>(c1), s1,
                    static_cast<const AcGeLinearEnt2d&>(c2), s2, false);
    else if (line1 && arc2)
        I::lineArc(*this, static_cast<const AcGeLinearEnt2d&>(c1), s1,
                   static_cast<const AcGeCircArc2d&>(c2), s2, false);
    else if (arc1 && line2)
        I::lineArc(*this, static_cast<const AcGeLinearEnt2d&>(c2), s2,
                   static_cast<const AcGeCircArc2d&>(c1), s1, true);
    else if (arc1 && arc2)
        I::arcArc(*this, static_cast<const AcGeCircArc2d&>(c1), s1,
                  static_cast<const AcGeCircArc2d&>(c2), s2);
    else
        I::general(*this, c1, s1, c2, s2);

    // Order by the first curve's parameter and drop repeats of one point.
    int n = m_moreHits.empty() ? m_numHits : static_cast<int>(m_moreHits.size());
    if (n < 2)
        return;
    Hit* h = m_moreHits.empty() ? m_hits : m_moreHits.data();
    if (n == 2)
    {
        if (h[1].param1 < h[0].param1)
            std::swap(h[0], h[1]);
    }
    else
        std::sort(h, h + n, [](const Hit& a, const Hit& b) { return a.param1 < b.param1; });
    int k = 1;
    for (int i = 1; i < n; ++i)
    {
        const Hit& last = h[k - 1];
        if (h[i].point.isEqualTo(last.point, m_tol) &&
            std::fabs(h[i].param1 - last.param1) <= 1e-9 &&
            std::fabs(h[i].param2 - last.param2) <= 1e-9)
            continue;
        h[k++] = h[i];
    }
    if (m_moreHits.empty())
        m_numHits = k;
    else
        m_moreHits.resize(static_cast<size_t>(k));
}

void AcGeCurveCurveInt2d::getIntParams(int intNum, double& param1, double& param2) const
{
    if (const Hit* h = hitAt(intNum))
    {
        param1 = h->param1;
        param2 = h->param2;
    }
}

void AcGeCurveCurveInt2d::getOverlapRanges(int overlapNum, AcGeInterval& range1,
                                           AcGeInterval& range2) const
{
    const Overlap* o = overlapAt(overlapNum);
    if (o == nullptr)
        return;
    range1.set(o->lower1, o->upper1);
    range2.set(o->lower2, o->upper2);
}

bool AcGeCurveCurveInt2d::overlapDirection(int overlapNum) const
{
    const Overlap* o = overlapAt(overlapNum);
    return o != nullptr && o->sameDirection;
}
