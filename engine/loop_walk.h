// The loop walk: traces one closed loop from the lowest node of a NodeMap,
// turning at every node by the rule of the walk mode.
#pragma once
#include "engine/node_graph.h"

// Walks one loop into chain. trimmed is set when the walk came back to a later
// step than its first; startEdge then receives that repeated step.
int TraceNextLoop(const NodeMap& nodes, LoopChain& chain, WalkMode mode, bool& trimmed,
                  CQndBoundaryNode& startEdge);
// The first two steps of a walk from the lowest node.
int ChooseStartEdge(const NodeMap& nodes, WalkMode mode, CQndBoundaryNode& first,
                    CQndBoundaryNode& second);
// The step that leaves the arrival node of current; -111 when that node is
// missing (next unchanged).
int ChooseNextEdge(const NodeMap& nodes, const CQndBoundaryNode& current, WalkMode mode,
                   CQndBoundaryNode& next);
