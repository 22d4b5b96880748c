// What must show: the grid's frame and margins, the column-by-column cell
// numbering with clamping, the counting sort's order, the ring order, the
// strict reach of one ring, own-point queries and the empty grid.
#include "geometry/point_grid.h"
#include "geometry_support.h"

#include <limits>
#include <utility>

namespace
{

typedef std::pair<int, int> Tag;

std::vector<GridPoint> Lattice(int columns, int rows, double spacing)
{
    std::vector<GridPoint> points;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            points.push_back(GridPoint{AcGePoint2d(i * spacing, j * spacing), Tag(i, j)});
    return points;
}

Tag TagOf(const GridPoint* p)
{
    return boost::any_cast<Tag>(p->m_Payload);
}

class PointGrid : public testing::Test
{
protected:
    void SetUp() override { UseMainTolerance(0.01); } // margin 0.14
};

TEST_F(PointGrid, FrameMarginsAndWorldCoordinates)
{
    std::vector<GridPoint> points = {
        {AcGePoint2d(10, 20), 0}, {AcGePoint2d(13, 21), 1}, {AcGePoint2d(11, 25), 2}};
    const double margin = CFuzzData::m_GridMargin;
    ASSERT_DOUBLE_EQ(0.14, margin);
    CQndPointGrid grid(points);
    EXPECT_EQ(AcGePoint2d(10 - margin, 20 - margin), grid.m_Origin);
    EXPECT_EQ(grid.m_Origin, g_GridOrigin);
    EXPECT_DOUBLE_EQ(3 + 2 * margin, grid.m_Width);
    EXPECT_DOUBLE_EQ(5 + 2 * margin, grid.m_Height);
    EXPECT_NEAR(margin, points[0].m_Point.x, 1e-12);
    EXPECT_NEAR(grid.m_Width - margin, points[1].m_Point.x, 1e-12);
    EXPECT_NEAR(grid.m_Height - margin, points[2].m_Point.y, 1e-12);
    EXPECT_NEAR(13.0, points[1].m_Point.x + g_GridOrigin.x, 1e-12);
    EXPECT_NEAR(21.0, points[1].m_Point.y + g_GridOrigin.y, 1e-12);
    // 1 to 3 points make one cell.
    EXPECT_EQ(1u, grid.m_Side);
    EXPECT_EQ(1u, grid.m_CellCount);
    EXPECT_EQ((GridRow<uint64_t>{0, 3}), grid.m_CellOffsets);
}

TEST_F(PointGrid, CellCountsFollowTheSquareRoot)
{
    const std::pair<int, uint64_t> cases[] = {{1, 1}, {3, 1},  {4, 4},   {8, 4},
                                              {9, 9}, {15, 9}, {16, 16}, {1000, 961}};
    for (const auto& c : cases)
    {
        std::vector<GridPoint> points;
        points.reserve(c.first);
        for (int k = 0; k < c.first; ++k)
        {
            const int column = k % 37, row = k / 37;
            points.push_back(GridPoint{AcGePoint2d(column, row), k});
        }
        CQndPointGrid grid(points);
        EXPECT_EQ(c.second, grid.m_CellCount) << c.first << " points";
        EXPECT_EQ(c.second + 1, grid.m_CellOffsets.size());
        EXPECT_EQ(static_cast<uint64_t>(c.first), grid.m_CellOffsets.back());
        EXPECT_EQ(static_cast<size_t>(c.first), grid.m_Buckets.size());
    }
}

TEST_F(PointGrid, CellsAreNumberedColumnByColumnAndClamped)
{
    std::vector<GridPoint> points = Lattice(4, 4, 1.0);
    CQndPointGrid grid(points);
    ASSERT_EQ(4u, grid.m_Side);
    for (const GridPoint& p : points)
    {
        const Tag t = boost::any_cast<Tag>(p.m_Payload);
        EXPECT_EQ(4u * t.first + t.second, grid.GetCellIndex(p.m_Point));
    }
    const double w = grid.m_Width;
    const double h = grid.m_Height;
    struct Case
    {
        AcGePoint2d point;
        uint64_t cell;
    };
    const Case cases[] = {
        {AcGePoint2d(w, 0.1), 12},       // at the far border: last column
        {AcGePoint2d(5 * w, 5 * h), 15}, // far beyond
        {AcGePoint2d(-0.001, 0.1), 12},  // left of the grid: also the last column
        {AcGePoint2d(0.1, -7.0), 3},     // below: the last row
        {AcGePoint2d(0.0, 0.0), 0},
        {AcGePoint2d(std::numeric_limits<double>::quiet_NaN(), 0.1), 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cell, grid.GetCellIndex(c.point)) << c.point.x << "," << c.point.y;

    // A query beyond the right border is searched in the last column.
    const AcGePoint2d& right = points[4 * 3 + 1].m_Point;
    std::vector<GridPoint> queries = {GridPoint{AcGePoint2d(w + 0.05, right.y), 0}};
    grid.SetQueryPoints(queries);
    GridPointList hits;
    ASSERT_EQ(1u, grid.QueryPoint(0, 1.0, hits));
    EXPECT_EQ(Tag(3, 1), TagOf(hits.front()));
}

TEST_F(PointGrid, BucketsKeepVectorOrderWithinACell)
{
    std::vector<GridPoint> points = Lattice(2, 2, 1.0);
    // Three more in the top-right cell, after the lattice point there.
    points.push_back(GridPoint{AcGePoint2d(0.9, 0.9), Tag(7, 0)});
    points.push_back(GridPoint{AcGePoint2d(1.0, 0.8), Tag(7, 1)});
    points.push_back(GridPoint{AcGePoint2d(0.0, 0.0), Tag(7, 2)});
    CQndPointGrid grid(points);
    ASSERT_EQ(2u, grid.m_Side);
    const uint64_t topRight = grid.GetCellIndex(points[3].m_Point);
    ASSERT_EQ(3u, topRight);
    std::vector<Tag> order;
    for (uint64_t k = grid.m_CellOffsets[topRight]; k < grid.m_CellOffsets[topRight + 1]; ++k)
        order.push_back(TagOf(grid.m_Buckets[k]));
    EXPECT_EQ((std::vector<Tag>{Tag(1, 1), Tag(7, 0), Tag(7, 1)}), order);
    EXPECT_EQ((GridRow<uint64_t>{0, 2, 3, 4, 7}), grid.m_CellOffsets);
    EXPECT_EQ(Tag(0, 0), TagOf(grid.m_Buckets[0]));
    EXPECT_EQ(Tag(7, 2), TagOf(grid.m_Buckets[1]));
}

TEST_F(PointGrid, RingOneIsVisitedInItsFixedOrder)
{
    std::vector<GridPoint> points = Lattice(4, 4, 1.0);
    CQndPointGrid grid(points);
    std::vector<GridPoint> queries = {points[4 * 1 + 1]}; // the point of cell (1, 1)
    grid.SetQueryPoints(queries);
    EXPECT_EQ(1u, grid.m_QueryCount);
    GridPointList hits;
    EXPECT_EQ(9u, grid.QueryPoint(0, 100.0, hits));
    std::vector<Tag> order;
    for (const GridPoint* p : hits)
        order.push_back(TagOf(p));
    const std::vector<Tag> expected = {Tag(1, 1), Tag(0, 0), Tag(0, 2), Tag(1, 0), Tag(1, 2),
                                       Tag(2, 0), Tag(2, 2), Tag(0, 1), Tag(2, 1)};
    EXPECT_EQ(expected, order);

    // A query in the first column reaches the second column and the rows on
    // either side, nothing beyond ring 1.
    queries = {points[4 * 0 + 2]};
    grid.SetQueryPoints(queries);
    grid.QueryPoint(0, 100.0, hits);
    order.clear();
    for (const GridPoint* p : hits)
        order.push_back(TagOf(p));
    EXPECT_EQ((std::vector<Tag>{Tag(0, 2), Tag(0, 1), Tag(0, 3), Tag(1, 1), Tag(1, 3), Tag(1, 2)}),
              order);
}

TEST_F(PointGrid, DistanceLimitIsInclusiveAndReachIsOneRing)
{
    std::vector<GridPoint> points = Lattice(4, 4, 1.0);
    CQndPointGrid grid(points);
    std::vector<GridPoint> queries = {GridPoint{points[0].m_Point, 0}};
    grid.SetQueryPoints(queries);
    GridPointList hits;
    // (0, 1) and (1, 0) lie at 1 (up to the rounding of the move), (1, 1)
    // farther; (0, 2) is within 2 but two cells away and is never looked at.
    const double toUp = points[1].m_Point.distanceTo(points[0].m_Point);
    const double toRight = points[4].m_Point.distanceTo(points[0].m_Point);
    EXPECT_EQ(3u, grid.QueryPoint(0, std::max(toUp, toRight), hits));
    grid.QueryPoint(0, toUp, hits);
    bool up = false;
    for (const GridPoint* p : hits)
        up = up || TagOf(p) == Tag(0, 1);
    EXPECT_TRUE(up) << "a point at exactly the distance is found";
    EXPECT_EQ(1u, grid.QueryPoint(0, std::nextafter(std::min(toUp, toRight), 0.0), hits));
    EXPECT_EQ(Tag(0, 0), TagOf(hits.front()));
    EXPECT_EQ(4u, grid.QueryPoint(0, 2.0, hits));

    // A cell scan itself honours the distance.
    GridPointList cell;
    EXPECT_EQ(1u, grid.QueryCell(0, 0, 0.5, cell));
    EXPECT_EQ(0u, grid.QueryCell(1, 0, 0.5, cell));
}

TEST_F(PointGrid, QueryAllWithOwnPointsFindsEachPointItself)
{
    std::vector<GridPoint> points;
    points.reserve(500);
    for (int k = 0; k < 500; ++k)
        points.push_back(
            GridPoint{AcGePoint2d(std::fmod(k * 7.31, 50.0), std::fmod(k * 3.17, 20.0)), k});
    CQndPointGrid grid(points);
    std::vector<GridPoint> queries = points; // copies of the moved points
    grid.SetQueryPoints(queries);
    std::list<GridPointList> results{GridPointList()};
    EXPECT_EQ(kResultOk, grid.QueryAll(results, CFuzzData::m_MainFuzz));
    ASSERT_EQ(points.size(), results.size());
    int k = 0;
    for (const GridPointList& hits : results)
    {
        bool self = false;
        for (const GridPoint* p : hits)
            self = self || p == &points[k];
        EXPECT_TRUE(self) << k;
        ++k;
    }
    grid.Clear();
    EXPECT_TRUE(grid.m_Buckets.empty());
    EXPECT_TRUE(grid.m_CellOffsets.empty());
}

TEST_F(PointGrid, QueryWithoutHitsWarns)
{
    std::vector<GridPoint> points = Lattice(2, 2, 1.0);
    CQndPointGrid grid(points);
    std::vector<GridPoint> queries = {GridPoint{AcGePoint2d(0.5, 0.25), 0}};
    grid.SetQueryPoints(queries);
    GridPointList hits;
    HostOutput out = CaptureHostOutput([&] { grid.QueryPoint(0, 0.01, hits); });
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(1, CountOf(out.boxes,
                         "ERROR: querying out in rings found no points at all. Point: (0.500000, "
                         "0.250000)."));
}

TEST_F(PointGrid, DegenerateGrids)
{
    // One point, and many points at one place: one cell of 2 margins.
    std::vector<GridPoint> one = {GridPoint{AcGePoint2d(5, 5), 0}};
    CQndPointGrid single(one);
    EXPECT_DOUBLE_EQ(2 * CFuzzData::m_GridMargin, single.m_Width);
    std::vector<GridPoint> queries = {one[0]};
    single.SetQueryPoints(queries);
    GridPointList hits;
    EXPECT_EQ(1u, single.QueryPoint(0, 0.0, hits));

    std::vector<GridPoint> stack(50, GridPoint{AcGePoint2d(-3, 8), 0});
    CQndPointGrid heap(stack);
    EXPECT_EQ(49u, heap.m_CellCount);
    queries = {stack[0]};
    heap.SetQueryPoints(queries);
    EXPECT_EQ(50u, heap.QueryPoint(0, 0.0, hits));

    // No margin at all (the tolerances before the first search).
    CFuzzData::m_GridMargin = 0.0;
    std::vector<GridPoint> bare = {GridPoint{AcGePoint2d(1, 1), 0},
                                   GridPoint{AcGePoint2d(1, 1), 1}};
    CQndPointGrid flat(bare);
    queries = {bare[0]};
    flat.SetQueryPoints(queries);
    EXPECT_EQ(2u, flat.QueryPoint(0, 0.0, hits));

    // Non-finite coordinates are traced (before and after the move) and kept.
    UseMainTolerance(0.01);
    std::vector<GridPoint> odd = {
        GridPoint{AcGePoint2d(std::numeric_limits<double>::quiet_NaN(), 1), 0},
        GridPoint{AcGePoint2d(2, std::numeric_limits<double>::infinity()), 1},
        GridPoint{AcGePoint2d(0, 0), 2}};
    HostOutput out = CaptureHostOutput([&] { CQndPointGrid traced(odd); });
    EXPECT_EQ(2, CountOf(out.traces, "\nQNAN_1!"));
    EXPECT_EQ(2, CountOf(out.traces, "\nQNAN!_2"));
}

TEST_F(PointGrid, EmptyGridFindsNothing)
{
    std::vector<GridPoint> none;
    g_GridOrigin.set(4, 4);
    CQndPointGrid grid(none);
    EXPECT_EQ(-111, grid.Build());
    EXPECT_EQ(0u, grid.m_CellCount);
    EXPECT_EQ(AcGePoint2d(0, 0), g_GridOrigin);
    std::vector<GridPoint> queries = {GridPoint{AcGePoint2d(0, 0), 0},
                                      GridPoint{AcGePoint2d(1, 1), 1}};
    grid.SetQueryPoints(queries);
    std::list<GridPointList> results;
    GridPointList hits;
    HostOutput out = CaptureHostOutput(
        [&]
        {
            EXPECT_EQ(kResultOk, grid.QueryAll(results, 1e9));
            EXPECT_EQ(0u, grid.QueryPoint(1, 1e9, hits));
        });
    ASSERT_EQ(2u, results.size());
    EXPECT_TRUE(results.front().empty());
    EXPECT_TRUE(results.back().empty());
    EXPECT_TRUE(out.boxes.empty()) << out.boxes;
}

TEST(MovePointsToOrigin, ShiftsEveryPoint)
{
    std::vector<GridPoint> points = {{AcGePoint2d(1, 2), 0}, {AcGePoint2d(-3, 5), 1}};
    EXPECT_EQ(kResultOk, MovePointsToOrigin(points, AcGePoint2d(1, 1)));
    EXPECT_EQ(AcGePoint2d(0, 1), points[0].m_Point);
    EXPECT_EQ(AcGePoint2d(-4, 4), points[1].m_Point);
}

} // namespace
