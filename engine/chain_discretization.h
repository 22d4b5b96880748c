// A walked chain as outline points, and the boundary optimisation that drops
// every step that merely continues the one before it.
#pragma once
#include "engine/node_graph.h"
#include "engine/outline_points.h"

#include <deque>

// Element iterators of the steps the optimisation removed.
typedef std::deque<ElementList::const_iterator> MergedElementList;

int DiscretizeChain(const LoopChain& chain, PointMap& points);
int MergeCollinearElements(LoopChain& chain, MergedElementList& merged);
