// Removal of twin elements: open elements whose mid point and both end points
// match an earlier element's, and closed elements whose samples all coincide
// with an earlier one's. The earlier element of a pair stays.
#pragma once
#include "geometry/element.h"
#include "geometry/point_grid.h"

#include <boost/tuple/tuple.hpp>

#include <vector>

// Payload of a mid-point record: the element and its duplicate mark.
typedef boost::tuple<ElementList::iterator, bool> MidRecordPayload;
typedef GridPoint MidRecord;
// A sample point of a closed element; the payload is the element's position.
typedef GridPoint SampleRecord;

// Removes later twins among the non-point elements, comparing mid points and
// sorted end points within tol; the number removed.
int RemoveDuplicateElements(ElementList& elements, const double& tol);
// The same, with the point elements moved to the end of points (in list
// order) in the walk that collects the mid points, when points is not null:
// what taking them out first does, without a walk of its own.
// When kept is not null and the removal runs to its end, kept is given the
// elements left in the list, in list order (otherwise it is left empty), so
// that a caller has them without a walk of its own.
int RemoveDuplicateElementsSettingPointsAside(ElementList& elements, const double& tol,
                                              ElementList* points,
                                              std::vector<CQndElement*>* kept = nullptr);
// Removes closed elements whose five samples all lie within m_ElementalFuzz
// of samples of an earlier closed element; the number removed.
int RemoveCoincidentClosedElements(ElementList& elements);
