// The spline entity: a NURBS curve in control-point form, optionally made from
// fit points. Its parameters are the knot values.
#pragma once
#include <memory>

#include "db/db_curve.h"

namespace entgeom
{
class NurbsCurve;
}

class AcDbSpline : public AcDbCurve
{
public:
    ACRX_DECLARE_MEMBERS(AcDbSpline);
    AcDbSpline();
    // Control-point form. Knots: one per control point plus degree + 1, or for
    // a periodic spline one more than the control points (the wrap is added).
    AcDbSpline(int degree, bool rational, bool closed, bool periodic,
               const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
               const AcGeDoubleArray& weights, double controlPtTol = 0.0, double knotTol = 0.0);
    // Fit-point form: a cubic through the points.
    AcDbSpline(const AcGePoint3dArray& fitPoints, int order = 4, double fitTolerance = 0.0);
    AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
               const AcGeVector3d& endTangent, int order = 4, double fitTolerance = 0.0);
    ~AcDbSpline() override;
    AcRxObject* clone() const override;

    Acad::ErrorStatus getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                                   AcGePoint3dArray& controlPoints, AcGeDoubleArray& knots,
                                   AcGeDoubleArray& weights, double& controlPtTol,
                                   double& knotTol) const;
    // Rejected data (counts, decreasing knots, non-positive weights, values that
    // are not finite) is still kept, as a null spline, and reported.
    Acad::ErrorStatus setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                   const AcGePoint3dArray& controlPoints,
                                   const AcGeDoubleArray& knots, const AcGeDoubleArray& weights,
                                   double controlPtTol = 0.0, double knotTol = 0.0);
    Acad::ErrorStatus getFitData(AcGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                                 bool& tangentsExist, AcGeVector3d& startTangent,
                                 AcGeVector3d& endTangent) const;
    Acad::ErrorStatus setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                                 const AcGeVector3d& startTangent, const AcGeVector3d& endTangent);
    bool hasFitData() const { return !m_FitPoints.isEmpty(); }
    Acad::ErrorStatus purgeFitData();

    // No curve can be evaluated from the data.
    bool isNull() const { return !m_Curve; }
    bool isRational() const { return m_Rational; }
    int degree() const { return m_Degree; }
    int numControlPoints() const { return m_Poles.length(); }
    Acad::ErrorStatus getControlPointAt(int index, AcGePoint3d& point) const;
    int numFitPoints() const { return m_FitPoints.length(); }
    Acad::ErrorStatus getFitPointAt(int index, AcGePoint3d& point) const;
    double weightAt(int index) const;

    bool isClosed() const override;
    bool isPeriodic() const override { return m_Periodic; }
    bool isPlanar() const override;
    // kNonPlanar with eNonPlanarEntity for a twisted spline.
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const override;
    Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& secDeriv) const override;
    using AcDbCurve::getFirstDeriv;
    using AcDbCurve::getSecondDeriv;
    Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                        bool extend = false) const override;
    using AcDbCurve::getClosestPointTo;
    // The spline of the projected control points (exact: projection is affine).
    Acad::ErrorStatus getProjectedCurve(const AcGePlane& plane, const AcGeVector3d& projDir,
                                        AcDbCurve*& projCrv) const override;
    Acad::ErrorStatus getSpline(AcDbSpline*& spline) const override;
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params,
                                     AcDbVoidPtrArray& curveSegments) const override;
    using AcDbCurve::getSplitCurves;
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus reverseCurve() override;

private:
    void rebuild();
    bool inRange(double param) const;

    int m_Degree = 0;
    bool m_Rational = false;
    bool m_Closed = false;
    bool m_Periodic = false;
    AcGePoint3dArray m_Poles;
    AcGeDoubleArray m_Knots;
    AcGeDoubleArray m_Weights;
    double m_ControlPtTol = 0.0;
    double m_KnotTol = 0.0;
    AcGePoint3dArray m_FitPoints;
    AcGeVector3d m_StartTangent;
    AcGeVector3d m_EndTangent;
    double m_FitTol = 0.0;
    // Immutable once built, so copies share it.
    std::shared_ptr<const entgeom::NurbsCurve> m_Curve;
};
