// The near scan of a point grid finds exactly the points whose distanceTo the
// query point is at most the reach, in bucket order, however the reach
// compares with the spacing of the doubles: points a few units in the last
// place inside and outside it, at half and twice it, and reaches so small or
// so large that their square is not a normal number.
#include "snap_support.h"

#include "geometry/fuzz_data.h"
#include "geometry/point_grid.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

class PointGridReachTest : public SnapTest
{
};

// The places of the grid's points within distance of localPoint, in bucket
// order, by asking every bucket.
std::vector<uint32_t> EveryBucketWithin(const CQndPointGrid& grid, const AcGePoint2d& localPoint,
                                        double distance)
{
    std::vector<uint32_t> found;
    for (size_t k = 0; k < grid.m_BucketPoints.size(); ++k)
        if (grid.m_BucketPoints[k].distanceTo(localPoint) <= distance)
            found.push_back(grid.m_BucketIndexes[k]);
    return found;
}

TEST_F(PointGridReachTest, FindsExactlyThePointsWithinTheReach)
{
    // Reach and the coordinates the points sit around: the coordinates keep
    // offsets of a small part of the reach apart.
    const struct
    {
        double reach;
        double around;
    } cases[] = {
        {1e-170, 1e-168}, {1e-9, 1.0}, {0.01, 30.0}, {1.0, -250.0}, {3e149, 1e150}, {1e160, 1e161},
    };
    // Distances as parts of the reach, around the half, the whole and twice.
    const double parts[] = {0.0, 0.3,         0.4999, 0.5,    0.5001, 0.9,    1.0 - 1e-15,
                            1.0, 1.0 + 1e-15, 1.1,    1.9999, 2.0,    2.0001, 3.0};
    const double directions[][2] = {{1.0, 0.0}, {0.0, -1.0}, {0.6, 0.8}, {-0.28, 0.96}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("reach " + std::to_string(c.reach));
        const AcGePoint2d centre(c.around, 0.5 * c.around);
        std::vector<AcGePoint2d> points;
        for (const double part : parts)
            for (const auto& direction : directions)
            {
                const double d = part * c.reach;
                points.push_back(
                    AcGePoint2d(centre.x + direction[0] * d, centre.y + direction[1] * d));
                // A few units in the last place either way.
                points.push_back(AcGePoint2d(std::nextafter(points.back().x, HUGE_VAL),
                                             std::nextafter(points.back().y, -HUGE_VAL)));
                points.push_back(AcGePoint2d(std::nextafter(points.back().x, -HUGE_VAL),
                                             std::nextafter(points.back().y, HUGE_VAL)));
            }
        // Spread the grid over more cells than the cluster.
        points.push_back(AcGePoint2d(centre.x - 40.0 * c.reach, centre.y - 40.0 * c.reach));
        points.push_back(AcGePoint2d(centre.x + 40.0 * c.reach, centre.y + 40.0 * c.reach));
        const CQndPointGrid grid(points);
        ASSERT_EQ(points.size(), grid.m_BucketPoints.size());
        size_t inside = 0;
        size_t outside = 0;
        for (size_t k = 0; k < grid.m_BucketPoints.size(); ++k)
        {
            const AcGePoint2d query = grid.m_BucketPoints[k];
            for (const double reach : {c.reach, 0.5 * c.reach, 2.0 * c.reach})
            {
                std::vector<uint32_t> found;
                grid.FindNearIndexes(query, reach, found);
                const std::vector<uint32_t> expected = EveryBucketWithin(grid, query, reach);
                ASSERT_EQ(expected, found) << "bucket " << k << ", reach " << reach;
                inside += expected.size();
                outside += points.size() - expected.size();
            }
        }
        // Both answers come up, many times over; the grid's margin makes
        // every point of the smallest reach one point in its frame.
        EXPECT_GT(inside, points.size() * 3);
        if (c.reach > 1e-100)
            EXPECT_GT(outside, points.size() * 3);
    }
}

// A grid over a plain row narrows its scans only when no local coordinate
// lies below zero: whatever the margin, the flag says exactly that (for a
// grid of finite positive extent), on rows whose least coordinates are
// negative, tiny, huge or all one value.
TEST_F(PointGridReachTest, NarrowsItsScansExactlyWhenNoLocalCoordinateIsBelowZero)
{
    const double kept = CFuzzData::m_GridMargin;
    std::mt19937_64 random(5);
    const std::vector<std::vector<AcGePoint2d>> rows = {
        {AcGePoint2d(-3.7, 0.1), AcGePoint2d(2.0, -1e-300), AcGePoint2d(0.3, 5.0)},
        {AcGePoint2d(1e-310, 7e-310), AcGePoint2d(3e-310, 1e-310)},
        {AcGePoint2d(-1e300, 1e300), AcGePoint2d(1e300, -1e300), AcGePoint2d(0.0, 0.0)},
        {AcGePoint2d(0.1, 0.1), AcGePoint2d(0.1, 0.1)},
        [&]
        {
            std::vector<AcGePoint2d> row;
            std::uniform_real_distribution<double> where(-1e6, 1e6);
            for (int i = 0; i < 5000; ++i)
                row.push_back(AcGePoint2d(where(random) * 1e-3, where(random)));
            return row;
        }(),
    };
    for (const double margin : {0.0, 1e-320, 0.014, 3.0, -0.014, -1e-300})
        for (size_t r = 0; r < rows.size(); ++r)
        {
            CFuzzData::m_GridMargin = margin;
            const CQndPointGrid grid(rows[r]);
            bool allAtOrBeyond = true;
            for (const AcGePoint2d& local : grid.m_BucketPoints)
                allAtOrBeyond = allAtOrBeyond && local.x >= 0.0 && local.y >= 0.0;
            const bool extent = std::isfinite(grid.m_Width) && std::isfinite(grid.m_Height) &&
                                grid.m_Width > 0.0 && grid.m_Height > 0.0;
            EXPECT_EQ(extent && allAtOrBeyond, grid.m_Monotone)
                << "margin " << margin << ", row " << r;
        }
    CFuzzData::m_GridMargin = kept;
}

} // namespace
