// Duplicate and coincident element removal. Candidates come from a point grid
// over mid points or samples; the exact test runs only on grid hits.
#include "geometry/duplicate_removal.h"

#include "geometry/fuzz_data.h"
#include "geometry/parallel.h"
#include "geometry/unmade_storage.h"
#include "services/cancel_poll.h"
#include "services/result_codes.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

const int kClosedSampleCount = 5;
// Elements one worker reads the mid points of at a time, at least.
const size_t kMidPointChunk = 4096;
bool EndPointLess(const AcGePoint2d& a, const AcGePoint2d& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// An element's end points sorted by x, then y: first and last, or none.
struct SortedEnds
{
    AcGePoint2d m_First;
    AcGePoint2d m_Last;
    bool m_Known = false;
    bool m_Empty = true;
};

// The sorted ends of the element of record r, asked of the element once.
// Few records ever need theirs (most find only themselves), so they are
// kept by record rather than in a row for every record.
typedef std::unordered_map<size_t, SortedEnds> SortedEndsCache;

const SortedEnds& SortedEndsOf(size_t r, const std::vector<ElementList::iterator>& owners,
                               SortedEndsCache& cache, std::deque<AcGePoint2d>& scratch)
{
    SortedEnds& ends = cache[r];
    if (!ends.m_Known)
    {
        (*owners[r])->GetEndPoints(scratch);
        ends.m_Known = true;
        ends.m_Empty = scratch.empty();
        if (scratch.size() > 2)
            std::sort(scratch.begin(), scratch.end(), EndPointLess);
        if (!ends.m_Empty)
        {
            // Two points sort by one comparison.
            ends.m_First = scratch.front();
            ends.m_Last = scratch.back();
            if (EndPointLess(ends.m_Last, ends.m_First))
                std::swap(ends.m_First, ends.m_Last);
        }
    }
    return ends;
}

// Removes the elements whose records are marked, in record order.
void RemoveMarked(ElementList& elements, const std::vector<ElementList::iterator>& owners,
                  const std::vector<char>& duplicate)
{
    for (size_t r = 0; r < owners.size(); ++r)
    {
        if (!duplicate[r])
            continue;
        CQndElement* element = *owners[r];
        elements.erase(owners[r]);
        delete element;
    }
}

} // namespace

int RemoveDuplicateElements(ElementList& elements, const double& tol)
{
    return RemoveDuplicateElementsSettingPointsAside(elements, tol, nullptr);
}

int RemoveDuplicateElementsSettingPointsAside(ElementList& elements, const double& tol,
                                              ElementList* points, std::vector<CQndElement*>* kept)
{
    if (kept != nullptr)
        kept->clear();
    const size_t sizeBefore = elements.size();
    // Mid points in the grid; element, mark and sorted ends beside it, by
    // record index, so that no record carries a payload to allocate or copy.
    // Room for every element: one walk over the list rather than a count
    // of the non-point elements first.
    std::vector<GridPoint> records;
    std::vector<ElementList::iterator> owners;
    // The element of each record, for kept.
    std::vector<CQndElement*> ownElements;
    records.reserve(sizeBefore);
    owners.reserve(sizeBefore);
    if (kept != nullptr)
        ownElements.reserve(sizeBefore);
    size_t setAside = 0;
    {
        // One walk takes the positions; the workers read the types and the
        // mid points of elements that hold their own curve (a linked one
        // asks its reader, on this thread, in list order).
        std::vector<ElementList::iterator> positions;
        positions.reserve(sizeBefore);
        for (ElementList::iterator it = elements.begin(); it != elements.end(); ++it)
            positions.push_back(it);
        const size_t total = positions.size();
        // Filled on the workers; a mid point only where one was read.
        GridRow<AcGePoint2d> mids(total);
        GridRow<CQndElement*> pointers(total);
        // Per position: 0 a point element, 1 a mid point read, 2 a mid point
        // still to read.
        GridRow<char> kinds(total);
        ParallelChunks(total, kMidPointChunk,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t i = begin; i < end; ++i)
                           {
                               pointers[i] = *positions[i];
                               const CQndElement& element = *pointers[i];
                               if (element.m_Type == kPoint)
                                   kinds[i] = 0;
                               else if (element.IsLinked())
                                   kinds[i] = 2;
                               else
                               {
                                   ::new (static_cast<void*>(&mids[i]))
                                       AcGePoint2d(element.GetMidPoint());
                                   kinds[i] = 1;
                               }
                           }
                       });
        for (size_t i = 0; i < total; ++i)
        {
            const ElementList::iterator it = positions[i];
            if (kinds[i] != 0)
            {
                records.push_back(
                    GridPoint{kinds[i] == 1 ? mids[i] : pointers[i]->GetMidPoint(), boost::any()});
                owners.push_back(it);
                if (kept != nullptr)
                    ownElements.push_back(pointers[i]);
            }
            else if (points != nullptr)
            {
                points->splice(points->end(), elements, it);
                ++setAside;
            }
        }
    }
    const size_t count = records.size();
    if (count == 0)
        return 0;
    std::vector<char> duplicate(count, 0);

    try
    {
        SortedEndsCache ends;
        std::deque<AcGePoint2d> scratch;
        CQndPointGrid grid(records);
        // The grid hits of a record depend on the record alone: the workers
        // list them; the exact test asks the elements, and so stays on this
        // thread, in record order, where a record marked meanwhile skips its
        // hits as it skipped its query.
        GatheredValues found;
        GatherByBucket(
            grid, count,
            [&](size_t k, uint32_t r, std::vector<uint32_t>& out)
            {
                static thread_local std::vector<GridPoint*> near;
                if (!GatherNear(grid, grid.m_Buckets, k, tol, near, out))
                    return;
                // Every element has one record: another record is another
                // element.
                for (const GridPoint* hit : near)
                {
                    const size_t h = static_cast<size_t>(hit - records.data());
                    if (h != r)
                        out.push_back(static_cast<uint32_t>(h));
                }
            },
            found);
        std::vector<GridPoint*> near;
        for (size_t r = 0; r < count; ++r)
        {
            // The exact test of a record and a hit of another element.
            auto test = [&](size_t h)
            {
                // The own ends are asked for only when another mid point is
                // near: most records find only themselves.
                const SortedEnds& mine = SortedEndsOf(r, owners, ends, scratch);
                const SortedEnds& theirs = SortedEndsOf(h, owners, ends, scratch);
                if (mine.m_Empty || theirs.m_Empty)
                    return;
                if (mine.m_First.distanceTo(theirs.m_First) < tol &&
                    mine.m_Last.distanceTo(theirs.m_Last) < tol)
                {
                    duplicate[h] = 1;
                    // A bridge that stands for a drawn piece is drawn.
                    if (!(*owners[h])->m_Bridge)
                        (*owners[r])->m_Bridge = false;
                }
            };
            if (!duplicate[r])
                ForEachGathered(
                    found, r, [&] { grid.WarnNothingNear(records[r].m_Point); },
                    [&]
                    {
                        grid.CollectNear(records[r].m_Point, tol, near);
                        for (const GridPoint* hit : near)
                        {
                            const size_t other = static_cast<size_t>(hit - records.data());
                            if (owners[other] != owners[r])
                                test(other);
                        }
                    },
                    [&](uint32_t h) { test(h); });
            CancelPoll();
        }
        grid.Clear();
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            RemoveMarked(elements, owners, duplicate);
            throw;
        }
        return 0;
    }
    RemoveMarked(elements, owners, duplicate);
    if (kept != nullptr)
    {
        kept->reserve(elements.size());
        for (size_t r = 0; r < count; ++r)
            if (!duplicate[r])
                kept->push_back(ownElements[r]);
    }
    return static_cast<int>(sizeBefore - setAside - elements.size());
}

int RemoveCoincidentClosedElements(ElementList& elements)
{
    if (elements.empty())
        return 0;
    size_t closedCount = 0;
    for (const CQndElement* element : elements)
        if (element->IsClosed())
            ++closedCount;
    if (closedCount == 0)
        return 0;

    // Sample points in the grid, each with its element beside it.
    std::vector<GridPoint> records;
    std::vector<ElementList::iterator> owners;
    records.reserve(closedCount * kClosedSampleCount);
    owners.reserve(closedCount * kClosedSampleCount);
    std::list<AcGePoint2d> samples;
    for (ElementList::iterator it = elements.begin(); it != elements.end(); ++it)
    {
        if (!(*it)->IsClosed())
            continue;
        samples.clear();
        (*it)->GetEqualStepPoints(kClosedSampleCount, samples);
        if (!samples.empty())
            samples.pop_back();
        for (const AcGePoint2d& point : samples)
        {
            records.push_back(GridPoint{point, boost::any()});
            owners.push_back(it);
        }
    }

    typedef std::set<ElementList::iterator, CQndElement::ElementComparator2> MarkedSet;
    MarkedSet marked;
    try
    {
        CQndPointGrid grid(records);
        std::vector<GridPoint*> near;
        // Hits per other element, in ascending id.
        std::map<ElementList::iterator, int, CQndElement::ElementComparator2> hitCounts;
        size_t runStart = 0;
        while (runStart < records.size())
        {
            const ElementList::iterator own = owners[runStart];
            size_t runEnd = runStart;
            while (runEnd < records.size() && owners[runEnd] == own)
                ++runEnd;
            if (marked.find(own) == marked.end())
            {
                for (size_t i = runStart; i < runEnd; ++i)
                {
                    grid.CollectNear(records[i].m_Point, CFuzzData::m_ElementalFuzz, near);
                    for (const GridPoint* hit : near)
                    {
                        const ElementList::iterator other =
                            owners[static_cast<size_t>(hit - records.data())];
                        if (other != own)
                            ++hitCounts[other];
                    }
                }
                const int runLength = static_cast<int>(runEnd - runStart);
                for (const auto& entry : hitCounts)
                    if (entry.second == runLength)
                        marked.insert(entry.first);
                hitCounts.clear();
            }
            CancelPoll();
            runStart = runEnd;
        }
        grid.Clear();
    }
    catch (int code)
    {
        if (code == kCancelCode)
            throw;
        return 0;
    }

    const int removed = static_cast<int>(marked.size());
    for (ElementList::iterator position : marked)
    {
        CQndElement* element = *position;
        elements.erase(position);
        delete element;
    }
    return removed;
}
