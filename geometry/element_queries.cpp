// Queries of curve elements. While an element is linked, the point at a
// parameter, the parameter of a point, the middle point, the closed test and
// the end points come from the prepared drawing curve, asked through the
// link's reader.
#include "geometry/element.h"

#include "geometry/fuzz_data.h"
#include "services/message_box.h"
#include "services/result_codes.h"

#include <cmath>
#include <cwchar>
#include <iterator>

namespace
{

const double kIntervalTol = 1e-12;
// Bisection halves the bracket; far fewer rounds reach the chord limit on any
// sane curve, the cap only stops a curve that evaluates to NaN.
const int kMaxBisections = 200;

double SquaredDistance(const AcGePoint2d& a, const AcGePoint2d& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

AcGePoint2d ToPoint(const BoostPoint& p)
{
    return AcGePoint2d(p.get<0>(), p.get<1>());
}

} // namespace

AcGePoint2d CQndElement::GetPointAtParam(double param) const
{
    AcGePoint2d result = AcGePoint2d::kOrigin;
    if (m_Curve != nullptr)
    {
        if (IsLinked())
        {
            AcGePoint2d point;
            if (m_Source.m_Reader->GetPointAtParam(m_Source.m_Curve, param, point))
                result = point;
        }
        else
            result = m_Curve->evalPoint(param);
    }
    else if (m_Type == kPoint && m_Point != nullptr)
        result = *m_Point;
    return result;
}

bool CQndElement::GetParamAtPoint(const AcGePoint2d& point, double& param) const
{
    if (m_Curve == nullptr)
        return false;
    if (IsLinked())
        return m_Source.m_Reader->GetParamAtPoint(m_Source.m_Curve, point, param);
    // Segments and arcs find the foot of a point without using the
    // tolerance: the on-curve test and the parameter share one foot.
    const double pointTol = AcGeContext::gTol.equalPoint();
    if (const AcGeLineSeg2d* line = LineSegment())
    {
        const double t = line->paramOf(point, g_ElementalTol);
        if (!(point.distanceTo(line->evalPoint(t)) <= pointTol))
            return false;
        param = t;
        return true;
    }
    if (const AcGeCircArc2d* arc = CircularArc())
    {
        const double t = arc->paramOf(point, g_ElementalTol);
        if (!(point.distanceTo(arc->evalPoint(t)) <= pointTol))
            return false;
        param = t;
        return true;
    }
    if (!m_Curve->isOn(point, AcGeContext::gTol))
        return false;
    param = m_Curve->paramOf(point, g_ElementalTol);
    return true;
}

AcGePoint2d CQndElement::GetStartPoint() const
{
    if (m_Type == kPoint && m_Point != nullptr)
        return *m_Point;
    if (m_Curve == nullptr)
        return AcGePoint2d::kOrigin;
    if (const AcGeLineSeg2d* line = LineSegment())
        return line->evalPoint(line->lowerParam());
    if (const AcGeCircArc2d* arc = CircularArc())
        return arc->evalPoint(arc->startAng());
    const AcGeInterval interval = GetInterval();
    return m_Curve->evalPoint(interval.lowerBound());
}

AcGePoint2d CQndElement::GetEndPoint() const
{
    if (m_Type == kPoint && m_Point != nullptr)
        return *m_Point;
    if (m_Curve == nullptr)
        return AcGePoint2d::kOrigin;
    if (const AcGeLineSeg2d* line = LineSegment())
        return line->evalPoint(line->upperParam());
    if (const AcGeCircArc2d* arc = CircularArc())
        return arc->evalPoint(arc->endAng());
    const AcGeInterval interval = GetInterval();
    return m_Curve->evalPoint(interval.upperBound());
}

AcGePoint2d CQndElement::GetMidPoint() const
{
    AcGePoint2d result(0.0, 0.0);
    if (m_Curve == nullptr)
        return result;
    if (IsLinked())
    {
        m_Source.m_Reader->GetMidPoint(m_Source.m_Curve, m_Type == kNurbs, result);
        return result;
    }
    const AcGeInterval interval = GetInterval();
    if (m_Type == kNurbs)
    {
        const double param = m_Curve->paramAtLength(interval.lowerBound(), m_Length * 0.5,
                                                    Adesk::kTrue, AcGeContext::gTol.equalPoint());
        return m_Curve->evalPoint(param);
    }
    return m_Curve->evalPoint((interval.upperBound() + interval.lowerBound()) * 0.5);
}

int CQndElement::GetEndPoints(std::deque<AcGePoint2d>& out) const
{
    out.clear();
    AcGePoint2d ends[2];
    int count = 0;
    const int result = GetEndPoints(ends, count);
    // push_back, not a range insert: into an empty deque that would be an
    // insert at the front, which takes a node of its own.
    for (int i = 0; i < count; ++i)
        out.push_back(ends[i]);
    return result;
}

int CQndElement::GetEndPoints(AcGePoint2d (&ends)[2], int& count) const
{
    count = 0;
    if (m_Curve != nullptr)
    {
        if (IsLinked())
        {
            if (!m_Source.m_Reader->GetEndPoints(m_Source.m_Curve, ends[0], ends[1]))
                return kResultNone;
        }
        else if (const AcGeLineSeg2d* line = LineSegment())
        {
            ends[0] = line->evalPoint(line->lowerParam());
            ends[1] = line->evalPoint(line->upperParam());
        }
        else if (const AcGeCircArc2d* arc = CircularArc())
        {
            ends[0] = arc->evalPoint(arc->startAng());
            ends[1] = arc->evalPoint(arc->endAng());
        }
        else
        {
            const AcGeInterval interval = GetInterval();
            ends[0] = m_Curve->evalPoint(interval.lowerBound());
            ends[1] = m_Curve->evalPoint(interval.upperBound());
        }
        count = 2;
        return kResultOk;
    }
    if (m_Type == kPoint && m_Point != nullptr)
    {
        ends[0] = *m_Point;
        count = 1;
        return kResultNone;
    }
    return kResultOk;
}

AcGeInterval CQndElement::GetInterval() const
{
    AcGeInterval interval(kIntervalTol);
    if (const AcGeLineSeg2d* line = LineSegment())
        interval.set(line->lowerParam(), line->upperParam());
    else if (m_Curve != nullptr)
        m_Curve->getInterval(interval);
    return interval;
}

bool CQndElement::IsClosed() const
{
    if (IsLinked())
        return m_Source.m_Reader->IsClosed(m_Source.m_Curve);
    if (m_Curve == nullptr)
        return false;
    // A segment is never closed; an arc answers without virtual calls.
    if (LineSegment() != nullptr)
        return false;
    if (const AcGeCircArc2d* arc = CircularArc())
        return arc->isClosed(g_FineTol);
    return m_Curve->isClosed(g_FineTol);
}

bool CQndElement::IsParamInside(double param) const
{
    // An unlinked segment is never closed and its interval is at hand.
    const AcGeLineSeg2d* line = LineSegment();
    if (line != nullptr && !IsLinked())
        return line->lowerParam() + m_ParamTol < param && param < line->upperParam() - m_ParamTol;
    if (m_Curve == nullptr)
        return false;
    if (IsClosed())
        return true;
    const AcGeInterval interval = GetInterval();
    return interval.lowerBound() + m_ParamTol < param && param < interval.upperBound() - m_ParamTol;
}

double CQndElement::GetBulge() const
{
    if (m_Type != kArc || m_Curve == nullptr)
        return 0.0;
    AcGePoint2d ends[2];
    int count = 0;
    GetEndPoints(ends, count);
    if (count < 2)
        return 0.0;
    const AcGePoint2d centre = static_cast<const AcGeCircArc2d*>(m_Curve)->center();
    const AcGeVector3d toStart(ends[0].x - centre.x, ends[0].y - centre.y, 0.0);
    const AcGeVector3d toEnd(ends[1].x - centre.x, ends[1].y - centre.y, 0.0);
    const double angle = toStart.angleTo(toEnd, AcGeVector3d::kZAxis);
    return std::tan(angle * 0.25);
}

bool CQndElement::IntersectWith(const CQndElement& other, std::list<double>& mine,
                                std::list<double>& theirs) const
{
    return Intersect(other,
                     [&](bool both, double own, double their)
                     {
                         mine.push_back(own);
                         if (both)
                             theirs.push_back(their);
                     });
}

bool CQndElement::IntersectWith(const CQndElement& other, std::vector<double>& mine,
                                std::vector<double>& theirs) const
{
    return Intersect(other,
                     [&](bool both, double own, double their)
                     {
                         mine.push_back(own);
                         if (both)
                             theirs.push_back(their);
                     });
}

// sink(both, own, their) takes each parameter pair; both is false for the
// foot on this curve of a point element, which has no parameter of its own.
template <class Sink> bool CQndElement::Intersect(const CQndElement& other, Sink sink) const
{
    if (m_Type == kPoint)
    {
        ShowWarning(L"Critical elemental error!");
        return false;
    }
    if (m_Curve == nullptr)
        return false;
    if (other.m_Type == kPoint)
    {
        if (other.m_Point == nullptr)
            return false;
        const AcGePoint2d foot = m_Curve->closestPointTo(*other.m_Point, AcGeContext::gTol);
        sink(false, m_Curve->paramOf(foot, AcGeContext::gTol), 0.0);
        return true;
    }
    if (other.m_Curve == nullptr)
        return false;
    AcGeCurveCurveInt2d intersector(*m_Curve, *other.m_Curve, AcGeContext::gTol);
    const int count = intersector.numIntPoints();
    for (int i = 0; i < count; ++i)
    {
        double own = 0.0;
        double their = 0.0;
        intersector.getIntParams(i, own, their);
        sink(true, own, their);
    }
    return count > 0;
}

ClosestPointResult CQndElement::GetClosestPoint(const AcGePoint2d& query) const
{
    ClosestPointResult result(AcGePoint2d::kOrigin, boost::any());
    if (m_Type == kPoint)
    {
        if (m_Point != nullptr)
            result.first = *m_Point;
        return result;
    }
    if (m_Curve == nullptr)
        return result;
    if (m_Type != kNurbs)
    {
        result.first = m_Curve->closestPointTo(query, g_ElementalTol);
        return result;
    }
    if (m_Samples.empty() || m_SampleTree.empty())
        return result;

    // The nearest sample narrows the search to the chords on either side of it.
    std::vector<SampleValue> hits;
    m_SampleTree.query(bgi::nearest(BoostPoint(query.x, query.y), 1), std::back_inserter(hits));
    if (hits.empty())
        return result;
    const SampleValue& nearest = hits.front();
    const SampleDeque::iterator sample = nearest.second;
    const double s = sample->first;
    const bool hasLower = sample != m_Samples.begin();
    const bool hasUpper = std::next(sample) != m_Samples.end();
    const double lowerParam = hasLower ? std::prev(sample)->first : s;
    const double upperParam = hasUpper ? std::next(sample)->first : s;
    if (lowerParam == upperParam)
        ShowWarning(L"Critical Param Error!");

    const double atSample = SquaredDistance(ToPoint(nearest.first), query);
    const double below = SquaredDistance(m_Curve->evalPoint(s - m_ParamTol), query);
    const double above = SquaredDistance(m_Curve->evalPoint(s + m_ParamTol), query);
    bool bracketed = false;
    double l = s;
    double u = s;
    if (hasLower && hasUpper)
    {
        if (above > below)
        {
            if (below <= atSample)
            {
                bracketed = true;
                l = lowerParam;
                u = s;
            }
        }
        else if (above <= atSample)
        {
            bracketed = true;
            l = s;
            u = upperParam;
        }
    }
    else if (hasLower)
    {
        if (below <= atSample)
        {
            bracketed = true;
            l = lowerParam;
            u = s;
        }
    }
    else if (hasUpper)
    {
        if (above <= atSample)
        {
            bracketed = true;
            l = s;
            u = upperParam;
        }
    }

    double t = s;
    if (bracketed)
    {
        const double halfPi = std::acos(-1.0) * 0.5;
        for (int round = 0; round < kMaxBisections; ++round)
        {
            const double m = (l + u) * 0.5;
            const AcGePoint2d pm = m_Curve->evalPoint(m);
            const AcGeVector2d ahead = m_Curve->evalPoint(u) - pm;
            const AcGeVector2d toQuery = query - pm;
            if (ahead.angleTo(toQuery) < halfPi)
                l = m;
            else
                u = m;
            if (m_Curve->evalPoint(u).distanceTo(m_Curve->evalPoint(l)) <=
                CFuzzData::m_ElementalFuzz)
                break;
        }
        t = (l + u) * 0.5;
    }
    result.first = m_Curve->evalPoint(t);
    result.second = t;
    return result;
}

int CQndElement::GetExtremePoints(std::list<AcGePoint3d>& out) const
{
    out.clear();
    if (m_Type == kArc || m_Type == kCircle)
    {
        if (m_Curve == nullptr)
            return kResultOk;
        const AcGeCircArc2d* arc = static_cast<const AcGeCircArc2d*>(m_Curve);
        const AcGePoint2d c = arc->center();
        const double r = arc->radius();
        out.push_back(AcGePoint3d(c.x - r, c.y, 1.0));
        out.push_back(AcGePoint3d(c.x + r, c.y, 1.0));
        return kResultOk;
    }
    if (!IsClosed())
        return kResultOk;
    if (m_Samples.empty())
    {
        ShowWarning(L"\nError 22-11-09");
        return kResultOk;
    }
    for (const ElementSample& sample : m_Samples)
    {
        const SampleTree::const_iterator* value =
            boost::any_cast<SampleTree::const_iterator>(&sample.second);
        if (value == nullptr)
            continue;
        const BoostPoint& p = (**value).first;
        out.push_back(AcGePoint3d(p.get<0>(), p.get<1>(), 0.0));
    }
    return kResultOk;
}

int CQndElement::GetSamplePoints(std::deque<AcGePoint2d>& out) const
{
    if (m_Samples.empty())
        return kResultOk;
    out.clear();
    for (const ElementSample& sample : m_Samples)
    {
        const SampleTree::const_iterator* value =
            boost::any_cast<SampleTree::const_iterator>(&sample.second);
        if (value != nullptr)
            out.push_back(ToPoint((**value).first));
    }
    return kResultOk;
}
