// Island detection over an R*-tree of interior points, and the outlines of
// the islands that a loop's output leaves out.
// The R*-tree's reinsertion trips a false uninitialised-value warning in the
// standard heap it sorts with; it is instantiated in this file.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "engine/islands.h"

#include "engine/chain_discretization.h"
#include "engine/graph_pruning.h"
#include "engine/loop_output.h"
#include "engine/loop_walk.h"
#include "engine/node_graph.h"
#include "geometry/clamped_cell.h"
#include "geometry/parallel.h"
#include "geometry/prefetch.h"
#include "geometry/radix_sort.h"
#include "services/cancel_poll.h"
#include "services/message_box.h"
#include "services/result_codes.h"
#include "services/settings_data.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
typedef std::list<CQndClosedLoop>::iterator LoopRef;
// (interior point, the loop's place in area order).
typedef std::pair<BoostPoint, uint32_t> IslandEntry;
typedef bgi::rtree<IslandEntry, bgi::rstar<16, 4, 4, 32>> IslandTree;

// The edges of a loop's outline sorted into horizontal bands, so that a
// point is tested against the few edges of its band instead of the whole
// ring: a large loop has many candidates in its box. The winding number it
// counts is bg::within's answer wherever the point is clearly off the
// outline; a point near an edge, or anything not finite, is left to
// bg::within itself (Test gives -1).
class RingBands
{
public:
    // False when the ring does not suit (too small, not finite): then every
    // test goes to bg::within.
    bool Build(const LoopRing& ring)
    {
        m_Ring = &ring;
        const size_t n = ring.size();
        if (n < 4)
            return false;
        double minY = DBL_MAX, maxY = -DBL_MAX, largest = 0.0;
        for (const BoostPoint& p : ring)
        {
            const double x = p.get<0>(), y = p.get<1>();
            if (!std::isfinite(x) || !std::isfinite(y))
                return false;
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            largest = std::max(largest, std::max(std::fabs(x), std::fabs(y)));
        }
        m_Margin = 1e-9 * largest + 1e-300;
        m_MinY = minY - m_Margin;
        const double height = (maxY + m_Margin) - m_MinY;
        m_Bands = std::max<size_t>(1, std::min<size_t>(n / 4, 4096));
        m_Scale = height > 0.0 ? static_cast<double>(m_Bands) / height : 0.0;
        if (!std::isfinite(m_Scale))
            return false;
        m_First.assign(m_Bands + 1, 0);
        for (int pass = 0; pass < 2; ++pass)
        {
            std::vector<uint32_t> next;
            if (pass == 1)
            {
                for (size_t b = 1; b <= m_Bands; ++b)
                    m_First[b] += m_First[b - 1];
                m_Edges.resize(m_First[m_Bands]);
                next.assign(m_First.begin(), m_First.end() - 1);
            }
            for (size_t i = 0; i + 1 < n; ++i)
            {
                const double y0 = ring[i].get<1>(), y1 = ring[i + 1].get<1>();
                const size_t low = Band(std::min(y0, y1) - m_Margin);
                const size_t high = Band(std::max(y0, y1) + m_Margin);
                for (size_t b = low; b <= high; ++b)
                {
                    if (pass == 0)
                        ++m_First[b + 1];
                    else
                        m_Edges[next[b]++] = static_cast<uint32_t>(i);
                }
            }
        }
        return true;
    }

    // 1 inside, 0 outside, -1 when only bg::within can tell.
    int Test(const BoostPoint& point) const
    {
        const double px = point.get<0>(), py = point.get<1>();
        if (!std::isfinite(px) || !std::isfinite(py))
            return -1;
        if (std::max(std::fabs(px), std::fabs(py)) * 1e-9 > m_Margin)
            return -1;
        if (py < m_MinY || py > m_MinY + static_cast<double>(m_Bands) / m_Scale)
            return 0;
        const size_t band = Band(py);
        const LoopRing& ring = *m_Ring;
        int winding = 0;
        for (uint32_t k = m_First[band]; k < m_First[band + 1]; ++k)
        {
            const size_t i = m_Edges[k];
            const double x0 = ring[i].get<0>(), y0 = ring[i].get<1>();
            const double x1 = ring[i + 1].get<0>(), y1 = ring[i + 1].get<1>();
            const double dx = x1 - x0, dy = y1 - y0;
            const double side = dx * (py - y0) - (px - x0) * dy;
            // Near the edge the sign of side is not to be trusted.
            if (px >= std::min(x0, x1) - m_Margin && px <= std::max(x0, x1) + m_Margin &&
                py >= std::min(y0, y1) - m_Margin && py <= std::max(y0, y1) + m_Margin &&
                !(std::fabs(side) >
                  1e-9 * (std::fabs(dx) + std::fabs(dy)) *
                      (std::fabs(px - x0) + std::fabs(py - y0) + std::fabs(dx) + std::fabs(dy))))
                return -1;
            if (y0 <= py)
            {
                if (y1 > py && side > 0.0)
                    ++winding;
            }
            else if (y1 <= py && side < 0.0)
                --winding;
        }
        return winding != 0 ? 1 : 0;
    }

private:
    size_t Band(double y) const { return ClampedCell((y - m_MinY) * m_Scale, m_Bands); }

    const LoopRing* m_Ring = nullptr;
    double m_Margin = 0.0;
    double m_MinY = 0.0;
    double m_Scale = 0.0;
    size_t m_Bands = 1;
    std::vector<uint32_t> m_First;
    std::vector<uint32_t> m_Edges;
};

// The tree of the interior points not claimed yet, made when it is first
// asked for: a drawing whose boxes the grid answers and whose loops have one
// island at most never needs it. The points claimed before are then taken
// out of it in the order they were claimed, so that it is the very tree that
// one made at the start and kept up to date would be. When it is known to be
// needed it can be made on one of the engine's workers meanwhile
// (MakeBeside), from the same points: the tree is the same.
class LazyIslandTree
{
public:
    explicit LazyIslandTree(const std::vector<IslandEntry>& entries) : m_Entries(entries) {}
    LazyIslandTree(const LazyIslandTree&) = delete;
    LazyIslandTree& operator=(const LazyIslandTree&) = delete;
    ~LazyIslandTree() { m_Helper.reset(); }

    // Offers the making of the tree to the engine's workers; the points must
    // not change from here on. Should no worker take it, or none be had, it
    // is made when asked for.
    void MakeBeside()
    {
        if (m_Helper || m_Made.load())
            return;
        try
        {
            m_Helper.reset(new parallel_detail::HelperCall(1, &LazyIslandTree::MakeTree, this));
        }
        catch (...)
        {
        }
    }

    // Several threads may ask at once, while no point is removed.
    const IslandTree& Get()
    {
        std::call_once(m_Once,
                       [this]()
                       {
                           const bool beside = m_Helper && m_Helper->Finish() == 0;
                           m_Helper.reset();
                           if (beside)
                           {
                               std::exception_ptr error = m_BesideError;
                               m_BesideError = nullptr;
                               if (error)
                                   std::rethrow_exception(error);
                               m_Tree.swap(m_Beside);
                           }
                           else
                               IslandTree(m_Entries.begin(), m_Entries.end()).swap(m_Tree);
                           for (const IslandEntry& entry : m_Removed)
                               m_Tree.remove(entry);
                           std::vector<IslandEntry>().swap(m_Removed);
                           m_Made.store(true);
                       });
        return m_Tree;
    }

    // Not while a query runs.
    void Remove(const IslandEntry& entry)
    {
        if (m_Made.load())
            m_Tree.remove(entry);
        else
            m_Removed.push_back(entry);
    }

private:
    static void MakeTree(void* context)
    {
        LazyIslandTree& tree = *static_cast<LazyIslandTree*>(context);
        try
        {
            IslandTree(tree.m_Entries.begin(), tree.m_Entries.end()).swap(tree.m_Beside);
        }
        catch (...)
        {
            tree.m_BesideError = std::current_exception();
        }
    }

    const std::vector<IslandEntry>& m_Entries;
    std::once_flag m_Once;
    std::atomic<bool> m_Made{false};
    IslandTree m_Tree;
    std::vector<IslandEntry> m_Removed;
    // The worker's tree and what it threw: read only once it is done.
    IslandTree m_Beside;
    std::exception_ptr m_BesideError;
    // Gone first, before what the worker uses.
    std::unique_ptr<parallel_detail::HelperCall> m_Helper;
};

// The interior points in a uniform grid of about two points a cell, which
// answers a small box's candidates faster than the tree. It holds the same
// points as the tree: all of them at first, less each one claimed. A box
// over many cells, or any point or box that is not finite, is left to the
// tree (the caller asks the tree when a query gives false). Candidates come
// in no particular order: where order matters the tree gives it.
class PointCells
{
public:
    // False when a point is not finite: then the tree answers every box.
    bool Build(const std::vector<IslandEntry>& entries)
    {
        if (entries.empty())
            return false;
        double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
        for (const IslandEntry& e : entries)
        {
            const double x = e.first.get<0>(), y = e.first.get<1>();
            if (!std::isfinite(x) || !std::isfinite(y))
                return false;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        const size_t target = std::max<size_t>(1, entries.size() / 2);
        const double width = maxX - minX, height = maxY - minY;
        m_X = Axis(minX, width, 1);
        m_Y = Axis(minY, height, 1);
        if (width > 0.0 && height > 0.0)
        {
            const double side = std::sqrt(width / static_cast<double>(target) * height);
            m_X = Axis(minX, width, Count(width / side, target));
            m_Y = Axis(minY, height, Count(height / side, target));
        }
        else if (width > 0.0)
            m_X = Axis(minX, width, target);
        else if (height > 0.0)
            m_Y = Axis(minY, height, target);
        if (!std::isfinite(m_X.scale) || !std::isfinite(m_Y.scale))
            return false;
        const size_t cells = m_X.cells * m_Y.cells;
        m_First.assign(cells + 1, 0);
        for (const IslandEntry& e : entries)
            ++m_First[CellOf(e.first) + 1];
        for (size_t c = 1; c <= cells; ++c)
            m_First[c] += m_First[c - 1];
        m_Entries.resize(entries.size());
        m_End.assign(m_First.begin(), m_First.end() - 1);
        for (const IslandEntry& e : entries)
            m_Entries[m_End[CellOf(e.first)]++] = e;
        return true;
    }

    // Whether Query answers the box rather than leaving it to the tree.
    bool Answers(const BoostBox& box) const
    {
        Span span;
        return SpanOf(box, span);
    }

    // Calls take(entry) for every point still held within the box (its
    // edges included); false, having called nothing, when the tree should
    // answer instead.
    template <class Take> bool Query(const BoostBox& box, Take take) const
    {
        Span span;
        if (!SpanOf(box, span))
            return false;
        if (span.empty)
            return true;
        const double x0 = span.x0, y0 = span.y0, x1 = span.x1, y1 = span.y1;
        for (size_t cy = span.cy0; cy <= span.cy1; ++cy)
            for (size_t cx = span.cx0; cx <= span.cx1; ++cx)
            {
                const size_t cell = cy * m_X.cells + cx;
                for (uint32_t k = m_First[cell]; k < m_End[cell]; ++k)
                {
                    const IslandEntry& e = m_Entries[k];
                    const double x = e.first.get<0>(), y = e.first.get<1>();
                    if (x0 <= x && x <= x1 && y0 <= y && y <= y1)
                        take(e);
                }
            }
        return true;
    }

    // Asks for the first points of the cell of the box's low corner ahead of
    // a query of the box.
    void Prefetch(const BoostBox& box) const
    {
        const double x = box.min_corner().get<0>(), y = box.min_corner().get<1>();
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        const size_t cell = m_Y.Cell(y) * m_X.cells + m_X.Cell(x);
        PrefetchLine(m_Entries.data() + m_First[cell]);
    }

    void Remove(const IslandEntry& entry)
    {
        const size_t cell = CellOf(entry.first);
        for (uint32_t k = m_First[cell]; k < m_End[cell]; ++k)
            if (m_Entries[k].second == entry.second)
            {
                m_Entries[k] = m_Entries[--m_End[cell]];
                return;
            }
    }

private:
    // The box and the cells it covers; empty for a box with no inside.
    struct Span
    {
        double x0, y0, x1, y1;
        size_t cx0, cx1, cy0, cy1;
        bool empty;
    };

    // False when the tree should answer the box: a coordinate that is not
    // finite, or more than kMaxCells cells.
    bool SpanOf(const BoostBox& box, Span& span) const
    {
        span.x0 = box.min_corner().get<0>();
        span.y0 = box.min_corner().get<1>();
        span.x1 = box.max_corner().get<0>();
        span.y1 = box.max_corner().get<1>();
        if (!std::isfinite(span.x0) || !std::isfinite(span.y0) || !std::isfinite(span.x1) ||
            !std::isfinite(span.y1))
            return false;
        span.empty = span.x1 < span.x0 || span.y1 < span.y0;
        if (span.empty)
            return true;
        span.cx0 = m_X.Cell(span.x0);
        span.cx1 = m_X.Cell(span.x1);
        span.cy0 = m_Y.Cell(span.y0);
        span.cy1 = m_Y.Cell(span.y1);
        return (span.cx1 - span.cx0 + 1) * (span.cy1 - span.cy0 + 1) <= kMaxCells;
    }

    // Beyond this many cells a box is the tree's.
    static const size_t kMaxCells = 256;

    struct Axis
    {
        Axis() {}
        Axis(double low, double extent, size_t count)
            : low(low), scale(extent > 0.0 ? static_cast<double>(count) / extent : 0.0),
              cells(count)
        {
        }
        size_t Cell(double v) const { return ClampedCell((v - low) * scale, cells); }
        double low = 0.0;
        double scale = 0.0;
        size_t cells = 1;
    };

    static size_t Count(double wanted, size_t most)
    {
        if (!(wanted >= 1.0))
            return 1;
        return wanted >= static_cast<double>(most) ? most : static_cast<size_t>(std::ceil(wanted));
    }
    size_t CellOf(const BoostPoint& p) const
    {
        return m_Y.Cell(p.get<1>()) * m_X.cells + m_X.Cell(p.get<0>());
    }

    Axis m_X;
    Axis m_Y;
    std::vector<uint32_t> m_First;
    std::vector<uint32_t> m_End;
    std::vector<IslandEntry> m_Entries;
};

// The loops of smaller area a loop may claim are scanned one by one instead
// of asking the grid when there are at most kScanAlways of them, and instead
// of asking the tree (for a box the grid leaves to it) when there are at most
// kScanInsteadOfTree.
const uint32_t kScanAlways = 64;
const uint32_t kScanInsteadOfTree = 4096;

// Appends to answer the entries [0, below) not claimed yet whose points lie
// within box (its edges included): the ones the tree holds in that box among
// the first below, in index order. The points are all finite; false, having
// appended nothing, for a box that is not.
bool ScanSmaller(const std::vector<IslandEntry>& entries, const std::vector<char>& claimed,
                 uint32_t below, const BoostBox& box, std::vector<IslandEntry>& answer)
{
    const double x0 = box.min_corner().get<0>(), y0 = box.min_corner().get<1>();
    const double x1 = box.max_corner().get<0>(), y1 = box.max_corner().get<1>();
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    for (uint32_t j = 0; j < below; ++j)
    {
        const double x = entries[j].first.get<0>(), y = entries[j].first.get<1>();
        if (!claimed[j] && x0 <= x && x <= x1 && y0 <= y && y <= y1)
            answer.push_back(entries[j]);
    }
    return true;
}

// Whether the candidates of a loop with the box, and with below loops of
// smaller area (UINT32_MAX when that is not known), come from the tree: the
// choice the candidate test makes.
bool NeedsTree(const BoostBox& box, uint32_t below, const PointCells* cells)
{
    const double x0 = box.min_corner().get<0>(), y0 = box.min_corner().get<1>();
    const double x1 = box.max_corner().get<0>(), y1 = box.max_corner().get<1>();
    const bool finite =
        std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
    if (below <= kScanAlways && finite)
        return false;
    if (cells != nullptr && cells->Answers(box))
        return false;
    return below > kScanInsteadOfTree || !finite;
}

// Loops one worker looks over at least for a loop that needs the tree.
const size_t kTreeNeedChunk = 8192;

// A loop's candidates are tested on its outline's bands when there are this
// many of them, or whatever their number when the outline has fewer corners
// than kBandsMostRing: the bands of a few edges cost less to make than the
// library's test of one point. A long outline with few candidates is left to
// the library's test.
const size_t kBandsMinCandidates = 16;
const size_t kBandsMostRing = 64;

// An area that is not NaN as a number whose unsigned order is the order of
// the areas, -0 and 0 alike.
uint64_t AreaBits(double area)
{
    if (area == 0.0)
        area = 0.0;
    uint64_t bits;
    std::memcpy(&bits, &area, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (uint64_t(1) << 63);
}

// items in the unsigned order of bitsOf(item), equal ones in the order they
// came, as a stable sort on those numbers gives: the numbers are sorted
// eleven bits at a time. A few items are sorted by comparing their numbers
// instead.
template <class Item, class BitsOf> void StableSortByBits(std::vector<Item>& items, BitsOf bitsOf)
{
    const size_t kFew = 256;
    if (items.size() < kFew)
    {
        std::stable_sort(items.begin(), items.end(),
                         [&bitsOf](const Item& a, const Item& b) { return bitsOf(a) < bitsOf(b); });
        return;
    }
    typedef decltype(bitsOf(items.front())) Bits;
    const unsigned kDigitBits = 11;
    std::vector<Item> scratch;
    StableRadixSort<kDigitBits, (8 * sizeof(Bits) + kDigitBits - 1) / kDigitBits>(
        items.data(), items.size(), scratch, bitsOf);
}

// The loops' positions sorted by LoopAreaLess, equal areas in their list
// order (a stable sort); the list itself is left alone.
std::vector<LoopRef> AreaOrder(std::list<CQndClosedLoop>& loops)
{
    std::vector<std::pair<double, LoopRef>> keyed;
    keyed.reserve(loops.size());
    for (LoopRef it = loops.begin(); it != loops.end(); ++it)
        keyed.push_back(std::make_pair(it->m_Area, it));
    // LoopAreaLess on the areas kept beside.
    const auto less = [](const std::pair<double, LoopRef>& a, const std::pair<double, LoopRef>& b)
    { return a.first < b.first; };
    // Without a NaN the areas are ordered and the one stable order is taken
    // from their bits; a NaN leaves the order to the standard sort's way.
    if (std::none_of(keyed.begin(), keyed.end(),
                     [](const std::pair<double, LoopRef>& k) { return std::isnan(k.first); }))
        StableSortByBits(keyed,
                         [](const std::pair<double, LoopRef>& k) { return AreaBits(k.first); });
    else
        std::stable_sort(keyed.begin(), keyed.end(), less);
    std::vector<LoopRef> order;
    order.reserve(keyed.size());
    for (const std::pair<double, LoopRef>& k : keyed)
        order.push_back(k.second);
    return order;
}

// Puts the list's nodes in the given order; they are relinked, not copied,
// so positions and the loops themselves stay where they are.
void RelinkInOrder(std::list<CQndClosedLoop>& loops, const std::vector<LoopRef>& order)
{
    // The nodes lie all over the heap: a node is asked for sixteen moves
    // ahead, and its neighbours, which its move relinks, eight moves ahead.
    const size_t count = order.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + 16 < count)
            PrefetchLine(&*order[i + 16]);
        if (i + 8 < count)
        {
            const LoopRef ahead = order[i + 8];
            if (ahead != loops.begin())
                PrefetchLine(&*std::prev(ahead));
            if (std::next(ahead) != loops.end())
                PrefetchLine(&*std::next(ahead));
        }
        loops.splice(loops.end(), loops, order[i]);
    }
}

// Loops one worker gathers the candidate test's data of at least.
const size_t kGatherChunk = 4096;

// RelinkInOrder on one of the engine's workers, when workers are at hand,
// until the object goes (or Finish); otherwise on the calling thread, at
// Start, or at Finish should no worker have taken it by then.
class BesideRelink
{
public:
    BesideRelink(std::list<CQndClosedLoop>& loops, const std::vector<LoopRef>& order)
        : m_Loops(loops), m_Order(order)
    {
    }
    BesideRelink(const BesideRelink&) = delete;
    BesideRelink& operator=(const BesideRelink&) = delete;
    ~BesideRelink() { Finish(); }

    void Start()
    {
        if (WorkersAtHand())
        {
            try
            {
                m_Helper.reset(new parallel_detail::HelperCall(1, &BesideRelink::Relink, this));
                return;
            }
            catch (...)
            {
                // No thread to be had: relinked here.
            }
        }
        RelinkInOrder(m_Loops, m_Order);
    }

    void Finish()
    {
        if (!m_Helper)
            return;
        const bool takenBack = m_Helper->Finish() != 0;
        m_Helper.reset();
        if (takenBack)
            RelinkInOrder(m_Loops, m_Order);
    }

private:
    static void Relink(void* context)
    {
        BesideRelink& relink = *static_cast<BesideRelink*>(context);
        RelinkInOrder(relink.m_Loops, relink.m_Order);
    }

    std::list<CQndClosedLoop>& m_Loops;
    const std::vector<LoopRef>& m_Order;
    std::unique_ptr<parallel_detail::HelperCall> m_Helper;
};
} // namespace

int DetectIslands(std::list<CQndClosedLoop>& loops)
{
    std::vector<CQndClosedLoop*> withIslands;
    return DetectIslands(loops, withIslands);
}

int DetectIslands(std::list<CQndClosedLoop>& loops, std::vector<CQndClosedLoop*>& withIslands)
{
    withIslands.clear();
    if (loops.empty())
        return kResultNone;
    const std::vector<LoopRef> refs = AreaOrder(loops);
    if (g_Settings == NULL || g_Settings->m_IslandDetection <= 0)
    {
        RelinkInOrder(loops, refs);
        return kResultNone;
    }

    // While the list is relinked in area order (beside all that follows, on
    // several workers), what the candidate test reads of every loop is
    // gathered in that order on the workers (so that a candidate is refused,
    // and a loop with no candidate passed over, without visiting its loop),
    // and the grid of interior points is built (the tree only when it is
    // first needed): the relinking changes only the nodes' links, and the
    // rest reads and writes only the loops.
    const uint32_t count = static_cast<uint32_t>(refs.size());
    std::vector<double> areas;
    std::vector<IslandEntry> entries;
    std::vector<BoostBox> boxes;
    LazyIslandTree tree(entries);
    PointCells cells;
    bool gridded = false;
    std::vector<uint32_t> smaller;
    BesideRelink relink(loops, refs);
    relink.Start();
    areas.resize(count);
    entries.resize(count);
    boxes.resize(count);
    ParallelChunks(count, kGatherChunk,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t i = begin; i < end; ++i)
                       {
                           // The loops lie all over the heap.
                           if (i + 8 < end)
                           {
                               PrefetchLine(&refs[i + 8]->m_Area);
                               PrefetchLine(&refs[i + 8]->m_InteriorPoint);
                           }
                           const CQndClosedLoop& loop = *refs[i];
                           areas[i] = loop.m_Area;
                           entries[i] = IslandEntry(
                               BoostPoint(loop.m_InteriorPoint.x, loop.m_InteriorPoint.y),
                               static_cast<uint32_t>(i));
                           boxes[i] = BoostBox(BoostPoint(loop.m_BoxMin.x, loop.m_BoxMin.y),
                                               BoostPoint(loop.m_BoxMax.x, loop.m_BoxMax.y));
                       }
                   });
    gridded = cells.Build(entries);
    // With no area NaN the loops a loop may claim are exactly the first
    // smaller[i] of the area order, those of strictly smaller area. The
    // smallest loops have few of them, however large their boxes, and the
    // unclaimed ones among them are scanned directly: a thin loop of tiny
    // area around much of the drawing would otherwise walk most of the tree.
    if (gridded && std::none_of(areas.begin(), areas.end(), [](double a) { return std::isnan(a); }))
    {
        smaller.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            smaller[i] = i > 0 && areas[i] == areas[i - 1] ? smaller[i - 1] : i;
    }

    // Smallest first: a loop's own islands are claimed, and leave the tree,
    // before any larger loop around it looks; a loop's islands are the loops
    // of smaller area still in the tree whose interior point lies within it,
    // in the tree's order.
    //
    // The containment tests, the costly part, are made for a batch of loops
    // at a time on the engine's workers, against the tree as it was before
    // the batch (a small box's candidates come from the grid, which holds
    // the same points); the claims are then made in area order. A candidate
    // that an earlier loop of the batch claimed is dropped, and a loop with
    // several islands asks the tree for their order. The outcome is the one
    // of claiming loop by loop. A candidate claimed within its
    // batch cost a test for nothing, so the batch shrinks when that happens
    // and grows while it does not; one worker claims loop by loop.
    const size_t workers = static_cast<size_t>(EngineWorkerCount());
    const bool several = workers > 1;
    const size_t kMinBatch = 64;
    const size_t kMaxBatch = 65536;
    // A loop whose candidates neither a scan nor the grid gives needs the
    // tree; with such a loop the tree is made beside the tests from the
    // start, rather than by one worker while the others wait for it.
    if (several && WorkersAtHand())
    {
        std::atomic<bool> needed(false);
        ParallelChunks(count, kTreeNeedChunk,
                       [&](size_t begin, size_t end, size_t)
                       {
                           // The largest loops, the likeliest to need it, first.
                           for (size_t k = end; k > begin && !needed.load(); --k)
                           {
                               const uint32_t i = static_cast<uint32_t>(k - 1);
                               const uint32_t below = smaller.empty() ? UINT32_MAX : smaller[i];
                               if (NeedsTree(boxes[i], below, gridded ? &cells : nullptr))
                                   needed.store(true);
                           }
                       });
        if (needed.load())
            tree.MakeBeside();
    }
    // The workers take the loops of a batch a few at a time, the last ones
    // (the largest, whose tests cost the most) first, so that no worker is
    // left with a run of large loops while the others wait.
    const size_t kTestChunk = 64;
    const size_t kTestTake = 16;
    size_t batchSize = several ? kMinBatch : 1;
    std::vector<std::vector<IslandEntry>> hits;
    // The tree's answers, one array per worker.
    std::vector<std::vector<IslandEntry>> found(several ? workers : 1);
    std::vector<char> claimed(count, 0);
    std::vector<IslandEntry> claims;
    std::vector<IslandEntry> ordered;
    for (uint32_t first = 0; first < count;)
    {
        const uint32_t last = static_cast<uint32_t>(std::min<size_t>(count, first + batchSize));
        if (hits.size() < last - first)
            hits.resize(last - first);
        const auto test = [&](size_t begin, size_t end, size_t chunk)
        {
            std::vector<IslandEntry>& answer = found[chunk];
            RingBands bands;
            for (size_t k = begin; k < end; ++k)
            {
                const uint32_t i = first + static_cast<uint32_t>(k);
                // The loops lie all over the heap: what the tests of the next
                // loops read is asked for ahead, the loop's polygon four
                // loops ahead, and two ahead the first points of its ring and
                // of the grid's cell (whose polygon was asked for before).
                if (i + 4 < count)
                    PrefetchLine(&refs[i + 4]->m_Polygon);
                if (i + 2 < count)
                {
                    const LoopRing& ring = refs[i + 2]->m_Polygon.outer();
                    if (!ring.empty())
                        PrefetchBytes(ring.data(),
                                      std::min<size_t>(ring.size() * sizeof(BoostPoint), 256));
                    if (gridded)
                        cells.Prefetch(boxes[i + 2]);
                }
                const BoostBox& box = boxes[i];
                const double area = areas[i];
                answer.clear();
                const auto wanted = [i, area, &areas](const IslandEntry& e)
                { return e.second != i && area > areas[e.second]; };
                const uint32_t below = smaller.empty() ? UINT32_MAX : smaller[i];
                // With smaller known, the loops of strictly smaller area are
                // exactly those placed before below: the grid's candidates
                // are told by their place, without a look at their areas.
                const auto placedBelow = [below](const IslandEntry& e) { return e.second < below; };
                const bool scanned =
                    below <= kScanAlways && ScanSmaller(entries, claimed, below, box, answer);
                // The grid's candidates that keep holds for.
                const auto gridAnswers = [&cells, &box, &answer](const auto& keep)
                {
                    return cells.Query(box,
                                       [&answer, &keep](const IslandEntry& e)
                                       {
                                           if (keep(e))
                                               answer.push_back(e);
                                       });
                };
                const bool gridAnswered =
                    !scanned && gridded &&
                    (smaller.empty() ? gridAnswers(wanted) : gridAnswers(placedBelow));
                if (!scanned && !gridAnswered)
                {
                    if (below > kScanInsteadOfTree ||
                        !ScanSmaller(entries, claimed, below, box, answer))
                        tree.Get().query(bgi::intersects(box) && bgi::satisfies(wanted),
                                         std::back_inserter(answer));
                }
                std::vector<IslandEntry>& within = hits[k];
                within.clear();
                if (answer.empty())
                    continue;
                const CQndClosedLoop& loop = *refs[i];
                const bool banded = (answer.size() >= kBandsMinCandidates ||
                                     loop.m_Polygon.outer().size() < kBandsMostRing) &&
                                    loop.m_Polygon.inners().empty() &&
                                    bands.Build(loop.m_Polygon.outer());
                for (const IslandEntry& candidate : answer)
                {
                    const int inside = banded ? bands.Test(candidate.first) : -1;
                    if (inside > 0 || (inside < 0 && bg::within(candidate.first, loop.m_Polygon)))
                        within.push_back(candidate);
                }
            }
        };
        const size_t size = last - first;
        if (several && size >= 2 * kTestChunk)
        {
            std::atomic<size_t> taken(0);
            std::atomic<bool> failed(false);
            ParallelChunks(std::min(workers, size / kTestChunk), 1,
                           [&](size_t, size_t, size_t worker)
                           {
                               for (;;)
                               {
                                   const size_t done = taken.fetch_add(kTestTake);
                                   if (done >= size || failed.load())
                                       break;
                                   const size_t end = size - done;
                                   try
                                   {
                                       test(end > kTestTake ? end - kTestTake : 0, end, worker);
                                   }
                                   catch (...)
                                   {
                                       failed.store(true);
                                       throw;
                                   }
                               }
                           });
        }
        else
            test(0, size, 0);

        bool wasted = false;
        for (uint32_t i = first; i < last; ++i)
        {
            claims.clear();
            for (const IslandEntry& candidate : hits[i - first])
            {
                if (claimed[candidate.second])
                    wasted = true;
                else
                    claims.push_back(candidate);
            }
            if (claims.empty())
                continue;
            for (const IslandEntry& claim : claims)
                claimed[claim.second] = 1;
            // Of the loops in the tree, only this loop's claims are marked;
            // the tree gives them in its order (the grid's answers, and the
            // tree's before the batch's removals, may be in another).
            if (claims.size() > 1)
            {
                BoostBox around(claims.front().first, claims.front().first);
                for (const IslandEntry& claim : claims)
                    bg::expand(around, claim.first);
                ordered.clear();
                tree.Get().query(bgi::intersects(around) &&
                                     bgi::satisfies([&claimed](const IslandEntry& e)
                                                    { return claimed[e.second] != 0; }),
                                 std::back_inserter(ordered));
                claims.swap(ordered);
            }
            CQndClosedLoop& loop = *refs[i];
            for (const IslandEntry& claim : claims)
                loop.m_Islands.push_back(refs[claim.second]);
            withIslands.push_back(&loop);
            for (const IslandEntry& claim : claims)
            {
                tree.Remove(claim);
                if (gridded)
                    cells.Remove(claim);
            }
        }
        first = last;
        if (several)
            batchSize =
                wasted ? std::max(kMinBatch, batchSize / 2) : std::min(kMaxBatch, batchSize * 2);
    }
    return kResultOk;
}

int BuildIslandOutlines(CQndClosedLoop& loop)
{
    // Most loops have no islands: nothing to outline, and no graph to make.
    if (loop.m_Islands.empty())
        return kResultOk;
    std::vector<CQndElement*> closedIslands;
    // The islands' elements by id, in the order met.
    std::vector<std::pair<int32_t, CQndElement*>> keyed;
    for (std::vector<LoopRef>::iterator it = loop.m_Islands.begin(); it != loop.m_Islands.end();
         ++it)
    {
        const CQndClosedLoop& island = **it;
        if (island.m_Element != NULL)
        {
            closedIslands.push_back(island.m_Element);
            continue;
        }
        // In key order: they are sorted by element id below.
        for (const LoopChain::Relation& step : island.m_Chain.right)
        {
            CQndElement* element = *step.second.m_Element;
            keyed.push_back(std::make_pair(element->m_Id, element));
        }
        for (MergedElementList::const_iterator merged = island.m_MergedElements.begin();
             merged != island.m_MergedElements.end(); ++merged)
            keyed.push_back(std::make_pair((**merged)->m_Id, **merged));
    }

    for (std::vector<CQndElement*>::iterator it = closedIslands.begin(); it != closedIslands.end();
         ++it)
    {
        loop.m_IslandOutlines.push_back(VertexList());
        (*it)->GetExtremePoints(loop.m_IslandOutlines.back());
    }

    // Touching islands share elements; each goes into the graph once, the
    // first met of those of one id, in ascending id (a stable sort: the ids
    // with the sign bit flipped are in the ids' order as unsigned numbers).
    StableSortByBits(keyed, [](const std::pair<int32_t, CQndElement*>& k)
                     { return static_cast<uint32_t>(k.first) ^ (uint32_t(1) << 31); });
    // Not owning: the elements stay the engine's.
    ElementList elements;
    for (size_t k = 0; k < keyed.size(); ++k)
        if (k == 0 || keyed[k].first != keyed[k - 1].first)
            elements.push_back(keyed[k].second);
    std::vector<std::pair<int32_t, CQndElement*>>().swap(keyed);
    NodeMap nodes = BuildNodeMap(elements);
    if (nodes.empty())
        return kResultOk;

    const bool optimize = g_Settings != NULL && g_Settings->m_OptimizeBoundary > 0;
    std::list<PointMap> outlines;
    LoopChain chain;
    VertexList vertices;
    while (!nodes.empty())
    {
        bool trimmed = false;
        CQndBoundaryNode startEdge;
        TraceNextLoop(nodes, chain, kWalkOutline, trimmed, startEdge);
        // An empty walk takes nothing away, so it would only come back.
        if (chain.empty())
            break;
        RemoveOutlineEdges(nodes, chain);
        if (optimize)
        {
            MergedElementList scratch;
            MergeCollinearElements(chain, scratch);
        }
        if (chain.size() > 1)
        {
            outlines.push_back(PointMap());
            DiscretizeChain(chain, outlines.back());
            ChainToPolylineVertices(chain, vertices);
        }
        else if (chain.size() == 1)
        {
            const CQndElement* element = *chain.right.begin()->second.m_Element;
            outlines.push_back(PointMap());
            GetCircleDivisionPoints(*element, outlines.back());
            element->GetExtremePoints(vertices);
        }
        if (!vertices.empty())
        {
            loop.m_IslandOutlines.push_back(VertexList());
            loop.m_IslandOutlines.back().swap(vertices);
        }
        chain.clear();
        RemoveNodesInside(nodes, outlines);
        if (g_AbortRequested)
            throw kCancelCode;
    }
    DestroyNodeMap(nodes);
    return kResultOk;
}

int BuildAllIslandOutlines(std::list<CQndClosedLoop>& loops)
{
    std::vector<CQndClosedLoop*> withIslands;
    for (CQndClosedLoop& loop : loops)
        if (!loop.m_Islands.empty())
            withIslands.push_back(&loop);
    return BuildAllIslandOutlines(withIslands);
}

int BuildAllIslandOutlines(const std::vector<CQndClosedLoop*>& withIslands)
{
    if (withIslands.empty())
        return kResultOk;
    // A loop's outlines are its own and the elements of its islands are only
    // read, so the loops can be done on any worker. The elements a loop makes
    // on the way are newer than all others and ordered among themselves as
    // they were made, and they go with the loop's graph: only how many there
    // were moves the counter on. The warnings are shown in list order.
    struct Outcome
    {
        std::vector<std::wstring> m_Warnings;
        int32_t m_Ids = 0;
        bool m_Done = false;
    };
    std::vector<Outcome> outcomes(withIslands.size());
    const int32_t firstId = g_ElementCounter.load();
    const auto showDone = [&outcomes]()
    {
        for (Outcome& outcome : outcomes)
        {
            if (!outcome.m_Done)
                break;
            for (std::wstring& text : outcome.m_Warnings)
                ShowWarning(std::move(text));
        }
    };
    try
    {
        const auto build = [&](size_t i)
        {
            std::vector<std::wstring>*& held = HeldWarnings();
            std::vector<std::wstring>* const saved = held;
            held = &outcomes[i].m_Warnings;
            try
            {
                ElementIdBlock ids(firstId);
                BuildIslandOutlines(*withIslands[i]);
                outcomes[i].m_Ids = ids.m_Taken;
            }
            catch (...)
            {
                held = saved;
                throw;
            }
            held = saved;
            outcomes[i].m_Done = true;
        };
        const size_t count = withIslands.size();
        if (!WorkersAtHand() || count < 2)
        {
            for (size_t i = 0; i < count; ++i)
                build(i);
        }
        else
        {
            // A loop's work grows with the steps of its islands, and a few
            // loops may hold most of them: the workers take the loops one at
            // a time, those with the most steps first, so that none is left
            // with a long one at the end while the others wait.
            std::vector<std::pair<size_t, size_t>> order;
            order.reserve(count);
            for (size_t i = 0; i < count; ++i)
            {
                size_t steps = 0;
                for (const LoopRef& island : withIslands[i]->m_Islands)
                    steps += 1 + island->m_Chain.size() + island->m_MergedElements.size();
                order.push_back(std::make_pair(steps, i));
            }
            std::stable_sort(order.begin(), order.end(),
                             [](const std::pair<size_t, size_t>& a,
                                const std::pair<size_t, size_t>& b) { return a.first > b.first; });
            std::atomic<size_t> taken(0);
            std::atomic<bool> failed(false);
            ParallelChunks(std::min(count, static_cast<size_t>(EngineWorkerCount())), 1,
                           [&](size_t, size_t, size_t)
                           {
                               for (;;)
                               {
                                   const size_t k = taken.fetch_add(1);
                                   if (k >= count || failed.load())
                                       break;
                                   try
                                   {
                                       build(order[k].second);
                                   }
                                   catch (...)
                                   {
                                       failed.store(true);
                                       throw;
                                   }
                               }
                           });
        }
    }
    catch (...)
    {
        showDone();
        throw;
    }
    showDone();
    int32_t taken = 0;
    for (const Outcome& outcome : outcomes)
        taken += outcome.m_Ids;
    g_ElementCounter.store(firstId + taken);
    return kResultOk;
}
