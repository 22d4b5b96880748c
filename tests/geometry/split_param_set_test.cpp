// The split parameters of an element: inserted one by one, in bulk, or both,
// they hold what a std::set<double> given the same values in the same order
// holds, bit for bit (of 0 and -0 the one inserted first stays).
#include "geometry/element.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace
{
uint64_t Bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

std::vector<uint64_t> BitsOf(const std::set<double>& values)
{
    std::vector<uint64_t> bits;
    for (double value : values)
        bits.push_back(Bits(value));
    return bits;
}

std::vector<uint64_t> BitsOf(const SplitParamSet& values)
{
    std::vector<uint64_t> bits;
    for (double value : values)
        bits.push_back(Bits(value));
    return bits;
}
} // namespace

TEST(SplitParamSetTest, HoldsWhatASetGivenTheSameInsertionsHolds)
{
    std::vector<double> many;
    for (int k = 0; k < 300; ++k)
        many.push_back(((k * 7919) % 301) / 300.0);
    const struct
    {
        const char* name;
        std::vector<double> values;
    } cases[] = {
        {"none", {}},
        {"one", {0.5}},
        {"descending", {0.9, 0.7, 0.5, 0.3, 0.1}},
        {"twins", {0.5, 0.25, 0.5, 0.25, 0.5}},
        {"zero first", {0.0, 0.5, -0.0}},
        {"minus zero first", {-0.0, 0.5, 0.0}},
        {"negative and large", {-3.0, 1e300, -1e-300, 2.0, -3.0}},
        {"many with repeats", many},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::set<double> expected(c.values.begin(), c.values.end());
        const std::vector<uint64_t> wanted = BitsOf(expected);

        SplitParamSet oneByOne;
        for (double value : c.values)
            oneByOne.insert(value);
        EXPECT_EQ(wanted, BitsOf(oneByOne));
        EXPECT_EQ(expected.size(), oneByOne.size());
        EXPECT_EQ(expected.empty(), oneByOne.empty());

        // In two batches, the second merged into what the first left; and
        // at every split point of the values.
        for (size_t cut = 0; cut <= c.values.size(); cut += c.values.size() > 20 ? 37 : 1)
        {
            SplitParamSet batches;
            batches.InsertMany(c.values.data(), cut);
            batches.InsertMany(c.values.data() + cut, c.values.size() - cut);
            EXPECT_EQ(wanted, BitsOf(batches)) << "cut at " << cut;
        }

        const SplitParamSet copy(oneByOne);
        SplitParamSet assigned{42.0};
        assigned = oneByOne;
        EXPECT_EQ(wanted, BitsOf(copy));
        EXPECT_EQ(wanted, BitsOf(assigned));
        oneByOne.clear();
        EXPECT_TRUE(oneByOne.empty());
        EXPECT_EQ(oneByOne.begin(), oneByOne.end());
        EXPECT_EQ(wanted, BitsOf(copy)) << "a copy shares nothing";
    }
}

TEST(SplitParamSetTest, InsertTellsWhetherTheValueWasNew)
{
    SplitParamSet params{0.75, 0.25};
    const auto added = params.insert(0.5);
    EXPECT_TRUE(added.second);
    EXPECT_EQ(0.5, *added.first);
    const auto again = params.insert(0.25);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(0.25, *again.first);
    EXPECT_EQ((std::vector<double>{0.25, 0.5, 0.75}),
              std::vector<double>(params.begin(), params.end()));
}
