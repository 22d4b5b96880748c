// Sorting records by their point, x first and then y, in the order
// std::stable_sort with PointLess leaves them, on the engine's workers.
#pragma once

#include "engine/node_graph.h"
#include "geometry/clamped_cell.h"
#include "geometry/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// Records fewer than this are sorted as they are.
const size_t kPointSortDirect = 4096;
// Records per bucket on average.
const size_t kPointSortBucketLoad = 32;
// Most buckets: the per-chunk counts stay small.
const size_t kPointSortMostBuckets = size_t(1) << 18;
// Records one worker counts and files at least.
const size_t kPointSortChunk = 65536;
// Most records of a bucket sorted by insertion; a fuller one is merge sorted.
const size_t kPointSortInsertMost = 64;
// Buckets one worker sorts at least.
const size_t kPointSortBucketChunk = 1024;

// Sorts the records (anything with an m_Point of finite coordinates) by
// PointLess, equal points in the order they came, as ParallelStableSort does.
//
// The records are first filed into buckets by x: the bucket of a value is
// floor((x - low) * scale), which never decreases as x grows since each of
// its roundings never does, so a record in a lower bucket has a smaller x and
// comes first in the stable order as well. Each bucket keeps its records in
// the order they came and is then sorted on its own by the full comparison.
// When the x values span no range, or one too wide or too narrow for a
// scale to be taken of it, the records are sorted as they are.
template <class Record> void PointStableSort(std::vector<Record>& records)
{
    const size_t count = records.size();
    if (count < kPointSortDirect || count > UINT32_MAX)
    {
        ParallelStableSort(records, PointLess());
        return;
    }
    double low = records[0].m_Point.x;
    double high = low;
    for (const Record& record : records)
    {
        low = std::min(low, record.m_Point.x);
        high = std::max(high, record.m_Point.x);
    }
    const double range = high - low;
    if (!(range > 0.0) || !std::isfinite(range))
    {
        ParallelStableSort(records, PointLess());
        return;
    }
    const size_t buckets =
        std::max<size_t>(1, std::min(kPointSortMostBuckets, count / kPointSortBucketLoad));
    const double scale = static_cast<double>(buckets) / range;
    if (!std::isfinite(scale))
    {
        ParallelStableSort(records, PointLess());
        return;
    }
    auto bucketOf = [low, scale, buckets](double x)
    { return ClampedCell((x - low) * scale, buckets); };

    // Each chunk counts its records per bucket; a chunk's records of one
    // bucket go after those of the chunks before it, so the filing keeps the
    // order they came in for any number of chunks. About one chunk per
    // worker, so that the counts take little room.
    std::vector<uint32_t> bucketOfRecord(count);
    std::vector<std::vector<uint32_t>> counts(MaxParallelChunks());
    std::vector<size_t> chunkBegin(MaxParallelChunks() + 1);
    const size_t perWorker = count / static_cast<size_t>(EngineWorkerCount()) + 1;
    const size_t chunks = ParallelChunks(count, std::max(kPointSortChunk, perWorker),
                                         [&](size_t begin, size_t end, size_t chunk)
                                         {
                                             std::vector<uint32_t>& mine = counts[chunk];
                                             mine.assign(buckets, 0);
                                             for (size_t i = begin; i < end; ++i)
                                             {
                                                 const size_t bucket =
                                                     bucketOf(records[i].m_Point.x);
                                                 bucketOfRecord[i] = static_cast<uint32_t>(bucket);
                                                 ++mine[bucket];
                                             }
                                             chunkBegin[chunk] = begin;
                                         });
    chunkBegin[chunks] = count;
    // Each chunk's first place in every bucket, and where the buckets start.
    std::vector<size_t> starts(buckets + 1);
    uint32_t place = 0;
    for (size_t bucket = 0; bucket < buckets; ++bucket)
    {
        starts[bucket] = place;
        for (size_t chunk = 0; chunk < chunks; ++chunk)
        {
            const uint32_t here = counts[chunk][bucket];
            counts[chunk][bucket] = place;
            place += here;
        }
    }
    starts[buckets] = place;
    std::vector<Record> filed(count);
    ParallelChunks(chunks, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t chunk = begin; chunk < end; ++chunk)
                       {
                           std::vector<uint32_t>& next = counts[chunk];
                           for (size_t i = chunkBegin[chunk]; i < chunkBegin[chunk + 1]; ++i)
                               filed[next[bucketOfRecord[i]]++] = records[i];
                       }
                   });
    std::vector<std::vector<uint32_t>>().swap(counts);
    std::vector<uint32_t>().swap(bucketOfRecord);
    ParallelChunks(buckets, kPointSortBucketChunk,
                   [&](size_t begin, size_t end, size_t)
                   {
                       const PointLess less;
                       for (size_t bucket = begin; bucket < end; ++bucket)
                       {
                           Record* const first = filed.data() + starts[bucket];
                           Record* const last = filed.data() + starts[bucket + 1];
                           if (last - first > static_cast<std::ptrdiff_t>(kPointSortInsertMost))
                           {
                               std::stable_sort(first, last, less);
                               continue;
                           }
                           // Each record goes down past the greater ones only,
                           // so equal ones keep their order.
                           for (Record* next = first + 1; next < last; ++next)
                           {
                               const Record moving = *next;
                               Record* place = next;
                               for (; place > first && less(moving, place[-1]); --place)
                                   *place = place[-1];
                               *place = moving;
                           }
                       }
                   });
    records.swap(filed);
}
