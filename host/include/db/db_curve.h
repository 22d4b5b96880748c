// The curve interface of drawing entities: parameters, points, distances,
// derivatives, splitting and projection. Concrete curves override these; the
// base answers eNotApplicable, and the point/distance conversions that can be
// composed from the parameter functions are composed here.
#pragma once
#include "db/db_entity.h"

class AcDbSpline;

class AcDbCurve : public AcDbEntity
{
public:
    ACRX_DECLARE_MEMBERS(AcDbCurve);
    ~AcDbCurve() override;

    virtual bool isClosed() const { return false; }
    virtual bool isPeriodic() const { return false; }
    bool isPlanar() const override { return false; }

    virtual Acad::ErrorStatus getStartParam(double& param) const;
    virtual Acad::ErrorStatus getEndParam(double& param) const;
    virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const;
    // ePointNotOnEntity when the point is not on the curve.
    virtual Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const;
    virtual Acad::ErrorStatus getDistAtParam(double param, double& dist) const;
    virtual Acad::ErrorStatus getParamAtDist(double dist, double& param) const;
    virtual Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const;
    virtual Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const;
    virtual Acad::ErrorStatus getFirstDeriv(const AcGePoint3d& point,
                                            AcGeVector3d& firstDeriv) const;
    virtual Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& secDeriv) const;
    virtual Acad::ErrorStatus getSecondDeriv(const AcGePoint3d& point,
                                             AcGeVector3d& secDeriv) const;
    virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint,
                                                AcGePoint3d& pointOnCurve,
                                                bool extend = false) const;
    virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint,
                                                const AcGeVector3d& direction,
                                                AcGePoint3d& pointOnCurve,
                                                bool extend = false) const;

    // A new curve (owned by the caller): the curve projected along the plane's
    // normal onto the plane (getProjectedCurve along the normal).
    virtual Acad::ErrorStatus getOrthoProjectedCurve(const AcGePlane& plane,
                                                     AcDbCurve*& projCrv) const;
    virtual Acad::ErrorStatus getProjectedCurve(const AcGePlane& plane, const AcGeVector3d& projDir,
                                                AcDbCurve*& projCrv) const;
    virtual Acad::ErrorStatus getOffsetCurves(double offsetDist,
                                              AcDbVoidPtrArray& offsetCurves) const;
    virtual Acad::ErrorStatus getSpline(AcDbSpline*& spline) const;
    // New curves (owned by the caller), contiguous and in parameter order,
    // split at the given parameters (ascending).
    virtual Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params,
                                             AcDbVoidPtrArray& curveSegments) const;
    // As above, at the parameters of the given points on the curve.
    virtual Acad::ErrorStatus getSplitCurves(const AcGePoint3dArray& points,
                                             AcDbVoidPtrArray& curveSegments) const;
    virtual Acad::ErrorStatus extend(double newParam);
    virtual Acad::ErrorStatus getArea(double& area) const;
    virtual Acad::ErrorStatus reverseCurve();

protected:
    AcDbCurve();
    AcDbCurve(const AcDbCurve& other) = default;
    AcDbCurve& operator=(const AcDbCurve& other) = default;
};
