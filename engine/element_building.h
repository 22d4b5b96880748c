// Element building: the prepared curves of one search, already in the XY
// plane, become the curve elements that the geometry passes work on.
#pragma once
#include "arx.h"
#include "geometry/curve_list.h"
#include "geometry/element.h"

#include <list>
#include <vector>

// One element per curve, appended to `elements`; in the standard spline mode a
// spline becomes a chain of line and arc elements through its samples.
// Expects the tolerances of the current search. Returns kResultOk.
int BuildElements(CurveList& curves, ElementList& elements);

// The end points of a line in the XY plane, read from it once it was mapped
// there; for any other curve, and for a line whose points are not finite, a
// start whose x is not a number.
struct CQndLineEnds
{
    AcGePoint2d m_Start;
    AcGePoint2d m_End;
};
// The ends of the curve as CQndLineEnds holds them.
CQndLineEnds ReadLineEnds(const AcRxObject* curve);

// The same for the curves in order, with their ends read before, one per
// curve: a line whose ends are at hand becomes its element without being
// read again; every other curve is appended to linked, in order, and an
// element made of it links into that list.
int BuildElements(const std::vector<AcRxObject*>& curves, const CQndLineEnds* ends,
                  CurveList& linked, ElementList& elements);

// The chain of a spline's sample points: nearly straight runs thinned to their
// ends, then lines and three-point arcs (points always counterclockwise),
// appended to `elements`.
int BuildSampleChain(std::list<AcGePoint2d>& points, ElementList& elements);
