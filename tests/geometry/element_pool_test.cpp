// The element pool: slots handed out once at a time, reused, traded between
// threads, and given back to the system when the last one in use returns,
// with the free lists the threads still hold never read afterwards.
#include "geometry/element.h"
#include "geometry/element_pool.h"
#include "geometry/parallel.h"
#include "support/worker_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using element_pool::GetStats;
using element_pool::Give;
using element_pool::kElementSlots;
using element_pool::kNodeSlots;
using element_pool::PoolKind;
using element_pool::Take;

size_t SlotSize(PoolKind kind)
{
    return kind == kElementSlots ? element_pool::kElementSlotSize : element_pool::kNodeSlotSize;
}

class ElementPoolTest : public ::testing::TestWithParam<PoolKind>
{
protected:
    void SetUp() override
    {
        // The release checks need a pool that nothing else in this program
        // holds a slot of.
        ASSERT_EQ(0u, GetStats(GetParam()).m_InUse);
    }
};

TEST_P(ElementPoolTest, SlotsAreDistinctAlignedAndWholeUntilGivenBack)
{
    const PoolKind kind = GetParam();
    const size_t size = SlotSize(kind);
    // More than one block's worth, so that a second block is carved too.
    const size_t count = 5 * (size_t(1) << 20) / size;
    std::vector<unsigned char*> slots;
    for (size_t i = 0; i < count; ++i)
    {
        unsigned char* slot = static_cast<unsigned char*>(Take(kind));
        ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(slot) % 8);
        std::memset(slot, int(i & 0xff), size);
        slots.push_back(slot);
    }
    EXPECT_EQ(count, GetStats(kind).m_InUse);
    EXPECT_GE(GetStats(kind).m_Blocks, 3u);

    // No two slots overlap: sorted, each starts at least a slot after the last.
    std::vector<unsigned char*> sorted(slots);
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_GE(size_t(sorted[i] - sorted[i - 1]), size);
    // Every byte still holds what was written to its own slot.
    for (size_t i = 0; i < count; ++i)
        for (size_t b = 0; b < size; ++b)
            ASSERT_EQ(int(i & 0xff), slots[i][b]) << "slot " << i << " byte " << b;

    for (unsigned char* slot : slots)
        Give(kind, slot);
    Give(kind, nullptr);
    EXPECT_EQ(0u, GetStats(kind).m_InUse);
    EXPECT_EQ(0u, GetStats(kind).m_Blocks);
}

TEST_P(ElementPoolTest, GivenSlotsAreTakenAgainBeforeTheBlocksGrow)
{
    const PoolKind kind = GetParam();
    void* keep = Take(kind); // keeps the blocks
    // A block and a half: taken once more without reuse they would need more.
    const size_t count = 3 * (size_t(1) << 19) / SlotSize(kind);
    std::vector<void*> first;
    for (size_t i = 0; i < count; ++i)
        first.push_back(Take(kind));
    const size_t blocks = GetStats(kind).m_Blocks;
    for (void* slot : first)
        Give(kind, slot);
    std::vector<void*> again;
    for (size_t i = 0; i < count; ++i)
        again.push_back(Take(kind));
    EXPECT_EQ(blocks, GetStats(kind).m_Blocks);
    // Apart from the few carved but never handed out, the same slots.
    std::sort(first.begin(), first.end());
    std::sort(again.begin(), again.end());
    std::vector<void*> both;
    std::set_intersection(first.begin(), first.end(), again.begin(), again.end(),
                          std::back_inserter(both));
    EXPECT_GE(both.size(), count - 256);
    EXPECT_EQ(again.end(), std::adjacent_find(again.begin(), again.end()));
    for (void* slot : again)
        Give(kind, slot);
    Give(kind, keep);
    EXPECT_EQ(0u, GetStats(kind).m_Blocks);
}

// A thread that keeps free slots of its own while the pool gives its blocks
// back must not hand one of those out again: its next slot has to be usable.
TEST_P(ElementPoolTest, ThreadListsGoStaleWhenTheBlocksGo)
{
    const PoolKind kind = GetParam();
    const size_t size = SlotSize(kind);
    std::atomic<int> step{0};
    std::vector<void*> fromWorker;
    std::thread worker(
        [&]
        {
            // Takes a batch, and keeps the rest of it, then gives back what it took.
            for (int i = 0; i < 10; ++i)
                fromWorker.push_back(Take(kind));
            void* own = Take(kind);
            Give(kind, own);
            step = 1;
            while (step.load() != 2)
                std::this_thread::yield();
            // The blocks went meanwhile; what this thread kept is stale.
            void* slot = Take(kind);
            std::memset(slot, 0x5a, size);
            EXPECT_EQ(1u, GetStats(kind).m_Blocks);
            Give(kind, slot);
        });
    while (step.load() != 1)
        std::this_thread::yield();
    for (void* slot : fromWorker)
        Give(kind, slot);
    EXPECT_EQ(0u, GetStats(kind).m_InUse);
    EXPECT_EQ(0u, GetStats(kind).m_Blocks);
    step = 2;
    worker.join();
    EXPECT_EQ(0u, GetStats(kind).m_Blocks);
}

// Threads take slots, pass half of them to the next thread to give back and
// give back the rest themselves, all at once: no slot is handed out twice
// while in use, and all come back.
TEST_P(ElementPoolTest, ThreadsTradeSlots)
{
    const PoolKind kind = GetParam();
    const size_t size = SlotSize(kind);
    const int kThreads = 8;
    const int kRounds = 40;
    const int kPerRound = 300;
    std::vector<std::vector<unsigned char*>> handed(kThreads);
    // The round whose slots a thread was handed, and the last it gave back.
    std::vector<std::atomic<int>> filled(kThreads);
    std::vector<std::atomic<int>> consumed(kThreads);
    for (int t = 0; t < kThreads; ++t)
        filled[t] = consumed[t] = -1;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                const int next = (t + 1) % kThreads;
                const int from = (t + kThreads - 1) % kThreads;
                for (int round = 0; round < kRounds; ++round)
                {
                    std::vector<unsigned char*> mine;
                    for (int i = 0; i < kPerRound; ++i)
                    {
                        unsigned char* slot = static_cast<unsigned char*>(Take(kind));
                        std::memset(slot, t + 1, size);
                        mine.push_back(slot);
                    }
                    for (unsigned char* slot : mine)
                        if (slot[0] != t + 1 || slot[size - 1] != t + 1)
                            ++failures;
                    // The first half goes to the next thread, the rest back here.
                    while (consumed[next].load() != round - 1)
                        std::this_thread::yield();
                    handed[next].assign(mine.begin(), mine.begin() + kPerRound / 2);
                    filled[next] = round;
                    for (size_t i = kPerRound / 2; i < mine.size(); ++i)
                        Give(kind, mine[i]);
                    while (filled[t].load() != round)
                        std::this_thread::yield();
                    for (unsigned char* slot : handed[t])
                    {
                        if (slot[0] != from + 1 || slot[size - 1] != from + 1)
                            ++failures;
                        Give(kind, slot);
                    }
                    handed[t].clear();
                    consumed[t] = round;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0u, GetStats(kind).m_InUse);
    EXPECT_EQ(0u, GetStats(kind).m_Blocks);
}

// Threads that only take, all at once, carve fresh slots from the same
// blocks side by side: every slot is handed out to one of them only, whole,
// and none overlaps another, across the blocks they make between them.
TEST_P(ElementPoolTest, ThreadsCarvingFreshSlotsGetDistinctSlots)
{
    const PoolKind kind = GetParam();
    const size_t size = SlotSize(kind);
    const int kThreads = 8;
    // Between them more than three blocks' worth.
    const size_t perThread = 7 * (size_t(1) << 20) / size / kThreads + 1;
    std::vector<std::vector<unsigned char*>> taken(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                ++ready;
                while (ready.load() != kThreads)
                    std::this_thread::yield();
                for (size_t i = 0; i < perThread; ++i)
                {
                    unsigned char* slot = static_cast<unsigned char*>(Take(kind));
                    std::memset(slot, t + 1, size);
                    taken[t].push_back(slot);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GE(GetStats(kind).m_Blocks, 4u);
    std::vector<std::pair<unsigned char*, int>> all;
    for (int t = 0; t < kThreads; ++t)
        for (unsigned char* slot : taken[t])
            all.push_back(std::make_pair(slot, t));
    std::sort(all.begin(), all.end());
    for (size_t i = 1; i < all.size(); ++i)
        ASSERT_GE(size_t(all[i].first - all[i - 1].first), size);
    for (const auto& slot : all)
        for (size_t b = 0; b < size; ++b)
            ASSERT_EQ(slot.second + 1, slot.first[b]) << "byte " << b;
    for (const auto& slot : all)
        Give(kind, slot.first);
    EXPECT_EQ(0u, GetStats(kind).m_InUse);
    EXPECT_EQ(0u, GetStats(kind).m_Blocks);
}

// Threads counting in batches keep credit in the shared count while they
// run; once they have ended the count is exact again: the slots still
// taken, and when the last of them is given back by such a thread, the
// blocks go as it ends.
TEST_P(ElementPoolTest, BatchedThreadsSettleTheCountWhenTheyEnd)
{
    const PoolKind kind = GetParam();
    const int kThreads = 4;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                element_pool::CountInBatches();
                // Not a multiple of any batch, and every other slot given
                // back at once.
                for (int i = 0; i < 1001 + 37 * t; ++i)
                {
                    void* slot = Take(kind);
                    if (i % 2 == 0)
                        Give(kind, slot);
                    else
                        kept[t].push_back(slot);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    size_t keptCount = 0;
    for (const std::vector<void*>& slots : kept)
        keptCount += slots.size();
    EXPECT_EQ(keptCount, GetStats(kind).m_InUse);
    EXPECT_GT(GetStats(kind).m_Blocks, 0u);
    // Each thread now gives back what another one took.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                element_pool::CountInBatches();
                for (void* slot : kept[(t + 1) % kThreads])
                    Give(kind, slot);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0u, GetStats(kind).m_InUse);
    EXPECT_EQ(0u, GetStats(kind).m_Blocks);
}

INSTANTIATE_TEST_SUITE_P(Pools, ElementPoolTest, ::testing::Values(kElementSlots, kNodeSlots));

// Elements and their list nodes live in the pools; a list's nodes move with
// splice and die with the list, wherever that happens.
TEST(ElementPoolUse, ElementsAndListNodesComeFromThePools)
{
    ASSERT_EQ(0u, GetStats(kElementSlots).m_InUse);
    ASSERT_EQ(0u, GetStats(kNodeSlots).m_InUse);
    ElementList a;
    ElementList b;
    for (int i = 0; i < 100; ++i)
        a.push_back(
            new CQndElement(std::vector<AcGePoint2d>{AcGePoint2d(i, 0), AcGePoint2d(i, 1)}));
    EXPECT_EQ(100u, GetStats(kElementSlots).m_InUse);
    EXPECT_EQ(100u, GetStats(kNodeSlots).m_InUse);
    b.splice(b.end(), a, a.begin(), std::next(a.begin(), 40));
    EXPECT_EQ(100u, GetStats(kNodeSlots).m_InUse);
    EXPECT_EQ(0.0, b.front()->GetStartPoint().x);
    EXPECT_EQ(40.0, a.front()->GetStartPoint().x);
    std::thread other(
        [&]
        {
            for (CQndElement* element : b)
                delete element;
            b.clear();
        });
    other.join();
    EXPECT_EQ(60u, GetStats(kElementSlots).m_InUse);
    EXPECT_EQ(60u, GetStats(kNodeSlots).m_InUse);
    for (CQndElement* element : a)
        delete element;
    a.clear();
    EXPECT_EQ(0u, GetStats(kElementSlots).m_InUse);
    EXPECT_EQ(0u, GetStats(kNodeSlots).m_Blocks);
}

// The engine's workers count in batches only while they run their part of a
// call: once the call is over the count is exact though the threads are kept,
// and when a later call gives every slot back on them, the blocks go.
TEST(ElementPoolUse, WorkersSettleTheCountAtTheEndOfEveryCall)
{
    WorkerCount threads(4);
    const KeepEngineWorkers keep;
    ASSERT_EQ(0u, GetStats(kElementSlots).m_InUse);
    // Not a multiple of any batch.
    const size_t kCount = 4001;
    std::vector<void*> slots(kCount);
    std::mutex lock;
    std::set<std::thread::id> takers;
    std::set<std::thread::id> givers;
    auto onWorkers = [&](std::set<std::thread::id>& ids, void (*use)(void*&))
    {
        std::atomic<int> entered(0);
        ParallelChunks(kCount, 100,
                       [&](size_t begin, size_t end, size_t)
                       {
                           // The first chunk waits for a second thread to
                           // begin one, so that the workers take part.
                           ++entered;
                           while (entered.load() < 2)
                               std::this_thread::yield();
                           for (size_t i = begin; i < end; ++i)
                               use(slots[i]);
                           std::lock_guard<std::mutex> guard(lock);
                           ids.insert(std::this_thread::get_id());
                       });
    };
    onWorkers(takers, [](void*& slot) { slot = Take(kElementSlots); });
    EXPECT_GT(takers.size(), 1u);
    EXPECT_EQ(kCount, GetStats(kElementSlots).m_InUse);
    onWorkers(givers,
              [](void*& slot)
              {
                  Give(kElementSlots, slot);
                  slot = nullptr;
              });
    EXPECT_GT(givers.size(), 1u);
    EXPECT_EQ(0u, GetStats(kElementSlots).m_InUse);
    EXPECT_EQ(0u, GetStats(kElementSlots).m_Blocks);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer a slot given back is poisoned: reading a
// deleted element is reported as in the heap.
TEST(ElementPoolDeathTest, ReadingADeletedElementIsReported)
{
    EXPECT_DEATH(
        {
            CQndElement* element =
                new CQndElement(std::vector<AcGePoint2d>{AcGePoint2d(0, 0), AcGePoint2d(1, 1)});
            CQndElement* keep =
                new CQndElement(std::vector<AcGePoint2d>{AcGePoint2d(0, 0), AcGePoint2d(2, 2)});
            delete element;
            volatile double length = element->m_Length;
            (void)length;
            delete keep;
        },
        "use-after-poison");
}
#endif
