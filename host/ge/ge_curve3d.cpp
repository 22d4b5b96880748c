// The shared behaviour of the curves of space, and the straight ones.
#include "ge/acge.h"
#include "ge_curve_common.h"
#include <algorithm>

void AcGeCurve3d::getInterval(AcGeInterval& range, AcGePoint3d& startPoint,
                              AcGePoint3d& endPoint) const
{
    gecurve::getIntervalAndEnds(*this, range, startPoint, endPoint);
}

bool AcGeCurve3d::hasStartPoint(AcGePoint3d& startPnt) const
{
    return gecurve::hasEnd(*this, false, startPnt);
}

bool AcGeCurve3d::hasEndPoint(AcGePoint3d& endPnt) const
{
    return gecurve::hasEnd(*this, true, endPnt);
}

double AcGeCurve3d::length() const
{
    AcGeInterval iv;
    getInterval(iv);
    if (!iv.isBounded())
        return -1.0;
    return length(iv.lowerBound(), iv.upperBound());
}

bool AcGeCurve3d::isOn(const AcGePoint3d& pnt, double& param, const AcGeTol& tol) const
{
    return gecurve::isOnAt(*this, pnt, param, tol);
}

bool AcGeCurve3d::isOn(double param, const AcGeTol& /*tol*/) const
{
    return gecurve::isInInterval(*this, param);
}

bool AcGeCurve3d::isClosed(const AcGeTol& tol) const
{
    return gecurve::endsMeet<AcGeCurve3d, AcGePoint3d>(*this, tol);
}

bool AcGeCurve3d::isLinear(const AcGeTol& tol) const
{
    if (isKindOf(AcGe::kLinearEnt3d))
        return true;
    AcGePoint3dArray pts;
    getSamplePoints(33, pts);
    if (pts.length() < 2)
        return false;
    AcGeVector3d d = pts.last() - pts.first();
    if (d.isZeroLength(tol))
        return false;
    AcGeVector3d u = d.normal();
    for (int i = 1; i + 1 < pts.length(); ++i)
        if (u.crossProduct(pts[i] - pts.first()).length() > tol.equalPoint())
            return false;
    return true;
}

void AcGeCurve3d::getSamplePoints(int numSample, AcGePoint3dArray& pointArray) const
{
    AcGeDoubleArray params;
    getSamplePoints(numSample, pointArray, params);
}

void AcGeCurve3d::getSamplePoints(int numSample, AcGePoint3dArray& pointArray,
                                  AcGeDoubleArray& paramArray) const
{
    gecurve::getSamplePoints(*this, numSample, pointArray, paramArray);
}

// ---- Straight curves

AcGePoint3d AcGeLinearEnt3d::evalPoint(double param, int numDeriv,
                                       AcGeVector3dArray& derivArray) const
{
    derivArray.setLogicalLength(numDeriv > 0 ? numDeriv : 0);
    for (int i = 0; i < numDeriv; ++i)
        derivArray[i] = i == 0 ? m_dir : AcGeVector3d();
    return evalPoint(param);
}

double AcGeLinearEnt3d::paramOf(const AcGePoint3d& pnt, const AcGeTol& tol) const
{
    double len2 = m_dir.lengthSqrd();
    double t = len2 > 0.0 ? (pnt - m_base).dotProduct(m_dir) / len2 : 0.0;
    if (!std::isfinite(t))
        t = 0.0;
    clampParam(t);
    return t;
}

bool AcGeLinearEnt3d::isOn(const AcGePoint3d& pnt, const AcGeTol& tol) const
{
    return pnt.distanceTo(closestPointTo(pnt, tol)) <= tol.equalPoint();
}

bool AcGeLinearEnt3d::isOn(const AcGePlane& plane, const AcGeTol& tol) const
{
    return plane.isOn(m_base, tol) && plane.isOn(m_base + m_dir.normal(), tol);
}

bool AcGeLinearEnt3d::isColinearTo(const AcGeLinearEnt3d& line, const AcGeTol& tol) const
{
    if (!isParallelTo(line, tol))
        return false;
    AcGeVector3d u = m_dir.normal();
    return u.crossProduct(line.m_base - m_base).length() <= tol.equalPoint();
}

bool AcGeLinearEnt3d::intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& intPt,
                                    const AcGeTol& tol) const
{
    // Closest points of the two carriers; they meet when those coincide.
    AcGeVector3d u = m_dir, v = line.m_dir, w = m_base - line.m_base;
    double a = u.dotProduct(u), b = u.dotProduct(v), c = v.dotProduct(v), d = u.dotProduct(w),
           e = v.dotProduct(w);
    double den = a * c - b * b;
    if (!(std::fabs(den) > 1e-300) || isParallelTo(line, tol))
        return false;
    double s = (b * e - c * d) / den, t = (a * e - b * d) / den;
    AcGePoint3d p = m_base + u * s, q = line.m_base + v * t;
    if (!p.isEqualTo(q, tol))
        return false;
    if (!isOn(p, tol) || !line.isOn(p, tol))
        return false;
    intPt = p;
    return true;
}

bool AcGeLinearEnt3d::intersectWith(const AcGePlanarEnt& plane, AcGePoint3d& intPt,
                                    const AcGeTol& tol) const
{
    AcGePoint3d p;
    if (!plane.intersectWith(*this, p, tol) || !isOn(p, tol))
        return false;
    intPt = p;
    return true;
}

double AcGeLinearEnt3d::paramAtLength(double datumParam, double length, bool posParamDir,
                                      double tol) const
{
    double len = m_dir.length();
    if (!(len > 0.0))
        return datumParam;
    return posParamDir ? datumParam + length / len : datumParam - length / len;
}

bool AcGeLinearEnt3d::isPlanar(AcGePlane& plane, const AcGeTol& tol) const
{
    if (m_dir.isZeroLength(tol))
        return false;
    // The plane through the line closest to horizontal.
    AcGeVector3d side = AcGeVector3d::kZAxis.crossProduct(m_dir);
    AcGeVector3d n = side.isZeroLength() ? m_dir.perpVector() : m_dir.crossProduct(side);
    if (n.z < 0.0)
        n = -n;
    plane = AcGePlane(m_base, n);
    return true;
}

AcGeEntity3d& AcGeLinearEnt3d::transformBy(const AcGeMatrix3d& xfm)
{
    AcGePoint3d tip = xfm * (m_base + m_dir);
    m_base = xfm * m_base;
    m_dir = tip - m_base;
    return *this;
}

void AcGeLine3d::getSplitCurves(double, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const
{
    piece1 = piece2 = nullptr;
}

AcGeEntity3d* AcGeLine3d::orthoProject(const AcGePlane& projectionPlane, const AcGeTol& tol) const
{
    AcGePoint3d a = m_base.orthoProject(projectionPlane),
                b = (m_base + m_dir).orthoProject(projectionPlane);
    if (a.isEqualTo(b, tol))
        return nullptr;
    AcGeLine3d* l = new AcGeLine3d(a, b - a);
    return l;
}

bool AcGeLineSeg3d::setInterval(const AcGeInterval& range)
{
    if (!range.isBounded() || !(range.lowerBound() <= range.upperBound()))
        return false;
    m_lower = range.lowerBound();
    m_upper = range.upperBound();
    return true;
}

void AcGeLineSeg3d::getSplitCurves(double param, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const
{
    splitTrimmedCurve<AcGeLineSeg3d>(*this, &AcGeLineSeg3d::m_lower, &AcGeLineSeg3d::m_upper, param,
                                     piece1, piece2);
}

AcGeCurve3d& AcGeLineSeg3d::reverseParam()
{
    AcGePoint3d s = startPoint(), e = endPoint();
    set(e, s);
    return *this;
}

AcGeEntity3d* AcGeLineSeg3d::orthoProject(const AcGePlane& projectionPlane,
                                          const AcGeTol& tol) const
{
    AcGePoint3d a = startPoint().orthoProject(projectionPlane),
                b = endPoint().orthoProject(projectionPlane);
    if (a.isEqualTo(b, tol))
        return nullptr;
    return new AcGeLineSeg3d(a, b);
}
