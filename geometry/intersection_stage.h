// The intersection stage: turns a list of curves that may cross, touch or
// nearly touch into pieces that meet only at their ends. Candidate pairs come
// from the segment trees; crossings that lie close together are merged
// through a point grid before third elements passing near them are cut.
#pragma once
#include "geometry/element.h"
#include "geometry/point_grid.h"
#include "geometry/segment_trees.h"

#include <set>
#include <vector>

// The elements meeting at one crossing, by id.
typedef std::set<ElementList::iterator, CQndElement::ElementComparator2> ElementSet;

// Runs the whole stage on elements in place. 100; lets kCancelCode through.
int SplitElementsAtIntersections(ElementList& elements);
// The intersection search and split. 100; throws kCancelCode.
int IntersectElements(ElementList& elements);
// Merges the element sets of crossing records within m_ElementalFuzz of each
// other into the first record of each cluster; absorbed records are left with
// an empty payload. 100; throws kCancelCode.
int MergeNearIntersectionPoints(std::vector<GridPoint>& records);
// a.IntersectWith(b, mine, theirs) as the pair search asks it: two line
// segments are met directly instead of through the host's intersector, with
// the very same parameters.
bool IntersectElementPair(const CQndElement& a, const CQndElement& b, std::vector<double>& mine,
                          std::vector<double>& theirs);
// The ids of the elements (sorted by box area, as the search sorts them) in
// the order the pair search takes them: group after group of the segment
// trees, each time the element of the first value left in its tree, after
// which all of that element's values leave the tree.
std::vector<int32_t> PairSearchTakeOrder(ElementList& elements);
// True when a and b are strictly closer than tol.
bool IsPointNear(const AcGePoint2d& a, const AcGePoint2d& b, const double& tol);
