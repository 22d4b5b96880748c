#include "geometry/fuzz_data.h"

#include "geometry/parallel.h"
#include "services/result_codes.h"
#include "services/settings_data.h"
#include "win.h"

#include <boost/sort/spreadsort/spreadsort.hpp>

#include <cmath>
#include <limits>
#include <vector>

double CFuzzData::m_ElementalFuzz = 0.0;
double CFuzzData::m_AbsoluteFuzz = 0.0;
double CFuzzData::m_MainFuzz = 0.0;
double CFuzzData::m_SubFuzz = 0.0;
double CFuzzData::m_DivCurveLength = 0.0;
double CFuzzData::m_GridMargin = 0.0;
double CFuzzData::m_DivPolygonLength = 0.0;
double CFuzzData::m_CodirectionalFuzz = 0.0;

AcGeTol g_ElementalTol = AcGeContext::gTol;
AcGeTol g_FineTol = AcGeContext::gTol;

namespace
{

double MeanOf(const std::vector<double>& values, size_t first, size_t count)
{
    double sum = 0.0;
    for (size_t i = first; i < first + count; ++i)
        sum += values[i];
    return sum / static_cast<double>(count);
}

// Fewer curves than this are not worth a worker.
const size_t kCurvesPerWorker = 16384;

// A length that counts: an infinite one would turn every tolerance of the
// search infinite.
void KeepLength(double length, std::vector<double>& lengths)
{
    if (length > 0.0 && std::isfinite(length))
        lengths.push_back(length);
}

// The lengths that count, of the curves in list order.
void CollectLengths(CurveList& curves, std::vector<double>& lengths)
{
    for (AcRxObject* object : curves)
    {
        if (object == nullptr || !object->isA()->isDerivedFrom(AcDbEntity::desc()))
            continue;
        KeepLength(GetCurveLength(object), lengths);
    }
}

// The lengths that count, of the curves in order, from the lengths measured
// before; the curves measured at NaN are asked on this thread, in order, with
// their messages.
void CollectMeasuredLengths(const std::vector<AcRxObject*>& curves, const double* measured,
                            std::vector<double>& lengths)
{
    for (size_t i = 0; i < curves.size(); ++i)
    {
        const double length = measured[i];
        if (length > 0.0)
            lengths.push_back(length);
        else if (std::isnan(length) && curves[i]->isA()->isDerivedFrom(AcDbEntity::desc()))
            KeepLength(GetCurveLength(curves[i]), lengths);
    }
}

// The same lengths on the workers. The lines, arcs and circles are measured
// there, each into its own place; every other curve is measured afterwards
// on the calling thread, in list order, so that its messages come as from one
// thread. The workers allocate nothing.
void CollectLengthsOnWorkers(CurveList& curves, std::vector<double>& lengths)
{
    const std::vector<AcRxObject*> objects(curves.begin(), curves.end());
    std::vector<double> measured(objects.size());
    ParallelChunks(objects.size(), kCurvesPerWorker,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t i = begin; i < end; ++i)
                           measured[i] = MeasurePlainCurveLength(objects[i]);
                   });
    CollectMeasuredLengths(objects, measured.data(), lengths);
}

// The lengths that count of the curves of the list.
void CollectListLengths(CurveList& curves, std::vector<double>& lengths)
{
    if (curves.size() >= 2 * kCurvesPerWorker && WorkersAtHand())
        CollectLengthsOnWorkers(curves, lengths);
    else
        CollectLengths(curves, lengths);
}

// The statistics of the lengths that count, which it sorts.
int StatisticsOf(std::vector<double>& lengths, const CSettingsData& settings, double& average,
                 double& longest);

} // namespace

// Lines, arcs and circles ask nothing but their own values: they are
// measured as GetCurveLength measures them, on any thread.
double MeasurePlainCurveLength(const AcRxObject* object)
{
    const double kNone = -1.0;
    if (object == nullptr)
        return kNone;
    const AcRxClass* const kind = object->isA();
    if (kind != AcDbLine::desc() && kind != AcDbArc::desc() && kind != AcDbCircle::desc())
        return std::numeric_limits<double>::quiet_NaN();
    const AcDbCurve* const curve = static_cast<const AcDbCurve*>(object);
    double endParam = 0.0;
    curve->getEndParam(endParam);
    double length = 0.0;
    if (curve->getDistAtParam(endParam, length) != Acad::eOk)
        return std::numeric_limits<double>::quiet_NaN();
    return length > 0.0 && std::isfinite(length) ? length : kNone;
}

double GetCurveLength(const AcRxObject* object)
{
    if (object == nullptr || !object->isA()->isDerivedFrom(AcDbCurve::desc()))
        return 0.0;
    const AcDbCurve* curve = AcDbCurve::cast(object);
    double endParam = 0.0;
    curve->getEndParam(endParam);
    double length = 0.0;
    if (curve->getDistAtParam(endParam, length) != Acad::eOk)
    {
        OutputDebugString(L"\nError Length");
        return 0.0;
    }
    return length;
}

int GetLengthStatistics(CurveList& curves, const CSettingsData& settings, double& average,
                        double& longest)
{
    std::vector<double> lengths;
    CollectListLengths(curves, lengths);
    return StatisticsOf(lengths, settings, average, longest);
}

int GetLengthStatistics(const std::vector<AcRxObject*>& curves, const double* measured,
                        const CSettingsData& settings, double& average, double& longest)
{
    std::vector<double> lengths;
    CollectMeasuredLengths(curves, measured, lengths);
    return StatisticsOf(lengths, settings, average, longest);
}

namespace
{
int StatisticsOf(std::vector<double>& lengths, const CSettingsData& settings, double& average,
                 double& longest)
{
    boost::sort::spreadsort::spreadsort(lengths.begin(), lengths.end());

    if (settings.m_ToleranceMode == kToleranceCustom)
    {
        size_t tiny = 0;
        while (tiny < lengths.size() && lengths[tiny] <= CFuzzData::m_ElementalFuzz)
            ++tiny;
        lengths.erase(lengths.begin(), lengths.begin() + tiny);
    }
    if (lengths.empty())
        return kResultNone;

    const size_t n = lengths.size();
    if (n < 200)
        longest = lengths.back();
    else
    {
        // Skip the very longest few, they are often stray construction lines.
        const size_t skipped = n / 200;
        const size_t count = n / 50;
        longest = MeanOf(lengths, n - skipped - count, count);
    }
    if (n <= 100)
        average = MeanOf(lengths, 0, n);
    else
    {
        const size_t third = n / 3;
        average = MeanOf(lengths, third, third);
    }
    return kResultOk;
}
} // namespace

CFuzzData::CFuzzData(CurveList& curves)
{
    m_MaxLength = 0.0;
    m_AverageLength = 0.0;
    g_FineTol.setEqualPoint(1e-8);
    g_FineTol.setEqualVector(1e-8);
    if (g_Settings != nullptr)
        m_Result = Calculate(curves, *g_Settings);
    else
    {
        const CSettingsData defaults;
        m_Result = Calculate(curves, defaults);
    }
}

CFuzzData::CFuzzData(const std::vector<AcRxObject*>& curves, const double* measured)
{
    m_MaxLength = 0.0;
    m_AverageLength = 0.0;
    g_FineTol.setEqualPoint(1e-8);
    g_FineTol.setEqualVector(1e-8);
    if (g_Settings != nullptr)
        m_Result = Calculate(curves, measured, *g_Settings);
    else
    {
        const CSettingsData defaults;
        m_Result = Calculate(curves, measured, defaults);
    }
}

int CFuzzData::Calculate(CurveList& curves, const CSettingsData& settings)
{
    std::vector<double> lengths;
    CollectListLengths(curves, lengths);
    return CalculateFrom(lengths, settings);
}

int CFuzzData::Calculate(const std::vector<AcRxObject*>& curves, const double* measured,
                         const CSettingsData& settings)
{
    std::vector<double> lengths;
    CollectMeasuredLengths(curves, measured, lengths);
    return CalculateFrom(lengths, settings);
}

int CFuzzData::CalculateFrom(std::vector<double>& lengths, const CSettingsData& settings)
{
    m_ElementalFuzz = 1e-5;
    const int mode = settings.m_ToleranceMode;
    // A custom tolerance that is no finite positive number falls back as a
    // damaged settings value does.
    double custom = settings.m_CustomTolerance;
    if (!(custom > 0.0) || !std::isfinite(custom))
        custom = kMinCustomTolerance;
    int result = kResultOk;
    double average = 0.0;
    double longest = 0.0;
    if (StatisticsOf(lengths, settings, average, longest) == kResultOk)
    {
        m_AverageLength = average;
        m_MaxLength = longest;
        m_AbsoluteFuzz = m_AverageLength * (m_MaxLength / m_AverageLength) / 120 / 15;
        m_DivPolygonLength = m_MaxLength / 200;
        if (mode == kToleranceCustom)
            m_MainFuzz = custom;
        else if (mode == kToleranceAuto)
            m_MainFuzz = m_AbsoluteFuzz;
    }
    else
    {
        if (mode == kToleranceCustom)
            m_MainFuzz = custom;
        else if (mode == kToleranceAuto)
        {
            m_MainFuzz = 0.01;
            result = kResultNone;
        }
        m_AbsoluteFuzz = m_MainFuzz;
        m_DivPolygonLength = 6 * m_MainFuzz;
    }
    m_CodirectionalFuzz = m_AbsoluteFuzz;
    if (m_AbsoluteFuzz > 0.015)
        m_CodirectionalFuzz = 0.015;
    m_DivCurveLength = 7 * m_MainFuzz;
    m_SubFuzz = m_MainFuzz / 10;
    m_GridMargin = (7 * m_MainFuzz) * 2;
    if (m_ElementalFuzz > m_SubFuzz)
        m_ElementalFuzz = m_SubFuzz * 0.1;
    g_ElementalTol.setEqualPoint(m_ElementalFuzz);
    g_ElementalTol.setEqualVector(m_ElementalFuzz);
    return result;
}
