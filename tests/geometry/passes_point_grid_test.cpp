// The point grid's single-point query against its list query: the same points,
// in bucket order, with the same warning; and the cell index at the values
// where a floor and a truncation part ways.
#include "geometry/point_grid.h"
#include "geometry_support.h"
#include "support/worker_count.h"

#include <cmath>
#include <limits>
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace
{

class PointGridCollectNear : public testing::Test
{
protected:
    void SetUp() override { UseMainTolerance(0.01); }
};

// Uniform points, a dense cluster with exact repeats, and a lattice whose
// spacing puts points on cell borders.
std::vector<std::vector<GridPoint>> PointSets()
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> wide(-40.0, 60.0);
    std::uniform_real_distribution<double> tight(0.0, 0.05);
    std::vector<std::vector<GridPoint>> sets(3);
    for (int k = 0; k < 400; ++k)
        sets[0].push_back(GridPoint{AcGePoint2d(wide(random), wide(random)), k});
    for (int k = 0; k < 300; ++k)
    {
        const AcGePoint2d p(tight(random), tight(random));
        sets[1].push_back(GridPoint{p, k});
        if (k % 3 == 0)
            sets[1].push_back(GridPoint{p, -k});
    }
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            sets[2].push_back(GridPoint{AcGePoint2d(i * 0.5, j * 0.5), i * 12 + j});
    return sets;
}

TEST_F(PointGridCollectNear, ListsWhatQueryPointListsInBucketOrder)
{
    const double distances[] = {0.0, 0.003, 0.02, 0.5, 3.0, 1e9};
    std::mt19937 random(8);
    for (std::vector<GridPoint>& points : PointSets())
    {
        CQndPointGrid grid(points);
        std::map<const GridPoint*, size_t> bucketOf;
        for (size_t k = 0; k < grid.m_Buckets.size(); ++k)
            bucketOf[grid.m_Buckets[k]] = k;

        // The grid's own points, and points inside, on and beyond its border.
        std::vector<GridPoint> queries(points.begin(), points.end());
        std::uniform_real_distribution<double> x(-0.2 * grid.m_Width, 1.2 * grid.m_Width);
        std::uniform_real_distribution<double> y(-0.2 * grid.m_Height, 1.2 * grid.m_Height);
        for (int k = 0; k < 200; ++k)
            queries.push_back(GridPoint{AcGePoint2d(x(random), y(random)), k});
        queries.push_back(GridPoint{AcGePoint2d(grid.m_Width, grid.m_Height), 0});
        queries.push_back(GridPoint{AcGePoint2d(0.0, 0.0), 0});
        grid.SetQueryPoints(queries);

        // Queries without hits show boxes: run them all in one capture and
        // look at the answers afterwards.
        std::vector<GridPoint*> near;
        GridPointList listed;
        int nonEmpty = 0;
        std::string failures;
        CaptureHostOutput(
            [&]
            {
                for (double d : distances)
                    for (size_t q = 0; q < queries.size(); ++q)
                    {
                        grid.QueryPoint(q, d, listed);
                        grid.CollectNear(queries[q].m_Point, d, near);
                        const std::multiset<GridPoint*> expected(listed.begin(), listed.end());
                        const std::multiset<GridPoint*> got(near.begin(), near.end());
                        bool ordered = true;
                        for (size_t k = 1; k < near.size(); ++k)
                            ordered = ordered && bucketOf[near[k - 1]] < bucketOf[near[k]];
                        if (expected != got || !ordered)
                            failures += "query " + std::to_string(q) + " at distance " +
                                        std::to_string(d) + (ordered ? "" : " (order)") + "\n";
                        nonEmpty += near.empty() ? 0 : 1;
                    }
            });
        EXPECT_TRUE(failures.empty()) << failures;
        // The cases are not all empty answers.
        EXPECT_GT(nonEmpty, static_cast<int>(queries.size()));
    }
}

TEST_F(PointGridCollectNear, WarnsLikeQueryPointAndClearsItsOutput)
{
    std::vector<GridPoint> points;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            points.push_back(GridPoint{AcGePoint2d(i, j), 0});
    CQndPointGrid grid(points);
    std::vector<GridPoint> queries = {GridPoint{AcGePoint2d(0.5, 0.25), 0}};
    grid.SetQueryPoints(queries);
    GridPointList listed;
    std::vector<GridPoint*> near(3, &points[0]);
    const HostOutput fromList = CaptureHostOutput([&] { grid.QueryPoint(0, 0.01, listed); });
    const HostOutput fromNear =
        CaptureHostOutput([&] { grid.CollectNear(queries[0].m_Point, 0.01, near); });
    EXPECT_TRUE(near.empty());
    EXPECT_EQ(1, CountOf(fromNear.boxes, "ERROR: querying out in rings found no points at all. "
                                         "Point: (0.500000, 0.250000)."));
    EXPECT_EQ(fromList.boxes, fromNear.boxes);

    // An empty grid, or one released by Clear, finds nothing and says nothing.
    near.assign(2, &points[0]);
    std::vector<GridPoint> none;
    CQndPointGrid empty(none);
    HostOutput out = CaptureHostOutput([&] { empty.CollectNear(AcGePoint2d(0, 0), 1e9, near); });
    EXPECT_TRUE(near.empty());
    grid.Clear();
    near.assign(2, &points[0]);
    out.boxes += CaptureHostOutput([&] { grid.CollectNear(AcGePoint2d(1, 1), 1e9, near); }).boxes;
    EXPECT_TRUE(near.empty());
    EXPECT_TRUE(out.boxes.empty()) << out.boxes;
}

// The cell of a coordinate by the definition: floor, then limited into the
// last column or row when negative, undefined or too large.
uint64_t CellByFloor(double scaled, uint64_t side)
{
    const double cell = std::floor(scaled);
    if (!(cell >= 0.0) || cell >= static_cast<double>(side))
        return side - 1;
    return static_cast<uint64_t>(cell);
}

TEST_F(PointGridCollectNear, CellIndexIsTheLimitedFloor)
{
    std::vector<GridPoint> points;
    points.reserve(16);
    for (int k = 0; k < 16; ++k)
    {
        const int column = k % 4, row = k / 4;
        points.push_back(GridPoint{AcGePoint2d(column, row), k});
    }
    CQndPointGrid grid(points);
    ASSERT_EQ(4u, grid.m_Side);
    const double cellWidth = grid.m_Width / 4.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double xs[] = {-0.0,
                         0.0,
                         -1e-300,
                         -0.5 * cellWidth,
                         -cellWidth,
                         std::nextafter(cellWidth, 0.0),
                         cellWidth,
                         3 * cellWidth,
                         std::nextafter(grid.m_Width, 0.0),
                         grid.m_Width,
                         grid.m_Width * 7,
                         nan,
                         inf,
                         -inf};
    for (double x : xs)
    {
        const AcGePoint2d p(x, 0.6 * cellWidth * grid.m_Height / grid.m_Width);
        const uint64_t column = CellByFloor(4.0 * p.x / grid.m_Width, 4);
        const uint64_t row = CellByFloor(4.0 * p.y / grid.m_Height, 4);
        EXPECT_EQ(4 * column + row, grid.GetCellIndex(p)) << "x = " << x;
        const AcGePoint2d q(p.y, x);
        EXPECT_EQ(4 * CellByFloor(4.0 * q.x / grid.m_Width, 4) +
                      CellByFloor(4.0 * q.y / grid.m_Height, 4),
                  grid.GetCellIndex(q))
            << "y = " << x;
    }
}

// Pairs of points a hair on either side of cell borders, and points exactly
// the query distance across one: where a scan that leaves out the cells
// beyond a query's reach must still take in every cell that holds a hit.
std::vector<AcGePoint2d> BorderPoints(double reach)
{
    std::vector<AcGePoint2d> points;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            points.push_back(AcGePoint2d(i * 1.0, j * 1.0));
    // The 10 x 10 lattice and these 21 more make 121 points: an 11 x 11 grid
    // whose cell borders fall between the lattice points.
    const double border = 9.0 / 11.0 * 4.0;
    for (int k = 0; k < 7; ++k)
    {
        points.push_back(AcGePoint2d(std::nextafter(border, 0.0), 2.0 + k));
        points.push_back(AcGePoint2d(border + reach, 2.0 + k));
        points.push_back(AcGePoint2d(2.0 + k, border - 0.5 * reach));
    }
    return points;
}

TEST_F(PointGridCollectNear, PlainRowGridListsTheRingScanHitsOfItsFinitePoints)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double distances[] = {0.0, 1e-9, 0.003, 0.02, 0.5, 3.0, 1e9};
    std::vector<std::vector<AcGePoint2d>> rows;
    for (const std::vector<GridPoint>& set : PointSets())
    {
        rows.emplace_back();
        for (const GridPoint& p : set)
            rows.back().push_back(p.m_Point);
    }
    rows.push_back(BorderPoints(0.003));
    // Points that are not finite stay out without moving the others.
    rows.push_back(BorderPoints(0.02));
    rows.back().insert(rows.back().begin() + 5, AcGePoint2d(nan, 1.0));
    rows.back().insert(rows.back().begin() + 40, AcGePoint2d(2.0, inf));
    rows.back().push_back(AcGePoint2d(-inf, nan));
    for (const std::vector<AcGePoint2d>& row : rows)
    {
        const CQndPointGrid plain(row);
        // The reference: a grid of the finite points, asked by its ring scan.
        std::vector<GridPoint> finite;
        std::vector<uint32_t> placeOf;
        for (size_t i = 0; i < row.size(); ++i)
            if (std::isfinite(row[i].x) && std::isfinite(row[i].y))
            {
                finite.push_back(GridPoint{row[i], 0});
                placeOf.push_back(static_cast<uint32_t>(i));
            }
        CQndPointGrid reference(finite);
        ASSERT_EQ(reference.m_Origin, plain.m_Origin);
        ASSERT_EQ(reference.m_Side, plain.m_Side);
        std::map<const GridPoint*, size_t> bucketOf;
        for (size_t k = 0; k < reference.m_Buckets.size(); ++k)
            bucketOf[reference.m_Buckets[k]] = k;
        std::vector<GridPoint> queries(finite.begin(), finite.end());
        queries.push_back(GridPoint{AcGePoint2d(0.0, 0.0), 0});
        queries.push_back(GridPoint{AcGePoint2d(plain.m_Width, plain.m_Height), 0});
        reference.SetQueryPoints(queries);

        std::string failures;
        int hits = 0;
        CaptureHostOutput(
            [&]
            {
                GridPointList listed;
                std::vector<uint32_t> near;
                std::vector<uint32_t> few;
                for (double d : distances)
                    for (size_t q = 0; q < queries.size(); ++q)
                    {
                        reference.QueryPoint(q, d, listed);
                        std::vector<GridPoint*> ordered(listed.begin(), listed.end());
                        std::sort(ordered.begin(), ordered.end(),
                                  [&](GridPoint* a, GridPoint* b)
                                  { return bucketOf[a] < bucketOf[b]; });
                        std::vector<uint32_t> expected;
                        for (GridPoint* p : ordered)
                            expected.push_back(placeOf[static_cast<size_t>(p - finite.data())]);
                        const bool any = plain.FindNearIndexes(queries[q].m_Point, d, near);
                        plain.FindNearIndexes(queries[q].m_Point, d, few, 2);
                        const size_t cut = std::min<size_t>(3, expected.size());
                        if (near != expected || any != !expected.empty() ||
                            few != std::vector<uint32_t>(expected.begin(), expected.begin() + cut))
                            failures += "query " + std::to_string(q) + " at distance " +
                                        std::to_string(d) + "\n";
                        hits += static_cast<int>(near.size());
                    }
            });
        EXPECT_TRUE(failures.empty()) << failures;
        EXPECT_GT(hits, static_cast<int>(queries.size()));
    }
}

// What every point of a grid asks about its neighbours, gathered by its place,
// is what asking point by point in place order gives, on any number of workers;
// a grid of GridPoints names its points by their place in its vector.
TEST_F(PointGridCollectNear, GatheringByBucketKeepsEachPlacesValuesInOrder)
{
    std::vector<AcGePoint2d> row = BorderPoints(0.01);
    row.insert(row.begin() + 7, AcGePoint2d(std::numeric_limits<double>::quiet_NaN(), 0.0));
    for (int k = 0; k < 30; ++k)
        row.push_back(AcGePoint2d(4.0, 4.0));
    const CQndPointGrid plain(row);
    std::vector<GridPoint> records;
    for (size_t i = 0; i < row.size(); ++i)
        records.push_back(GridPoint{row[i], 0});
    // The grid traces the point that is not a number.
    std::unique_ptr<CQndPointGrid> built;
    CaptureHostOutput([&] { built.reset(new CQndPointGrid(records)); });
    const CQndPointGrid& pointed = *built;
    const double d = 0.6;

    // Per place: the other points near it, then the place itself.
    std::vector<std::vector<uint32_t>> expectedPlain(row.size());
    std::vector<std::vector<uint32_t>> expectedPointed(row.size());
    std::vector<uint32_t> near;
    std::vector<GridPoint*> hits;
    for (size_t i = 0; i < row.size(); ++i)
    {
        if (std::isfinite(row[i].x))
        {
            plain.FindNearIndexes(
                AcGePoint2d(row[i].x - plain.m_Origin.x, row[i].y - plain.m_Origin.y), d, near);
            for (uint32_t h : near)
                if (h != i)
                    expectedPlain[i].push_back(h);
            expectedPlain[i].push_back(static_cast<uint32_t>(i));
        }
        pointed.FindNear(records[i].m_Point, d, hits);
        for (GridPoint* hit : hits)
            if (hit != &records[i])
                expectedPointed[i].push_back(static_cast<uint32_t>(hit - records.data()));
        expectedPointed[i].push_back(static_cast<uint32_t>(i));
    }
    ASSERT_GT(expectedPlain[row.size() - 1].size(), 20u);

    for (int workers : {1, 3, 8})
    {
        WorkerCount count(workers);
        GatheredValues fromPlain;
        GatherByBucket(
            plain, row.size(),
            [&](size_t k, uint32_t place, std::vector<uint32_t>& out)
            {
                std::vector<uint32_t> found;
                plain.FindNearIndexes(plain.m_BucketPoints[k], d, found);
                for (uint32_t h : found)
                    if (h != place)
                        out.push_back(h);
                out.push_back(place);
            },
            fromPlain);
        GatheredValues fromPointed;
        GatherByBucket(
            pointed, records.size(),
            [&](size_t k, uint32_t place, std::vector<uint32_t>& out)
            {
                std::vector<GridPoint*> found;
                pointed.FindNear(pointed.m_BucketPoints[k], d, found);
                for (GridPoint* hit : found)
                    if (hit != &records[place])
                        out.push_back(static_cast<uint32_t>(hit - records.data()));
                out.push_back(place);
            },
            fromPointed);
        for (size_t i = 0; i < row.size(); ++i)
        {
            EXPECT_EQ(expectedPlain[i],
                      std::vector<uint32_t>(fromPlain.m_Values.begin() + fromPlain.m_Starts[i],
                                            fromPlain.m_Values.begin() + fromPlain.m_Starts[i + 1]))
                << workers << " workers, place " << i;
            EXPECT_EQ(
                expectedPointed[i],
                std::vector<uint32_t>(fromPointed.m_Values.begin() + fromPointed.m_Starts[i],
                                      fromPointed.m_Values.begin() + fromPointed.m_Starts[i + 1]))
                << workers << " workers, place " << i;
        }
    }
}

// The buckets of a grid over far more points than one worker sorts at a
// time, with most cells crowded by exact repeats and, in the plain row,
// points that are not finite: every bucket lies in the cell of its run, a
// cell keeps its points in row order, and any number of workers gives the
// same buckets.
TEST_F(PointGridCollectNear, BuildSortsByCellKeepingRowOrderForAnyNumberOfWorkers)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> wide(-300.0, 500.0);
    std::vector<AcGePoint2d> row;
    for (int k = 0; k < 70000; ++k)
    {
        const AcGePoint2d p(wide(random), wide(random));
        row.push_back(p);
        if (k % 4 == 0)
            row.push_back(p);
        if (k % 5000 == 0)
            row.push_back(AcGePoint2d(std::numeric_limits<double>::quiet_NaN(), p.y));
    }
    struct Buckets
    {
        std::vector<uint64_t> offsets;
        std::vector<uint32_t> plain;
        std::vector<size_t> pointed;
    };
    auto build = [&row](int workers)
    {
        WorkerCount count(workers);
        Buckets out;
        const CQndPointGrid plain(row);
        std::vector<GridPoint> records;
        for (const AcGePoint2d& p : row)
            if (std::isfinite(p.x))
                records.push_back(GridPoint{p, 0});
        CQndPointGrid pointed(records);
        EXPECT_EQ(plain.m_CellOffsets, pointed.m_CellOffsets);
        out.offsets.assign(plain.m_CellOffsets.begin(), plain.m_CellOffsets.end());
        out.plain.assign(plain.m_BucketIndexes.begin(), plain.m_BucketIndexes.end());
        for (const GridPoint* bucket : pointed.m_Buckets)
            out.pointed.push_back(static_cast<size_t>(bucket - records.data()));
        // Each run holds the points of its cell, in row order.
        EXPECT_EQ(plain.m_BucketPoints.size(), records.size());
        for (uint64_t cell = 0; cell < plain.m_CellCount; ++cell)
            for (uint64_t k = plain.m_CellOffsets[cell]; k < plain.m_CellOffsets[cell + 1]; ++k)
            {
                EXPECT_EQ(cell, plain.GetCellIndex(plain.m_BucketPoints[k])) << "bucket " << k;
                if (k > plain.m_CellOffsets[cell])
                {
                    EXPECT_LT(plain.m_BucketIndexes[k - 1], plain.m_BucketIndexes[k]);
                    EXPECT_LT(out.pointed[k - 1], out.pointed[k]);
                }
            }
        return out;
    };
    const Buckets one = build(1);
    ASSERT_EQ(one.offsets.back(), one.plain.size());
    for (int workers : {3, 8})
    {
        const Buckets many = build(workers);
        EXPECT_EQ(one.offsets, many.offsets) << workers << " workers";
        EXPECT_EQ(one.plain, many.plain) << workers << " workers";
        EXPECT_EQ(one.pointed, many.pointed) << workers << " workers";
    }
}

} // namespace
