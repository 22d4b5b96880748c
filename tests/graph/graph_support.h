// Helpers of the graph tests: a run context with the tolerances of a search,
// element lists built in a line (owned by the test), the search's walk loop
// (build, walk, peel until the graph is empty), and the host's output
// (message boxes on stdout, debugger traces on stderr) captured around a call.
#pragma once
#include "support/search_run.h"
#include "arx.h"
#include "engine/closed_loop.h"
#include "engine/graph_pruning.h"
#include "engine/loop_walk.h"
#include "engine/node_graph.h"
#include "geometry/element.h"
#include "geometry/fuzz_data.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "services/settings_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

const double kPi = 3.14159265358979323846;

// Every test runs inside a command run's context, with the tolerances a
// search of main tolerance 0.001 derives, boundary optimisation off and
// cancellation cleared.
class GraphTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CAppContext* m_Context = nullptr;
};


// An element list that owns its elements, built one element per call.
class Elements
{
public:
    Elements() = default;
    Elements(const Elements&) = delete;
    Elements& operator=(const Elements&) = delete;
    ~Elements();

    CQndElement* Line(double x1, double y1, double x2, double y2);
    // The arc from start through mid to end.
    CQndElement* Arc(const AcGePoint2d& start, const AcGePoint2d& mid, const AcGePoint2d& end);
    // Counter-clockwise arc of a circle between two angles.
    CQndElement* ArcOf(const AcGePoint2d& center, double radius, double from, double to);
    CQndElement* Circle(const AcGePoint2d& center, double radius);
    // A clamped cubic spline of these control points (from the first to the last).
    CQndElement* Spline(const std::vector<AcGePoint2d>& controlPoints);
    // A closed polyline of lines through the corners.
    void Polygon(const std::vector<AcGePoint2d>& corners);
    CQndElement* Add(CQndElement* element);

    ElementList m_List;
};

// The search's walk: the face loops of the element list, in the order found.
struct PeelResult
{
    std::list<CQndClosedLoop> loops;
    int walks = 0;
    int trimmedWalks = 0;
    bool graphEmpty = false;
};
// Builds the node map and peels it face by face; a walk that removes nothing
// ends the peel (the graph is then left not empty).
PeelResult PeelFaces(const ElementList& elements);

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
int CountOf(const std::string& text, const std::string& what);

// The node whose seed point is at p (within 1e-9), or nodes.end().
NodeMap::const_iterator NodeAt(const NodeMap& nodes, const AcGePoint2d& p);
// The position of a node: the point of its first entry's element at the node.
AcGePoint2d NodePoint(const NodeMap::value_type& node);
