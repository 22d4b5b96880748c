// Circular and elliptical arcs of space. The measuring work happens in the curve's own plane,
// on the plane's versions of these curves.
#include "ge/acge.h"
#include <algorithm>

namespace
{
// The principal axes of c + cos(t) A + sin(t) B from two conjugate semi-diameters: the shift
// t0 of the parameter to the major vertex and the two semi-axes.
void conjugateToAxes(const AcGeVector3d& a, const AcGeVector3d& b, double& t0, AcGeVector3d& major,
                     AcGeVector3d& minor)
{
    t0 = 0.5 * std::atan2(2.0 * a.dotProduct(b), a.lengthSqrd() - b.lengthSqrd());
    major = a * std::cos(t0) + b * std::sin(t0);
    minor = a * -std::sin(t0) + b * std::cos(t0);
    if (minor.lengthSqrd() > major.lengthSqrd())
    {
        t0 += AcGe::kPi / 2;
        AcGeVector3d m = major;
        major = minor;
        minor = -m;
    }
}

// The image of the arc c + cos(t) A + sin(t) B, t in [s, e], when it has collapsed onto a line:
// a segment between its extreme points, or null for a point.
AcGeEntity3d* collapsedArc(const AcGePoint3d& c, const AcGeVector3d& a, const AcGeVector3d& b,
                           double s, double e, const AcGeTol& tol)
{
    AcGeVector3d dir = (a.length() >= b.length() ? a : b).normal();
    if (dir.isZeroLength())
        return nullptr;
    double ad = a.dotProduct(dir), bd = b.dotProduct(dir);
    double lo = 1e300, hi = -1e300;
    auto consider = [&](double t)
    {
        double f = ad * std::cos(t) + bd * std::sin(t);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    };
    consider(s);
    consider(e);
    double t0 = std::atan2(bd, ad);
    for (int k = -4; k <= 4; ++k)
    {
        double t = t0 + k * AcGe::kPi;
        if (t > s && t < e)
            consider(t);
    }
    if (hi - lo <= tol.equalPoint())
        return nullptr;
    return new AcGeLineSeg3d(c + dir * lo, c + dir * hi);
}

// Projects the arc c + cos(t) A + sin(t) B onto the plane: an ellipse (a circle when it stays
// round), a segment when seen edge-on, null when it collapses to a point.
AcGeEntity3d* projectArc(const AcGePoint3d& c, const AcGeVector3d& a, const AcGeVector3d& b,
                         double s, double e, const AcGePlane& plane, const AcGeTol& tol)
{
    AcGeVector3d n = plane.normal();
    AcGePoint3d pc = c.orthoProject(plane);
    AcGeVector3d pa = a.orthoProject(n), pb = b.orthoProject(n);
    double scale = std::max(pa.length(), pb.length());
    if (pa.crossProduct(pb).length() <= tol.equalPoint() * std::max(scale, 1.0))
        return collapsedArc(pc, pa, pb, s, e, tol);
    double t0;
    AcGeVector3d major, minor;
    conjugateToAxes(pa, pb, t0, major, minor);
    if (std::fabs(major.length() - minor.length()) <= tol.equalPoint())
    {
        // Still round: keep the circle, with its sense about the plane's normal side.
        AcGeVector3d nn = pa.crossProduct(pb).normal();
        return new AcGeCircArc3d(pc, nn, pa.normal(), pa.length(), s, e);
    }
    return new AcGeEllipArc3d(pc, major, minor, major.length(), minor.length(), s - t0, e - t0);
}
} // namespace

// ---- Circular arcs

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& center, const AcGeVector3d& normal,
                                  double radius)
{
    AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        n = AcGeVector3d::kZAxis;
    return set(center, n, n.perpVector(), radius, 0.0, AcGe::kTwoPi);
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& center, const AcGeVector3d& normal,
                                  const AcGeVector3d& refVec, double radius, double startAngle,
                                  double endAngle)
{
    m_center = center;
    m_radius = radius;
    setAxes(normal, refVec);
    return setAngles(startAngle, endAngle);
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& startPoint, const AcGePoint3d& pnt,
                                  const AcGePoint3d& endPoint)
{
    AcGeVector3d a = pnt - startPoint, b = endPoint - startPoint;
    AcGeVector3d n = a.crossProduct(b);
    double n2 = n.lengthSqrd();
    if (!(n2 > 1e-28 * (a.lengthSqrd() * b.lengthSqrd())) || !std::isfinite(n2))
    {
        m_center = startPoint;
        m_radius = 0.0;
        setAxes(AcGeVector3d::kZAxis, AcGeVector3d::kXAxis);
        m_startAng = m_endAng = 0.0;
        return *this;
    }
    // Circumcentre: start + (|a|^2 (b x n) + |b|^2 (n x a)) / (2 |n|^2).
    AcGeVector3d off =
        (b.crossProduct(n) * a.lengthSqrd() + n.crossProduct(a) * b.lengthSqrd()) / (2.0 * n2);
    m_center = startPoint + off;
    m_radius = off.length();
    setAxes(n, startPoint - m_center);
    AcGeVector3d v = endPoint - m_center;
    double end = std::atan2(v.dotProduct(m_perp), v.dotProduct(m_refVec));
    if (end <= 0.0)
        end += AcGe::kTwoPi;
    m_startAng = 0.0;
    m_endAng = end;
    return *this;
}

AcGeCircArc3d& AcGeCircArc3d::setAngles(double startAngle, double endAngle)
{
    m_startAng = startAngle;
    m_endAng = endAngle;
    if (std::isfinite(startAngle) && std::isfinite(endAngle) && endAngle < startAngle)
        m_endAng += AcGe::kTwoPi * std::ceil((startAngle - endAngle) / AcGe::kTwoPi);
    return *this;
}

AcGeCircArc3d& AcGeCircArc3d::setAxes(const AcGeVector3d& normal, const AcGeVector3d& refVec)
{
    AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        n = AcGeVector3d::kZAxis;
    AcGeVector3d r = refVec.orthoProject(n).normal();
    if (r.isZeroLength())
        r = n.perpVector();
    m_normal = n;
    m_refVec = r;
    m_perp = n.crossProduct(r);
    return *this;
}

AcGePoint3d AcGeCircArc3d::evalPoint(double param, int numDeriv,
                                     AcGeVector3dArray& derivArray) const
{
    derivArray.setLogicalLength(numDeriv > 0 ? numDeriv : 0);
    for (int i = 0; i < numDeriv; ++i)
    {
        double a = param + (i + 1) * (AcGe::kPi / 2);
        derivArray[i] = (m_refVec * std::cos(a) + m_perp * std::sin(a)) * m_radius;
    }
    return evalPoint(param);
}

bool AcGeCircArc3d::setInterval(const AcGeInterval& range)
{
    if (!range.isBounded() || !(range.lowerBound() <= range.upperBound()))
        return false;
    m_startAng = range.lowerBound();
    m_endAng = range.upperBound();
    return true;
}

double AcGeCircArc3d::paramAtLength(double datumParam, double length, bool posParamDir,
                                    double tol) const
{
    if (!(m_radius > 0.0))
        return datumParam;
    return posParamDir ? datumParam + length / m_radius : datumParam - length / m_radius;
}

double AcGeCircArc3d::paramOf(const AcGePoint3d& pnt, const AcGeTol& tol) const
{
    // The nearest point of a circle lies towards the point's foot on the circle's plane.
    AcGeVector3d v = pnt - m_center;
    AcGeCircArc2d local(AcGePoint2d(), m_radius, m_startAng, m_endAng);
    return local.paramOf(AcGePoint2d(v.dotProduct(m_refVec), v.dotProduct(m_perp)), tol);
}

AcGePoint3d AcGeCircArc3d::closestPointTo(const AcGePoint3d& pnt, const AcGeTol& tol) const
{
    return evalPoint(paramOf(pnt, tol));
}

bool AcGeCircArc3d::isClosed(const AcGeTol& tol) const
{
    return m_endAng - m_startAng >= AcGe::kTwoPi - 1e-12 || startPoint().isEqualTo(endPoint(), tol);
}

bool AcGeCircArc3d::isPlanar(AcGePlane& plane, const AcGeTol& tol) const
{
    getPlane(plane);
    return true;
}

void AcGeCircArc3d::getSplitCurves(double param, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const
{
    splitTrimmedCurve<AcGeCircArc3d>(*this, &AcGeCircArc3d::m_startAng, &AcGeCircArc3d::m_endAng,
                                     param, piece1, piece2);
}

AcGeCurve3d& AcGeCircArc3d::reverseParam()
{
    double s = -m_endAng, e = -m_startAng;
    setAxes(-m_normal, m_refVec);
    m_startAng = s;
    m_endAng = e;
    return *this;
}

AcGeEntity3d* AcGeCircArc3d::orthoProject(const AcGePlane& projectionPlane,
                                          const AcGeTol& tol) const
{
    return projectArc(m_center, m_refVec * m_radius, m_perp * m_radius, m_startAng, m_endAng,
                      projectionPlane, tol);
}

AcGeEntity3d& AcGeCircArc3d::transformBy(const AcGeMatrix3d& xfm)
{
    AcGeVector3d a = xfm * (m_refVec * m_radius), b = xfm * (m_perp * m_radius);
    m_center = xfm * m_center;
    // Exact for similarities; other maps keep the mean radius of the image.
    double area = a.crossProduct(b).length();
    AcGeVector3d n = a.crossProduct(b);
    m_radius = std::sqrt(area);
    setAxes(n.isZeroLength() ? m_normal : n, a);
    return *this;
}

// ---- Elliptical arcs

AcGeEllipArc3d::AcGeEllipArc3d(const AcGeCircArc3d& arc)
{
    AcGeVector3d ref = arc.refVec();
    set(arc.center(), ref, arc.normal().crossProduct(ref), arc.radius(), arc.radius(),
        arc.startAng(), arc.endAng());
}

AcGeEllipArc3d& AcGeEllipArc3d::set(const AcGePoint3d& center, const AcGeVector3d& majorAxis,
                                    const AcGeVector3d& minorAxis, double majorRadius,
                                    double minorRadius, double startAngle, double endAngle)
{
    m_center = center;
    m_majorRadius = majorRadius;
    m_minorRadius = minorRadius;
    setAxes(majorAxis, minorAxis);
    return setAngles(startAngle, endAngle);
}

AcGeEllipArc3d& AcGeEllipArc3d::setAxes(const AcGeVector3d& majorAxis,
                                        const AcGeVector3d& minorAxis)
{
    AcGeVector3d u = majorAxis.normal();
    if (u.isZeroLength())
        u = AcGeVector3d::kXAxis;
    AcGeVector3d v = minorAxis.orthoProject(u).normal();
    if (v.isZeroLength())
        v = AcGeVector3d::kZAxis.crossProduct(u).normal();
    if (v.isZeroLength())
        v = u.perpVector();
    m_majorAxis = u;
    m_minorAxis = v;
    return *this;
}

AcGeEllipArc3d& AcGeEllipArc3d::setAngles(double startAngle, double endAngle)
{
    m_startAng = startAngle;
    m_endAng = endAngle;
    if (std::isfinite(startAngle) && std::isfinite(endAngle) && endAngle < startAngle)
        m_endAng += AcGe::kTwoPi * std::ceil((startAngle - endAngle) / AcGe::kTwoPi);
    return *this;
}

namespace
{
// The ellipse in its own plane, major axis along x.
AcGeEllipArc2d localEllipse(const AcGeEllipArc3d& e)
{
    return AcGeEllipArc2d(AcGePoint2d(), AcGeVector2d(1, 0), AcGeVector2d(0, 1), e.majorRadius(),
                          e.minorRadius(), e.startAng(), e.endAng());
}
} // namespace

AcGePoint3d AcGeEllipArc3d::evalPoint(double param, int numDeriv,
                                      AcGeVector3dArray& derivArray) const
{
    derivArray.setLogicalLength(numDeriv > 0 ? numDeriv : 0);
    for (int i = 0; i < numDeriv; ++i)
    {
        double a = param + (i + 1) * (AcGe::kPi / 2);
        derivArray[i] = m_majorAxis * (m_majorRadius * std::cos(a)) +
                        m_minorAxis * (m_minorRadius * std::sin(a));
    }
    return evalPoint(param);
}

bool AcGeEllipArc3d::setInterval(const AcGeInterval& range)
{
    if (!range.isBounded() || !(range.lowerBound() <= range.upperBound()))
        return false;
    m_startAng = range.lowerBound();
    m_endAng = range.upperBound();
    return true;
}

double AcGeEllipArc3d::length(double fromParam, double toParam, double tol) const
{
    return localEllipse(*this).length(fromParam, toParam, tol);
}

double AcGeEllipArc3d::paramAtLength(double datumParam, double length, bool posParamDir,
                                     double tol) const
{
    return localEllipse(*this).paramAtLength(datumParam, length, posParamDir, tol);
}

double AcGeEllipArc3d::paramOf(const AcGePoint3d& pnt, const AcGeTol& tol) const
{
    // The height above the plane adds the same to every distance: work with the foot.
    AcGeVector3d v = pnt - m_center;
    return localEllipse(*this).paramOf(
        AcGePoint2d(v.dotProduct(m_majorAxis), v.dotProduct(m_minorAxis)), tol);
}

AcGePoint3d AcGeEllipArc3d::closestPointTo(const AcGePoint3d& pnt, const AcGeTol& tol) const
{
    return evalPoint(paramOf(pnt, tol));
}

bool AcGeEllipArc3d::isClosed(const AcGeTol& tol) const
{
    return m_endAng - m_startAng >= AcGe::kTwoPi - 1e-12 || startPoint().isEqualTo(endPoint(), tol);
}

bool AcGeEllipArc3d::isPlanar(AcGePlane& plane, const AcGeTol& tol) const
{
    getPlane(plane);
    return true;
}

void AcGeEllipArc3d::getSplitCurves(double param, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const
{
    splitTrimmedCurve<AcGeEllipArc3d>(*this, &AcGeEllipArc3d::m_startAng, &AcGeEllipArc3d::m_endAng,
                                      param, piece1, piece2);
}

AcGeCurve3d& AcGeEllipArc3d::reverseParam()
{
    double s = -m_endAng, e = -m_startAng;
    m_minorAxis = -m_minorAxis;
    m_startAng = s;
    m_endAng = e;
    return *this;
}

AcGeEntity3d* AcGeEllipArc3d::orthoProject(const AcGePlane& projectionPlane,
                                           const AcGeTol& tol) const
{
    return projectArc(m_center, m_majorAxis * m_majorRadius, m_minorAxis * m_minorRadius,
                      m_startAng, m_endAng, projectionPlane, tol);
}

AcGeEntity3d& AcGeEllipArc3d::transformBy(const AcGeMatrix3d& xfm)
{
    // The images of the semi-axes are conjugate semi-diameters of the image.
    AcGeVector3d a = xfm * (m_majorAxis * m_majorRadius), b = xfm * (m_minorAxis * m_minorRadius);
    m_center = xfm * m_center;
    double t0;
    AcGeVector3d major, minor;
    conjugateToAxes(a, b, t0, major, minor);
    m_majorRadius = major.length();
    m_minorRadius = minor.length();
    setAxes(major, minor);
    m_startAng -= t0;
    m_endAng -= t0;
    return *this;
}
