// Marking of redundant fix points through a point grid at the smallest
// tolerance: each query returns only the few records that coincide with it.
#include "geometry/fix_point.h"

#include "geometry/fuzz_data.h"
#include "geometry/parallel.h"
#include "services/cancel_poll.h"
#include "services/result_codes.h"
#include "win.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace
{

bool IsFinitePoint(const AcGePoint2d& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

// The plain rows of the fix points.
struct FixPointRows
{
    const std::vector<AcGePoint2d>& m_Points;
    const std::vector<uint32_t>& m_Owners;
    const std::vector<char>& m_PointElements;
};

// Calls mark with each fix point that fix point i's near hits make
// redundant: any point element, and for a query that is not a point element
// the ends within subFuzz; the two ends of one element never mark each other.
template <class Mark>
void ForEachMarked(const FixPointRows& rows, size_t i, const std::vector<uint32_t>& near,
                   double subFuzz, Mark mark)
{
    const uint32_t own = rows.m_Owners[i];
    const bool pointQuery = rows.m_PointElements[i] != 0;
    for (const uint32_t h : near)
    {
        if (rows.m_Owners[h] == own)
            continue;
        if (rows.m_PointElements[h] ||
            (!pointQuery && rows.m_Points[i].distanceTo(rows.m_Points[h]) < subFuzz))
            mark(h);
    }
}

// Whether world points a and b lie less than distance apart, the test
// ForEachMarked makes, decided from their copies in a grid's local frame
// (localA and localB, at hand in the grid's buckets) unless the two
// distances may fall on different sides of distance: the local copies are
// off by at most half a unit in the last place of each coordinate.
bool CloserThan(const AcGePoint2d& localA, const AcGePoint2d& localB, const AcGePoint2d& a,
                const AcGePoint2d& b, double distance)
{
    const double local = localA.distanceTo(localB);
    const double margin = 16.0 * DBL_EPSILON *
                          (std::fabs(localA.x) + std::fabs(localA.y) + std::fabs(localB.x) +
                           std::fabs(localB.y) + distance);
    if (local < distance - margin)
        return true;
    if (local > distance + margin)
        return false;
    return a.distanceTo(b) < distance;
}

AcGePoint2d LocalPoint(const CQndPointGrid& index, const AcGePoint2d& point)
{
    return AcGePoint2d(point.x - index.m_Origin.x, point.y - index.m_Origin.y);
}

// One fix point's query on the calling thread: the fix points it marks.
void MarkNear(const CQndPointGrid& index, const FixPointRows& rows, size_t i,
              std::vector<char>& redundant)
{
    std::vector<uint32_t> near;
    if (!index.FindNearIndexes(LocalPoint(index, rows.m_Points[i]), CFuzzData::m_ElementalFuzz,
                               near))
        index.WarnNothingNear(LocalPoint(index, rows.m_Points[i]));
    ForEachMarked(rows, i, near, CFuzzData::m_SubFuzz, [&](size_t h) { redundant[h] = 1; });
}

// What a worker's last grid query of a marking pass found: the pass, the
// point it asked about and whether it found anything (the hits stay in the
// worker's own list). Passes are numbered from 1.
struct NearCache
{
    uint64_t m_Pass = 0;
    AcGePoint2d m_Point;
    bool m_Found = false;
};

std::atomic<uint64_t> g_MarkPasses(0);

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

// Buckets one worker copies the owners and flags of at a time, at least.
const size_t kBucketChunk = 16384;

void MarkRedundantPoints(const std::vector<AcGePoint2d>& points,
                         const std::vector<uint32_t>& owners,
                         const std::vector<char>& pointElements, std::vector<char>& redundant)
{
    if (points.size() < 2)
        return;
    const FixPointRows rows{points, owners, pointElements};
    const double elementalFuzz = CFuzzData::m_ElementalFuzz;
    const double subFuzz = CFuzzData::m_SubFuzz;
    try
    {
        // The grid keeps its own copies of the finite points: a non-finite
        // point is near nothing, not even itself, and an infinite one would
        // stretch the grid over everything.
        const CQndPointGrid index(points);
        // Whether a fix point marks a hit depends on the two alone, and a
        // redundant one asks nothing: the workers list what each fix point
        // would mark, and the marks follow in fix-point order.
        GatheredValues marks;
        // The owners and flags of the grid's points in bucket order, so
        // that a query and its hits, which lie close to it among the
        // buckets, read them side by side rather than all over the rows:
        // bit 0 a point element, bit 1 redundant on entry.
        const GridRow<uint32_t>& places = index.m_BucketIndexes;
        std::vector<uint32_t> bucketOwners(places.size());
        std::vector<unsigned char> bucketFlags(places.size());
        ParallelChunks(places.size(), kBucketChunk,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t k = begin; k < end; ++k)
                           {
                               const uint32_t i = places[k];
                               bucketOwners[k] = owners[i];
                               bucketFlags[k] = static_cast<unsigned char>(
                                   (pointElements[i] != 0 ? 1 : 0) | (redundant[i] ? 2 : 0));
                           }
                       });
        const uint64_t pass = g_MarkPasses.fetch_add(1) + 1;
        GatherByBucket(
            index, points.size(),
            [&](size_t k, uint32_t i, std::vector<uint32_t>& out)
            {
                if (bucketFlags[k] & 2)
                    return;
                static thread_local std::vector<uint32_t> near;
                static thread_local NearCache cache;
                // An earlier fix point h that this one would mark would have
                // marked this one at its turn, unless h is a point element
                // and this one is not (the one rule that goes one way): if
                // h was not redundant then, this one asks nothing; if it
                // was, marking it again changes nothing. Such marks are not
                // listed.
                const bool pointQuery = (bucketFlags[k] & 1) != 0;
                // The ends that meet at a point follow one another in its
                // cell: a query at the very point the last one asked about
                // finds what that one found.
                const AcGePoint2d& at = index.m_BucketPoints[k];
                if (cache.m_Pass != pass || !(at.x == cache.m_Point.x && at.y == cache.m_Point.y))
                {
                    cache.m_Pass = pass;
                    cache.m_Point = at;
                    cache.m_Found = index.FindNearBuckets(at, elementalFuzz, near, kGatherMostNear);
                }
                if (!cache.m_Found)
                    out.push_back(kGatherNothingFound);
                if (near.size() > kGatherMostNear)
                {
                    out.push_back(kGatherAskAtTurn);
                    return;
                }
                const uint32_t own = bucketOwners[k];
                const AcGePoint2d& local = index.m_BucketPoints[k];
                for (const uint32_t kk : near)
                {
                    if (bucketOwners[kk] == own)
                        continue;
                    const uint32_t h = places[kk];
                    const bool pointHit = (bucketFlags[kk] & 1) != 0;
                    if (pointHit || (!pointQuery && CloserThan(local, index.m_BucketPoints[kk],
                                                               points[i], points[h], subFuzz)))
                        if (h > i || (pointHit && !pointQuery))
                            out.push_back(h);
                }
            },
            marks);
        std::vector<uint32_t>().swap(bucketOwners);
        std::vector<unsigned char>().swap(bucketFlags);
        for (size_t i = 0; i < points.size(); ++i)
        {
            if (!redundant[i])
                ForEachGathered(
                    marks, i, [&] { index.WarnNothingNear(LocalPoint(index, points[i])); },
                    [&] { MarkNear(index, rows, i, redundant); },
                    [&](uint32_t h) { redundant[h] = 1; });
            CancelPoll();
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
        std::vector<uint32_t> owners;
        std::vector<char> pointElements;
        std::vector<char> redundant;
        points.reserve(records.size());
        owners.reserve(records.size());
        pointElements.reserve(records.size());
        redundant.reserve(records.size());
        std::unordered_map<const CQndElement*, uint32_t> numbers;
        bool plain = true;
        for (FixPoint& record : records)
        {
            const FixPointPayload* payload = FixPointPayloadOf(record);
            if (payload == nullptr)
            {
                plain = false;
                break;
            }
            const CQndElement* element = *boost::get<1>(*payload);
            points.push_back(record.m_Point);
            owners.push_back(
                numbers.emplace(element, static_cast<uint32_t>(numbers.size())).first->second);
            pointElements.push_back(element->m_Type == kPoint ? 1 : 0);
            redundant.push_back(boost::get<0>(*payload) ? 1 : 0);
        }
        if (plain)
        {
            try
            {
                MarkRedundantPoints(points, owners, pointElements, redundant);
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
