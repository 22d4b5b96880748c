// The point grids of the snap stage measure and move their points on the
// engine's workers: whatever their number, a grid has the frame, cells,
// buckets and moved points one worker gives it, and the traces of points
// that are not finite come in point order.
#include "snap_support.h"

#include "geometry/point_grid.h"
#include "support/worker_count.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

bool SamePoints(const std::vector<AcGePoint2d>& a, const std::vector<AcGePoint2d>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameBits(a[i].x, b[i].x) || !SameBits(a[i].y, b[i].y))
            return false;
    return true;
}

// Points over many chunks of a worker's share, with the extremes in late
// chunks and, where asked, points that are not finite here and there.
std::vector<AcGePoint2d> ManyPoints(size_t count, bool withNonFinite)
{
    std::vector<AcGePoint2d> points;
    for (size_t i = 0; i < count; ++i)
    {
        const double t = static_cast<double>((i * 7919) % count);
        points.push_back(AcGePoint2d(std::sin(t) * 50.0, std::cos(0.7 * t) * 30.0));
    }
    points[count - 3] = AcGePoint2d(-80.0, 5.0);
    points[count / 2 + 1] = AcGePoint2d(4.0, 90.0);
    if (withNonFinite)
    {
        points[100] = AcGePoint2d(kNaN, 1.0);
        points[count / 3] = AcGePoint2d(2.0, kInf);
        points[count - 10] = AcGePoint2d(-kInf, kNaN);
    }
    return points;
}

// What a grid shows of itself: its frame, cells and buckets.
struct GridView
{
    AcGePoint2d m_Origin;
    double m_Width;
    double m_Height;
    bool m_Monotone;
    std::vector<uint64_t> m_CellOffsets;
    std::vector<AcGePoint2d> m_BucketPoints;
    std::vector<size_t> m_Buckets;
    std::vector<AcGePoint2d> m_Moved;
    std::string m_Traces;

    bool operator==(const GridView& o) const
    {
        return SameBits(m_Origin.x, o.m_Origin.x) && SameBits(m_Origin.y, o.m_Origin.y) &&
               SameBits(m_Width, o.m_Width) && SameBits(m_Height, o.m_Height) &&
               m_Monotone == o.m_Monotone && m_CellOffsets == o.m_CellOffsets &&
               SamePoints(m_BucketPoints, o.m_BucketPoints) && m_Buckets == o.m_Buckets &&
               SamePoints(m_Moved, o.m_Moved) && m_Traces == o.m_Traces;
    }
};

GridView ViewOf(const CQndPointGrid& grid)
{
    GridView view;
    view.m_Origin = grid.m_Origin;
    view.m_Width = grid.m_Width;
    view.m_Height = grid.m_Height;
    view.m_Monotone = grid.m_Monotone;
    view.m_CellOffsets.assign(grid.m_CellOffsets.begin(), grid.m_CellOffsets.end());
    view.m_BucketPoints.assign(grid.m_BucketPoints.begin(), grid.m_BucketPoints.end());
    return view;
}

// A grid over records that it moves into its own frame.
GridView RecordGrid(const std::vector<AcGePoint2d>& points, int workers)
{
    WorkerCount variable(workers);
    std::vector<GridPoint> records;
    for (const AcGePoint2d& p : points)
        records.push_back(GridPoint{p, boost::any()});
    GridView view;
    const std::string traces = CaptureTraces(
        [&]
        {
            const CQndPointGrid grid(records);
            view = ViewOf(grid);
            for (const GridPoint* bucket : grid.m_Buckets)
                view.m_Buckets.push_back(static_cast<size_t>(bucket - records.data()));
        });
    view.m_Traces = traces;
    for (const GridPoint& record : records)
        view.m_Moved.push_back(record.m_Point);
    return view;
}

// A grid over a plain row, which stays as it is.
GridView RowGrid(const std::vector<AcGePoint2d>& points, int workers)
{
    WorkerCount variable(workers);
    const CQndPointGrid grid(points);
    GridView view = ViewOf(grid);
    for (const uint32_t place : grid.m_BucketIndexes)
        view.m_Buckets.push_back(place);
    return view;
}

class PointGridWorkersTest : public SnapTest
{
};

TEST_F(PointGridWorkersTest, GridsAreTheSameForAnyNumberOfWorkers)
{
    const size_t count = 100000;
    for (bool withNonFinite : {false, true})
    {
        const std::vector<AcGePoint2d> points = ManyPoints(count, withNonFinite);
        const double margin = CFuzzData::m_GridMargin;

        const GridView rowOne = RowGrid(points, 1);
        // The frame is that of the finite points alone.
        EXPECT_TRUE(SameBits(-80.0 - margin, rowOne.m_Origin.x)) << withNonFinite;
        EXPECT_DOUBLE_EQ(90.0, rowOne.m_Origin.y + rowOne.m_Height - margin) << withNonFinite;
        EXPECT_TRUE(rowOne.m_Monotone) << withNonFinite;
        EXPECT_EQ(count - (withNonFinite ? 3 : 0), rowOne.m_Buckets.size()) << withNonFinite;

        const GridView recordOne = RecordGrid(points, 1);
        if (withNonFinite)
        {
            // Infinite extremes stretch a grid over records, and every
            // coordinate that is not finite is traced before the move and
            // after it (where the infinite origin makes every x infinite).
            EXPECT_EQ(-kInf, recordOne.m_Origin.x);
            EXPECT_FALSE(recordOne.m_Monotone);
            EXPECT_EQ(2 + static_cast<int>(count), CountOf(recordOne.m_Traces, "QNAN_1!"));
            EXPECT_EQ(2 + 2, CountOf(recordOne.m_Traces, "QNAN!_2"));
        }
        else
        {
            EXPECT_TRUE(SameBits(-80.0 - margin, recordOne.m_Origin.x));
            EXPECT_TRUE(recordOne.m_Monotone);
            EXPECT_TRUE(recordOne.m_Traces.empty());
        }

        for (int workers : {3, 8})
        {
            EXPECT_TRUE(rowOne == RowGrid(points, workers)) << workers << " " << withNonFinite;
            EXPECT_TRUE(recordOne == RecordGrid(points, workers))
                << workers << " " << withNonFinite;
        }
    }
}

} // namespace
