// The parallel phases' chunking: every item once, chunks in item order, the
// calling thread alone for small inputs or one worker, and failures of a
// chunk reaching the caller only after every thread has ended.
#include "geometry/parallel.h"
#include "services/cancel_poll.h"
#include "support/worker_count.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
struct ChunkCase
{
    int threads;
    size_t count;
    size_t minChunk;
};

TEST(ParallelChunksTest, CoversEveryItemOnceInOrderedContiguousChunks)
{
    const ChunkCase cases[] = {
        {1, 0, 1},     {1, 1000, 1}, {2, 1, 1},       {2, 7, 1},  {3, 1000, 1},
        {8, 1000, 16}, {8, 15, 16},  {8, 100000, 64}, {5, 33, 0}, {64, 200, 1},
    };
    for (const ChunkCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "threads " << c.threads << ", count " << c.count
                                        << ", min chunk " << c.minChunk);
        WorkerCount threads(c.threads);
        std::vector<std::atomic<int>> visits(c.count);
        std::mutex mutex;
        std::vector<std::pair<size_t, std::pair<size_t, size_t>>> ranges;
        const size_t chunks =
            ParallelChunks(c.count, c.minChunk,
                           [&](size_t begin, size_t end, size_t chunk)
                           {
                               for (size_t i = begin; i < end; ++i)
                                   ++visits[i];
                               std::lock_guard<std::mutex> lock(mutex);
                               ranges.push_back(std::make_pair(chunk, std::make_pair(begin, end)));
                           });
        ASSERT_EQ(ranges.size(), chunks);
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(visits[i].load(), 1) << "item " << i;
        std::sort(ranges.begin(), ranges.end());
        size_t expectedBegin = 0;
        for (size_t i = 0; i < ranges.size(); ++i)
        {
            EXPECT_EQ(ranges[i].first, i);
            EXPECT_EQ(ranges[i].second.first, expectedBegin);
            EXPECT_LT(ranges[i].second.first, ranges[i].second.second);
            if (c.minChunk > 0 && i + 1 < ranges.size())
                EXPECT_GE(ranges[i].second.second - ranges[i].second.first, c.minChunk);
            expectedBegin = ranges[i].second.second;
        }
        EXPECT_EQ(expectedBegin, c.count);
        if (c.count == 0)
            EXPECT_EQ(chunks, 0u);
    }
}

TEST(ParallelChunksTest, OneWorkerOrASmallInputStaysOnTheCallingThread)
{
    const std::pair<int, size_t> cases[] = {{1, 100000}, {8, 10}};
    for (const auto& c : cases)
    {
        WorkerCount threads(c.first);
        std::vector<std::thread::id> seen;
        ParallelChunks(c.second, 16,
                       [&](size_t, size_t, size_t) { seen.push_back(std::this_thread::get_id()); });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], std::this_thread::get_id());
    }
}

// A phase started from inside another phase's items runs on the thread of
// that item: eight workers that each started eight more would crowd the
// machine. Every item of the inner phase is still done once, in order.
TEST(ParallelChunksTest, APhaseInsideAnotherRunsOnTheItemsThread)
{
    WorkerCount threads(4);
    std::mutex lock;
    std::vector<std::pair<size_t, size_t>> outer;
    std::atomic<int> innerChunks(0);
    std::atomic<int> foreign(0);
    ParallelChunks(64, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       const std::thread::id own = std::this_thread::get_id();
                       std::vector<size_t> seen;
                       const size_t chunks =
                           ParallelChunks(1000, 1,
                                          [&](size_t b, size_t e, size_t)
                                          {
                                              ++innerChunks;
                                              if (std::this_thread::get_id() != own)
                                                  ++foreign;
                                              for (size_t i = b; i < e; ++i)
                                                  seen.push_back(i);
                                          });
                       EXPECT_EQ(1u, chunks);
                       ASSERT_EQ(1000u, seen.size());
                       for (size_t i = 0; i < seen.size(); ++i)
                           ASSERT_EQ(i, seen[i]);
                       std::lock_guard<std::mutex> guard(lock);
                       outer.push_back(std::make_pair(begin, end));
                   });
    EXPECT_EQ(0, foreign.load());
    EXPECT_EQ(static_cast<int>(outer.size()), innerChunks.load());
    EXPECT_GT(outer.size(), 1u);
    // Once the phase is over, the calling thread starts workers again.
    std::set<std::thread::id> ids;
    ParallelChunks(64, 1,
                   [&](size_t, size_t, size_t)
                   {
                       std::this_thread::sleep_for(std::chrono::milliseconds(2));
                       std::lock_guard<std::mutex> guard(lock);
                       ids.insert(std::this_thread::get_id());
                   });
    EXPECT_GT(ids.size(), 1u);
}

TEST(ParallelChunksTest, TheLowestFailingChunkReachesTheCallerAfterAllThreadsEnd)
{
    WorkerCount threads(4);
    std::atomic<int> running(0);
    std::atomic<int> finished(0);
    try
    {
        ParallelChunks(64, 1,
                       [&](size_t begin, size_t, size_t chunk)
                       {
                           ++running;
                           std::this_thread::sleep_for(std::chrono::milliseconds(1));
                           if (chunk == 5 || chunk == 9)
                           {
                               --running;
                               throw std::runtime_error("chunk " + std::to_string(chunk) + " at " +
                                                        std::to_string(begin));
                           }
                           --running;
                           ++finished;
                       });
        FAIL() << "the failure of a chunk was swallowed";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).substr(0, 7), "chunk 5");
    }
    EXPECT_EQ(running.load(), 0) << "a chunk was still running when the caller went on";
    EXPECT_LT(finished.load(), 62) << "chunks went on being started after a failure";
}

// Helper threads poll on counters of their own: the run's counter is left
// as it was, every 20 steps of a thread see a cancel, and the single-worker
// path polls on the run's counter as the sequential code always did.
TEST(ParallelChunksTest, CancelPollOnHelperThreadsCountsPerThread)
{
    std::unique_ptr<CAppContext> context(new CAppContext);
    g_AbortRequested = false;
    EXPECT_NO_THROW(CancelPoll());
    for (int workers : {4, 1})
    {
        SCOPED_TRACE(workers);
        WorkerCount threads(workers);
        context->m_StepCounter = 7;
        std::atomic<int> polls(0);
        // 1010 polls, ten per item, no cancel: nothing thrown.
        ParallelChunks(101, 1,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t item = begin; item < end; ++item)
                               for (int i = 0; i < 10; ++i)
                               {
                                   CancelPoll();
                                   ++polls;
                               }
                       });
        EXPECT_EQ(polls.load(), 1010);
        if (workers > 1)
            EXPECT_EQ(context->m_StepCounter, 7) << "a helper thread counted on the run's counter";
        else
            EXPECT_EQ(context->m_StepCounter, (7 + 1010) % kCancelPollInterval);
        EXPECT_EQ(WorkerStepCounter(), nullptr);

        g_AbortRequested = true;
        int code = 0;
        polls = 0;
        try
        {
            ParallelChunks(1000, 10,
                           [&](size_t begin, size_t end, size_t)
                           {
                               for (size_t i = begin; i < end; ++i)
                               {
                                   CancelPoll();
                                   ++polls;
                               }
                           });
        }
        catch (int thrown)
        {
            code = thrown;
        }
        g_AbortRequested = false;
        EXPECT_EQ(code, kCancelCode);
        EXPECT_LT(polls.load(), workers * kCancelPollInterval) << "a thread went past its poll";
        EXPECT_EQ(WorkerStepCounter(), nullptr);
    }
}
// A task beside the calling thread: on a helper with more than one worker,
// lending it one of them, and with one worker first and on the caller; its
// own phases run in place and its polls leave the run's counter alone.
// A limit caps the workers of the thread that holds it, nests with the lower
// one holding, and gives the count back when it goes; other threads keep
// the configured count all along.
TEST(EngineWorkerLimitTest, CapsTheHoldingThreadOnlyAndNests)
{
    WorkerCount threads(6);
    ASSERT_EQ(EngineWorkerCount(), 6);
    {
        const EngineWorkerLimit four(4);
        EXPECT_EQ(EngineWorkerCount(), 4);
        {
            const EngineWorkerLimit none(0);
            EXPECT_EQ(EngineWorkerCount(), 4) << "no limit leaves the outer one";
            const EngineWorkerLimit eight(8);
            EXPECT_EQ(EngineWorkerCount(), 4) << "a higher limit leaves the lower one";
            const EngineWorkerLimit one(1);
            EXPECT_EQ(EngineWorkerCount(), 1);
        }
        EXPECT_EQ(EngineWorkerCount(), 4);
        int elsewhere = 0;
        std::thread([&]() { elsewhere = EngineWorkerCount(); }).join();
        EXPECT_EQ(elsewhere, 6);
    }
    EXPECT_EQ(EngineWorkerCount(), 6);
}

// Under a limit of one, the phases and a task beside stay on the calling
// thread; the items are still all done, in order.
TEST(EngineWorkerLimitTest, OneWorkerKeepsEveryPhaseOnTheCallingThread)
{
    WorkerCount threads(8);
    const EngineWorkerLimit one(1);
    std::vector<size_t> seen;
    std::set<std::thread::id> ids;
    const size_t chunks = ParallelChunks(100000, 1,
                                         [&](size_t begin, size_t end, size_t)
                                         {
                                             ids.insert(std::this_thread::get_id());
                                             for (size_t i = begin; i < end; ++i)
                                                 seen.push_back(i);
                                         });
    EXPECT_EQ(chunks, 1u);
    ASSERT_EQ(seen.size(), 100000u);
    EXPECT_EQ(seen.back(), 99999u);
    std::thread::id sideThread;
    RunBeside([&]() { sideThread = std::this_thread::get_id(); },
              [&]() { ids.insert(std::this_thread::get_id()); });
    EXPECT_EQ(sideThread, std::this_thread::get_id());
    EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(RunBesideTest, SideRunsOnAHelperThatMainsPhasesLeaveOut)
{
    std::unique_ptr<CAppContext> context(new CAppContext);
    g_AbortRequested = false;
    for (int workers : {1, 2, 4})
    {
        SCOPED_TRACE(workers);
        WorkerCount threads(workers);
        context->m_StepCounter = 3;
        std::thread::id sideThread;
        size_t sideChunks = 0;
        std::atomic<bool> sideDone(false);
        bool sideFirst = false;
        std::mutex lock;
        std::set<std::thread::id> mainThreads;
        RunBeside(
            [&]()
            {
                sideThread = std::this_thread::get_id();
                sideChunks = ParallelChunks(1000, 1, [](size_t, size_t, size_t) {});
                for (int i = 0; i < 5; ++i)
                    CancelPoll();
                sideDone = true;
            },
            [&]()
            {
                sideFirst = sideDone;
                ParallelChunks(64, 1,
                               [&](size_t, size_t, size_t)
                               {
                                   std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                   std::lock_guard<std::mutex> guard(lock);
                                   mainThreads.insert(std::this_thread::get_id());
                               });
            });
        EXPECT_EQ(sideChunks, 1u);
        if (workers == 1)
        {
            EXPECT_EQ(sideThread, std::this_thread::get_id());
            EXPECT_TRUE(sideFirst);
            EXPECT_EQ(context->m_StepCounter, 8);
        }
        else
        {
            EXPECT_NE(sideThread, std::this_thread::get_id());
            EXPECT_EQ(mainThreads.count(sideThread), 0u);
            EXPECT_LE(mainThreads.size(), static_cast<size_t>(workers - 1));
            EXPECT_EQ(context->m_StepCounter, 3) << "the helper polled on the run's counter";
        }
        EXPECT_EQ(LentWorkers(), 0);
    }
}

// Either task failing reaches the caller only once both have ended; main's
// failure comes first when both fail.
TEST(RunBesideTest, FailuresReachTheCallerAfterBothEnd)
{
    WorkerCount threads(4);
    struct Case
    {
        bool sideFails;
        bool mainFails;
        int expected;
    };
    const Case cases[] = {{true, false, 1}, {false, true, 2}, {true, true, 2}};
    for (const Case& c : cases)
    {
        std::atomic<int> ended(0);
        int code = 0;
        try
        {
            RunBeside(
                [&]()
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    ++ended;
                    if (c.sideFails)
                        throw 1;
                },
                [&]()
                {
                    ++ended;
                    if (c.mainFails)
                        throw 2;
                });
        }
        catch (int thrown)
        {
            code = thrown;
            EXPECT_EQ(ended.load(), 2) << "a task was still running";
        }
        EXPECT_EQ(code, c.expected);
        EXPECT_EQ(LentWorkers(), 0);
    }
}
} // namespace
