#include "engine/chain_discretization.h"

#include "geometry/fuzz_data.h"
#include "services/cancel_poll.h"
#include "services/format_double.h"
#include "services/message_box.h"
#include "services/result_codes.h"
#include "win.h"

#include <cwchar>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace
{
// Consecutive keys differ by exactly 1 until the optimisation removed steps.
const float kStepKeyGap = 1.0f;

class PointSink
{
public:
    explicit PointSink(PointMap& points) : m_Points(points), m_Next(0) {}
    void Add(const AcGePoint3d& p) { m_Points[m_Next++] = AcGePoint3d(p.x, p.y, 0.0); }
    void Add(const AcGePoint2d& p) { m_Points[m_Next++] = AcGePoint3d(p.x, p.y, 0.0); }

private:
    PointMap& m_Points;
    int m_Next;
};

// The same points appended to a vector: no tree node per point.
class PointRowSink
{
public:
    explicit PointRowSink(std::vector<AcGePoint3d>& points) : m_Points(points) {}
    void Add(const AcGePoint3d& p) { m_Points.push_back(AcGePoint3d(p.x, p.y, 0.0)); }
    void Add(const AcGePoint2d& p) { m_Points.push_back(AcGePoint3d(p.x, p.y, 0.0)); }

private:
    std::vector<AcGePoint3d>& m_Points;
};

AcGePoint3d DeparturePoint(const CQndBoundaryNode& step)
{
    return step.GetPoint(static_cast<short>(1 - step.m_NeighbourEnd));
}

AcGePoint3d ArrivalPoint(const CQndBoundaryNode& step)
{
    return step.GetPoint(step.m_NeighbourEnd);
}

double Distance(const AcGePoint3d& a, const AcGePoint2d& b)
{
    return AcGePoint2d(a.x, a.y).distanceTo(b);
}

// Points of an arc step from its departure point up to, not including, its
// arrival point. A step followed by merged-away steps is divided over the
// whole merged span.
// The last step spans up to the first one's departure when a merge over the
// end of the chain absorbed the steps before that.
template <class Sink>
void AddArcPoints(LoopChain::right_const_iterator step, LoopChain::right_const_iterator following,
                  bool last, Sink& sink)
{
    const CQndBoundaryNode& s = step->second;
    AcGePoint3d departure = DeparturePoint(s);
    std::unique_ptr<CQndElement> span;
    const CQndElement* arc = *s.m_Element;
    const AcGePoint3d arrival = ArrivalPoint(s);
    const bool spanning = last ? Distance(DeparturePoint(following->second),
                                          AcGePoint2d(arrival.x, arrival.y)) > CFuzzData::m_SubFuzz
                               : following->first - step->first > kStepKeyGap;
    if (spanning && following != step)
    {
        std::vector<AcGePoint3d> through{departure, ArrivalPoint(s),
                                         DeparturePoint(following->second)};
        span.reset(new CQndElement(through));
        arc = span.get();
    }
    std::map<double, AcGePoint3d> division;
    arc->GetDivisionPoints(CFuzzData::m_DivPolygonLength, division);
    if (division.size() < 2)
        return;
    AcGePoint3d firstPoint = division.begin()->second;
    if (Distance(departure, AcGePoint2d(firstPoint.x, firstPoint.y)) < CFuzzData::m_SubFuzz)
    {
        for (auto it = division.begin(); it != std::prev(division.end()); ++it)
            sink.Add(it->second);
    }
    else
    {
        for (auto it = division.rbegin(); it != std::prev(division.rend()); ++it)
            sink.Add(it->second);
    }
}

// Points of a sampled curve step, in the direction of the walk.
template <class Sink> void AddSampledPoints(const CQndBoundaryNode& step, Sink& sink)
{
    const CQndElement* element = *step.m_Element;
    std::deque<AcGePoint2d> samples;
    element->GetSamplePoints(samples);
    if (samples.size() < 2)
    {
        OutputDebugStringW(FormatText(L"\nPointDeque Size: %d, Type: %d", int(samples.size()),
                                      int(element->m_Type))
                               .c_str());
        ShowWarning(L"Error 182-12");
        return;
    }
    if (Distance(DeparturePoint(step), samples.front()) < CFuzzData::m_SubFuzz)
    {
        for (auto it = samples.begin(); it != std::prev(samples.end()); ++it)
            sink.Add(*it);
    }
    else if (Distance(ArrivalPoint(step), samples.front()) < CFuzzData::m_SubFuzz)
    {
        for (auto it = samples.rbegin(); it != std::prev(samples.rend()); ++it)
            sink.Add(*it);
    }
    else
        ShowWarning(L"Error 182-11");
}

const AcGeCircArc2d* ArcCurve(const CQndElement* element)
{
    return static_cast<const AcGeCircArc2d*>(element->m_Curve);
}

// Whether next merely continues cur: a line in the same direction, or an arc
// on the same circle.
bool Continues(const CQndBoundaryNode& cur, const CQndBoundaryNode& next, const AcGeTol& tol)
{
    const CQndElement* a = *cur.m_Element;
    const CQndElement* b = *next.m_Element;
    if (a->m_Type == kArc && b->m_Type == kArc)
        return ArcCurve(a)->center().distanceTo(ArcCurve(b)->center()) < CFuzzData::m_ElementalFuzz;
    if (a->m_Type == kLine && b->m_Type == kLine)
    {
        AcGeVector3d da = cur.GetDirection(static_cast<short>(1 - cur.m_NeighbourEnd));
        AcGeVector3d db = next.GetDirection(static_cast<short>(1 - next.m_NeighbourEnd));
        return da.isCodirectionalTo(db, tol);
    }
    return false;
}

double DistanceToChord(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b)
{
    const AcGeVector2d chord = b - a;
    const double length2 = chord.lengthSqrd();
    double t = length2 > 0.0 ? (p - a).dotProduct(chord) / length2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return p.distanceTo(a + chord * t);
}

// Whether merging next into cur keeps the outline on the drawn lines: the
// output then runs straight from cur's departure to the departure of after
// (the step that follows next), and every vertex it drops must lie within
// m_SubFuzz of that chord. Arcs on one circle stay on it whatever is merged.
// absorbed holds, per step, the vertices it has absorbed so far.
// The test of StaysOnChord on the points: the chord from a to b, the joint
// between cur and next, and what the two have absorbed.
bool DroppedPointsStayOnChord(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& joint,
                              const std::vector<std::vector<AcGePoint2d>>& absorbed, size_t cur,
                              size_t next)
{
    const double limit = CFuzzData::m_SubFuzz;
    if (DistanceToChord(joint, a, b) > limit)
        return false;
    for (size_t step : {cur, next})
        for (const AcGePoint2d& p : absorbed[step])
            if (DistanceToChord(p, a, b) > limit)
                return false;
    return true;
}

bool StaysOnChord(const LoopChain::Relations& steps, size_t cur, size_t next, size_t after,
                  const std::vector<std::vector<AcGePoint2d>>& absorbed)
{
    if ((*steps[cur].second.m_Element)->m_Type != kLine)
        return true;
    const AcGePoint3d from = DeparturePoint(steps[cur].second);
    const AcGePoint3d to =
        after == cur ? ArrivalPoint(steps[next].second) : DeparturePoint(steps[after].second);
    const AcGePoint3d joint = DeparturePoint(steps[next].second);
    return DroppedPointsStayOnChord(AcGePoint2d(from.x, from.y), AcGePoint2d(to.x, to.y),
                                    AcGePoint2d(joint.x, joint.y), absorbed, cur, next);
}

// Every step's points from its departure point up to its arrival point.
template <class Sink> void AddChainPoints(const LoopChain& chain, Sink& sink)
{
    for (LoopChain::right_const_iterator step = chain.right.begin(); step != chain.right.end();
         ++step)
    {
        LoopChain::right_const_iterator following = std::next(step);
        bool last = following == chain.right.end();
        if (last)
            following = chain.right.begin();
        const CQndBoundaryNode& s = step->second;
        switch ((*s.m_Element)->m_Type)
        {
        case kLine:
            sink.Add(DeparturePoint(s));
            break;
        case kArc:
            AddArcPoints(step, following, last, sink);
            break;
        case kCircle:
        case kPoint:
            break;
        default:
            AddSampledPoints(s, sink);
            break;
        }
    }
}
} // namespace

int DiscretizeChain(const LoopChain& chain, PointMap& points)
{
    PointSink sink(points);
    if (chain.empty())
        return kResultOk;
    if (chain.size() == 1)
    {
        const CQndElement* element = *chain.right.begin()->second.m_Element;
        if (element->m_Type == kArc)
            GetCircleDivisionPoints(*element, points);
        return kResultOk;
    }
    AddChainPoints(chain, sink);
    return kResultOk;
}

int DiscretizeChain(const LoopChain& chain, std::vector<AcGePoint3d>& points)
{
    if (chain.size() == 1)
    {
        PointMap circle;
        DiscretizeChain(chain, circle);
        for (PointMap::const_iterator it = circle.begin(); it != circle.end(); ++it)
            points.push_back(it->second);
        return kResultOk;
    }
    PointRowSink sink(points);
    AddChainPoints(chain, sink);
    return kResultOk;
}

namespace
{
// The working arrays of one merge, kept by each thread for the next one: a
// thread makes many loops one after another.
struct MergeScratch
{
    // Steps beyond which the arrays are given back after a merge.
    static const size_t kMostKept = 4096;

    std::vector<size_t> m_Following;
    std::vector<size_t> m_Preceding;
    std::vector<char> m_Removed;
    std::vector<std::vector<AcGePoint2d>> m_Absorbed;
    // Per step: whether it is a line, and then its departure and arrival
    // points, read from the element once rather than at every comparison.
    std::vector<char> m_Line;
    std::vector<AcGePoint2d> m_Departure;
    std::vector<AcGePoint2d> m_Arrival;
    // Per line step: its direction as a unit vector (made as the direction
    // test makes it), and whether that came out of zero length. A step's
    // departure and arrival never change while it absorbs others, so each
    // is made once instead of at every test of the step.
    std::vector<AcGeVector3d> m_Unit;
    std::vector<char> m_NoUnit;

    void Prepare(const LoopChain::Relations& steps, const AcGeTol& tol)
    {
        const size_t n = steps.size();
        m_Line.resize(n);
        m_Departure.resize(n);
        m_Arrival.resize(n);
        m_Unit.resize(n);
        m_NoUnit.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            const CQndBoundaryNode& step = steps[i].second;
            const CQndElement* element = *step.m_Element;
            m_Line[i] =
                element->m_Type == kLine && (step.m_NeighbourEnd == 0 || step.m_NeighbourEnd == 1)
                    ? 1
                    : 0;
            if (!m_Line[i])
                continue;
            const AcGePoint2d start = element->GetStartPoint();
            const AcGePoint2d end = element->GetEndPoint();
            const bool forward = step.m_NeighbourEnd == 1;
            m_Departure[i] = forward ? start : end;
            m_Arrival[i] = forward ? end : start;
            const AcGeVector3d direction(m_Arrival[i].x - m_Departure[i].x,
                                         m_Arrival[i].y - m_Departure[i].y, 0.0);
            m_Unit[i] = direction.normal(tol);
            m_NoUnit[i] = m_Unit[i].isZeroLength(tol) ? 1 : 0;
        }
        m_Following.resize(n);
        m_Preceding.resize(n);
        m_Removed.assign(n, 0);
        if (m_Absorbed.size() < n)
            m_Absorbed.resize(n);
        for (size_t i = 0; i < n; ++i)
            m_Absorbed[i].clear();
    }
    void Done(size_t n)
    {
        if (n <= kMostKept)
            return;
        std::vector<size_t>().swap(m_Following);
        std::vector<size_t>().swap(m_Preceding);
        std::vector<char>().swap(m_Removed);
        std::vector<std::vector<AcGePoint2d>>().swap(m_Absorbed);
        std::vector<char>().swap(m_Line);
        std::vector<AcGePoint2d>().swap(m_Departure);
        std::vector<AcGePoint2d>().swap(m_Arrival);
        std::vector<AcGeVector3d>().swap(m_Unit);
        std::vector<char>().swap(m_NoUnit);
    }

    AcGePoint2d Departure(const LoopChain::Relations& steps, size_t i) const
    {
        if (m_Line[i])
            return m_Departure[i];
        const AcGePoint3d p = DeparturePoint(steps[i].second);
        return AcGePoint2d(p.x, p.y);
    }

    // Continues, for two line steps from their unit directions made once:
    // the codirection test on the same unit vectors.
    bool LinesContinue(size_t cur, size_t next, const AcGeTol& tol) const
    {
        if (m_NoUnit[cur] || m_NoUnit[next])
            return false;
        return (m_Unit[cur] - m_Unit[next]).length() <= tol.equalVector();
    }

    // StaysOnChord, for two line steps from the points read once.
    bool LinesStayOnChord(const LoopChain::Relations& steps, size_t cur, size_t next,
                          size_t after) const
    {
        const AcGePoint2d b = after == cur ? m_Arrival[next] : Departure(steps, after);
        return DroppedPointsStayOnChord(m_Departure[cur], b, m_Departure[next], m_Absorbed, cur,
                                        next);
    }

    // Whether next may be merged into cur.
    bool Merges(const LoopChain::Relations& steps, size_t cur, size_t next, size_t after,
                const AcGeTol& tol) const
    {
        if (m_Line[cur] && m_Line[next])
            return LinesContinue(cur, next, tol) && LinesStayOnChord(steps, cur, next, after);
        return Continues(steps[cur].second, steps[next].second, tol) &&
               StaysOnChord(steps, cur, next, after, m_Absorbed);
    }
};

MergeScratch& ThreadMergeScratch()
{
    thread_local MergeScratch scratch;
    return scratch;
}
} // namespace

int MergeCollinearElements(LoopChain& chain, MergedElementList& merged)
{
    if (chain.size() <= 1)
        return kResultOk;
    AcGeTol tol;
    tol.setEqualPoint(CFuzzData::m_CodirectionalFuzz);
    tol.setEqualVector(CFuzzData::m_CodirectionalFuzz);
    const LoopChain::Relations& steps = chain.Steps();
    const size_t n = steps.size();
    MergeScratch& scratch = ThreadMergeScratch();
    scratch.Prepare(steps, tol);
    // The steps still in the chain as a list in key order (n: none), removed
    // steps unlinked; the chain drops them in one pass at the end.
    std::vector<size_t>& following = scratch.m_Following;
    std::vector<size_t>& preceding = scratch.m_Preceding;
    for (size_t i = 0; i < n; ++i)
    {
        following[i] = i + 1;
        preceding[i] = i == 0 ? n : i - 1;
    }
    size_t head = 0;
    std::vector<char>& removed = scratch.m_Removed;
    const auto cyclicNext = [&](size_t i) { return following[i] == n ? head : following[i]; };
    // The vertices a kept line step has absorbed so far: a merge must keep
    // every one of them within m_SubFuzz of the new chord.
    std::vector<std::vector<AcGePoint2d>>& absorbed = scratch.m_Absorbed;
    try
    {
        size_t cur = head;
        size_t next = cyclicNext(cur);
        while (cur != n)
        {
            if (scratch.Merges(steps, cur, next, cyclicNext(next), tol))
            {
                std::vector<AcGePoint2d>& into = absorbed[cur];
                into.push_back(scratch.Departure(steps, next));
                into.insert(into.end(), absorbed[next].begin(), absorbed[next].end());
                absorbed[next].clear();
                merged.push_back(steps[next].second.m_Element);
                const size_t after = following[next];
                if (preceding[next] == n)
                    head = after;
                else
                    following[preceding[next]] = after;
                if (after != n)
                    preceding[after] = preceding[next];
                removed[next] = 1;
                next = after == n ? head : after;
                if (next == cur)
                    break;
            }
            else
            {
                cur = following[cur];
                next = cyclicNext(next);
            }
            CancelPoll();
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            scratch.Done(n);
            chain.clear();
            throw;
        }
    }
    chain.RemoveSteps([&removed](size_t i) { return removed[i] != 0; });
    scratch.Done(n);
    return kResultOk;
}
