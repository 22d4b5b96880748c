// The packed order stands in for a bulk-loaded R-tree wherever only the
// order matters: the wanted values must sit exactly where the tree's
// iteration meets them, for any number of values, with coordinates that
// tie, and whether the lower parts are ordered on the workers or not.
#include "geometry/packed_order.h"
#include "support/worker_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

// How the points of a case are laid out.
enum Layout
{
    kScattered, // distinct coordinates almost surely
    kLattice,   // few distinct x and y: many exact ties in both
    kOneSpot,   // every point the same
    kColumn     // one x for all, ties in y
};

std::vector<BoostPoint> MakePoints(Layout layout, size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> real(-50.0, 150.0);
    std::uniform_int_distribution<int> small(0, 40);
    std::vector<BoostPoint> points;
    points.reserve(count);
    for (size_t i = 0; i < count; ++i)
        switch (layout)
        {
        case kScattered:
            points.push_back(BoostPoint(real(random), real(random) * 0.3));
            break;
        case kLattice:
            points.push_back(BoostPoint(small(random) * 0.25, small(random) * 0.5));
            break;
        case kOneSpot:
            points.push_back(BoostPoint(3.0, -7.0));
            break;
        case kColumn:
            points.push_back(BoostPoint(1.0, small(random)));
            break;
        }
    return points;
}

// Place of each value in the iteration order of a tree of Parameters
// bulk-loaded from the values (centres at the points).
template <class Value, class Parameters>
std::vector<size_t> TreePlaces(const std::vector<Value>& values)
{
    const bgi::rtree<Value, Parameters> tree(values.begin(), values.end());
    std::vector<size_t> place(values.size(), static_cast<size_t>(-1));
    size_t k = 0;
    for (const Value& value : tree)
        place[value.second] = k++;
    EXPECT_EQ(values.size(), k);
    return place;
}

// Places PackedOrder gives the wanted values (every step-th, none for step
// 0); unwanted ones get -1.
template <size_t kMax, size_t kMin>
std::vector<size_t> PackedPlaces(const std::vector<BoostPoint>& centres, size_t step, bool parallel)
{
    typedef PackedOrder<kMax, kMin> Order;
    std::vector<typename Order::Entry> entries;
    BoostBox box;
    for (size_t i = 0; i < centres.size(); ++i)
    {
        entries.push_back(typename Order::Entry{centres[i], i, step != 0 && i % step == 0});
        if (i == 0)
            box = BoostBox(centres[i], centres[i]);
        else
            bg::expand(box, centres[i]);
    }
    Order::Apply(entries, box, parallel);
    std::vector<size_t> place(centres.size(), static_cast<size_t>(-1));
    for (size_t k = 0; k < entries.size(); ++k)
        if (entries[k].m_Wanted)
            place[entries[k].m_Index] = k;
    return place;
}

// The wanted places agree with the tree's; the others are left alone.
void ExpectWantedPlaces(const std::vector<size_t>& tree, const std::vector<size_t>& packed,
                        size_t step, const std::string& what)
{
    ASSERT_EQ(tree.size(), packed.size()) << what;
    size_t mismatches = 0;
    for (size_t i = 0; i < tree.size(); ++i)
    {
        const bool wanted = step != 0 && i % step == 0;
        if (wanted ? packed[i] != tree[i] : packed[i] != static_cast<size_t>(-1))
            ++mismatches;
    }
    EXPECT_EQ(0u, mismatches) << what;
}

TEST(PackedOrderTest, WantedPointsSitWhereTheRStarTreeIteratesThem)
{
    struct Case
    {
        Layout m_Layout;
        size_t m_Count;
        size_t m_Step;
    };
    const Case cases[] = {
        {kScattered, 1, 1},       {kScattered, 16, 1},    {kScattered, 17, 1},
        {kScattered, 257, 3},     {kLattice, 4100, 1},    {kLattice, 4100, 97},
        {kOneSpot, 300, 7},       {kColumn, 2000, 5},     {kScattered, 70001, 1},
        {kScattered, 70001, 997}, {kLattice, 120000, 31}, {kLattice, 50000, 0},
    };
    typedef std::pair<BoostPoint, size_t> Value;
    for (const Case& c : cases)
    {
        const std::vector<BoostPoint> points = MakePoints(c.m_Layout, c.m_Count, 11u + c.m_Step);
        std::vector<Value> values;
        for (size_t i = 0; i < points.size(); ++i)
            values.push_back(Value(points[i], i));
        const std::vector<size_t> tree = TreePlaces<Value, bgi::rstar<16, 4, 4, 32>>(values);
        for (int workers : {1, 4})
            for (bool parallel : {false, true})
            {
                WorkerCount variable(workers);
                const std::string what = "layout " + std::to_string(c.m_Layout) + ", " +
                                         std::to_string(c.m_Count) + " points, step " +
                                         std::to_string(c.m_Step) + ", " + std::to_string(workers) +
                                         " workers" + (parallel ? ", parallel" : "");
                ExpectWantedPlaces(tree, PackedPlaces<16, 4>(points, c.m_Step, parallel), c.m_Step,
                                   what);
            }
    }
}

// Segments go in by their centres, as the segment trees load them.
TEST(PackedOrderTest, WantedSegmentsSitWhereTheQuadraticTreeIteratesThem)
{
    typedef std::pair<BoostSegment, size_t> Value;
    for (Layout layout : {kScattered, kLattice})
    {
        const std::vector<BoostPoint> starts = MakePoints(layout, 40000, 5);
        const std::vector<BoostPoint> ends = MakePoints(layout, 40000, 6);
        std::vector<Value> values;
        std::vector<BoostPoint> centres;
        for (size_t i = 0; i < starts.size(); ++i)
        {
            values.push_back(Value(BoostSegment(starts[i], ends[i]), i));
            BoostPoint centre;
            bg::centroid(values.back().first, centre);
            centres.push_back(centre);
        }
        const std::vector<size_t> tree = TreePlaces<Value, bgi::quadratic<16, 4>>(values);
        // The box of all the segments, not of their centres.
        typedef PackedOrder<16, 4> Order;
        std::vector<Order::Entry> entries;
        BoostBox box;
        bg::envelope(values.front().first, box);
        for (size_t i = 0; i < values.size(); ++i)
        {
            BoostBox bounds;
            bg::envelope(values[i].first, bounds);
            bg::expand(box, bounds);
            entries.push_back(Order::Entry{centres[i], i, i % 13 == 0});
        }
        WorkerCount variable(4);
        Order::Apply(entries, box, true);
        std::vector<size_t> packed(values.size(), static_cast<size_t>(-1));
        for (size_t k = 0; k < entries.size(); ++k)
            if (entries[k].m_Wanted)
                packed[entries[k].m_Index] = k;
        ExpectWantedPlaces(tree, packed, 13, "segments, layout " + std::to_string(layout));
    }
}

} // namespace
