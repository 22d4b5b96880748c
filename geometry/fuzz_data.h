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
    explicit CFuzzData(CurveList& curves);

    int Calculate(CurveList& curves, const CSettingsData& settings);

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
// usable length.
int GetLengthStatistics(CurveList& curves, const CSettingsData& settings, double& average,
                        double& longest);

// The length of a drawing curve; 0 for anything that is not a curve.
double GetCurveLength(const AcRxObject* object);
