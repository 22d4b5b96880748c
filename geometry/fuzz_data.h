// The tolerances of one search. They are derived from the lengths of the
// prepared curves (or taken from the custom setting) once per search and then
// read by every pass; the values stay in force until the next search.
#pragma once
#include "arx.h"
#include "geometry/curve_list.h"

class CSettingsData;

class CFuzzData
{
public:
    // measured (when given) holds one length per curve, in list order: the
    // length the curve was measured at before, as MeasurePlainCurveLength
    // gives it.
    explicit CFuzzData(CurveList& curves, const double* measured = nullptr);

    int Calculate(CurveList& curves, const CSettingsData& settings,
                  const double* measured = nullptr);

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
};

// Equal-point and equal-vector values m_ElementalFuzz after each search.
extern AcGeTol g_ElementalTol;
// Equal-point and equal-vector values 1e-8: the closed test of elements.
extern AcGeTol g_FineTol;

// 100 with the representative average and longest length, 700 without any
// usable length. measured as for CFuzzData: only the curves measured at NaN
// are asked for their length.
int GetLengthStatistics(CurveList& curves, const CSettingsData& settings, double& average,
                        double& longest, const double* measured = nullptr);

// The length of a line, arc or circle as the tolerances count it, asked
// without a trace: the length when it is positive and finite, -1 when it is
// not or there is no object, NaN for any other object and for a curve that
// cannot tell its length, which GetLengthStatistics then asks itself.
double MeasurePlainCurveLength(const AcRxObject* object);

// The length of a drawing curve; 0 for anything that is not a curve.
double GetCurveLength(const AcRxObject* object);
