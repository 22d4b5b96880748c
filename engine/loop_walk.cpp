#include "engine/loop_walk.h"

#include "services/cancel_poll.h"
#include "services/message_box.h"
#include "services/result_codes.h"
#include "win.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
const int kNodeMissing = -111;
// Float order keys stay exact up to here; a longer walk cannot insert its
// next step.
const size_t kMaxSteps = (size_t(1) << 24) + 1;

// The direction in which the entry leaves its own node.
AcGeVector3d LeavingDirection(const CQndBoundaryNode& entry)
{
    return entry.GetDirection(static_cast<short>(1 - entry.m_NeighbourEnd));
}

int32_t ElementId(const CQndBoundaryNode& entry)
{
    return (*entry.m_Element)->m_Id;
}

// The edges of a node ordered by angle, equal angles by ascending element id
// (the set's order), without building that order: a walk needs only its ends.
// Entries are visited in set order, so a later entry of equal angle sorts after.
struct FanPick
{
    // The step a walk takes on from arriving (null when only the arriving
    // element is there), and whether the arriving element is not the first
    // of the order.
    const CQndBoundaryNode* m_Next = nullptr;
    bool m_ArrivingNotFirst = false;
};

FanPick PickNext(const NodeEdgeSet& entries, const CQndBoundaryNode& arriving, WalkMode mode)
{
    FanPick pick;
    const AcGeVector3d reference = arriving.GetDirection(arriving.m_NeighbourEnd);
    const int32_t arrivingId = ElementId(arriving);
    const CQndBoundaryNode* best = nullptr;
    double bestAngle = 0.0;
    bool arrivingSeen = false;
    for (const CQndBoundaryNode& entry : entries)
    {
        if (ElementId(entry) == arrivingId)
        {
            // The way back along the arriving element is its own leaving
            // chord: angle 0, which no rounding may move.
            arrivingSeen = true;
            continue;
        }
        const double angle = reference.angleTo(LeavingDirection(entry), AcGeVector3d::kZAxis);
        // The sharpest right turn is the smallest angle, the sharpest left
        // turn the largest.
        if (!best || (mode == kWalkFace ? angle < bestAngle : angle >= bestAngle))
        {
            best = &entry;
            bestAngle = angle;
        }
        if (angle < 0.0 || (!arrivingSeen && angle == 0.0))
            pick.m_ArrivingNotFirst = true;
    }
    if (!arrivingSeen && best)
        pick.m_ArrivingNotFirst = true;
    if (mode == kWalkFace || mode == kWalkOutline)
        pick.m_Next = best;
    return pick;
}

// The start steps: second as soon as the order at the lowest node is known,
// first when its reverse entry is found; false (after the warning) unless both
// are set. Both point into the map's sets.
bool FindStartSteps(const NodeMap& nodes, WalkMode mode, const CQndBoundaryNode*& first,
                    const CQndBoundaryNode*& second)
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
    // Angles from -x: the largest, the one before it, and the smallest.
    const AcGeVector3d reference(-1.0, 0.0, 0.0);
    const CQndBoundaryNode* largest = nullptr;
    const CQndBoundaryNode* nextLargest = nullptr;
    const CQndBoundaryNode* smallest = nullptr;
    double largestAngle = 0.0, nextLargestAngle = 0.0, smallestAngle = 0.0;
    for (const CQndBoundaryNode& entry : entries)
    {
        const double angle = reference.angleTo(LeavingDirection(entry), AcGeVector3d::kZAxis);
        if (!largest || angle >= largestAngle)
        {
            nextLargest = largest;
            nextLargestAngle = largestAngle;
            largest = &entry;
            largestAngle = angle;
        }
        else if (!nextLargest || angle >= nextLargestAngle)
        {
            nextLargest = &entry;
            nextLargestAngle = angle;
        }
        if (!smallest || angle < smallestAngle)
        {
            smallest = &entry;
            smallestAngle = angle;
        }
    }
    second = largest;
    const CQndBoundaryNode* decider = nullptr;
    if (mode == kWalkFace)
        decider = nextLargest ? nextLargest : largest;
    else if (mode == kWalkOutline)
        decider = smallest;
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
    first = &*reverse;
    return true;
}

// A small open-addressing table from an int id to an unsigned value. Entries
// are never erased one by one: their owner tells a live entry from a stale one
// by the steps it describes, and rebuilds the table from the live steps once
// stale entries crowd it.
class IdTable
{
public:
    void Reset(size_t capacity)
    {
        size_t size = 16;
        while (size < capacity)
            size *= 2;
        m_Slots.assign(size, Slot{0, kFree});
        m_Mask = size - 1;
        m_Shift = 32;
        for (size_t s = size; s > 1; s /= 2)
            --m_Shift;
        m_Count = 0;
    }
    size_t Capacity() const { return m_Slots.size(); }
    size_t Count() const { return m_Count; }
    const uint32_t* Find(int32_t key) const
    {
        if (m_Slots.empty())
            return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & m_Mask)
        {
            const Slot& slot = m_Slots[i];
            if (slot.m_Value == kFree)
                return nullptr;
            if (slot.m_Key == key)
                return &slot.m_Value;
        }
    }
    // The table must have a free slot.
    void Put(int32_t key, uint32_t value)
    {
        for (size_t i = Home(key);; i = (i + 1) & m_Mask)
        {
            Slot& slot = m_Slots[i];
            if (slot.m_Value == kFree)
            {
                slot = Slot{key, value};
                ++m_Count;
                return;
            }
            if (slot.m_Key == key)
            {
                slot.m_Value = value;
                return;
            }
        }
    }

private:
    static const uint32_t kFree = 0xFFFFFFFFu;
    struct Slot
    {
        int32_t m_Key;
        uint32_t m_Value;
    };
    size_t Home(int32_t key) const
    {
        // Fibonacci hashing: the top bits of the product spread running ids.
        return (static_cast<uint32_t>(key) * 0x9E3779B1u) >> m_Shift;
    }
    std::vector<Slot> m_Slots;
    size_t m_Mask = 0;
    unsigned m_Shift = 32;
    size_t m_Count = 0;
};

// One walk step: the entry in its departure node's set, with the element and
// the arrival node copied out so that steps whose entries a removal may have
// erased are never read through their pointers.
struct Step
{
    const CQndBoundaryNode* m_Entry;
    int32_t m_ElementId;
    int32_t m_Arrival;
};

// The walk in progress, and after a trimmed walk its start, kept for the walk
// after its start edge was removed. Step j + 1 of a walk depends only on step
// j and the set of step j's arrival node; steps 0 and 1 on the lowest node and
// the node the first step leaves. So the steps before the first decision taken
// at a changed node come out the same and need not be walked again. Their
// entries are still in the map: each leaves a node that did not change.
struct WalkMemo
{
    const NodeMap* m_Map = nullptr;
    WalkMode m_Mode = kWalkFace;
    // A trimmed walk is kept and waits for its start edge removal.
    bool m_Armed = false;
    // The removal was noted: the next walk on m_Map may take the steps over.
    bool m_Ready = false;
    size_t m_MapSize = 0;
    std::vector<Step> m_Steps;
    // The two nodes the start depends on: no step of the walk survives a
    // change there.
    int32_t m_StartNodes[2] = {-1, -1};
    // Element id -> its step.
    IdTable m_StepOfElement;
    // Node id -> j + 1 for the first step j >= 1 arriving there: the number
    // of leading steps that stay valid when that node's set changes.
    IdTable m_FirstArrival;
    std::vector<int> m_Changed;

    // The step of the element, or -1.
    long StepOf(int32_t elementId) const
    {
        const uint32_t* at = m_StepOfElement.Find(elementId);
        if (at && *at < m_Steps.size() && m_Steps[*at].m_ElementId == elementId)
            return static_cast<long>(*at);
        return -1;
    }
    // How many leading steps stay valid when the node's set changes.
    size_t FirstDecision(int32_t nodeId) const
    {
        if (nodeId == m_StartNodes[0] || nodeId == m_StartNodes[1])
            return 0;
        const uint32_t* at = m_FirstArrival.Find(nodeId);
        if (at && *at - 1 < m_Steps.size() && m_Steps[*at - 1].m_Arrival == nodeId)
            return *at;
        return m_Steps.size();
    }
    void Start(const CQndBoundaryNode& first)
    {
        m_Steps.clear();
        NodeMap::iterator node;
        m_StartNodes[0] = GetNodeRef(first.m_NodeRef, node) ? node->first : -1;
        m_StartNodes[1] = first.m_NeighbourId;
    }
    void Push(const CQndBoundaryNode& entry)
    {
        if (2 * (m_StepOfElement.Count() + 1) > m_StepOfElement.Capacity() ||
            2 * (m_FirstArrival.Count() + 1) > m_FirstArrival.Capacity())
            Rebuild();
        m_Steps.push_back(Step{&entry, ElementId(entry), entry.m_NeighbourId});
        Note(m_Steps.size() - 1);
    }
    void Truncate(size_t count) { m_Steps.resize(std::min(count, m_Steps.size())); }
    void Clear()
    {
        m_Steps.clear();
        m_StartNodes[0] = m_StartNodes[1] = -1;
    }

private:
    void Note(size_t j)
    {
        const Step& step = m_Steps[j];
        m_StepOfElement.Put(step.m_ElementId, static_cast<uint32_t>(j));
        if (j >= 1)
        {
            const uint32_t* at = m_FirstArrival.Find(step.m_Arrival);
            const bool earlier = at && *at - 1 < j && m_Steps[*at - 1].m_Arrival == step.m_Arrival;
            if (!earlier)
                m_FirstArrival.Put(step.m_Arrival, static_cast<uint32_t>(j + 1));
        }
    }
    // Room for four times the live steps: stale entries of earlier walks are
    // dropped at a cost that the inserts which made them have paid for.
    void Rebuild()
    {
        const size_t capacity = 4 * (m_Steps.size() + 1);
        m_StepOfElement.Reset(capacity);
        m_FirstArrival.Reset(capacity);
        for (size_t j = 0; j < m_Steps.size(); ++j)
            Note(j);
    }
};

thread_local WalkMemo t_Memo;

// Node id -> the node's set, for the map walked last: a walk step would
// otherwise search the whole map for its arrival node. Start edge removals
// patch it with the nodes they changed; any other change to a map drops it.
class NodeSetCache
{
public:
    const NodeEdgeSet* Find(const NodeMap& nodes, int id)
    {
        if (m_Map != &nodes || m_Size != nodes.size())
        {
            Invalidate();
            m_Map = &nodes;
            m_Size = nodes.size();
        }
        const bool cacheable = id >= 0 && static_cast<size_t>(id) < 4 * m_Size + 1024;
        if (cacheable && static_cast<size_t>(id) < m_Slots.size() &&
            m_Slots[static_cast<size_t>(id)].m_Generation == m_Generation)
            return m_Slots[static_cast<size_t>(id)].m_Set;
        NodeMap::const_iterator node = nodes.find(id);
        const NodeEdgeSet* set = node == nodes.end() ? nullptr : &node->second;
        if (cacheable && set)
        {
            if (static_cast<size_t>(id) >= m_Slots.size())
                m_Slots.resize(static_cast<size_t>(id) + 1, Slot{nullptr, 0});
            m_Slots[static_cast<size_t>(id)] = Slot{set, m_Generation};
        }
        return set;
    }
    void Invalidate()
    {
        m_Map = nullptr;
        ++m_Generation;
    }
    void Forget(const NodeMap& nodes, const std::vector<int>& ids)
    {
        if (m_Map != &nodes)
            return;
        for (int id : ids)
            if (id >= 0 && static_cast<size_t>(id) < m_Slots.size())
                m_Slots[static_cast<size_t>(id)].m_Generation = 0;
        m_Size = nodes.size();
    }

private:
    struct Slot
    {
        const NodeEdgeSet* m_Set;
        uint64_t m_Generation;
    };
    const NodeMap* m_Map = nullptr;
    size_t m_Size = 0;
    uint64_t m_Generation = 1;
    std::vector<Slot> m_Slots;
};

thread_local NodeSetCache t_NodeSets;

void ForgetSteps()
{
    WalkMemo& memo = t_Memo;
    memo.m_Map = nullptr;
    memo.m_Armed = false;
    memo.m_Ready = false;
    memo.m_MapSize = 0;
    memo.Clear();
    memo.m_Changed.clear();
}

// Copies steps [from, to) of the walk into the chain, each with its order key.
void CopySteps(const WalkMemo& memo, size_t from, size_t to, LoopChain& chain)
{
    for (size_t j = from; j < to; ++j)
        chain.insert(LoopChain::value_type(*memo.m_Steps[j].m_Entry, static_cast<float>(j)));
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
        reusable = std::min(reusable, memo.FirstDecision(id));
    if (reusable < 2)
        return 0;
    // The kept steps must still start at the lowest node and end at a node
    // of the map.
    NodeMap::iterator start;
    if (!GetNodeRef(memo.m_Steps[1].m_Entry->m_NodeRef, start) ||
        NodeMap::const_iterator(start) != nodes.begin() ||
        nodes.find(memo.m_Steps[reusable - 1].m_Arrival) == nodes.end())
        return 0;
    return reusable;
}

// The arrival node's set of step, or null after the warnings of a missing node.
// The cache serves the walk, whose map changes only between walks.
const NodeEdgeSet* ArrivalSet(const NodeMap& nodes, const CQndBoundaryNode& step, bool cached)
{
    const NodeEdgeSet* set = nullptr;
    if (cached)
        set = t_NodeSets.Find(nodes, step.m_NeighbourId);
    else
    {
        NodeMap::const_iterator arrival = nodes.find(step.m_NeighbourId);
        if (arrival != nodes.end())
            set = &arrival->second;
    }
    if (set)
        return set;
    char text[64];
    std::snprintf(text, sizeof text, "\nErr TrueNode: %i", step.m_NeighbourId);
    OutputDebugStringA(text);
    ShowWarning(L"Internal Error #108");
    return nullptr;
}

// The step after current; current itself when there is none to take.
const CQndBoundaryNode* NextStep(const NodeEdgeSet& entries, const CQndBoundaryNode& current,
                                 WalkMode mode)
{
    if (entries.empty())
        return &current;
    FanPick pick = PickNext(entries, current, mode);
    if (mode == kWalkFace && pick.m_ArrivingNotFirst)
        OutputDebugStringA("\nError-55-01");
    return pick.m_Next ? pick.m_Next : &current;
}
} // namespace

void NoteStartEdgeRemoval(const NodeMap& nodes, const std::vector<int>& changedNodes)
{
    t_NodeSets.Forget(nodes, changedNodes);
    if (!t_Memo.m_Armed || t_Memo.m_Map != &nodes)
    {
        ForgetSteps();
        return;
    }
    t_Memo.m_Armed = false;
    t_Memo.m_Ready = true;
    t_Memo.m_Changed = changedNodes;
    t_Memo.m_MapSize = nodes.size();
}

void ForgetLastWalk()
{
    ForgetSteps();
    t_NodeSets.Invalidate();
}

int ChooseStartEdge(const NodeMap& nodes, WalkMode mode, CQndBoundaryNode& first,
                    CQndBoundaryNode& second)
{
    const CQndBoundaryNode* firstStep = nullptr;
    const CQndBoundaryNode* secondStep = nullptr;
    const bool found = FindStartSteps(nodes, mode, firstStep, secondStep);
    if (secondStep)
        second = *secondStep;
    if (found)
        first = *firstStep;
    return kResultOk;
}

int ChooseNextEdge(const NodeMap& nodes, const CQndBoundaryNode& current, WalkMode mode,
                   CQndBoundaryNode& next)
{
    const NodeEdgeSet* entries = ArrivalSet(nodes, current, false);
    if (!entries)
        return kNodeMissing;
    const CQndBoundaryNode* chosen = NextStep(*entries, current, mode);
    // A node whose only edge is the arriving one offers no step to take.
    if (chosen != &current)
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
    // The walk runs on pointers into the map's sets; the chain receives copies
    // of the steps it hands back, once the walk has ended.
    long repeatedAt = -1;
    const CQndBoundaryNode* repeated = nullptr;
    try
    {
        if (reusable >= 2)
            memo.Truncate(reusable);
        else
        {
            const CQndBoundaryNode* first = nullptr;
            const CQndBoundaryNode* second = nullptr;
            // A walk whose start cannot be determined ends without steps.
            if (!FindStartSteps(nodes, mode, first, second))
            {
                ForgetSteps();
                return kResultOk;
            }
            memo.Start(*first);
            memo.Push(*first);
            repeated = second;
            repeatedAt = memo.StepOf(ElementId(*second));
            if (repeatedAt < 0)
                memo.Push(*second);
        }
        while (repeatedAt < 0)
        {
            const CQndBoundaryNode& current = *memo.m_Steps.back().m_Entry;
            const NodeEdgeSet* entries = ArrivalSet(nodes, current, true);
            if (!entries && memo.m_Steps.size() == 2)
            {
                // No earlier step to repeat: the walk ends without steps.
                ForgetSteps();
                return kResultOk;
            }
            // A missing node repeats the current step, which ends the walk.
            const CQndBoundaryNode* next = entries ? NextStep(*entries, current, mode) : &current;
            repeated = next;
            repeatedAt = memo.StepOf(ElementId(*next));
            const bool full = memo.m_Steps.size() >= kMaxSteps;
            if (repeatedAt < 0 && !full)
                memo.Push(*next);
            CancelPoll();
            // The order keys ran out (a walk beyond 2^24 steps): keep what was walked.
            if (repeatedAt < 0 && full)
            {
                CopySteps(memo, 0, memo.m_Steps.size(), chain);
                ForgetSteps();
                return kResultOk;
            }
        }

        const size_t g = static_cast<size_t>(repeatedAt);
        const size_t count = memo.m_Steps.size();
        // Coming back onto the first element against its direction means
        // that element is a bar inside the face, walked once each way: it is
        // the edge to remove, not the end of a closed loop.
        const bool barAtStart = g == 0 && repeated->m_NeighbourId != memo.m_Steps[0].m_Arrival;
        if (g == 0 && !barAtStart)
        {
            CopySteps(memo, 0, count, chain);
            ForgetSteps();
            return kResultOk;
        }
        startEdge = *memo.m_Steps[g].m_Entry;
        trimmed = true;
        // The chain hands back the steps after the repeated one; those before
        // it are kept for the next walk.
        CopySteps(memo, g + 1, count, chain);
        if (g < 2)
        {
            ForgetSteps();
            return kResultOk;
        }
        memo.Truncate(g);
        memo.m_Map = &nodes;
        memo.m_Mode = mode;
        memo.m_Armed = true;
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            ForgetSteps();
            chain.clear();
            throw;
        }
        // Any other interruption ends the walk with the steps it took.
        chain.clear();
        trimmed = false;
        CopySteps(memo, 0, memo.m_Steps.size(), chain);
        ForgetSteps();
    }
    return kResultOk;
}
