// The small in-place passes over an element list from which the geometry
// stages are built. A list owns its elements: a pass that takes an element out
// and hands it to no other list destroys it; moves between lists are splices.
// Every pass keeps the relative order of what stays and appends what it moves
// or makes at the end of the target list.
#pragma once
#include "geometry/element.h"
#include "geometry/point_grid.h"

#include <boost/tuple/tuple.hpp>

#include <set>

// Payload of an end record: the element, the kind of end (1 start, 2 end,
// 4 a point element) and whether another element's end or point marked it.
typedef boost::tuple<ElementList::iterator, char, bool> EndRecordPayload;
// An end point or point element with its EndRecordPayload.
typedef GridPoint EndRecord;

// By element id, then by kind: one entry per (element, kind).
struct EndRecordLess
{
    bool operator()(const EndRecordPayload& a, const EndRecordPayload& b) const
    {
        const int32_t idA = (*boost::get<0>(a))->m_Id;
        const int32_t idB = (*boost::get<0>(b))->m_Id;
        if (idA != idB)
            return idA < idB;
        return static_cast<signed char>(boost::get<1>(a)) <
               static_cast<signed char>(boost::get<1>(b));
    }
};
typedef std::set<EndRecordPayload, EndRecordLess> EndRecordSet;

// Destroys curve elements of length at most m_ElementalFuzz; the number
// destroyed, or 700 for an empty list.
int RemoveTinyElements(ElementList& elements);
// Moves closed elements to the end of target. 100.
int MoveClosedElements(ElementList& source, ElementList& target);
// Replaces arcs and open splines by their pieces at the extreme point. 100.
int SplitElementsAtExtremePoints(ElementList& elements);
// Destroys invalid elements. 100, or 700 for an empty list.
int RemoveInvalidElements(ElementList& elements);
// Moves the elements of one type to the end of target. 100, or 700 for an
// empty source.
int ExtractElementsByType(ElementList& source, const short& type, ElementList& target);
// Destroys every element, last first. 100.
int DeleteElements(ElementList& elements);
// Replaces elements too small to stay curves by point elements; the number of
// point elements made.
int CollapseTinyElements(ElementList& elements);
// Destroys point elements lying on an end of another element or on an
// earlier point element. 100.
int RemovePointsOnElements(ElementList& elements);
// Marks the end records that lie within distance of an end or point of
// another element and collects their payloads into out; the number of records
// minus the number of entries of out.
int CollectPointsNearEnds(ElementList& elements, const double& distance, EndRecordSet& out);
