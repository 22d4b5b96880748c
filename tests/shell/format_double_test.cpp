// Short decimal text of a number.
#include <gtest/gtest.h>

#include <limits>

#include "services/format_double.h"

TEST(FormatDoubleTest, Examples)
{
    struct Case
    {
        double value;
        const wchar_t* text;
    } cases[] = {
        {0.001, L"0.001"},
        {0.1, L"0.1"},
        {100000, L"100000"},
        {0, L"0"},
        {0.12345678949, L"0.123456789"},
        {0.00000000004, L"0"},
        {-0.5, L"-0.5"},
        {1.5, L"1.5"},
        {0.0001, L"0.0001"},
        {10, L"10"},
        // Rounded at the tenth decimal by the formatting, then cut.
        {0.99999999996, L"1"},
        {0.123456789999, L"0.12345679"},
        {1e15, L"1000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FormatDouble(c.value)) << c.value;
}

TEST(FormatDoubleTest, NonFiniteValuesKeepTheirWholeText)
{
    EXPECT_EQ(L"inf", FormatDouble(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(L"-inf", FormatDouble(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(L"nan", FormatDouble(std::numeric_limits<double>::quiet_NaN()));
}
