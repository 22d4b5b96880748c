// Hull processing fits the cluster hulls into the element list before their
// edges become elements: elements crossing a ring outline are marked for
// splitting where they cross (the crossing points join the outline), hulls
// that lie close to each other are joined by short bridges, and bridges that
// leave one point in the same direction are reduced to the shortest.
#pragma once
#include "geometry/convex_hull.h"
#include "geometry/element.h"

#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

// The hulls of one snap-and-clean run; g_HullMap owns them.
typedef std::list<CQndConvexHull*> HullList;
// Per element to split (by id): the curve parameters at which to split it,
// held directly (no type-erased holder per entry).
typedef std::map<ElementList::iterator, std::list<double>, CQndElement::ElementComparator2>
    SplitMap;

// A hull whose box area exceeds this factor times the area of its group's
// first hull opens a new group.
const double kHullGroupFactor = 1.3;

// Hull processing finds the elements whose segments meet a hull's box
// through one tree of the hull boxes. Set, it asks one segment tree per
// group of elements instead, as it does anyway when a coordinate is not
// finite; both find the same elements in the same order. For tests.
extern bool g_HullCutThroughSegmentTrees;

// Sorts hulls by box area, records where elements cross ring outlines in
// splits, reorders elements (by box area, then point elements, then circles)
// and appends bridges between neighbouring hulls to bridges. 700 for an empty
// hull list, else 100. Runs no cancel poll of its own; lets kCancelCode through.
int ProcessHulls(HullList& hulls, ElementList& elements, ElementList& bridges, SplitMap& splits);

// Of bridges leaving one point (within m_ElementalFuzz) in the same
// direction only the shortest stays; the others are destroyed. 700 with fewer
// than two bridges, else 100.
int RemoveDuplicateBridges(ElementList& bridges);

// True when the box area of a is less than that of b.
bool HullBoxAreaLess(const CQndConvexHull* a, const CQndConvexHull* b);
// The area of a hull's box, taken as it comes.
double HullBoxArea(const CQndConvexHull& hull);

// Sorts order by area (first) as std::stable_sort does, when every area is a
// number at or above zero, on the engine's workers; false, order left as it
// is, when some area is below zero or not a number.
bool SortByAreaBits(std::vector<std::pair<double, uint32_t>>& order);
