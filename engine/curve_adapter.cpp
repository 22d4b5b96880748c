// The adapter from the prepared drawing curves to curve elements (see
// curve_adapter.h).
#include "engine/curve_adapter.h"

#include "geometry/element_split.h"
#include "geometry/fuzz_data.h"
#include "services/format_double.h"
#include "services/message_box.h"
#include "services/result_codes.h"
#include "win.h"

#include <cmath>
#include <memory>

namespace
{

const double kIntervalTol = 1e-12;

// A step that is not positive would never advance a division walk (the
// tolerances are all zero before the first search).
bool IsUsableStep(double step)
{
    return step > 0.0 && std::isfinite(step);
}

// The entry at curve as a drawing curve, or null.
const AcDbCurve* CurveAt(CurveList::iterator curve)
{
    AcRxObject* object = *curve;
    if (object == nullptr || !object->isA()->isDerivedFrom(AcDbCurve::desc()))
        return nullptr;
    return AcDbCurve::cast(object);
}

void DeletePieces(CurveList& pieces)
{
    for (AcRxObject* piece : pieces)
        delete piece;
    pieces.clear();
}

// The reader of the drawing curves that linked elements name.
class CDrawingCurveSource final : public CCurveSource
{
public:
    bool GetPointAtParam(CurveList::iterator curve, double param, AcGePoint2d& point) const override
    {
        const AcDbCurve* source = CurveAt(curve);
        AcGePoint3d found;
        if (source == nullptr || source->getPointAtParam(param, found) != Acad::eOk)
            return false;
        point.set(found.x, found.y);
        return true;
    }

    bool GetParamAtPoint(CurveList::iterator curve, const AcGePoint2d& point,
                         double& param) const override
    {
        const AcDbCurve* source = CurveAt(curve);
        double found = 0.0;
        if (source == nullptr ||
            source->getParamAtPoint(AcGePoint3d(point.x, point.y, 0.0), found) != Acad::eOk)
            return false;
        param = found;
        return true;
    }

    bool GetMidPoint(CurveList::iterator curve, bool byLength, AcGePoint2d& point) const override
    {
        const AcDbCurve* source = CurveAt(curve);
        if (source == nullptr)
            return false;
        if (byLength)
        {
            double endParam = 0.0;
            double length = 0.0;
            double param = 0.0;
            AcGePoint3d found(0.0, 0.0, 0.0);
            source->getEndParam(endParam);
            source->getDistAtParam(endParam, length);
            source->getParamAtDist(length * 0.5, param);
            source->getPointAtParam(param, found);
            point.set(found.x, found.y);
            return true;
        }
        double startParam = 0.0;
        double endParam = 0.0;
        source->getStartParam(startParam);
        source->getEndParam(endParam);
        AcGePoint3d found;
        if (source->getPointAtParam((startParam + endParam) * 0.5, found) == Acad::eOk)
            point.set(found.x, found.y);
        else
        {
            OutputDebugString(FormatText(L"\nMidPoint Error 2. StartParam: %f, EndParam: %f",
                                         startParam, endParam)
                                  .c_str());
        }
        return true;
    }

    bool GetEndPoints(CurveList::iterator curve, AcGePoint2d& start,
                      AcGePoint2d& end) const override
    {
        const AcDbCurve* source = CurveAt(curve);
        if (source == nullptr)
            return false;
        AcGePoint3d first = AcGePoint3d::kOrigin;
        AcGePoint3d last = AcGePoint3d::kOrigin;
        source->getStartPoint(first);
        source->getEndPoint(last);
        start.set(first.x, first.y);
        end.set(last.x, last.y);
        return true;
    }

    bool IsClosed(CurveList::iterator curve) const override
    {
        const AcDbCurve* source = CurveAt(curve);
        return source != nullptr && source->isClosed();
    }

    int Split(CurveList::iterator curve, std::list<double>& params, ElementList& out) const override
    {
        int result = kResultNone;
        CurveList pieces;
        if (SplitCurveEntity(CurveAt(curve), params, pieces) == kResultOk)
        {
            for (CurveList::iterator piece = pieces.begin(); piece != pieces.end(); ++piece)
            {
                CQndElement* element = new CQndElement(piece);
                element->ReleaseSource();
                out.push_back(element);
            }
            result = kResultOk;
        }
        DeletePieces(pieces);
        return result;
    }
};

const CDrawingCurveSource kDrawingCurves;

} // namespace

CQndElement::CQndElement(CurveList::iterator source)
{
    m_Source = CCurveLink(kDrawingCurves, source);
    AcGeInterval interval(kIntervalTol);
    AcRxObject* object = *source;
    if (object == nullptr)
    {
        // Nothing to build from: an invalid element is dropped by the next pass
        // instead of standing for geometry that does not exist.
        m_Invalid = true;
        return;
    }
    AcRxClass* objectClass = object->isA();
    if (objectClass->isDerivedFrom(AcDbCurve::desc()))
    {
        const AcDbCurve* curve = AcDbCurve::cast(object);
        double startParam = 0.0;
        double endParam = 0.0;
        curve->getStartParam(startParam);
        curve->getEndParam(endParam);
        interval.set(startParam, endParam);
        AcGePoint3d start;
        AcGePoint3d end;
        curve->getStartPoint(start);
        curve->getEndPoint(end);
        TestValidity(start.x);
        TestValidity(start.y);
        TestValidity(end.x);
        TestValidity(end.y);
    }

    if (objectClass == AcDbLine::desc())
    {
        const AcDbLine* line = AcDbLine::cast(object);
        if (!m_Invalid)
        {
            const AcGePoint3d start = line->startPoint();
            const AcGePoint3d end = line->endPoint();
            m_Type = kLine;
            m_Curve = NewLineSegment(
                AcGeLineSeg2d(AcGePoint2d(start.x, start.y), AcGePoint2d(end.x, end.y)));
            m_Source = CCurveLink();
        }
    }
    else if (objectClass == AcDbArc::desc())
    {
        const AcDbArc* arc = AcDbArc::cast(object);
        const AcGePoint3d centre = arc->center();
        TestValidity(arc->startAngle());
        TestValidity(arc->endAngle());
        TestValidity(arc->radius());
        TestValidity(centre.x);
        TestValidity(centre.y);
        if (!m_Invalid)
        {
            m_Type = kArc;
            m_Curve =
                new AcGeCircArc2d(AcGePoint2d(centre.x, centre.y), arc->radius(), arc->startAngle(),
                                  arc->endAngle(), AcGeVector2d::kXAxis, Adesk::kFalse);
            m_Curve->setInterval(interval);
        }
    }
    else if (objectClass == AcDbCircle::desc())
    {
        const AcDbCircle* circle = AcDbCircle::cast(object);
        const AcGePoint3d centre = circle->center();
        TestValidity(circle->radius());
        TestValidity(centre.x);
        TestValidity(centre.y);
        if (!m_Invalid)
        {
            m_Type = kCircle;
            m_Curve = new AcGeCircArc2d(AcGePoint2d(centre.x, centre.y), circle->radius());
        }
    }
    else if (objectClass == AcDbSpline::desc())
    {
        const AcDbSpline* spline = AcDbSpline::cast(object);
        if (!m_Invalid)
        {
            if (IsSplineStraight(spline))
            {
                AcGePoint3d start;
                AcGePoint3d end;
                spline->getStartPoint(start);
                spline->getEndPoint(end);
                m_Type = kLine;
                m_Curve = NewLineSegment(
                    AcGeLineSeg2d(AcGePoint2d(start.x, start.y), AcGePoint2d(end.x, end.y)));
                m_Source = CCurveLink();
            }
            else
            {
                AcGeNurbCurve2d* nurbs = SplineToNurbCurve2d(spline);
                if (nurbs != nullptr)
                {
                    m_Curve = nurbs;
                    m_Type = kNurbs;
                    m_Curve->setInterval(interval);
                }
                else
                    ShowWarning(L"Error 33-456");
            }
        }
    }
    else if (objectClass == AcDbEllipse::desc())
    {
        const AcDbEllipse* ellipse = AcDbEllipse::cast(object);
        const AcGeVector3d minor = ellipse->minorAxis();
        const AcGeVector3d major = ellipse->majorAxis();
        const AcGePoint3d centre = ellipse->center();
        TestValidity(minor.x);
        TestValidity(minor.y);
        TestValidity(major.x);
        TestValidity(major.y);
        TestValidity(centre.x);
        TestValidity(centre.y);
        if (!m_Invalid)
        {
            m_Curve = EllipseToEllipArc2d(ellipse);
            m_Type = kEllipse;
            m_Curve->setInterval(interval);
        }
    }
    else if (objectClass == AcDbPoint::desc())
    {
        const AcDbPoint* point = AcDbPoint::cast(object);
        const AcGePoint3d position = point->position();
        TestValidity(position.x);
        TestValidity(position.y);
        if (!m_Invalid)
        {
            m_Type = kPoint;
            m_Point = new AcGePoint2d(position.x, position.y);
        }
    }

    // Nothing built (a foreign class, or a spline that could not be
    // converted): dropped, never a point element standing at the origin.
    if (m_Curve == nullptr && m_Point == nullptr)
        m_Invalid = true;
    if (m_Invalid)
        return;
    m_Id = NextElementId();
    FinishConstruction();
}

AcGeNurbCurve2d* SplineToNurbCurve2d(const AcDbSpline* spline)
{
    if (spline == nullptr)
        return nullptr;
    if (spline->isNull())
    {
        ShowWarning(L"Error 33-488");
        return nullptr;
    }
    int degree = 0;
    Adesk::Boolean rational = Adesk::kFalse;
    Adesk::Boolean closed = Adesk::kFalse;
    Adesk::Boolean periodic = Adesk::kFalse;
    AcGePoint3dArray controlPoints;
    AcGeDoubleArray knots;
    AcGeDoubleArray weights;
    double controlPointTol = 0.0;
    double knotTol = 0.0;
    if (spline->getNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights,
                             controlPointTol, knotTol) != Acad::eOk)
    {
        ShowWarning(L"Error 33-477");
        return nullptr;
    }
    AcGePoint2dArray flatPoints;
    for (int i = 0; i < controlPoints.length(); ++i)
        flatPoints.append(AcGePoint2d(controlPoints[i].x, controlPoints[i].y));
    const AcGeKnotVector knotVector(knots, AcGeKnotVector::globalKnotTolerance);
    AcGeNurbCurve2d* curve =
        rational ? new AcGeNurbCurve2d(degree, knotVector, flatPoints, weights, periodic)
                 : new AcGeNurbCurve2d(degree, knotVector, flatPoints, periodic);
    if (closed)
        curve->makeClosed();
    return curve;
}

AcGeEllipArc2d* EllipseToEllipArc2d(const AcDbEllipse* ellipse)
{
    const AcGePoint3d centre = ellipse->center();
    const AcGeVector3d major = ellipse->majorAxis();
    const AcGeVector3d minor = ellipse->minorAxis();
    return new AcGeEllipArc2d(AcGePoint2d(centre.x, centre.y), AcGeVector2d(major.x, major.y),
                              AcGeVector2d(minor.x, minor.y), major.length(), minor.length(),
                              ellipse->startAngle(), ellipse->endAngle());
}

bool IsSplineStraight(const AcDbSpline* spline)
{
    if (spline == nullptr || spline->isClosed())
        return false;
    double endParam = 0.0;
    spline->getEndParam(endParam);
    double length = 0.0;
    if (spline->getDistAtParam(endParam, length) != Acad::eOk)
        return false;
    AcGePoint3d start;
    AcGePoint3d end;
    spline->getStartPoint(start);
    spline->getEndPoint(end);
    const AcGeLineSeg2d chord(AcGePoint2d(start.x, start.y), AcGePoint2d(end.x, end.y));

    const double step = CFuzzData::m_DivCurveLength;
    double distance = step;
    if (length > distance && !IsUsableStep(step))
        return false;
    bool straight = true;
    if (length > distance)
    {
        while (0.9 * length > distance)
        {
            double param = 0.0;
            AcGePoint3d point;
            if (spline->getParamAtDist(distance, param) == Acad::eOk &&
                spline->getPointAtParam(param, point) == Acad::eOk)
            {
                const AcGePoint2d onCurve(point.x, point.y);
                const AcGePoint2d onChord = chord.closestPointTo(onCurve, AcGeContext::gTol);
                if (onCurve.distanceTo(onChord) > CFuzzData::m_SubFuzz)
                {
                    straight = false;
                    break;
                }
            }
            distance += step;
        }
    }
    return straight;
}

int GetSplineDivisionParams(const AcRxObject* object, std::deque<double>& out)
{
    if (object == nullptr || !object->isA()->isDerivedFrom(AcDbCurve::desc()))
        return kResultOk;
    const AcDbCurve* curve = AcDbCurve::cast(object);
    double startParam = 0.0;
    double endParam = 0.0;
    curve->getStartParam(startParam);
    curve->getEndParam(endParam);
    out.clear();
    out.push_back(startParam);

    double length = 0.0;
    curve->getDistAtParam(endParam, length);
    const double step = CFuzzData::m_DivCurveLength;
    double distance = step;
    if (length > distance && IsUsableStep(step))
    {
        while (0.9 * length > distance)
        {
            double param = 0.0;
            if (curve->getParamAtDist(distance, param) == Acad::eOk)
                out.push_back(param);
            distance += step;
        }
    }
    if (!curve->isClosed())
        out.push_back(endParam);
    return kResultOk;
}

int SplitCurveEntity(const AcDbCurve* curve, std::list<double>& params, CurveList& pieces)
{
    if (params.empty() || curve == nullptr || !curve->isA()->isDerivedFrom(AcDbCurve::desc()))
        return kResultNone;
    double startParam = 0.0;
    double endParam = 0.0;
    curve->getStartParam(startParam);
    curve->getEndParam(endParam);
    if (params.front() == startParam)
        params.pop_front();
    if (!params.empty() && params.back() == endParam)
        params.pop_back();
    if (params.empty())
        return kResultNone;

    AcGeDoubleArray splitParams;
    for (double param : params)
        splitParams.append(param);
    AcDbVoidPtrArray segments;
    if (curve->getSplitCurves(splitParams, segments) != Acad::eOk)
    {
        OutputDebugString(L"\n*** Error: non-splittable object! ***");
        for (int i = 0; i < segments.length(); ++i)
            delete static_cast<AcDbEntity*>(segments[i]);
        return kResultNone;
    }
    for (int i = 0; i < segments.length(); ++i)
        pieces.push_back(static_cast<AcDbEntity*>(segments[i]));
    return kResultOk;
}

int SplitSelfIntersectingSpline(AcRxObject* object, CurveList& pieces)
{
    if (object == nullptr || !object->isA()->isDerivedFrom(AcDbSpline::desc()))
        return kResultOk;
    const AcDbSpline* spline = AcDbSpline::cast(object);
    std::unique_ptr<AcGeNurbCurve2d> nurbs(SplineToNurbCurve2d(spline));
    if (!nurbs)
    {
        OutputDebugString(L"\n*** Null NURBS! ***");
        return kResultOk;
    }
    std::unique_ptr<AcGeEntity2d> copy(nurbs->copy());
    AcGeCurveCurveInt2d intersector(*nurbs, *static_cast<const AcGeCurve2d*>(copy.get()),
                                    AcGeContext::gTol);
    const int count = intersector.numIntPoints();
    if (count == 0)
        return kResultOk;
    std::list<double> params;
    for (int i = 0; i < count; ++i)
    {
        double own = 0.0;
        double other = 0.0;
        intersector.getIntParams(i, own, other);
        params.push_back(own);
        params.push_back(other);
    }
    AcGeInterval interval(kIntervalTol);
    nurbs->getInterval(interval);
    const double lower = interval.lowerBound();
    const double upper = interval.upperBound();
    const double length = nurbs->length(lower, upper, g_ElementalTol.equalPoint());
    const double tol =
        length > 0.0 ? CFuzzData::m_ElementalFuzz / length * (upper - lower) * 0.45 : 0.0;
    SortAndThinParams(params, tol);
    SplitCurveEntity(spline, params, pieces);
    return kResultOk;
}
