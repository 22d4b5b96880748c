// The loop walk: traces one closed loop from the lowest node of a NodeMap,
// turning at every node by the rule of the walk mode.
#pragma once
#include "engine/node_graph.h"

#include <vector>

// Walks one loop into chain. trimmed is set when the walk came back to a later
// step than its first; startEdge then receives that repeated step.
// After a trimmed walk, the next walk on the same map takes over the steps of
// the trimmed walk that the changes since could not have changed instead of
// walking them again: a face with many bridges would otherwise be walked once
// per bridge from its start. The steps a trimmed walk took after its repeated
// one are kept as well: a later walk that comes onto them takes them over up
// to the first node changed since. The map tells the walk which nodes changed.
int TraceNextLoop(const NodeMap& nodes, LoopChain& chain, WalkMode mode, bool& trimmed,
                  CQndBoundaryNode& startEdge);
// The same walk for a caller that makes nothing of a trimmed walk's steps: a
// trimmed walk leaves the chain empty and restRef receives the m_NodeRef of
// the first step after the repeated one (empty when there is none), which is
// all such a caller reads of them. restRef is left alone otherwise.
int TraceNextLoopHead(const NodeMap& nodes, LoopChain& chain, WalkMode mode, bool& trimmed,
                      CQndBoundaryNode& startEdge, boost::any& restRef);
// The same with the reference held plainly, which allocates nothing per walk.
int TraceNextLoopHead(const NodeMap& nodes, LoopChain& chain, WalkMode mode, bool& trimmed,
                      CQndBoundaryNode& startEdge, NodeRef& restRef);
// The first two steps of a walk from the lowest node.
int ChooseStartEdge(const NodeMap& nodes, WalkMode mode, CQndBoundaryNode& first,
                    CQndBoundaryNode& second);
// The step that leaves the arrival node of current; -111 when that node is
// missing (next unchanged).
int ChooseNextEdge(const NodeMap& nodes, const CQndBoundaryNode& current, WalkMode mode,
                   CQndBoundaryNode& next);
