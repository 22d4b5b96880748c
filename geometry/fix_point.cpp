// Marking of redundant fix points through a point grid at the smallest
// tolerance: each query returns only the few records that coincide with it.
#include "geometry/fix_point.h"

#include "geometry/fuzz_data.h"
#include "geometry/parallel.h"
#include "services/cancel_poll.h"
#include "services/result_codes.h"
#include "win.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <list>
#include <utility>

namespace
{

bool IsFinitePoint(const AcGePoint2d& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

// Fix points whose neighbours the workers look up at a time; the marks of a
// block are then set, and the polls run, in fix-point order on the calling
// thread.
const size_t kMarkBlock = 1 << 16;
const size_t kMarkChunk = 2048;
// In place of a fix point to mark: the query found nothing, not even itself.
const size_t kNothingFound = static_cast<size_t>(-1);
// In place of a fix point to mark: the query found more than kMostNear
// points, and is made again on the calling thread if the fix point asks at
// its turn. Where many fix points coincide the first one marks the others,
// which then ask nothing: the workers must not list every pair of them.
const size_t kAskAtTurn = static_cast<size_t>(-2);
const size_t kMostNear = 64;

// Calls mark with each fix point that fix point i's near hits make
// redundant: any point element, and for a query that is not a point element
// the ends within subFuzz; the two ends of one element never mark each other.
template <class Mark>
void ForEachMarked(const std::vector<GridPoint>& grid, const std::vector<size_t>& gridIndex,
                   bool allFinite, const std::vector<AcGePoint2d>& points,
                   const std::vector<const CQndElement*>& elements, size_t i,
                   const std::vector<GridPoint*>& near, double subFuzz, Mark mark)
{
    const CQndElement* own = elements[i];
    const bool pointQuery = own->m_Type == kPoint;
    for (const GridPoint* hit : near)
    {
        const size_t g = static_cast<size_t>(hit - grid.data());
        const size_t h = allFinite ? g : gridIndex[g];
        const CQndElement* other = elements[h];
        if (other == own)
            continue;
        if (other->m_Type == kPoint || (!pointQuery && points[i].distanceTo(points[h]) < subFuzz))
            mark(h);
    }
}

// One fix point's query on the calling thread: the fix points it marks.
void MarkNear(const CQndPointGrid& index, const std::vector<GridPoint>& grid,
              const std::vector<size_t>& gridIndex, bool allFinite,
              const std::vector<AcGePoint2d>& points,
              const std::vector<const CQndElement*>& elements, size_t i,
              std::vector<char>& redundant)
{
    const AcGePoint2d local(points[i].x - index.m_Origin.x, points[i].y - index.m_Origin.y);
    std::vector<GridPoint*> near;
    index.CollectNear(local, CFuzzData::m_ElementalFuzz, near);
    ForEachMarked(grid, gridIndex, allFinite, points, elements, i, near, CFuzzData::m_SubFuzz,
                  [&](size_t h) { redundant[h] = 1; });
}

bool IsPointFixPoint(const FixPointPayload& payload)
{
    return (*boost::get<1>(payload))->m_Type == kPoint;
}

} // namespace

FixPoint MakeFixPoint(const AcGePoint2d& point, ElementList::const_iterator position)
{
    FixPoint record;
    record.m_Point = point;
    record.m_Payload = FixPointPayload(false, position);
    return record;
}

FixPointPayload* FixPointPayloadOf(FixPoint& record)
{
    return boost::any_cast<FixPointPayload>(&record.m_Payload);
}

bool IsRedundantFixPoint(const FixPoint& record)
{
    const FixPointPayload* payload = boost::any_cast<FixPointPayload>(&record.m_Payload);
    return payload != nullptr && boost::get<0>(*payload);
}

void MarkRedundantPoints(const std::vector<AcGePoint2d>& points,
                         const std::vector<const CQndElement*>& elements,
                         std::vector<char>& redundant)
{
    if (points.size() < 2)
        return;
    // The grid holds copies of the finite points, each naming its fix point
    // by its place in the vector: a non-finite point is near nothing, not even
    // itself, and an infinite one would stretch the grid over everything.
    // The places are kept only when some point stays out.
    size_t finiteCount = 0;
    for (const AcGePoint2d& point : points)
        if (IsFinitePoint(point))
            ++finiteCount;
    const bool allFinite = finiteCount == points.size();
    std::vector<GridPoint> grid;
    std::vector<size_t> gridIndex;
    grid.reserve(finiteCount);
    if (!allFinite)
        gridIndex.reserve(finiteCount);
    for (size_t i = 0; i < points.size(); ++i)
        if (IsFinitePoint(points[i]))
        {
            grid.push_back(GridPoint{points[i], boost::any()});
            if (!allFinite)
                gridIndex.push_back(i);
        }

    const double elementalFuzz = CFuzzData::m_ElementalFuzz;
    const double subFuzz = CFuzzData::m_SubFuzz;
    try
    {
        CQndPointGrid index(grid);
        // Whether a fix point marks a hit depends on the two alone, and a
        // redundant one asks nothing: the workers list, block by block, what
        // each fix point would mark, as (fix point, hit) in fix-point order,
        // and the marks follow in order once the block is looked up.
        std::vector<std::vector<std::pair<size_t, size_t>>> found;
        for (size_t first = 0; first < points.size(); first += kMarkBlock)
        {
            const size_t last = std::min(points.size(), first + kMarkBlock);
            found.resize((last - first + kMarkChunk - 1) / kMarkChunk);
            const size_t chunks = ParallelChunks(
                last - first, kMarkChunk,
                [&](size_t begin, size_t end, size_t chunk)
                {
                    std::vector<std::pair<size_t, size_t>>& out = found[chunk];
                    out.clear();
                    std::vector<GridPoint*> near;
                    for (size_t i = first + begin; i < first + end; ++i)
                    {
                        if (redundant[i] || !IsFinitePoint(points[i]))
                            continue;
                        const AcGePoint2d local(points[i].x - index.m_Origin.x,
                                                points[i].y - index.m_Origin.y);
                        if (!index.FindNear(local, elementalFuzz, near, kMostNear))
                            out.push_back(std::make_pair(i, kNothingFound));
                        if (near.size() > kMostNear)
                        {
                            out.push_back(std::make_pair(i, kAskAtTurn));
                            continue;
                        }
                        ForEachMarked(grid, gridIndex, allFinite, points, elements, i, near,
                                      subFuzz,
                                      [&](size_t h) { out.push_back(std::make_pair(i, h)); });
                    }
                });
            size_t chunk = 0;
            size_t next = 0;
            for (size_t i = first; i < last; ++i)
            {
                while (chunk < chunks && next == found[chunk].size())
                {
                    ++chunk;
                    next = 0;
                }
                const bool asks = !redundant[i];
                for (;
                     chunk < chunks && next < found[chunk].size() && found[chunk][next].first == i;
                     ++next)
                {
                    if (!asks)
                        continue;
                    const size_t h = found[chunk][next].second;
                    if (h == kNothingFound)
                        index.WarnNothingNear(AcGePoint2d(points[i].x - index.m_Origin.x,
                                                          points[i].y - index.m_Origin.y));
                    else if (h == kAskAtTurn)
                        MarkNear(index, grid, gridIndex, allFinite, points, elements, i, redundant);
                    else
                        redundant[h] = 1;
                }
                CancelPoll();
            }
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
            throw;
    }
}

int MarkRedundantFixPoints(std::vector<FixPoint>& records)
{
    if (records.size() < 2)
        return kResultOk;

    // Records made by MakeFixPoint go through the plain rows; others (a
    // payload missing or of another kind) take the traced way below.
    {
        std::vector<AcGePoint2d> points;
        std::vector<const CQndElement*> elements;
        std::vector<char> redundant;
        points.reserve(records.size());
        elements.reserve(records.size());
        redundant.reserve(records.size());
        bool plain = true;
        for (FixPoint& record : records)
        {
            const FixPointPayload* payload = FixPointPayloadOf(record);
            if (payload == nullptr)
            {
                plain = false;
                break;
            }
            points.push_back(record.m_Point);
            elements.push_back(*boost::get<1>(*payload));
            redundant.push_back(boost::get<0>(*payload) ? 1 : 0);
        }
        if (plain)
        {
            try
            {
                MarkRedundantPoints(points, elements, redundant);
            }
            catch (int code)
            {
                if (code == kCancelCode)
                    records.clear();
                throw;
            }
            for (size_t i = 0; i < records.size(); ++i)
                boost::get<0>(*FixPointPayloadOf(records[i])) = redundant[i] != 0;
            return kResultOk;
        }
    }

    // The grid moves the records into its own frame. Keeping the world points
    // lets them come back exactly (no rounding through the grid origin).
    std::vector<AcGePoint2d> world;
    world.reserve(records.size());
    bool allFinite = true;
    for (const FixPoint& record : records)
    {
        world.push_back(record.m_Point);
        allFinite = allFinite && IsFinitePoint(record.m_Point);
    }
    // A non-finite point is near nothing, not even itself, but an infinite one
    // would stretch the grid over everything; such records stay out of the
    // grid, which then holds copies of the others that name their records.
    std::vector<FixPoint> finite;
    if (!allFinite)
        for (size_t i = 0; i < records.size(); ++i)
            if (IsFinitePoint(world[i]))
                finite.push_back(FixPoint{world[i], boost::any(i)});
    std::vector<FixPoint>& gridRecords = allFinite ? records : finite;
    auto recordOf = [&](GridPoint* hit) -> size_t
    {
        if (allFinite)
            return static_cast<size_t>(hit - records.data());
        return boost::any_cast<size_t>(hit->m_Payload);
    };

    const double elementalFuzz = CFuzzData::m_ElementalFuzz;
    const double subFuzz = CFuzzData::m_SubFuzz;
    try
    {
        CQndPointGrid grid(gridRecords);
        std::vector<GridPoint> query(1);
        grid.SetQueryPoints(query);
        std::list<GridPointList> results;
        for (size_t i = 0; i < records.size(); ++i)
        {
            FixPointPayload* payload = FixPointPayloadOf(records[i]);
            if (payload == nullptr)
                OutputDebugStringA("\nError 12-12");
            else if (!boost::get<0>(*payload) && IsFinitePoint(world[i]))
            {
                query[0].m_Point.set(world[i].x - grid.m_Origin.x, world[i].y - grid.m_Origin.y);
                grid.QueryAll(results, elementalFuzz);
                const bool pointQuery = IsPointFixPoint(*payload);
                for (GridPoint* hit : results.front())
                {
                    const size_t h = recordOf(hit);
                    FixPoint& other = records[h];
                    if (other.m_Payload.empty())
                    {
                        OutputDebugStringA("\nError 12-12");
                        continue;
                    }
                    FixPointPayload* otherPayload = FixPointPayloadOf(other);
                    if (otherPayload == nullptr)
                    {
                        OutputDebugStringA("\nError 12-11");
                        continue;
                    }
                    // The two ends of one element never mark each other.
                    if (boost::get<1>(*otherPayload) == boost::get<1>(*payload))
                        continue;
                    if (IsPointFixPoint(*otherPayload) ||
                        (!pointQuery && world[i].distanceTo(world[h]) < subFuzz))
                        boost::get<0>(*otherPayload) = true;
                }
            }
            CancelPoll();
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            records.clear();
            throw;
        }
    }
    for (size_t i = 0; i < records.size(); ++i)
        records[i].m_Point = world[i];
    return kResultOk;
}
