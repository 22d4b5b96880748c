// Segment R-trees over the element list: every element is replaced by straight
// segments whose boxes cover the curve, and the segments of elements of
// similar box area share one tree. A box query returns segments; each names
// its element through an ElementEntry.
#pragma once
#include "geometry/element.h"
#include "geometry/geometry_types.h"

#include <boost/any.hpp>
#include <boost/tuple/tuple.hpp>

#include <deque>
#include <list>
#include <utility>
#include <vector>

// The element (its list position) and a payload that stays empty.
typedef boost::tuple<ElementList::iterator, boost::any> ElementEntry;
// Owned by the caller; tree values hold iterators into it, so it must outlive
// the trees and is never reordered or shrunk while they live.
typedef std::deque<ElementEntry> ElementEntryDeque;
typedef std::pair<BoostSegment, ElementEntryDeque::iterator> SegmentValue;
typedef bgi::rtree<SegmentValue, bgi::quadratic<16, 4>> SegmentTree;
// One tree per group, in ascending box area of the groups' elements.
typedef std::list<SegmentTree> MainTreeList;

// An element whose box area exceeds this factor times the area of its group's
// first element opens a new group.
const double kSegmentGroupFactor = 1.2;
const int kArcChordMinCount = 6;
const int kCircleChordMinCount = 10;
// The shifted copy of a spline or ellipse chord moves by this factor times the
// chord's deviation from the curve.
const double kChordOffsetFactor = 1.4;

// Sorts elements by box area (stable), then appends one tree per area group
// to trees and one entry per element to entries. 100.
int BuildSegmentTrees(ElementList& elements, MainTreeList& trees, ElementEntryDeque& entries);

// The values of the trees BuildSegmentTrees builds, before they are packed:
// group g holds m_Values[m_GroupStarts[g]] up to m_Values[m_GroupStarts[g +
// 1]], each group's values in the order of their elements (a tree packed
// from the very same row is the very same tree).
struct SegmentGroups
{
    std::vector<SegmentValue> m_Values;
    std::vector<size_t> m_GroupStarts;

    size_t GroupCount() const { return m_GroupStarts.empty() ? 0 : m_GroupStarts.size() - 1; }
};

// The first half of BuildSegmentTrees: sorts elements by box area, appends
// one entry per element to entries and sets groups to the values of its
// trees (no group for an empty list, which leaves its trace).
int MakeSegmentGroups(ElementList& elements, ElementEntryDeque& entries, SegmentGroups& groups);

// The second half: appends the tree of every group to trees, in group
// order; the groups are packed on the engine's workers.
void PackSegmentGroups(const SegmentGroups& groups, MainTreeList& trees);

// The chords of an arc or circle element as the trees take them, appended
// to out (a working copy of the element is made for them).
void AppendCircularSegments(const CQndElement& element, std::deque<BoostSegment>& out);

// The elements with their box areas, in the list's order.
typedef std::vector<std::pair<double, ElementList::iterator>> AreaKeyedElements;

// Sorts the list stably by box area, each area computed once, and returns
// the elements with their areas in the new order (the iterators stay valid).
AreaKeyedElements SortByBoxArea(ElementList& elements);

// True when the box area of a is less than that of b.
bool ElementBoxAreaLess(const CQndElement* a, const CQndElement* b);

// The box area of an element; a negative product is traced and its absolute
// value used.
double ElementBoxArea(const CQndElement& element);
