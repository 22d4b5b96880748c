// What must show: the tolerances of a search follow the representative longest
// length (or the custom value) with the exact limits of the statistics.
#include "geometry/fuzz_data.h"
#include "geometry/parallel.h"
#include "geometry_support.h"

#include <limits>
#include <string>
#include <vector>

namespace
{

struct Search
{
    PreparedCurves curves;
    CSettingsData settings;
    int result = 0;
    double average = 0.0;
    double longest = 0.0;

    Search(const std::vector<double>& lengths, int mode, double custom = 0.001)
    {
        for (double length : lengths)
            curves.Add(MakeLine(0.0, 0.0, length, 0.0));
        settings.m_ToleranceMode = static_cast<ToleranceMode>(mode);
        settings.m_CustomTolerance = custom;
        // The search's own entry: the constructor reads the live settings.
        CSettingsData* live = g_Settings;
        g_Settings = &settings;
        CFuzzData fuzz(curves.List());
        g_Settings = live;
        result = fuzz.m_Result;
        average = fuzz.m_AverageLength;
        longest = fuzz.m_MaxLength;
    }
};

std::vector<double> Range(int first, int last)
{
    std::vector<double> values;
    for (int v = first; v <= last; ++v)
        values.push_back(v);
    return values;
}

TEST(ToleranceModel, AutomaticModeFollowsTheLongestLength)
{
    Search search({1, 2, 3}, kToleranceAuto);
    EXPECT_EQ(kResultOk, search.result);
    EXPECT_DOUBLE_EQ(3.0, search.longest);
    EXPECT_DOUBLE_EQ(2.0, search.average);
    EXPECT_NEAR(3.0 / 1800, CFuzzData::m_MainFuzz, 1e-15);
    EXPECT_EQ(CFuzzData::m_AbsoluteFuzz, CFuzzData::m_MainFuzz);
    EXPECT_NEAR(3.0 / 18000, CFuzzData::m_SubFuzz, 1e-15);
    EXPECT_EQ(1e-5, CFuzzData::m_ElementalFuzz);
    EXPECT_NEAR(0.011667, CFuzzData::m_DivCurveLength, 1e-6);
    EXPECT_NEAR(0.023333, CFuzzData::m_GridMargin, 1e-6);
    EXPECT_DOUBLE_EQ(0.015, CFuzzData::m_DivPolygonLength);
    EXPECT_EQ(CFuzzData::m_AbsoluteFuzz, CFuzzData::m_CodirectionalFuzz);
    EXPECT_EQ(1e-5, g_ElementalTol.equalPoint());
    EXPECT_EQ(1e-5, g_ElementalTol.equalVector());
    EXPECT_EQ(1e-8, g_FineTol.equalPoint());
    EXPECT_EQ(1e-8, g_FineTol.equalVector());
}

TEST(ToleranceModel, CustomModeTakesTheSettingButTheCodirectionalFuzzFollowsLengths)
{
    Search search({1, 2, 3}, kToleranceCustom, 0.001);
    EXPECT_EQ(kResultOk, search.result);
    EXPECT_EQ(0.001, CFuzzData::m_MainFuzz);
    EXPECT_DOUBLE_EQ(0.0001, CFuzzData::m_SubFuzz);
    EXPECT_DOUBLE_EQ(0.007, CFuzzData::m_DivCurveLength);
    EXPECT_DOUBLE_EQ(0.014, CFuzzData::m_GridMargin);
    EXPECT_DOUBLE_EQ(0.015, CFuzzData::m_DivPolygonLength);
    EXPECT_NEAR(3.0 / 1800, CFuzzData::m_CodirectionalFuzz, 1e-15);
}

TEST(ToleranceModel, TinyDrawingLowersTheElementalFuzz)
{
    Search search({0.001, 0.001, 0.001, 0.001, 0.001}, kToleranceAuto);
    EXPECT_NEAR(5.5556e-7, CFuzzData::m_MainFuzz, 1e-11);
    EXPECT_NEAR(5.5556e-8, CFuzzData::m_SubFuzz, 1e-12);
    EXPECT_NEAR(5.5556e-9, CFuzzData::m_ElementalFuzz, 1e-13);
    EXPECT_EQ(CFuzzData::m_ElementalFuzz, g_ElementalTol.equalPoint());
}

TEST(ToleranceModel, ElementalFuzzDropsOnlyBelowAMainToleranceOf1e4)
{
    Search atLimit({1, 2, 3}, kToleranceCustom, 1e-4);
    EXPECT_EQ(1e-5, CFuzzData::m_SubFuzz);
    EXPECT_EQ(1e-5, CFuzzData::m_ElementalFuzz);
    Search below({1, 2, 3}, kToleranceCustom, 9e-5);
    EXPECT_DOUBLE_EQ(9e-7, CFuzzData::m_ElementalFuzz);
    EXPECT_EQ(CFuzzData::m_ElementalFuzz, g_ElementalTol.equalVector());
}

TEST(ToleranceModel, RepresentativeLengthsAtTheStatisticsLimits)
{
    struct Case
    {
        const char* name;
        std::vector<double> lengths;
        double longest;
        double average;
    };
    const Case cases[] = {
        // 300 lengths: the top one skipped, the 6 below it averaged; the middle third.
        {"1 to 300", Range(1, 300), 296.5, 150.5},
        {"100 lengths averaged in full", Range(1, 100), 100.0, 50.5},
        {"101 lengths use positions 33 to 65", Range(1, 101), 101.0, 50.0},
        {"199 lengths use the single longest", Range(1, 199), 199.0, 99.5},
        {"200 lengths average the 4 below the top", Range(1, 200), 197.5, 99.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Search search(c.lengths, kToleranceAuto);
        EXPECT_DOUBLE_EQ(c.longest, search.longest);
        EXPECT_DOUBLE_EQ(c.average, search.average);
    }
    Search wide(Range(1, 300), kToleranceAuto);
    EXPECT_NEAR(0.16472, CFuzzData::m_MainFuzz, 1e-5);
    EXPECT_EQ(0.015, CFuzzData::m_CodirectionalFuzz);
}

TEST(ToleranceModel, NoUsableLength)
{
    Search automatic({}, kToleranceAuto);
    EXPECT_EQ(kResultNone, automatic.result);
    EXPECT_EQ(0.01, CFuzzData::m_MainFuzz);
    EXPECT_EQ(0.01, CFuzzData::m_AbsoluteFuzz);
    EXPECT_DOUBLE_EQ(0.06, CFuzzData::m_DivPolygonLength);

    Search custom({}, kToleranceCustom, 0.5);
    EXPECT_EQ(kResultOk, custom.result);
    EXPECT_EQ(0.5, CFuzzData::m_MainFuzz);
    EXPECT_DOUBLE_EQ(3.0, CFuzzData::m_DivPolygonLength);
    EXPECT_EQ(0.015, CFuzzData::m_CodirectionalFuzz);

    // Zero-length curves are no lengths either.
    Search zero({0.0, 0.0}, kToleranceAuto);
    EXPECT_EQ(kResultNone, zero.result);
}

TEST(ToleranceModel, UnknownModeKeepsThePreviousMainTolerance)
{
    Search first({1, 2, 3}, kToleranceCustom, 0.25);
    Search unknown({1800}, 5);
    EXPECT_EQ(kResultOk, unknown.result);
    EXPECT_EQ(0.25, CFuzzData::m_MainFuzz);
    EXPECT_DOUBLE_EQ(1.0, CFuzzData::m_AbsoluteFuzz);
    Search none({}, 5);
    EXPECT_EQ(kResultOk, none.result);
    EXPECT_EQ(0.25, CFuzzData::m_MainFuzz);
}

TEST(ToleranceModel, CustomModeDropsTinyLengthsAutomaticModeKeepsThem)
{
    Search automatic({1e-5, 2.0}, kToleranceAuto);
    EXPECT_DOUBLE_EQ((1e-5 + 2.0) / 2, automatic.average);
    Search custom({1e-5, 2.0}, kToleranceCustom, 0.001);
    EXPECT_DOUBLE_EQ(2.0, custom.average);
    // Only lengths at or below 1e-5 go; the next double above stays.
    Search above({std::nextafter(1e-5, 1.0), 2.0}, kToleranceCustom, 0.001);
    EXPECT_DOUBLE_EQ((std::nextafter(1e-5, 1.0) + 2.0) / 2, above.average);
}

TEST(ToleranceModel, OnlyCurvesContributeLengths)
{
    PreparedCurves curves;
    curves.List().push_back(nullptr);
    curves.Add(new AcDbPoint(AcGePoint3d(100, 100, 0)));
    curves.Add(MakeLine(0, 0, 4, 0));
    curves.Add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    // Non-finite lengths would make every tolerance of the search non-finite.
    curves.Add(MakeLine(0, 0, std::numeric_limits<double>::infinity(), 0));
    curves.Add(MakeLine(0, 0, std::numeric_limits<double>::quiet_NaN(), 0));
    CSettingsData settings;
    settings.m_ToleranceMode = kToleranceAuto;
    double average = 0.0;
    double longest = 0.0;
    ASSERT_EQ(kResultOk, GetLengthStatistics(curves.List(), settings, average, longest));
    EXPECT_DOUBLE_EQ(2 * kPi, longest);
    EXPECT_DOUBLE_EQ((4 + 2 * kPi) / 2, average);

    // A curve whose length cannot be read contributes nothing and is traced.
    AcDbSpline empty;
    HostOutput out = CaptureHostOutput([&] { EXPECT_EQ(0.0, GetCurveLength(&empty)); });
    EXPECT_EQ(1, CountOf(out.traces, "\nError Length"));
    EXPECT_EQ(0.0, GetCurveLength(nullptr));
    EXPECT_EQ(0.0, GetCurveLength(*std::next(curves.List().begin())));
    EXPECT_DOUBLE_EQ(4.0, GetCurveLength(*std::next(curves.List().begin(), 2)));
}

TEST(ToleranceModel, ConstructorReadsTheLiveSettings)
{
    CSettingsData live;
    live.m_ToleranceMode = kToleranceCustom;
    live.m_CustomTolerance = 0.125;
    CSettingsData* previous = g_Settings;
    g_Settings = &live;
    PreparedCurves curves;
    curves.Add(MakeLine(0, 0, 10, 0));
    g_FineTol.setEqualPoint(0.5);
    CFuzzData fuzz(curves.List());
    g_Settings = previous;
    EXPECT_EQ(kResultOk, fuzz.m_Result);
    EXPECT_EQ(0.125, CFuzzData::m_MainFuzz);
    EXPECT_EQ(1e-8, g_FineTol.equalPoint());
}

} // namespace

// Enough curves of every kind for the statistics to be gathered on the
// workers: lines, arcs and circles are measured there, ellipses, unreadable
// curves and non-curves on the calling thread. The sorted lengths, and so the
// statistics to the last bit and the traces, are those one thread gives, and
// those of lengths measured before the statistics are asked for.
TEST(ToleranceModel, WorkersGiveTheStatisticsOfOneThread)
{
    PreparedCurves curves;
    int unreadable = 0;
    for (int i = 0; i < 60000; ++i)
    {
        const double size = 1.0 + (i * 7919 % 10007) * 0.001;
        switch (i % 9)
        {
        case 0:
            curves.Add(new AcDbArc(AcGePoint3d(i, 0, 0), size, 0.25, 2.0));
            break;
        case 1:
            curves.Add(new AcDbCircle(AcGePoint3d(0, i, 0), AcGeVector3d::kZAxis, size));
            break;
        case 2:
            curves.Add(new AcDbEllipse(AcGePoint3d(0, 0, i), AcGeVector3d::kZAxis,
                                       AcGeVector3d(size, 0, 0), 0.5));
            break;
        case 3:
            if (i % 300 == 3)
            {
                curves.Add(new AcDbSpline());
                ++unreadable;
            }
            else if (i % 300 == 12)
            {
                curves.Add(MakeLine(0, 0, std::numeric_limits<double>::infinity(), 0));
                ++unreadable;
            }
            else if (i % 300 == 21)
                curves.List().push_back(nullptr);
            else
                curves.Add(new AcDbPoint(AcGePoint3d(i, i, 0)));
            break;
        case 4:
            curves.Add(MakeLine(i, 0, i, 0));
            break;
        default:
            curves.Add(MakeLine(0, i, size * 3, i));
            break;
        }
    }
    CSettingsData settings;
    settings.m_ToleranceMode = kToleranceAuto;
    struct Outcome
    {
        int result;
        double average;
        double longest;
        std::string traces;
    };
    auto run = [&](int workers)
    {
        EngineWorkerLimit limit(workers);
        Outcome outcome{0, 0.0, 0.0, std::string()};
        outcome.traces = CaptureHostOutput(
                             [&]
                             {
                                 outcome.result = GetLengthStatistics(
                                     curves.List(), settings, outcome.average, outcome.longest);
                             })
                             .traces;
        return outcome;
    };
    const Outcome one = run(1);
    const Outcome many = run(4);
    ASSERT_EQ(kResultOk, one.result);
    EXPECT_EQ(kResultOk, many.result);
    EXPECT_EQ(one.average, many.average);
    EXPECT_EQ(one.longest, many.longest);
    // Every empty spline and every line without a finite length is traced.
    EXPECT_EQ(unreadable, CountOf(one.traces, "\nError Length"));
    EXPECT_EQ(one.traces, many.traces);

    // The lengths measured before, as the search measures them while it maps
    // the curves into XY: only the curves that could not be measured there
    // are asked again, in order, with their traces.
    const std::vector<AcRxObject*> objects(curves.List().begin(), curves.List().end());
    std::vector<double> measured;
    for (const AcRxObject* curve : objects)
        measured.push_back(MeasurePlainCurveLength(curve));
    Outcome before{0, 0.0, 0.0, std::string()};
    before.traces = CaptureHostOutput(
                        [&]
                        {
                            before.result = GetLengthStatistics(objects, measured.data(), settings,
                                                                before.average, before.longest);
                        })
                        .traces;
    EXPECT_EQ(kResultOk, before.result);
    EXPECT_EQ(one.average, before.average);
    EXPECT_EQ(one.longest, before.longest);
    EXPECT_EQ(one.traces, before.traces);
}
