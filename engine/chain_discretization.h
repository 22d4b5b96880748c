// A walked chain as outline points, and the boundary optimisation that drops
// every step that merely continues the one before it.
#pragma once
#include "engine/node_graph.h"
#include "engine/outline_points.h"

#include <deque>
#include <vector>

// Element iterators of the steps the optimisation removed, in the order they
// were removed; an array, so that a loop without any allocates nothing.
typedef std::vector<ElementList::const_iterator> MergedElementList;

int DiscretizeChain(const LoopChain& chain, PointMap& points);
// The same outline points appended to a row, in walk order.
int DiscretizeChain(const LoopChain& chain, std::vector<AcGePoint3d>& points);
int MergeCollinearElements(LoopChain& chain, MergedElementList& merged);
