// Splitting of elements at curve parameters, at the extreme point of arcs and
// open splines, and the points that stand for elements too small to keep.
// Splitting never changes the element that is split: pieces are new elements
// appended to the caller's list, sharing nothing with their origin.
#include "geometry/element_split.h"

#include "geometry/fuzz_data.h"
#include "services/message_box.h"
#include "services/result_codes.h"
#include "win.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace
{

const double kIntervalTol = 1e-12;
const double kPiValue = 3.14159265358979323846;

// Room for the bounds and the split parameters of almost every element
// without a heap allocation.
const size_t kInlineParams = 32;

// A row of parameters on the stack while it is short.
class ParamRow
{
public:
    explicit ParamRow(size_t capacity)
    {
        if (capacity > kInlineParams)
        {
            m_Spill.resize(capacity);
            m_Data = m_Spill.data();
        }
    }
    ParamRow(const ParamRow&) = delete;
    ParamRow& operator=(const ParamRow&) = delete;

    double* Data() { return m_Data; }

private:
    double m_Inline[kInlineParams];
    std::vector<double> m_Spill;
    double* m_Data = m_Inline;
};

// Sorts ascending and keeps equal values in their order, as the stable sort
// of a list does. Short rows met here are nearly sorted already (the bounds
// at either end of ascending parameters), so an insertion sort is linear.
void StableSortRow(double* values, size_t count)
{
    if (count > kInlineParams)
    {
        std::stable_sort(values, values + count);
        return;
    }
    for (size_t i = 1; i < count; ++i)
    {
        const double value = values[i];
        size_t j = i;
        while (j > 0 && value < values[j - 1])
        {
            values[j] = values[j - 1];
            --j;
        }
        values[j] = value;
    }
}

// The thinning of SortAndThinParams fed one sorted value at a time: each
// neighbour pair that stays goes to the sink as soon as both its ends are
// final. Only the entry kept last can still give way (to the last entry), so
// a pair is handed on when the entry after it is kept.
template <class Sink> class ParamThinner
{
public:
    ParamThinner(double tol, Sink sink) : m_Tol(tol), m_Sink(sink) {}

    void Add(double value, bool last)
    {
        if (m_Count == 0)
        {
            m_Back = value;
            m_Count = 1;
        }
        else if (value - m_Back < m_Tol)
        {
            if (!last)
                return;
            // The last entry is a bound the caller relies on; the one before
            // it gives way, unless that is the first bound too.
            if (m_Count > 1)
                m_Back = value;
            else
                Keep(value);
        }
        else
            Keep(value);
        if (last && m_Count > 1)
            m_Sink(m_Front, m_Back);
    }

private:
    void Keep(double value)
    {
        if (m_Count > 1)
            m_Sink(m_Front, m_Back);
        m_Front = m_Back;
        m_Back = value;
        ++m_Count;
    }

    double m_Tol;
    Sink m_Sink;
    size_t m_Count = 0;
    double m_Front = 0.0;
    double m_Back = 0.0;
};

template <class Sink> ParamThinner<Sink> MakeParamThinner(double tol, Sink sink)
{
    return ParamThinner<Sink>(tol, sink);
}

// True when params ascend (equal neighbours allowed) and lie within
// [lower, upper], none of them, nor a bound, being NaN.
template <class Params> bool IsAscendingWithin(const Params& params, double lower, double upper)
{
    double previous = lower;
    for (double param : params)
    {
        if (!(previous <= param))
            return false;
        previous = param;
    }
    return previous <= upper;
}

bool HasNaN(const double* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (std::isnan(values[i]))
            return true;
    return false;
}

} // namespace

int SortAndThinParams(std::list<double>& params, double tol)
{
    if (params.empty())
        return kResultNone;
    params.sort();
    std::list<double>::iterator kept = params.begin();
    std::list<double>::iterator current = std::next(kept);
    while (current != params.end())
    {
        if (*current - *kept < tol)
        {
            if (std::next(current) != params.end())
                current = params.erase(current);
            else
            {
                // The last entry is a bound the caller relies on; the one
                // before it gives way, unless that is the first bound too.
                if (kept != params.begin())
                    params.erase(kept);
                break;
            }
        }
        else
        {
            kept = current;
            ++current;
        }
    }
    return kResultOk;
}

int CQndElement::SplitAtParams(std::list<double>& params, ElementList& out)
{
    if (m_Curve == nullptr || params.empty() || (IsClosed() && params.size() < 2))
        return kResultNone;
    if (SplitLineAt(params, out) == kResultOk)
    {
        params.clear();
        return kResultOk;
    }
    const AcGeInterval interval = GetInterval();
    const double lower = interval.lowerBound();
    const double upper = interval.upperBound();

    switch (m_Type)
    {
    case kLine:
    {
        params.push_front(lower);
        params.push_back(upper);
        SortAndThinParams(params, m_ParamTol);
        for (std::list<double>::const_iterator a = params.begin(); std::next(a) != params.end();
             ++a)
        {
            const std::vector<AcGePoint2d> ends{GetPointAtParam(*a),
                                                GetPointAtParam(*std::next(a))};
            out.push_back(new CQndElement(ends));
        }
        params.clear();
        return kResultOk;
    }
    case kCircle:
    {
        SortAndThinParams(params, m_ParamTol);
        const double radius = static_cast<const AcGeCircArc2d*>(m_Curve)->radius();
        const double period = upper - lower;
        // Parameters a whole turn apart name the same point (a crossing at
        // the seam is reported at both ends of the interval): a circle cut
        // at one point only stays whole instead of becoming a point-sized
        // piece and a degenerate arc.
        if (params.size() >= 2 && params.back() - params.front() >= period - m_ParamTol)
            params.pop_back();
        if (params.size() < 2)
        {
            params.clear();
            return kResultNone;
        }
        for (std::list<double>::const_iterator c = params.begin(); c != params.end(); ++c)
        {
            std::list<double>::const_iterator n = std::next(c);
            if (n == params.end())
                n = params.begin();
            const AcGePoint2d a = GetPointAtParam(*c);
            const AcGePoint2d b = GetPointAtParam(*n);
            const double chord = a.distanceTo(b);
            double mid = 0.0;
            double span = 0.0;
            if (*n > *c)
            {
                mid = (*c + *n) * 0.5;
                span = *n - *c;
            }
            else
            {
                mid = ((*c - lower) + (upper - *n)) * 0.5 + *n;
                if (mid > upper)
                    mid -= period;
                span = period - (*c - *n);
            }
            // The chord alone cannot tell a small piece from one that runs
            // most of the way round: a piece of more than half the circle has
            // the long sagitta, so it never degrades into its short chord.
            const double halfChordSq = std::max(radius * radius - chord * chord * 0.25, 0.0);
            const bool major = period > 0.0 && span > period * 0.5;
            const double sagitta =
                major ? radius + std::sqrt(halfChordSq) : radius - std::sqrt(halfChordSq);
            if (sagitta <= CFuzzData::m_ElementalFuzz)
                out.push_back(new CQndElement(std::vector<AcGePoint2d>{a, b}));
            else
                out.push_back(
                    new CQndElement(std::vector<AcGePoint2d>{a, GetPointAtParam(mid), b}));
        }
        params.clear();
        return kResultOk;
    }
    case kArc:
    case kNurbs:
    case kEllipse:
    {
        params.push_front(lower);
        params.push_back(upper);
        SortAndThinParams(params, m_ParamTol);
        params.pop_front();
        if (!params.empty())
            params.pop_back();
        int result = kResultNone;
        if (IsLinked())
            result = m_Source.m_Reader->Split(m_Source.m_Curve, params, out);
        else
        {
            std::deque<AcGeCurve2d*> pieces;
            if (SplitCurve2dAtParams(m_Curve, params, pieces) == kResultOk)
            {
                for (AcGeCurve2d* piece : pieces)
                    out.push_back(new CQndElement(piece, m_Type));
                result = kResultOk;
            }
        }
        params.clear();
        return result;
    }
    default:
        params.clear();
        return kResultNone;
    }
}

// A line segment holding an AcGeLineSeg2d, unlinked, is cut along its
// parameters with the bounds added, sorted and thinned as SplitAtParams does,
// without list nodes; the point between two pieces is evaluated once.
// Returns 700 without doing anything for any other element, or when a
// parameter is not a number (the list path decides those).
template <class Params> int CQndElement::SplitLineAt(const Params& params, ElementList& out)
{
    const AcGeLineSeg2d* line = LineSegment();
    if (line == nullptr || IsLinked())
        return kResultNone;
    const double lower = line->lowerParam();
    const double upper = line->upperParam();
    // The pairs come in a chain, each starting where the one before ended.
    AcGePoint2d from;
    bool started = false;
    auto thinner = MakeParamThinner(m_ParamTol,
                                    [&](double a, double b)
                                    {
                                        if (!started)
                                            from = line->evalPoint(a);
                                        started = true;
                                        const AcGePoint2d to = line->evalPoint(b);
                                        out.push_back(new CQndElement(from, to));
                                        from = to;
                                    });
    if (IsAscendingWithin(params, lower, upper))
    {
        // Already in the order the sort would give: lower before entries
        // equal to it, upper after them.
        thinner.Add(lower, false);
        for (double param : params)
            thinner.Add(param, false);
        thinner.Add(upper, true);
        return kResultOk;
    }
    const size_t count = params.size() + 2;
    ParamRow row(count);
    double* values = row.Data();
    values[0] = lower;
    std::copy(params.begin(), params.end(), values + 1);
    values[count - 1] = upper;
    if (HasNaN(values, count))
        return kResultNone;
    StableSortRow(values, count);
    for (size_t i = 0; i < count; ++i)
        thinner.Add(values[i], i + 1 == count);
    return kResultOk;
}

int CQndElement::SplitAtSplitParams(ElementList& out)
{
    if (m_Curve == nullptr || m_SplitParams.empty())
        return kResultNone;
    if (SplitLineAt(m_SplitParams, out) == kResultOk)
    {
        m_SplitParams.clear();
        return kResultOk;
    }
    std::list<double> params(m_SplitParams.begin(), m_SplitParams.end());
    const int result = SplitAtParams(params, out);
    m_SplitParams.clear();
    return result;
}

bool CQndElement::SplitAtExtremePoint(ElementList& out)
{
    if (m_Curve == nullptr)
        return false;
    if (m_Type == kArc)
    {
        const AcGeCircArc2d* arc = static_cast<const AcGeCircArc2d*>(m_Curve);
        const AcGePoint2d centre = arc->center();
        const AcGePoint2d leftmost(centre.x - arc->radius(), centre.y);
        if (!m_Curve->isOn(leftmost, g_ElementalTol))
            return false;
        const double param = m_Curve->paramOf(leftmost, g_ElementalTol);
        if (!IsParamInside(param))
            return false;
        std::list<double> params{param};
        return SplitAtParams(params, out) == kResultOk;
    }
    if (m_Type != kNurbs && m_Type != kEllipse)
        return false;
    if (IsClosed() || m_SampleTree.empty())
        return false;
    std::vector<SampleValue> hits;
    m_SampleTree.query(bgi::nearest(BoostPoint(m_BoxMin.x, m_BoxMax.y), 1),
                       std::back_inserter(hits));
    if (hits.empty())
        return false;
    std::list<double> params{hits.front().second->first};
    return SplitAtParams(params, out) == kResultOk;
}

int CQndElement::GetCollapsePoints(std::list<AcGePoint2d>& out) const
{
    out.clear();
    switch (m_Type)
    {
    case kArc:
    {
        if (m_Curve == nullptr)
            break;
        const double radius = static_cast<const AcGeCircArc2d*>(m_Curve)->radius();
        const AcGePoint2d mid = GetMidPoint();
        if (m_Length <= CFuzzData::m_SubFuzz || radius <= CFuzzData::m_SubFuzz)
        {
            out.push_back(mid);
            break;
        }
        std::deque<AcGePoint2d> ends;
        GetEndPoints(ends);
        if (ends.size() == 2 && mid.distanceTo(ends.front()) <= CFuzzData::m_MainFuzz)
        {
            out.push_back(mid);
            out.push_back(ends.front());
            out.push_back(ends.back());
        }
        break;
    }
    case kCircle:
    {
        if (m_Curve == nullptr)
            break;
        const AcGeCircArc2d* circle = static_cast<const AcGeCircArc2d*>(m_Curve);
        const double radius = circle->radius();
        if (radius <= CFuzzData::m_ElementalFuzz)
            out.push_back(circle->center());
        else if (radius * std::sqrt(2.0) <= CFuzzData::m_MainFuzz)
        {
            GetEqualStepPoints(4, out);
            if (!out.empty())
                out.pop_back();
        }
        break;
    }
    case kPoint:
        if (m_Point != nullptr)
            out.push_back(*m_Point);
        break;
    default:
    {
        const double length = m_Length;
        if (length <= CFuzzData::m_ElementalFuzz)
            out.push_back(GetMidPoint());
        else if (IsClosed() ? 0.2 * length <= CFuzzData::m_MainFuzz
                            : length <= CFuzzData::m_MainFuzz)
            GetEvenDivisionPoints(CFuzzData::m_MainFuzz * 0.5, out);
        break;
    }
    }
    return kResultOk;
}

int SplitCurve2dAtParams(const AcGeCurve2d* curve, std::list<double>& params,
                         std::deque<AcGeCurve2d*>& pieces)
{
    if (params.empty() || curve == nullptr)
        return kResultNone;
    AcGeInterval interval(kIntervalTol);
    curve->getInterval(interval);
    if (params.front() == interval.lowerBound())
        params.pop_front();
    if (!params.empty() && params.back() == interval.upperBound())
        params.pop_back();
    if (params.empty())
        return kResultNone;

    // current is the remaining piece; last is the second curve of the latest
    // split call. Curves made here that end up in no piece are deleted.
    const AcGeCurve2d* current = curve;
    AcGeCurve2d* last = nullptr;
    std::deque<AcGeCurve2d*> made;
    std::set<const AcGeCurve2d*> spare;
    for (double param : params)
    {
        AcGeInterval range(kIntervalTol);
        current->getInterval(range);
        if (!range.contains(param))
            continue;
        AcGeCurve2d* first = nullptr;
        AcGeCurve2d* second = nullptr;
        current->getSplitCurves(param, first, second);
        if (last != nullptr && last != current)
            spare.insert(last);
        last = second;
        if (first == nullptr)
            continue;
        made.push_back(first);
        if (second != nullptr)
        {
            if (current != curve)
                spare.insert(current);
            current = second;
        }
        else
            ShowWarning(L"Error 33-458");
    }
    if (last != nullptr)
        made.push_back(last);
    if (current != curve && current != last)
        spare.insert(current);
    for (const AcGeCurve2d* unused : spare)
        delete unused;
    if (made.empty())
        return kResultNone;
    pieces.insert(pieces.end(), made.begin(), made.end());
    return kResultOk;
}
