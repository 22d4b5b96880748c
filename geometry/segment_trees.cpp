// Segment trees of the intersection stage and hull processing, and the chord
// segments of sampled elements.
#include "geometry/segment_trees.h"

#include "geometry/fuzz_data.h"
#include "geometry/parallel.h"
#include "services/result_codes.h"
#include "win.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{

// An arc of absurd length against a tiny custom tolerance must not exhaust
// memory; past this many chords the trees only lose some precision.
const double kMaxChordCount = 1e6;

AcGePoint2d ToPoint(const BoostPoint& p)
{
    return AcGePoint2d(p.get<0>(), p.get<1>());
}

BoostSegment MakeSegment(const AcGePoint2d& a, const AcGePoint2d& b)
{
    return BoostSegment(BoostPoint(a.x, a.y), BoostPoint(b.x, b.y));
}

// Appends the chord (a, b) and its copy shifted past the curve's middle.
void AppendChordPair(const AcGeCurve2d& curve, const AcGePoint2d& a, double paramA,
                     const AcGePoint2d& b, double paramB, std::deque<BoostSegment>& out)
{
    out.push_back(MakeSegment(a, b));
    const AcGePoint2d mid = curve.evalPoint(0.5 * (paramA + paramB));
    const AcGeLineSeg2d chord(a, b);
    const AcGePoint2d onChord = chord.closestPointTo(mid, AcGeContext::gTol);
    const AcGeVector2d shift = (mid - onChord) * kChordOffsetFactor;
    out.push_back(MakeSegment(a + shift, b + shift));
}

int ChordCount(double length, int least)
{
    const double step = CFuzzData::m_DivCurveLength;
    double count = least;
    if (step > 0.0 && std::isfinite(length / step))
        count = std::max(count, std::ceil(length / step));
    return static_cast<int>(std::min(count, kMaxChordCount));
}

} // namespace

// The chords of an arc or circle, taken on a copy whose radius is enlarged by
// half the chords' sagitta so that each chord crosses the curve.
void AppendCircularSegments(const CQndElement& element, std::deque<BoostSegment>& out)
{
    const bool circle = element.m_Type == kCircle;
    const double length = element.m_Length;
    const int count = ChordCount(length, circle ? kCircleChordMinCount : kArcChordMinCount);
    const double step = length / count;
    const double radius = static_cast<const AcGeCircArc2d*>(element.m_Curve)->radius();
    const double sagitta = radius - std::sqrt(std::max(radius * radius - 0.25 * step * step, 0.0));

    CQndElement copy(element);
    static_cast<AcGeCircArc2d*>(copy.m_Curve)->setRadius(radius + 0.5 * sagitta);
    std::map<double, AcGePoint3d> division;
    copy.GetDivisionPoints(copy.m_Length / count, division);
    std::vector<AcGePoint2d> points;
    points.reserve(division.size() + 1);
    for (const auto& entry : division)
        points.push_back(AcGePoint2d(entry.second.x, entry.second.y));
    if (points.empty())
        return;
    if (circle)
        points.push_back(points.front());
    else
    {
        std::deque<AcGePoint2d> ends;
        element.GetEndPoints(ends);
        if (ends.size() == 2)
        {
            points.front() = ends.front();
            points.back() = ends.back();
        }
    }
    for (size_t i = 1; i < points.size(); ++i)
        out.push_back(MakeSegment(points[i - 1], points[i]));
}

double ElementBoxArea(const CQndElement& element)
{
    const double area =
        (element.m_BoxMax.y - element.m_BoxMin.y) * (element.m_BoxMax.x - element.m_BoxMin.x);
    if (area < 0.0)
    {
        OutputDebugStringA("\nArea Error");
        return -area;
    }
    return area;
}

bool ElementBoxAreaLess(const CQndElement* a, const CQndElement* b)
{
    return ElementBoxArea(*a) < ElementBoxArea(*b);
}

int CQndElement::GetChordSegments(std::deque<BoostSegment>& out) const
{
    if (m_Curve == nullptr)
        return kResultOk;
    if (m_Type == kNurbs)
    {
        PayloadPointList points;
        for (const ElementSample& sample : m_Samples)
            points.push_back(
                std::make_pair(m_Curve->evalPoint(sample.first), boost::any(sample.first)));
        RemoveCollinearPoints(points);
        for (PayloadPointList::const_iterator b = points.begin(); b != points.end(); ++b)
        {
            if (b == points.begin())
                continue;
            PayloadPointList::const_iterator a = std::prev(b);
            AppendChordPair(*m_Curve, a->first, boost::any_cast<double>(a->second), b->first,
                            boost::any_cast<double>(b->second), out);
        }
        return kResultOk;
    }
    for (size_t i = 1; i < m_Samples.size(); ++i)
    {
        const ElementSample& before = m_Samples[i - 1];
        const ElementSample& after = m_Samples[i];
        const SampleTree::const_iterator* valueA =
            boost::any_cast<SampleTree::const_iterator>(&before.second);
        const SampleTree::const_iterator* valueB =
            boost::any_cast<SampleTree::const_iterator>(&after.second);
        if (before.second.empty())
            OutputDebugStringA("\nEmpty!");
        if (valueA == nullptr || valueB == nullptr)
            continue;
        AppendChordPair(*m_Curve, ToPoint((**valueA).first), before.first,
                        ToPoint((**valueB).first), after.first, out);
    }
    return kResultOk;
}

void CQndElement::SetBoxFromSegments(const std::deque<BoostSegment>& segments)
{
    m_BoxMin.set(DBL_MAX, DBL_MAX);
    m_BoxMax.set(-DBL_MAX, -DBL_MAX);
    for (const BoostSegment& segment : segments)
    {
        const BoostPoint ends[2] = {segment.first, segment.second};
        for (const BoostPoint& p : ends)
        {
            m_BoxMin.x = std::min(m_BoxMin.x, p.get<0>());
            m_BoxMin.y = std::min(m_BoxMin.y, p.get<1>());
            m_BoxMax.x = std::max(m_BoxMax.x, p.get<0>());
            m_BoxMax.y = std::max(m_BoxMax.y, p.get<1>());
        }
    }
}

AreaKeyedElements SortByBoxArea(ElementList& elements)
{
    AreaKeyedElements keyed;
    keyed.reserve(elements.size());
    for (ElementList::iterator it = elements.begin(); it != elements.end(); ++it)
        keyed.push_back(std::make_pair(ElementBoxArea(**it), it));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<double, ElementList::iterator>& a,
                        const std::pair<double, ElementList::iterator>& b)
                     { return a.first < b.first; });
    ElementList sorted;
    for (const auto& entry : keyed)
        sorted.splice(sorted.end(), elements, entry.second);
    elements.swap(sorted);
    return keyed;
}

int BuildSegmentTrees(ElementList& elements, MainTreeList& trees, ElementEntryDeque& entries)
{
    SegmentGroups groups;
    MakeSegmentGroups(elements, entries, groups);
    PackSegmentGroups(groups, trees);
    return kResultOk;
}

int MakeSegmentGroups(ElementList& elements, ElementEntryDeque& entries, SegmentGroups& groups)
{
    groups.m_Values.clear();
    groups.m_GroupStarts.clear();
    if (elements.empty())
    {
        OutputDebugStringA("\nError!");
        return kResultOk;
    }
    const AreaKeyedElements keyed = SortByBoxArea(elements);

    // Entries first: tree values keep iterators into the deque, and appending
    // to a deque would invalidate iterators taken before.
    const size_t firstEntry = entries.size();
    for (ElementList::iterator it = elements.begin(); it != elements.end(); ++it)
        entries.push_back(ElementEntry(it, boost::any()));

    // The segments of the lines are read on the workers; every other element
    // makes its segments on this thread, in the list's order (an arc's
    // working copy takes an id, and a spline's box grows to its segments).
    const size_t count = keyed.size();
    std::vector<BoostSegment> lineSegments(count);
    std::vector<char> lineKinds(count, 0);
    const char kOther = 0;
    const char kLineWithout = 1;
    const char kLineWith = 2;
    ParallelChunks(count, 4096,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t k = begin; k < end; ++k)
                       {
                           const CQndElement& element = **keyed[k].second;
                           if (element.m_Type != kLine)
                               continue;
                           AcGePoint2d ends[2];
                           int ended = 0;
                           element.GetEndPoints(ends, ended);
                           if (ended != 2)
                           {
                               lineKinds[k] = kLineWithout;
                               continue;
                           }
                           lineKinds[k] = kLineWith;
                           lineSegments[k] = MakeSegment(ends[0], ends[1]);
                       }
                   });

    std::vector<SegmentValue>& values = groups.m_Values;
    values.reserve(count);
    groups.m_GroupStarts.push_back(0);
    double limit = kSegmentGroupFactor * keyed.front().first;
    std::deque<BoostSegment> segments;
    ElementEntryDeque::iterator entry = entries.begin() + static_cast<std::ptrdiff_t>(firstEntry);
    for (size_t k = 0; k < count; ++k, ++entry)
    {
        const double area = keyed[k].first;
        if (area > limit)
        {
            groups.m_GroupStarts.push_back(values.size());
            limit = kSegmentGroupFactor * area;
        }
        if (lineKinds[k] == kLineWith)
        {
            values.push_back(SegmentValue(lineSegments[k], entry));
            continue;
        }
        if (lineKinds[k] != kOther)
            continue;
        CQndElement& element = **keyed[k].second;
        segments.clear();
        switch (element.m_Type)
        {
        case kArc:
        case kCircle:
            if (element.m_Curve != nullptr)
                AppendCircularSegments(element, segments);
            break;
        default:
            element.GetChordSegments(segments);
            element.SetBoxFromSegments(segments);
            break;
        }
        for (const BoostSegment& segment : segments)
            values.push_back(SegmentValue(segment, entry));
    }
    // The last group is kept only when it has values.
    if (values.size() > groups.m_GroupStarts.back())
        groups.m_GroupStarts.push_back(values.size());
    else
        OutputDebugStringA("\nError!");
    return kResultOk;
}

void PackSegmentGroups(const SegmentGroups& groups, MainTreeList& trees)
{
    const size_t count = groups.GroupCount();
    if (count == 0)
        return;
    std::vector<SegmentTree> packed(count);
    // The largest groups first, so that the workers end together.
    std::vector<size_t> bySize(count);
    for (size_t g = 0; g < count; ++g)
        bySize[g] = g;
    auto sizeOf = [&groups](size_t g)
    { return groups.m_GroupStarts[g + 1] - groups.m_GroupStarts[g]; };
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](size_t a, size_t b) { return sizeOf(a) > sizeOf(b); });
    ParallelChunks(count, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t k = begin; k < end; ++k)
                       {
                           const size_t g = bySize[k];
                           const auto first = groups.m_Values.begin() +
                                              static_cast<std::ptrdiff_t>(groups.m_GroupStarts[g]);
                           const auto last =
                               groups.m_Values.begin() +
                               static_cast<std::ptrdiff_t>(groups.m_GroupStarts[g + 1]);
                           SegmentTree(first, last).swap(packed[g]);
                       }
                   });
    for (SegmentTree& tree : packed)
    {
        trees.push_back(SegmentTree());
        trees.back().swap(tree);
    }
}
