// Helpers of the graph tests: the shared run context with the tolerances of a
// search of main tolerance 0.001, element lists and face walk
// (support/element_fixture.h), chain and node texts, and the host's output
// (message boxes on stdout, debugger traces on stderr) captured around a call.
#pragma once
#include "support/element_fixture.h"
#include "engine/graph_pruning.h"

#include <functional>
#include <string>
#include <vector>

// Every test runs inside a command run's context, with the tolerances a
// search of main tolerance 0.001 derives, boundary optimisation off and
// cancellation cleared.
class GraphTest : public SearchRunTest
{
protected:
    GraphTest() : SearchRunTest(0.001) {}
};

// A chain step as "departure->arrival" of rounded coordinates, for messages.
std::string StepText(const CQndBoundaryNode& step);
// The steps of a chain in walk order, as departure points.
std::vector<AcGePoint2d> ChainDepartures(const LoopChain& chain);
std::vector<std::string> ChainSteps(const LoopChain& chain);

struct HostOutput
{
    std::string boxes;  // message boxes and command line
    std::string traces; // debugger output
};
HostOutput CaptureHostOutput(const std::function<void()>& action);

// The node whose seed point is at p (within 1e-9), or nodes.end().
NodeMap::const_iterator NodeAt(const NodeMap& nodes, const AcGePoint2d& p);
// The position of a node: the point of its first entry's element at the node.
AcGePoint2d NodePoint(const NodeMap::value_type& node);
