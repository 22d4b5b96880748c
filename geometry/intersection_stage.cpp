// The intersection stage and its search: point elements against curves, pairs
// of curves from the segment trees, then third curves passing near merged
// crossings; finally every element is split at the parameters collected.
#include "geometry/intersection_stage.h"

#include "geometry/clamped_cell.h"
#include "geometry/element_passes.h"
#include "geometry/fuzz_data.h"
#include "geometry/parallel.h"
#include "geometry/prefetch.h"
#include "geometry/unmade_storage.h"
#include "services/cancel_poll.h"
#include "services/result_codes.h"

#include <boost/geometry/index/detail/rtree/utilities/view.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <new>
#include <tuple>
#include <utility>

namespace
{

// The segment of a line element, or null.
const AcGeLineSeg2d* SegmentOf(const CQndElement& element)
{
    if (element.m_Type != kLine || element.m_Curve == nullptr ||
        element.m_Curve->type() != AcGe::kLineSeg2d)
        return nullptr;
    return static_cast<const AcGeLineSeg2d*>(element.m_Curve);
}

// The rank of an element the pair phase never takes.
const uint32_t kNotTaken = UINT32_MAX;

// What the phases read of one element, fetched once before they start: the
// elements do not change shape until the split, and the split parameters the
// phases find are handed to the elements between phases, so while a phase runs
// (on any number of threads) nothing here changes but the end cache.
struct ElementInfo
{
    ElementList::iterator m_Position;
    CQndElement* m_Element = nullptr;
    int32_t m_Id = 0;
    // The element's place in the info vector.
    uint32_t m_Index = 0;
    // Open elements cut others with their ends.
    bool m_Open = false;
    // When the pair phase takes the element (1 for the first one taken): it
    // then leaves the search for the elements taken after it.
    uint32_t m_Rank = kNotTaken;
    // Values the element has in the segment trees.
    uint32_t m_ValueCount = 0;
    // The stack of exact copies the element belongs to, or kNoStack (see
    // FindStacks).
    int32_t m_Stack = -1;
    int m_EndCount = 0;
    AcGePoint2d m_Ends[2];
    // The segment of an unlinked line element, which the phases meet and
    // measure directly instead of through the curve's table; else null.
    const AcGeLineSeg2d* m_Line = nullptr;
    // What a closest-point search from each end point gives this element,
    // once known: where elements meet end to end, many pairs ask it. The
    // thread that wins m_State from kEndUnknown to kEndFinding writes the
    // answer and then publishes kEndKnown; a thread that finds the search
    // under way searches on its own.
    struct EndParam
    {
        std::atomic<int> m_State{0};
        bool m_Found = false;
        double m_Param = 0.0;
    } m_AtEnd[2];
    // The element's box grown by m_MainFuzz and a little more, so that
    // rounding in the closest-point search never turns a hit into a miss:
    // no point outside it comes strictly within m_MainFuzz of the element.
    AcGePoint2d m_ReachMin;
    AcGePoint2d m_ReachMax;
};

void PrefetchInfo(const ElementInfo& info)
{
    PrefetchBytes(&info, sizeof(ElementInfo));
}

// The fields of an element the phases read first, with a line's own segment.
void PrefetchElement(const CQndElement& element)
{
    PrefetchBytes(&element, 192);
}

// The infos are made in place on the workers, which then also take the first
// touch of their pages.
typedef std::vector<ElementInfo, UnmadeItemsAllocator<ElementInfo>> ElementInfoVector;

const int kEndUnknown = 0;
const int kEndFinding = 1;
const int kEndKnown = 2;

// What a phase finds on one chunk of its items, in the order a single thread
// finds it: split parameters by info index, and crossings (a point and the
// indexes of its two elements). The chunks' finds are handed on in chunk
// order, so the elements get their parameters, and the crossings their
// places, as a single thread gives them.
struct PhaseFinds
{
    struct Param
    {
        uint32_t m_Index;
        double m_Param;
    };
    struct Crossing
    {
        AcGePoint2d m_Point;
        uint32_t m_First;
        uint32_t m_Second;
    };
    std::vector<Param> m_Params;
    std::vector<Crossing> m_Crossings;

    void AddParam(const ElementInfo& info, double param)
    {
        m_Params.push_back(Param{info.m_Index, param});
    }
};

const int32_t kNoStack = -1;

// A query hit reduced to what the search walks: the element's id and index.
typedef std::pair<int32_t, uint32_t> Candidate;
typedef std::vector<Candidate> CandidateVector;

// The hits of one query, each element index once. A long segment is cut into
// many pieces in the reference tree, and copies of one segment drawn on top of
// each other all hit together, so an index already seen by this query is
// passed over at once instead of being sorted out afterwards.
struct Candidates
{
    CandidateVector m_Hits;
    // Per element index, the query that saw it last.
    std::vector<uint32_t> m_SeenBy;
    uint32_t m_Query = 0;

    void Start(size_t elements)
    {
        m_Hits.clear();
        if (m_SeenBy.size() != elements || ++m_Query == 0)
        {
            m_SeenBy.assign(elements, 0);
            m_Query = 1;
        }
    }
};

// A value of the reference tree: a segment (or a piece of one), its box,
// which the tree indexes so that its nodes and leaves compare boxes only, and
// the indexes of the elements that have this very segment (m_Count of them
// from m_First in the tree's index list; copies drawn on top of each other
// share one value). A hit on the box is confirmed on the segment.
struct ReferenceValue
{
    BoostBox m_Box;
    BoostSegment m_Segment;
    uint32_t m_First;
    uint32_t m_Count;
    // The stack all of the value's elements belong to, or kNoStack.
    int32_t m_Stack;
    // The id of its element, when it has one only.
    int32_t m_Id;
};

// Reference values in a row, left uninitialized when resized.
typedef std::vector<ReferenceValue, UninitializedAllocator<ReferenceValue>> ReferenceValues;

struct ReferenceValueBox
{
    typedef const BoostBox& result_type;
    result_type operator()(const ReferenceValue& value) const { return value.m_Box; }
};

struct ReferenceValueEqual
{
    typedef bool result_type;
    bool operator()(const ReferenceValue& a, const ReferenceValue& b) const
    {
        return a.m_First == b.m_First && bg::equals(a.m_Box, b.m_Box);
    }
};

typedef bgi::rtree<ReferenceValue, bgi::quadratic<8, 2>, ReferenceValueBox, ReferenceValueEqual>
    ReferenceTreeIndex;

// The reference tree packed into flat arrays: the values sorted so that
// neighbours lie close together (sort-tile-recursive packing), and above them
// levels of nodes, each holding the box of a contiguous run of the level
// below. A query visits a node when its box meets the query box and reports
// every value whose box meets it; since a node's box is the exact union of
// its children's, that is the very set of values a walk over all values
// would report, whatever the packing, also for a query box that is NaN (it
// meets every box). Values with a NaN coordinate would break that (their
// boxes do not union), so a tree that has any is kept in a boost R-tree.
struct PackedNode
{
    double m_MinX;
    double m_MinY;
    double m_MaxX;
    double m_MaxY;
    // The children: values on the lowest level, else nodes of the level below.
    uint32_t m_First;
    uint32_t m_Count;
};

// Whether two boxes, given by their corners, meet (touching counts): the
// test of bg::intersects for boxes, which a NaN on either side passes.
inline bool BoxesMeet(double minX, double minY, double maxX, double maxY, const BoostBox& box)
{
    return !(maxX < box.min_corner().get<0>() || minX > box.max_corner().get<0>() ||
             maxY < box.min_corner().get<1>() || minY > box.max_corner().get<1>());
}

const size_t kPackedFanout = 16;

// The values in a uniform grid of cells, used instead of node levels when
// every value's box is finite and spans few cells: a small query box looks at
// the few values of its cells instead of walking down the levels. A value is
// listed in every cell its box spans, in ascending value index, and reported
// by a query only in the first cell (lowest column, then row) that both boxes
// span, so once. A query box that is not finite has every value tested.
// Either way a query reports exactly the values whose boxes meet its box.
struct ValueGrid
{
    struct Axis
    {
        double m_Low = 0.0;
        double m_Scale = 0.0;
        size_t m_Cells = 1;

        size_t Cell(double v) const { return ClampedCell((v - m_Low) * m_Scale, m_Cells); }
    };

    // A listed value: its index, with kFirstColumn or kFirstRow set when the
    // cell is the first column or row the value's box spans.
    static const uint32_t kFirstColumn = 0x80000000u;
    static const uint32_t kFirstRow = 0x40000000u;
    static const uint32_t kIndexMask = 0x3FFFFFFFu;
    // Beyond this many cells of one value the grid is not used.
    static const size_t kMostCellsOfValue = 64;

    Axis m_X;
    Axis m_Y;
    // The entries of cell c are m_Entries[m_First[c]] up to m_First[c + 1].
    std::vector<uint32_t> m_First;
    std::vector<uint32_t> m_Entries;
    bool m_On = false;
};

struct ReferenceTree
{
    // The packed values, their boxes in a row of their own for the leaves'
    // scans, and the node levels, the root level last.
    ReferenceValues m_Values;
    std::vector<PackedNode, UninitializedAllocator<PackedNode>> m_Boxes;
    std::vector<std::vector<PackedNode>> m_Levels;
    ValueGrid m_Grid;
    // Used instead when a value has a NaN coordinate.
    ReferenceTreeIndex m_Tree;
    bool m_Boxed = false;
    std::vector<uint32_t> m_Indexes;

    void Swap(ReferenceTree& other)
    {
        m_Values.swap(other.m_Values);
        m_Boxes.swap(other.m_Boxes);
        m_Levels.swap(other.m_Levels);
        std::swap(m_Grid, other.m_Grid);
        m_Tree.swap(other.m_Tree);
        std::swap(m_Boxed, other.m_Boxed);
        m_Indexes.swap(other.m_Indexes);
    }

    // Calls visit(value) for every value whose box meets box.
    template <class Visit> void Query(const BoostBox& box, Visit visit) const
    {
        if (m_Boxed)
        {
            m_Tree.query(bgi::intersects(box), boost::make_function_output_iterator(visit));
            return;
        }
        if (m_Grid.m_On)
        {
            if (!QueryGrid(box, visit))
                for (size_t v = 0; v < m_Boxes.size(); ++v)
                {
                    const PackedNode& own = m_Boxes[v];
                    if (BoxesMeet(own.m_MinX, own.m_MinY, own.m_MaxX, own.m_MaxY, box))
                        visit(m_Values[v]);
                }
            return;
        }
        if (m_Levels.empty())
            return;
        // (level, node) pairs still to visit.
        std::pair<size_t, uint32_t> stack[64 * kPackedFanout];
        size_t depth = 0;
        const std::vector<PackedNode>& top = m_Levels.back();
        for (uint32_t i = 0; i < top.size(); ++i)
            VisitNode(m_Levels.size() - 1, i, box, visit, stack, depth);
    }

private:
    // The grid's answer; false, having visited nothing, for a box that is
    // not finite.
    template <class Visit> bool QueryGrid(const BoostBox& box, Visit& visit) const
    {
        const double x0 = box.min_corner().get<0>(), y0 = box.min_corner().get<1>();
        const double x1 = box.max_corner().get<0>(), y1 = box.max_corner().get<1>();
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
            return false;
        if (x0 <= x1 && y0 <= y1)
        {
            const ValueGrid& grid = m_Grid;
            const size_t cx0 = grid.m_X.Cell(x0), cx1 = grid.m_X.Cell(x1);
            const size_t cy0 = grid.m_Y.Cell(y0), cy1 = grid.m_Y.Cell(y1);
            for (size_t cy = cy0; cy <= cy1; ++cy)
            {
                const uint32_t rowFlag = cy == cy0 ? 0u : ValueGrid::kFirstRow;
                for (size_t cx = cx0; cx <= cx1; ++cx)
                {
                    // Past the first column and row of the query, only the
                    // values that start in this cell's column and row.
                    const uint32_t need = rowFlag | (cx == cx0 ? 0u : ValueGrid::kFirstColumn);
                    const size_t cell = cy * grid.m_X.m_Cells + cx;
                    for (uint32_t k = grid.m_First[cell]; k < grid.m_First[cell + 1]; ++k)
                    {
                        const uint32_t entry = grid.m_Entries[k];
                        if ((entry & need) != need)
                            continue;
                        const uint32_t v = entry & ValueGrid::kIndexMask;
                        const PackedNode& own = m_Boxes[v];
                        if (BoxesMeet(own.m_MinX, own.m_MinY, own.m_MaxX, own.m_MaxY, box))
                            visit(m_Values[v]);
                    }
                }
            }
        }
        return true;
    }

    template <class Visit>
    void VisitNode(size_t level, uint32_t index, const BoostBox& box, Visit& visit,
                   std::pair<size_t, uint32_t>* stack, size_t& depth) const
    {
        stack[depth++] = std::make_pair(level, index);
        while (depth > 0)
        {
            const std::pair<size_t, uint32_t> at = stack[--depth];
            const PackedNode& node = m_Levels[at.first][at.second];
            if (!BoxesMeet(node.m_MinX, node.m_MinY, node.m_MaxX, node.m_MaxY, box))
                continue;
            if (at.first == 0)
            {
                for (uint32_t v = node.m_First; v < node.m_First + node.m_Count; ++v)
                {
                    const PackedNode& own = m_Boxes[v];
                    if (BoxesMeet(own.m_MinX, own.m_MinY, own.m_MaxX, own.m_MaxY, box))
                        visit(m_Values[v]);
                }
            }
            else
                for (uint32_t c = node.m_First + node.m_Count; c-- > node.m_First;)
                    stack[depth++] = std::make_pair(at.first - 1, c);
        }
    }
};

// The packing order of items by the centres of their boxes: sorted by x,
// cut into vertical slices, each slice sorted by y; every kPackedFanout
// consecutive items of the order then make one node.
//
// The keys are unique (each item's place goes with its centre), so any sort
// leaves the one order; the sorts run on the engine's workers.
template <class CentreOf> std::vector<uint32_t> PackingOrder(size_t count, CentreOf centreOf)
{
    typedef std::pair<double, uint32_t> Keyed;
    std::vector<Keyed> keyed(count);
    ParallelChunks(count, 4096,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t i = begin; i < end; ++i)
                           keyed[i] = std::make_pair(centreOf(static_cast<uint32_t>(i)).first,
                                                     static_cast<uint32_t>(i));
                   });
    ParallelStableSort(keyed, std::less<Keyed>());
    const size_t nodes = (count + kPackedFanout - 1) / kPackedFanout;
    const size_t slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
    const size_t perSlice = (slices > 0 ? (nodes + slices - 1) / slices : 1) * kPackedFanout;
    ParallelChunks((count + perSlice - 1) / perSlice, std::max<size_t>(1, 4096 / perSlice),
                   [&](size_t first, size_t last, size_t)
                   {
                       for (size_t slice = first; slice < last; ++slice)
                       {
                           const size_t begin = slice * perSlice;
                           const size_t end = std::min(count, begin + perSlice);
                           for (size_t k = begin; k < end; ++k)
                               keyed[k].first = centreOf(keyed[k].second).second;
                           std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(begin),
                                     keyed.begin() + static_cast<std::ptrdiff_t>(end));
                       }
                   });
    std::vector<uint32_t> order(count);
    for (size_t k = 0; k < count; ++k)
        order[k] = keyed[k].second;
    return order;
}

// A centre that sorts: a box with an infinite side has none, and is put
// at 0 (where it goes only changes how well the tree packs).
double SortableCentre(double low, double high)
{
    const double centre = 0.5 * low + 0.5 * high;
    return std::isnan(centre) ? 0.0 : centre;
}

PackedNode NodeOver(const PackedNode* children, uint32_t first, uint32_t count)
{
    PackedNode node = children[first];
    for (uint32_t c = first + 1; c < first + count; ++c)
    {
        const PackedNode& child = children[c];
        if (child.m_MinX < node.m_MinX)
            node.m_MinX = child.m_MinX;
        if (child.m_MinY < node.m_MinY)
            node.m_MinY = child.m_MinY;
        if (child.m_MaxX > node.m_MaxX)
            node.m_MaxX = child.m_MaxX;
        if (child.m_MaxY > node.m_MaxY)
            node.m_MaxY = child.m_MaxY;
    }
    node.m_First = first;
    node.m_Count = count;
    return node;
}

PackedNode BoxNode(const BoostBox& box)
{
    return PackedNode{box.min_corner().get<0>(),
                      box.min_corner().get<1>(),
                      box.max_corner().get<0>(),
                      box.max_corner().get<1>(),
                      0,
                      1};
}

// Packs values (none with a NaN coordinate) into tree.
void PackValues(ReferenceValues& values, ReferenceTree& tree)
{
    tree.m_Levels.clear();
    tree.m_Values.clear();
    tree.m_Boxes.clear();
    if (values.empty())
        return;
    const std::vector<uint32_t> order =
        PackingOrder(values.size(),
                     [&values](uint32_t i)
                     {
                         const BoostBox& box = values[i].m_Box;
                         return std::make_pair(
                             SortableCentre(box.min_corner().get<0>(), box.max_corner().get<0>()),
                             SortableCentre(box.min_corner().get<1>(), box.max_corner().get<1>()));
                     });
    tree.m_Values.reserve(values.size());
    for (uint32_t i : order)
        tree.m_Values.push_back(values[i]);
    ReferenceValues().swap(values);
    // The leaves: runs of values.
    std::vector<PackedNode> level;
    {
        auto& boxes = tree.m_Boxes;
        boxes.clear();
        boxes.reserve(tree.m_Values.size());
        for (const ReferenceValue& value : tree.m_Values)
            boxes.push_back(BoxNode(value.m_Box));
        for (size_t first = 0; first < boxes.size(); first += kPackedFanout)
            level.push_back(
                NodeOver(boxes.data(), static_cast<uint32_t>(first),
                         static_cast<uint32_t>(std::min(kPackedFanout, boxes.size() - first))));
    }
    for (;;)
    {
        if (level.size() <= kPackedFanout)
        {
            tree.m_Levels.push_back(std::move(level));
            break;
        }
        // The level reordered by packing, then its parents over runs of it.
        const std::vector<uint32_t> nodeOrder = PackingOrder(
            level.size(),
            [&level](uint32_t i)
            {
                return std::make_pair(SortableCentre(level[i].m_MinX, level[i].m_MaxX),
                                      SortableCentre(level[i].m_MinY, level[i].m_MaxY));
            });
        std::vector<PackedNode> packed;
        packed.reserve(level.size());
        for (uint32_t i : nodeOrder)
            packed.push_back(level[i]);
        std::vector<PackedNode> parents;
        parents.reserve((packed.size() + kPackedFanout - 1) / kPackedFanout);
        for (size_t first = 0; first < packed.size(); first += kPackedFanout)
            parents.push_back(
                NodeOver(packed.data(), static_cast<uint32_t>(first),
                         static_cast<uint32_t>(std::min(kPackedFanout, packed.size() - first))));
        tree.m_Levels.push_back(std::move(packed));
        level.swap(parents);
    }
}

// The grid's cells per value at most, and the side of a cell against the
// mean longer side of the values' boxes.
const double kCellsPerValue = 1.0;
const double kCellSideFactor = 0.5;
// A grid is kept only when a value's cell holds, on the mean over all the
// values listed, at most this many values: drawings crowded into a few
// cells of a large extent are left to the packed tree.
const double kMostMeanCellLoad = 64.0;
// Cells are ordered in blocks of this many columns and rows.
const size_t kCellBlock = 8;

bool IsFiniteBox(const PackedNode& b)
{
    return std::isfinite(b.m_MinX) && std::isfinite(b.m_MinY) && std::isfinite(b.m_MaxX) &&
           std::isfinite(b.m_MaxY);
}

// Puts values (none with a NaN coordinate) into tree as a grid (see
// ValueGrid), ordered by the cells of their boxes' centres, block by block;
// false, leaving values and tree alone, when a grid does not suit them.
bool GridValues(ReferenceValues& values, ReferenceTree& tree)
{
    const size_t count = values.size();
    if (count == 0 || count > ValueGrid::kIndexMask)
        return false;
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    double sides = 0.0;
    for (const ReferenceValue& value : values)
    {
        const PackedNode b = BoxNode(value.m_Box);
        if (!IsFiniteBox(b))
            return false;
        minX = std::min(minX, b.m_MinX);
        minY = std::min(minY, b.m_MinY);
        maxX = std::max(maxX, b.m_MaxX);
        maxY = std::max(maxY, b.m_MaxY);
        sides += std::max(b.m_MaxX - b.m_MinX, b.m_MaxY - b.m_MinY);
    }
    const double width = maxX - minX, height = maxY - minY;
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(sides))
        return false;
    ValueGrid grid;
    const double most = std::max(1.0, kCellsPerValue * static_cast<double>(count));
    // The side: from the boxes' sizes, but no more cells than most.
    double side = kCellSideFactor * sides / static_cast<double>(count);
    if (width > 0.0 && height > 0.0)
        side = std::max(side, std::sqrt(width * height / most));
    else
        side = std::max(side, std::max(width, height) / most);
    auto axis = [side, most](double low, double extent)
    {
        ValueGrid::Axis a;
        a.m_Low = low;
        if (extent > 0.0 && side > 0.0)
        {
            const double cells = std::min(most, std::ceil(extent / side));
            a.m_Cells = cells >= 1.0 ? static_cast<size_t>(cells) : 1;
            a.m_Scale = static_cast<double>(a.m_Cells) / extent;
        }
        return a;
    };
    grid.m_X = axis(minX, width);
    grid.m_Y = axis(minY, height);
    if (!std::isfinite(grid.m_X.m_Scale) || !std::isfinite(grid.m_Y.m_Scale))
        return false;
    const size_t columns = grid.m_X.m_Cells;
    const size_t cells = columns * grid.m_Y.m_Cells;
    grid.m_First.assign(cells + 1, 0);
    for (const ReferenceValue& value : values)
    {
        const PackedNode b = BoxNode(value.m_Box);
        const size_t cx0 = grid.m_X.Cell(b.m_MinX), cx1 = grid.m_X.Cell(b.m_MaxX);
        const size_t cy0 = grid.m_Y.Cell(b.m_MinY), cy1 = grid.m_Y.Cell(b.m_MaxY);
        if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > ValueGrid::kMostCellsOfValue)
            return false;
        for (size_t cy = cy0; cy <= cy1; ++cy)
            for (size_t cx = cx0; cx <= cx1; ++cx)
                ++grid.m_First[cy * columns + cx + 1];
    }
    double load = 0.0, listed = 0.0;
    for (size_t c = 1; c <= cells; ++c)
    {
        const double held = static_cast<double>(grid.m_First[c]);
        load += held * held;
        listed += held;
    }
    if (load > kMostMeanCellLoad * listed)
        return false;
    // The values in the order of the blocks, cells and places of their
    // centres: block after block, each block's cells row by row (the blocks
    // of the last row of blocks may have fewer rows, those of the last
    // column fewer columns).
    // The cell keys are worked out on the workers, the places they give
    // counted in value order on one thread, and the values moved to their
    // places on the workers again.
    std::vector<uint32_t> placeOf(count);
    ParallelChunks(count, 4096,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t v = begin; v < end; ++v)
                       {
                           const PackedNode b = BoxNode(values[v].m_Box);
                           const size_t cx = grid.m_X.Cell(0.5 * b.m_MinX + 0.5 * b.m_MaxX);
                           const size_t cy = grid.m_Y.Cell(0.5 * b.m_MinY + 0.5 * b.m_MaxY);
                           const size_t rows = std::min(
                               kCellBlock, grid.m_Y.m_Cells - cy / kCellBlock * kCellBlock);
                           const size_t width =
                               std::min(kCellBlock, columns - cx / kCellBlock * kCellBlock);
                           const size_t key = cy / kCellBlock * kCellBlock * columns +
                                              cx / kCellBlock * kCellBlock * rows +
                                              cy % kCellBlock * width + cx % kCellBlock;
                           placeOf[v] = static_cast<uint32_t>(key);
                       }
                   });
    std::vector<uint32_t> before(cells + 1, 0);
    for (size_t v = 0; v < count; ++v)
        ++before[placeOf[v] + 1];
    for (size_t c = 1; c <= cells; ++c)
        before[c] += before[c - 1];
    for (size_t v = 0; v < count; ++v)
        placeOf[v] = before[placeOf[v]]++;
    std::vector<uint32_t>().swap(before);
    tree.m_Levels.clear();
    tree.m_Values.resize(count);
    tree.m_Boxes.resize(count);
    ParallelChunks(count, 4096,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t v = begin; v < end; ++v)
                       {
                           tree.m_Values[placeOf[v]] = values[v];
                           tree.m_Boxes[placeOf[v]] = BoxNode(values[v].m_Box);
                       }
                   });
    std::vector<uint32_t>().swap(placeOf);
    ReferenceValues().swap(values);
    // The lists, each in ascending value index.
    for (size_t c = 1; c <= cells; ++c)
        grid.m_First[c] += grid.m_First[c - 1];
    grid.m_Entries.resize(grid.m_First[cells]);
    std::vector<uint32_t> next(grid.m_First.begin(), grid.m_First.end() - 1);
    for (uint32_t v = 0; v < count; ++v)
    {
        const PackedNode& b = tree.m_Boxes[v];
        const size_t cx0 = grid.m_X.Cell(b.m_MinX), cx1 = grid.m_X.Cell(b.m_MaxX);
        const size_t cy0 = grid.m_Y.Cell(b.m_MinY), cy1 = grid.m_Y.Cell(b.m_MaxY);
        for (size_t cy = cy0; cy <= cy1; ++cy)
            for (size_t cx = cx0; cx <= cx1; ++cx)
                grid.m_Entries[next[cy * columns + cx]++] =
                    v | (cx == cx0 ? ValueGrid::kFirstColumn : 0u) |
                    (cy == cy0 ? ValueGrid::kFirstRow : 0u);
    }
    grid.m_On = true;
    tree.m_Grid = std::move(grid);
    return true;
}

BoostBox GrownBox(const AcGePoint2d& low, const AcGePoint2d& high, double margin)
{
    return BoostBox(BoostPoint(low.x - margin, low.y - margin),
                    BoostPoint(high.x + margin, high.y + margin));
}

void SetReach(const CQndElement& element, ElementInfo& info)
{
    const double fuzz = CFuzzData::m_MainFuzz;
    const double largest =
        std::max(std::max(std::fabs(element.m_BoxMin.x), std::fabs(element.m_BoxMin.y)),
                 std::max(std::fabs(element.m_BoxMax.x), std::fabs(element.m_BoxMax.y)));
    const double margin = fuzz * (1.0 + 1e-6) + 1e-12 * (largest + fuzz) + 1e-300;
    info.m_ReachMin.set(element.m_BoxMin.x - margin, element.m_BoxMin.y - margin);
    info.m_ReachMax.set(element.m_BoxMax.x + margin, element.m_BoxMax.y + margin);
    // A box that is not a box (no geometry, or not finite) rules nothing out.
    if (!(info.m_ReachMin.x <= info.m_ReachMax.x && info.m_ReachMin.y <= info.m_ReachMax.y) ||
        !std::isfinite(margin))
    {
        info.m_ReachMin.set(-DBL_MAX, -DBL_MAX);
        info.m_ReachMax.set(DBL_MAX, DBL_MAX);
    }
}

// Every value of the segment trees, group after group: its segment and the
// index of its element's entry. Nothing made of them depends on their order.
typedef std::vector<std::pair<BoostSegment, uint32_t>> FlatSegments;

FlatSegments FlattenGroups(const SegmentGroups& groups, const ElementEntryDeque& entries)
{
    const std::vector<SegmentValue>& values = groups.m_Values;
    FlatSegments flat(values.size());
    const ElementEntryDeque::const_iterator firstEntry = entries.begin();
    ParallelChunks(values.size(), 4096,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t i = begin; i < end; ++i)
                           flat[i] =
                               std::make_pair(values[i].first,
                                              static_cast<uint32_t>(values[i].second - firstEntry));
                   });
    return flat;
}

ElementInfoVector MakeInfos(const FlatSegments& flat, const ElementEntryDeque& entries)
{
    ElementInfoVector infos(entries.size());
    ParallelChunks(infos.size(), 4096,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t i = begin; i < end; ++i)
                           ::new (static_cast<void*>(&infos[i])) ElementInfo();
                   });
    for (const auto& value : flat)
        ++infos[value.second].m_ValueCount;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        infos[i].m_Index = static_cast<uint32_t>(i);
        infos[i].m_Position = boost::get<0>(entries[i]);
    }
    ParallelChunks(infos.size(), 1024,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t i = begin; i < end; ++i)
                       {
                           // The list's nodes, then the elements, are
                           // fetched a few places ahead.
                           if (i + 8 < end)
                               PrefetchBytes(&*infos[i + 8].m_Position, 8);
                           if (i + 4 < end)
                               PrefetchElement(**infos[i + 4].m_Position);
                           ElementInfo& info = infos[i];
                           info.m_Element = *info.m_Position;
                           const CQndElement& element = *info.m_Element;
                           info.m_Id = element.m_Id;
                           info.m_Open = !element.IsClosed();
                           info.m_Line = element.IsLinked() ? nullptr : SegmentOf(element);
                           if (info.m_Open)
                               element.GetEndPoints(info.m_Ends, info.m_EndCount);
                           SetReach(element, info);
                       }
                   });
    return infos;
}

// The elements with a segment in box, one entry each, in ascending id; with
// skipTaken, only those the pair phase has not taken yet.
bool IsInBox(const BoostPoint& p, const BoostBox& box)
{
    return p.get<0>() >= box.min_corner().get<0>() && p.get<0>() <= box.max_corner().get<0>() &&
           p.get<1>() >= box.min_corner().get<1>() && p.get<1>() <= box.max_corner().get<1>();
}

// Whether a value whose box meets box also has its segment meet it. An
// axis-parallel segment is its own box, and a segment with an end in the box
// meets it; only the rest need the full test.
bool SegmentMeetsBox(const ReferenceValue& value, const BoostBox& box)
{
    const BoostPoint& p = value.m_Segment.first;
    const BoostPoint& q = value.m_Segment.second;
    if (p.get<0>() == q.get<0>() || p.get<1>() == q.get<1>() || IsInBox(p, box) || IsInBox(q, box))
        return true;
    return bg::intersects(value.m_Segment, box);
}

// With skipStack, the elements of that stack are left out (a value made of
// them only is passed over at once).
void CollectCandidates(const ReferenceTree& tree, const BoostBox& box,
                       const ElementInfoVector& infos, Candidates& found,
                       int32_t skipStack = kNoStack)
{
    found.Start(infos.size());
    CandidateVector& candidates = found.m_Hits;
    tree.Query(box,
               [&](const ReferenceValue& value)
               {
                   if (skipStack != kNoStack && value.m_Stack == skipStack)
                       return;
                   if (!SegmentMeetsBox(value, box))
                       return;
                   const uint32_t* index = tree.m_Indexes.data() + value.m_First;
                   if (value.m_Count == 1)
                   {
                       // The value's stack is its element's.
                       uint32_t& seen = found.m_SeenBy[*index];
                       if (seen != found.m_Query)
                       {
                           seen = found.m_Query;
                           candidates.push_back(Candidate(value.m_Id, *index));
                       }
                       return;
                   }
                   for (const uint32_t* end = index + value.m_Count; index != end; ++index)
                   {
                       const ElementInfo& info = infos[*index];
                       uint32_t& seen = found.m_SeenBy[*index];
                       if (seen != found.m_Query &&
                           (skipStack == kNoStack || info.m_Stack != skipStack))
                       {
                           seen = found.m_Query;
                           candidates.push_back(Candidate(info.m_Id, *index));
                       }
                   }
               });
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end(),
                                 [](const Candidate& a, const Candidate& b)
                                 { return a.first == b.first; }),
                     candidates.end());
}

// The split parameter point gives target when target passes strictly within
// m_MainFuzz of it: the parameter the closest-point result carries, or that
// of its point when it carries none.
bool FindNearParam(const ElementInfo& info, const AcGePoint2d& point, double& param)
{
    if (const AcGeLineSeg2d* line = info.m_Line)
    {
        // What GetClosestPoint and GetParamAtPoint of the element give.
        const AcGePoint2d closest = line->closestPointTo(point, g_ElementalTol);
        if (!IsPointNear(closest, point, CFuzzData::m_MainFuzz))
            return false;
        const double t = line->paramOf(closest, g_ElementalTol);
        if (!(closest.distanceTo(line->evalPoint(t)) <= AcGeContext::gTol.equalPoint()))
            return false;
        param = t;
        return true;
    }
    const CQndElement& target = *info.m_Element;
    const ClosestPointResult closest = target.GetClosestPoint(point);
    if (!IsPointNear(closest.first, point, CFuzzData::m_MainFuzz))
        return false;
    if (closest.second.empty())
        return target.GetParamAtPoint(closest.first, param);
    const double* carried = boost::any_cast<double>(&closest.second);
    if (carried == nullptr)
        return false;
    param = *carried;
    return true;
}

// The very same point, sign of zero included.
bool IsSamePoint(const AcGePoint2d& a, const AcGePoint2d& b)
{
    return a.x == b.x && a.y == b.y && std::signbit(a.x) == std::signbit(b.x) &&
           std::signbit(a.y) == std::signbit(b.y);
}

// Splits target where it passes strictly within m_MainFuzz of point.
void SplitNearPoint(ElementInfo& target, const AcGePoint2d& point, PhaseFinds& finds)
{
    if (point.x < target.m_ReachMin.x || point.x > target.m_ReachMax.x ||
        point.y < target.m_ReachMin.y || point.y > target.m_ReachMax.y)
        return;
    double param = 0.0;
    bool found = false;
    int end = 0;
    while (end < target.m_EndCount && !IsSamePoint(point, target.m_Ends[end]))
        ++end;
    if (end < target.m_EndCount)
    {
        ElementInfo::EndParam& known = target.m_AtEnd[end];
        if (known.m_State.load(std::memory_order_acquire) == kEndKnown)
        {
            found = known.m_Found;
            param = known.m_Param;
        }
        else
        {
            found = FindNearParam(target, point, param);
            int expected = kEndUnknown;
            if (known.m_State.compare_exchange_strong(expected, kEndFinding,
                                                      std::memory_order_acquire))
            {
                known.m_Found = found;
                known.m_Param = param;
                known.m_State.store(kEndKnown, std::memory_order_release);
            }
        }
    }
    else
        found = FindNearParam(target, point, param);
    if (found)
        finds.AddParam(target, param);
}

// The ends of an open element cut the other element where they come near it.
void SplitAtEndsOf(const ElementInfo& source, ElementInfo& target, PhaseFinds& finds)
{
    if (!source.m_Open)
        return;
    for (int i = 0; i < source.m_EndCount; ++i)
        SplitNearPoint(target, source.m_Ends[i], finds);
}

// The crossings the pair phase finds: each a point (in a grid record, whose
// payload stays empty) and, beside it, the elements that meet there as
// indexes into the info vector. A crossing starts with its two elements; a
// merge gives the surviving record the elements of the ones it absorbs (kept
// in m_Merged) and leaves those empty.
struct CrossingMembers
{
    uint32_t m_Pair[2];
    // Index into CrossingRecords::m_Merged once merged, else -1.
    int32_t m_Merged;
    bool m_Empty;
};

struct CrossingRecords
{
    std::vector<GridPoint> m_Points;
    std::vector<CrossingMembers> m_Members;
    std::vector<std::vector<uint32_t>> m_Merged;

    // Whether element index is one of the members of record r.
    bool Has(size_t r, uint32_t index) const
    {
        const CrossingMembers& members = m_Members[r];
        if (members.m_Merged < 0)
            return members.m_Pair[0] == index || members.m_Pair[1] == index;
        const std::vector<uint32_t>& merged = m_Merged[static_cast<size_t>(members.m_Merged)];
        return std::binary_search(merged.begin(), merged.end(), index);
    }

    // Appends the members of record r to out and leaves r empty.
    void Take(size_t r, std::vector<uint32_t>& out)
    {
        CrossingMembers& members = m_Members[r];
        if (members.m_Empty)
            return;
        if (members.m_Merged < 0)
            out.insert(out.end(), members.m_Pair, members.m_Pair + 2);
        else
        {
            std::vector<uint32_t>& merged = m_Merged[static_cast<size_t>(members.m_Merged)];
            out.insert(out.end(), merged.begin(), merged.end());
            std::vector<uint32_t>().swap(merged);
        }
        members.m_Empty = true;
        members.m_Merged = -1;
    }

    void Clear()
    {
        m_Points.clear();
        m_Members.clear();
        m_Merged.clear();
    }

    void Swap(CrossingRecords& other)
    {
        m_Points.swap(other.m_Points);
        m_Members.swap(other.m_Members);
        m_Merged.swap(other.m_Merged);
    }
};

// Parameter vectors reused from one pair test to the next.
struct PairScratch
{
    std::vector<double> m_Mine;
    std::vector<double> m_Theirs;
};

// Fewest items a chunk of a phase gets: below this a chunk costs more to
// hand out than its items take.
const size_t kMinChunk = 128;

// Runs body(begin, end, finds) over the items [0, count) in contiguous
// chunks on the engine's workers, each chunk with finds of its own; returns
// the finds in chunk order.
template <class Body> std::vector<PhaseFinds> FindInChunks(size_t count, Body body)
{
    // ParallelChunks makes at most four chunks per worker.
    std::vector<PhaseFinds> finds(MaxParallelChunks());
    const size_t chunks = ParallelChunks(count, kMinChunk,
                                         [&](size_t begin, size_t end, size_t chunk)
                                         { body(begin, end, finds.at(chunk)); });
    finds.resize(chunks);
    return finds;
}

// Up to this many parameters of one element, and as many different ones, are
// inserted one by one, which allocates less than sorting a copy of them does.
// Where elements meet end to end, an element gets the parameters of its ends
// over and over.
const size_t kFewParams = 64;
const size_t kFewDifferentParams = 8;

// Adds count parameters to set as inserting them one by one in their order
// does. A NaN does not order against the others, so where there is one (new
// or already in the set) the values go through InsertMany as before.
void AddParams(SplitParamSet& set, const double* values, size_t count)
{
    auto isNan = [](double v) { return std::isnan(v); };
    if (count <= kFewParams && std::none_of(values, values + count, isNan) &&
        std::none_of(set.begin(), set.end(), isNan))
    {
        // A value equal to one before it would be passed over by the set.
        double different[kFewDifferentParams];
        size_t found = 0;
        size_t k = 0;
        for (; k < count; ++k)
        {
            const double value = values[k];
            if (std::find(different, different + found, value) != different + found)
                continue;
            if (found == kFewDifferentParams)
                break;
            different[found++] = value;
        }
        if (k == count)
        {
            for (size_t i = 0; i < found; ++i)
                set.insert(different[i]);
            return;
        }
    }
    set.InsertMany(values, count);
}

// Elements whose parameters HandOn sorts out as one (their places in the
// range fit 16 bits).
const size_t kHandOnRange = 2048;

// Hands the finds of every chunk on in chunk order: the split parameters to
// their elements and, when crossings is given, the crossings to its records.
// Each element gets its parameters in the order found, all at once.
void HandOn(std::vector<PhaseFinds>& finds, ElementInfoVector& infos, CrossingRecords* crossings)
{
    if (crossings != nullptr)
    {
        // Each chunk's crossings go to their places after the records
        // already there, written on the workers.
        std::vector<size_t> place(finds.size() + 1, crossings->m_Points.size());
        for (size_t c = 0; c < finds.size(); ++c)
            place[c + 1] = place[c] + finds[c].m_Crossings.size();
        crossings->m_Points.resize(place.back());
        crossings->m_Members.resize(place.back());
        ParallelChunks(finds.size(), 1,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t c = begin; c < end; ++c)
                           {
                               size_t r = place[c];
                               for (const PhaseFinds::Crossing& crossing : finds[c].m_Crossings)
                               {
                                   crossings->m_Points[r].m_Point = crossing.m_Point;
                                   crossings->m_Members[r] = CrossingMembers{
                                       {crossing.m_First, crossing.m_Second}, -1, false};
                                   ++r;
                               }
                               std::vector<PhaseFinds::Crossing>().swap(finds[c].m_Crossings);
                           }
                       });
    }
    // The parameters go on by ranges of element indexes. Each chunk's are
    // counted by range and moved into their ranges, the chunks' in chunk
    // order, on the workers; then each range is sorted by element, stably
    // (each element's parameters stay in the order found), and handed on.
    const size_t chunks = finds.size();
    const size_t ranges = (infos.size() + kHandOnRange - 1) / kHandOnRange;
    if (chunks == 0 || ranges == 0)
        return;
    // Where the parameters of chunk c in range r go: at[c * ranges + r].
    std::vector<size_t> at(chunks * ranges, 0);
    ParallelChunks(chunks, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t c = begin; c < end; ++c)
                       {
                           size_t* counts = at.data() + c * ranges;
                           for (const PhaseFinds::Param& found : finds[c].m_Params)
                               ++counts[found.m_Index / kHandOnRange];
                       }
                   });
    std::vector<size_t> rangeFirst(ranges + 1, 0);
    size_t total = 0;
    for (size_t r = 0; r < ranges; ++r)
    {
        rangeFirst[r] = total;
        for (size_t c = 0; c < chunks; ++c)
        {
            const size_t count = at[c * ranges + r];
            at[c * ranges + r] = total;
            total += count;
        }
    }
    rangeFirst[ranges] = total;
    if (total == 0)
        return;
    // Each parameter in its range, beside its element's place in the range.
    std::vector<double, UninitializedAllocator<double>> rangeParams(total);
    std::vector<uint16_t, UninitializedAllocator<uint16_t>> rangeSlots(total);
    ParallelChunks(chunks, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t c = begin; c < end; ++c)
                       {
                           size_t* places = at.data() + c * ranges;
                           for (const PhaseFinds::Param& found : finds[c].m_Params)
                           {
                               const size_t place = places[found.m_Index / kHandOnRange]++;
                               rangeParams[place] = found.m_Param;
                               rangeSlots[place] =
                                   static_cast<uint16_t>(found.m_Index % kHandOnRange);
                           }
                           std::vector<PhaseFinds::Param>().swap(finds[c].m_Params);
                       }
                   });
    ParallelChunks(ranges, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       // The parameters of the range's elements, element by element.
                       std::vector<uint32_t> first(kHandOnRange + 1);
                       std::vector<uint32_t> next(kHandOnRange);
                       std::vector<double> params;
                       for (size_t r = begin; r < end; ++r)
                       {
                           const size_t from = rangeFirst[r];
                           const size_t to = rangeFirst[r + 1];
                           if (from == to)
                               continue;
                           const size_t low = r * kHandOnRange;
                           const size_t count = std::min(infos.size() - low, kHandOnRange);
                           std::fill(first.begin(), first.end(), 0);
                           for (size_t k = from; k < to; ++k)
                               ++first[rangeSlots[k] + 1];
                           for (size_t i = 1; i <= count; ++i)
                               first[i] += first[i - 1];
                           std::copy(first.begin(),
                                     first.begin() + static_cast<std::ptrdiff_t>(count),
                                     next.begin());
                           params.resize(to - from);
                           for (size_t k = from; k < to; ++k)
                               params[next[rangeSlots[k]]++] = rangeParams[k];
                           for (size_t i = 0; i < count; ++i)
                               if (first[i + 1] > first[i])
                                   AddParams(infos[low + i].m_Element->m_SplitParams,
                                             params.data() + first[i], first[i + 1] - first[i]);
                       }
                   });
}

// What two segments give when they are met directly.
enum SegmentMeeting
{
    kSegmentsApart,
    kSegmentsMeet,
    // A segment of no length: the host's curve-curve intersection decides.
    kSegmentsAskHost
};

inline bool IsFinitePoint(const AcGePoint2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

inline double HeldTo(double t, double low, double high)
{
    return t < low ? low : (t > high ? high : t);
}

// The carrier of a segment as the host's intersection reads it: its point at
// 0 and its step to the point at 1.
inline AcGePoint2d SegmentAt(const AcGeLineSeg2d& line, double t)
{
    return line.AcGeLinearEnt2d::evalPoint(t);
}

// The parameter of the foot of p on the carrier of line, not held.
inline double FootOnCarrier(const AcGeLineSeg2d& line, const AcGePoint2d& p)
{
    const AcGePoint2d a = SegmentAt(line, 0.0);
    const AcGeVector2d u = SegmentAt(line, 1.0) - a;
    const double l2 = u.lengthSqrd();
    return l2 > 0.0 ? (p - a).dotProduct(u) / l2 : 0.0;
}

// Whether an end of from (at low, then at high) lies within tol of the part
// of onto between its parameters ontoLow and ontoHigh; if so, end is set to
// its parameter and foot to that of its nearest point on onto.
bool EndWithin(const AcGeLineSeg2d& from, double low, double high, const AcGeLineSeg2d& onto,
               double ontoLow, double ontoHigh, double tol, double& end, double& foot)
{
    for (double e : {low, high})
    {
        const AcGePoint2d p = SegmentAt(from, e);
        const double on = HeldTo(FootOnCarrier(onto, p), ontoLow, ontoHigh);
        if (p.distanceTo(SegmentAt(onto, on)) <= tol)
        {
            end = e;
            foot = on;
            return true;
        }
    }
    return false;
}

// Two segments over their own intervals met as the host's curve-curve
// intersection meets them, each step by the same arithmetic, so that its
// one point (at most one for two segments) comes out with the same
// parameters to the last bit; no intersector is built and nothing is
// called through the curves' tables. own and their are set when they meet.
SegmentMeeting MeetSegments(const AcGeLineSeg2d& l1, const AcGeLineSeg2d& l2, double& own,
                            double& their)
{
    const double tol = AcGeContext::gTol.equalPoint();
    const double lo1 = l1.lowerParam(), hi1 = l1.upperParam();
    const double lo2 = l2.lowerParam(), hi2 = l2.upperParam();
    if (!(hi1 >= lo1) || !(hi2 >= lo2))
        return kSegmentsApart;
    const AcGePoint2d a = SegmentAt(l1, 0.0), b = SegmentAt(l2, 0.0);
    const AcGeVector2d u = SegmentAt(l1, 1.0) - a, v = SegmentAt(l2, 1.0) - b;
    const double lu = u.length(), lv = v.length();
    if (!IsFinitePoint(a) || !IsFinitePoint(b) || !std::isfinite(lu) || !std::isfinite(lv))
        return kSegmentsApart;
    if (!(lu > 0.0) || !(lv > 0.0))
        return kSegmentsAskHost;
    const AcGeVector2d eu = u / lu;
    const AcGePoint2d b0 = b + v * lo2;
    if (std::fabs(eu.crossProduct(b0 - a)) <= tol)
    {
        // Collinear within the tolerance when every end lies on the other
        // carrier.
        const AcGePoint2d a0 = a + u * lo1, a1 = a + u * hi1, b1 = b + v * hi2;
        const AcGeVector2d ev = v / lv;
        if (std::fabs(eu.crossProduct(b1 - a)) <= tol &&
            std::fabs(ev.crossProduct(a0 - b)) <= tol && std::fabs(ev.crossProduct(a1 - b)) <= tol)
        {
            const double p0 = (b0 - a).dotProduct(u) / (lu * lu);
            const double p1 = (b1 - a).dotProduct(u) / (lu * lu);
            const double lo = std::max(lo1, std::min(p0, p1));
            const double hi = std::min(hi1, std::max(p0, p1));
            if (hi < lo - tol / lu)
                return kSegmentsApart;
            // A common stretch longer than the tolerance is an overlap,
            // which gives no point.
            if (!((hi - lo) * lu <= tol))
                return kSegmentsApart;
            const double s = HeldTo(0.5 * (lo + hi), lo1, hi1);
            own = s;
            their = HeldTo((a + u * s - b).dotProduct(v) / (lv * lv), lo2, hi2);
            return kSegmentsMeet;
        }
    }
    const double d = u.crossProduct(v);
    if (d == 0.0)
        return kSegmentsApart;
    const AcGeVector2d w = b - a;
    const double s = w.crossProduct(v) / d, t = w.crossProduct(u) / d;
    const double ptol1 = tol / lu, ptol2 = tol / lv;
    if (s < lo1 - ptol1 || s > hi1 + ptol1 || t < lo2 - ptol2 || t > hi2 + ptol2)
    {
        // An end may still lie within the tolerance of the other segment:
        // those of l1 are asked first, at their lower end first.
        return EndWithin(l1, lo1, hi1, l2, lo2, hi2, tol, own, their) ||
                       EndWithin(l2, lo2, hi2, l1, lo1, hi1, tol, their, own)
                   ? kSegmentsMeet
                   : kSegmentsApart;
    }
    own = HeldTo(s, lo1, hi1);
    their = HeldTo(t, lo2, hi2);
    return kSegmentsMeet;
}

// a.IntersectWith(b, mine, theirs); la and lb, when both are given, are the
// segments of a and b, met directly.
bool IntersectPair(const CQndElement& a, const CQndElement& b, const AcGeLineSeg2d* la,
                   const AcGeLineSeg2d* lb, std::vector<double>& mine, std::vector<double>& theirs)
{
    mine.clear();
    theirs.clear();
    if (la != nullptr && lb != nullptr)
    {
        double own = 0.0, their = 0.0;
        switch (MeetSegments(*la, *lb, own, their))
        {
        case kSegmentsApart:
            return false;
        case kSegmentsMeet:
            mine.push_back(own);
            theirs.push_back(their);
            return true;
        case kSegmentsAskHost:
            break;
        }
    }
    return a.IntersectWith(b, mine, theirs);
}

void TestPair(ElementInfo& first, ElementInfo& second, PhaseFinds& finds, PairScratch& scratch)
{
    CQndElement& a = *first.m_Element;
    CQndElement& b = *second.m_Element;
    std::vector<double>& mine = scratch.m_Mine;
    std::vector<double>& theirs = scratch.m_Theirs;
    const bool crossed = IntersectPair(a, b, first.m_Line, second.m_Line, mine, theirs);
    if (crossed)
    {
        if (mine.size() == theirs.size())
        {
            for (size_t k = 0; k < mine.size(); ++k)
            {
                const double pa = mine[k];
                const double pb = theirs[k];
                if (!a.IsParamInside(pa) || !b.IsParamInside(pb))
                    continue;
                finds.AddParam(first, pa);
                finds.AddParam(second, pb);
                finds.m_Crossings.push_back(
                    PhaseFinds::Crossing{a.GetPointAtParam(pa), first.m_Index, second.m_Index});
            }
        }
    }
    else if (a.m_Curve != nullptr && b.m_Curve != nullptr && (!first.m_Open || !second.m_Open))
    {
        // A closed curve that only grazes the other one: both are cut at
        // their mutually closest points.
        AcGePoint2d onB;
        const AcGePoint2d onA = a.m_Curve->closestPointTo(*b.m_Curve, onB, AcGeContext::gTol);
        if (onA.distanceTo(onB) <= CFuzzData::m_MainFuzz)
        {
            double param = 0.0;
            if (a.GetParamAtPoint(onA, param))
                finds.AddParam(first, param);
            if (b.GetParamAtPoint(onB, param))
                finds.AddParam(second, param);
        }
    }
    SplitAtEndsOf(first, second, finds);
    SplitAtEndsOf(second, first, finds);
}

// Exact copies of one line segment drawn on top of each other (a stack) would
// have every copy tested against every other one. Copies share their ends
// (in either direction), interval and tolerance, so a test of two copies
// gives the same for every two copies of the same directions: when no such
// test finds a crossing inside both, all that the tests between copies do is
// split each copy at its own ends. The copies then get that at once and skip
// each other in the pair phase; against every other element each copy is
// still tested on its own.
struct StackKey
{
    uint64_t m_Bits[8];

    bool operator<(const StackKey& other) const
    {
        return std::lexicographical_compare(m_Bits, m_Bits + 8, other.m_Bits, other.m_Bits + 8);
    }
    bool operator==(const StackKey& other) const
    {
        return std::equal(m_Bits, m_Bits + 8, other.m_Bits);
    }
};

// A hash of a stack key: copies have the same; others mostly not.
uint64_t HashOf(const StackKey& key)
{
    uint64_t hash = 0x9E3779B97F4A7C15ULL;
    for (uint64_t bits : key.m_Bits)
    {
        hash ^= bits + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2);
        hash ^= hash >> 31;
        hash *= 0xBF58476D1CE4E5B9ULL;
        hash ^= hash >> 29;
    }
    return hash;
}

uint64_t BitsOf(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The key of a plain open line segment, and whether it runs from the lower
// end (by bits) to the other; false for any other element.
bool MakeStackKey(const ElementInfo& info, StackKey& key, bool& forward)
{
    const CQndElement& element = *info.m_Element;
    if (element.m_Type != kLine || element.m_Curve == nullptr || element.m_Invalid ||
        !info.m_Open || info.m_EndCount != 2 || info.m_ValueCount != 1)
        return false;
    const AcGePoint2d& s = info.m_Ends[0];
    const AcGePoint2d& e = info.m_Ends[1];
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(e.x) || !std::isfinite(e.y))
        return false;
    const uint64_t sx = BitsOf(s.x), sy = BitsOf(s.y), ex = BitsOf(e.x), ey = BitsOf(e.y);
    forward = sx < ex || (sx == ex && sy <= ey);
    const AcGeInterval interval = element.GetInterval();
    key.m_Bits[0] = forward ? sx : ex;
    key.m_Bits[1] = forward ? sy : ey;
    key.m_Bits[2] = forward ? ex : sx;
    key.m_Bits[3] = forward ? ey : sy;
    key.m_Bits[4] = BitsOf(interval.lowerBound());
    key.m_Bits[5] = BitsOf(interval.upperBound());
    key.m_Bits[6] = BitsOf(element.m_ParamTol);
    key.m_Bits[7] = element.IsLinked() ? 1 : 0;
    return true;
}

// Whether a test of a against b finds a crossing inside both.
bool CrossesInside(const CQndElement& a, const CQndElement& b, PairScratch& scratch)
{
    if (!IntersectPair(a, b, SegmentOf(a), SegmentOf(b), scratch.m_Mine, scratch.m_Theirs) ||
        scratch.m_Mine.size() != scratch.m_Theirs.size())
        return false;
    for (size_t k = 0; k < scratch.m_Mine.size(); ++k)
        if (a.IsParamInside(scratch.m_Mine[k]) && b.IsParamInside(scratch.m_Theirs[k]))
            return true;
    return false;
}

// Marks the stacks in infos (m_Stack) and splits each copy at its own ends.
void FindStacks(ElementInfoVector& infos)
{
    struct Keyed
    {
        StackKey m_Key;
        uint32_t m_Index;
        bool m_Forward;
    };
    // Copies are found by a hash of their keys first: the (hash, index)
    // pairs are made and sorted on the workers, and only elements of one
    // hash have their whole keys made again and compared. Which stack gets
    // which number does not matter (stacks are only told apart), nor in
    // which order the stacks split their copies (each copy gets only its
    // own parameters), so the stacks are looked at on the workers; within a
    // stack the copies stay in ascending index.
    typedef std::pair<uint64_t, uint32_t> Hashed;
    std::vector<std::vector<Hashed>> chunkHashes(MaxParallelChunks());
    const size_t chunks = ParallelChunks(
        infos.size(), kMinChunk * 8,
        [&](size_t begin, size_t end, size_t chunk)
        {
            std::vector<Hashed>& mine = chunkHashes.at(chunk);
            Keyed entry;
            for (size_t i = begin; i < end; ++i)
            {
                if (i + 4 < end)
                    PrefetchElement(*infos[i + 4].m_Element);
                if (MakeStackKey(infos[i], entry.m_Key, entry.m_Forward))
                    mine.push_back(Hashed(HashOf(entry.m_Key), static_cast<uint32_t>(i)));
            }
        });
    std::vector<Hashed> hashed;
    AppendChunks(chunkHashes, chunks, hashed);
    ParallelStableSort(hashed, std::less<Hashed>());
    // The runs of one hash with more than one element, each looked at on
    // its own on the workers: a stack takes as its number the place of its
    // first copy in the sorted pairs, which no other stack has.
    std::vector<std::pair<uint32_t, uint32_t>> groups;
    for (size_t h = 0; h < hashed.size();)
    {
        size_t g = h + 1;
        while (g < hashed.size() && hashed[g].first == hashed[h].first)
            ++g;
        if (g - h >= 2)
            groups.push_back(std::make_pair(static_cast<uint32_t>(h), static_cast<uint32_t>(g)));
        h = g;
    }
    std::vector<PhaseFinds> all(MaxParallelChunks());
    const size_t groupChunks = ParallelChunks(
        groups.size(), 16,
        [&](size_t firstGroup, size_t lastGroup, size_t chunk)
        {
            PairScratch scratch;
            PhaseFinds& finds = all.at(chunk);
            std::vector<Keyed> keyed;
            for (size_t group = firstGroup; group < lastGroup; ++group)
            {
                const size_t h = groups[group].first;
                const size_t g = groups[group].second;
                // The copies lie all over memory in hash order: the infos
                // two groups ahead, and the elements of the next group, are
                // fetched while this one is looked at.
                if (group + 2 < lastGroup)
                    for (size_t k = groups[group + 2].first;
                         k < groups[group + 2].second && k < groups[group + 2].first + 4; ++k)
                        PrefetchInfo(infos[hashed[k].second]);
                if (group + 1 < lastGroup)
                    for (size_t k = groups[group + 1].first;
                         k < groups[group + 1].second && k < groups[group + 1].first + 4; ++k)
                        PrefetchElement(*infos[hashed[k].second].m_Element);
                // In ascending index; sorted stably by key, each run of one
                // key is a stack's copies in ascending index.
                keyed.clear();
                for (size_t k = h; k < g; ++k)
                {
                    Keyed entry;
                    MakeStackKey(infos[hashed[k].second], entry.m_Key, entry.m_Forward);
                    entry.m_Index = hashed[k].second;
                    keyed.push_back(entry);
                }
                std::stable_sort(keyed.begin(), keyed.end(),
                                 [](const Keyed& x, const Keyed& y) { return x.m_Key < y.m_Key; });
                for (size_t i = 0; i < keyed.size();)
                {
                    size_t j = i + 1;
                    while (j < keyed.size() && keyed[j].m_Key == keyed[i].m_Key)
                        ++j;
                    if (j - i >= 2)
                    {
                        // Two copies of each direction, where there are.
                        const CQndElement* forward[2] = {nullptr, nullptr};
                        const CQndElement* backward[2] = {nullptr, nullptr};
                        for (size_t k = i; k < j; ++k)
                        {
                            const CQndElement* element = infos[keyed[k].m_Index].m_Element;
                            const CQndElement** side = keyed[k].m_Forward ? forward : backward;
                            if (side[0] == nullptr)
                                side[0] = element;
                            else if (side[1] == nullptr)
                                side[1] = element;
                        }
                        bool crosses = false;
                        if (forward[1] != nullptr)
                            crosses = crosses || CrossesInside(*forward[0], *forward[1], scratch);
                        if (backward[1] != nullptr)
                            crosses = crosses || CrossesInside(*backward[0], *backward[1], scratch);
                        if (forward[0] != nullptr && backward[0] != nullptr)
                            crosses = crosses ||
                                      CrossesInside(*forward[0], *backward[0], scratch) ||
                                      CrossesInside(*backward[0], *forward[0], scratch);
                        if (!crosses)
                        {
                            const int32_t stack = static_cast<int32_t>(h + i);
                            for (size_t k = i; k < j; ++k)
                            {
                                ElementInfo& info = infos[keyed[k].m_Index];
                                info.m_Stack = stack;
                                for (int end = 0; end < info.m_EndCount; ++end)
                                    SplitNearPoint(info, info.m_Ends[end], finds);
                            }
                        }
                    }
                    i = j;
                }
            }
        });
    all.resize(groupChunks);
    HandOn(all, infos, nullptr);
}

void PointPhase(ElementList& points, const ReferenceTree& reference, ElementInfoVector& infos)
{
    const std::vector<const CQndElement*> row(points.begin(), points.end());
    std::vector<PhaseFinds> finds =
        FindInChunks(row.size(),
                     [&](size_t begin, size_t end, PhaseFinds& out)
                     {
                         Candidates candidates;
                         for (size_t i = begin; i < end; ++i)
                         {
                             const CQndElement* point = row[i];
                             const AcGePoint2d at =
                                 point->m_Point != nullptr ? *point->m_Point : AcGePoint2d::kOrigin;
                             CollectCandidates(reference, GrownBox(at, at, CFuzzData::m_MainFuzz),
                                               infos, candidates);
                             for (const Candidate& hit : candidates.m_Hits)
                                 SplitNearPoint(infos[hit.second], at, out);
                             CancelPoll();
                         }
                     });
    HandOn(finds, infos, nullptr);
}

// The first value a walk over a tree meets, as tree.begin() gives it, found
// without the walk's stack of nodes, which allocates as it grows: down the
// first child of each node, or on to the next where a leaf is empty. Null
// for an empty tree.
class FirstValueOf
    : public bgi::detail::rtree::visitor<
          SegmentValue,
          bgi::detail::rtree::utilities::view<SegmentTree>::options_type::parameters_type,
          bgi::detail::rtree::utilities::view<SegmentTree>::box_type,
          bgi::detail::rtree::utilities::view<SegmentTree>::allocators_type,
          bgi::detail::rtree::utilities::view<SegmentTree>::options_type::node_tag, true>::type
{
public:
    typedef bgi::detail::rtree::utilities::view<SegmentTree> View;
    typedef View::options_type Options;
    typedef bgi::detail::rtree::internal_node<SegmentValue, Options::parameters_type,
                                              View::box_type, View::allocators_type,
                                              Options::node_tag>::type InternalNode;
    typedef bgi::detail::rtree::leaf<SegmentValue, Options::parameters_type, View::box_type,
                                     View::allocators_type, Options::node_tag>::type Leaf;

    static const SegmentValue* Of(const SegmentTree& tree)
    {
        FirstValueOf visitor;
        View(tree).apply_visitor(visitor);
        return visitor.m_Found;
    }

    void operator()(const InternalNode& node)
    {
        for (const auto& child : bgi::detail::rtree::elements(node))
        {
            bgi::detail::rtree::apply_visitor(*this, *child.second);
            if (m_Found != nullptr)
                return;
        }
    }

    void operator()(const Leaf& leaf)
    {
        const auto& values = bgi::detail::rtree::elements(leaf);
        if (!values.empty())
            m_Found = &*values.begin();
    }

private:
    const SegmentValue* m_Found = nullptr;
};

// The order in which the pair phase takes the elements, as info indexes, with
// every element's rank set: the groups one after another; within a group the
// first value of what is left of its tree, after each taken element's values
// have left it (a removal may reshape the tree, and with it the order). The
// trees are used up and go as soon as they are.
std::vector<uint32_t> TakeOrder(MainTreeList& trees, const ElementEntryDeque& entries,
                                ElementInfoVector& infos)
{
    std::vector<uint32_t> order;
    order.reserve(infos.size());
    // The ranks, and which elements have one value only, in rows of their
    // own: the trees hand out their values in an order that jumps across the
    // infos, and these rows stay in the cache where the infos do not.
    std::vector<uint32_t> rank(infos.size(), kNotTaken);
    std::vector<char> single(infos.size(), 0);
    for (size_t i = 0; i < infos.size(); ++i)
        single[i] = infos[i].m_ValueCount == 1 ? 1 : 0;
    std::vector<SegmentValue> own;
    const ElementEntryDeque::const_iterator firstEntry = entries.begin();
    while (!trees.empty())
    {
        SegmentTree& left = trees.front();
        while (!left.empty())
        {
            const SegmentValue first = *FirstValueOf::Of(left);
            const size_t index = static_cast<size_t>(first.second - firstEntry);
            if (rank[index] == kNotTaken)
            {
                order.push_back(static_cast<uint32_t>(index));
                rank[index] = static_cast<uint32_t>(order.size());
            }
            own.clear();
            // An element of one value has only the first one to lose; the
            // query would walk every value in its box (all copies of it).
            if (single[index])
                own.push_back(first);
            else
            {
                const CQndElement& a = *infos[index].m_Element;
                const BoostBox reach = GrownBox(a.m_BoxMin, a.m_BoxMax, CFuzzData::m_MainFuzz);
                left.query(bgi::intersects(reach) &&
                               bgi::satisfies([&first](const SegmentValue& v)
                                              { return v.second == first.second; }),
                           std::back_inserter(own));
            }
            // A box that meets not even its own segment (not finite) still
            // lets its first value go.
            if (own.empty())
                own.push_back(first);
            size_t removed = 0;
            for (const SegmentValue& value : own)
                removed += left.remove(value);
            if (removed == 0)
                break;
        }
        trees.pop_front();
        CancelPoll();
    }
    for (size_t i = 0; i < infos.size(); ++i)
        infos[i].m_Rank = rank[i];
    return order;
}

// Every element's candidates of the pair phase, gathered before the order in
// which the phase takes the elements is known: the elements with a segment in
// its grown box, but itself and its stack, in ascending id. Those of info
// index i are m_Indexes[m_First[i]] up to m_Indexes[m_First[i + 1]].
struct PairCandidates
{
    std::vector<uint32_t> m_First;
    std::vector<uint32_t> m_Indexes;

    void Swap(PairCandidates& other)
    {
        m_First.swap(other.m_First);
        m_Indexes.swap(other.m_Indexes);
    }
};

// The element indexes [0, count) in the order of their first values in the
// packed reference tree (elements without a value last): queries made in
// this order walk much the same nodes one after another.
std::vector<uint32_t> SpatialOrder(const ReferenceTree& reference, size_t count)
{
    std::vector<uint32_t> spatial;
    spatial.reserve(count);
    std::vector<char> placed(count, 0);
    for (const ReferenceValue& value : reference.m_Values)
        for (uint32_t k = value.m_First; k < value.m_First + value.m_Count; ++k)
        {
            const uint32_t index = reference.m_Indexes[k];
            if (!placed[index])
            {
                placed[index] = 1;
                spatial.push_back(index);
            }
        }
    for (uint32_t i = 0; i < count; ++i)
        if (!placed[i])
            spatial.push_back(i);
    return spatial;
}

void CollectPairCandidates(const ReferenceTree& reference, const ElementInfoVector& infos,
                           PairCandidates& pairs)
{
    const size_t count = infos.size();
    // The elements are asked for in the order of their first values in the
    // packed tree, so that neighbouring queries walk the same nodes; where
    // each one's candidates are kept comes first in that order.
    const std::vector<uint32_t> spatial = SpatialOrder(reference, count);
    std::vector<uint32_t> chunkOf(count, 0);
    std::vector<uint32_t> offset(count, 0);
    pairs.m_First.assign(count + 1, 0);
    std::vector<std::vector<uint32_t>> found(MaxParallelChunks());
    ParallelChunks(count, kMinChunk,
                   [&](size_t begin, size_t end, size_t chunk)
                   {
                       Candidates candidates;
                       std::vector<uint32_t>& mine = found.at(chunk);
                       for (size_t k = begin; k < end; ++k)
                       {
                           const uint32_t i = spatial[k];
                           if (k + 2 < end)
                               PrefetchInfo(infos[spatial[k + 2]]);
                           if (k + 1 < end)
                               PrefetchBytes(infos[spatial[k + 1]].m_Element, 128);
                           const ElementInfo& info = infos[i];
                           const CQndElement& a = *info.m_Element;
                           const BoostBox reach =
                               GrownBox(a.m_BoxMin, a.m_BoxMax, CFuzzData::m_MainFuzz);
                           CollectCandidates(reference, reach, infos, candidates, info.m_Stack);
                           chunkOf[i] = static_cast<uint32_t>(chunk);
                           offset[i] = static_cast<uint32_t>(mine.size());
                           for (const Candidate& hit : candidates.m_Hits)
                               if (hit.second != i)
                                   mine.push_back(hit.second);
                           pairs.m_First[i + 1] = static_cast<uint32_t>(mine.size() - offset[i]);
                           CancelPoll();
                       }
                   });
    for (size_t i = 1; i < pairs.m_First.size(); ++i)
        pairs.m_First[i] += pairs.m_First[i - 1];
    pairs.m_Indexes.resize(pairs.m_First.back());
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t* from = found[chunkOf[i]].data() + offset[i];
        std::copy(from, from + (pairs.m_First[i + 1] - pairs.m_First[i]),
                  pairs.m_Indexes.begin() + pairs.m_First[i]);
    }
}

// Each element, in the order taken, is tested against its candidates that are
// taken after it (or never), so every unordered pair is tested once, from the
// side of the element taken first. The elements are tested in chunks on the
// engine's workers.
void PairPhase(const std::vector<uint32_t>& order, const PairCandidates& pairs,
               ElementInfoVector& infos, CrossingRecords& crossings)
{
    // The ranks in a row of their own: each element reads those of all its
    // candidates.
    std::vector<uint32_t> ranks(infos.size());
    for (size_t i = 0; i < infos.size(); ++i)
        ranks[i] = infos[i].m_Rank;
    std::vector<PhaseFinds> finds =
        FindInChunks(order.size(),
                     [&](size_t begin, size_t end, PhaseFinds& out)
                     {
                         // Where elements meet end to end every candidate
                         // gives about one parameter: room for as many.
                         size_t candidates = 0;
                         for (size_t k = begin; k < end; ++k)
                             candidates += pairs.m_First[order[k] + 1] - pairs.m_First[order[k]];
                         out.m_Params.reserve(candidates);
                         PairScratch scratch;
                         std::vector<uint32_t> later;
                         for (size_t k = begin; k < end; ++k)
                         {
                             const uint32_t i = order[k];
                             if (k + 1 < end)
                                 PrefetchInfo(infos[order[k + 1]]);
                             ElementInfo& info = infos[i];
                             later.clear();
                             for (uint32_t c = pairs.m_First[i]; c < pairs.m_First[i + 1]; ++c)
                             {
                                 const uint32_t other = pairs.m_Indexes[c];
                                 if (ranks[other] > ranks[i])
                                     later.push_back(other);
                             }
                             // The partners lie all over memory: each one's
                             // info, then its element, is fetched a test or
                             // two before it is tested.
                             const size_t count = later.size();
                             if (count > 0)
                                 PrefetchInfo(infos[later[0]]);
                             if (count > 1)
                                 PrefetchInfo(infos[later[1]]);
                             if (count > 0)
                                 PrefetchElement(*infos[later[0]].m_Element);
                             for (size_t j = 0; j < count; ++j)
                             {
                                 if (j + 2 < count)
                                     PrefetchInfo(infos[later[j + 2]]);
                                 if (j + 1 < count)
                                     PrefetchElement(*infos[later[j + 1]].m_Element);
                                 TestPair(info, infos[later[j]], out, scratch);
                             }
                             CancelPoll();
                         }
                     });
    HandOn(finds, infos, &crossings);
}

// The elements of crossings within m_ElementalFuzz of each other go to the
// first record of each cluster, as MergeNearIntersectionPoints merges them.
void MergeCrossings(CrossingRecords& records)
{
    std::vector<GridPoint>& points = records.m_Points;
    if (points.size() < 2)
        return;
    CQndPointGrid grid(points);
    const AcGePoint2d origin = grid.m_Origin;
    try
    {
        // The grid does not change while the records merge, so the records
        // near each one are looked up for all of them at once, on the
        // workers; only a record with others near it keeps its list (from
        // nearFirst[r] to nearFirst[r + 1] in nearRecords), and one for which
        // the grid finds nothing, not even itself, is marked to be warned of.
        // A record with more than kMostKept near it (many curves through one
        // point) is only marked, and looked up again should it still hold
        // its members when its turn comes: the first of such a crowd takes
        // all the others, and keeping every one's list of all the others
        // would cost time and memory growing with the square of the crowd.
        const size_t kMostKept = 64;
        const size_t count = points.size();
        std::vector<uint32_t> nearFirst(count + 1, 0);
        std::vector<char> lost(count, 0);
        std::vector<char> crowded(count, 0);
        std::vector<std::vector<uint32_t>> found(MaxParallelChunks());
        const size_t chunks = ParallelChunks(
            count, kMinChunk,
            [&](size_t begin, size_t end, size_t chunk)
            {
                std::vector<GridPoint*> near;
                std::vector<uint32_t>& mine = found.at(chunk);
                for (size_t r = begin; r < end; ++r)
                {
                    if (!grid.FindNear(points[r].m_Point, CFuzzData::m_ElementalFuzz, near,
                                       kMostKept))
                        lost[r] = 1;
                    if (near.size() > kMostKept)
                        crowded[r] = 1;
                    else if (near.size() > 1)
                    {
                        for (GridPoint* other : near)
                            mine.push_back(static_cast<uint32_t>(other - points.data()));
                        nearFirst[r + 1] = static_cast<uint32_t>(near.size());
                    }
                    CancelPoll();
                }
            });
        for (size_t r = 0; r < count; ++r)
            nearFirst[r + 1] += nearFirst[r];
        std::vector<uint32_t> nearRecords;
        AppendChunks(found, chunks, nearRecords);
        std::vector<uint32_t> merged;
        std::vector<GridPoint*> crowd;
        for (size_t r = 0; r < count; ++r)
        {
            if (records.m_Members[r].m_Empty)
            {
                CancelPoll();
                continue;
            }
            if (lost[r])
                grid.WarnNothingNear(points[r].m_Point);
            if (crowded[r] || nearFirst[r + 1] > nearFirst[r])
            {
                merged.clear();
                if (crowded[r])
                {
                    grid.FindNear(points[r].m_Point, CFuzzData::m_ElementalFuzz, crowd);
                    for (GridPoint* other : crowd)
                        records.Take(static_cast<size_t>(other - points.data()), merged);
                }
                else
                    for (uint32_t k = nearFirst[r]; k < nearFirst[r + 1]; ++k)
                        records.Take(nearRecords[k], merged);
                std::sort(merged.begin(), merged.end());
                merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
                CrossingMembers& members = records.m_Members[r];
                members.m_Empty = false;
                members.m_Merged = static_cast<int32_t>(records.m_Merged.size());
                records.m_Merged.push_back(merged);
            }
            CancelPoll();
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            records.Clear();
            throw;
        }
    }
    // Back to world coordinates, also after a merge that stopped early.
    const AcGeMatrix2d back = AcGeMatrix2d::alignCoordSys(
        AcGePoint2d::kOrigin, AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, origin,
        AcGeVector2d::kXAxis, AcGeVector2d::kYAxis);
    for (GridPoint& record : points)
        record.m_Point.transformBy(back);
    grid.Clear();
}

void CrossingPhase(CrossingRecords& crossings, const ReferenceTree& reference,
                   ElementInfoVector& infos)
{
    MergeCrossings(crossings);
    // The records are asked for in the spatial order of their first
    // elements; their finds are then handed on in record order.
    const size_t count = crossings.m_Points.size();
    std::vector<uint32_t> order(count);
    {
        const std::vector<uint32_t> spatial = SpatialOrder(reference, infos.size());
        std::vector<uint32_t> rank(infos.size());
        for (uint32_t i = 0; i < spatial.size(); ++i)
            rank[spatial[i]] = i;
        // A counting sort by the rank of each record's first element.
        std::vector<uint32_t> first(infos.size() + 1, 0);
        for (size_t r = 0; r < count; ++r)
            ++first[rank[crossings.m_Members[r].m_Pair[0]] + 1];
        for (size_t i = 1; i < first.size(); ++i)
            first[i] += first[i - 1];
        for (uint32_t r = 0; r < count; ++r)
            order[first[rank[crossings.m_Members[r].m_Pair[0]]]++] = r;
    }
    // How many parameters the record at each place of the order found.
    std::vector<uint32_t> found(count + 1, 0);
    std::vector<PhaseFinds> finds = FindInChunks(
        count,
        [&](size_t begin, size_t end, PhaseFinds& out)
        {
            Candidates candidates;
            for (size_t k = begin; k < end; ++k)
            {
                const uint32_t r = order[k];
                const size_t before = out.m_Params.size();
                if (!crossings.m_Members[r].m_Empty)
                {
                    const AcGePoint2d at = crossings.m_Points[r].m_Point;
                    CollectCandidates(reference, GrownBox(at, at, CFuzzData::m_MainFuzz), infos,
                                      candidates);
                    for (const Candidate& hit : candidates.m_Hits)
                        if (!crossings.Has(r, hit.second))
                            SplitNearPoint(infos[hit.second], at, out);
                }
                found[k + 1] = static_cast<uint32_t>(out.m_Params.size() - before);
                CancelPoll();
            }
        });
    // The chunks' parameters one after another follow the order; they go on
    // by record. Few records find any, and only theirs are sorted by record.
    std::vector<uint32_t> finding;
    for (uint32_t k = 0; k < count; ++k)
        if (found[k + 1] > 0)
            finding.push_back(k);
    std::sort(finding.begin(), finding.end(),
              [&order](uint32_t a, uint32_t b) { return order[a] < order[b]; });
    std::vector<PhaseFinds::Param> spatialParams;
    for (size_t k = 1; k <= count; ++k)
        found[k] += found[k - 1];
    spatialParams.reserve(found.back());
    for (PhaseFinds& chunk : finds)
    {
        spatialParams.insert(spatialParams.end(), chunk.m_Params.begin(), chunk.m_Params.end());
        std::vector<PhaseFinds::Param>().swap(chunk.m_Params);
    }
    finds.resize(1);
    std::vector<PhaseFinds::Param>& byRecord = finds.front().m_Params;
    byRecord.reserve(spatialParams.size());
    for (uint32_t k : finding)
        byRecord.insert(byRecord.end(), spatialParams.begin() + found[k],
                        spatialParams.begin() + found[k + 1]);
    HandOn(finds, infos, nullptr);
}

// Long segments make every node box of a tree cover most of the drawing (a
// grid of long lines is the worst case), and then each small query visits
// most of the tree. The reference tree therefore holds segments cut into
// pieces no longer than a few times the mean spacing of the segments; a
// piece names its element like the whole segment did, and neighbouring
// pieces share their cut point exactly. At most about kCutPieceFactor times
// as many pieces as segments are made.
const double kSpacingFactor = 3.0;
const double kCutPieceFactor = 32.0;

void MakeReferenceTree(const FlatSegments& flat, const ElementInfoVector& infos,
                       ReferenceTree& reference)
{
    ReferenceValues values;
    size_t count = 0;
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    double totalLength = 0.0;
    for (const auto& value : flat)
    {
        const BoostPoint& p = value.first.first;
        const BoostPoint& q = value.first.second;
        minX = std::min(minX, std::min(p.get<0>(), q.get<0>()));
        minY = std::min(minY, std::min(p.get<1>(), q.get<1>()));
        maxX = std::max(maxX, std::max(p.get<0>(), q.get<0>()));
        maxY = std::max(maxY, std::max(p.get<1>(), q.get<1>()));
        totalLength += std::hypot(q.get<0>() - p.get<0>(), q.get<1>() - p.get<1>());
        ++count;
    }
    double limit = 0.0;
    if (count > 1)
    {
        const double area = (maxX - minX) * (maxY - minY);
        limit = std::max(kSpacingFactor * std::sqrt(area / count),
                         totalLength / (kCutPieceFactor * count));
        if (!std::isfinite(limit) || !std::isfinite(totalLength) || limit <= 0.0)
            limit = 0.0;
    }
    // How many pieces each segment makes, then the pieces, on the workers.
    auto piecesOf = [limit](const BoostPoint& p, const BoostPoint& q)
    {
        const double pieces =
            limit > 0.0
                ? std::ceil(std::hypot(q.get<0>() - p.get<0>(), q.get<1>() - p.get<1>()) / limit)
                : 1.0;
        return pieces > 1.0 ? static_cast<int>(pieces) : 1;
    };
    std::vector<size_t> firstPiece(flat.size() + 1, 0);
    ParallelChunks(flat.size(), 4096,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t i = begin; i < end; ++i)
                           firstPiece[i + 1] = static_cast<size_t>(
                               piecesOf(flat[i].first.first, flat[i].first.second));
                   });
    for (size_t i = 1; i < firstPiece.size(); ++i)
        firstPiece[i] += firstPiece[i - 1];
    values.resize(firstPiece.back());
    ParallelChunks(flat.size(), 4096,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t i = begin; i < end; ++i)
                       {
                           const uint32_t index = flat[i].second;
                           const BoostPoint& p = flat[i].first.first;
                           const BoostPoint& q = flat[i].first.second;
                           const double dx = q.get<0>() - p.get<0>();
                           const double dy = q.get<1>() - p.get<1>();
                           const int n = static_cast<int>(firstPiece[i + 1] - firstPiece[i]);
                           BoostPoint from = p;
                           for (int k = 1; k <= n; ++k)
                           {
                               const double t = static_cast<double>(k) / n;
                               const BoostPoint to =
                                   k == n ? q
                                          : BoostPoint(p.get<0>() + dx * t, p.get<1>() + dy * t);
                               ReferenceValue& piece = values[firstPiece[i] + k - 1];
                               piece.m_Segment = BoostSegment(from, to);
                               bg::envelope(piece.m_Segment, piece.m_Box);
                               piece.m_First = index;
                               piece.m_Count = 1;
                               piece.m_Stack = kNoStack;
                               piece.m_Id = 0;
                               from = to;
                           }
                       }
                   });
    // Pieces with the very same ends become one value listing their elements
    // in ascending index; every other piece is a value of its own, in the
    // order made. Which values there are and how they are laid out does not
    // change what a query finds (the candidates are sorted by id), so the
    // copies are found by a hash of their ends: only pieces of one hash are
    // compared, and those are few unless copies are drawn on top of each
    // other. Pieces with a coordinate that is not finite stay apart.
    const size_t made = values.size();
    auto key = [&values](uint32_t i)
    {
        const BoostSegment& s = values[i].m_Segment;
        return std::make_tuple(s.first.get<0>(), s.first.get<1>(), s.second.get<0>(),
                               s.second.get<1>());
    };
    auto finite = [&values](uint32_t i)
    {
        const BoostSegment& s = values[i].m_Segment;
        return std::isfinite(s.first.get<0>()) && std::isfinite(s.first.get<1>()) &&
               std::isfinite(s.second.get<0>()) && std::isfinite(s.second.get<1>());
    };
    // Equal ends hash alike: a zero of either sign counts as 0.
    auto hashOf = [&values](uint32_t i)
    {
        const BoostSegment& s = values[i].m_Segment;
        const double ends[4] = {s.first.get<0>(), s.first.get<1>(), s.second.get<0>(),
                                s.second.get<1>()};
        uint64_t hash = 0x9E3779B97F4A7C15ULL;
        for (double v : ends)
        {
            hash ^= BitsOf(v == 0.0 ? 0.0 : v) + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2);
            hash ^= hash >> 31;
            hash *= 0xBF58476D1CE4E5B9ULL;
            hash ^= hash >> 29;
        }
        return hash;
    };
    typedef std::pair<uint64_t, uint32_t> HashedPiece;
    std::vector<HashedPiece> hashed(made);
    ParallelChunks(made, 4096,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t i = begin; i < end; ++i)
                       {
                           const uint32_t piece = static_cast<uint32_t>(i);
                           // A piece that is not finite gets a run of its own
                           // (its hash is left out of every comparison below).
                           hashed[i] = HashedPiece(finite(piece) ? hashOf(piece) : 0, piece);
                       }
                   });
    ParallelStableSort(hashed, std::less<HashedPiece>());
    // By piece: the piece standing for its copies (the first of them),
    // kGone for the other copies, or kAlone. The copies of each standing
    // piece, in ascending element index, are listed in copyIndexes.
    const uint32_t kAlone = UINT32_MAX;
    const uint32_t kGone = UINT32_MAX - 1;
    std::vector<uint32_t> copies(made, kAlone);
    std::vector<uint32_t> copyFirst;
    std::vector<uint32_t> copyIndexes;
    {
        std::vector<uint32_t> run;
        for (size_t h = 0; h < made;)
        {
            size_t g = h + 1;
            while (g < made && hashed[g].first == hashed[h].first)
                ++g;
            if (g - h >= 2)
            {
                run.clear();
                for (size_t k = h; k < g; ++k)
                    if (finite(hashed[k].second))
                        run.push_back(hashed[k].second);
                std::sort(run.begin(), run.end(),
                          [&](uint32_t a, uint32_t b)
                          {
                              const auto ka = key(a), kb = key(b);
                              if (ka < kb)
                                  return true;
                              if (kb < ka)
                                  return false;
                              return values[a].m_First < values[b].m_First ||
                                     (values[a].m_First == values[b].m_First && a < b);
                          });
                for (size_t i = 0; i < run.size();)
                {
                    size_t j = i + 1;
                    while (j < run.size() && key(run[j]) == key(run[i]))
                        ++j;
                    if (j - i >= 2)
                    {
                        uint32_t standing = run[i];
                        for (size_t k = i; k < j; ++k)
                            standing = std::min(standing, run[k]);
                        copies[standing] = static_cast<uint32_t>(copyFirst.size());
                        copyFirst.push_back(static_cast<uint32_t>(copyIndexes.size()));
                        for (size_t k = i; k < j; ++k)
                        {
                            copyIndexes.push_back(values[run[k]].m_First);
                            if (run[k] != standing)
                                copies[run[k]] = kGone;
                        }
                    }
                    i = j;
                }
            }
            h = g;
        }
        copyFirst.push_back(static_cast<uint32_t>(copyIndexes.size()));
    }
    std::vector<HashedPiece>().swap(hashed);
    // The values in the order of their pieces: where each one's element
    // indexes go, then the values, on the workers.
    std::vector<uint32_t> valueAt(MaxParallelChunks() + 1, 0);
    std::vector<uint32_t> indexAt(MaxParallelChunks() + 1, 0);
    auto countOf = [&](size_t i) -> uint32_t
    {
        const uint32_t c = copies[i];
        if (c == kAlone)
            return 1;
        if (c == kGone)
            return 0;
        return copyFirst[c + 1] - copyFirst[c];
    };
    const size_t pieceChunks = ParallelChunks(made, 4096,
                                              [&](size_t begin, size_t end, size_t chunk)
                                              {
                                                  uint32_t valuesHere = 0, indexesHere = 0;
                                                  for (size_t i = begin; i < end; ++i)
                                                  {
                                                      const uint32_t count = countOf(i);
                                                      valuesHere += count > 0 ? 1 : 0;
                                                      indexesHere += count;
                                                  }
                                                  valueAt.at(chunk + 1) = valuesHere;
                                                  indexAt.at(chunk + 1) = indexesHere;
                                              });
    for (size_t c = 1; c <= pieceChunks; ++c)
    {
        valueAt[c] += valueAt[c - 1];
        indexAt[c] += indexAt[c - 1];
    }
    ReferenceValues merged;
    reference.m_Indexes.assign(indexAt[pieceChunks], 0);
    // Without copies every piece is a value where it is: the pieces are
    // made into values in place instead of into a second array as large.
    if (copyIndexes.empty())
        ParallelChunks(made, 4096,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t i = begin; i < end; ++i)
                           {
                               ReferenceValue& value = values[i];
                               const uint32_t own = value.m_First;
                               value.m_First = static_cast<uint32_t>(i);
                               value.m_Count = 1;
                               value.m_Stack = infos[own].m_Stack;
                               value.m_Id = infos[own].m_Id;
                               reference.m_Indexes[i] = own;
                           }
                       });
    else
    {
        merged.resize(valueAt[pieceChunks]);
        ParallelChunks(made, 4096,
                       [&](size_t begin, size_t end, size_t chunk)
                       {
                           uint32_t v = valueAt[chunk];
                           uint32_t at = indexAt[chunk];
                           for (size_t i = begin; i < end; ++i)
                           {
                               const uint32_t count = countOf(i);
                               if (count == 0)
                                   continue;
                               ReferenceValue value = values[i];
                               const uint32_t own = value.m_First;
                               value.m_First = at;
                               value.m_Count = count;
                               value.m_Stack = infos[own].m_Stack;
                               value.m_Id = infos[own].m_Id;
                               if (count == 1)
                                   reference.m_Indexes[at] = own;
                               else
                               {
                                   const uint32_t* index =
                                       copyIndexes.data() + copyFirst[copies[i]];
                                   value.m_Stack = infos[index[0]].m_Stack;
                                   value.m_Id = infos[index[0]].m_Id;
                                   for (uint32_t k = 0; k < count; ++k)
                                   {
                                       reference.m_Indexes[at + k] = index[k];
                                       if (infos[index[k]].m_Stack != value.m_Stack)
                                           value.m_Stack = kNoStack;
                                   }
                               }
                               merged[v++] = value;
                               at += count;
                           }
                       });
    }
    bool nan = false;
    for (size_t i = 0; i < made; ++i)
        if (!finite(static_cast<uint32_t>(i)))
        {
            const BoostSegment& segment = values[i].m_Segment;
            nan = nan || std::isnan(segment.first.get<0>()) || std::isnan(segment.first.get<1>()) ||
                  std::isnan(segment.second.get<0>()) || std::isnan(segment.second.get<1>());
        }
    if (copyIndexes.empty())
        merged.swap(values);
    ReferenceValues().swap(values);
    reference.m_Boxed = nan;
    if (nan)
        ReferenceTreeIndex(merged.begin(), merged.end()).swap(reference.m_Tree);
    else
    {
        if (!GridValues(merged, reference))
            PackValues(merged, reference);
        // The element indexes in the order of the packed values, so that a
        // query reads them along with the values.
        std::vector<uint32_t> indexes;
        indexes.reserve(reference.m_Indexes.size());
        for (ReferenceValue& value : reference.m_Values)
        {
            const uint32_t first = static_cast<uint32_t>(indexes.size());
            indexes.insert(indexes.end(), reference.m_Indexes.begin() + value.m_First,
                           reference.m_Indexes.begin() + value.m_First + value.m_Count);
            value.m_First = first;
        }
        reference.m_Indexes.swap(indexes);
    }
}

// Runs one phase; an int other than the cancel code only ends that phase.
template <class Phase> void RunPhase(Phase phase)
{
    try
    {
        phase();
    }
    catch (int code)
    {
        if (code == kCancelCode)
            throw;
    }
}

// What the split did with one element: the pieces it made, in order, and
// the ids they took (invalid pieces, dropped at once, took theirs too).
struct SplitItem
{
    ElementList m_Pieces;
    int32_t m_Taken = 0;
    bool m_Split = false;
    // The element has been destroyed.
    bool m_Gone = false;
};

// Lines and circles are cut into pieces made from points alone, which any
// thread may do; arcs, splines and ellipses are cut by the host, on the
// calling thread.
bool SplitsOnWorkers(const CQndElement& element)
{
    return element.m_Type == kLine || element.m_Type == kCircle;
}

// Splits element at its split parameters into item, its pieces numbered from
// base + 1 on. Invalid pieces are dropped as they come, with a poll for each
// piece, while the pieces are only ours.
void SplitOne(CQndElement& element, SplitItem& item, int32_t base)
{
    ElementIdBlock ids(base);
    try
    {
        item.m_Split = element.SplitAtSplitParams(item.m_Pieces) == kResultOk;
    }
    catch (...)
    {
        item.m_Taken = ids.m_Taken;
        throw;
    }
    item.m_Taken = ids.m_Taken;
    if (!item.m_Split)
        return;
    for (ElementList::iterator piece = item.m_Pieces.begin(); piece != item.m_Pieces.end();)
    {
        CQndElement* made = *piece;
        if (made->m_Invalid)
        {
            piece = item.m_Pieces.erase(piece);
            delete made;
        }
        else
            ++piece;
        CancelPoll();
    }
}

// Replaces every element that has split parameters by its pieces, appended to
// pieces in the order of the elements, as a walk along the list splitting
// one element after another does, ids included: each element's pieces are
// numbered on their own and then moved up by the ids the elements before it
// took. The elements that are split leave the list and are destroyed.
void SplitAll(ElementList& elements, ElementList& pieces)
{
    const std::vector<CQndElement*> row(elements.begin(), elements.end());
    std::vector<SplitItem> items(row.size());
    // Which elements the workers split, marked by the workers as they pass.
    std::vector<char> onWorkers(row.size(), 0);
    const int32_t base = g_ElementCounter.load();
    // An element that is split goes at once, so that the pieces of the next
    // ones can take its memory; it leaves the list afterwards.
    auto split = [&](size_t i)
    {
        SplitOne(*row[i], items[i], base);
        if (items[i].m_Split)
        {
            delete row[i];
            items[i].m_Gone = true;
        }
    };
    try
    {
        ParallelChunks(row.size(), kMinChunk,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t i = begin; i < end; ++i)
                           {
                               onWorkers[i] = SplitsOnWorkers(*row[i]) ? 1 : 0;
                               if (onWorkers[i])
                                   split(i);
                           }
                       });
        for (size_t i = 0; i < row.size(); ++i)
            if (!onWorkers[i])
                split(i);
    }
    catch (...)
    {
        // The pieces made so far go, and so do the elements already gone
        // from the list; the others stay as they were.
        ElementList::iterator it = elements.begin();
        for (SplitItem& item : items)
        {
            DeleteElements(item.m_Pieces);
            it = item.m_Gone ? elements.erase(it) : std::next(it);
        }
        throw;
    }
    // The ids, and the pieces in the elements' order.
    std::vector<int32_t> before(items.size() + 1, 0);
    for (size_t i = 0; i < items.size(); ++i)
        before[i + 1] = before[i] + items[i].m_Taken;
    ParallelChunks(items.size(), kMinChunk,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t i = begin; i < end; ++i)
                           if (before[i] != 0)
                               for (CQndElement* piece : items[i].m_Pieces)
                                   piece->m_Id += before[i];
                   });
    g_ElementCounter.fetch_add(before.back());
    ElementList::iterator it = elements.begin();
    for (SplitItem& item : items)
    {
        pieces.splice(pieces.end(), item.m_Pieces);
        it = item.m_Gone ? elements.erase(it) : std::next(it);
    }
}

} // namespace

bool IntersectElementPair(const CQndElement& a, const CQndElement& b, std::vector<double>& mine,
                          std::vector<double>& theirs)
{
    const AcGeLineSeg2d* la = SegmentOf(a);
    return IntersectPair(a, b, la, la != nullptr ? SegmentOf(b) : nullptr, mine, theirs);
}

std::vector<int32_t> PairSearchTakeOrder(ElementList& elements)
{
    std::vector<int32_t> ids;
    if (elements.empty())
        return ids;
    MainTreeList trees;
    ElementEntryDeque entries;
    SegmentGroups groups;
    MakeSegmentGroups(elements, entries, groups);
    ElementInfoVector infos = MakeInfos(FlattenGroups(groups, entries), entries);
    PackSegmentGroups(groups, trees);
    for (uint32_t index : TakeOrder(trees, entries, infos))
        ids.push_back(infos[index].m_Id);
    return ids;
}

bool IsPointNear(const AcGePoint2d& a, const AcGePoint2d& b, const double& tol)
{
    return a.distanceTo(b) < tol;
}

int MergeNearIntersectionPoints(std::vector<GridPoint>& records)
{
    if (records.size() < 2)
        return kResultOk;
    CQndPointGrid grid(records);
    const AcGePoint2d origin = grid.m_Origin;
    try
    {
        std::vector<GridPoint*> near;
        for (GridPoint& record : records)
        {
            if (record.m_Payload.empty())
            {
                CancelPoll();
                continue;
            }
            grid.CollectNear(record.m_Point, CFuzzData::m_ElementalFuzz, near);
            if (near.size() > 1)
            {
                ElementSet merged;
                for (GridPoint* other : near)
                {
                    ElementSet* members = boost::any_cast<ElementSet>(&other->m_Payload);
                    if (members != nullptr)
                        merged.insert(members->begin(), members->end());
                    other->m_Payload = boost::any();
                }
                record.m_Payload = std::move(merged);
            }
            CancelPoll();
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            records.clear();
            throw;
        }
    }
    // Back to world coordinates, also after a merge that stopped early.
    const AcGeMatrix2d back = AcGeMatrix2d::alignCoordSys(
        AcGePoint2d::kOrigin, AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, origin,
        AcGeVector2d::kXAxis, AcGeVector2d::kYAxis);
    for (GridPoint& record : records)
        record.m_Point.transformBy(back);
    grid.Clear();
    return kResultOk;
}

int IntersectElements(ElementList& elements)
{
    ElementList points;
    ExtractElementsByType(elements, kPoint, points);

    ElementList pieces;
    try
    {
        MainTreeList trees;
        ElementEntryDeque entries;
        CrossingRecords crossings;
        // An empty list makes nothing and leaves its trace.
        SegmentGroups groups;
        MakeSegmentGroups(elements, entries, groups);
        ElementInfoVector infos;
        ReferenceTree reference;
        PairCandidates pairs;
        std::vector<uint32_t> order;
        {
            FlatSegments flat = FlattenGroups(groups, entries);
            infos = MakeInfos(flat, entries);
            // The order in which the pair phase takes the elements comes from
            // the trees alone, which are packed for it and used up; meanwhile
            // the reference tree is made of every value of every group, long
            // segments cut into pieces (the point, pair and crossing phases
            // all query it), and the point phase and the gathering of pair
            // candidates run.
            RunBeside(
                [&]()
                {
                    PackSegmentGroups(groups, trees);
                    std::vector<SegmentValue>().swap(groups.m_Values);
                    order = TakeOrder(trees, entries, infos);
                },
                [&]()
                {
                    FindStacks(infos);
                    MakeReferenceTree(flat, infos, reference);
                    FlatSegments().swap(flat);
                    RunPhase([&]() { PointPhase(points, reference, infos); });
                    RunPhase([&]() { CollectPairCandidates(reference, infos, pairs); });
                });
        }
        RunPhase([&]() { PairPhase(order, pairs, infos, crossings); });
        PairCandidates().Swap(pairs);
        RunPhase([&]() { CrossingPhase(crossings, reference, infos); });
        // What the search used goes before the pieces are made.
        CrossingRecords().Swap(crossings);
        ReferenceTree().Swap(reference);
        std::vector<uint32_t>().swap(reference.m_Indexes);
        trees.clear();
        ElementInfoVector().swap(infos);
        ElementEntryDeque().swap(entries);

        SplitAll(elements, pieces);
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            DeleteElements(pieces);
            DeleteElements(points);
        }
        else
        {
            // Nothing made so far is dropped: pieces and points go back.
            elements.splice(elements.end(), pieces);
            elements.splice(elements.end(), points);
        }
        throw;
    }

    elements.splice(elements.end(), pieces);
    elements.splice(elements.end(), points);
    return kResultOk;
}

int SplitElementsAtIntersections(ElementList& elements)
{
    try
    {
        RemoveInvalidElements(elements);
        CollapseTinyElements(elements);
        RemovePointsOnElements(elements);
        IntersectElements(elements);
        SplitElementsAtExtremePoints(elements);
        CollapseTinyElements(elements);
    }
    catch (int code)
    {
        if (code == kCancelCode)
            throw;
    }
    return kResultOk;
}
