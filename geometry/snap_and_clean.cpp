// The snap-and-clean stage step by step: fix points, their slots and their
// order in a bulk-loaded R*-tree, clusters opened at free fix points, hulls,
// splits of crossed elements, hull edges and the final clean-up.
#include "geometry/snap_and_clean.h"

#include "geometry/convex_hull.h"
#include "geometry/duplicate_removal.h"
#include "geometry/element_passes.h"
#include "geometry/fix_point.h"
#include "geometry/fuzz_data.h"
#include "geometry/hull_processing.h"
#include "geometry/packed_order.h"
#include "geometry/parallel.h"
#include "geometry/point_grid.h"
#include "geometry/unmade_storage.h"
#include "services/cancel_poll.h"
#include "services/result_codes.h"
#include "win.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <iterator>
#include <new>
#include <vector>

namespace
{

// The clusters are those a bulk-loaded R*-tree of the fix points (nodes of
// 16 to 4 entries) gives: its iteration order opens them, and a box query
// lists a cluster's members in that order. The order alone is computed,
// and only for the fix points that open or join a cluster.
typedef PackedOrder<16, 4> FixPointOrder;

// Every hull of the list leaves g_HullMap (and so dies) when the guard goes,
// whatever ends the stage.
class HullListGuard
{
public:
    explicit HullListGuard(HullList& hulls) : m_Hulls(hulls) {}
    ~HullListGuard() { EraseAll(); }
    HullListGuard(const HullListGuard&) = delete;
    HullListGuard& operator=(const HullListGuard&) = delete;

    void EraseAll()
    {
        for (CQndConvexHull* hull : m_Hulls)
            g_HullMap.erase(hull->m_MapPos);
        m_Hulls.clear();
    }

private:
    HullList& m_Hulls;
};

void TraceNonFiniteEnd(const CQndElement& element, size_t count)
{
    char text[160];
    std::snprintf(text, sizeof(text), "\n---Type: <%d>, Id: <%d>, DequeSize: <%d>",
                  static_cast<int>(element.m_Type), static_cast<int>(element.m_Id),
                  static_cast<int>(count));
    OutputDebugStringA(text);
    if (element.m_Type == kArc)
    {
        const AcGeInterval interval = element.GetInterval();
        std::snprintf(text, sizeof(text), "\n---Interval1: <%f>, Interval2: <%f>",
                      interval.lowerBound(), interval.upperBound());
        OutputDebugStringA(text);
    }
}

// One fix point per end of a curve element (start, then end) and per point
// element, in list order: its point, the element's place in the list and
// whether it is a point element, side by side.
struct FixPointRows
{
    std::vector<AcGePoint2d> m_Points;
    std::vector<uint32_t> m_Owners;
    std::vector<char> m_PointElements;
    std::vector<char> m_Redundant;
};

// Elements one worker reads the ends of at a time, at least.
const size_t kEndChunk = 4096;

// pointers: the elements in list order.
void CollectFixPoints(const std::vector<CQndElement*>& pointers, FixPointRows& rows)
{
    // The workers read the ends into two places per element, which are
    // closed up behind them when an element has fewer.
    const size_t count = pointers.size();
    std::vector<AcGePoint2d>& points = rows.m_Points;
    points.resize(count * 2);
    // Per element its number of ends, bit 4 set when one of them is not
    // finite and bit 8 for a point element.
    std::vector<unsigned char> counts(count);
    ParallelChunks(count, kEndChunk,
                   [&](size_t begin, size_t end, size_t)
                   {
                       AcGePoint2d ends[2];
                       for (size_t i = begin; i < end; ++i)
                       {
                           int n = 0;
                           pointers[i]->GetEndPoints(ends, n);
                           unsigned char flags = static_cast<unsigned char>(n);
                           if (pointers[i]->m_Type == kPoint)
                               flags |= 8;
                           for (int k = 0; k < n; ++k)
                           {
                               points[2 * i + static_cast<size_t>(k)] = ends[k];
                               if (!std::isfinite(ends[k].x) || !std::isfinite(ends[k].y))
                                   flags |= 4;
                           }
                           counts[i] = flags;
                       }
                   });
    // Where each element's ends go, and the traces of ends that are not
    // finite in list order.
    std::vector<uint32_t> starts(count + 1);
    size_t total = 0;
    for (size_t i = 0; i < count; ++i)
    {
        starts[i] = static_cast<uint32_t>(total);
        const size_t n = counts[i] & 3;
        if (counts[i] & 4)
            for (size_t k = 0; k < n; ++k)
            {
                const AcGePoint2d& end = points[2 * i + k];
                if (!std::isfinite(end.x))
                    TraceNonFiniteEnd(*pointers[i], n);
                if (!std::isfinite(end.y))
                    TraceNonFiniteEnd(*pointers[i], n);
            }
        if (total != 2 * i)
            for (size_t k = 0; k < n; ++k)
                points[total + k] = points[2 * i + k];
        total += n;
    }
    starts[count] = static_cast<uint32_t>(total);
    points.resize(total);
    rows.m_Owners.resize(total);
    rows.m_PointElements.resize(total);
    ParallelChunks(count, kEndChunk,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t i = begin; i < end; ++i)
                       {
                           const char pointElement = (counts[i] & 8) != 0 ? 1 : 0;
                           for (uint32_t at = starts[i]; at < starts[i + 1]; ++at)
                           {
                               rows.m_Owners[at] = static_cast<uint32_t>(i);
                               rows.m_PointElements[at] = pointElement;
                           }
                       }
                   });
    rows.m_Redundant.assign(total, 0);
}

// The slots of the fix points and the values that name them, made on the
// engine's workers in place.
typedef GridRow<HullSlot> HullSlots;
typedef GridRow<FixPointValue> FixPointValues;

// Fix points one worker makes the slots and values of at a time, at least.
const size_t kSlotChunk = 16384;

// A slot per fix point that stayed unmarked, in fix-point order. A non-finite
// point is near nothing, not even itself, so it can never join a cluster; it
// keeps its slot but stays out of the values, whose tree order needs
// comparable coordinates. The workers count the slots and values of their
// chunks first, then make them where the chunks before theirs end: the
// slots never move, so a value holds its slot's address.
void MakeSlots(FixPointRows& rows, HullSlots& slots, FixPointValues& values)
{
    std::vector<uint32_t>().swap(rows.m_Owners);
    std::vector<char>().swap(rows.m_PointElements);
    const std::vector<AcGePoint2d>& points = rows.m_Points;
    const std::vector<char>& redundant = rows.m_Redundant;
    auto finite = [](const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    struct Part
    {
        size_t m_Begin;
        size_t m_End;
        size_t m_Slots;
        size_t m_Values;
    };
    std::vector<Part> parts(MaxParallelChunks());
    const size_t used = ParallelChunks(points.size(), kSlotChunk,
                                       [&](size_t begin, size_t end, size_t chunk)
                                       {
                                           Part part{begin, end, 0, 0};
                                           for (size_t i = begin; i < end; ++i)
                                               if (!redundant[i])
                                               {
                                                   ++part.m_Slots;
                                                   if (finite(points[i]))
                                                       ++part.m_Values;
                                               }
                                           parts[chunk] = part;
                                       });
    size_t slotCount = 0;
    size_t valueCount = 0;
    for (size_t chunk = 0; chunk < used; ++chunk)
    {
        const size_t chunkSlots = parts[chunk].m_Slots;
        const size_t chunkValues = parts[chunk].m_Values;
        parts[chunk].m_Slots = slotCount;
        parts[chunk].m_Values = valueCount;
        slotCount += chunkSlots;
        valueCount += chunkValues;
    }
    slots.resize(slotCount);
    values.resize(valueCount);
    ParallelChunks(used, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t chunk = begin; chunk < end; ++chunk)
                       {
                           size_t slot = parts[chunk].m_Slots;
                           size_t value = parts[chunk].m_Values;
                           for (size_t i = parts[chunk].m_Begin; i < parts[chunk].m_End; ++i)
                           {
                               if (redundant[i])
                                   continue;
                               HullSlot* const made =
                                   ::new (static_cast<void*>(&slots[slot++])) HullSlot();
                               const AcGePoint2d& p = points[i];
                               if (finite(p))
                                   ::new (static_cast<void*>(&values[value++]))
                                       FixPointValue(BoostPoint(p.x, p.y), made);
                           }
                       }
                   });
    rows = FixPointRows();
}

// The box around a fix point in which its cluster's members lie.
BoostBox ClusterBox(const BoostPoint& point, double fuzz)
{
    const double x = bg::get<0>(point);
    const double y = bg::get<1>(point);
    return BoostBox(BoostPoint(x - fuzz, y - fuzz), BoostPoint(x + fuzz, y + fuzz));
}

// Values one worker makes the order entries of at a time, at least.
const size_t kEntryChunk = 16384;

// Members of a cluster besides the fix point that opens it which a worker
// lists at most; a fix point with more asks the grid again at its turn.
const size_t kMostListedMembers = 64;

// The fix points near one another, from a point grid over the values: per
// value the other members of the cluster it would open (those in its box at
// most the main tolerance away), listed on the engine's workers. A value
// with none opens no hull.
class ClusterFinder
{
public:
    explicit ClusterFinder(const FixPointValues& values)
        : m_Values(values), m_Grid(Points(values)), m_Fuzz(CFuzzData::m_MainFuzz),
          m_Fuzz2(m_Fuzz * m_Fuzz),
          // Far beyond the rounding of the grid's local frame.
          m_Slack(1e-9 * (std::fabs(m_Grid.m_Origin.x) + std::fabs(m_Grid.m_Origin.y) +
                          m_Grid.m_Width + m_Grid.m_Height))
    {
        // The values' points in bucket order: a query and its hits lie
        // close to each other among the buckets, not among the values.
        const GridRow<uint32_t>& places = m_Grid.m_BucketIndexes;
        m_BucketWorld.resize(places.size());
        ParallelChunks(places.size(), kEntryChunk,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t k = begin; k < end; ++k)
                           {
                               const BoostPoint& p = m_Values[places[k]].first;
                               ::new (static_cast<void*>(&m_BucketWorld[k]))
                                   AcGePoint2d(bg::get<0>(p), bg::get<1>(p));
                           }
                       });
    }

    // Lists the members of every value into m_Others and flags in wanted
    // (one per value, zero on entry) every value that opens or joins a
    // cluster.
    void ListMembers(std::vector<std::atomic<char>>& wanted)
    {
        // Asked in bucket order: the cells one query scans are mostly at
        // hand from the one before.
        GatherByBucket(
            m_Grid, m_Values.size(),
            [&](size_t k, uint32_t i, std::vector<uint32_t>& out)
            {
                static thread_local std::vector<uint32_t> near;
                const size_t before = out.size();
                FindMembers(m_Grid.m_BucketPoints[k], m_BucketWorld[k], i, near, out);
                if (out.size() == before)
                    return;
                wanted[i].store(1, std::memory_order_relaxed);
                for (size_t m = before; m < out.size(); ++m)
                    wanted[out[m]].store(1, std::memory_order_relaxed);
                if (out.size() - before > kMostListedMembers)
                {
                    out.resize(before);
                    out.push_back(kGatherAskAtTurn);
                }
            },
            m_Others);
    }

    // Whether value i opens a cluster of two or more.
    bool Crowded(size_t i) const { return m_Others.m_Starts[i] != m_Others.m_Starts[i + 1]; }

    // The other members of value i's cluster, in no particular order.
    void OthersOf(size_t i, std::vector<uint32_t>& out) const
    {
        out.clear();
        ForEachGathered(
            m_Others, i, [] {},
            [&]
            {
                std::vector<uint32_t> near;
                const BoostPoint& p = m_Values[i].first;
                FindMembers(AcGePoint2d(bg::get<0>(p) - m_Grid.m_Origin.x,
                                        bg::get<1>(p) - m_Grid.m_Origin.y),
                            AcGePoint2d(bg::get<0>(p), bg::get<1>(p)), static_cast<uint32_t>(i),
                            near, out);
            },
            [&](uint32_t h) { out.push_back(h); });
    }

private:
    static GridRow<AcGePoint2d> Points(const FixPointValues& values)
    {
        GridRow<AcGePoint2d> points(values.size());
        ParallelChunks(values.size(), kEntryChunk,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t i = begin; i < end; ++i)
                               ::new (static_cast<void*>(&points[i])) AcGePoint2d(
                                   bg::get<0>(values[i].first), bg::get<1>(values[i].first));
                       });
        return points;
    }

    // Appends to out the values other than i in i's box and at most the main
    // tolerance away from it. The grid only proposes candidates (from a
    // little farther away, localPoint being i's point in the grid's frame and
    // world its own); the test is the box's and the distance's.
    void FindMembers(const AcGePoint2d& localPoint, const AcGePoint2d& world, uint32_t i,
                     std::vector<uint32_t>& near, std::vector<uint32_t>& out) const
    {
        const double x = world.x;
        const double y = world.y;
        const double reach = m_Fuzz * (1.0 + 1e-6) + m_Slack + 1e-9 * (std::fabs(x) + std::fabs(y));
        m_Grid.FindNearBuckets(localPoint, reach, near);
        const BoostBox box = ClusterBox(BoostPoint(x, y), m_Fuzz);
        for (const uint32_t kk : near)
        {
            const uint32_t h = m_Grid.m_BucketIndexes[kk];
            const AcGePoint2d& hit = m_BucketWorld[kk];
            if (h == i || !bg::intersects(BoostPoint(hit.x, hit.y), box))
                continue;
            const double dx = x - hit.x;
            const double dy = y - hit.y;
            if (dx * dx + dy * dy <= m_Fuzz2)
                out.push_back(h);
        }
    }

    const FixPointValues& m_Values;
    const CQndPointGrid m_Grid;
    const double m_Fuzz;
    const double m_Fuzz2;
    const double m_Slack;
    GridRow<AcGePoint2d> m_BucketWorld;
    GatheredValues m_Others;
};

// Clusters of fix points within the main tolerance of a fix point that no
// hull holds yet, in the tree's order; every cluster of two or more gets a
// hull, its members in the tree's order too. Polls once per value, as a
// walk over the tree would.
void BuildHulls(const FixPointValues& values, HullList& hulls)
{
    if (values.empty())
        return;
    ClusterFinder finder(values);
    // The places in the tree's order of the values that open or join a
    // cluster; the others need none, and are left unmade.
    GridRow<uint32_t> place(values.size());
    std::vector<std::pair<uint32_t, uint32_t>> openers;
    {
        std::vector<std::atomic<char>> wanted(values.size());
        finder.ListMembers(wanted);
        // The entries and their bounds on the workers: the bounds of each
        // chunk from its first value on, joined in chunk order, keep the
        // coordinates a walk from the first value keeps.
        GridRow<FixPointOrder::Entry> entries(values.size());
        std::vector<BoostBox> chunkBounds(MaxParallelChunks());
        const size_t chunks =
            ParallelChunks(values.size(), kEntryChunk,
                           [&](size_t begin, size_t end, size_t chunk)
                           {
                               BoostBox box(values[begin].first, values[begin].first);
                               for (size_t i = begin; i < end; ++i)
                               {
                                   const BoostPoint& p = values[i].first;
                                   bg::expand(box, p);
                                   entries[i] = FixPointOrder::Entry{
                                       p, i, wanted[i].load(std::memory_order_relaxed) != 0};
                               }
                               chunkBounds[chunk] = box;
                           });
        BoostBox bounds = chunkBounds.front();
        for (size_t chunk = 1; chunk < chunks; ++chunk)
            bg::expand(bounds, chunkBounds[chunk]);
        FixPointOrder::Apply(entries, bounds, true);
        for (size_t k = 0; k < entries.size(); ++k)
            if (entries[k].m_Wanted)
            {
                const size_t i = entries[k].m_Index;
                place[i] = static_cast<uint32_t>(k);
                if (finder.Crowded(i))
                    openers.push_back(
                        std::make_pair(static_cast<uint32_t>(k), static_cast<uint32_t>(i)));
            }
    }

    ClusterMembers members;
    std::vector<uint32_t> others;
    size_t next = 0;
    for (const auto& opener : openers)
    {
        for (; next < opener.first; ++next)
            CancelPoll();
        const size_t i = opener.second;
        if (values[i].second->empty())
        {
            finder.OthersOf(i, others);
            others.push_back(static_cast<uint32_t>(i));
            std::sort(others.begin(), others.end(),
                      [&](uint32_t a, uint32_t b) { return place[a] < place[b]; });
            for (const uint32_t m : others)
                members.push_back(values[m]);
            if (members.size() > 1)
                hulls.push_back(new CQndConvexHull(members));
            members.clear();
        }
        CancelPoll();
        ++next;
    }
    for (; next < values.size(); ++next)
        CancelPoll();
}

// The clusters as a bulk-loaded R*-tree of all the values gives them, by
// walking it and asking it for each free crowded fix point's box: what
// BuildHulls replaces by the tree's order alone. For tests.
void BuildHullsThroughTree(const FixPointValues& values, HullList& hulls)
{
    typedef bgi::rtree<FixPointValue, bgi::rstar<16, 4, 4, 32>> FixPointTree;
    const FixPointTree tree(values.begin(), values.end());
    const double fuzz = CFuzzData::m_MainFuzz;
    const double fuzz2 = fuzz * fuzz;
    ClusterMembers members;
    std::vector<FixPointValue> hits;
    for (FixPointTree::const_iterator v = tree.begin(); v != tree.end(); ++v)
    {
        if (v->second->empty())
        {
            const double x = bg::get<0>(v->first);
            const double y = bg::get<1>(v->first);
            hits.clear();
            tree.query(bgi::intersects(ClusterBox(v->first, fuzz)), std::back_inserter(hits));
            for (const FixPointValue& hit : hits)
            {
                const double dx = x - bg::get<0>(hit.first);
                const double dy = y - bg::get<1>(hit.first);
                if (hit.second == v->second || dx * dx + dy * dy <= fuzz2)
                    members.push_back(hit);
            }
            if (members.size() > 1)
                hulls.push_back(new CQndConvexHull(members));
            members.clear();
        }
        CancelPoll();
    }
}

void EraseAbsorbedHulls(HullList& hulls)
{
    for (HullList::iterator it = hulls.begin(); it != hulls.end();)
    {
        if ((*it)->m_Absorbed)
        {
            g_HullMap.erase((*it)->m_MapPos);
            it = hulls.erase(it);
        }
        else
            ++it;
    }
}

// Elements crossed by ring outlines are replaced by their pieces, smallest id
// first.
void SplitCrossedElements(ElementList& elements, SplitMap& splits, ElementList& made)
{
    while (!splits.empty())
    {
        SplitMap::iterator first = splits.begin();
        CQndElement* element = *first->first;
        if (element->SplitAtParams(first->second, made) == kResultOk)
        {
            elements.erase(first->first);
            delete element;
        }
        first->second.clear();
        splits.erase(first);
    }
}

// One walk from it over elements: point elements move to points; with a
// pool, curve elements (m_Curve set) of m_Length at most shortLength move
// to the pool; every other element whose m_Length is at most
// m_ElementalFuzz is destroyed. Polls once per element; when a poll throws,
// it is where the walk stopped.
// What SiftElements does with one element.
enum SiftKind : char
{
    kSiftStays,
    kSiftToPool,
    kSiftToPoints,
    kSiftDestroyed
};

SiftKind SiftKindOf(const CQndElement& element, bool pool, double shortLength, double tiny)
{
    if (pool && element.m_Curve != nullptr && element.m_Length <= shortLength)
        return kSiftToPool;
    if (element.m_Type == kPoint)
        return kSiftToPoints;
    if (element.m_Length <= tiny)
        return kSiftDestroyed;
    return kSiftStays;
}

// Elements one worker sorts out at a time, at least.
const size_t kSiftChunk = 4096;

void SiftElements(ElementList& elements, ElementList::iterator& it, ElementList& points,
                  ElementList* pool, double shortLength)
{
    const double tiny = CFuzzData::m_ElementalFuzz;
    // With workers at hand, one walk takes the positions and the workers
    // read what becomes of each element; the moves follow in list order.
    std::vector<ElementList::iterator> positions;
    std::vector<SiftKind> kinds;
    if (WorkersAtHand())
    {
        positions.reserve(elements.size());
        for (ElementList::iterator at = it; at != elements.end(); ++at)
            positions.push_back(at);
        kinds.resize(positions.size());
        ParallelChunks(positions.size(), kSiftChunk,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t i = begin; i < end; ++i)
                               kinds[i] =
                                   SiftKindOf(**positions[i], pool != nullptr, shortLength, tiny);
                       });
    }
    if (!positions.empty())
    {
        // The positions name the next element too: the walk touches only
        // the nodes that move or go, not every node of the list.
        const size_t count = positions.size();
        for (size_t i = 0; i < count; ++i)
        {
            const SiftKind kind = kinds[i];
            const ElementList::iterator next = i + 1 < count ? positions[i + 1] : elements.end();
            if (kind == kSiftToPool)
                pool->splice(pool->end(), elements, it);
            else if (kind == kSiftToPoints)
                points.splice(points.end(), elements, it);
            else if (kind == kSiftDestroyed)
            {
                CQndElement* element = *it;
                elements.erase(it);
                delete element;
            }
            it = next;
            CancelPoll();
        }
        return;
    }
    while (it != elements.end())
    {
        CQndElement* element = *it;
        const SiftKind kind = SiftKindOf(*element, pool != nullptr, shortLength, tiny);
        if (kind == kSiftToPool)
            pool->splice(pool->end(), elements, it++);
        else if (kind == kSiftToPoints)
            points.splice(points.end(), elements, it++);
        else if (kind == kSiftDestroyed)
        {
            it = elements.erase(it);
            delete element;
        }
        else
            ++it;
        CancelPoll();
    }
}

// What taking the point elements out and destroying them, then removing the
// tiny elements does, in one walk: every point element and every other
// element whose m_Length is at most m_ElementalFuzz goes.
void RemovePointAndTinyElements(ElementList& elements)
{
    ElementList points;
    ElementList::iterator it = elements.begin();
    try
    {
        SiftElements(elements, it, points, nullptr, 0.0);
    }
    catch (int code)
    {
        DeleteElements(points);
        if (code == kCancelCode)
            throw;
        // Any other int ends the walk; the tiny elements it did not reach
        // still go.
        for (; it != elements.end();)
        {
            CQndElement* element = *it;
            if (element->m_Type != kPoint && element->m_Length <= CFuzzData::m_ElementalFuzz)
            {
                it = elements.erase(it);
                delete element;
            }
            else
                ++it;
        }
        return;
    }
    DeleteElements(points);
}

// The new elements join the list behind the short elements of the list, and
// duplicates among them all go; then point and tiny elements go, as
// RemovePointAndTinyElements takes them. The elements that stay in the list
// meet both tests in the one walk that takes out the short ones.
void MergeNewElements(ElementList& elements, ElementList& made)
{
    if (!made.empty())
    {
        try
        {
            RemoveInvalidElements(made);
        }
        catch (int)
        {
            DeleteElements(made);
            throw;
        }
    }
    if (made.empty())
    {
        RemovePointAndTinyElements(elements);
        return;
    }
    ElementList pool;
    ElementList points;
    try
    {
        ElementList::iterator it = elements.begin();
        SiftElements(elements, it, points, &pool, 2.0 * CFuzzData::m_MainFuzz);
        pool.splice(pool.end(), made);
        RemoveDuplicateElements(pool, CFuzzData::m_ElementalFuzz);
        RemovePointAndTinyElements(pool);
    }
    catch (int)
    {
        DeleteElements(points);
        DeleteElements(made);
        DeleteElements(pool);
        throw;
    }
    DeleteElements(points);
    elements.splice(elements.end(), pool);
}

} // namespace

bool g_SnapClustersThroughTree = false;

int SnapAndCleanElements(ElementList& elements)
{
    if (elements.empty())
        return kResultNone;

    // Duplicates among the curve elements; the point elements wait aside and
    // come back at the end of the list. The removal hands back the elements
    // it leaves, in list order.
    std::vector<CQndElement*> pointers;
    {
        ElementList points;
        try
        {
            RemoveDuplicateElementsSettingPointsAside(elements, CFuzzData::m_SubFuzz, &points,
                                                      &pointers);
        }
        catch (int code)
        {
            if (code == kCancelCode)
            {
                DeleteElements(points);
                throw;
            }
        }
        pointers.insert(pointers.end(), points.begin(), points.end());
        elements.splice(elements.end(), points);
    }
    // A removal that ended early handed back nothing: the list tells.
    if (pointers.size() != elements.size())
        pointers.assign(elements.begin(), elements.end());

    HullSlots slots;
    FixPointValues values;
    {
        FixPointRows fixPoints;
        CollectFixPoints(pointers, fixPoints);
        std::vector<CQndElement*>().swap(pointers);
        MarkRedundantPoints(fixPoints.m_Points, fixPoints.m_Owners, fixPoints.m_PointElements,
                            fixPoints.m_Redundant);
        MakeSlots(fixPoints, slots, values);
    }
    HullList hulls;
    HullListGuard guard(hulls);
    try
    {
        if (g_SnapClustersThroughTree)
            BuildHullsThroughTree(values, hulls);
        else
            BuildHulls(values, hulls);
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            slots.clear();
            guard.EraseAll();
            throw;
        }
        // Any other int ends the clustering; the hulls made so far go on.
    }
    // The hulls hold their outlines by now: the values and the slots serve
    // nothing further, and hull processing needs the room.
    FixPointValues().swap(values);
    HullSlots().swap(slots);

    if (!hulls.empty())
    {
        ElementList made;
        SplitMap splits;
        try
        {
            EraseAbsorbedHulls(hulls);
            const double innerLimit = CFuzzData::m_MainFuzz + CFuzzData::m_ElementalFuzz;
            for (CQndConvexHull* hull : hulls)
                hull->RemoveSmallInnerRings(innerLimit);
            try
            {
                ProcessHulls(hulls, elements, made, splits);
            }
            catch (int code)
            {
                if (code == kCancelCode)
                    throw;
                // Any other int: go on with what hull processing left.
            }
            SplitCrossedElements(elements, splits, made);
            for (CQndConvexHull* hull : hulls)
            {
                ElementList edges;
                hull->AppendEdgeElements(edges);
                made.splice(made.end(), edges);
            }
            guard.EraseAll();
        }
        catch (int)
        {
            guard.EraseAll();
            splits.clear();
            DeleteElements(made);
            throw;
        }
        // Point elements took part as fix points (a hull edge may end at
        // one); none stays. Tiny curve elements go in the same walk.
        MergeNewElements(elements, made);
        return kResultOk;
    }

    RemovePointAndTinyElements(elements);
    return kResultOk;
}
