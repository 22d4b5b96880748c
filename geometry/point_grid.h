// A uniform square grid over a set of points, filled by a counting sort. For
// each query point it lists the grid points within a distance, scanning the
// query's own cell and the ring of cells around it. Building a grid moves the
// caller's points into the grid's local frame and publishes that frame's
// origin in g_GridOrigin.
#pragma once
#include "arx.h"

#include <boost/any.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "geometry/parallel.h"
#include "geometry/unmade_storage.h"

struct GridPoint
{
    AcGePoint2d m_Point;
    boost::any m_Payload;
};

typedef std::list<GridPoint*> GridPointList;

// A row a grid fills on the engine's workers as it is built: its items are
// left unmade when it is sized, so that the pages are first touched by the
// workers that write them rather than cleared on the calling thread.
template <class T> using GridRow = std::vector<T, UnmadeItemsAllocator<T>>;

// World position of the local frame of the last grid built. Set under a lock
// (grids may be built on several threads at once); read it only while no
// grid is being built. Each grid has its own in m_Origin.
extern AcGePoint2d g_GridOrigin;

class CQndPointGrid
{
public:
    explicit CQndPointGrid(std::vector<GridPoint>& points);
    // A grid over a plain row of points in world coordinates, which stays as
    // it is: the grid keeps copies in its local frame and names each point by
    // its place in the row (FindNearIndexes). A point that is not finite stays
    // out, as it is near nothing. The origin is published as above.
    explicit CQndPointGrid(const std::vector<AcGePoint2d>& points)
        : CQndPointGrid(points.data(), points.size())
    {
    }
    explicit CQndPointGrid(const GridRow<AcGePoint2d>& points)
        : CQndPointGrid(points.data(), points.size())
    {
    }
    // The same over count points from points on.
    CQndPointGrid(const AcGePoint2d* points, size_t count);

    void SetQueryPoints(std::vector<GridPoint>& queries);
    int QueryAll(std::list<GridPointList>& results, double distance);
    uint64_t QueryPoint(uint64_t query, const double& distance, GridPointList& out);
    uint64_t QueryCell(uint64_t cell, uint64_t query, const double& distance, GridPointList& out);
    int QueryRing(int64_t ring, uint64_t cell, uint64_t query, GridPointList& out,
                  const double& distance);
    int Build();
    uint64_t GetCellIndex(const AcGePoint2d& point) const;
    void Clear();

    // The grid points within distance of localPoint (given in the grid's local
    // frame): the same points QueryPoint lists for a query at localPoint, but
    // in bucket order (column by column, row by row, vector order within a
    // cell). out is cleared first; QueryPoint's warning shows when nothing is
    // found. For passes whose outcome does not depend on the hit order: the
    // three cells of a column are scanned as one run, and out's storage is
    // reused, so a query allocates nothing. It reads the points as they were
    // when the grid was built (see m_BucketPoints).
    void CollectNear(const AcGePoint2d& localPoint, double distance,
                     std::vector<GridPoint*>& out) const;
    // What CollectNear lists, for a thread that must show nothing: no
    // warning, and a failed allocation comes through. False exactly when
    // CollectNear would warn; the caller may then warn in its own order.
    // Any number of threads may ask at once while nobody changes the grid.
    // The scan stops at the first point beyond most: out then holds most + 1
    // points, and the caller knows no more than that there are more.
    bool FindNear(const AcGePoint2d& localPoint, double distance, std::vector<GridPoint*>& out,
                  size_t most = static_cast<size_t>(-1)) const
    {
        return FindNearIn(m_Buckets, localPoint, distance, out, most);
    }
    // What FindNear lists, as places in the row of a grid built from a
    // plain row; nothing for a grid built from GridPoints.
    bool FindNearIndexes(const AcGePoint2d& localPoint, double distance, std::vector<uint32_t>& out,
                         size_t most = static_cast<size_t>(-1)) const
    {
        return FindNearIn(m_BucketIndexes, localPoint, distance, out, most);
    }
    // What FindNear lists, as the buckets themselves (places in
    // m_BucketPoints and m_BucketIndexes).
    bool FindNearBuckets(const AcGePoint2d& localPoint, double distance, std::vector<uint32_t>& out,
                         size_t most = static_cast<size_t>(-1)) const
    {
        out.clear();
        if (m_CellCount == 0 || m_BucketPoints.empty())
            return true;
        ScanNear(localPoint, distance,
                 [&](uint64_t k)
                 {
                     out.push_back(static_cast<uint32_t>(k));
                     return out.size() <= most;
                 });
        return !out.empty();
    }
    // Either of the two above: what buckets (m_Buckets or m_BucketIndexes)
    // holds for the grid points found; nothing when buckets does not match
    // the grid's points.
    template <class Bucket>
    bool FindNearIn(const GridRow<Bucket>& buckets, const AcGePoint2d& localPoint, double distance,
                    std::vector<Bucket>& out, size_t most = static_cast<size_t>(-1)) const
    {
        out.clear();
        if (m_CellCount == 0 || buckets.empty() || m_BucketPoints.size() != buckets.size())
            return true;
        ScanNear(localPoint, distance,
                 [&](uint64_t k)
                 {
                     out.push_back(buckets[static_cast<size_t>(k)]);
                     return out.size() <= most;
                 });
        return !out.empty();
    }
    // CollectNear's warning for a query at localPoint that found nothing.
    void WarnNothingNear(const AcGePoint2d& localPoint) const;

    uint64_t m_Side = 0;
    uint64_t m_CellCount = 0;
    int64_t m_PointCount = 0;
    std::vector<GridPoint>* m_pPoints = nullptr;
    uint64_t m_QueryCount = 0;
    std::vector<GridPoint>* m_pQueries = nullptr;
    GridRow<uint64_t> m_CellOffsets;
    GridRow<GridPoint*> m_Buckets;
    double m_Width = 0.0;
    double m_Height = 0.0;
    AcGePoint2d m_Origin;
    // The positions of m_Buckets, copied side by side when the grid is
    // built: CollectNear scans a run of cells without reaching into the
    // caller's records.
    GridRow<AcGePoint2d> m_BucketPoints;
    // Set by Build when every grid point lies at or beyond the local origin
    // and the extent is a positive finite size: the column and row of a
    // coordinate then never fall as it grows, and FindNear scans only the
    // cells a query's reach overlaps instead of all nine around it.
    bool m_Monotone = false;
    // For a grid built from a plain row: the row's place of each bucket.
    GridRow<uint32_t> m_BucketIndexes;

private:
    // Calls visit(k) for every bucket k within distance of localPoint, in
    // bucket order, until it returns false.
    template <class Visit>
    void ScanNear(const AcGePoint2d& localPoint, double distance, Visit visit) const;
    // The cells FindNear has to scan along one axis: from first to last, of
    // those the nine-cell block holds, the ones value +- distance can reach.
    void NarrowRange(double value, double distance, double extent, uint64_t& first,
                     uint64_t& last) const;
    // After a sort by cell that failed: every row as it would be had it been
    // cleared when it was sized, its size kept.
    void ClearRowsLeftUnmade();
};

int MovePointsToOrigin(std::vector<GridPoint>& points, const AcGePoint2d& origin);

// What the queries of a pass in which every grid point asks about its own
// neighbours appended, gathered by the asking point's place (its index in
// the grid's GridPoint vector or plain row): the values of place p are
// m_Values[m_Starts[p]] up to m_Values[m_Starts[p + 1]], in the order the
// query appended them.
struct GatheredValues
{
    std::vector<uint32_t> m_Starts;
    std::vector<uint32_t> m_Values;
};

// What a query of GatherByBucket appends in place of hits: it found
// nothing, not even its own point; or it found more than kGatherMostNear
// points, and is to be asked again on the calling thread if the place still
// asks at its turn (where many points coincide the first one marks the
// others, which then ask nothing: the workers must not list every pair).
const uint32_t kGatherNothingFound = static_cast<uint32_t>(-1);
const uint32_t kGatherAskAtTurn = static_cast<uint32_t>(-2);
const size_t kGatherMostNear = 64;

// The grid points within distance of bucket k's point, for a query of
// GatherByBucket: into near (from buckets, m_Buckets or m_BucketIndexes),
// with the markers above appended to out as they apply. False when near is
// not to be looked at (more than kGatherMostNear found).
template <class Bucket>
bool GatherNear(const CQndPointGrid& grid, const GridRow<Bucket>& buckets, size_t k,
                double distance, std::vector<Bucket>& near, std::vector<uint32_t>& out)
{
    if (!grid.FindNearIn(buckets, grid.m_BucketPoints[k], distance, near, kGatherMostNear))
        out.push_back(kGatherNothingFound);
    if (near.size() > kGatherMostNear)
    {
        out.push_back(kGatherAskAtTurn);
        return false;
    }
    return true;
}

// Goes through what place gathered, in order: nothing() for a query that
// found nothing, askAtTurn() for one that found too many, hit(value) for
// every other value.
template <class Nothing, class AskAtTurn, class Hit>
void ForEachGathered(const GatheredValues& gathered, size_t place, Nothing nothing,
                     AskAtTurn askAtTurn, Hit hit)
{
    for (uint32_t m = gathered.m_Starts[place]; m < gathered.m_Starts[place + 1]; ++m)
    {
        const uint32_t value = gathered.m_Values[m];
        if (value == kGatherNothingFound)
            nothing();
        else if (value == kGatherAskAtTurn)
            askAtTurn();
        else
            hit(value);
    }
}

// Calls query(bucket, place, out) once for every bucket of grid, on the
// engine's workers, and gathers what each call appends to out (at most
// 65535 values) by place; count is the number of places. The buckets are
// asked in their own order, so that the cells one query scans are mostly at
// hand from the one before, which asking in the places' order (all over
// the plan) loses.
template <class Query>
void GatherByBucket(const CQndPointGrid& grid, size_t count, Query query, GatheredValues& gathered)
{
    const bool indexed = !grid.m_BucketIndexes.empty();
    // A grid whose building failed half-way asks nothing, as its queries
    // find nothing.
    const bool whole =
        grid.m_CellCount != 0 && (indexed ? grid.m_BucketIndexes.size() : grid.m_Buckets.size()) ==
                                     grid.m_BucketPoints.size();
    const size_t buckets = whole ? grid.m_BucketPoints.size() : 0;
    auto placeOf = [&](size_t k) -> uint32_t
    {
        if (indexed)
            return grid.m_BucketIndexes[k];
        return static_cast<uint32_t>(grid.m_Buckets[k] - grid.m_pPoints->data());
    };
    // Per chunk of buckets: the first bucket, how many values each bucket's
    // call appended, and the values one after another.
    struct Part
    {
        size_t m_Begin;
        std::vector<uint16_t> m_Counts;
        std::vector<uint32_t> m_Values;
    };
    const size_t kChunk = 4096;
    std::vector<Part> parts((buckets + kChunk - 1) / kChunk);
    const size_t chunks =
        ParallelChunks(buckets, kChunk,
                       [&](size_t begin, size_t end, size_t chunk)
                       {
                           Part& part = parts[chunk];
                           part.m_Begin = begin;
                           part.m_Counts.reserve(end - begin);
                           for (size_t k = begin; k < end; ++k)
                           {
                               const size_t before = part.m_Values.size();
                               query(k, placeOf(k), part.m_Values);
                               const size_t added = part.m_Values.size() - before;
                               if (added > 0xFFFF)
                                   throw std::length_error("GatherByBucket");
                               part.m_Counts.push_back(static_cast<uint16_t>(added));
                           }
                       });
    // Every bucket names a place of its own, so the workers write where no
    // other bucket does: first the counts by place, then, once they add up
    // to the starts, the values.
    gathered.m_Starts.assign(count + 1, 0);
    ParallelChunks(chunks, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t chunk = begin; chunk < end; ++chunk)
                       {
                           size_t k = parts[chunk].m_Begin;
                           for (const uint16_t added : parts[chunk].m_Counts)
                               gathered.m_Starts[placeOf(k++) + 1] = added;
                       }
                   });
    for (size_t p = 0; p < count; ++p)
        gathered.m_Starts[p + 1] += gathered.m_Starts[p];
    gathered.m_Values.resize(gathered.m_Starts[count]);
    ParallelChunks(chunks, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t chunk = begin; chunk < end; ++chunk)
                       {
                           Part& part = parts[chunk];
                           size_t k = part.m_Begin;
                           const uint32_t* value = part.m_Values.data();
                           for (const uint16_t added : part.m_Counts)
                           {
                               if (added != 0)
                               {
                                   uint32_t* to =
                                       gathered.m_Values.data() + gathered.m_Starts[placeOf(k)];
                                   for (uint16_t i = 0; i < added; ++i)
                                       *to++ = *value++;
                               }
                               ++k;
                           }
                           std::vector<uint16_t>().swap(part.m_Counts);
                           std::vector<uint32_t>().swap(part.m_Values);
                       }
                   });
}

template <class Visit>
void CQndPointGrid::ScanNear(const AcGePoint2d& localPoint, double distance, Visit visit) const
{
    const uint64_t cell = GetCellIndex(localPoint);
    const uint64_t column = cell / m_Side;
    const uint64_t row = cell % m_Side;
    uint64_t firstColumn = column > 0 ? column - 1 : 0;
    uint64_t lastColumn = column + 1 < m_Side ? column + 1 : column;
    uint64_t firstRow = row > 0 ? row - 1 : 0;
    uint64_t lastRow = row + 1 < m_Side ? row + 1 : row;
    // A reach far below the cell size mostly leaves the own cell alone:
    // skipping cells that hold no point within distance changes neither the
    // points found nor their order.
    if (m_Monotone && std::isfinite(localPoint.x) && std::isfinite(localPoint.y) &&
        distance >= 0.0 && std::isfinite(distance))
    {
        NarrowRange(localPoint.x, distance, m_Width, firstColumn, lastColumn);
        NarrowRange(localPoint.y, distance, m_Height, firstRow, lastRow);
    }
    // The test is distanceTo's, the root of the sum of the squares, but a
    // sum far inside or far outside distance squared decides it without the
    // root: the root of a sum beyond four times the square is near twice
    // distance, of one below a quarter of it near half, far beyond what
    // rounding moves. Only where the square of distance is a normal number.
    const bool quick = distance >= 1e-150 && distance <= 1e150;
    const double square = distance * distance;
    const double surelyIn = quick ? 0.25 * square : -1.0;
    const double surelyOut = quick ? 4.0 * square : HUGE_VAL;
    const double x = localPoint.x;
    const double y = localPoint.y;
    for (uint64_t i = firstColumn; i <= lastColumn && firstRow <= lastRow; ++i)
    {
        // Cells are numbered column by column: the rows of one column
        // are one run of buckets.
        const uint64_t base = i * m_Side;
        const uint64_t end = m_CellOffsets[base + lastRow + 1];
        for (uint64_t k = m_CellOffsets[base + firstRow]; k < end; ++k)
        {
            const double dx = m_BucketPoints[k].x - x;
            const double dy = m_BucketPoints[k].y - y;
            const double sum = dx * dx + dy * dy;
            if (sum > surelyOut)
                continue;
            if ((sum < surelyIn || std::sqrt(sum) <= distance) && !visit(k))
                return;
        }
    }
}

// Inline: every point of a build and every query asks it.
inline uint64_t CQndPointGrid::GetCellIndex(const AcGePoint2d& point) const
{
    if (m_Side == 0)
        return 0;
    const double side = static_cast<double>(m_Side);
    // Left of or below the grid (and NaN) counts as a huge unsigned index and
    // lands in the last column or row, like everything beyond the far border.
    // The floor lies in [0, m_Side) exactly when the value does, and there
    // truncation is the floor: no floor call per point.
    auto limit = [this, side](double value) -> uint64_t
    {
        if (!(value >= 0.0) || value >= side)
            return m_Side - 1;
        return static_cast<uint64_t>(value);
    };
    const uint64_t column = limit(side * point.x / m_Width);
    const uint64_t row = limit(side * point.y / m_Height);
    return m_Side * column + row;
}
