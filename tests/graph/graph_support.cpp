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
