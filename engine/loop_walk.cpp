#include "engine/loop_walk.h"

#include "shell/cancel_poll.h"
#include "shell/message_box.h"
#include "shell/result_codes.h"
#include "win.h"

#include <cstdio>
#include <iterator>
#include <map>

namespace
{
const int kNodeMissing = -111;

// Edges of one node by the angle of their leaving direction; equal angles
// keep the ascending element id in which they were inserted.
typedef std::multimap<double, const CQndBoundaryNode*> EdgeFan;

// The direction in which the entry leaves its own node.
AcGeVector3d LeavingDirection(const CQndBoundaryNode& entry)
{
    return entry.GetDirection(static_cast<short>(1 - entry.m_NeighbourEnd));
}

bool SameElement(const CQndBoundaryNode& a, const CQndBoundaryNode& b)
{
    return (*a.m_Element)->m_Id == (*b.m_Element)->m_Id;
}

// Counter-clockwise angle about +Z from the reference to each leaving edge.
void BuildFan(const NodeEdgeSet& entries, const AcGeVector3d& reference,
              const CQndBoundaryNode* arriving, EdgeFan& fan)
{
    for (const CQndBoundaryNode& entry : entries)
    {
        // The way back along the arriving element is its own leaving chord;
        // taking 0 for it keeps rounding from placing it anywhere else.
        double angle = arriving && SameElement(entry, *arriving)
                           ? 0.0
                           : reference.angleTo(LeavingDirection(entry), AcGeVector3d::kZAxis);
        fan.insert(std::make_pair(angle, &entry));
    }
}

// The start steps: second as soon as the fan is known, first when its
// reverse entry is found; false (after the warning) unless both are set.
bool FindStartSteps(const NodeMap& nodes, WalkMode mode, CQndBoundaryNode& first,
                    CQndBoundaryNode& second)
{
    if (nodes.empty())
    {
        ShowWarning(L"Internal Error #107");
        return false;
    }
    const NodeEdgeSet& entries = nodes.begin()->second;
    if (entries.empty())
    {
        ShowWarning(L"Internal Error #119-1");
        return false;
    }
    EdgeFan fan;
    BuildFan(entries, AcGeVector3d(-1.0, 0.0, 0.0), nullptr, fan);
    EdgeFan::const_iterator last = std::prev(fan.end());
    second = *last->second;
    const CQndBoundaryNode* decider = nullptr;
    if (mode == kWalkFace)
        decider = last == fan.begin() ? last->second : std::prev(last)->second;
    else if (mode == kWalkOutline)
        decider = fan.begin()->second;
    NodeMap::const_iterator neighbour = decider ? nodes.find(decider->m_NeighbourId) : nodes.end();
    if (neighbour == nodes.end())
    {
        ShowWarning(L"Internal Error #131-1");
        return false;
    }
    NodeEdgeSet::const_iterator reverse = neighbour->second.find(*decider);
    if (reverse == neighbour->second.end())
    {
        ShowWarning(L"Internal Error #138-1");
        return false;
    }
    first = *reverse;
    return true;
}

// Inserts a step; false when its element is already in the chain.
bool InsertStep(LoopChain& chain, const CQndBoundaryNode& step, float key)
{
    return chain.insert(LoopChain::value_type(step, key)).second;
}
} // namespace

int ChooseStartEdge(const NodeMap& nodes, WalkMode mode, CQndBoundaryNode& first,
                    CQndBoundaryNode& second)
{
    FindStartSteps(nodes, mode, first, second);
    return kResultOk;
}

int ChooseNextEdge(const NodeMap& nodes, const CQndBoundaryNode& current, WalkMode mode,
                   CQndBoundaryNode& next)
{
    NodeMap::const_iterator arrival = nodes.find(current.m_NeighbourId);
    if (arrival == nodes.end())
    {
        char text[64];
        std::snprintf(text, sizeof text, "\nErr TrueNode: %i", current.m_NeighbourId);
        OutputDebugStringA(text);
        ShowWarning(L"Internal Error #108");
        return kNodeMissing;
    }
    EdgeFan fan;
    BuildFan(arrival->second, current.GetDirection(current.m_NeighbourEnd), &current, fan);
    if (fan.empty())
        return kResultOk;

    const CQndBoundaryNode* chosen = nullptr;
    if (mode == kWalkFace)
    {
        // The sharpest right turn: the face stays on the walker's right.
        EdgeFan::const_iterator pick = fan.begin();
        if (SameElement(*pick->second, current))
            ++pick;
        else
            OutputDebugStringA("\nError-55-01");
        if (pick != fan.end())
            chosen = pick->second;
    }
    else if (mode == kWalkOutline)
    {
        // The sharpest left turn: the walk hugs the outside of its group.
        EdgeFan::const_iterator pick = std::prev(fan.end());
        if (!SameElement(*pick->second, current))
            chosen = pick->second;
        else if (pick != fan.begin())
            chosen = std::prev(pick)->second;
    }
    // A node whose only edge is the arriving one offers no step to take.
    if (chosen)
        next = *chosen;
    return kResultOk;
}

int TraceNextLoop(const NodeMap& nodes, LoopChain& chain, WalkMode mode, bool& trimmed,
                  CQndBoundaryNode& startEdge)
{
    chain.clear();
    trimmed = false;
    try
    {
        CQndBoundaryNode first;
        CQndBoundaryNode second;
        // A walk whose start cannot be determined ends without steps.
        if (!FindStartSteps(nodes, mode, first, second))
            return kResultOk;

        CQndBoundaryNode repeated = second;
        bool closed = !InsertStep(chain, first, 0.0f) || !InsertStep(chain, second, 1.0f);
        CQndBoundaryNode current = second;
        float key = 2.0f;
        while (!closed)
        {
            CQndBoundaryNode next = current;
            if (ChooseNextEdge(nodes, current, mode, next) != kResultOk && key == 2.0f)
            {
                // No earlier step to repeat: the walk ends without steps.
                chain.clear();
                return kResultOk;
            }
            bool inserted = InsertStep(chain, next, key);
            CancelPoll();
            if (!inserted)
            {
                repeated = next;
                break;
            }
            current = next;
            key += 1.0f;
        }

        LoopChain::left_const_iterator g = chain.left.find(repeated);
        // The order keys ran out (a walk beyond 2^24 steps): keep what was walked.
        if (g == chain.left.end())
            return kResultOk;
        float repeatedKey = g->second;
        // Coming back onto the first element against its direction means
        // that element is a bar inside the face, walked once each way: it is
        // the edge to remove, not the end of a closed loop.
        bool barAtStart = repeatedKey == 0.0f && repeated.m_NeighbourId != g->first.m_NeighbourId;
        if (repeatedKey != 0.0f || barAtStart)
        {
            startEdge = g->first;
            chain.right.erase(chain.right.begin(), chain.right.upper_bound(repeatedKey));
            trimmed = true;
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            chain.clear();
            throw;
        }
    }
    return kResultOk;
}
