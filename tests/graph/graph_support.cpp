#include "graph_support.h"

#include "services/result_codes.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace
{
struct Environment
{
    Environment() { UseOwnRunFolder("tolvane-graph-"); }
} g_Environment;
} // namespace

void GraphTest::SetUp()
{
    m_Context = new CAppContext;
    UseMainTolerance(0.001);
    if (g_Settings)
        g_Settings->m_OptimizeBoundary = 0;
    g_AbortRequested = false;
    m_Context->m_StepCounter = 0;
}

void GraphTest::TearDown()
{
    g_AbortRequested = false;
    delete m_Context;
}

Elements::~Elements()
{
    for (CQndElement* element : m_List)
        delete element;
}

CQndElement* Elements::Add(CQndElement* element)
{
    m_List.push_back(element);
    return element;
}

CQndElement* Elements::Line(double x1, double y1, double x2, double y2)
{
    return Add(new CQndElement(std::vector<AcGePoint2d>{AcGePoint2d(x1, y1), AcGePoint2d(x2, y2)}));
}

CQndElement* Elements::Arc(const AcGePoint2d& start, const AcGePoint2d& mid, const AcGePoint2d& end)
{
    return Add(new CQndElement(std::vector<AcGePoint2d>{start, mid, end}));
}

CQndElement* Elements::ArcOf(const AcGePoint2d& center, double radius, double from, double to)
{
    return Add(new CQndElement(new AcGeCircArc2d(center, radius, from, to), kArc));
}

CQndElement* Elements::Circle(const AcGePoint2d& center, double radius)
{
    return Add(new CQndElement(new AcGeCircArc2d(center, radius), kCircle));
}

CQndElement* Elements::Spline(const std::vector<AcGePoint2d>& controlPoints)
{
    const int degree = 3;
    const int n = static_cast<int>(controlPoints.size());
    AcGeKnotVector knots;
    for (int i = 0; i <= degree; ++i)
        knots.append(0.0);
    for (int i = 1; i < n - degree; ++i)
        knots.append(double(i));
    for (int i = 0; i <= degree; ++i)
        knots.append(double(n - degree));
    AcGePoint2dArray points;
    for (const AcGePoint2d& p : controlPoints)
        points.append(p);
    return Add(new CQndElement(new AcGeNurbCurve2d(degree, knots, points), kNurbs));
}

void Elements::Polygon(const std::vector<AcGePoint2d>& corners)
{
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const AcGePoint2d& a = corners[i];
        const AcGePoint2d& b = corners[(i + 1) % corners.size()];
        Line(a.x, a.y, b.x, b.y);
    }
}

PeelResult PeelFaces(const ElementList& elements)
{
    PeelResult result;
    NodeMap nodes = BuildNodeMap(elements);
    LoopChain chain;
    try
    {
        while (!nodes.empty())
        {
            CQndBoundaryNode start;
            boost::any nodeRef;
            bool trimmed = false;
            TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
            ++result.walks;
            if (trimmed)
            {
                ++result.trimmedWalks;
                if (!chain.empty())
                    nodeRef = chain.right.begin()->second.m_NodeRef;
                chain.clear();
            }
            else if (chain.size() >= 2)
            {
                start = chain.right.find(1.0f)->second;
                nodeRef = start.m_NodeRef;
                result.loops.push_back(CQndClosedLoop(chain));
            }
            if (nodeRef.empty())
                break;
            RemoveStartEdge(nodes, nodeRef, start);
            CancelPoll();
        }
    }
    catch (int)
    {
        chain.clear();
        result.loops.clear();
        DestroyNodeMap(nodes);
        throw;
    }
    result.graphEmpty = nodes.empty();
    DestroyNodeMap(nodes);
    return result;
}

std::string StepText(const CQndBoundaryNode& step)
{
    AcGePoint3d from = step.GetPoint(static_cast<short>(1 - step.m_NeighbourEnd));
    AcGePoint3d to = step.GetPoint(step.m_NeighbourEnd);
    char text[96];
    std::snprintf(text, sizeof text, "(%g,%g)->(%g,%g)", std::round(from.x * 1e6) / 1e6,
                  std::round(from.y * 1e6) / 1e6, std::round(to.x * 1e6) / 1e6,
                  std::round(to.y * 1e6) / 1e6);
    return text;
}

std::vector<AcGePoint2d> ChainDepartures(const LoopChain& chain)
{
    std::vector<AcGePoint2d> points;
    for (LoopChain::right_const_iterator it = chain.right.begin(); it != chain.right.end(); ++it)
    {
        const CQndBoundaryNode& step = it->second;
        AcGePoint3d p = step.GetPoint(static_cast<short>(1 - step.m_NeighbourEnd));
        points.push_back(AcGePoint2d(p.x, p.y));
    }
    return points;
}

std::vector<std::string> ChainSteps(const LoopChain& chain)
{
    std::vector<std::string> steps;
    for (LoopChain::right_const_iterator it = chain.right.begin(); it != chain.right.end(); ++it)
        steps.push_back(StepText(it->second));
    return steps;
}

HostOutput CaptureHostOutput(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try
    {
        action();
    }
    catch (...)
    {
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        throw;
    }
    HostOutput out;
    out.traces = testing::internal::GetCapturedStderr();
    out.boxes = testing::internal::GetCapturedStdout();
    return out;
}

int CountOf(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

AcGePoint2d NodePoint(const NodeMap::value_type& node)
{
    const CQndBoundaryNode& entry = *node.second.begin();
    AcGePoint3d p = entry.GetPoint(static_cast<short>(1 - entry.m_NeighbourEnd));
    return AcGePoint2d(p.x, p.y);
}

NodeMap::const_iterator NodeAt(const NodeMap& nodes, const AcGePoint2d& p)
{
    for (NodeMap::const_iterator it = nodes.begin(); it != nodes.end(); ++it)
        if (!it->second.empty() && NodePoint(*it).distanceTo(p) < 1e-9)
            return it;
    return nodes.end();
}
