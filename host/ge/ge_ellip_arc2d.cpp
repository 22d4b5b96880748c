// Elliptical arcs of the plane: the numeric parts on Open CASCADE.
#include "ge_occt2d.h"
#include <algorithm>

AcGeEllipArc2d::AcGeEllipArc2d(const AcGeCircArc2d& arc)
{
    AcGeVector2d ref = arc.refVec();
    AcGeVector2d perp = arc.isClockWise() ? AcGeVector2d(ref.y, -ref.x) : ref.perpVector();
    set(arc.center(), ref, perp, arc.radius(), arc.radius(), arc.startAng(), arc.endAng());
}

bool AcGeEllipArc2d::isInside(const AcGePoint2d& pnt, const AcGeTol& tol) const
{
    if (!(m_majorRadius > 0.0) || !(m_minorRadius > 0.0))
        return false;
    AcGeVector2d d = pnt - m_center;
    double u = d.dotProduct(m_majorAxis) / m_majorRadius,
           v = d.dotProduct(m_minorAxis) / m_minorRadius;
    return u * u + v * v < 1.0;
}

double AcGeEllipArc2d::length(double fromParam, double toParam, double tol) const
{
    OcctCurve2d c;
    if (!makeOcctCurve2d(*this, c))
    {
        // A collapsed ellipse (a line run to and fro, or a point): chords of fine steps.
        const int n = 512;
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += evalPoint(fromParam + (toParam - fromParam) * i / n)
                       .distanceTo(evalPoint(fromParam + (toParam - fromParam) * (i + 1) / n));
        return std::isfinite(sum) ? sum : 0.0;
    }
    return occtLength(c, fromParam, toParam, tol);
}

double AcGeEllipArc2d::paramAtLength(double datumParam, double length, bool posParamDir,
                                     double tol) const
{
    OcctCurve2d c;
    if (!makeOcctCurve2d(*this, c))
        return datumParam;
    const double big = 1e300;
    return occtParamAtLength(c, datumParam, length, posParamDir, tol, -big, big);
}

double AcGeEllipArc2d::paramOf(const AcGePoint2d& pnt, const AcGeTol& tol) const
{
    OcctCurve2d c;
    if (!makeOcctCurve2d(*this, c))
    {
        // Degenerate: the nearer end.
        return pnt.distanceTo(startPoint()) <= pnt.distanceTo(endPoint()) ? m_startAng : m_endAng;
    }
    return occtParamOf(c, *this, pnt);
}

AcGeEntity2d& AcGeEllipArc2d::transformBy(const AcGeMatrix2d& xfm)
{
    // The images of the two semi-axes are conjugate semi-diameters of the new ellipse.
    AcGeVector2d a = xfm * (m_majorAxis * m_majorRadius), b = xfm * (m_minorAxis * m_minorRadius);
    m_center = xfm * m_center;
    double t0;
    AcGeVector2d major, minor;
    conjugateToAxes(a, b, t0, major, minor);
    m_majorRadius = major.length();
    m_minorRadius = minor.length();
    setAxes(major, minor);
    // A parameter t of the old curve is t - t0 of the new one.
    m_startAng -= t0;
    m_endAng -= t0;
    return *this;
}
