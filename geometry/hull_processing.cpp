// Hull processing: hulls grouped by box area in R-trees, ring outlines cut by
// the elements that cross them, bridges between neighbouring hulls and the
// removal of bridges that repeat a shorter one.
#include "geometry/hull_processing.h"

#include "geometry/element_passes.h"
#include "geometry/fuzz_data.h"
#include "geometry/parallel.h"
#include "geometry/packed_order.h"
#include "geometry/point_grid.h"
#include "geometry/radix_sort.h"
#include "geometry/segment_trees.h"
#include "geometry/unmade_storage.h"
#include "services/cancel_poll.h"
#include "services/result_codes.h"
#include "win.h"

#include <boost/tuple/tuple.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace
{

// A row sized on one thread and filled in place on the engine's workers,
// whose pages they touch first.
template <class T> using FilledRow = std::vector<T, UnmadeItemsAllocator<T>>;

// A hull's box and the hull; g_HullMap keeps the hull in place while the
// trees live.
typedef std::pair<BoostBox, CQndConvexHull*> HullBoxValue;
typedef bgi::rtree<HullBoxValue, bgi::quadratic<16, 4>> HullBoxTree;
typedef std::list<HullBoxTree> HullTreeList;

// Payload of a bridge end: done, the bridge, and the direction towards the
// bridge's other end.
typedef boost::tuple<bool, ElementList::iterator, AcGeVector2d> BridgeEndPayload;
typedef GridPoint BridgeEnd;

// Directions by angle from the x axis; a full turn counts as 0.
struct DirectionAngleLess
{
    static double Key(const AcGeVector2d& v)
    {
        const double angle = v.angle();
        return angle == 8.0 * std::atan(1.0) ? 0.0 : angle;
    }
    bool operator()(const AcGeVector2d& a, const AcGeVector2d& b) const { return Key(a) < Key(b); }
};
typedef std::multimap<AcGeVector2d, ElementList::iterator, DirectionAngleLess> BridgeDirectionMap;

struct ElementLengthLess
{
    bool operator()(const ElementList::iterator& a, const ElementList::iterator& b) const
    {
        return (*a)->m_Length < (*b)->m_Length;
    }
};
typedef std::set<ElementList::iterator, CQndElement::ElementComparator2> MarkedBridgeSet;

typedef std::pair<BoostPoint, int> IndexedPoint;
typedef bgi::rtree<IndexedPoint, bgi::rstar<16, 4, 4, 32>> IndexedPointTree;

CQndConvexHull* HullOf(const HullBoxValue& value)
{
    return value.second;
}

AcGePoint2d ToAcGe(const BoostPoint& point)
{
    return AcGePoint2d(bg::get<0>(point), bg::get<1>(point));
}

BoostBox HullBox(const CQndConvexHull& hull)
{
    BoostBox box;
    hull.GetBoundingBox(box);
    return box;
}

// Taken as it comes: an inverted box gives what its corners give.
double BoxArea(const BoostBox& box)
{
    return (bg::get<bg::max_corner, 0>(box) - bg::get<bg::min_corner, 0>(box)) *
           (bg::get<bg::max_corner, 1>(box) - bg::get<bg::min_corner, 1>(box));
}

// The outline of a ring (its outer ring) or the points of a chain.
std::vector<BoostPoint> VerticesOf(const CQndConvexHull& hull)
{
    if (hull.m_Kind == kHullRing)
        return std::vector<BoostPoint>(hull.m_Polygon.outer().begin(),
                                       hull.m_Polygon.outer().end());
    return std::vector<BoostPoint>(hull.m_Chain.begin(), hull.m_Chain.end());
}

IndexedPointTree BuildVertexTree(const std::vector<BoostPoint>& points)
{
    std::vector<IndexedPoint> values;
    values.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        values.push_back(IndexedPoint(points[i], static_cast<int>(i)));
    return IndexedPointTree(values.begin(), values.end());
}

// Touch test of a shape with a chain, which may have shrunk to one point.
template <typename Shape> bool TouchesChain(const Shape& shape, const BoostChain& chain)
{
    if (chain.size() >= 2)
        return bg::touches(shape, chain);
    if (chain.size() == 1)
        return bg::touches(chain.front(), shape);
    return false;
}

// A hull with its box and the box's area, each computed once.
struct BoxedHull
{
    double m_Area;
    BoostBox m_Box;
    CQndConvexHull* m_Hull;
};

// Stable sort by HullBoxAreaLess with each area computed once rather than
// per comparison; the boxes come back in the new order for the grouping.
void SortHullsByBoxArea(HullList& hulls, std::vector<BoxedHull>& boxed)
{
    boxed.clear();
    boxed.reserve(hulls.size());
    for (CQndConvexHull* hull : hulls)
    {
        const BoostBox box = HullBox(*hull);
        boxed.push_back(BoxedHull{BoxArea(box), box, hull});
    }
    std::stable_sort(boxed.begin(), boxed.end(),
                     [](const BoxedHull& a, const BoxedHull& b) { return a.m_Area < b.m_Area; });
    HullList::iterator position = hulls.begin();
    for (const BoxedHull& entry : boxed)
        *position++ = entry.m_Hull;
}

// Step 2: hulls in ascending box area, one tree per area group.
void GroupHulls(const std::vector<BoxedHull>& boxed, HullTreeList& trees)
{
    std::vector<HullBoxValue> group;
    group.reserve(boxed.size());
    double limit = kHullGroupFactor * boxed.front().m_Area;
    for (const BoxedHull& entry : boxed)
    {
        if (entry.m_Area > limit)
        {
            trees.emplace_back(group.begin(), group.end());
            group.clear();
            limit = kHullGroupFactor * entry.m_Area;
        }
        group.push_back(HullBoxValue(entry.m_Box, entry.m_Hull));
    }
    if (!group.empty())
        trees.emplace_back(group.begin(), group.end());
}

void AddSplitParams(ElementList::iterator position, std::list<double>& params, SplitMap& splits)
{
    SplitMap::iterator found = splits.find(position);
    if (found == splits.end())
        splits.emplace_hint(found, position, std::move(params));
    else
        found->second.splice(found->second.end(), params);
    params.clear();
}

// Split parameters gathered hull by hull and put into an empty split map in
// one go: sorted by the ids taken once, instead of looking every element up
// in the map, whose comparisons reach into the elements. Each element ends up
// with its parameters in the order they came, as one look-up per crossing
// would leave them. A map that already holds entries is fed the plain way.
class PendingSplits
{
public:
    explicit PendingSplits(SplitMap& splits) : m_Splits(splits), m_Direct(splits.empty()) {}

    // Takes the parameters out of params.
    void Add(ElementList::iterator position, std::list<double>& params)
    {
        if (!m_Direct)
        {
            AddSplitParams(position, params, m_Splits);
            return;
        }
        m_Pending.push_back(Pending{(*position)->m_Id, m_Values.size(), params.size(), position});
        m_Values.insert(m_Values.end(), params.begin(), params.end());
        params.clear();
    }

    void Flush()
    {
        // Keys alone are sorted; the entries stay where they are.
        std::vector<std::pair<int32_t, size_t>> order;
        order.reserve(m_Pending.size());
        for (size_t i = 0; i < m_Pending.size(); ++i)
            order.push_back(std::make_pair(m_Pending[i].m_Id, i));
        std::sort(order.begin(), order.end());
        for (size_t i = 0; i < order.size();)
        {
            // Equal ids are one key of the map: the first element met keeps
            // the entry and takes the parameters of the others.
            std::list<double> params;
            size_t j = i;
            for (; j < order.size() && order[j].first == order[i].first; ++j)
            {
                const Pending& entry = m_Pending[order[j].second];
                params.insert(params.end(), m_Values.begin() + entry.m_Begin,
                              m_Values.begin() + entry.m_Begin + entry.m_Count);
            }
            m_Splits.emplace_hint(m_Splits.end(), m_Pending[order[i].second].m_Position,
                                  std::move(params));
            i = j;
        }
        m_Pending.clear();
        m_Values.clear();
    }

private:
    struct Pending
    {
        int32_t m_Id;
        size_t m_Begin;
        size_t m_Count;
        ElementList::iterator m_Position;
    };

    SplitMap& m_Splits;
    const bool m_Direct;
    std::vector<Pending> m_Pending;
    std::vector<double> m_Values;
};

// The segments BuildSegmentTrees would put into its trees, in its order,
// each beside its element; group g of the trees holds the segments from
// m_GroupStarts[g] to m_GroupStarts[g + 1].
struct SegmentRows
{
    FilledRow<BoostSegment> m_Segments;
    FilledRow<ElementList::iterator> m_Elements;
    std::vector<size_t> m_GroupStarts;
};

// Elements one worker reads at a time, at least.
const size_t kElementChunk = 4096;

// The segments of one element, as BuildSegmentTrees makes them; a spline's
// box grows to its segments.
void AppendElementSegments(CQndElement& element, std::deque<BoostSegment>& segments,
                           std::vector<BoostSegment>& out)
{
    if (element.m_Type == kLine)
    {
        AcGePoint2d ends[2];
        int count = 0;
        element.GetEndPoints(ends, count);
        if (count == 2)
            out.push_back(
                BoostSegment(BoostPoint(ends[0].x, ends[0].y), BoostPoint(ends[1].x, ends[1].y)));
        return;
    }
    segments.clear();
    if (element.m_Type == kArc || element.m_Type == kCircle)
    {
        if (element.m_Curve != nullptr)
            AppendCircularSegments(element, segments);
    }
    else
    {
        element.GetChordSegments(segments);
        element.SetBoxFromSegments(segments);
    }
    out.insert(out.end(), segments.begin(), segments.end());
}

// The segments of the line elements, read on the engine's workers in the
// list's order, where the elements lie much as they come in memory: by the
// element's place in that walk, its segment and whether it is a line with
// one (kLineSegment), a line without (kLineNone) or another element, whose
// segments are made later (kNotLine).
const char kNotLine = 0;
const char kLineNone = 1;
const char kLineSegment = 2;
struct LineReads
{
    FilledRow<BoostSegment> m_Segments;
    FilledRow<char> m_Kinds;
};

// What AppendElementSegments gives a line element, read ahead into row i of
// lines; other elements are marked to be asked later.
void ReadLine(const CQndElement& element, size_t i, LineReads& lines)
{
    if (element.m_Type != kLine)
    {
        lines.m_Kinds[i] = kNotLine;
        return;
    }
    AcGePoint2d ends[2];
    int count = 0;
    element.GetEndPoints(ends, count);
    if (count != 2)
    {
        lines.m_Kinds[i] = kLineNone;
        return;
    }
    lines.m_Kinds[i] = kLineSegment;
    ::new (static_cast<void*>(&lines.m_Segments[i]))
        BoostSegment(BoostPoint(ends[0].x, ends[0].y), BoostPoint(ends[1].x, ends[1].y));
}

// The rows of the elements sorted by box area, as BuildSegmentTrees would
// fill its trees from them: element k of the sorted order is *nodes[k], of
// box area order[k].first and read as line row order[k].second. The other
// segments are made on the engine's workers, each element by one; the
// copies some of them make take ids from a block, and the counter moves on
// by all of them, as on one thread. The rows are joined on the workers too,
// each chunk at the place the chunks before it end.
void FillSegmentRows(const std::vector<std::pair<double, uint32_t>>& order,
                     const std::vector<ElementList::iterator>& nodes, const LineReads& lines,
                     SegmentRows& rows)
{
    const size_t count = order.size();
    struct Part
    {
        size_t m_Begin = 0;
        // The segments of the elements other than lines.
        std::vector<BoostSegment> m_Segments;
        // Segments per element, and all of the chunk's.
        std::vector<uint32_t> m_Counts;
        size_t m_Rows = 0;
        int32_t m_Ids = 0;
        // Where the chunk's rows start.
        size_t m_First = 0;
    };
    std::vector<Part> parts((count + kElementChunk - 1) / kElementChunk);
    const int32_t firstId = g_ElementCounter.load();
    const size_t used =
        ParallelChunks(count, kElementChunk,
                       [&](size_t begin, size_t end, size_t chunk)
                       {
                           Part& part = parts[chunk];
                           part.m_Begin = begin;
                           part.m_Counts.reserve(end - begin);
                           std::deque<BoostSegment> segments;
                           ElementIdBlock ids(firstId);
                           for (size_t k = begin; k < end; ++k)
                           {
                               const char kind = lines.m_Kinds[order[k].second];
                               uint32_t n = kind == kLineSegment ? 1 : 0;
                               if (kind == kNotLine)
                               {
                                   const size_t before = part.m_Segments.size();
                                   AppendElementSegments(**nodes[k], segments, part.m_Segments);
                                   n = static_cast<uint32_t>(part.m_Segments.size() - before);
                               }
                               part.m_Counts.push_back(n);
                               part.m_Rows += n;
                           }
                           part.m_Ids = ids.m_Taken;
                       });
    int32_t taken = 0;
    size_t total = 0;
    for (size_t chunk = 0; chunk < used; ++chunk)
    {
        parts[chunk].m_First = total;
        taken += parts[chunk].m_Ids;
        total += parts[chunk].m_Rows;
    }
    g_ElementCounter.store(firstId + taken);
    // Where a group opens, by the areas alone, at the rows made so far.
    rows.m_GroupStarts.push_back(0);
    double limit = kSegmentGroupFactor * order.front().first;
    size_t k = 0;
    for (size_t chunk = 0; chunk < used; ++chunk)
    {
        size_t at = parts[chunk].m_First;
        for (const uint32_t n : parts[chunk].m_Counts)
        {
            if (order[k].first > limit)
            {
                rows.m_GroupStarts.push_back(at);
                limit = kSegmentGroupFactor * order[k].first;
            }
            at += n;
            ++k;
        }
    }
    rows.m_Segments.resize(total);
    rows.m_Elements.resize(total);
    ParallelChunks(used, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t chunk = begin; chunk < end; ++chunk)
                       {
                           Part& part = parts[chunk];
                           size_t at = part.m_First;
                           size_t k = part.m_Begin;
                           const BoostSegment* other = part.m_Segments.data();
                           for (const uint32_t n : part.m_Counts)
                           {
                               const uint32_t place = order[k].second;
                               for (uint32_t m = 0; m < n; ++m)
                               {
                                   ::new (static_cast<void*>(&rows.m_Segments[at]))
                                       BoostSegment(lines.m_Kinds[place] == kLineSegment
                                                        ? lines.m_Segments[place]
                                                        : *other++);
                                   ::new (static_cast<void*>(&rows.m_Elements[at++]))
                                       ElementList::iterator(nodes[k]);
                               }
                               ++k;
                           }
                           std::vector<BoostSegment>().swap(part.m_Segments);
                           std::vector<uint32_t>().swap(part.m_Counts);
                       }
                   });
    if (rows.m_Segments.size() == rows.m_GroupStarts.back())
        OutputDebugStringA("\nError!");
    rows.m_GroupStarts.push_back(rows.m_Segments.size());
}

// The bits of an area that is a number at or above zero ascend with its
// value; both zeros count as the one key that equal areas share.
uint64_t AreaBits(double area)
{
    uint64_t bits = 0;
    if (area != 0.0)
        std::memcpy(&bits, &area, sizeof(bits));
    return bits;
}

// The counting passes of one worker, a byte at a time: byte digits keep the
// places the entries move to few enough to stay in the cache.
void SortByAreaBytes(std::vector<std::pair<double, uint32_t>>& order)
{
    std::vector<std::pair<double, uint32_t>> scratch;
    StableRadixSort<8, 8>(order.data(), order.size(), scratch,
                          [](const std::pair<double, uint32_t>& entry)
                          { return AreaBits(entry.first); });
}

// A stable sort of the count entries at first by area, all of which share
// the top sixteen bits of AreaBits: left as they are when already in order,
// by insertion when few, else by the counting passes of SortByAreaBytes over
// the lower six bytes, with scratch as the second buffer.
void SortRunByLowBits(std::pair<double, uint32_t>* first, size_t count,
                      std::vector<std::pair<double, uint32_t>>& scratch)
{
    typedef std::pair<double, uint32_t> Entry;
    auto less = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    if (count < 2 || std::is_sorted(first, first + count, less))
        return;
    if (count < 64)
    {
        for (size_t i = 1; i < count; ++i)
        {
            const Entry entry = first[i];
            size_t j = i;
            for (; j > 0 && less(entry, first[j - 1]); --j)
                first[j] = first[j - 1];
            first[j] = entry;
        }
        return;
    }
    StableRadixSort<8, 6>(first, count, scratch,
                          [](const Entry& entry) { return AreaBits(entry.first); });
}

} // namespace

// The stable sort of order by area (first), when every area is a number at or
// above zero: a stable radix sort over the bits of the areas leaves the order
// a stable sort by value leaves, in a few passes over the entries instead of
// a merge sort's many comparisons. Few entries go through SortByAreaBytes;
// more are split by the top sixteen bits first, the ranges of entries
// counted and moved on the engine's workers, and then the runs of one top
// digit, mostly small enough to stay in the cache, are sorted by the lower
// bits on the workers side by side. False, order left as it is, when some
// area is below zero or not a number.
bool SortByAreaBits(std::vector<std::pair<double, uint32_t>>& order)
{
    for (const auto& entry : order)
        if (!(entry.first >= 0.0))
            return false;
    const size_t count = order.size();
    if (count < 2)
        return true;
    const size_t kDigits = 1 << 16;
    // Ranges of at least as many entries as there are digits (the counts of
    // a range are added up on this thread), one per worker.
    const size_t kRangeMin = kDigits;
    const size_t ranges =
        std::max<size_t>(1, std::min(static_cast<size_t>(EngineWorkerCount()), count / kRangeMin));
    if (count < kRangeMin)
    {
        SortByAreaBytes(order);
        return true;
    }
    // One stable pass by the top sixteen bits: a range's entries of one
    // digit go behind those of the ranges before it, so the order is the one
    // a single walk leaves. Each run of one top digit is then sorted by the
    // lower bits on its own, the runs spread over the workers by their
    // entries.
    const size_t rangeSize = (count + ranges - 1) / ranges;
    const int kTopShift = 48;
    auto topOf = [](const std::pair<double, uint32_t>& entry)
    { return static_cast<size_t>(AreaBits(entry.first) >> kTopShift); };
    std::vector<std::vector<uint32_t>> starts(ranges, std::vector<uint32_t>(kDigits));
    ParallelChunks(ranges, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t range = begin; range < end; ++range)
                       {
                           std::vector<uint32_t>& counts = starts[range];
                           const size_t last = std::min(count, (range + 1) * rangeSize);
                           for (size_t i = range * rangeSize; i < last; ++i)
                               ++counts[topOf(order[i])];
                       }
                   });
    std::vector<uint32_t> runStarts(kDigits + 1);
    uint32_t at = 0;
    for (size_t digit = 0; digit < kDigits; ++digit)
    {
        runStarts[digit] = at;
        for (size_t range = 0; range < ranges; ++range)
        {
            const uint32_t n = starts[range][digit];
            starts[range][digit] = at;
            at += n;
        }
    }
    runStarts[kDigits] = at;
    // A top digit that all entries share moves nothing.
    if (runStarts[topOf(order.front()) + 1] - runStarts[topOf(order.front())] != count)
    {
        std::vector<std::pair<double, uint32_t>> sorted(count);
        ParallelChunks(ranges, 1,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t range = begin; range < end; ++range)
                           {
                               std::vector<uint32_t>& next = starts[range];
                               const size_t last = std::min(count, (range + 1) * rangeSize);
                               for (size_t i = range * rangeSize; i < last; ++i)
                                   sorted[next[topOf(order[i])]++] = order[i];
                           }
                       });
        order.swap(sorted);
    }
    std::vector<std::vector<uint32_t>>().swap(starts);
    // Piece p sorts the runs that start in its share of the entries.
    const size_t pieces = MaxParallelChunks();
    std::vector<size_t> firstDigits(pieces + 1);
    size_t digit = 0;
    for (size_t piece = 0; piece < pieces; ++piece)
    {
        const size_t from = piece * count / pieces;
        while (digit < kDigits && runStarts[digit] < from)
            ++digit;
        firstDigits[piece] = digit;
    }
    firstDigits[pieces] = kDigits;
    ParallelChunks(pieces, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       std::vector<std::pair<double, uint32_t>> scratch;
                       for (size_t piece = begin; piece < end; ++piece)
                           for (size_t d = firstDigits[piece]; d < firstDigits[piece + 1]; ++d)
                               SortRunByLowBits(order.data() + runStarts[d],
                                                runStarts[d + 1] - runStarts[d], scratch);
                   });
    return true;
}

namespace
{

// What taking the point elements and then the circles out of elements (into
// side, points first, each in list order), then SortByBoxArea and the
// segments BuildSegmentTrees would make of the rest do, with one walk along
// the list instead of three: the types, box areas and line segments are read
// on the engine's workers first. Polls twice per element, as the two walks
// that took points and circles out did; a cancel destroys what side holds.
void TakeOutAndMakeSegmentRows(ElementList& elements, ElementList& side, SegmentRows& rows)
{
    // Positions and elements side by side from one walk: the workers and
    // the nodes below take the elements from here, not from the nodes.
    std::vector<ElementList::iterator> positions;
    std::vector<CQndElement*> pointers;
    positions.reserve(elements.size());
    pointers.reserve(elements.size());
    for (ElementList::iterator it = elements.begin(); it != elements.end(); ++it)
    {
        positions.push_back(it);
        pointers.push_back(*it);
    }
    const size_t count = positions.size();
    // Every element's type, and the box area of every element other than
    // points and circles, the only ones read.
    FilledRow<short> types(count);
    FilledRow<double> areas(count);
    LineReads lines;
    lines.m_Segments.resize(count);
    lines.m_Kinds.resize(count);
    ParallelChunks(count, kElementChunk,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t i = begin; i < end; ++i)
                       {
                           const CQndElement& element = *pointers[i];
                           types[i] = element.m_Type;
                           if (types[i] != kPoint && types[i] != kCircle)
                               areas[i] = ElementBoxArea(element);
                           ReadLine(element, i, lines);
                       }
                   });
    ElementList circles;
    // The elements that stay by area, each with its place in the walk.
    std::vector<std::pair<double, uint32_t>> order;
    order.reserve(count);
    size_t i = 0;
    try
    {
        for (; i < count; ++i)
        {
            if (types[i] == kPoint)
                side.splice(side.end(), elements, positions[i]);
            else if (types[i] == kCircle)
                circles.splice(circles.end(), elements, positions[i]);
            else
                order.push_back(std::make_pair(areas[i], static_cast<uint32_t>(i)));
            CancelPoll();
            CancelPoll();
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            DeleteElements(side);
            DeleteElements(circles);
            throw;
        }
        // Any other int ends the taking out; what was taken out stays taken,
        // and the rest stays in the list.
        for (++i; i < count; ++i)
            order.push_back(std::make_pair(
                types[i] == kPoint || types[i] == kCircle ? ElementBoxArea(*pointers[i]) : areas[i],
                static_cast<uint32_t>(i)));
    }
    FilledRow<short>().swap(types);
    FilledRow<double>().swap(areas);
    side.splice(side.end(), circles);
    if (order.empty())
        return;
    // The nodes left in the list, in its order: the places in order ascend.
    std::vector<ElementList::iterator> nodes;
    nodes.reserve(order.size());
    for (const auto& entry : order)
        nodes.push_back(positions[entry.second]);
    std::vector<ElementList::iterator>().swap(positions);

    // Stable by area, as SortByBoxArea sorts; the list follows.
    if (!SortByAreaBits(order))
        ParallelStableSort(
            order, [](const std::pair<double, uint32_t>& a, const std::pair<double, uint32_t>& b)
            { return a.first < b.first; });
    // The nodes take the elements in the sorted order rather than being
    // relinked: they stay where they lie in memory, in the order they had,
    // and every later walk along the list reads them much as they come
    // instead of all over the heap. Each node takes its own element, so the
    // workers share no node.
    ParallelChunks(order.size(), kElementChunk,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t k = begin; k < end; ++k)
                           *nodes[k] = pointers[order[k].second];
                   });
    std::vector<CQndElement*>().swap(pointers);
    FillSegmentRows(order, nodes, lines, rows);
    LineReads().m_Segments.swap(lines.m_Segments);
}

bool IsFiniteSegment(const BoostSegment& segment)
{
    return std::isfinite(bg::get<0, 0>(segment)) && std::isfinite(bg::get<0, 1>(segment)) &&
           std::isfinite(bg::get<1, 0>(segment)) && std::isfinite(bg::get<1, 1>(segment));
}

bool IsFiniteBox(const BoostBox& box)
{
    return std::isfinite(bg::get<bg::min_corner, 0>(box)) &&
           std::isfinite(bg::get<bg::min_corner, 1>(box)) &&
           std::isfinite(bg::get<bg::max_corner, 0>(box)) &&
           std::isfinite(bg::get<bg::max_corner, 1>(box));
}

// A hull crossed by the segment of a row: the hull's place in the order the
// hull trees give, the row, and the key that orders the hull's hits.
struct HullHit
{
    size_t m_Hull;
    size_t m_Row;
    size_t m_Key;
};

// The order in which the bulk loading of a segment tree leaves its values.
typedef PackedOrder<SegmentTree::parameters_type::max_elements,
                    SegmentTree::parameters_type::min_elements>
    SegmentPackedOrder;

// Rows whose hull hits one worker looks up at a time, at least.
const size_t kHitChunk = 4096;

typedef std::pair<BoostSegment, size_t> RowValue;
typedef bgi::rtree<RowValue, SegmentTree::parameters_type> RowTree;

// The segment tree of one group, as BuildSegmentTrees builds it.
RowTree MakeRowTree(const SegmentRows& rows, size_t group)
{
    std::vector<RowValue> values;
    const size_t first = rows.m_GroupStarts[group];
    const size_t last = rows.m_GroupStarts[group + 1];
    values.reserve(last - first);
    for (size_t row = first; row < last; ++row)
        values.push_back(RowValue(rows.m_Segments[row], row));
    return RowTree(values.begin(), values.end());
}

// Which cells of a coarse grid over the hulls' boxes some box covers, summed
// over rectangles of cells: a box whose cells hold no hull box meets none,
// and most segments lie far from every hull, so they need not ask the hull
// tree. The cell of a coordinate rises with it, so a box that meets a hull
// box shares a cell with it. Needs finite boxes.
class HullCover
{
public:
    explicit HullCover(const std::vector<std::pair<BoostBox, size_t>>& boxes)
    {
        if (boxes.empty())
            return;
        m_Low = BoostPoint(bg::get<bg::min_corner, 0>(boxes.front().first),
                           bg::get<bg::min_corner, 1>(boxes.front().first));
        BoostPoint high(bg::get<bg::max_corner, 0>(boxes.front().first),
                        bg::get<bg::max_corner, 1>(boxes.front().first));
        for (const auto& entry : boxes)
        {
            const BoostBox& box = entry.first;
            bg::set<0>(m_Low, std::min(bg::get<0>(m_Low), bg::get<bg::min_corner, 0>(box)));
            bg::set<1>(m_Low, std::min(bg::get<1>(m_Low), bg::get<bg::min_corner, 1>(box)));
            bg::set<0>(high, std::max(bg::get<0>(high), bg::get<bg::max_corner, 0>(box)));
            bg::set<1>(high, std::max(bg::get<1>(high), bg::get<bg::max_corner, 1>(box)));
        }
        const size_t side = std::min<size_t>(
            1024, 4 * static_cast<size_t>(std::sqrt(static_cast<double>(boxes.size()))) + 1);
        m_Width = (bg::get<0>(high) - bg::get<0>(m_Low)) / static_cast<double>(side);
        m_Height = (bg::get<1>(high) - bg::get<1>(m_Low)) / static_cast<double>(side);
        if (!(m_Width > 0.0) || !(m_Height > 0.0) || !std::isfinite(m_Width) ||
            !std::isfinite(m_Height))
            return;
        m_Side = side;
        // Cover counts by a difference table, then whether a cell is covered,
        // then the sums of the covered cells below and left of each corner.
        const size_t stride = m_Side + 1;
        std::vector<int32_t> cover(stride * stride, 0);
        for (const auto& entry : boxes)
        {
            const BoostBox& box = entry.first;
            const size_t c0 = Column(bg::get<bg::min_corner, 0>(box));
            const size_t c1 = Column(bg::get<bg::max_corner, 0>(box)) + 1;
            const size_t r0 = Row(bg::get<bg::min_corner, 1>(box));
            const size_t r1 = Row(bg::get<bg::max_corner, 1>(box)) + 1;
            ++cover[c0 * stride + r0];
            --cover[c0 * stride + r1];
            --cover[c1 * stride + r0];
            ++cover[c1 * stride + r1];
        }
        m_Sums.assign(stride * stride, 0);
        for (size_t c = 0; c < m_Side; ++c)
            for (size_t r = 0; r < m_Side; ++r)
            {
                int32_t count = cover[c * stride + r];
                if (c > 0)
                    count += cover[(c - 1) * stride + r];
                if (r > 0)
                    count += cover[c * stride + r - 1];
                if (c > 0 && r > 0)
                    count -= cover[(c - 1) * stride + r - 1];
                cover[c * stride + r] = count;
                m_Sums[(c + 1) * stride + r + 1] = m_Sums[c * stride + r + 1] +
                                                   m_Sums[(c + 1) * stride + r] -
                                                   m_Sums[c * stride + r] + (count > 0 ? 1 : 0);
            }
    }

    // False only when box meets no hull box.
    bool MayMeet(const BoostBox& box) const
    {
        if (m_Side == 0)
            return true;
        const size_t stride = m_Side + 1;
        const size_t c0 = Column(bg::get<bg::min_corner, 0>(box));
        const size_t c1 = Column(bg::get<bg::max_corner, 0>(box)) + 1;
        const size_t r0 = Row(bg::get<bg::min_corner, 1>(box));
        const size_t r1 = Row(bg::get<bg::max_corner, 1>(box)) + 1;
        return m_Sums[c1 * stride + r1] - m_Sums[c0 * stride + r1] - m_Sums[c1 * stride + r0] +
                   m_Sums[c0 * stride + r0] >
               0;
    }

private:
    size_t Cell(double value, double low, double size) const
    {
        const double cell = std::floor((value - low) / size);
        if (!(cell > 0.0))
            return 0;
        if (cell >= static_cast<double>(m_Side - 1))
            return m_Side - 1;
        return static_cast<size_t>(cell);
    }
    size_t Column(double x) const { return Cell(x, bg::get<0>(m_Low), m_Width); }
    size_t Row(double y) const { return Cell(y, bg::get<1>(m_Low), m_Height); }

    BoostPoint m_Low;
    double m_Width = 0.0;
    double m_Height = 0.0;
    size_t m_Side = 0;
    std::vector<uint32_t> m_Sums;
};

// The rows a segment tree per group would give for each hull's box, in the
// order it would give them: group by group, within a group in the order the
// group's tree holds its values. The hulls' boxes go into one small tree
// instead, which every segment asks once. A segment tree meets a value
// whose segment meets the box (the segment test allows for rounding) once
// the boxes of the nodes above it meet the box too, which they do when the
// segment's own box does. Only a segment that meets a box within rounding
// alone depends on the nodes: its group asks a tree of its own. Needs finite
// segments and boxes.
void FindHullHits(const std::vector<HullBoxValue>& hulls, const SegmentRows& rows,
                  std::vector<HullHit>& hits)
{
    typedef std::pair<BoostBox, size_t> IndexedBox;
    std::vector<IndexedBox> boxes;
    boxes.reserve(hulls.size());
    double largest = 0.0;
    for (size_t i = 0; i < hulls.size(); ++i)
    {
        const BoostBox& box = hulls[i].first;
        boxes.push_back(IndexedBox(box, i));
        largest = std::max(largest, std::max(std::max(std::fabs(bg::get<bg::min_corner, 0>(box)),
                                                      std::fabs(bg::get<bg::min_corner, 1>(box))),
                                             std::max(std::fabs(bg::get<bg::max_corner, 0>(box)),
                                                      std::fabs(bg::get<bg::max_corner, 1>(box)))));
    }
    for (const BoostSegment& segment : rows.m_Segments)
        largest = std::max(largest, std::max(std::max(std::fabs(bg::get<0, 0>(segment)),
                                                      std::fabs(bg::get<0, 1>(segment))),
                                             std::max(std::fabs(bg::get<1, 0>(segment)),
                                                      std::fabs(bg::get<1, 1>(segment)))));
    // Far beyond the rounding of the segment test, which compares
    // differences of the coordinates.
    const double margin = 1e-9 * (1.0 + largest);
    const bgi::rtree<IndexedBox, bgi::quadratic<16, 4>> hullTree(boxes.begin(), boxes.end());
    const HullCover cover(boxes);

    const std::vector<size_t>& starts = rows.m_GroupStarts;
    const size_t groups = starts.size() - 1;
    // Per group: 1 when some hull meets two of its segments (the tree's order
    // matters), 2 when some segment meets a box within rounding alone (the
    // group asks its tree).
    std::vector<char> need(groups, 0);
    // The rows are asked on the engine's workers in chunks, each with its own
    // hits and its groups met within rounding alone; joined in chunk order
    // they are what one pass over the rows gives.
    const size_t rowCount = rows.m_Segments.size();
    std::vector<std::vector<HullHit>> chunkHits((rowCount + kHitChunk - 1) / kHitChunk);
    std::vector<std::vector<size_t>> chunkMarginal(chunkHits.size());
    const size_t chunks = ParallelChunks(
        rowCount, kHitChunk,
        [&](size_t begin, size_t end, size_t chunk)
        {
            std::vector<HullHit>& out = chunkHits[chunk];
            std::vector<size_t>& marginal = chunkMarginal[chunk];
            std::vector<IndexedBox> met;
            size_t group =
                static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), begin) -
                                    starts.begin()) -
                1;
            for (size_t row = begin; row < end; ++row)
            {
                while (row >= starts[group + 1])
                    ++group;
                const BoostSegment& segment = rows.m_Segments[row];
                BoostBox bounds;
                bg::envelope(segment, bounds);
                const BoostBox wide(BoostPoint(bg::get<bg::min_corner, 0>(bounds) - margin,
                                               bg::get<bg::min_corner, 1>(bounds) - margin),
                                    BoostPoint(bg::get<bg::max_corner, 0>(bounds) + margin,
                                               bg::get<bg::max_corner, 1>(bounds) + margin));
                met.clear();
                if (cover.MayMeet(wide))
                    hullTree.query(bgi::intersects(wide), std::back_inserter(met));
                for (const IndexedBox& box : met)
                {
                    if (!bg::intersects(segment, box.first))
                        continue;
                    if (!bg::intersects(bounds, box.first))
                        marginal.push_back(group);
                    out.push_back(HullHit{box.second, row, row});
                }
            }
        });
    AppendChunks(chunkHits, chunks, hits);
    for (size_t chunk = 0; chunk < chunks; ++chunk)
        for (size_t group : chunkMarginal[chunk])
            need[group] = 2;
    if (hits.empty())
        return;

    // Rows ascend within a hull: hits of one hull in one group that follow
    // each other put that group's order in question.
    std::sort(hits.begin(), hits.end(),
              [](const HullHit& a, const HullHit& b)
              { return a.m_Hull < b.m_Hull || (a.m_Hull == b.m_Hull && a.m_Row < b.m_Row); });
    auto groupOf = [&starts](size_t row) -> size_t
    {
        return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), row) -
                                   starts.begin()) -
               1;
    };
    bool any = false;
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const size_t g = groupOf(hits[i].m_Row);
        if (need[g] == 2)
            any = true;
        else if (i > 0 && hits[i].m_Hull == hits[i - 1].m_Hull && g == groupOf(hits[i - 1].m_Row))
        {
            need[g] = 1;
            any = true;
        }
    }
    if (!any)
        return;

    // Keys: a row's place in its group's tree, counted from the group's
    // start, so that the groups keep their order. Only the rows of the
    // groups that are ordered get one; any other row is its own key.
    FilledRow<size_t> position(rows.m_Segments.size());
    // Only rows that a hull hits beside another row of the same group need
    // their places: a hull's single hit in a group is ordered by the group
    // alone, which its row already tells.
    std::vector<char> wanted(rows.m_Segments.size(), 0);
    for (size_t i = 1; i < hits.size(); ++i)
        if (hits[i].m_Hull == hits[i - 1].m_Hull &&
            groupOf(hits[i].m_Row) == groupOf(hits[i - 1].m_Row))
        {
            wanted[hits[i - 1].m_Row] = 1;
            wanted[hits[i].m_Row] = 1;
        }
    // Each group's places are its own rows': the groups are ordered on the
    // engine's workers.
    std::vector<size_t> ordered;
    for (size_t g = 0; g < groups; ++g)
        if (need[g] == 1)
            ordered.push_back(g);
    ParallelChunks(
        ordered.size(), 1,
        [&](size_t begin, size_t end, size_t)
        {
            std::vector<SegmentPackedOrder::Entry> entries;
            for (size_t i = begin; i < end; ++i)
            {
                const size_t g = ordered[i];
                entries.clear();
                BoostBox box;
                for (size_t row = starts[g]; row < starts[g + 1]; ++row)
                {
                    const BoostSegment& segment = rows.m_Segments[row];
                    BoostPoint centre;
                    bg::centroid(segment, centre);
                    entries.push_back(SegmentPackedOrder::Entry{centre, row, wanted[row] != 0});
                    BoostBox bounds;
                    bg::envelope(segment, bounds);
                    if (row == starts[g])
                        box = bounds;
                    else
                        bg::expand(box, bounds);
                }
                SegmentPackedOrder::Apply(entries, box);
                for (size_t k = 0; k < entries.size(); ++k)
                    position[entries[k].m_Index] = starts[g] + k;
            }
        });
    // The hits in groups that ask their own tree are what the tree gives for
    // each hull that met any of their segments, in the tree's order.
    std::vector<HullHit> kept;
    kept.reserve(hits.size());
    std::vector<RowValue> found;
    for (size_t g = 0; g < groups; ++g)
    {
        if (need[g] != 2)
            continue;
        const RowTree tree = MakeRowTree(rows, g);
        size_t lastHull = static_cast<size_t>(-1);
        for (const HullHit& hit : hits)
        {
            if (groupOf(hit.m_Row) != g || hit.m_Hull == lastHull)
                continue;
            lastHull = hit.m_Hull;
            found.clear();
            tree.query(bgi::intersects(hulls[hit.m_Hull].first), std::back_inserter(found));
            for (size_t k = 0; k < found.size(); ++k)
                kept.push_back(HullHit{hit.m_Hull, found[k].second, starts[g] + k});
        }
    }
    for (const HullHit& hit : hits)
    {
        const char groupNeed = need[groupOf(hit.m_Row)];
        if (groupNeed != 2)
            kept.push_back(
                HullHit{hit.m_Hull, hit.m_Row, groupNeed == 1 ? position[hit.m_Row] : hit.m_Row});
    }
    hits.swap(kept);
    std::sort(hits.begin(), hits.end(),
              [](const HullHit& a, const HullHit& b)
              { return a.m_Hull < b.m_Hull || (a.m_Hull == b.m_Hull && a.m_Key < b.m_Key); });
}

// The same hits through one segment tree per group, as the trees are
// built: for rows whose coordinates are not all finite, which the trees
// meet in their own way.
void FindHullHitsThroughTrees(const std::vector<HullBoxValue>& hulls, const SegmentRows& rows,
                              std::vector<HullHit>& hits)
{
    std::vector<RowTree> trees;
    trees.reserve(rows.m_GroupStarts.size());
    for (size_t group = 0; group + 1 < rows.m_GroupStarts.size(); ++group)
        trees.push_back(MakeRowTree(rows, group));
    std::vector<RowValue> found;
    for (size_t i = 0; i < hulls.size(); ++i)
        for (const RowTree& tree : trees)
        {
            found.clear();
            tree.query(bgi::intersects(hulls[i].first), std::back_inserter(found));
            for (const RowValue& value : found)
                hits.push_back(HullHit{i, value.second, hits.size()});
        }
}

} // namespace

bool g_HullCutThroughSegmentTrees = false;

namespace
{

// Step 3: elements crossing ring outlines. Points and circles take no part;
// they go back behind the others afterwards, points first.
void CutElements(const HullTreeList& trees, ElementList& elements, SplitMap& splits)
{
    ElementList side;
    PendingSplits pending(splits);
    try
    {
        SegmentRows rows;
        TakeOutAndMakeSegmentRows(elements, side, rows);
        if (!elements.empty())
        {
            std::vector<HullBoxValue> hulls;
            bool finite = true;
            for (const HullBoxTree& tree : trees)
                for (const HullBoxValue& value : tree)
                {
                    hulls.push_back(value);
                    finite = finite && IsFiniteBox(value.first);
                }
            for (size_t row = 0; finite && row < rows.m_Segments.size(); ++row)
                finite = IsFiniteSegment(rows.m_Segments[row]);
            std::vector<HullHit> hits;
            if (finite && !g_HullCutThroughSegmentTrees)
                FindHullHits(hulls, rows, hits);
            else
                FindHullHitsThroughTrees(hulls, rows, hits);
            std::list<double> params;
            for (const HullHit& hit : hits)
            {
                const ElementList::iterator position = rows.m_Elements[hit.m_Row];
                HullOf(hulls[hit.m_Hull])->IntersectElement(**position, params);
                if (!params.empty())
                    pending.Add(position, params);
            }
        }
    }
    catch (int)
    {
        // The list owns whatever was set aside; the caller frees it there.
        elements.splice(elements.end(), side);
        pending.Flush();
        throw;
    }
    elements.splice(elements.end(), side);
    pending.Flush();
}

// Step 4: bridges between hulls that lie close without touching. Each hull
// leaves its tree once its neighbours are handled, so every pair is looked
// at once.
void JoinHulls(HullTreeList& trees, ElementList& bridges)
{
    const double joining = CFuzzData::m_MainFuzz + CFuzzData::m_ElementalFuzz;
    std::vector<HullBoxValue> hits;
    std::vector<HullBoxValue> own;
    std::deque<AcGePoint2d> closest;
    while (!trees.empty())
    {
        HullBoxTree& tree = trees.front();
        while (!tree.empty())
        {
            const HullBoxValue first = *tree.begin();
            CQndConvexHull* hull = HullOf(first);
            BoostBox box = first.first;
            bg::set<bg::min_corner, 0>(box, bg::get<bg::min_corner, 0>(box) - joining);
            bg::set<bg::min_corner, 1>(box, bg::get<bg::min_corner, 1>(box) - joining);
            bg::set<bg::max_corner, 0>(box, bg::get<bg::max_corner, 0>(box) + joining);
            bg::set<bg::max_corner, 1>(box, bg::get<bg::max_corner, 1>(box) + joining);

            hits.clear();
            own.clear();
            for (const HullBoxTree& other : trees)
                other.query(bgi::intersects(box), std::back_inserter(hits));
            for (const HullBoxValue& hit : hits)
            {
                CQndConvexHull* neighbour = HullOf(hit);
                if (neighbour->m_MapPos == hull->m_MapPos)
                {
                    own.push_back(hit);
                    continue;
                }
                if (hull->Touches(*neighbour))
                    continue;
                hull->FindClosestPoints(*neighbour, closest);
                if (closest.size() == 2 && closest[0].distanceTo(closest[1]) < joining)
                {
                    bridges.push_back(
                        new CQndElement(std::vector<AcGePoint2d>{closest[0], closest[1]}));
                    bridges.back()->m_Bridge = true;
                }
            }
            if (own.size() > 1)
            {
                char text[64];
                std::snprintf(text, sizeof(text), "\nErased Deque: <%d>",
                              static_cast<int>(own.size()));
                OutputDebugStringA(text);
            }
            // A hull's value that no query met (a box of NaN) still has to go.
            if (own.empty())
                own.push_back(first);
            for (const HullBoxValue& value : own)
                tree.remove(value);
        }
        trees.pop_front();
    }
}

// Groups the bridges of one spot by direction; in every group of codirectional
// bridges all but the shortest are marked.
void MarkRepeatedBridges(BridgeDirectionMap& directions, MarkedBridgeSet& marked)
{
    while (!directions.empty())
    {
        BridgeDirectionMap::iterator i = directions.begin();
        BridgeDirectionMap::iterator j = std::next(i);
        if (j == directions.end())
        {
            directions.erase(i);
            break;
        }
        if (!i->first.isCodirectionalTo(j->first, AcGeContext::gTol))
        {
            directions.erase(i);
            continue;
        }
        std::multiset<ElementList::iterator, ElementLengthLess> group;
        group.insert(i->second);
        group.insert(j->second);
        const AcGeVector2d direction = i->first;
        directions.erase(i);
        directions.erase(j);
        while (!directions.empty() &&
               directions.begin()->first.isCodirectionalTo(direction, AcGeContext::gTol))
        {
            group.insert(directions.begin()->second);
            directions.erase(directions.begin());
        }
        for (auto it = std::next(group.begin()); it != group.end(); ++it)
            marked.insert(*it);
    }
}

} // namespace

double HullBoxArea(const CQndConvexHull& hull)
{
    return BoxArea(HullBox(hull));
}

bool HullBoxAreaLess(const CQndConvexHull* a, const CQndConvexHull* b)
{
    return HullBoxArea(*a) < HullBoxArea(*b);
}

int RemoveDuplicateBridges(ElementList& bridges)
{
    if (bridges.size() < 2)
        return kResultNone;
    std::vector<BridgeEnd> ends;
    ends.reserve(bridges.size() * 2);
    std::deque<AcGePoint2d> points;
    for (ElementList::iterator it = bridges.begin(); it != bridges.end(); ++it)
    {
        (*it)->GetEndPoints(points);
        if (points.size() < 2)
            continue;
        const AcGePoint2d s = points.front();
        const AcGePoint2d e = points.back();
        ends.push_back(BridgeEnd{s, BridgeEndPayload(false, it, e - s)});
        ends.push_back(BridgeEnd{e, BridgeEndPayload(false, it, s - e)});
    }
    if (ends.empty())
        return kResultNone;

    MarkedBridgeSet marked;
    CQndPointGrid grid(ends);
    std::vector<GridPoint> query(1);
    grid.SetQueryPoints(query);
    std::list<GridPointList> results;
    for (BridgeEnd& end : ends)
    {
        BridgeEndPayload& payload = *boost::any_cast<BridgeEndPayload>(&end.m_Payload);
        if (boost::get<0>(payload))
            continue;
        query[0].m_Point = end.m_Point;
        grid.QueryAll(results, CFuzzData::m_ElementalFuzz);
        const GridPointList& near = results.front();
        if (near.size() > 1)
        {
            BridgeDirectionMap directions;
            for (GridPoint* hit : near)
            {
                const BridgeEndPayload& other = *boost::any_cast<BridgeEndPayload>(&hit->m_Payload);
                directions.insert(std::make_pair(boost::get<2>(other), boost::get<1>(other)));
            }
            MarkRepeatedBridges(directions, marked);
        }
        for (GridPoint* hit : near)
            boost::get<0>(*boost::any_cast<BridgeEndPayload>(&hit->m_Payload)) = true;
    }
    grid.Clear();

    for (ElementList::iterator position : marked)
    {
        CQndElement* bridge = *position;
        bridges.erase(position);
        delete bridge;
    }
    return kResultOk;
}

int ProcessHulls(HullList& hulls, ElementList& elements, ElementList& bridges, SplitMap& splits)
{
    if (hulls.empty())
        return kResultNone;
    HullTreeList trees;
    ElementList made;
    try
    {
        std::vector<BoxedHull> boxed;
        SortHullsByBoxArea(hulls, boxed);
        GroupHulls(boxed, trees);
        CutElements(trees, elements, splits);
        JoinHulls(trees, made);
        RemoveDuplicateBridges(made);
    }
    catch (int)
    {
        trees.clear();
        DeleteElements(made);
        throw;
    }
    bridges.splice(bridges.end(), made);
    return kResultOk;
}

int CQndConvexHull::IntersectElement(const CQndElement& element, std::list<double>& params)
{
    if (m_Kind != kHullRing || element.m_Curve == nullptr)
        return kResultOk;
    const double fuzz = CFuzzData::m_ElementalFuzz;
    BoostRing& ring = m_Polygon.outer();
    // The crossings of one edge by edge parameter, the first of equal
    // parameters kept; a scratch vector, since an edge rarely has more than two.
    typedef std::pair<double, AcGePoint2d> Crossing;
    static thread_local std::vector<Crossing> crossings;
    // A line's box is exact, so an edge whose box stays clear of it by far
    // more than the intersection tolerance cannot meet it and is not asked.
    const bool boxed = element.m_Type == kLine;
    AcGePoint2d low = element.m_BoxMin;
    AcGePoint2d high = element.m_BoxMax;
    if (boxed)
    {
        const double scale = std::max(std::max(std::fabs(low.x), std::fabs(low.y)),
                                      std::max(std::fabs(high.x), std::fabs(high.y)));
        const double margin = 1e-6 * (1.0 + scale) + 1e3 * AcGeContext::gTol.equalPoint();
        low.set(low.x - margin, low.y - margin);
        high.set(high.x + margin, high.y + margin);
    }
    for (size_t i = 0; i + 1 < ring.size();)
    {
        const AcGePoint2d a = ToAcGe(ring[i]);
        const AcGePoint2d b = ToAcGe(ring[i + 1]);
        // Written so that a NaN anywhere asks the intersector after all.
        if (boxed && ((a.x < low.x && b.x < low.x) || (a.x > high.x && b.x > high.x) ||
                      (a.y < low.y && b.y < low.y) || (a.y > high.y && b.y > high.y)))
        {
            ++i;
            continue;
        }
        const AcGeLineSeg2d edge(a, b);
        const AcGeCurveCurveInt2d intersector(edge, *element.m_Curve, AcGeContext::gTol);
        crossings.clear();
        for (int k = 0; k < intersector.numIntPoints(); ++k)
        {
            double edgeParam = 0.0;
            double curveParam = 0.0;
            intersector.getIntParams(k, edgeParam, curveParam);
            params.push_back(curveParam);
            const auto at = std::lower_bound(crossings.begin(), crossings.end(), edgeParam,
                                             [](const Crossing& crossing, double param)
                                             { return crossing.first < param; });
            if (at == crossings.end() || edgeParam < at->first)
                crossings.insert(at, Crossing(edgeParam, intersector.intPoint(k)));
        }
        // Crossings near a vertex add none: the vertex already joins them.
        size_t start = i;
        AcGePoint2d current = a;
        for (const auto& crossing : crossings)
        {
            const AcGePoint2d& point = crossing.second;
            if (point.distanceTo(current) > fuzz && point.distanceTo(b) > fuzz)
            {
                ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(start + 1),
                            BoostPoint(point.x, point.y));
                ++start;
                current = point;
            }
        }
        i = start + 1;
    }
    return kResultOk;
}

bool CQndConvexHull::Touches(const CQndConvexHull& other) const
{
    try
    {
        if (m_Kind == kHullRing && other.m_Kind == kHullRing)
            return bg::touches(m_Polygon, other.m_Polygon);
        if (m_Kind == kHullRing)
            return TouchesChain(m_Polygon, other.m_Chain);
        if (other.m_Kind == kHullRing)
            return TouchesChain(other.m_Polygon, m_Chain);
        if (other.m_Chain.size() >= 2)
            return TouchesChain(other.m_Chain, m_Chain);
        if (m_Chain.size() >= 2)
            return TouchesChain(m_Chain, other.m_Chain);
        // Two single points have no boundary to touch at.
        return false;
    }
    catch (const bg::exception&)
    {
        return false;
    }
}

int CQndConvexHull::FindClosestPoints(const CQndConvexHull& other,
                                      std::deque<AcGePoint2d>& out) const
{
    out.clear();
    const std::vector<BoostPoint> theirs = VerticesOf(other);
    const std::vector<BoostPoint> mine = VerticesOf(*this);
    if (theirs.empty() || mine.empty())
        return kResultOk;

    std::vector<IndexedPoint> nearest;
    const IndexedPointTree theirTree = BuildVertexTree(theirs);
    if (mine.size() == 1)
        theirTree.query(bgi::nearest(mine.front(), 1), std::back_inserter(nearest));
    else
    {
        const bg::model::linestring<BoostPoint> line(mine.begin(), mine.end());
        theirTree.query(bgi::nearest(line, 1), std::back_inserter(nearest));
    }
    if (nearest.empty())
        return kResultOk;
    const BoostPoint n = nearest.front().first;

    nearest.clear();
    const IndexedPointTree myTree = BuildVertexTree(mine);
    myTree.query(bgi::nearest(n, 1), std::back_inserter(nearest));
    if (nearest.empty())
        return kResultOk;
    out.push_back(ToAcGe(n));
    out.push_back(ToAcGe(nearest.front().first));
    return kResultOk;
}
