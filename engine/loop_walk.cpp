#include "engine/loop_walk.h"

#include "shell/cancel_poll.h"
#include "shell/message_box.h"
#include "shell/result_codes.h"
#include "win.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <unordered_map>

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

// The start of the last trimmed walk, kept for the walk after its start edge
// was removed. Step j + 1 of a walk depends only on step j and the set of
// step j's arrival node; steps 0 and 1 on the lowest node and the node the
// first step leaves. So the steps before the first decision taken at a
// changed node come out the same and need not be walked again.
struct WalkMemo
{
    WalkMemo() : m_Map(nullptr), m_Mode(kWalkFace), m_Armed(false), m_Ready(false), m_MapSize(0)
    {
    }
    const NodeMap* m_Map;
    WalkMode m_Mode;
    // A trimmed walk is kept and waits for its start edge removal.
    bool m_Armed;
    // The removal was noted: the next walk on m_Map may take the steps over.
    bool m_Ready;
    size_t m_MapSize;
    // Steps 0 .. k - 1 of the walk, k the order key of its repeated step.
    LoopChain m_Steps;
    // Node id -> the number of leading steps that stay valid when that
    // node's set changes: 0 for the two nodes the start depends on, j + 1
    // for the arrival node of step j (its first arrival).
    std::unordered_map<int, size_t> m_FirstDecision;
    std::vector<int> m_Changed;
};

thread_local WalkMemo t_Memo;

// Inserts a step; false when its element is already in the chain.
bool InsertStep(LoopChain& chain, const CQndBoundaryNode& step, float key)
{
    return chain.insert(LoopChain::value_type(step, key)).second;
}

int DepartureId(const CQndBoundaryNode& step)
{
    NodeMap::iterator node;
    return GetNodeRef(step.m_NodeRef, node) ? node->first : -1;
}

// Records the decision node of a step that was just added with key.
void NoteStep(const CQndBoundaryNode& step, float key)
{
    if (key >= 1.0f)
        t_Memo.m_FirstDecision.emplace(step.m_NeighbourId, static_cast<size_t>(key) + 1);
}

// Drops the record of a step that leaves the chain.
void UnnoteStep(const CQndBoundaryNode& step, float key)
{
    if (key < 1.0f)
        return;
    std::unordered_map<int, size_t>::iterator it = t_Memo.m_FirstDecision.find(step.m_NeighbourId);
    if (it != t_Memo.m_FirstDecision.end() && it->second == static_cast<size_t>(key) + 1)
        t_Memo.m_FirstDecision.erase(it);
}

void NoteStart(const CQndBoundaryNode& first)
{
    t_Memo.m_FirstDecision.clear();
    t_Memo.m_FirstDecision[DepartureId(first)] = 0;
    t_Memo.m_FirstDecision[first.m_NeighbourId] = 0;
}

// Erases the steps from key onwards.
void EraseStepsFrom(LoopChain& chain, float key)
{
    LoopChain::right_iterator from = chain.right.lower_bound(key);
    for (LoopChain::right_iterator it = from; it != chain.right.end(); ++it)
        UnnoteStep(it->second, it->first);
    chain.right.erase(from, chain.right.end());
}

// How many leading steps of the kept walk the walk on nodes can take over;
// 0 when it must start afresh.
size_t ReusableSteps(const NodeMap& nodes, WalkMode mode)
{
    const WalkMemo& memo = t_Memo;
    if (!memo.m_Ready || memo.m_Map != &nodes || memo.m_Mode != mode ||
        memo.m_MapSize != nodes.size() || nodes.empty() || memo.m_Steps.size() < 2)
        return 0;
    size_t reusable = memo.m_Steps.size();
    for (int id : memo.m_Changed)
    {
        std::unordered_map<int, size_t>::const_iterator it = memo.m_FirstDecision.find(id);
        if (it != memo.m_FirstDecision.end())
            reusable = std::min(reusable, it->second);
    }
    if (reusable < 2)
        return 0;
    // The kept steps must still start at the lowest node and end at a node
    // of the map.
    LoopChain::right_const_iterator second = memo.m_Steps.right.find(1.0f);
    LoopChain::right_const_iterator last = memo.m_Steps.right.find(float(reusable - 1));
    NodeMap::iterator start;
    if (second == memo.m_Steps.right.end() || last == memo.m_Steps.right.end() ||
        !GetNodeRef(second->second.m_NodeRef, start) ||
        NodeMap::const_iterator(start) != nodes.begin() ||
        nodes.find(last->second.m_NeighbourId) == nodes.end())
        return 0;
    return reusable;
}
} // namespace

void NoteStartEdgeRemoval(const NodeMap& nodes, const std::vector<int>& changedNodes)
{
    if (!t_Memo.m_Armed || t_Memo.m_Map != &nodes)
    {
        ForgetLastWalk();
        return;
    }
    t_Memo.m_Armed = false;
    t_Memo.m_Ready = true;
    t_Memo.m_Changed = changedNodes;
    t_Memo.m_MapSize = nodes.size();
}

void ForgetLastWalk()
{
    t_Memo.m_Map = nullptr;
    t_Memo.m_Armed = false;
    t_Memo.m_Ready = false;
    t_Memo.m_MapSize = 0;
    t_Memo.m_Steps.clear();
    t_Memo.m_FirstDecision.clear();
    t_Memo.m_Changed.clear();
}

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
    const size_t reusable = ReusableSteps(nodes, mode);
    WalkMemo& memo = t_Memo;
    memo.m_Armed = false;
    memo.m_Ready = false;
    memo.m_Changed.clear();
    try
    {
        CQndBoundaryNode current;
        CQndBoundaryNode repeated;
        bool closed = false;
        float key = 2.0f;
        if (reusable >= 2)
        {
            chain.swap(memo.m_Steps);
            EraseStepsFrom(chain, float(reusable));
            current = chain.right.rbegin()->second;
            key = float(reusable);
        }
        else
        {
            memo.m_Steps.clear();
            CQndBoundaryNode first;
            CQndBoundaryNode second;
            // A walk whose start cannot be determined ends without steps.
            if (!FindStartSteps(nodes, mode, first, second))
            {
                ForgetLastWalk();
                return kResultOk;
            }
            NoteStart(first);
            NoteStep(second, 1.0f);
            repeated = second;
            closed = !InsertStep(chain, first, 0.0f) || !InsertStep(chain, second, 1.0f);
            current = second;
        }
        while (!closed)
        {
            CQndBoundaryNode next = current;
            if (ChooseNextEdge(nodes, current, mode, next) != kResultOk && key == 2.0f)
            {
                // No earlier step to repeat: the walk ends without steps.
                chain.clear();
                ForgetLastWalk();
                return kResultOk;
            }
            bool inserted = InsertStep(chain, next, key);
            CancelPoll();
            if (!inserted)
            {
                repeated = next;
                break;
            }
            NoteStep(next, key);
            current = next;
            key += 1.0f;
        }

        LoopChain::left_const_iterator g = chain.left.find(repeated);
        // The order keys ran out (a walk beyond 2^24 steps): keep what was walked.
        if (g == chain.left.end())
        {
            ForgetLastWalk();
            return kResultOk;
        }
        float repeatedKey = g->second;
        // Coming back onto the first element against its direction means
        // that element is a bar inside the face, walked once each way: it is
        // the edge to remove, not the end of a closed loop.
        bool barAtStart = repeatedKey == 0.0f && repeated.m_NeighbourId != g->first.m_NeighbourId;
        if (repeatedKey == 0.0f && !barAtStart)
        {
            ForgetLastWalk();
            return kResultOk;
        }
        startEdge = g->first;
        trimmed = true;
        // The steps before the repeated one are kept for the next walk; the
        // chain hands back the steps after it. Whichever part is smaller is
        // the one moved.
        const size_t kept = static_cast<size_t>(repeatedKey);
        const size_t after = chain.size() - kept - 1;
        if (kept < 2)
        {
            chain.right.erase(chain.right.begin(), chain.right.upper_bound(repeatedKey));
            ForgetLastWalk();
            return kResultOk;
        }
        memo.m_Steps.clear();
        if (after <= kept)
        {
            LoopChain rest;
            for (LoopChain::right_const_iterator it = chain.right.upper_bound(repeatedKey);
                 it != chain.right.end(); ++it)
                rest.insert(LoopChain::value_type(it->second, it->first));
            EraseStepsFrom(chain, repeatedKey);
            memo.m_Steps.swap(chain);
            chain.swap(rest);
        }
        else
        {
            LoopChain::right_const_iterator end = chain.right.lower_bound(repeatedKey);
            for (LoopChain::right_const_iterator it = chain.right.begin(); it != end; ++it)
                memo.m_Steps.insert(LoopChain::value_type(it->second, it->first));
            chain.right.erase(chain.right.begin(), chain.right.upper_bound(repeatedKey));
            NoteStart(memo.m_Steps.right.begin()->second);
            for (LoopChain::right_const_iterator it = memo.m_Steps.right.begin();
                 it != memo.m_Steps.right.end(); ++it)
                NoteStep(it->second, it->first);
        }
        memo.m_Map = &nodes;
        memo.m_Mode = mode;
        memo.m_Armed = true;
    }
    catch (int code)
    {
        ForgetLastWalk();
        if (code == kCancelCode)
        {
            chain.clear();
            throw;
        }
    }
    return kResultOk;
}
