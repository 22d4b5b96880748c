#include "engine/node_graph.h"

#include "engine/graph_pruning.h"
#include "engine/point_sort.h"
#include "geometry/fuzz_data.h"
#include "geometry/parallel.h"
#include "geometry/point_grid.h"
#include "services/cancel_poll.h"
#include "services/result_codes.h"
#include "win.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <type_traits>
#include <vector>

namespace
{
bool IsFinitePoint(const AcGePoint2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

void Trace(const char* text)
{
    OutputDebugStringA(text);
}

// Elements whose ends one worker reads at least: a small graph, as of the
// islands of one loop, is built on the calling thread.
const size_t kEndChunk = 4096;

// How far ahead of the reading of ends the links of the element list, and
// the elements they lead to, are asked for.
const size_t kEndLinksAhead = 16;
const size_t kEndElementsAhead = 8;

// One element end while the ends are sorted: end index 2k + e is end e of the
// k-th element that has ends.
struct EndKey
{
    AcGePoint2d m_Point;
    uint32_t m_End;
};

int FindRoot(std::vector<size_t>& parent, size_t i)
{
    while (parent[i] != i)
    {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return static_cast<int>(i);
}

// Points whose neighbours one worker looks up at least.
const size_t kClusterChunk = 8192;
// Neighbours a worker keeps of one point; a point with more is looked up
// again at its turn, so that many points close together cost no more room
// than their pairs would on one thread.
const size_t kClusterMostNear = 32;
const uint32_t kNothingNear = static_cast<uint32_t>(-1);
const uint32_t kAskAtTurn = static_cast<uint32_t>(-2);

// Gives every grid point (in sorted order) the id of the node it falls into.
// Ends closer than m_SubFuzz are one point to the passes (a piece that short
// collapses), so they join one node through any chain of such neighbours:
// crossings the intersection stage found that close together are one node,
// and the faces that meet there are told apart by the walk's angle order. Ids
// follow the first point of each node in the sorted order.
//
// The neighbours are looked up on the workers, the points joined in order on
// the calling thread: the lowest point of a group is its root whatever the
// order of the joins, so the ids do not depend on the number of workers.
void ClusterEnds(std::vector<GridPoint>& points, std::vector<int>& nodeOfPoint)
{
    if (points.empty())
        return;
    const double distance = std::max(CFuzzData::m_SubFuzz, CFuzzData::m_ElementalFuzz);
    std::vector<size_t> parent(points.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    CQndPointGrid grid(points);
    // A point equal to the one before it has the same neighbours, all of
    // them joined to that one already (itself among them): joining the two
    // is all its query would add. The ends at a crossing come in such runs.
    auto repeats = [&points, distance](size_t i)
    {
        return i > 0 && distance >= 0.0 && points[i].m_Point.x == points[i - 1].m_Point.x &&
               points[i].m_Point.y == points[i - 1].m_Point.y;
    };
    // Per chunk of points: how many values each point's look-up left, and
    // the values one after another: the other points found, kNothingNear
    // when not even the point itself was, or kAskAtTurn.
    struct Part
    {
        std::vector<uint8_t> m_Counts;
        std::vector<uint32_t> m_Values;
    };
    std::vector<Part> parts((points.size() + kClusterChunk - 1) / kClusterChunk);
    const size_t chunks = ParallelChunks(
        points.size(), kClusterChunk,
        [&](size_t begin, size_t end, size_t chunk)
        {
            Part& part = parts[chunk];
            part.m_Counts.reserve(end - begin);
            std::vector<GridPoint*> hits;
            for (size_t i = begin; i < end; ++i)
            {
                const size_t before = part.m_Values.size();
                if (!repeats(i))
                {
                    if (!grid.FindNear(points[i].m_Point, distance, hits, kClusterMostNear))
                        part.m_Values.push_back(kNothingNear);
                    else if (hits.size() > kClusterMostNear)
                        part.m_Values.push_back(kAskAtTurn);
                    else
                        for (const GridPoint* hit : hits)
                            if (hit != &points[i])
                                part.m_Values.push_back(static_cast<uint32_t>(hit - points.data()));
                }
                part.m_Counts.push_back(static_cast<uint8_t>(part.m_Values.size() - before));
                CancelPoll();
            }
        });
    std::vector<GridPoint*> hits;
    // The lower index stays the root, so a node's root is its first point.
    auto join = [&parent](size_t i, size_t j)
    {
        const int a = FindRoot(parent, i);
        const int b = FindRoot(parent, j);
        if (a < b)
            parent[static_cast<size_t>(b)] = static_cast<size_t>(a);
        else if (b < a)
            parent[static_cast<size_t>(a)] = static_cast<size_t>(b);
    };
    size_t i = 0;
    for (size_t chunk = 0; chunk < chunks; ++chunk)
    {
        Part& part = parts[chunk];
        const uint32_t* value = part.m_Values.data();
        for (const uint8_t count : part.m_Counts)
        {
            if (repeats(i))
                join(i - 1, i);
            else if (count == 1 && *value == kNothingNear)
                // What the look-up on this thread shows for it.
                grid.CollectNear(points[i].m_Point, distance, hits);
            else if (count == 1 && *value == kAskAtTurn)
            {
                grid.CollectNear(points[i].m_Point, distance, hits);
                for (const GridPoint* hit : hits)
                    join(i, static_cast<size_t>(hit - points.data()));
            }
            else
                for (uint8_t k = 0; k < count; ++k)
                    join(i, value[k]);
            value += count;
            ++i;
            CancelPoll();
        }
        std::vector<uint8_t>().swap(part.m_Counts);
        std::vector<uint32_t>().swap(part.m_Values);
    }
    grid.Clear();
    int nodeCounter = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const size_t root = static_cast<size_t>(FindRoot(parent, i));
        if (root == i)
            nodeOfPoint[i] = nodeCounter++;
        else
            nodeOfPoint[i] = nodeOfPoint[root];
    }
}

// Keys one worker reads at least when equal keys are made one point.
const size_t kRunBlock = 65536;

// The cells along each side of a point grid over n points, as the grid
// lays them: the largest side whose square does not exceed n.
uint64_t GridSideOf(uint64_t n)
{
    uint64_t side = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    while (side * side > n)
        --side;
    while ((side + 1) * (side + 1) <= n)
        ++side;
    return side;
}

// The clustering's points, one per run of equal keys (sorted keys, so the
// equal ones are neighbours), with pointOfKey the point of each key, and
// sortedEnds the end of each key; false, with nothing made but sortedEnds
// perhaps, when the keys' grid could miss a neighbour within the
// clustering's distance. A point equal to the one before it has the same
// neighbours and joins that one's node; a grid over fewer points has cells
// at least as large, and while the distance is well below a cell of the grid
// over every key, both grids find every point within it: the nodes come out
// the same, and in the same order, as ids follow the first point of a node.
bool PointPerRun(const std::vector<EndKey>& keys, std::vector<uint32_t>& sortedEnds,
                 std::vector<GridPoint>& points, std::vector<uint32_t>& pointOfKey)
{
    const double distance = std::max(CFuzzData::m_SubFuzz, CFuzzData::m_ElementalFuzz);
    if (keys.empty() || !(distance >= 0.0) || !std::isfinite(distance))
        return false;
    // Per block of keys: the runs that begin there, and its lowest and
    // highest y (the keys come in x order).
    struct Block
    {
        uint32_t m_Runs = 0;
        double m_MinY = 0.0;
        double m_MaxY = 0.0;
    };
    const size_t blocks = (keys.size() + kRunBlock - 1) / kRunBlock;
    std::vector<Block> counted(blocks);
    auto startsRun = [&keys](size_t i)
    {
        return i == 0 || keys[i].m_Point.x != keys[i - 1].m_Point.x ||
               keys[i].m_Point.y != keys[i - 1].m_Point.y;
    };
    ParallelChunks(blocks, 1,
                   [&](size_t first, size_t last, size_t)
                   {
                       for (size_t b = first; b < last; ++b)
                       {
                           Block& block = counted[b];
                           const size_t end = std::min(keys.size(), (b + 1) * kRunBlock);
                           block.m_MinY = block.m_MaxY = keys[b * kRunBlock].m_Point.y;
                           for (size_t i = b * kRunBlock; i < end; ++i)
                           {
                               sortedEnds[i] = keys[i].m_End;
                               block.m_Runs += startsRun(i) ? 1 : 0;
                               block.m_MinY = std::min(block.m_MinY, keys[i].m_Point.y);
                               block.m_MaxY = std::max(block.m_MaxY, keys[i].m_Point.y);
                           }
                       }
                   });
    double minY = counted[0].m_MinY, maxY = counted[0].m_MaxY;
    size_t runs = 0;
    for (Block& block : counted)
    {
        minY = std::min(minY, block.m_MinY);
        maxY = std::max(maxY, block.m_MaxY);
        const uint32_t here = block.m_Runs;
        // From here on the first point of the block.
        block.m_Runs = static_cast<uint32_t>(runs);
        runs += here;
    }
    // The grid's extent and cells, as it lays them over every key.
    const double margin = CFuzzData::m_GridMargin;
    const double width = (keys.back().m_Point.x - keys.front().m_Point.x) + 2 * margin;
    const double height = (maxY - minY) + 2 * margin;
    const double side = static_cast<double>(GridSideOf(keys.size()));
    // A quarter of a cell: far beyond what rounding moves a point's cell by.
    if (!(side >= 1.0) || !(distance <= 0.25 * width / side) ||
        !(distance <= 0.25 * height / side) || runs == keys.size())
        return false;
    points.resize(runs);
    pointOfKey.resize(keys.size());
    ParallelChunks(blocks, 1,
                   [&](size_t first, size_t last, size_t)
                   {
                       for (size_t b = first; b < last; ++b)
                       {
                           const size_t end = std::min(keys.size(), (b + 1) * kRunBlock);
                           // The point before the block's first run.
                           size_t point = size_t(counted[b].m_Runs) - 1;
                           for (size_t i = b * kRunBlock; i < end; ++i)
                           {
                               if (startsRun(i))
                                   points[++point].m_Point = keys[i].m_Point;
                               pointOfKey[i] = static_cast<uint32_t>(point);
                           }
                       }
                   });
    return true;
}

// Node ids that share one block of entries and walk records.
const size_t kBlockNodes = 1024;
// Ends one worker files at least.
const size_t kScatterChunk = 65536;
// Blocks one worker prunes at least.
const size_t kPruneBlocks = 4;

// One entry while a node's entries are put in order: the element's end at the
// neighbour node, the element's id copied out for the ordering, and the chord
// that leaves the node when the element is straight.
struct EntrySeed
{
    int32_t m_NeighbourId;
    int32_t m_ElementId;
    ElementList::const_iterator m_Element;
    double m_LeavingX;
    double m_LeavingY;
    short m_NeighbourEnd;
    bool m_Straight;
};
} // namespace

// Turns the clustered ends into the two entries of each edge. The nodes are
// filled in blocks of consecutive ids, each node's entries in element id order
// in one stretch of its block, with the walk's record of each entry beside
// them whenever every direction of the node is known from its element's ends.
class NodeMapFill
{
public:
    // chords: end minus start of each element for which straight holds, the
    // chord that leaves its start (zero for the others); the one that leaves
    // its end is the negation, which is exact. True when no node met two
    // elements of one id: each edge then has one entry at either end, which
    // the element's id finds.
    static bool Fill(const std::vector<ElementList::const_iterator>& elements,
                     const std::vector<int32_t>& ids, std::vector<uint32_t>& sortedEnds,
                     std::vector<int>& nodeOfPoint, const std::vector<AcGeVector2d>& chords,
                     const std::vector<char>& straight, NodeMap& nodes)
    {
        // The node of each element end, from the sorted points.
        std::vector<int> nodeOf(sortedEnds.size(), -1);
        ParallelChunks(sortedEnds.size(), kScatterChunk,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t i = begin; i < end; ++i)
                           {
                               nodeOf[sortedEnds[i]] = nodeOfPoint[i];
                               CancelPoll();
                           }
                       });
        std::vector<uint32_t>().swap(sortedEnds);
        int clusters = 0;
        for (int node : nodeOfPoint)
            clusters = std::max(clusters, node + 1);
        std::vector<int>().swap(nodeOfPoint);
        // Entries per node, then where each node's stretch begins.
        std::vector<uint32_t> offsets(static_cast<size_t>(clusters) + 1, 0);
        int nodeCount = 0;
        for (size_t k = 0; k < elements.size(); ++k)
        {
            const int start = nodeOf[2 * k];
            const int end = nodeOf[2 * k + 1];
            // Clustering ended early: an unclustered end makes no edge.
            if (start != -1 && end != -1)
            {
                // A closed element, or one whose ends fell into one node.
                if (start == end)
                    Trace("\nCriticalNode Error1!");
                else
                {
                    ++offsets[static_cast<size_t>(start) + 1];
                    ++offsets[static_cast<size_t>(end) + 1];
                    nodeCount = std::max(nodeCount, std::max(start, end) + 1);
                }
            }
            CancelPoll();
        }
        offsets.resize(static_cast<size_t>(nodeCount) + 1);
        for (size_t i = 1; i < offsets.size(); ++i)
            offsets[i] += offsets[i - 1];

        nodes.reserve(static_cast<size_t>(nodeCount));
        NodeMap::Storage& storage = *nodes.m_Storage;
        const size_t blocks = (static_cast<size_t>(nodeCount) + kBlockNodes - 1) / kBlockNodes;
        storage.m_Blocks.resize(blocks);
        // On the calling thread: storage made on the workers would come from
        // heaps of their own, which keep more room once it is given back.
        // The entries in it are made by the worker that files them, which so
        // writes their pages first, instead of this thread before them all.
        auto blockEntries = [&offsets, nodeCount](size_t b) {
            return offsets[std::min((b + 1) * kBlockNodes, size_t(nodeCount))] -
                   offsets[b * kBlockNodes];
        };
        for (size_t b = 0; b < blocks; ++b)
        {
            const size_t count = blockEntries(b);
            storage.m_Blocks[b].m_Entries.reset(
                static_cast<CQndBoundaryNode*>(::operator new(count * sizeof(CQndBoundaryNode))));
            storage.m_Blocks[b].m_HalfEdges.reset(new WalkHalfEdge[count]);
        }
        // Each worker takes one run of blocks: it files the entries of their
        // nodes and puts the nodes in order. Each node's stretch receives the
        // entries at the elements' starts in element order, then those at
        // their ends, whichever worker files them. All an entry needs of its
        // element is copied in while the elements are read in order: putting
        // a node in order then reads its own stretch only, not the element
        // arrays at random.
        const size_t workers = static_cast<size_t>(std::max(1, EngineWorkerCount()));
        std::atomic<bool> sharedIds(false);
        // Per chunk: the nodes it put in the map, counted as they go in, so
        // that the map's count holds them also when the filing ends early.
        std::vector<size_t> liveIn(MaxParallelChunks(), 0);
        auto countLive = [&storage, &liveIn]()
        {
            for (size_t live : liveIn)
            {
                storage.m_Size += live;
                storage.m_State.m_Changes += live;
            }
        };
        try
        {
            ParallelChunks(blocks, (blocks + workers - 1) / workers,
                           [&](size_t firstBlock, size_t lastBlock, size_t chunk)
                           {
                               for (size_t b = firstBlock; b < lastBlock; ++b)
                               {
                                   CQndBoundaryNode* entries = storage.m_Blocks[b].m_Entries.get();
                                   for (size_t i = 0, count = blockEntries(b); i < count; ++i)
                                       new (entries + i) CQndBoundaryNode();
                               }
                               const size_t firstNode = firstBlock * kBlockNodes;
                               const size_t lastNode =
                                   std::min(lastBlock * kBlockNodes, size_t(nodeCount));
                               std::vector<uint32_t> next(
                                   offsets.begin() + static_cast<std::ptrdiff_t>(firstNode),
                                   offsets.begin() + static_cast<std::ptrdiff_t>(lastNode));
                               for (short atEnd = 1; atEnd >= 0; --atEnd)
                               {
                                   for (size_t k = 0; k < elements.size(); ++k)
                                   {
                                       const int start = nodeOf[2 * k];
                                       const int end = nodeOf[2 * k + 1];
                                       if (start == -1 || end == -1 || start == end)
                                           continue;
                                       const size_t own = static_cast<size_t>(atEnd ? start : end);
                                       if (own < firstNode || own >= lastNode)
                                           continue;
                                       const size_t at = next[own - firstNode]++;
                                       const size_t b = own / kBlockNodes;
                                       const size_t local = at - offsets[b * kBlockNodes];
                                       CQndBoundaryNode& entry =
                                           storage.m_Blocks[b].m_Entries[local];
                                       entry.m_NeighbourId = atEnd ? end : start;
                                       entry.m_NeighbourEnd = atEnd;
                                       entry.m_Element = elements[k];
                                       WalkHalfEdge& half = storage.m_Blocks[b].m_HalfEdges[local];
                                       half.m_ElementId = ids[k];
                                       half.m_LineOrArc = straight[k] != 0;
                                       // Leaving the start (the neighbour at the end) or the
                                       // end; zero unless the element is straight.
                                       const AcGeVector2d& chord = chords[k];
                                       half.m_LeavingX = atEnd ? chord.x : -chord.x;
                                       half.m_LeavingY = atEnd ? chord.y : -chord.y;
                                   }
                                   CancelPoll();
                               }
                               std::vector<EntrySeed> seeds;
                               bool shared = false;
                               for (size_t b = firstBlock; b < lastBlock; ++b)
                                   FillBlock(b, offsets, seeds, shared, liveIn[chunk], storage);
                               if (shared)
                                   sharedIds.store(true, std::memory_order_relaxed);
                           });
        }
        catch (...)
        {
            countLive();
            throw;
        }
        countLive();
        std::vector<int>().swap(nodeOf);
        for (NodeMap::Block& block : storage.m_Blocks)
            if (block.m_Live == 0)
            {
                block.m_Entries.reset();
                block.m_HalfEdges.reset();
            }
        return !sharedIds.load();
    }

    // PruneDanglingNodes on a map as Fill made it, each edge with one entry
    // at either end. What is left does not depend on the order in which the
    // chains are cut: every node with two edges or more to nodes that stay.
    // So the nodes to cut are found first, on a table of the edges each node
    // has left; then each worker takes a run of blocks, drops the entries of
    // edges to cut nodes from the sets there and erases the cut nodes. The
    // pass polls once a live node, before anything changes.
    static void Prune(NodeMap& nodes)
    {
        NodeMap::Storage& storage = *nodes.m_Storage;
        const size_t idLimit = storage.m_Nodes.size();
        // Edges left to nodes that stay; kCut for a cut node or an id the map
        // does not hold.
        const int32_t kCut = -1;
        std::vector<int32_t> left(idLimit);
        // Per chunk, in id order: the nodes with fewer than two edges, each
        // with the neighbour of its one edge, or kCut.
        std::vector<std::vector<std::pair<int32_t, int32_t>>> fewer(MaxParallelChunks());
        const size_t scanChunks = ParallelChunks(
            idLimit, kScatterChunk,
            [&](size_t begin, size_t end, size_t chunk)
            {
                for (size_t id = begin; id < end; ++id)
                {
                    if (!storage.m_Live[id])
                    {
                        left[id] = kCut;
                        continue;
                    }
                    const NodeEdgeSet& set = storage.m_Nodes[id].second;
                    left[id] = static_cast<int32_t>(set.size());
                    if (set.size() < 2)
                        fewer[chunk].emplace_back(static_cast<int32_t>(id),
                                                  set.empty() ? kCut : set.begin()->m_NeighbourId);
                }
            });
        try
        {
            for (size_t k = 0; k < storage.m_Size; ++k)
                CancelPoll();
        }
        catch (int code)
        {
            if (code == kCancelCode)
                ClearNodeMap(nodes);
            throw;
        }
        // A chain begins at a node with fewer than two edges and goes on along
        // its last edge while the node there is left with fewer.
        for (size_t chunk = 0; chunk < scanChunks; ++chunk)
            for (const std::pair<int32_t, int32_t>& start : fewer[chunk])
            {
                size_t node = static_cast<size_t>(start.first);
                if (left[node] == kCut)
                    continue;
                const int32_t had = left[node];
                left[node] = kCut;
                if (had == 0)
                    continue;
                // A node not cut yet has lost no edge: the chain that cut a
                // neighbour of it would have gone on to it. So its one edge
                // is still the one it had.
                size_t next = static_cast<size_t>(start.second);
                while (--left[next] < 2)
                {
                    node = next;
                    const int32_t rest = left[node];
                    left[node] = kCut;
                    if (rest == 0)
                        break;
                    next = idLimit;
                    for (const CQndBoundaryNode& entry : storage.m_Nodes[node].second)
                        if (left[static_cast<size_t>(entry.m_NeighbourId)] != kCut)
                        {
                            next = static_cast<size_t>(entry.m_NeighbourId);
                            break;
                        }
                    if (next == idLimit)
                        break;
                }
            }
        std::vector<std::vector<std::pair<int32_t, int32_t>>>().swap(fewer);
        // Per chunk: nodes erased, and changes made.
        struct Part
        {
            size_t m_Erased = 0;
            size_t m_Changes = 0;
        };
        std::vector<Part> parts(MaxParallelChunks());
        const size_t blocks = storage.m_Blocks.size();
        const size_t chunks = ParallelChunks(
            blocks, kPruneBlocks,
            [&](size_t firstBlock, size_t lastBlock, size_t chunk)
            {
                Part& part = parts[chunk];
                const size_t lastNode = std::min(lastBlock * kBlockNodes, idLimit);
                for (size_t id = firstBlock * kBlockNodes; id < lastNode; ++id)
                {
                    if (!storage.m_Live[id])
                        continue;
                    NodeEdgeSet& set = storage.m_Nodes[id].second;
                    if (left[id] == kCut)
                    {
                        // As NodeMap::erase does, but for the counts shared by
                        // the whole map, which the calling thread sums.
                        set.m_Entries.Release();
                        set.m_HalfEdges.Release();
                        ++set.m_Version;
                        if (set.m_Block >= 0)
                            --storage.m_Blocks[static_cast<size_t>(set.m_Block)].m_Live;
                        set.m_Block = -1;
                        set.m_InMap = false;
                        storage.m_Live[id] = 0;
                        ++part.m_Erased;
                        ++part.m_Changes;
                        continue;
                    }
                    if (static_cast<size_t>(left[id]) == set.size())
                        continue;
                    // As one erase after another would leave the set: the walk
                    // records lose the same entries, and their choices of
                    // steps are unknown again.
                    NodeRun<CQndBoundaryNode>& entries = set.m_Entries;
                    NodeRun<WalkHalfEdge>& half = set.m_HalfEdges;
                    const bool keepHalfEdges = half.size() == entries.size();
                    size_t kept = 0;
                    for (size_t i = 0; i < entries.size(); ++i)
                    {
                        if (left[static_cast<size_t>(entries[i].m_NeighbourId)] == kCut)
                            continue;
                        entries[kept] = entries[i];
                        if (keepHalfEdges)
                        {
                            half[kept] = half[i];
                            half[kept].m_NextFace = WalkHalfEdge::kUnknown;
                            half[kept].m_NextOutline = WalkHalfEdge::kUnknown;
                            half[kept].m_ArrivingNotFirst = false;
                        }
                        ++kept;
                    }
                    const size_t erased = entries.size() - kept;
                    while (entries.size() > kept)
                        entries.EraseAt(entries.size() - 1);
                    if (keepHalfEdges)
                        while (half.size() > kept)
                            half.EraseAt(half.size() - 1);
                    else
                        half.clear();
                    set.m_Version += static_cast<uint32_t>(erased);
                    part.m_Changes += erased;
                }
            });
        for (size_t chunk = 0; chunk < chunks; ++chunk)
        {
            storage.m_Size -= parts[chunk].m_Erased;
            storage.m_State.m_Changes += parts[chunk].m_Changes;
        }
        // The last node of a block gives the block's storage back.
        for (NodeMap::Block& block : storage.m_Blocks)
            if (block.m_Live == 0 && block.m_Entries)
            {
                block.m_Entries.reset();
                block.m_HalfEdges.reset();
            }
    }

private:
    static void FillBlock(size_t b, const std::vector<uint32_t>& offsets,
                          std::vector<EntrySeed>& seeds, bool& sharedIds, size_t& live,
                          NodeMap::Storage& storage)
    {
        const size_t firstNode = b * kBlockNodes;
        const size_t lastNode = std::min(firstNode + kBlockNodes, offsets.size() - 1);
        NodeMap::Block& block = storage.m_Blocks[b];
        const size_t base = offsets[firstNode];
        for (size_t n = firstNode; n < lastNode; ++n)
        {
            const size_t first = offsets[n] - base;
            const size_t last = offsets[n + 1] - base;
            if (first == last)
                continue;
            CQndBoundaryNode* entries = block.m_Entries.get() + first;
            WalkHalfEdge* half = block.m_HalfEdges.get() + first;
            seeds.clear();
            for (size_t i = 0; i < last - first; ++i)
                seeds.push_back(EntrySeed{entries[i].m_NeighbourId, half[i].m_ElementId,
                                          entries[i].m_Element, half[i].m_LeavingX,
                                          half[i].m_LeavingY, entries[i].m_NeighbourEnd,
                                          half[i].m_LineOrArc});
            std::sort(seeds.begin(), seeds.end(),
                      [](const EntrySeed& x, const EntrySeed& y)
                      { return x.m_ElementId < y.m_ElementId; });
            const NodeRef ref(NodeMap::At(&storage, n));
            size_t count = 0;
            bool directions = true;
            for (size_t i = 0; i < seeds.size(); ++i)
            {
                const EntrySeed& seed = seeds[i];
                // Two entries of one element at one node: the set keeps the first.
                if (i > 0 && seed.m_ElementId == seeds[i - 1].m_ElementId)
                {
                    sharedIds = true;
                    continue;
                }
                CQndBoundaryNode& entry = entries[count];
                entry.m_NodeRef = ref;
                entry.m_NeighbourId = seed.m_NeighbourId;
                entry.m_Element = seed.m_Element;
                entry.m_NeighbourEnd = seed.m_NeighbourEnd;
                directions = directions && seed.m_Straight;
                // A straight element is a line.
                if (directions)
                    half[count] = WalkHalfEdge{seed.m_LeavingX,
                                               seed.m_LeavingY,
                                               seed.m_ElementId,
                                               WalkHalfEdge::kUnknown,
                                               WalkHalfEdge::kUnknown,
                                               false,
                                               true};
                ++count;
            }
            NodeEdgeSet& set = storage.m_Nodes[n].second;
            set.m_Entries.Lend(entries, count, last - first);
            set.m_HalfEdges.Lend(half, directions ? count : 0, last - first);
            set.m_Block = static_cast<int32_t>(b);
            // In the map: a change the graph counts, which the caller adds
            // up for all nodes.
            storage.m_Live[n] = 1;
            set.m_InMap = true;
            ++block.m_Live;
            ++set.m_Version;
            ++live;
            CancelPoll();
        }
    }
};

// A block's storage goes without destroying its entries.
static_assert(std::is_trivially_destructible<CQndBoundaryNode>::value, "an entry needs destroying");
// Entries fill the node sets and every walked step: they stay four words.
static_assert(sizeof(CQndBoundaryNode) <= 32, "an entry outgrew four words");
// The map holds one record per node id until it goes, through the whole walk.
static_assert(sizeof(NodeMap::value_type) <= 64, "a node record outgrew a cache line");

const int32_t WalkHalfEdge::kUnknown;
const int32_t WalkHalfEdge::kNone;

std::pair<NodeMap::iterator, bool> NodeMap::emplace(int id, NodeEdgeSet&& set)
{
    Storage& storage = *m_Storage;
    if (id < 0)
        return std::make_pair(end(), false);
    const size_t index = static_cast<size_t>(id);
    if (index >= storage.m_Nodes.size())
        reserve(index + 1);
    if (storage.m_Live[index])
        return std::make_pair(iterator(&storage, index), false);
    NodeEdgeSet& slot = storage.m_Nodes[index].second;
    slot = std::move(set);
    storage.m_Live[index] = 1;
    slot.m_InMap = true;
    ++storage.m_Size;
    if (index < storage.m_Lowest)
        storage.m_Lowest = index;
    storage.m_State.NoteChange(id);
    return std::make_pair(iterator(&storage, index), true);
}

NodeMap::iterator NodeMap::erase(const_iterator position)
{
    Storage& storage = *m_Storage;
    const size_t index = position.m_Index;
    NodeEdgeSet& set = storage.m_Nodes[index].second;
    set.Release();
    if (set.m_Block >= 0)
    {
        // The last node of its block gives the block's storage back.
        Block& block = storage.m_Blocks[static_cast<size_t>(set.m_Block)];
        if (--block.m_Live == 0)
        {
            block.m_Entries.reset();
            block.m_HalfEdges.reset();
        }
        set.m_Block = -1;
    }
    storage.m_Live[index] = 0;
    storage.m_Nodes[index].second.m_InMap = false;
    --storage.m_Size;
    storage.m_State.NoteChange(static_cast<int>(index));
    return iterator(&storage, NextLive(&storage, index + 1));
}

size_t NodeMap::erase(int id)
{
    const size_t index = IndexOf(id);
    if (index == kEnd)
        return 0;
    erase(const_iterator(m_Storage.get(), index));
    return 1;
}

void NodeMap::clear()
{
    for (iterator node = begin(); node != end();)
        node = erase(node);
}

void NodeMap::reserve(size_t count)
{
    Storage& storage = *m_Storage;
    if (count <= storage.m_Nodes.size())
        return;
    const value_type* before = storage.m_Nodes.data();
    const size_t had = storage.m_Nodes.size();
    storage.m_Nodes.reserve(count);
    storage.m_Live.resize(count, 0);
    // The sets that moved (their entries did not) and the new ones are told
    // their graph and their id. A walk kept across this is not patched.
    auto tell = [&storage](size_t i)
    {
        storage.m_Nodes[i].second.m_State = &storage.m_State;
        storage.m_Nodes[i].second.m_Id = static_cast<int>(i);
        storage.m_Nodes[i].second.m_InMap = storage.m_Live[i] != 0;
    };
    if (storage.m_Nodes.data() != before)
        for (size_t i = 0; i < had; ++i)
            tell(i);
    for (size_t i = had; i < count; ++i)
    {
        storage.m_Nodes.emplace_back(static_cast<int>(i), NodeEdgeSet());
        tell(i);
    }
    ++storage.m_State.m_Changes;
    if (storage.m_State.m_Logging)
        storage.m_State.m_LogOverflow = true;
}

AcGePoint3d CQndBoundaryNode::GetPoint(short end) const
{
    if (end != 0 && end != 1)
        return AcGePoint3d::kOrigin;
    const CQndElement* element = *m_Element;
    AcGePoint2d p = end == 0 ? element->GetStartPoint() : element->GetEndPoint();
    return AcGePoint3d(p.x, p.y, 0.0);
}

AcGeVector3d CQndBoundaryNode::GetDirection(short end) const
{
    const CQndElement* element = *m_Element;
    AcGePoint3d from = GetPoint(end);
    AcGePoint2d to;
    switch (element->m_Type)
    {
    case kLine:
        to = end == 0 ? element->GetEndPoint() : element->GetStartPoint();
        break;
    case kArc:
    case kNurbs:
    case kEllipse:
    {
        // A chord to a quarter of the way in: it orders curved edges at a node
        // without tangents, which a NURBS curve may not give reliably.
        AcGeInterval interval = element->GetInterval();
        double lower = interval.lowerBound();
        double length = interval.upperBound() - lower;
        to = element->GetPointAtParam(lower + (end == 0 ? 0.25 : 0.75) * length);
        break;
    }
    default:
        return AcGeVector3d(0.0, 0.0, 0.0);
    }
    return AcGeVector3d(to.x - from.x, to.y - from.y, 0.0);
}

bool GetNodeRef(const boost::any& ref, NodeMap::iterator& node)
{
    if (const NodeMap::iterator* held = boost::any_cast<NodeMap::iterator>(&ref))
    {
        node = *held;
        return true;
    }
    if (const NodeRef* held = boost::any_cast<NodeRef>(&ref))
        return GetNodeRef(*held, node);
    return false;
}

NodeMap BuildNodeMap(const ElementList& elements)
{
    NodeMap nodes;
    if (elements.empty())
        return nodes;

    // The ends of every element, read on the workers: element k's ends go to
    // keys 2k and 2k + 1, its id to ids[k], and how the reading went to
    // status[k]. The pass after it keeps the elements with ends, in order.
    std::vector<ElementList::const_iterator> withEnds(elements.size());
    {
        // The list is read from both ends at once: the two chains of links
        // are followed side by side instead of one link after the other.
        ElementList::const_iterator front = elements.begin();
        ElementList::const_iterator back = elements.end();
        size_t low = 0;
        size_t high = withEnds.size();
        while (high - low >= 2)
        {
            withEnds[low++] = front++;
            withEnds[--high] = --back;
        }
        if (low < high)
            withEnds[low] = front;
    }
    enum : char
    {
        kNoEnds,
        kEnds,
        kFailed
    };
    std::vector<char> status(withEnds.size());
    std::vector<int32_t> ids(withEnds.size());
    std::vector<EndKey> keys(2 * withEnds.size());
    // Whether an element is a plain line segment: its leaving chords are
    // the differences of its ends, as GetDirection makes them.
    std::vector<char> straight(withEnds.size());
    std::vector<AcGeVector2d> chords(withEnds.size());
    ParallelChunks(
        withEnds.size(), kEndChunk,
        [&](size_t begin, size_t end, size_t)
        {
            for (size_t k = begin; k < end; ++k)
            {
                // The elements lie all over the pool: the links a little
                // ahead and the elements they lead to are asked for first.
                if (k + kEndLinksAhead < end)
                    PrefetchLine(&*withEnds[k + kEndLinksAhead]);
                if (k + kEndElementsAhead < end)
                    PrefetchBytes(*withEnds[k + kEndElementsAhead], sizeof(CQndElement));
                const CQndElement* element = *withEnds[k];
                AcGePoint2d ends[2];
                int count = 0;
                ids[k] = element->m_Id;
                if (element->GetEndPoints(ends, count) != kResultOk)
                    status[k] = kFailed;
                // An element without curve has no ends, and a
                // non-finite end would break the point order;
                // neither can become an edge.
                else if (count == 0 || !IsFinitePoint(ends[0]) || !IsFinitePoint(ends[count - 1]))
                    status[k] = kNoEnds;
                else
                {
                    status[k] = kEnds;
                    keys[2 * k] = EndKey{ends[0], static_cast<uint32_t>(2 * k)};
                    keys[2 * k + 1] = EndKey{ends[count - 1], static_cast<uint32_t>(2 * k + 1)};
                    // Not linked: its ends are the curve's own.
                    straight[k] = count == 2 && element->m_Type == kLine && !element->IsLinked();
                    if (straight[k])
                        chords[k] = AcGeVector2d(ends[1].x - ends[0].x, ends[1].y - ends[0].y);
                }
            }
        });
    // Up to the first element without ends every element stays where it is,
    // its keys as read: only the rest move down. Mostly there is no rest.
    size_t kept = static_cast<size_t>(
        std::find_if(status.begin(), status.end(), [](char s) { return s != kEnds; }) -
        status.begin());
    for (size_t k = kept; k < withEnds.size(); ++k)
    {
        if (status[k] == kFailed)
        {
            char text[64];
            std::snprintf(text, sizeof text, "\n--- Element Type: %d", int((*withEnds[k])->m_Type));
            Trace(text);
        }
        if (status[k] != kEnds)
            continue;
        // Ahead of k or at it: the keys move down, never over ones unread.
        withEnds[kept] = withEnds[k];
        ids[kept] = ids[k];
        straight[kept] = straight[k];
        chords[kept] = chords[k];
        keys[2 * kept] = EndKey{keys[2 * k].m_Point, static_cast<uint32_t>(2 * kept)};
        keys[2 * kept + 1] = EndKey{keys[2 * k + 1].m_Point, static_cast<uint32_t>(2 * kept + 1)};
        ++kept;
    }
    withEnds.resize(kept);
    ids.resize(kept);
    straight.resize(kept);
    chords.resize(kept);
    keys.resize(2 * kept);
    std::vector<char>().swap(status);
    // Stable, so the keys come in one order for any number of workers.
    PointStableSort(keys);
    std::vector<uint32_t> sortedEnds(keys.size());
    // The points the ends are clustered by: one per run of equal keys when
    // that finds the same nodes (pointOfKey then names each key's point),
    // else one per key.
    std::vector<GridPoint> points;
    std::vector<uint32_t> pointOfKey;
    if (!PointPerRun(keys, sortedEnds, points, pointOfKey))
    {
        points.resize(keys.size());
        ParallelChunks(keys.size(), kScatterChunk,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t i = begin; i < end; ++i)
                           {
                               points[i].m_Point = keys[i].m_Point;
                               sortedEnds[i] = keys[i].m_End;
                           }
                       });
    }
    std::vector<EndKey>().swap(keys);
    std::vector<int> nodeOfPoint(points.size(), -1);
    bool oneEntryAtEitherEnd = false;

    try
    {
        try
        {
            ClusterEnds(points, nodeOfPoint);
        }
        catch (int code)
        {
            if (code == kCancelCode)
                throw;
        }
        std::vector<GridPoint>().swap(points);
        if (!pointOfKey.empty())
        {
            // Each key takes the node of its run's point.
            std::vector<int> nodeOfKey(pointOfKey.size());
            ParallelChunks(pointOfKey.size(), kScatterChunk,
                           [&](size_t begin, size_t end, size_t)
                           {
                               for (size_t i = begin; i < end; ++i)
                                   nodeOfKey[i] = nodeOfPoint[pointOfKey[i]];
                           });
            std::vector<uint32_t>().swap(pointOfKey);
            nodeOfPoint.swap(nodeOfKey);
        }
        try
        {
            oneEntryAtEitherEnd =
                NodeMapFill::Fill(withEnds, ids, sortedEnds, nodeOfPoint, chords, straight, nodes);
        }
        catch (int code)
        {
            if (code == kCancelCode)
                throw;
        }
    }
    catch (int)
    {
        ClearNodeMap(nodes);
        throw;
    }

    // No entry names its own node: an element whose ends fell into one node
    // made no entry at all, so there is no self reference to drop.
    if (oneEntryAtEitherEnd && !nodes.State().m_Logging)
        NodeMapFill::Prune(nodes);
    else
        PruneDanglingNodes(nodes);
    return nodes;
}

int DropSelfReferences(NodeMap& nodes)
{
    try
    {
        for (NodeMap::iterator node = nodes.begin(); node != nodes.end(); ++node)
        {
            NodeEdgeSet& entries = node->second;
            for (NodeEdgeSet::iterator e = entries.begin(); e != entries.end();)
            {
                if (e->m_NeighbourId == node->first)
                    e = entries.erase(e);
                else
                    ++e;
            }
            CancelPoll();
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            ClearNodeMap(nodes);
            throw;
        }
    }
    return kResultOk;
}

int ClearNodeMap(NodeMap& nodes)
{
    for (NodeMap::iterator node = nodes.begin(); node != nodes.end();)
    {
        node->second.clear();
        node = nodes.erase(node);
    }
    return kResultOk;
}

void DestroyNodeMap(NodeMap& nodes)
{
    ClearNodeMap(nodes);
    NodeMap().swap(nodes);
}
