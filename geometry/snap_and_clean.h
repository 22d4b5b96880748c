// The snap-and-clean stage: the last geometry pass over the open elements
// before the node graph. It closes the small gaps the drawing leaves between
// element ends: every end and point element becomes a fix point, fix points
// that repeat another element's end are dropped, the rest are clustered
// within the main tolerance, each cluster is wrapped in a hull whose edges
// become bridging line elements, and invalid, duplicate, point and tiny
// elements are removed at the end.
#pragma once
#include "geometry/element.h"

// The clusters of fix points follow the order of a bulk-loaded R*-tree over
// them, which is computed only where clusters lie. Set, the stage builds the
// tree and asks it instead; both give the same hulls in the same order. For
// tests.
extern bool g_SnapClustersThroughTree;

// Reworks elements in place. 700 for an empty list (nothing done), else 100;
// afterwards the list holds no point elements and g_HullMap holds no hull of
// this call. Lets kCancelCode through; elements left in the list stay there.
int SnapAndCleanElements(ElementList& elements);
