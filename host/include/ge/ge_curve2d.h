// Entities and curves of the plane: the common interfaces.
#pragma once
#include "ge_2d.h"
#include "ge_interval.h"

class AcGeEntity2d
{
public:
    virtual ~AcGeEntity2d() = default;
    virtual AcGe::EntityId type() const = 0;
    virtual bool isKindOf(AcGe::EntityId id) const { return id == AcGe::kEntity2d; }
    // A new entity of the same kind; the caller owns it.
    virtual AcGeEntity2d* copy() const = 0;
    virtual AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) = 0;
    virtual bool isOn(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const = 0;

    AcGeEntity2d& translateBy(const AcGeVector2d& v)
    {
        return transformBy(AcGeMatrix2d::translation(v));
    }
    AcGeEntity2d& rotateBy(double angle, const AcGePoint2d& wrtPoint = AcGePoint2d())
    {
        return transformBy(AcGeMatrix2d::rotation(angle, wrtPoint));
    }
    AcGeEntity2d& mirror(const AcGeLine2d& line);
    AcGeEntity2d& scaleBy(double factor, const AcGePoint2d& wrtPoint = AcGePoint2d())
    {
        return transformBy(AcGeMatrix2d::scaling(factor, wrtPoint));
    }
};

class AcGeCurve2d : public AcGeEntity2d
{
public:
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kCurve2d || AcGeEntity2d::isKindOf(id);
    }

    virtual AcGePoint2d evalPoint(double param) const = 0;
    // The point with its first numDeriv derivatives in derivArray.
    virtual AcGePoint2d evalPoint(double param, int numDeriv,
                                  AcGeVector2dArray& derivArray) const = 0;
    virtual void getInterval(AcGeInterval& range) const = 0;
    void getInterval(AcGeInterval& range, AcGePoint2d& startPoint, AcGePoint2d& endPoint) const;
    // False when the curve cannot take that interval.
    virtual bool setInterval(const AcGeInterval& range) = 0;
    bool hasStartPoint(AcGePoint2d& startPnt) const;
    bool hasEndPoint(AcGePoint2d& endPnt) const;

    // Arc length between the two parameters (either order).
    virtual double length(double fromParam, double toParam,
                          double tol = AcGeContext::gTol.equalPoint()) const = 0;
    // The parameter that lies the given arc length from datumParam, forwards or backwards.
    virtual double paramAtLength(double datumParam, double length, bool posParamDir = true,
                                 double tol = AcGeContext::gTol.equalPoint()) const = 0;
    virtual AcGePoint2d closestPointTo(const AcGePoint2d& pnt,
                                       const AcGeTol& tol = AcGeContext::gTol) const = 0;
    // The point of this curve nearest to the other curve; pntOnOtherCrv receives the matching
    // point of the other curve.
    AcGePoint2d closestPointTo(const AcGeCurve2d& curve2d, AcGePoint2d& pntOnOtherCrv,
                               const AcGeTol& tol = AcGeContext::gTol) const;
    double distanceTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return pnt.distanceTo(closestPointTo(pnt, tol));
    }
    // The parameter of the curve's point closest to pnt.
    virtual double paramOf(const AcGePoint2d& pnt,
                           const AcGeTol& tol = AcGeContext::gTol) const = 0;
    bool isOn(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override
    {
        return distanceTo(pnt, tol) <= tol.equalPoint();
    }
    bool isOn(const AcGePoint2d& pnt, double& param, const AcGeTol& tol = AcGeContext::gTol) const;
    // The parameter lies in the curve's interval.
    bool isOn(double param, const AcGeTol& tol = AcGeContext::gTol) const;
    // Start and end point coincide within the point tolerance.
    virtual bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const;

    // Two new curves, split at param, whose parameters continue those of this curve. At or
    // before the start piece1 is null and piece2 a copy; at or after the end piece1 is a copy
    // and piece2 null.
    virtual void getSplitCurves(double param, AcGeCurve2d*& piece1, AcGeCurve2d*& piece2) const = 0;
    virtual AcGeCurve2d& reverseParam() = 0;
    // The points at numSample equal parameter steps, both ends included.
    void getSamplePoints(int numSample, AcGePoint2dArray& pointArray) const;
    void getSamplePoints(int numSample, AcGePoint2dArray& pointArray,
                         AcGeDoubleArray& paramArray) const;
};
