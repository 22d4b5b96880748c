// The point grid's single-point query against its list query: the same points,
// in bucket order, with the same warning; and the cell index at the values
// where a floor and a truncation part ways.
#include "geometry/point_grid.h"
#include "geometry_support.h"

#include <cmath>
#include <limits>
#include <map>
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

} // namespace
