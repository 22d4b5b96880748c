// The loop walk: traces one closed loop from the lowest node of a NodeMap,
// turning at every node by the rule of the walk mode.
#pragma once
#include "engine/node_graph.h"

#include <vector>

// Walks one loop into chain. trimmed is set when the walk came back to a later
// step than its first; startEdge then receives that repeated step.
// After a trimmed walk whose start edge RemoveStartEdge took away, the next
// walk on the same map takes over the steps of the trimmed walk that the
// removal could not have changed instead of walking them again: a face with
// many bridges would otherwise be walked once per bridge from its start. The
// map must change only through the operations of this engine between walks.
int TraceNextLoop(const NodeMap& nodes, LoopChain& chain, WalkMode mode, bool& trimmed,
                  CQndBoundaryNode& startEdge);
// The first two steps of a walk from the lowest node.
int ChooseStartEdge(const NodeMap& nodes, WalkMode mode, CQndBoundaryNode& first,
                    CQndBoundaryNode& second);
// The step that leaves the arrival node of current; -111 when that node is
// missing (next unchanged).
int ChooseNextEdge(const NodeMap& nodes, const CQndBoundaryNode& current, WalkMode mode,
                   CQndBoundaryNode& next);

// The bookkeeping behind that reuse, called by the graph operations: the
// nodes whose sets the start edge removal changed, and any other change.
void NoteStartEdgeRemoval(const NodeMap& nodes, const std::vector<int>& changedNodes);
void ForgetLastWalk();
