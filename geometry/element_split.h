// Splitting of elements, drawing curves and AcGe curves at curve parameters.
// The element methods (CQndElement::SplitAtParams, SplitAtSplitParams,
// SplitAtExtremePoint, GetCollapsePoints) live in element_split.cpp; these are
// the free operations they use. Drawing curves are split by the engine's curve
// adapter.
#pragma once
#include "arx.h"
#include "geometry/curve_list.h"
#include "geometry/element.h"

#include <deque>
#include <list>

// Sorts params ascending and drops entries closer than tol to the entry kept
// before them; the first and the last entry always stay. 100, or 700 when
// params is empty.
int SortAndThinParams(std::list<double>& params, double tol);

// Splits an AcGe curve at ascending params; curve itself is left alone. The
// pieces are new curves the caller owns. 100, or 700 when nothing was split.
int SplitCurve2dAtParams(const AcGeCurve2d* curve, std::list<double>& params,
                         std::deque<AcGeCurve2d*>& pieces);
