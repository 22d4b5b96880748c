// The snap-and-clean stage step by step: fix points, their slots and the
// bulk-loaded R*-tree, clusters opened at free fix points, hulls, splits of
// crossed elements, hull edges and the final clean-up.
#include "geometry/snap_and_clean.h"

#include "geometry/convex_hull.h"
#include "geometry/duplicate_removal.h"
#include "geometry/element_passes.h"
#include "geometry/fix_point.h"
#include "geometry/fuzz_data.h"
#include "geometry/hull_processing.h"
#include "geometry/parallel.h"
#include "geometry/point_grid.h"
#include "services/cancel_poll.h"
#include "services/result_codes.h"
#include "win.h"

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

// Node storage of the fix-point tree. The tree is built once and only ever
// emptied as a whole, so its nodes come from a few large blocks released
// together rather than from one heap block each: on a large plan freeing
// node by node cost more than building the tree.
class NodeArena
{
public:
    NodeArena() = default;
    ~NodeArena() { Release(); }
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    void* Allocate(std::size_t bytes)
    {
        const std::size_t align = alignof(std::max_align_t);
        bytes = (bytes + align - 1) / align * align;
        if (bytes > m_Left)
        {
            const std::size_t size = bytes > kBlockSize ? bytes : kBlockSize;
            m_Blocks.reserve(m_Blocks.size() + 1);
            m_Next = static_cast<char*>(::operator new(size));
            m_Blocks.push_back(m_Next);
            m_Left = size;
        }
        void* memory = m_Next;
        m_Next += bytes;
        m_Left -= bytes;
        return memory;
    }

    void Release()
    {
        for (void* block : m_Blocks)
            ::operator delete(block);
        m_Blocks.clear();
        m_Next = nullptr;
        m_Left = 0;
    }

private:
    static const std::size_t kBlockSize = 256 * 1024;
    std::vector<void*> m_Blocks;
    char* m_Next = nullptr;
    std::size_t m_Left = 0;
};

template <typename T> class ArenaAllocator
{
public:
    typedef T value_type;
    template <typename U> struct rebind
    {
        typedef ArenaAllocator<U> other;
    };

    explicit ArenaAllocator(NodeArena& arena) : m_Arena(&arena) {}
    template <typename U> ArenaAllocator(const ArenaAllocator<U>& other) : m_Arena(other.m_Arena) {}

    T* allocate(std::size_t count) { return static_cast<T*>(m_Arena->Allocate(count * sizeof(T))); }
    void deallocate(T*, std::size_t) {}

    NodeArena* m_Arena;
};

template <typename T, typename U>
bool operator==(const ArenaAllocator<T>& a, const ArenaAllocator<U>& b)
{
    return a.m_Arena == b.m_Arena;
}

template <typename T, typename U>
bool operator!=(const ArenaAllocator<T>& a, const ArenaAllocator<U>& b)
{
    return a.m_Arena != b.m_Arena;
}

typedef bgi::rtree<FixPointValue, bgi::rstar<16, 4, 4, 32>, bgi::indexable<FixPointValue>,
                   bgi::equal_to<FixPointValue>, ArenaAllocator<FixPointValue>>
    FixPointTree;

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

void CollectFixPoints(const ElementList& elements, FixPointRows& rows)
{
    rows.m_Points.reserve(elements.size() * 2);
    rows.m_Owners.reserve(elements.size() * 2);
    rows.m_PointElements.reserve(elements.size() * 2);
    AcGePoint2d ends[2];
    uint32_t owner = 0;
    for (const CQndElement* element : elements)
    {
        int count = 0;
        element->GetEndPoints(ends, count);
        const char pointElement = element->m_Type == kPoint ? 1 : 0;
        for (int i = 0; i < count; ++i)
        {
            const AcGePoint2d& end = ends[i];
            if (!std::isfinite(end.x))
                TraceNonFiniteEnd(*element, static_cast<size_t>(count));
            if (!std::isfinite(end.y))
                TraceNonFiniteEnd(*element, static_cast<size_t>(count));
            rows.m_Points.push_back(end);
            rows.m_Owners.push_back(owner);
            rows.m_PointElements.push_back(pointElement);
        }
        ++owner;
    }
    rows.m_Redundant.assign(rows.m_Points.size(), 0);
}

// A slot per fix point that stayed unmarked. A non-finite point is near
// nothing, not even itself, so it can never join a cluster; it keeps its slot
// but stays out of the tree, whose bulk loading needs comparable coordinates.
// The slots are reserved in full first: a value holds its slot's address,
// which must survive the appends that follow.
void MakeSlots(FixPointRows& rows, std::vector<HullSlot>& slots, std::vector<FixPointValue>& values)
{
    std::vector<uint32_t>().swap(rows.m_Owners);
    std::vector<char>().swap(rows.m_PointElements);
    size_t count = 0;
    for (char redundant : rows.m_Redundant)
        if (!redundant)
            ++count;
    slots.reserve(count);
    values.reserve(count);
    for (size_t i = 0; i < rows.m_Points.size(); ++i)
    {
        if (rows.m_Redundant[i])
            continue;
        slots.push_back(HullSlot());
        const AcGePoint2d& p = rows.m_Points[i];
        if (std::isfinite(p.x) && std::isfinite(p.y))
            values.push_back(FixPointValue(BoostPoint(p.x, p.y), &slots.back()));
    }
    rows = FixPointRows();
}

// The box around a fix point in which its cluster's members lie.
BoostBox ClusterBox(const BoostPoint& point, double fuzz)
{
    const double x = bg::get<0>(point);
    const double y = bg::get<1>(point);
    return BoostBox(BoostPoint(x - fuzz, y - fuzz), BoostPoint(x + fuzz, y + fuzz));
}

// Per slot: whether the cluster its fix point would open holds another fix
// point, one in its box and at most the main tolerance away, which is what
// BuildHulls asks of the tree's hits. Most fix points have none near; they
// open no hull, so BuildHulls need not ask the tree for them. The grid only
// proposes candidates (from a little farther away); the test is the tree's.
std::vector<char> FindCrowdedSlots(const std::vector<FixPointValue>& values,
                                   const std::vector<HullSlot>& slots)
{
    std::vector<char> crowded(slots.size(), 0);
    std::vector<AcGePoint2d> points;
    points.reserve(values.size());
    for (const FixPointValue& value : values)
        points.push_back(AcGePoint2d(bg::get<0>(value.first), bg::get<1>(value.first)));
    const CQndPointGrid grid(points);
    std::vector<AcGePoint2d>().swap(points);
    const double fuzz = CFuzzData::m_MainFuzz;
    const double fuzz2 = fuzz * fuzz;
    // Far beyond the rounding of the grid's local frame.
    const double slack = 1e-9 * (std::fabs(grid.m_Origin.x) + std::fabs(grid.m_Origin.y) +
                                 grid.m_Width + grid.m_Height);
    const HullSlot* const firstSlot = slots.data();
    // Asked in bucket order: the cells one query scans are mostly at hand
    // from the one before.
    ParallelChunks(grid.m_BucketIndexes.size(), 4096,
                   [&](size_t begin, size_t end, size_t)
                   {
                       std::vector<uint32_t> near;
                       for (size_t k = begin; k < end; ++k)
                       {
                           const size_t i = grid.m_BucketIndexes[k];
                           const BoostPoint& p = values[i].first;
                           const double x = bg::get<0>(p);
                           const double y = bg::get<1>(p);
                           const double reach =
                               fuzz * (1.0 + 1e-6) + slack + 1e-9 * (std::fabs(x) + std::fabs(y));
                           grid.FindNearIndexes(grid.m_BucketPoints[k], reach, near);
                           const BoostBox box = ClusterBox(p, fuzz);
                           for (const uint32_t h : near)
                           {
                               const FixPointValue& hit = values[h];
                               if (hit.second == values[i].second ||
                                   !bg::intersects(hit.first, box))
                                   continue;
                               const double dx = x - bg::get<0>(hit.first);
                               const double dy = y - bg::get<1>(hit.first);
                               if (dx * dx + dy * dy <= fuzz2)
                               {
                                   crowded[static_cast<size_t>(values[i].second - firstSlot)] = 1;
                                   break;
                               }
                           }
                       }
                   });
    return crowded;
}

// Clusters of fix points within the main tolerance of a fix point that no
// hull holds yet; every cluster of two or more gets a hull. A fix point that
// is not crowded would make a cluster of itself alone.
void BuildHulls(const FixPointTree& tree, const std::vector<char>& crowded,
                const HullSlot* firstSlot, HullList& hulls)
{
    const double fuzz = CFuzzData::m_MainFuzz;
    const double fuzz2 = fuzz * fuzz;
    ClusterMembers members;
    std::vector<FixPointValue> hits;
    for (FixPointTree::const_iterator v = tree.begin(); v != tree.end(); ++v)
    {
        if (v->second->empty() && crowded[static_cast<size_t>(v->second - firstSlot)])
        {
            const double x = bg::get<0>(v->first);
            const double y = bg::get<1>(v->first);
            const BoostBox box = ClusterBox(v->first, fuzz);
            hits.clear();
            tree.query(bgi::intersects(box), std::back_inserter(hits));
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
void SiftElements(ElementList& elements, ElementList::iterator& it, ElementList& points,
                  ElementList* pool, double shortLength)
{
    const double tiny = CFuzzData::m_ElementalFuzz;
    while (it != elements.end())
    {
        CQndElement* element = *it;
        if (pool != nullptr && element->m_Curve != nullptr && element->m_Length <= shortLength)
            pool->splice(pool->end(), elements, it++);
        else if (element->m_Type == kPoint)
            points.splice(points.end(), elements, it++);
        else if (element->m_Length <= tiny)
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

int SnapAndCleanElements(ElementList& elements)
{
    if (elements.empty())
        return kResultNone;

    // Duplicates among the curve elements; the point elements wait aside and
    // come back at the end of the list.
    {
        ElementList points;
        try
        {
            RemoveDuplicateElementsSettingPointsAside(elements, CFuzzData::m_SubFuzz, &points);
        }
        catch (int code)
        {
            if (code == kCancelCode)
            {
                DeleteElements(points);
                throw;
            }
        }
        elements.splice(elements.end(), points);
    }

    std::vector<HullSlot> slots;
    std::vector<FixPointValue> values;
    {
        FixPointRows fixPoints;
        CollectFixPoints(elements, fixPoints);
        MarkRedundantPoints(fixPoints.m_Points, fixPoints.m_Owners, fixPoints.m_PointElements,
                            fixPoints.m_Redundant);
        MakeSlots(fixPoints, slots, values);
    }
    const std::vector<char> crowded = FindCrowdedSlots(values, slots);
    NodeArena arena;
    FixPointTree tree(values.begin(), values.end(), FixPointTree::parameters_type(),
                      FixPointTree::indexable_getter(), FixPointTree::value_equal(),
                      ArenaAllocator<FixPointValue>(arena));
    std::vector<FixPointValue>().swap(values);

    HullList hulls;
    HullListGuard guard(hulls);
    try
    {
        BuildHulls(tree, crowded, slots.data(), hulls);
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            tree.clear();
            slots.clear();
            guard.EraseAll();
            throw;
        }
        // Any other int ends the clustering; the hulls made so far go on.
    }
    // The hulls hold their outlines by now: the tree and the slots serve
    // nothing further, and hull processing needs the room.
    tree.clear();
    arena.Release();
    std::vector<HullSlot>().swap(slots);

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
