// The adapter from the prepared drawing curves to curve elements: the element
// built from a drawing curve, the conversion of drawing splines and ellipses to
// AcGe curves, the tests and divisions of drawing splines, the splitting of
// drawing curves, and the reader through which linked elements ask their
// drawing curve (CCurveSource). Nothing below the engine reads drawing curves.
#pragma once
#include "arx.h"
#include "geometry/curve_list.h"
#include "geometry/element.h"

#include <deque>
#include <list>

// New AcGe curves (the caller owns them) with the drawing curve's definition in
// the XY plane; null for a spline without data.
AcGeNurbCurve2d* SplineToNurbCurve2d(const AcDbSpline* spline);
AcGeEllipArc2d* EllipseToEllipArc2d(const AcDbEllipse* ellipse);

// An open spline that keeps within the sub-fuzz of its chord along its whole
// length, tested at the division steps.
bool IsSplineStraight(const AcDbSpline* spline);
// The parameters of a drawing curve at every division step of length from its
// start, its end parameter last unless it is closed. Always 100.
int GetSplineDivisionParams(const AcRxObject* curve, std::deque<double>& out);

// Splits a drawing curve at params (ends of the curve are dropped first); the
// pieces are new objects the caller owns. 100, or 700 when nothing was split.
int SplitCurveEntity(const AcDbCurve* curve, std::list<double>& params, CurveList& pieces);

// Cuts a drawing spline where it crosses itself. pieces stays empty when the
// spline is kept whole; otherwise it receives new curves that replace it.
// Always 100.
int SplitSelfIntersectingSpline(AcRxObject* object, CurveList& pieces);
