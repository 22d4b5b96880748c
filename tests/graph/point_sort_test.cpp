#include "engine/point_sort.h"

#include "support/worker_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
struct Tagged
{
    AcGePoint2d m_Point;
    uint32_t m_Tag;
};

// Enough records that the sort files them into buckets, in more than one
// chunk when it has more than one worker.
const size_t kMany = 150000;

std::vector<Tagged> Tag(const std::vector<AcGePoint2d>& points)
{
    std::vector<Tagged> records(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        records[i] = Tagged{points[i], static_cast<uint32_t>(i)};
    return records;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Fixture
{
    std::string m_Name;
    std::function<std::vector<AcGePoint2d>()> m_Make;
};

std::vector<Fixture> Fixtures()
{
    std::vector<Fixture> fixtures;
    // Random points, every third one a repeat of an earlier point, as the
    // ends of the elements that meet at a crossing are.
    fixtures.push_back({"random with repeats", []()
                        {
                            std::mt19937_64 rng(7);
                            std::uniform_real_distribution<double> u(-500.0, 1500.0);
                            std::vector<AcGePoint2d> points;
                            for (size_t i = 0; i < kMany; ++i)
                                if (i % 3 == 2)
                                    points.push_back(points[rng() % points.size()]);
                                else
                                    points.push_back(AcGePoint2d(u(rng), u(rng)));
                            return points;
                        }});
    // Few distinct x, y falling: order within one x is decided by y alone.
    fixtures.push_back({"columns", []()
                        {
                            std::vector<AcGePoint2d> points;
                            for (size_t i = 0; i < kMany; ++i)
                                points.push_back(
                                    AcGePoint2d(double(i % 7) * 10.0, double(kMany - i % 500)));
                            return points;
                        }});
    // -0.0 and 0.0 compare equal: records at either keep the order they came.
    fixtures.push_back({"signed zeros", []()
                        {
                            std::vector<AcGePoint2d> points;
                            for (size_t i = 0; i < kMany; ++i)
                            {
                                const double zero = i % 2 == 0 ? -0.0 : 0.0;
                                if (i % 4 < 2)
                                    points.push_back(AcGePoint2d(zero, i % 8 < 4 ? zero : 1.0));
                                else
                                    points.push_back(AcGePoint2d(double(i % 13) - 6.0, 2.0));
                            }
                            return points;
                        }});
    // Nearly all points in a sliver beside the lowest x, one far away, and
    // x values that fall on bucket edges and on the highest x.
    fixtures.push_back(
        {"crowded and edges", []()
         {
             std::mt19937_64 rng(11);
             std::uniform_real_distribution<double> u(0.0, 1e-9);
             std::vector<AcGePoint2d> points;
             for (size_t i = 0; i + 1 < kMany / 2; ++i)
                 points.push_back(AcGePoint2d(1.0 + u(rng), double(i % 3)));
             for (size_t i = 0; i < kMany / 2; ++i)
                 points.push_back(AcGePoint2d(1.0 + 1e6 * double(i % 640) / 640.0, double(i % 5)));
             points.push_back(AcGePoint2d(1.0 + 1e6, -1.0));
             return points;
         }});
    // No range of x: one value.
    fixtures.push_back({"one x", []()
                        {
                            std::vector<AcGePoint2d> points;
                            for (size_t i = 0; i < kMany; ++i)
                                points.push_back(AcGePoint2d(3.5, double((i * 7919) % 1000)));
                            return points;
                        }});
    // A range of x too wide to be held, and one so narrow its scale is not.
    fixtures.push_back({"widest range", []()
                        {
                            const double most = std::numeric_limits<double>::max();
                            std::vector<AcGePoint2d> points;
                            for (size_t i = 0; i < kMany; ++i)
                                points.push_back(AcGePoint2d(i % 3 == 0   ? -most
                                                             : i % 3 == 1 ? most
                                                                          : 0.0,
                                                             double(i % 4)));
                            return points;
                        }});
    fixtures.push_back({"narrowest range", []()
                        {
                            const double tiny = std::numeric_limits<double>::denorm_min();
                            std::vector<AcGePoint2d> points;
                            for (size_t i = 0; i < kMany; ++i)
                                points.push_back(AcGePoint2d(double(i % 5) * tiny, double(i % 4)));
                            return points;
                        }});
    return fixtures;
}

// The records come out in the order a stable sort by point leaves them, with
// their points unchanged to the bit, on any number of workers.
TEST(PointSortTest, LeavesTheStableOrderOfPoints)
{
    for (const Fixture& fixture : Fixtures())
    {
        const std::vector<Tagged> input = Tag(fixture.m_Make());
        std::vector<Tagged> expected = input;
        std::stable_sort(expected.begin(), expected.end(), PointLess());
        for (const int workers : {1, 3, 8})
        {
            SCOPED_TRACE(fixture.m_Name + ", workers " + std::to_string(workers));
            WorkerCount scoped(workers);
            std::vector<Tagged> sorted = input;
            PointStableSort(sorted);
            ASSERT_EQ(sorted.size(), expected.size());
            size_t wrong = 0;
            for (size_t i = 0; i < sorted.size(); ++i)
            {
                const Tagged& got = sorted[i];
                if (got.m_Tag != expected[i].m_Tag ||
                    !SameBits(got.m_Point.x, input[got.m_Tag].m_Point.x) ||
                    !SameBits(got.m_Point.y, input[got.m_Tag].m_Point.y))
                    ++wrong;
            }
            EXPECT_EQ(wrong, 0u);
        }
    }
}

// A few records, below the size where buckets pay, and none.
TEST(PointSortTest, SortsSmallInputs)
{
    std::vector<Tagged> none;
    PointStableSort(none);
    EXPECT_TRUE(none.empty());

    std::vector<Tagged> few = Tag({AcGePoint2d(2, 1), AcGePoint2d(1, 5), AcGePoint2d(2, 0),
                                   AcGePoint2d(1, 5), AcGePoint2d(-0.0, 3), AcGePoint2d(0.0, 3)});
    PointStableSort(few);
    std::vector<uint32_t> tags;
    for (const Tagged& record : few)
        tags.push_back(record.m_Tag);
    EXPECT_EQ(tags, (std::vector<uint32_t>{4, 5, 1, 3, 2, 0}));
}
} // namespace
