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
#include <vector>

template <size_t kMax, size_t kMin> class PackedOrder
{
public:
    struct Entry
    {
        BoostPoint m_Centre;
        size_t m_Index;
        // Whether the caller asks for this entry's place.
        bool m_Wanted;
    };

    // entries: the values' centres in value order; box: the bounds of all
    // values. Leaves the wanted entries where the tree's order puts them:
    // a part of the order that holds no wanted entry is left unsorted, as
    // its order moves no wanted entry. With parallel set, the parts below
    // the first few partitions are ordered on the engine's workers; each
    // part is its own range of entries, so the outcome is the same.
    static void Apply(std::vector<Entry>& entries, const BoostBox& box, bool parallel = false)
    {
        const size_t count = entries.size();
        if (count == 0)
            return;
        Counts counts{1, 1};
        for (size_t most = kMax; most < count; most *= kMax)
            counts.m_Max = most;
        counts.m_Min = kMin * (counts.m_Max / kMax);
        const size_t wanted = Wanted(entries.data(), entries.data() + count);
        if (!parallel || count < 2 * kPartMin)
        {
            Level(entries.data(), entries.data() + count, box, count, counts, wanted, nullptr);
            return;
        }
        Deferred deferred;
        deferred.m_Limit =
            std::max(kPartMin, count / (4 * static_cast<size_t>(EngineWorkerCount())));
        Level(entries.data(), entries.data() + count, box, count, counts, wanted, &deferred);
        const std::vector<Part>& parts = deferred.m_Parts;
        ParallelChunks(parts.size(), 1,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t i = begin; i < end; ++i)
                           {
                               const Part& part = parts[i];
                               Packets(part.m_First, part.m_Last, part.m_Box, part.m_Count,
                                       part.m_Counts, part.m_Next, part.m_Wanted, nullptr);
                           }
                       });
    }

private:
    // Parts smaller than this are never handed to a worker of their own.
    static const size_t kPartMin = 16384;

    struct Counts
    {
        size_t m_Max;
        size_t m_Min;
    };

    // A call of Packets left for later.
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
    struct Deferred
    {
        size_t m_Limit;
        std::vector<Part> m_Parts;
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

    static void Level(Entry* first, Entry* last, const BoostBox& box, size_t count,
                      const Counts& counts, size_t wanted, Deferred* deferred)
    {
        if (counts.m_Max <= 1 || wanted == 0)
            return;
        const Counts next{counts.m_Max / kMax, counts.m_Min / kMax};
        Packets(first, last, box, count, counts, next, wanted, deferred);
    }

    static void Packets(Entry* first, Entry* last, const BoostBox& box, size_t count,
                        const Counts& counts, const Counts& next, size_t wanted, Deferred* deferred)
    {
        if (wanted == 0)
            return;
        if (deferred != nullptr && count <= deferred->m_Limit)
        {
            deferred->m_Parts.push_back(Part{first, last, box, count, counts, next, wanted});
            return;
        }
        if (count <= counts.m_Max)
        {
            Level(first, last, box, count, next, wanted, deferred);
            return;
        }
        const size_t medianCount = MedianCount(count, counts);
        Entry* median = first + medianCount;
        const double width = bg::get<bg::max_corner, 0>(box) - bg::get<bg::min_corner, 0>(box);
        const double height = bg::get<bg::max_corner, 1>(box) - bg::get<bg::min_corner, 1>(box);
        BoostBox left = box;
        BoostBox right = box;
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
        const size_t leftWanted = Wanted(first, median);
        Packets(first, median, left, medianCount, counts, next, leftWanted, deferred);
        Packets(median, last, right, count - medianCount, counts, next, wanted - leftWanted,
                deferred);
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
