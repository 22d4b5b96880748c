// The shared behaviour of the plane's curves.
#include "ge_occt2d.h"
#include "ge_curve_common.h"
#include <Geom2dAPI_ExtremaCurveCurve.hxx>
#include <Standard_Failure.hxx>
#include <algorithm>

AcGeEntity2d& AcGeEntity2d::mirror(const AcGeLine2d& line)
{
    return transformBy(AcGeMatrix2d().setToMirroring(line));
}

AcGeMatrix2d& AcGeMatrix2d::setToMirroring(const AcGeLine2d& line)
{
    return setToMirroring(line.pointOnLine(), line.direction());
}

AcGePoint2d& AcGePoint2d::mirror(const AcGeLine2d& line)
{
    return transformBy(AcGeMatrix2d().setToMirroring(line));
}

void AcGeCurve2d::getInterval(AcGeInterval& range, AcGePoint2d& startPoint,
                              AcGePoint2d& endPoint) const
{
    gecurve::getIntervalAndEnds(*this, range, startPoint, endPoint);
}

bool AcGeCurve2d::hasStartPoint(AcGePoint2d& startPnt) const
{
    return gecurve::hasEnd(*this, false, startPnt);
}

bool AcGeCurve2d::hasEndPoint(AcGePoint2d& endPnt) const
{
    return gecurve::hasEnd(*this, true, endPnt);
}

bool AcGeCurve2d::isOn(const AcGePoint2d& pnt, double& param, const AcGeTol& tol) const
{
    return gecurve::isOnAt(*this, pnt, param, tol);
}

bool AcGeCurve2d::isOn(double param, const AcGeTol& /*tol*/) const
{
    return gecurve::isInInterval(*this, param);
}

bool AcGeCurve2d::isClosed(const AcGeTol& tol) const
{
    return gecurve::endsMeet<AcGeCurve2d, AcGePoint2d>(*this, tol);
}

void AcGeCurve2d::getSamplePoints(int numSample, AcGePoint2dArray& pointArray) const
{
    AcGeDoubleArray params;
    getSamplePoints(numSample, pointArray, params);
}

void AcGeCurve2d::getSamplePoints(int numSample, AcGePoint2dArray& pointArray,
                                  AcGeDoubleArray& paramArray) const
{
    gecurve::getSamplePoints(*this, numSample, pointArray, paramArray);
}

AcGePoint2d AcGeCurve2d::closestPointTo(const AcGeCurve2d& other, AcGePoint2d& pntOnOtherCrv,
                                        const AcGeTol& tol) const
{
    // Curves that meet are closest where they meet.
    AcGeCurveCurveInt2d inter(*this, other, tol);
    if (inter.numIntPoints() > 0)
    {
        double p1, p2;
        inter.getIntParams(0, p1, p2);
        pntOnOtherCrv = other.evalPoint(p2);
        return evalPoint(p1);
    }
    if (inter.overlapCount() > 0)
    {
        AcGeInterval r1, r2;
        inter.getOverlapRanges(0, r1, r2);
        AcGePoint2d p = evalPoint(r1.lowerBound());
        pntOnOtherCrv = other.closestPointTo(p, tol);
        return p;
    }
    // Otherwise: the ends of each against the other, and the interior extrema.
    AcGePoint2d best, bestOther;
    double bestD = -1.0;
    auto consider = [&](const AcGePoint2d& mine, const AcGePoint2d& theirs)
    {
        double d = mine.distanceTo(theirs);
        if (std::isfinite(d) && (bestD < 0.0 || d < bestD))
        {
            bestD = d;
            best = mine;
            bestOther = theirs;
        }
    };
    AcGePoint2d p;
    if (hasStartPoint(p))
        consider(p, other.closestPointTo(p, tol));
    if (hasEndPoint(p))
        consider(p, other.closestPointTo(p, tol));
    if (other.hasStartPoint(p))
        consider(closestPointTo(p, tol), p);
    if (other.hasEndPoint(p))
        consider(closestPointTo(p, tol), p);
    OcctCurve2d o1, o2;
    if (makeOcctCurve2d(*this, o1) && makeOcctCurve2d(other, o2))
    {
        try
        {
            double a1 = o1.toOcct(o1.lower), b1 = o1.toOcct(o1.upper);
            double a2 = o2.toOcct(o2.lower), b2 = o2.toOcct(o2.upper);
            Geom2dAPI_ExtremaCurveCurve ext(o1.basis, o2.basis, std::min(a1, b1), std::max(a1, b1),
                                            std::min(a2, b2), std::max(a2, b2));
            for (int i = 1; i <= ext.NbExtrema(); ++i)
            {
                gp_Pnt2d q1, q2;
                ext.Points(i, q1, q2);
                consider(fromGp(q1), fromGp(q2));
            }
        }
        catch (const Standard_Failure&)
        {
        }
    }
    pntOnOtherCrv = bestOther;
    return best;
}

AcGeEntity2d& AcGeCircArc2d::transformBy(const AcGeMatrix2d& xfm)
{
    // A circle stays a circle under similarities; any other map keeps the mean scale.
    double det = xfm.entry[0][0] * xfm.entry[1][1] - xfm.entry[0][1] * xfm.entry[1][0];
    AcGeVector2d ref = xfm * m_ref;
    m_center = xfm * m_center;
    m_radius *= std::sqrt(std::fabs(det));
    // A reflection turns the sense of the angles.
    if (det < 0.0)
        m_cw = !m_cw;
    setRefVec(ref);
    return *this;
}
