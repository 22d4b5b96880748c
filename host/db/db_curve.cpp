#include <algorithm>

#include "db/db_internal.h"

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbCurve, AcDbEntity)

AcDbCurve::AcDbCurve() = default;
AcDbCurve::~AcDbCurve() = default;

Acad::ErrorStatus AcDbCurve::getStartParam(double&) const
{
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getEndParam(double&) const
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getStartPoint(AcGePoint3d& point) const
{
    double t = 0.0;
    Acad::ErrorStatus es = getStartParam(t);
    return es != Acad::eOk ? es : getPointAtParam(t, point);
}

Acad::ErrorStatus AcDbCurve::getEndPoint(AcGePoint3d& point) const
{
    double t = 0.0;
    Acad::ErrorStatus es = getEndParam(t);
    return es != Acad::eOk ? es : getPointAtParam(t, point);
}

Acad::ErrorStatus AcDbCurve::getPointAtParam(double, AcGePoint3d&) const
{
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getParamAtPoint(const AcGePoint3d&, double&) const
{
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getDistAtParam(double, double&) const
{
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getParamAtDist(double, double&) const
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getDistAtPoint(const AcGePoint3d& point, double& dist) const
{
    double t = 0.0;
    Acad::ErrorStatus es = getParamAtPoint(point, t);
    return es != Acad::eOk ? es : getDistAtParam(t, dist);
}

Acad::ErrorStatus AcDbCurve::getPointAtDist(double dist, AcGePoint3d& point) const
{
    double t = 0.0;
    Acad::ErrorStatus es = getParamAtDist(dist, t);
    return es != Acad::eOk ? es : getPointAtParam(t, point);
}

Acad::ErrorStatus AcDbCurve::getFirstDeriv(double, AcGeVector3d&) const
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& firstDeriv) const
{
    double t = 0.0;
    Acad::ErrorStatus es = getParamAtPoint(point, t);
    return es != Acad::eOk ? es : getFirstDeriv(t, firstDeriv);
}

Acad::ErrorStatus AcDbCurve::getSecondDeriv(double, AcGeVector3d&) const
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getSecondDeriv(const AcGePoint3d& point, AcGeVector3d& secDeriv) const
{
    double t = 0.0;
    Acad::ErrorStatus es = getParamAtPoint(point, t);
    return es != Acad::eOk ? es : getSecondDeriv(t, secDeriv);
}

Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d&, AcGePoint3d&, bool) const
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d&, const AcGeVector3d&,
                                               AcGePoint3d&, bool) const
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getOrthoProjectedCurve(const AcGePlane& plane,
                                                    AcDbCurve*& projCrv) const
{
    return getProjectedCurve(plane, plane.normal(), projCrv);
}

Acad::ErrorStatus AcDbCurve::getProjectedCurve(const AcGePlane&, const AcGeVector3d&,
                                               AcDbCurve*& projCrv) const
{
    projCrv = nullptr;
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getOffsetCurves(double, AcDbVoidPtrArray&) const
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getSpline(AcDbSpline*& spline) const
{
    spline = nullptr;
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getSplitCurves(const AcGeDoubleArray&, AcDbVoidPtrArray&) const
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::getSplitCurves(const AcGePoint3dArray& points,
                                            AcDbVoidPtrArray& curveSegments) const
{
    std::vector<double> params;
    for (int i = 0; i < points.length(); ++i)
    {
        double t = 0.0;
        Acad::ErrorStatus es = getParamAtPoint(points[i], t);
        if (es != Acad::eOk)
            return es;
        params.push_back(t);
    }
    std::sort(params.begin(), params.end());
    AcGeDoubleArray sorted;
    for (double t : params)
        sorted.append(t);
    return getSplitCurves(sorted, curveSegments);
}

Acad::ErrorStatus AcDbCurve::extend(double)
{
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getArea(double&) const
{
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::reverseCurve()
{
    return Acad::eNotApplicable;
}
