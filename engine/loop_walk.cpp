#include "engine/loop_walk.h"

#include "services/cancel_poll.h"
#include "services/message_box.h"
#include "services/result_codes.h"
#include "win.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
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

bool IsLineOrArc(const CQndBoundaryNode& entry)
{
    const ElementType type = (*entry.m_Element)->m_Type;
    return type == kLine || type == kArc;
}

// The edges of a node ordered by angle, equal angles by ascending element id
// (the set's order), without building that order: a walk needs only its ends.
// Entries are visited in set order, so a later entry of equal angle sorts after.
struct FanPick
{
    // The index of the step a walk takes on from arriving (kNone when only
    // the arriving element is there), and whether the arriving element is not
    // the first of the order.
    int32_t m_Next = WalkHalfEdge::kNone;
    bool m_ArrivingNotFirst = false;
};

// The walk's record of the node's entries, made again after a change.
NodeRun<WalkHalfEdge>& HalfEdgesOf(const NodeEdgeSet& entries)
{
    NodeRun<WalkHalfEdge>& half = entries.HalfEdges();
    if (half.size() != entries.size())
    {
        half.clear();
        half.reserve(entries.size());
        for (const CQndBoundaryNode& entry : entries)
        {
            const AcGeVector3d leaving = LeavingDirection(entry);
            half.push_back(WalkHalfEdge{leaving.x, leaving.y, ElementId(entry),
                                        WalkHalfEdge::kUnknown, WalkHalfEdge::kUnknown, false,
                                        IsLineOrArc(entry)});
        }
    }
    return half;
}

// The leaving chords have z = 0, as GetDirection makes them.
AcGeVector3d Leaving(const WalkHalfEdge& half)
{
    return AcGeVector3d(half.m_LeavingX, half.m_LeavingY, 0.0);
}

// The pick over the angles of the entries takesAngle(i) lets through, in the
// set's order; the other entries neither win nor tie.
template <class TakesAngle>
FanPick PickByAngles(const NodeRun<WalkHalfEdge>& half, const AcGeVector3d& reference,
                     int32_t arrivingId, WalkMode mode, TakesAngle takesAngle)
{
    FanPick pick;
    int32_t best = WalkHalfEdge::kNone;
    double bestAngle = 0.0;
    bool arrivingSeen = false;
    bool others = false;
    for (size_t i = 0; i < half.size(); ++i)
    {
        if (half[i].m_ElementId == arrivingId)
        {
            // The way back along the arriving element is its own leaving
            // chord: angle 0, which no rounding may move.
            arrivingSeen = true;
            continue;
        }
        others = true;
        if (!takesAngle(i))
            continue;
        const double angle = reference.angleTo(Leaving(half[i]), AcGeVector3d::kZAxis);
        // The sharpest right turn is the smallest angle, the sharpest left
        // turn the largest.
        if (best == WalkHalfEdge::kNone ||
            (mode == kWalkFace ? angle < bestAngle : angle >= bestAngle))
        {
            best = static_cast<int32_t>(i);
            bestAngle = angle;
        }
        if (angle < 0.0 || (!arrivingSeen && angle == 0.0))
            pick.m_ArrivingNotFirst = true;
    }
    if (!arrivingSeen && others)
        pick.m_ArrivingNotFirst = true;
    if (mode == kWalkFace || mode == kWalkOutline)
        pick.m_Next = best;
    return pick;
}

// The pick over the angles themselves.
FanPick PickNextByAngles(const NodeRun<WalkHalfEdge>& half, const AcGeVector3d& reference,
                         int32_t arrivingId, WalkMode mode)
{
    return PickByAngles(half, reference, arrivingId, mode, [](size_t) { return true; });
}

// A key of the counter-clockwise angle from (ax, ay) to (bx, by) that grows
// with it: a quarter turn per unit over [0, 4]. It takes no trigonometry, and
// misplaces an angle by far less than kTurnKeyMargin; the angle grows at
// least as fast as the key. Negative when the key cannot be trusted that far
// (vectors too long or too short for the products, or not finite).
const double kTurnKeyMargin = 1e-9;
const double kNoTurnKey = -1.0;
// Larger fans take the angles.
const size_t kMaxFanKeys = 32;

double TurnKey(double ax, double ay, double bx, double by)
{
    // Sine and cosine parts as the angle computation forms them.
    const double c = ax * by - ay * bx;
    const double d = ax * bx + ay * by;
    const double sum = std::fabs(c) + std::fabs(d);
    if (!(sum >= 1e-150 && sum <= 1e150))
        return kNoTurnKey;
    const double t = c / sum;
    if (c >= 0.0)
        return d >= 0.0 ? t : 2.0 - t;
    return d < 0.0 ? 2.0 - t : 4.0 + t;
}

// PickNextByAngles, with the angles taken only where the keys cannot decide:
// an entry whose key lies beyond the margin from the best key has an angle
// strictly worse than the best's, so it neither wins nor ties. An angle
// within the margin of a full turn or of none may come out as 0, which the
// wrap-around makes the smallest: those always take the angle.
FanPick PickNext(const NodeRun<WalkHalfEdge>& half, const AcGeVector3d& reference,
                 int32_t arrivingId, WalkMode mode)
{
    const size_t count = half.size();
    if (count > kMaxFanKeys || reference.z != 0.0)
        return PickNextByAngles(half, reference, arrivingId, mode);
    const bool choose = mode == kWalkFace || mode == kWalkOutline;
    double keys[kMaxFanKeys];
    // The best of the trusted keys.
    double bestKey = mode == kWalkFace ? 5.0 : -1.0;
    for (size_t i = 0; i < count; ++i)
    {
        if (half[i].m_ElementId == arrivingId)
            continue;
        const double key =
            TurnKey(reference.x, reference.y, half[i].m_LeavingX, half[i].m_LeavingY);
        if (key < 0.0)
            return PickNextByAngles(half, reference, arrivingId, mode);
        if (key < kTurnKeyMargin || key > 4.0 - kTurnKeyMargin)
            keys[i] = kNoTurnKey;
        else
        {
            keys[i] = key;
            bestKey = mode == kWalkFace ? std::min(bestKey, key) : std::max(bestKey, key);
        }
    }
    // The entries that may win or tie: the best key's own and those the
    // keys cannot tell from it, and every entry that takes its angle.
    auto takesAngle = [&](size_t i)
    { return keys[i] == kNoTurnKey || (choose && std::fabs(keys[i] - bestKey) <= kTurnKeyMargin); };
    size_t open = 0;
    size_t lastOpen = count;
    bool anyExact = false;
    bool arrivingSeen = false;
    bool others = false;
    for (size_t i = 0; i < count; ++i)
    {
        if (half[i].m_ElementId == arrivingId)
        {
            arrivingSeen = true;
            continue;
        }
        others = true;
        if (takesAngle(i))
        {
            ++open;
            lastOpen = i;
            anyExact = anyExact || keys[i] == kNoTurnKey;
        }
    }
    if (open == 1 && !anyExact)
    {
        // A lone trusted winner: its angle is neither 0 nor needed.
        FanPick pick;
        pick.m_ArrivingNotFirst = !arrivingSeen && others;
        pick.m_Next = static_cast<int32_t>(lastOpen);
        return pick;
    }
    return PickByAngles(half, reference, arrivingId, mode, takesAngle);
}

// The positions of the start's three entries when the keys alone decide.
struct StartByKeys
{
    bool m_Decided = false;
    size_t m_Largest = 0;
    size_t m_NextLargest = 0;
    size_t m_Smallest = 0;
};

// Marks the entries whose angles from reference the start needs: those
// within the margin of the two largest keys or of the smallest, and those
// whose keys cannot be trusted near a full turn. False when the keys cannot
// be used at all; then every entry takes its angle. When the two largest and
// the smallest key each stand beyond the margin from all others, the keys
// decide the three and no entry needs its angle.
bool OpenStartEntries(const NodeRun<WalkHalfEdge>& half, const AcGeVector3d& reference, bool* open,
                      StartByKeys& decided)
{
    const size_t count = half.size();
    if (count > kMaxFanKeys || reference.z != 0.0)
        return false;
    double keys[kMaxFanKeys];
    double top = -1.0, second = -1.0, low = 5.0;
    size_t topAt = 0, secondAt = 0, lowAt = 0;
    bool anyUntrusted = false;
    for (size_t i = 0; i < count; ++i)
    {
        const double key =
            TurnKey(reference.x, reference.y, half[i].m_LeavingX, half[i].m_LeavingY);
        if (key < 0.0)
            return false;
        if (key < kTurnKeyMargin || key > 4.0 - kTurnKeyMargin)
        {
            keys[i] = kNoTurnKey;
            anyUntrusted = true;
            continue;
        }
        keys[i] = key;
        if (key >= top)
        {
            second = top;
            secondAt = topAt;
            top = key;
            topAt = i;
        }
        else if (key > second)
        {
            second = key;
            secondAt = i;
        }
        if (key < low)
        {
            low = key;
            lowAt = i;
        }
    }
    size_t nearTop = 0, nearLow = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const bool high = keys[i] != kNoTurnKey && keys[i] >= second - kTurnKeyMargin;
        const bool small = keys[i] != kNoTurnKey && keys[i] <= low + kTurnKeyMargin;
        nearTop += high;
        nearLow += small;
        open[i] = keys[i] == kNoTurnKey || second < 0.0 || high || small;
    }
    if (!anyUntrusted && second >= 0.0 && top > second + kTurnKeyMargin && nearTop == 2 &&
        nearLow == 1)
    {
        decided.m_Decided = true;
        decided.m_Largest = topAt;
        decided.m_NextLargest = secondAt;
        decided.m_Smallest = lowAt;
    }
    return true;
}

// What a walk records of its two start steps besides their entries, taken
// from the walk records of the two nodes, so that the start reads neither
// step's element.
struct StartFacts
{
    int32_t m_FirstId = 0;
    int32_t m_SecondId = 0;
    bool m_FirstLineOrArc = false;
    bool m_SecondLineOrArc = false;
};

// The start steps: second as soon as the order at the lowest node is known,
// first when its reverse entry is found; false (after the warning) unless both
// are set. Both point into the map's sets; facts, when given, receives what
// the walk records of the two.
bool FindStartSteps(const NodeMap& nodes, WalkMode mode, const CQndBoundaryNode*& first,
                    const CQndBoundaryNode*& second, StartFacts* facts = nullptr)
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
    // Positions in the set and its walk record.
    const size_t kNoEntry = static_cast<size_t>(-1);
    size_t largest = kNoEntry, nextLargest = kNoEntry, smallest = kNoEntry;
    double largestAngle = 0.0, nextLargestAngle = 0.0, smallestAngle = 0.0;
    const NodeRun<WalkHalfEdge>& half = HalfEdgesOf(entries);
    // The three are the last of the largest angles, the last of the largest
    // of the others and the first of the smallest: an entry whose key is
    // beyond the margin below two other keys and above the smallest key
    // cannot be any of them and needs no angle.
    bool open[kMaxFanKeys];
    StartByKeys decided;
    const bool keyed = OpenStartEntries(half, reference, open, decided);
    if (decided.m_Decided)
    {
        largest = decided.m_Largest;
        nextLargest = decided.m_NextLargest;
        smallest = decided.m_Smallest;
    }
    for (size_t i = 0; i < half.size() && !decided.m_Decided; ++i)
    {
        if (keyed && !open[i])
            continue;
        const double angle = reference.angleTo(Leaving(half[i]), AcGeVector3d::kZAxis);
        if (largest == kNoEntry || angle >= largestAngle)
        {
            nextLargest = largest;
            nextLargestAngle = largestAngle;
            largest = i;
            largestAngle = angle;
        }
        else if (nextLargest == kNoEntry || angle >= nextLargestAngle)
        {
            nextLargest = i;
            nextLargestAngle = angle;
        }
        if (smallest == kNoEntry || angle < smallestAngle)
        {
            smallest = i;
            smallestAngle = angle;
        }
    }
    second = largest != kNoEntry ? entries.begin() + largest : nullptr;
    size_t decider = kNoEntry;
    if (mode == kWalkFace)
        decider = nextLargest != kNoEntry ? nextLargest : largest;
    else if (mode == kWalkOutline)
        decider = smallest;
    NodeMap::const_iterator neighbour =
        decider != kNoEntry ? nodes.find(entries.begin()[decider].m_NeighbourId) : nodes.end();
    if (neighbour == nodes.end())
    {
        ShowWarning(L"Internal Error #131-1");
        return false;
    }
    // By the element id in the walk record: the element is not read.
    NodeEdgeSet::const_iterator reverse =
        neighbour->second.FindElementId(half[decider].m_ElementId);
    if (reverse == neighbour->second.end())
    {
        ShowWarning(L"Internal Error #138-1");
        return false;
    }
    first = &*reverse;
    if (facts)
    {
        facts->m_SecondId = half[largest].m_ElementId;
        facts->m_SecondLineOrArc = half[largest].m_LineOrArc;
        // The reverse entry was found by this id.
        facts->m_FirstId = half[decider].m_ElementId;
        const NodeRun<WalkHalfEdge>& there = neighbour->second.HalfEdges();
        const size_t at = static_cast<size_t>(reverse - neighbour->second.begin());
        facts->m_FirstLineOrArc = there.size() == neighbour->second.size() ? there[at].m_LineOrArc
                                                                           : IsLineOrArc(*reverse);
    }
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

// One walk step: the entry in its departure node's set, with its element, the
// element's end at the arrival node and the arrival node copied out, so that
// steps whose entries a removal may have erased are never read through their
// pointers, and the next step is found without reading the entry.
struct Step
{
    const CQndBoundaryNode* m_Entry;
    ElementList::const_iterator m_Element;
    int32_t m_ElementId;
    int32_t m_Arrival;
    short m_NeighbourEnd;
    // The element is a line or an arc.
    bool m_LineOrArc;
};

Step StepOfEntry(const CQndBoundaryNode& entry)
{
    return Step{&entry,
                entry.m_Element,
                ElementId(entry),
                entry.m_NeighbourId,
                entry.m_NeighbourEnd,
                IsLineOrArc(entry)};
}

// The walk in progress, and after a trimmed walk its start, kept for the walk
// after its start edge was removed. Step j + 1 of a walk depends only on step
// j and the set of step j's arrival node; steps 0 and 1 on the lowest node and
// the node the first step leaves. So the steps before the first decision taken
// at a changed node come out the same and need not be walked again. Their
// entries are still in the map: each leaves a node that did not change.
struct WalkMemo
{
    // Beyond this many changed nodes a kept tail is dropped.
    static const size_t kMaxTailChanges = 1 << 16;
    // Table room beyond which a fresh walk starts on new tables.
    static const size_t kSmallTables = 256;

    WalkMode m_Mode = kWalkFace;
    // A trimmed walk is kept; the graph records the nodes that change until
    // the next walk.
    bool m_Armed = false;
    std::vector<Step> m_Steps;
    // The two nodes the start depends on: no step of the walk survives a
    // change there.
    int32_t m_StartNodes[2] = {-1, -1};
    // Element id -> its step.
    IdTable m_StepOfElement;
    // Node id -> j + 1 for the first step j >= 1 arriving there: the number
    // of leading steps that stay valid when that node's set changes.
    IdTable m_FirstArrival;

    // The steps a trimmed walk took after its repeated one, kept while it
    // is the longest such run: a later walk that comes onto one of them takes
    // the ones after it over instead of walking them again, as long as the
    // node it arrives at has not changed since. A face whose start edges are
    // bridges is so walked around once, not once per bridge.
    WalkMode m_TailMode = kWalkFace;
    std::vector<Step> m_Tail;
    // Element id -> its position in the tail.
    IdTable m_TailStepOf;
    // The nodes changed since the tail was kept, as a table and a list.
    IdTable m_TailChanged;
    std::vector<int32_t> m_TailChangedIds;

    // The position in the tail of a step with the element and arrival of
    // step, or kNoTail.
    static const size_t kNoTail = static_cast<size_t>(-1);
    size_t TailPosition(const Step& step) const
    {
        if (m_Tail.empty())
            return kNoTail;
        const uint32_t* at = m_TailStepOf.Find(step.m_ElementId);
        if (at && *at < m_Tail.size() && m_Tail[*at].m_ElementId == step.m_ElementId &&
            m_Tail[*at].m_Arrival == step.m_Arrival)
            return *at;
        return kNoTail;
    }
    // Whether the tail's step after position may be taken over: the node
    // position arrives at, which that step leaves, has not changed.
    bool TailGoesOn(size_t position) const
    {
        return position + 1 < m_Tail.size() &&
               m_TailChanged.Find(m_Tail[position].m_Arrival) == nullptr;
    }
    // Keeps steps [from, end) of the walk as the tail unless the tail held
    // is longer by more than half.
    void KeepTail(size_t from, WalkMode mode)
    {
        const size_t count = m_Steps.size() > from ? m_Steps.size() - from : 0;
        if (count < 2 || (m_TailMode == mode && 2 * count < m_Tail.size()))
            return;
        m_TailMode = mode;
        m_Tail.assign(m_Steps.begin() + static_cast<std::ptrdiff_t>(from), m_Steps.end());
        m_TailStepOf.Reset(2 * (count + 1));
        for (size_t j = 0; j < count; ++j)
            m_TailStepOf.Put(m_Tail[j].m_ElementId, static_cast<uint32_t>(j));
        m_TailChanged.Reset(16);
        m_TailChangedIds.clear();
    }
    // Takes the nodes changed since the last walk into the tail's record;
    // drops the tail when they are too many to be worth it.
    void NoteTailChanges(const NodeGraphState& state, WalkMode mode)
    {
        if (m_Tail.empty())
            return;
        if (state.m_LogOverflow || m_TailMode != mode ||
            m_TailChangedIds.size() + state.m_ChangedNodes.size() > kMaxTailChanges)
        {
            DropTail();
            return;
        }
        for (int id : state.m_ChangedNodes)
        {
            if (m_TailChanged.Find(id))
                continue;
            if (2 * (m_TailChanged.Count() + 1) > m_TailChanged.Capacity())
            {
                m_TailChanged.Reset(4 * (m_TailChangedIds.size() + 1));
                for (int32_t kept : m_TailChangedIds)
                    m_TailChanged.Put(kept, 0);
            }
            m_TailChanged.Put(id, 0);
            m_TailChangedIds.push_back(id);
        }
    }
    void DropTail()
    {
        m_Tail.clear();
        m_TailChangedIds.clear();
    }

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
        // A long walk before left the tables large: a fresh walk starts on
        // small ones, which stay in cache.
        if (m_StepOfElement.Capacity() > kSmallTables || m_FirstArrival.Capacity() > kSmallTables)
            Rebuild();
        NodeMap::iterator node;
        m_StartNodes[0] = GetNodeRef(first.m_NodeRef, node) ? node->first : -1;
        m_StartNodes[1] = first.m_NeighbourId;
    }
    void Push(const CQndBoundaryNode& entry) { Push(StepOfEntry(entry)); }
    void Push(const Step& step)
    {
        if (2 * (m_StepOfElement.Count() + 1) > m_StepOfElement.Capacity() ||
            2 * (m_FirstArrival.Count() + 1) > m_FirstArrival.Capacity())
            Rebuild();
        m_Steps.push_back(step);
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
    // Room for four times the live steps, and a rebuild once half the room
    // is taken: most look-ups are misses, which then end within a probe or
    // two of their home slot, mostly on its cache line, while the tables of
    // a walk of thousands of steps stay small enough for the cache. Stale
    // entries of earlier walks are dropped at a cost that the inserts which
    // made them have paid for.
    void Rebuild()
    {
        const size_t capacity = 4 * (m_Steps.size() + 1);
        m_StepOfElement.Reset(capacity);
        m_FirstArrival.Reset(capacity);
        for (size_t j = 0; j < m_Steps.size(); ++j)
            Note(j);
    }
};

// The graph's walk cache, made on first use.
WalkMemo& MemoOf(const NodeMap& nodes)
{
    std::shared_ptr<void>& cache = nodes.State().m_WalkCache;
    if (!cache)
        cache = std::make_shared<WalkMemo>();
    return *static_cast<WalkMemo*>(cache.get());
}

// Drops the kept walk; the record of changes goes on only for a kept tail.
void ForgetSteps(const NodeMap& nodes, WalkMemo& memo)
{
    memo.m_Armed = false;
    memo.Clear();
    NodeGraphState& state = nodes.State();
    state.m_Logging = !memo.m_Tail.empty();
    state.m_LogOverflow = false;
    state.m_ChangedNodes.clear();
}

// Drops the kept walk and the kept tail.
void ForgetAll(const NodeMap& nodes, WalkMemo& memo)
{
    memo.DropTail();
    ForgetSteps(nodes, memo);
}

// Copies steps [from, to) of the walk into the chain, each with its order key.
void CopySteps(const WalkMemo& memo, size_t from, size_t to, LoopChain& chain)
{
    // The walk took each element once: the steps go in as they are.
    const bool wasEmpty = chain.empty();
    chain.reserve(chain.size() + (to - from));
    bool linesAndArcs = true;
    for (size_t j = from; j < to; ++j)
    {
        chain.Append(*memo.m_Steps[j].m_Entry, static_cast<float>(j));
        linesAndArcs = linesAndArcs && memo.m_Steps[j].m_LineOrArc;
    }
    // Of the elements' kinds the walk knows what the loop's maker asks.
    if (wasEmpty && linesAndArcs)
        chain.NoteLinesAndArcsOnly();
}

// How many leading steps of the kept walk the walk on nodes can take over;
// 0 when it must start afresh.
size_t ReusableSteps(const NodeMap& nodes, const WalkMemo& memo, WalkMode mode)
{
    const NodeGraphState& state = nodes.State();
    if (!memo.m_Armed || memo.m_Mode != mode || state.m_LogOverflow || nodes.empty() ||
        memo.m_Steps.size() < 2)
        return 0;
    size_t reusable = memo.m_Steps.size();
    for (int id : state.m_ChangedNodes)
        reusable = std::min(reusable, memo.FirstDecision(id));
    if (reusable < 2)
        return 0;
    // The kept steps must still start at the lowest node and end at a node
    // of the map.
    NodeMap::iterator start;
    if (!GetNodeRef(memo.m_Steps[1].m_Entry->m_NodeRef, start) ||
        NodeMap::const_iterator(start) != nodes.begin() ||
        !nodes.FindSet(memo.m_Steps[reusable - 1].m_Arrival))
        return 0;
    return reusable;
}

// The set of a step's arrival node, or null after the warnings of a missing node.
const NodeEdgeSet* ArrivalSet(const NodeMap& nodes, int arrival)
{
    const NodeEdgeSet* set = nodes.FindSet(arrival);
    if (set)
        return set;
    char text[64];
    std::snprintf(text, sizeof text, "\nErr TrueNode: %i", arrival);
    OutputDebugStringA(text);
    ShowWarning(L"Internal Error #108");
    return nullptr;
}

// The step after current (arriving at the node of entries); current itself
// when there is none to take. The choice is kept with the arriving element's
// entry of the node until the node changes. Of current only its entry, for a
// way back that no entry of the node describes, is read.
Step NextStep(const NodeMap& nodes, const NodeEdgeSet& entries, const Step& current, WalkMode mode)
{
    if (entries.empty())
        return current;
    const int32_t arrivingId = current.m_ElementId;
    NodeRun<WalkHalfEdge>& half = HalfEdgesOf(entries);
    WalkHalfEdge* at =
        std::lower_bound(half.begin(), half.end(), arrivingId,
                         [](const WalkHalfEdge& h, int32_t id) { return h.m_ElementId < id; });
    const bool reverse = at != half.end() && at->m_ElementId == arrivingId;
    // The reverse entry's leaving chord is the arriving step's way back when
    // it names the same element from the other end.
    const CQndBoundaryNode* reverseEntry = entries.begin() + (at - half.begin());
    const bool keep = (mode == kWalkFace || mode == kWalkOutline) && reverse &&
                      reverseEntry->m_Element == current.m_Element &&
                      reverseEntry->m_NeighbourEnd == 1 - current.m_NeighbourEnd;
    FanPick pick;
    if (keep)
    {
        int32_t& next = mode == kWalkFace ? at->m_NextFace : at->m_NextOutline;
        if (next == WalkHalfEdge::kUnknown)
        {
            // The step is chosen by the angles: meanwhile the records of
            // the nodes it may lead to are on their way.
            for (const CQndBoundaryNode& entry : entries)
                nodes.Prefetch(entry.m_NeighbourId);
            pick = PickNext(half, Leaving(*at), arrivingId, mode);
            next = pick.m_Next;
            at->m_ArrivingNotFirst = pick.m_ArrivingNotFirst;
        }
        pick.m_Next = next;
        pick.m_ArrivingNotFirst = at->m_ArrivingNotFirst;
    }
    else
        pick =
            PickNext(half, current.m_Entry->GetDirection(current.m_NeighbourEnd), arrivingId, mode);
    if (mode == kWalkFace && pick.m_ArrivingNotFirst)
        OutputDebugStringA("\nError-55-01");
    if (pick.m_Next == WalkHalfEdge::kNone)
        return current;
    const WalkHalfEdge& next = half[static_cast<size_t>(pick.m_Next)];
    const CQndBoundaryNode& entry = entries.begin()[pick.m_Next];
    // The next turn reads the entries and walk records of the node this
    // step arrives at; they come while the walk notes this step.
    if (const NodeEdgeSet* ahead = nodes.FindSet(entry.m_NeighbourId))
        ahead->Prefetch();
    return Step{&entry,
                entry.m_Element,
                next.m_ElementId,
                entry.m_NeighbourId,
                entry.m_NeighbourEnd,
                next.m_LineOrArc};
}
} // namespace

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
    const NodeEdgeSet* entries = ArrivalSet(nodes, current.m_NeighbourId);
    if (!entries)
        return kNodeMissing;
    const Step chosen = NextStep(nodes, *entries, StepOfEntry(current), mode);
    // A node whose only edge is the arriving one offers no step to take.
    if (chosen.m_Entry != &current)
        next = *chosen.m_Entry;
    return kResultOk;
}

namespace
{
// The node of the first step after the repeated one, or none.
void NameRest(NodeRef& rest, const NodeRef* named)
{
    rest = named ? *named : NodeRef();
}

void NameRest(boost::any& rest, const NodeRef* named)
{
    rest = named ? boost::any(*named) : boost::any();
}

// The walk of TraceNextLoop; restRef given, a trimmed walk's steps after the
// repeated one are not copied, only the node of the first of them is named.
template <class Rest>
int Trace(const NodeMap& nodes, LoopChain& chain, WalkMode mode, bool& trimmed,
          CQndBoundaryNode& startEdge, Rest* restRef)
{
    chain.clear();
    trimmed = false;
    WalkMemo& memo = MemoOf(nodes);
    const size_t reusable = ReusableSteps(nodes, memo, mode);
    NodeGraphState& state = nodes.State();
    memo.NoteTailChanges(state, mode);
    memo.m_Armed = false;
    state.m_Logging = false;
    state.m_LogOverflow = false;
    state.m_ChangedNodes.clear();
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
            StartFacts facts;
            if (!FindStartSteps(nodes, mode, first, second, &facts))
            {
                ForgetSteps(nodes, memo);
                return kResultOk;
            }
            memo.Start(*first);
            memo.Push(Step{first, first->m_Element, facts.m_FirstId, first->m_NeighbourId,
                           first->m_NeighbourEnd, facts.m_FirstLineOrArc});
            repeated = second;
            repeatedAt = memo.StepOf(facts.m_SecondId);
            if (repeatedAt < 0)
                memo.Push(Step{second, second->m_Element, facts.m_SecondId, second->m_NeighbourId,
                               second->m_NeighbourEnd, facts.m_SecondLineOrArc});
        }
        // Where the last step lies in the kept tail, if it does.
        size_t inTail = repeatedAt < 0 ? memo.TailPosition(memo.m_Steps.back()) : WalkMemo::kNoTail;
        while (repeatedAt < 0)
        {
            const Step& last = memo.m_Steps.back();
            Step next;
            if (inTail != WalkMemo::kNoTail && memo.TailGoesOn(inTail))
                next = memo.m_Tail[++inTail];
            else
            {
                const NodeEdgeSet* entries = ArrivalSet(nodes, last.m_Arrival);
                if (!entries && memo.m_Steps.size() == 2)
                {
                    // No earlier step to repeat: the walk ends without steps.
                    ForgetSteps(nodes, memo);
                    return kResultOk;
                }
                // A missing node repeats the current step, which ends the walk.
                next = entries ? NextStep(nodes, *entries, last, mode) : last;
                inTail = entries ? memo.TailPosition(next) : WalkMemo::kNoTail;
            }
            repeated = next.m_Entry;
            repeatedAt = memo.StepOf(next.m_ElementId);
            const bool full = memo.m_Steps.size() >= kMaxSteps;
            if (repeatedAt < 0 && !full)
                memo.Push(next);
            CancelPoll();
            // The order keys ran out (a walk beyond 2^24 steps): keep what was walked.
            if (repeatedAt < 0 && full)
            {
                CopySteps(memo, 0, memo.m_Steps.size(), chain);
                ForgetSteps(nodes, memo);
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
            ForgetSteps(nodes, memo);
            return kResultOk;
        }
        startEdge = *memo.m_Steps[g].m_Entry;
        trimmed = true;
        // The chain hands back the steps after the repeated one; those before
        // it are kept for the next walk.
        if (!restRef)
            CopySteps(memo, g + 1, count, chain);
        else
            NameRest(*restRef, g + 1 < count ? &memo.m_Steps[g + 1].m_Entry->m_NodeRef : nullptr);
        memo.KeepTail(g + 1, mode);
        if (g < 2)
        {
            ForgetSteps(nodes, memo);
            return kResultOk;
        }
        memo.Truncate(g);
        memo.m_Mode = mode;
        memo.m_Armed = true;
        // From here the graph records which nodes change before the next walk.
        state.m_Logging = true;
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            ForgetAll(nodes, memo);
            chain.clear();
            throw;
        }
        // Any other interruption ends the walk with the steps it took.
        chain.clear();
        trimmed = false;
        CopySteps(memo, 0, memo.m_Steps.size(), chain);
        ForgetAll(nodes, memo);
    }
    return kResultOk;
}
} // namespace

int TraceNextLoop(const NodeMap& nodes, LoopChain& chain, WalkMode mode, bool& trimmed,
                  CQndBoundaryNode& startEdge)
{
    return Trace(nodes, chain, mode, trimmed, startEdge, static_cast<NodeRef*>(nullptr));
}

int TraceNextLoopHead(const NodeMap& nodes, LoopChain& chain, WalkMode mode, bool& trimmed,
                      CQndBoundaryNode& startEdge, boost::any& restRef)
{
    return Trace(nodes, chain, mode, trimmed, startEdge, &restRef);
}

int TraceNextLoopHead(const NodeMap& nodes, LoopChain& chain, WalkMode mode, bool& trimmed,
                      CQndBoundaryNode& startEdge, NodeRef& restRef)
{
    return Trace(nodes, chain, mode, trimmed, startEdge, &restRef);
}
