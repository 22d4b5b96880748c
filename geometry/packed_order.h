// The bulk loading of an R-tree, reduced to the order in which it leaves the
// values: the tree holds them in its leaves in that order, its iteration
// meets them in it, and a box query meets those it finds in it. The same
// partitions around the same medians by the values' centres as the tree's
// loader makes, without nodes. kMax and kMin are the tree's largest and
// smallest node sizes.
#pragma once
#include "geometry/geometry_types.h"
#include "geometry/parallel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

template <size_t kMax, size_t kMin> class PackedOrder
{
public:
    // 24 bytes rather than 32: the partitions move the entries about many
    // times over, and a place fits in 32 bits.
    struct Entry
    {
        Entry() = default;
        Entry(const BoostPoint& centre, size_t index, bool wanted)
            : m_Centre(centre), m_Index(static_cast<uint32_t>(index)), m_Wanted(wanted)
        {
        }

        BoostPoint m_Centre;
        uint32_t m_Index;
        // Whether the caller asks for this entry's place.
        bool m_Wanted;
    };

    // entries: the values' centres in value order; box: the bounds of all
    // values. Leaves the wanted entries where the tree's order puts them:
    // a part of the order that holds no wanted entry is left unsorted, as
    // its order moves no wanted entry. With parallel set, the parts of each
    // of the first few levels of partitions, and then the parts below them,
    // are ordered on the engine's workers; each part is its own range of
    // entries, so the outcome is the same. Entries: a vector of Entry, of
    // any allocator.
    template <class Entries>
    static void Apply(Entries& entries, const BoostBox& box, bool parallel = false)
    {
        const size_t count = entries.size();
        if (count == 0)
            return;
        if (count > UINT32_MAX)
            throw std::length_error("PackedOrder");
        Counts counts{1, 1};
        for (size_t most = kMax; most < count; most *= kMax)
            counts.m_Max = most;
        counts.m_Min = kMin * (counts.m_Max / kMax);
        const size_t wanted = Wanted(entries.data(), entries.data() + count);
        if (!parallel || count < 2 * kPartMin)
        {
            Level(entries.data(), entries.data() + count, box, count, counts, wanted);
            return;
        }
        const size_t limit =
            std::max(kPartMin, count / (4 * static_cast<size_t>(EngineWorkerCount())));
        // The partitions above the limit a level at a time: the parts of one
        // level are ranges of their own, split on the workers side by side.
        std::vector<Part> level(1, Part{entries.data(), entries.data() + count, box, count, counts,
                                        Counts{counts.m_Max / kMax, counts.m_Min / kMax}, wanted});
        if (counts.m_Max <= 1)
            level.clear();
        while (!level.empty())
        {
            std::vector<Part> below(level.size() * 2);
            std::vector<char> made(level.size() * 2, 0);
            ParallelChunks(level.size(), 1,
                           [&](size_t begin, size_t end, size_t)
                           {
                               for (size_t i = begin; i < end; ++i)
                                   Split(level[i], limit, &below[2 * i], &made[2 * i]);
                           });
            level.clear();
            for (size_t i = 0; i < below.size(); ++i)
                if (made[i])
                    level.push_back(below[i]);
        }
    }

private:
    // Parts smaller than this are never handed to a worker of their own.
    static const size_t kPartMin = 16384;

    struct Counts
    {
        size_t m_Max;
        size_t m_Min;
    };

    // A call of Packets still to be made.
    struct Part
    {
        Entry* m_First;
        Entry* m_Last;
        BoostBox m_Box;
        size_t m_Count;
        Counts m_Counts;
        Counts m_Next;
        size_t m_Wanted;
    };

    static bool XLess(const Entry& a, const Entry& b)
    {
        return bg::get<0>(a.m_Centre) < bg::get<0>(b.m_Centre);
    }
    static bool YLess(const Entry& a, const Entry& b)
    {
        return bg::get<1>(a.m_Centre) < bg::get<1>(b.m_Centre);
    }

    static size_t Wanted(const Entry* first, const Entry* last)
    {
        size_t wanted = 0;
        for (; first != last; ++first)
            wanted += first->m_Wanted ? 1 : 0;
        return wanted;
    }

    // One step of Packets on a part above limit, whose halves (if it is
    // split) go to halves[0] and halves[1], made[i] set for each that is
    // still to be ordered. A part at or below limit is ordered in full.
    static void Split(const Part& part, size_t limit, Part* halves, char* made)
    {
        Entry* const first = part.m_First;
        Entry* const last = part.m_Last;
        if (part.m_Wanted == 0)
            return;
        if (part.m_Count <= limit)
        {
            Packets(first, last, part.m_Box, part.m_Count, part.m_Counts, part.m_Next,
                    part.m_Wanted);
            return;
        }
        if (part.m_Count <= part.m_Counts.m_Max)
        {
            // What Level does: the same range a level down, unsplit.
            if (part.m_Next.m_Max <= 1)
                return;
            halves[0] =
                Part{first,        last,
                     part.m_Box,   part.m_Count,
                     part.m_Next,  Counts{part.m_Next.m_Max / kMax, part.m_Next.m_Min / kMax},
                     part.m_Wanted};
            made[0] = 1;
            return;
        }
        BoostBox left;
        BoostBox right;
        Entry* const median =
            Partition(first, last, part.m_Box, part.m_Count, part.m_Counts, left, right);
        const size_t medianCount = static_cast<size_t>(median - first);
        const size_t leftWanted = Wanted(first, median);
        halves[0] = Part{first, median, left, medianCount, part.m_Counts, part.m_Next, leftWanted};
        halves[1] = Part{median,
                         last,
                         right,
                         part.m_Count - medianCount,
                         part.m_Counts,
                         part.m_Next,
                         part.m_Wanted - leftWanted};
        made[0] = 1;
        made[1] = 1;
    }

    // The split of Packets: the entries around their median along the
    // box's longer side, and the two halves of the box.
    static Entry* Partition(Entry* first, Entry* last, const BoostBox& box, size_t count,
                            const Counts& counts, BoostBox& left, BoostBox& right)
    {
        const size_t medianCount = MedianCount(count, counts);
        Entry* median = first + medianCount;
        const double width = bg::get<bg::max_corner, 0>(box) - bg::get<bg::min_corner, 0>(box);
        const double height = bg::get<bg::max_corner, 1>(box) - bg::get<bg::min_corner, 1>(box);
        left = box;
        right = box;
        if (width < height)
        {
            std::nth_element(first, median, last, YLess);
            const double middle = bg::get<bg::min_corner, 1>(box) + height / 2;
            bg::set<bg::max_corner, 1>(left, middle);
            bg::set<bg::min_corner, 1>(right, middle);
        }
        else
        {
            std::nth_element(first, median, last, XLess);
            const double middle = bg::get<bg::min_corner, 0>(box) + width / 2;
            bg::set<bg::max_corner, 0>(left, middle);
            bg::set<bg::min_corner, 0>(right, middle);
        }
        return median;
    }

    static void Level(Entry* first, Entry* last, const BoostBox& box, size_t count,
                      const Counts& counts, size_t wanted)
    {
        if (counts.m_Max <= 1 || wanted == 0)
            return;
        const Counts next{counts.m_Max / kMax, counts.m_Min / kMax};
        Packets(first, last, box, count, counts, next, wanted);
    }

    static void Packets(Entry* first, Entry* last, const BoostBox& box, size_t count,
                        const Counts& counts, const Counts& next, size_t wanted)
    {
        if (wanted == 0)
            return;
        if (count <= counts.m_Max)
        {
            Level(first, last, box, count, next, wanted);
            return;
        }
        BoostBox left;
        BoostBox right;
        Entry* const median = Partition(first, last, box, count, counts, left, right);
        const size_t medianCount = static_cast<size_t>(median - first);
        const size_t leftWanted = Wanted(first, median);
        Packets(first, median, left, medianCount, counts, next, leftWanted);
        Packets(median, last, right, count - medianCount, counts, next, wanted - leftWanted);
    }

    static size_t MedianCount(size_t count, const Counts& counts)
    {
        size_t n = count / counts.m_Max;
        size_t r = count % counts.m_Max;
        size_t median = (n / 2) * counts.m_Max;
        if (r != 0)
        {
            if (counts.m_Min <= r)
                median = ((n + 1) / 2) * counts.m_Max;
            else
            {
                const size_t rest = count - counts.m_Min;
                n = rest / counts.m_Max;
                r = rest % counts.m_Max;
                if (r == 0)
                    median = ((n + 1) / 2) * counts.m_Max;
                else if (n == 0)
                    median = r;
                else
                    median = ((n + 2) / 2) * counts.m_Max;
            }
        }
        return median;
    }
};

template <size_t kMax, size_t kMin> const size_t PackedOrder<kMax, kMin>::kPartMin;
