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

// While side runs on a worker, main's phases run on one thread fewer and
// never on side's thread; side's own phase runs in place and its polls leave
// the run's counter alone. On one worker side runs first, on the caller.
TEST(RunBesideTest, SideRunsOnAWorkerThatMainsPhasesLeaveOut)
{
    std::unique_ptr<CAppContext> context(new CAppContext);
    g_AbortRequested = false;
    const std::thread::id caller = std::this_thread::get_id();
    for (int workers : {1, 2, 4, 6})
    {
        SCOPED_TRACE(workers);
        WorkerCount threads(workers);
        context->m_StepCounter = 3;
        std::thread::id sideThread;
        size_t sideChunks = 0;
        std::atomic<bool> sideStarted(false);
        std::atomic<bool> mainPhaseDone(false);
        std::atomic<bool> sideDone(false);
        bool sideFirst = false;
        std::mutex lock;
        std::set<std::thread::id> mainThreads;
        std::atomic<int> active(0);
        std::atomic<int> mostActive(0);
        RunBeside(
            [&]()
            {
                sideThread = std::this_thread::get_id();
                sideStarted = true;
                sideChunks = ParallelChunks(1000, 1, [](size_t, size_t, size_t) {});
                for (int i = 0; i < 5; ++i)
                    CancelPoll();
                // On a worker, side holds it for as long as main's phase runs.
                while (sideThread != caller && !mainPhaseDone.load())
                    std::this_thread::yield();
                sideDone = true;
            },
            [&]()
            {
                sideFirst = sideDone;
                while (workers > 1 && !sideStarted.load())
                    std::this_thread::yield();
                ParallelChunks(64, 1,
                               [&](size_t, size_t, size_t)
                               {
                                   const int now = ++active;
                                   int most = mostActive.load();
                                   while (now > most &&
                                          !mostActive.compare_exchange_weak(most, now))
                                   {
                                   }
                                   std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                   {
                                       std::lock_guard<std::mutex> guard(lock);
                                       mainThreads.insert(std::this_thread::get_id());
                                   }
                                   --active;
                               });
                mainPhaseDone = true;
            });
        EXPECT_TRUE(sideDone.load());
        EXPECT_EQ(sideChunks, 1u);
        if (workers == 1)
        {
            EXPECT_EQ(sideThread, caller);
            EXPECT_TRUE(sideFirst);
            EXPECT_EQ(context->m_StepCounter, 8);
        }
        else
        {
            EXPECT_NE(sideThread, caller);
            EXPECT_EQ(mainThreads.count(sideThread), 0u);
            EXPECT_LE(mostActive.load(), workers - 1);
            EXPECT_LE(mainThreads.size(), static_cast<size_t>(workers - 1));
            EXPECT_EQ(context->m_StepCounter, 3) << "the worker polled on the run's counter";
        }
        if (workers > 2)
            EXPECT_GT(mainThreads.size(), 1u) << "main's phase kept to the calling thread";
        EXPECT_EQ(LentWorkers(), 0);
        EXPECT_FALSE(InParallelChunks());
        EXPECT_EQ(WorkerStepCounter(), nullptr);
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
// Kept, the workers outlive the calls: once a phase has had its workers,
// the calls after it, failing, nested and beside ones included, start no
// thread and still spread over several.
TEST(EngineWorkersTest, CallsAfterTheFirstStartNoThread)
{
    WorkerCount threads(4);
    const KeepEngineWorkers keep;
    auto spread = [](std::set<std::thread::id>& ids)
    {
        std::mutex lock;
        ParallelChunks(32, 1,
                       [&](size_t, size_t, size_t)
                       {
                           std::this_thread::sleep_for(std::chrono::microseconds(300));
                           std::lock_guard<std::mutex> guard(lock);
                           ids.insert(std::this_thread::get_id());
                       });
    };
    auto rounds = [&](int count, std::set<std::thread::id>& ids)
    {
        for (int round = 0; round < count; ++round)
        {
            spread(ids);
            EXPECT_THROW(ParallelChunks(16, 1,
                                        [](size_t, size_t, size_t chunk)
                                        {
                                            if (chunk == 3)
                                                throw std::runtime_error("chunk 3");
                                        }),
                         std::runtime_error);
            ParallelChunks(8, 1,
                           [](size_t, size_t, size_t)
                           { ParallelChunks(100, 1, [](size_t, size_t, size_t) {}); });
            std::set<std::thread::id> beside;
            RunBeside([]() {}, [&]() { spread(beside); });
        }
    };
    std::set<std::thread::id> first;
    rounds(1, first);
    const size_t started = EngineWorkerThreadsStarted();
    std::set<std::thread::id> ids;
    rounds(20, ids);
    EXPECT_EQ(EngineWorkerThreadsStarted(), started);
    EXPECT_GT(ids.size(), 1u);
}

// Unkept, a call's workers end with it, and the next call starts its own;
// kept, they stay until the last keeper goes, wherever it goes.
TEST(EngineWorkersTest, WorkersEndWithTheCallOrTheLastKeeper)
{
    WorkerCount threads(4);
    // A call that has three workers take part: its first chunk waits for
    // two more threads to begin one.
    auto call = []()
    {
        std::atomic<int> entered(0);
        ParallelChunks(64, 1,
                       [&](size_t, size_t, size_t)
                       {
                           ++entered;
                           while (entered.load() < 3)
                               std::this_thread::yield();
                       });
    };
    // Threads started by the calls of each step.
    struct Step
    {
        const char* what;
        int calls;
        size_t started;
    };
    size_t before = EngineWorkerThreadsStarted();
    auto check = [&](const Step& step)
    {
        SCOPED_TRACE(step.what);
        for (int i = 0; i < step.calls; ++i)
            call();
        EXPECT_EQ(EngineWorkerThreadsStarted() - before, step.started);
        before = EngineWorkerThreadsStarted();
    };
    check({"unkept, every call starts its three", 3, 9});
    {
        std::unique_ptr<KeepEngineWorkers> outer(new KeepEngineWorkers);
        check({"the first kept call starts three", 1, 3});
        check({"the calls after it none", 5, 0});
        std::unique_ptr<KeepEngineWorkers> inner;
        std::thread([&]() { inner.reset(new KeepEngineWorkers); }).join();
        outer.reset();
        check({"a keeper made on another thread keeps them", 2, 0});
        std::thread([&]() { inner.reset(); }).join();
    }
    check({"the last keeper gone, unkept again", 2, 6});
}
} // namespace
