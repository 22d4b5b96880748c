// The nearest palette index of a true colour: the first index from 1 to 255
// at the least squared distance, the rule written out plainly here.
#include <gtest/gtest.h>

#include "db/cm_color.h"

#include <random>

namespace
{
int NearestByRule(int red, int green, int blue)
{
    int best = -1;
    long bestDistance = 0;
    for (int i = 1; i < 256; ++i)
    {
        const Adesk::UInt32 c = AcCmEntityColor::lookUpRGB(static_cast<Adesk::UInt8>(i));
        const long dr = long((c >> 16) & 0xFF) - red;
        const long dg = long((c >> 8) & 0xFF) - green;
        const long db = long(c & 0xFF) - blue;
        const long d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}

TEST(ColorLookup, PaletteColoursGiveTheFirstIndexHoldingThem)
{
    for (int i = 1; i < 256; ++i)
    {
        const Adesk::UInt32 c = AcCmEntityColor::lookUpRGB(static_cast<Adesk::UInt8>(i));
        const int found = AcCmEntityColor::lookUpACI(static_cast<Adesk::UInt8>(c >> 16),
                                                     static_cast<Adesk::UInt8>(c >> 8),
                                                     static_cast<Adesk::UInt8>(c));
        EXPECT_LE(found, i);
        EXPECT_EQ(c, AcCmEntityColor::lookUpRGB(static_cast<Adesk::UInt8>(found)));
        EXPECT_EQ(NearestByRule(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)), found);
    }
    // White is both 7 and the last grey: the first wins.
    EXPECT_EQ(7, AcCmEntityColor::lookUpACI(255, 255, 255));
}

TEST(ColorLookup, AnyColourGivesTheNearestByTheRule)
{
    const int corners[][3] = {{0, 0, 0},       {255, 255, 255}, {255, 0, 0},  {0, 0, 255},
                              {128, 128, 128}, {1, 2, 3},       {254, 1, 128}};
    for (const auto& c : corners)
        EXPECT_EQ(NearestByRule(c[0], c[1], c[2]), AcCmEntityColor::lookUpACI(c[0], c[1], c[2]));
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int k = 0; k < 20000; ++k)
    {
        const int r = channel(random), g = channel(random), b = channel(random);
        ASSERT_EQ(NearestByRule(r, g, b), AcCmEntityColor::lookUpACI(static_cast<Adesk::UInt8>(r),
                                                                     static_cast<Adesk::UInt8>(g),
                                                                     static_cast<Adesk::UInt8>(b)))
            << r << "," << g << "," << b;
    }
}
} // namespace
