// The tolerances of one search. They are derived from the lengths of the
// prepared curves (or taken from the custom setting) once per search and then
// read by every pass; the values stay in force until the next search.
#pragma once
#include "arx.h"
#include "geometry/curve_list.h"

#include <vector>

class CSettingsData;

class CFuzzData
{
public:
    explicit CFuzzData(CurveList& curves);
    // The curves with the lengths they were measured at before, one per
    // curve, as MeasurePlainCurveLength gives them: only those measured at
    // NaN are asked again.
    CFuzzData(const std::vector<AcRxObject*>& curves, const double* measured);

    int Calculate(CurveList& curves, const CSettingsData& settings);
    int Calculate(const std::vector<AcRxObject*>& curves, const double* measured,
                  const CSettingsData& settings);

    double m_MaxLength;
    double m_AverageLength;
    int m_Result;

    // Process-wide, 0 until the first search computes them.
    static double m_ElementalFuzz;
    static double m_AbsoluteFuzz;
    static double m_MainFuzz;
    static double m_SubFuzz;
    static double m_DivCurveLength;
    static double m_GridMargin;
    static double m_DivPolygonLength;
    static double m_CodirectionalFuzz;

private:
    // Calculate from the lengths that count, which it sorts.
    int CalculateFrom(std::vector<double>& lengths, const CSettingsData& settings);
};

// Equal-point and equal-vector values m_ElementalFuzz after each search.
extern AcGeTol g_ElementalTol;
// Equal-point and equal-vector values 1e-8: the closed test of elements.
extern AcGeTol g_FineTol;

// 100 with the representative average and longest length, 700 without any
// usable length.
int GetLengthStatistics(CurveList& curves, const CSettingsData& settings, double& average,
                        double& longest);
// The same of curves measured before, as for CFuzzData.
int GetLengthStatistics(const std::vector<AcRxObject*>& curves, const double* measured,
                        const CSettingsData& settings, double& average, double& longest);

// The length of a line, arc or circle as the tolerances count it, asked
// without a trace: the length when it is positive and finite, -1 when it is
// not or there is no object, NaN for any other object and for a curve that
// cannot tell its length, which GetLengthStatistics then asks itself.
double MeasurePlainCurveLength(const AcRxObject* object);

// The length of a drawing curve; 0 for anything that is not a curve.
double GetCurveLength(const AcRxObject* object);
