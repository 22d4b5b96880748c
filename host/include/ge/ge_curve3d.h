// Curves of space: the common interface.
#pragma once
#include "ge_entity3d.h"
#include "ge_interval.h"

class AcGeCurve3d : public AcGeEntity3d
{
public:
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kCurve3d || AcGeEntity3d::isKindOf(id);
    }

    virtual AcGePoint3d evalPoint(double param) const = 0;
    // The point with its first numDeriv derivatives in derivArray (at most 2 are exact for
    // every curve kind).
    virtual AcGePoint3d evalPoint(double param, int numDeriv,
                                  AcGeVector3dArray& derivArray) const = 0;
    virtual void getInterval(AcGeInterval& range) const = 0;
    void getInterval(AcGeInterval& range, AcGePoint3d& startPoint, AcGePoint3d& endPoint) const;
    // False when the curve cannot take that interval.
    virtual bool setInterval(const AcGeInterval& range) = 0;
    bool hasStartPoint(AcGePoint3d& startPnt) const;
    bool hasEndPoint(AcGePoint3d& endPnt) const;

    virtual double length(double fromParam, double toParam,
                          double tol = AcGeContext::gTol.equalPoint()) const = 0;
    double length() const;
    // The parameter that lies the given arc length from datumParam, forwards or backwards.
    virtual double paramAtLength(double datumParam, double length, bool posParamDir = true,
                                 double tol = AcGeContext::gTol.equalPoint()) const = 0;
    virtual AcGePoint3d closestPointTo(const AcGePoint3d& pnt,
                                       const AcGeTol& tol = AcGeContext::gTol) const = 0;
    double distanceTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return pnt.distanceTo(closestPointTo(pnt, tol));
    }
    // The parameter of the curve's point closest to pnt.
    virtual double paramOf(const AcGePoint3d& pnt,
                           const AcGeTol& tol = AcGeContext::gTol) const = 0;
    bool isOn(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override
    {
        return distanceTo(pnt, tol) <= tol.equalPoint();
    }
    bool isOn(const AcGePoint3d& pnt, double& param, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isOn(double param, const AcGeTol& tol = AcGeContext::gTol) const;
    virtual bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const;
    // The plane that holds the curve; for a straight curve some plane through it.
    virtual bool isPlanar(AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const = 0;
    bool isLinear(const AcGeTol& tol = AcGeContext::gTol) const;

    // Two new curves, split at param, whose parameters continue those of this curve; a piece
    // is null when param does not lie strictly inside the interval.
    virtual void getSplitCurves(double param, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const = 0;
    virtual AcGeCurve3d& reverseParam() = 0;
    // The curve projected perpendicularly onto the plane: a new curve (a line for a circle seen
    // edge-on), or null when the projection collapses to a point.
    virtual AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane,
                                       const AcGeTol& tol = AcGeContext::gTol) const = 0;
    // The points at numSample equal parameter steps, both ends included.
    void getSamplePoints(int numSample, AcGePoint3dArray& pointArray) const;
    void getSamplePoints(int numSample, AcGePoint3dArray& pointArray,
                         AcGeDoubleArray& paramArray) const;
};
