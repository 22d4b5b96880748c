#include "geometry/point_grid.h"

#include "geometry/fuzz_data.h"
#include "services/message_box.h"
#include "services/result_codes.h"
#include "win.h"
#include "services/format_double.h"

#include <cfloat>
#include <cmath>
#include <cwchar>
#include <mutex>

#include <algorithm>
#include <atomic>
#include <memory>

AcGePoint2d g_GridOrigin(0.0, 0.0);

namespace
{

// Grids are built on several threads at once; each keeps its own origin in
// m_Origin, and the global is only set under this lock.
std::mutex g_GridOriginMutex;

void PublishOrigin(const AcGePoint2d& origin)
{
    std::lock_guard<std::mutex> lock(g_GridOriginMutex);
    g_GridOrigin = origin;
}

const int kResultNoPoints = -111;

// The number of cells along each side for n points: the largest side whose
// square does not exceed n.
uint64_t GridSide(uint64_t n)
{
    uint64_t side = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    while (side * side > n)
        --side;
    while ((side + 1) * (side + 1) <= n)
        ++side;
    return side;
}

void TracePoint(const AcGePoint2d& point)
{
    if (!std::isfinite(point.x))
        OutputDebugString(L"\nQNAN_1!");
    if (!std::isfinite(point.y))
        OutputDebugString(L"\nQNAN!_2");
}

// Points one worker measures or moves at a time, at least.
const size_t kExtentChunk = 16384;

// The extent of points[0, count) as one walk with "if (x < min) min = x" (and
// the like) gives it, leaving out the points that are not finite when
// finiteOnly is set; measured in chunks on the engine's workers and joined in
// chunk order, which keeps the value a walk keeps among equal ones (0 and
// -0). finite counts the finite points, and nonFinite tells whether any
// point is not.
struct Extent
{
    double m_MinX = DBL_MAX;
    double m_MinY = DBL_MAX;
    double m_MaxX = -DBL_MAX;
    double m_MaxY = -DBL_MAX;
    size_t m_Finite = 0;
    bool m_NonFinite = false;

    void Add(double x, double y)
    {
        if (x < m_MinX)
            m_MinX = x;
        if (x > m_MaxX)
            m_MaxX = x;
        if (y < m_MinY)
            m_MinY = y;
        if (y > m_MaxY)
            m_MaxY = y;
    }
};

template <class PointOf> Extent MeasureExtent(size_t count, bool finiteOnly, PointOf pointOf)
{
    std::vector<Extent> parts(MaxParallelChunks());
    const size_t used = ParallelChunks(count, kExtentChunk,
                                       [&](size_t begin, size_t end, size_t chunk)
                                       {
                                           Extent extent;
                                           for (size_t k = begin; k < end; ++k)
                                           {
                                               const AcGePoint2d& p = pointOf(k);
                                               const bool finite =
                                                   std::isfinite(p.x) && std::isfinite(p.y);
                                               extent.m_Finite += finite ? 1 : 0;
                                               extent.m_NonFinite = extent.m_NonFinite || !finite;
                                               if (finite || !finiteOnly)
                                                   extent.Add(p.x, p.y);
                                           }
                                           parts[chunk] = extent;
                                       });
    Extent whole;
    for (size_t chunk = 0; chunk < used; ++chunk)
    {
        const Extent& part = parts[chunk];
        // A part that took in nothing still holds its starting values, which
        // change nothing here.
        if (part.m_MinX < whole.m_MinX)
            whole.m_MinX = part.m_MinX;
        if (part.m_MaxX > whole.m_MaxX)
            whole.m_MaxX = part.m_MaxX;
        if (part.m_MinY < whole.m_MinY)
            whole.m_MinY = part.m_MinY;
        if (part.m_MaxY > whole.m_MaxY)
            whole.m_MaxY = part.m_MaxY;
        whole.m_Finite += part.m_Finite;
        whole.m_NonFinite = whole.m_NonFinite || part.m_NonFinite;
    }
    return whole;
}

// Whether every point of [0, count) passes test, which is asked of every
// one of them on the workers (it may change the point).
template <class Test> bool AllPoints(size_t count, Test test)
{
    std::atomic<bool> failed(false);
    ParallelChunks(count, kExtentChunk,
                   [&](size_t begin, size_t end, size_t)
                   {
                       bool passed = true;
                       for (size_t k = begin; k < end; ++k)
                           passed = test(k) && passed;
                       if (!passed)
                           failed.store(true, std::memory_order_relaxed);
                   });
    return !failed.load();
}

void WarnNothingFound(const AcGePoint2d& point)
{
    ShowWarning(FormatText(L"ERROR: querying out in rings found no points at all. Point: (%f, %f).",
                           point.x, point.y));
}

// Appends the buckets from first to end that lie within distance of point.
template <class Sink>
void ScanBuckets(const CQndPointGrid& grid, uint64_t first, uint64_t end, const AcGePoint2d& point,
                 double distance, Sink& out)
{
    GridPoint* const* const buckets = grid.m_Buckets.data();
    for (GridPoint* const* k = buckets + first; k != buckets + end; ++k)
        if ((*k)->m_Point.distanceTo(point) <= distance)
            out.push_back(*k);
}

// The own cell, then ring 1 in QueryRing's order, straight into out: no list
// per cell and no copy of the query point.
void ScanRingOrder(const CQndPointGrid& grid, const AcGePoint2d& point, double distance,
                   GridPointList& out)
{
    static const int kRingSteps[8][2] = {{-1, -1}, {-1, 1}, {0, -1}, {0, 1},
                                         {1, -1},  {1, 1},  {-1, 0}, {1, 0}};
    const GridRow<uint64_t>& offsets = grid.m_CellOffsets;
    const uint64_t cell = grid.GetCellIndex(point);
    ScanBuckets(grid, offsets[cell], offsets[cell + 1], point, distance, out);
    const int64_t side = static_cast<int64_t>(grid.m_Side);
    const int64_t column = static_cast<int64_t>(cell / grid.m_Side);
    const int64_t row = static_cast<int64_t>(cell % grid.m_Side);
    for (const int* step : kRingSteps)
    {
        const int64_t i = column + step[0];
        const int64_t j = row + step[1];
        if (i < 0 || i >= side || j < 0 || j >= side)
            continue;
        const size_t ringCell = static_cast<size_t>(i * side + j);
        ScanBuckets(grid, offsets[ringCell], offsets[ringCell + 1], point, distance, out);
    }
}

// Items whose cells one worker computes at a time, at least.
const size_t kSortChunk = 16384;

// A stable counting sort of count items by cell, on the engine's workers:
// first by column, each chunk of items keeping its own column counts, then
// every column by row on its own. The order within a cell is the items'
// order, as one counting sort over all items leaves it. cellOf(k) gives item
// k's cell (below side squared), the same on every call; offsets receives
// the start of every cell's run and count at the end; place(k, at) is called
// once per item with its place in the sorted order, from any worker. The
// offsets are left unmade until the workers write them, every one of them.
template <class CellOf, class Place>
void SortByCell(size_t count, uint64_t side, CellOf cellOf, GridRow<uint64_t>& offsets, Place place)
{
    const uint64_t cellCount = side * side;
    if (count == 0 || side == 0)
    {
        offsets.assign(static_cast<size_t>(cellCount + 1), 0);
        return;
    }
    offsets.resize(static_cast<size_t>(cellCount + 1));
    struct Chunk
    {
        size_t m_Begin;
        size_t m_End;
        // Items per column, then where the chunk's items of a column go.
        std::vector<uint64_t> m_Columns;
    };
    std::vector<Chunk> chunks((count + kSortChunk - 1) / kSortChunk);
    const size_t used =
        ParallelChunks(count, kSortChunk,
                       [&](size_t begin, size_t end, size_t c)
                       {
                           Chunk& chunk = chunks[c];
                           chunk.m_Begin = begin;
                           chunk.m_End = end;
                           chunk.m_Columns.assign(static_cast<size_t>(side), 0);
                           for (size_t k = begin; k < end; ++k)
                               ++chunk.m_Columns[static_cast<size_t>(cellOf(k) / side)];
                       });
    chunks.resize(used);
    std::vector<uint64_t> columnStarts(static_cast<size_t>(side + 1));
    uint64_t at = 0;
    for (size_t column = 0; column < side; ++column)
    {
        columnStarts[column] = at;
        for (Chunk& chunk : chunks)
        {
            const uint64_t n = chunk.m_Columns[column];
            chunk.m_Columns[column] = at;
            at += n;
        }
    }
    columnStarts[static_cast<size_t>(side)] = at;
    // The items by column, in item order within a column, each with its row:
    // the sort by row then reads a column's items side by side. Left
    // uninitialised, so that the workers that fill it touch its pages first.
    struct ItemRow
    {
        uint32_t m_Item;
        uint32_t m_Row;
    };
    std::unique_ptr<ItemRow[]> byColumn(new ItemRow[count]);
    ParallelChunks(used, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t c = begin; c < end; ++c)
                       {
                           Chunk& chunk = chunks[c];
                           for (size_t k = chunk.m_Begin; k < chunk.m_End; ++k)
                           {
                               const uint64_t cell = cellOf(k);
                               ItemRow& item = byColumn[static_cast<size_t>(
                                   chunk.m_Columns[static_cast<size_t>(cell / side)]++)];
                               item.m_Item = static_cast<uint32_t>(k);
                               item.m_Row = static_cast<uint32_t>(cell % side);
                           }
                           std::vector<uint64_t>().swap(chunk.m_Columns);
                       }
                   });
    // Columns of about one chunk of items each.
    const size_t columnChunk =
        static_cast<size_t>(std::max<uint64_t>(1, kSortChunk * side / (count + 1)));
    ParallelChunks(static_cast<size_t>(side), columnChunk,
                   [&](size_t begin, size_t end, size_t)
                   {
                       std::vector<uint64_t> rows(static_cast<size_t>(side));
                       for (size_t column = begin; column < end; ++column)
                       {
                           const uint64_t first = columnStarts[column];
                           const uint64_t last = columnStarts[column + 1];
                           std::fill(rows.begin(), rows.end(), 0);
                           for (uint64_t p = first; p < last; ++p)
                               ++rows[byColumn[static_cast<size_t>(p)].m_Row];
                           uint64_t cursor = first;
                           for (size_t row = 0; row < side; ++row)
                           {
                               offsets[static_cast<size_t>(column * side + row)] = cursor;
                               const uint64_t n = rows[row];
                               rows[row] = cursor;
                               cursor += n;
                           }
                           for (uint64_t p = first; p < last; ++p)
                           {
                               const ItemRow& item = byColumn[static_cast<size_t>(p)];
                               place(static_cast<size_t>(item.m_Item),
                                     static_cast<size_t>(rows[item.m_Row]++));
                           }
                       }
                   });
    offsets[static_cast<size_t>(cellCount)] = count;
}

} // namespace

int MovePointsToOrigin(std::vector<GridPoint>& points, const AcGePoint2d& origin)
{
    for (GridPoint& p : points)
    {
        p.m_Point.x -= origin.x;
        p.m_Point.y -= origin.y;
    }
    return kResultOk;
}

CQndPointGrid::CQndPointGrid(std::vector<GridPoint>& points)
{
    m_pPoints = &points;
    try
    {
        if (points.empty())
        {
            // No extent to lay a grid over: the grid stays empty and finds nothing.
            m_Origin.set(0.0, 0.0);
            PublishOrigin(m_Origin);
            m_PointCount = 0;
            Build();
            return;
        }
        // The extent and the move on the workers; the traces of points that
        // are not finite, before the move and after it, follow in point
        // order on this thread.
        const Extent extent =
            MeasureExtent(points.size(), false,
                          [&](size_t k) -> const AcGePoint2d& { return points[k].m_Point; });
        if (extent.m_NonFinite)
            for (const GridPoint& p : points)
                TracePoint(p.m_Point);
        const double margin = CFuzzData::m_GridMargin;
        m_Origin.set(extent.m_MinX - margin, extent.m_MinY - margin);
        PublishOrigin(m_Origin);
        const AcGePoint2d origin = m_Origin;
        const bool movedFinite = AllPoints(points.size(),
                                           [&](size_t k)
                                           {
                                               AcGePoint2d& p = points[k].m_Point;
                                               p.x -= origin.x;
                                               p.y -= origin.y;
                                               return std::isfinite(p.x) && std::isfinite(p.y);
                                           });
        if (!movedFinite)
            for (const GridPoint& p : points)
                TracePoint(p.m_Point);
        m_Width = (extent.m_MaxX - extent.m_MinX) + 2 * margin;
        m_Height = (extent.m_MaxY - extent.m_MinY) + 2 * margin;
        m_PointCount = static_cast<int64_t>(points.size());
        Build();
    }
    catch (...)
    {
        ShowWarning(L"Error #PO01");
    }
}

CQndPointGrid::CQndPointGrid(const AcGePoint2d* points, size_t count)
{
    const Extent extent =
        MeasureExtent(count, true, [&](size_t k) -> const AcGePoint2d& { return points[k]; });
    const double minX = extent.m_MinX;
    const double minY = extent.m_MinY;
    const double maxX = extent.m_MaxX;
    const double maxY = extent.m_MaxY;
    const size_t finite = extent.m_Finite;
    if (finite == 0)
    {
        m_Origin.set(0.0, 0.0);
        g_GridOrigin = m_Origin;
        return;
    }
    const double margin = CFuzzData::m_GridMargin;
    m_Origin.set(minX - margin, minY - margin);
    g_GridOrigin = m_Origin;
    m_Width = (maxX - minX) + 2 * margin;
    m_Height = (maxY - minY) + 2 * margin;
    m_PointCount = static_cast<int64_t>(finite);

    const auto localOf = [this](const AcGePoint2d& p)
    { return AcGePoint2d(p.x - m_Origin.x, p.y - m_Origin.y); };
    m_Side = GridSide(finite);
    m_CellCount = m_Side * m_Side;
    m_Monotone =
        std::isfinite(m_Width) && std::isfinite(m_Height) && m_Width > 0.0 && m_Height > 0.0;
    // The finite points by their places in the row.
    std::vector<uint32_t> places;
    if (finite != count)
    {
        places.reserve(finite);
        for (size_t k = 0; k < count; ++k)
            if (std::isfinite(points[k].x) && std::isfinite(points[k].y))
                places.push_back(static_cast<uint32_t>(k));
    }
    const auto placeOf = [&places](size_t k) -> uint32_t
    { return places.empty() ? static_cast<uint32_t>(k) : places[k]; };
    // With a margin of zero or more the origin lies at or below the least
    // coordinate of the points taken in (subtracting the margin rounds to
    // no more than that coordinate), so every local coordinate is a
    // difference of zero or more: only another margin asks every point.
    if (m_Monotone && !(margin >= 0.0))
        m_Monotone = AllPoints(finite,
                               [&](size_t k)
                               {
                                   const AcGePoint2d local = localOf(points[placeOf(k)]);
                                   return local.x >= 0.0 && local.y >= 0.0;
                               });
    m_BucketPoints.resize(finite);
    m_BucketIndexes.resize(finite);
    try
    {
        SortByCell(
            finite, m_Side, [&](size_t k) { return GetCellIndex(localOf(points[placeOf(k)])); },
            m_CellOffsets,
            [&](size_t k, size_t at)
            {
                const uint32_t place = placeOf(k);
                ::new (static_cast<void*>(&m_BucketPoints[at])) AcGePoint2d(localOf(points[place]));
                m_BucketIndexes[at] = place;
            });
    }
    catch (...)
    {
        ClearRowsLeftUnmade();
        throw;
    }
}

void CQndPointGrid::SetQueryPoints(std::vector<GridPoint>& queries)
{
    m_pQueries = &queries;
    m_QueryCount = queries.size();
}

int CQndPointGrid::Build()
{
    const int64_t n = m_PointCount;
    if (n <= 0 || m_pPoints == nullptr)
    {
        m_Side = 0;
        m_CellCount = 0;
        m_Monotone = false;
        m_CellOffsets.clear();
        m_Buckets.clear();
        m_BucketPoints.clear();
        return kResultNoPoints;
    }
    try
    {
        uint64_t side = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
        while (side * side > static_cast<uint64_t>(n))
            --side;
        while ((side + 1) * (side + 1) <= static_cast<uint64_t>(n))
            ++side;
        m_Side = side;
        m_CellCount = m_Side * m_Side;

        // Grid points left of or below the local origin (or NaN) sit in the
        // last column or row; FindNear narrows its scan only without them.
        std::vector<GridPoint>& points = *m_pPoints;
        m_Monotone =
            std::isfinite(m_Width) && std::isfinite(m_Height) && m_Width > 0.0 && m_Height > 0.0;
        if (m_Monotone)
            m_Monotone = AllPoints(points.size(),
                                   [&](size_t k)
                                   {
                                       const AcGePoint2d& p = points[k].m_Point;
                                       return p.x >= 0.0 && p.y >= 0.0;
                                   });

        // GetCellIndex limits every cell below m_CellCount, so the warning
        // "Error: BIG!" of a cell beyond the grid cannot come up.
        m_Buckets.resize(points.size());
        m_BucketPoints.resize(points.size());
        try
        {
            SortByCell(
                points.size(), m_Side, [&](size_t k) { return GetCellIndex(points[k].m_Point); },
                m_CellOffsets,
                [&](size_t k, size_t at)
                {
                    m_Buckets[at] = &points[k];
                    ::new (static_cast<void*>(&m_BucketPoints[at])) AcGePoint2d(points[k].m_Point);
                });
        }
        catch (...)
        {
            ClearRowsLeftUnmade();
            throw;
        }
        if (m_CellOffsets.back() != static_cast<uint64_t>(n))
            ShowWarning(L"Error #PO1");
    }
    catch (...)
    {
        ShowWarning(L"Error #PO03");
    }
    return kResultOk;
}

int CQndPointGrid::QueryAll(std::list<GridPointList>& results, double distance)
{
    results.clear();
    if (m_pQueries == nullptr)
        return kResultOk;
    const uint64_t count = m_pQueries->size();
    for (uint64_t query = 0; query < count; ++query)
    {
        results.push_back(GridPointList());
        QueryPoint(query, distance, results.back());
    }
    return kResultOk;
}

uint64_t CQndPointGrid::QueryPoint(uint64_t query, const double& distance, GridPointList& out)
{
    try
    {
        out.clear();
        if (m_CellCount == 0 || m_Buckets.empty() || m_pQueries == nullptr)
            return 0;
        const AcGePoint2d& point = m_pQueries->at(static_cast<size_t>(query)).m_Point;
        ScanRingOrder(*this, point, distance, out);
        if (out.empty())
            WarnNothingFound(point);
    }
    catch (...)
    {
        ShowWarning(L"Error #PO05");
    }
    return out.size();
}

void CQndPointGrid::NarrowRange(double value, double distance, double extent, uint64_t& first,
                                uint64_t& last) const
{
    // A point whose computed distance is at most distance lies less than
    // reach away along each axis: the relative margin covers the rounding of
    // the distance, the absolute one that of value -+ reach.
    const double reach = distance * (1.0 + 1e-12) + 4.0 * DBL_EPSILON * std::fabs(value);
    const double side = static_cast<double>(m_Side);
    // The column (or row) GetCellIndex gives a coordinate, which rises with
    // it from 0 on; anything below 0 is before the first.
    auto index = [this, side, extent](double coordinate) -> uint64_t
    {
        const double scaled = side * coordinate / extent;
        if (!(scaled >= 0.0))
            return 0;
        if (scaled >= side)
            return m_Side - 1;
        return static_cast<uint64_t>(scaled);
    };
    const uint64_t low = index(value - reach);
    const uint64_t high = index(value + reach);
    if (low > first)
        first = low;
    if (high < last)
        last = high;
}

void CQndPointGrid::WarnNothingNear(const AcGePoint2d& localPoint) const
{
    WarnNothingFound(localPoint);
}

void CQndPointGrid::CollectNear(const AcGePoint2d& localPoint, double distance,
                                std::vector<GridPoint*>& out) const
{
    try
    {
        if (!FindNear(localPoint, distance, out))
            WarnNothingFound(localPoint);
    }
    catch (...)
    {
        ShowWarning(L"Error #PO05");
    }
}

uint64_t CQndPointGrid::QueryCell(uint64_t cell, uint64_t query, const double& distance,
                                  GridPointList& out)
{
    try
    {
        out.clear();
        const AcGePoint2d& point = m_pQueries->at(static_cast<size_t>(query)).m_Point;
        const uint64_t end = m_CellOffsets.at(static_cast<size_t>(cell + 1));
        for (uint64_t k = m_CellOffsets.at(static_cast<size_t>(cell)); k < end; ++k)
        {
            GridPoint* candidate = m_Buckets.at(static_cast<size_t>(k));
            if (candidate->m_Point.distanceTo(point) <= distance)
                out.push_back(candidate);
        }
    }
    catch (...)
    {
        ShowWarning(L"Error #PO04");
    }
    return out.size();
}

int CQndPointGrid::QueryRing(int64_t ring, uint64_t cell, uint64_t query, GridPointList& out,
                             const double& distance)
{
    try
    {
        if (ring < 0 || m_Side == 0)
            return kResultOk;
        const int64_t side = static_cast<int64_t>(m_Side);
        const int64_t column = static_cast<int64_t>(cell / m_Side);
        const int64_t row = static_cast<int64_t>(cell % m_Side);
        auto visit = [&](int64_t i, int64_t j)
        {
            if (i < 0 || i >= side || j < 0 || j >= side)
                return;
            GridPointList hits;
            QueryCell(static_cast<uint64_t>(i * side + j), query, distance, hits);
            out.splice(out.end(), hits);
        };
        if (ring == 0)
        {
            visit(column, row);
            return kResultOk;
        }
        for (int64_t i = column - ring; i <= column + ring; ++i)
        {
            visit(i, row - ring);
            visit(i, row + ring);
        }
        for (int64_t i : {column - ring, column + ring})
            for (int64_t j = row - ring + 1; j <= row + ring - 1; ++j)
                visit(i, j);
    }
    catch (...)
    {
        ShowWarning(L"Error #PO06");
    }
    return kResultOk;
}

void CQndPointGrid::Clear()
{
    GridRow<uint64_t>().swap(m_CellOffsets);
    GridRow<GridPoint*>().swap(m_Buckets);
    GridRow<AcGePoint2d>().swap(m_BucketPoints);
    GridRow<uint32_t>().swap(m_BucketIndexes);
}

void CQndPointGrid::ClearRowsLeftUnmade()
{
    // What the rows held when they were cleared on sizing: empty cells, and
    // buckets that name nothing.
    m_CellOffsets.assign(m_CellOffsets.size(), 0);
    m_Buckets.assign(m_Buckets.size(), nullptr);
    m_BucketPoints.assign(m_BucketPoints.size(), AcGePoint2d());
    m_BucketIndexes.assign(m_BucketIndexes.size(), 0);
}
