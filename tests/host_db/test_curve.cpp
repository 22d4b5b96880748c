#include "test_curve.h"

ACRX_CONS_DEFINE_MEMBERS(TestCurve, AcDbCurve, 0)

std::atomic<int> TestCurve::s_Live{0};
