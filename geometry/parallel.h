// The engine's parallel phases: work that is independent per item runs on
// helper threads in contiguous chunks, and its results are merged by the
// caller in item order, so that the outcome is the one a single worker gives.
//
// The helper threads are the engine's workers: started when a phase first
// needs them, and kept idle between phases while a KeepEngineWorkers lives.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <vector>

#include "services/cancel_poll.h"

// TOLVANE_THREADS when it is set to a positive number, otherwise the
// hardware's concurrency, held to the calling thread's EngineWorkerLimit;
// at least 1.
int EngineWorkerCount();

// While one is alive on a thread, EngineWorkerCount() answers there at most
// `most` (no limit for 0 or less): a search too small to gain from the
// workers runs on its own thread and starts none, which gives the same
// results. Limits nest, the lower one holding; each puts back the one before
// it when it goes.
class EngineWorkerLimit
{
public:
    explicit EngineWorkerLimit(int most);
    ~EngineWorkerLimit();
    EngineWorkerLimit(const EngineWorkerLimit&) = delete;
    EngineWorkerLimit& operator=(const EngineWorkerLimit&) = delete;

private:
    int m_Saved;
};

// True on a thread while it runs chunks of ParallelChunks: a phase called
// from inside another one's items runs on that thread alone rather than
// starting workers of its own.
bool& InParallelChunks();

// Workers the calling thread has lent to a task running beside it
// (RunBeside): its parallel phases start that many fewer.
int& LentWorkers();

// Whether a parallel phase started on the calling thread would run on more
// than one thread: not inside another phase's chunks, and with two workers
// or more left after those lent.
inline bool WorkersAtHand()
{
    return !InParallelChunks() && EngineWorkerCount() - LentWorkers() >= 2;
}

// Registers functions that a worker thread calls as it begins and as it ends
// its part of each parallel call (ParallelChunks, the side of RunBeside), for
// per-thread state that must be settled at the end of every call rather than
// when the thread ends. Meant for static initialisation, before any phase
// runs; neither function may throw. False when no more can be registered.
bool AddWorkerHooks(void (*begin)(), void (*end)());

// While one is alive, on any thread, the worker threads that the parallel
// calls start stay, idle between calls, for the calls after them; when the
// last one goes, they end, and it waits for them. A search keeps them for its
// length. Without one, a call's workers end with the call: nothing of the
// engine stays running once its work is over.
class KeepEngineWorkers
{
public:
    KeepEngineWorkers();
    ~KeepEngineWorkers();
    KeepEngineWorkers(const KeepEngineWorkers&) = delete;
    KeepEngineWorkers& operator=(const KeepEngineWorkers&) = delete;
};

// How many worker threads have been started since the program began (for
// tests and measurements).
size_t EngineWorkerThreadsStarted();

namespace parallel_detail
{
// One parallel call's offer of work to the worker threads: m_Run(m_Context)
// on each worker that takes one of its tickets.
struct HelperJob
{
    void (*m_Run)(void*);
    void* m_Context;
    // Under the workers' lock: tickets not yet taken, workers running
    // m_Run and not yet ended, and whether the caller waits for them.
    size_t m_Queued;
    size_t m_Running;
    bool m_Waiting;
};

// Offers `helpers` tickets to the worker threads, starting workers when
// fewer are idle, and keeps the workers until Finish. Finish takes back the
// tickets no worker has taken and waits for the workers that took one to
// end; it returns how many were taken back (all of them when none could be
// offered), so that the caller knows what no worker did.
class HelperCall
{
public:
    HelperCall(size_t helpers, void (*run)(void*), void* context) noexcept;
    ~HelperCall() { Finish(); }
    HelperCall(const HelperCall&) = delete;
    HelperCall& operator=(const HelperCall&) = delete;

    size_t Finish() noexcept;

private:
    HelperJob m_Job;
    size_t m_Helpers;
    bool m_Offered;
    bool m_Finished;
};

template <class Function> void CallFunction(void* function)
{
    (*static_cast<Function*>(function))();
}
} // namespace parallel_detail

// More chunks than ParallelChunks ever makes: the size of a table of
// per-chunk results indexed by chunk number.
inline size_t MaxParallelChunks()
{
    return static_cast<size_t>(EngineWorkerCount()) * 4 + 1;
}

// Calls body(begin, end, chunk) for contiguous chunks that cover [0, count),
// chunk numbers in item order, on up to EngineWorkerCount() threads (the
// calling thread is one of them). Chunks hold at least minChunk items, so
// small inputs stay on the calling thread. Returns the number of chunks.
//
// CancelPoll may be called from the body: each thread counts its steps on
// its own while it runs chunks. An exception thrown by the body (a cancel, a
// failed allocation) stops the chunks not yet begun; once every thread has
// ended, the exception of the lowest chunk number is rethrown to the caller.
template <class Body> size_t ParallelChunks(size_t count, size_t minChunk, Body body)
{
    if (count == 0)
        return 0;
    if (minChunk == 0)
        minChunk = 1;
    const int available = EngineWorkerCount() - LentWorkers();
    size_t workers = InParallelChunks() || available < 1 ? 1 : static_cast<size_t>(available);
    const size_t most = (count + minChunk - 1) / minChunk;
    if (workers > most)
        workers = most;
    if (workers <= 1)
    {
        body(size_t(0), count, size_t(0));
        return 1;
    }
    // A few chunks per worker even out uneven items.
    size_t chunks = workers * 4;
    if (chunks > most)
        chunks = most;
    const size_t size = (count + chunks - 1) / chunks;
    chunks = (count + size - 1) / size;

    std::atomic<size_t> next(0);
    std::atomic<bool> failed(false);
    std::vector<std::exception_ptr> errors(chunks);
    auto run = [&]()
    {
        // Every thread polls on its own step counter while it runs chunks.
        int steps = 0;
        int*& slot = WorkerStepCounter();
        int* const saved = slot;
        slot = &steps;
        bool& inside = InParallelChunks();
        const bool wasInside = inside;
        inside = true;
        for (;;)
        {
            const size_t chunk = next.fetch_add(1);
            if (chunk >= chunks || failed.load())
                break;
            const size_t begin = chunk * size;
            const size_t end = begin + size < count ? begin + size : count;
            try
            {
                body(begin, end, chunk);
            }
            catch (...)
            {
                errors[chunk] = std::current_exception();
                failed.store(true);
            }
        }
        slot = saved;
        inside = wasInside;
    };
    {
        // Workers that take no ticket before the calling thread has run out
        // of chunks are not waited for.
        parallel_detail::HelperCall helpers(workers - 1,
                                            &parallel_detail::CallFunction<decltype(run)>, &run);
        run();
        helpers.Finish();
    }
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    return chunks;
}

// Runs side on a worker thread while the calling thread runs main, when the
// engine has more than one worker and no parallel phase is around; otherwise
// side and then main on the calling thread. The two must not depend on each
// other. While both run, the parallel phases of main start one worker fewer;
// side polls on a step counter of its own and runs any parallel phase of its
// own in place. Should no worker have taken side by the time main ends, the
// calling thread runs it then. Once both have ended, an exception of main is
// rethrown, else one of side.
template <class Side, class Main> void RunBeside(Side side, Main main)
{
    if (InParallelChunks() || EngineWorkerCount() - LentWorkers() < 2)
    {
        side();
        main();
        return;
    }
    std::exception_ptr sideError;
    auto run = [&]()
    {
        int steps = 0;
        int*& slot = WorkerStepCounter();
        int* const saved = slot;
        slot = &steps;
        bool& inside = InParallelChunks();
        const bool wasInside = inside;
        inside = true;
        try
        {
            side();
        }
        catch (...)
        {
            sideError = std::current_exception();
        }
        slot = saved;
        inside = wasInside;
    };
    std::exception_ptr mainError;
    {
        parallel_detail::HelperCall helper(1, &parallel_detail::CallFunction<decltype(run)>, &run);
        ++LentWorkers();
        try
        {
            main();
        }
        catch (...)
        {
            mainError = std::current_exception();
        }
        --LentWorkers();
        if (helper.Finish() != 0)
        {
            // No worker took side by the time main ended: it runs here.
            try
            {
                side();
            }
            catch (...)
            {
                sideError = std::current_exception();
            }
        }
    }
    if (mainError)
        std::rethrow_exception(mainError);
    if (sideError)
        std::rethrow_exception(sideError);
}

// Appends the first `chunks` per-chunk results to out in chunk order, the
// order one thread would have made them in, giving each chunk's storage back
// as soon as it is copied.
template <class T>
void AppendChunks(std::vector<std::vector<T>>& parts, size_t chunks, std::vector<T>& out)
{
    size_t total = out.size();
    for (size_t chunk = 0; chunk < chunks; ++chunk)
        total += parts[chunk].size();
    out.reserve(total);
    for (size_t chunk = 0; chunk < chunks; ++chunk)
    {
        out.insert(out.end(), parts[chunk].begin(), parts[chunk].end());
        std::vector<T>().swap(parts[chunk]);
    }
}

// std::stable_sort on the engine's workers: runs of a fixed length sorted on
// their own, then merged pairwise, the left run first where keys are equal,
// which leaves the one order a stable sort leaves.
template <class T, class Less> void ParallelStableSort(std::vector<T>& items, Less less)
{
    const size_t count = items.size();
    const size_t kRun = 16384;
    if (count <= kRun)
    {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    const size_t runs = (count + kRun - 1) / kRun;
    ParallelChunks(runs, 1,
                   [&](size_t begin, size_t end, size_t)
                   {
                       for (size_t run = begin; run < end; ++run)
                           std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(run * kRun),
                                            items.begin() + static_cast<std::ptrdiff_t>(
                                                                std::min(count, (run + 1) * kRun)),
                                            less);
                   });
    std::vector<T> merged(count);
    for (size_t width = kRun; width < count; width *= 2)
    {
        const size_t pairs = (count + 2 * width - 1) / (2 * width);
        ParallelChunks(pairs, 1,
                       [&](size_t begin, size_t end, size_t)
                       {
                           for (size_t pair = begin; pair < end; ++pair)
                           {
                               const size_t low = pair * 2 * width;
                               const size_t middle = std::min(count, low + width);
                               const size_t high = std::min(count, low + 2 * width);
                               std::merge(items.begin() + static_cast<std::ptrdiff_t>(low),
                                          items.begin() + static_cast<std::ptrdiff_t>(middle),
                                          items.begin() + static_cast<std::ptrdiff_t>(middle),
                                          items.begin() + static_cast<std::ptrdiff_t>(high),
                                          merged.begin() + static_cast<std::ptrdiff_t>(low), less);
                           }
                       });
        items.swap(merged);
    }
}
