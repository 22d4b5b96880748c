#include "geometry/parallel.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

namespace
{
// The calling thread's EngineWorkerLimit; 0 while it has none.
int& WorkerLimit()
{
    static thread_local int limit = 0;
    return limit;
}

int ConfiguredWorkerCount()
{
    if (const char* value = std::getenv("TOLVANE_THREADS"))
    {
        char* end = NULL;
        const long count = std::strtol(value, &end, 10);
        if (end != value && *end == '\0' && count > 0)
            return count > 1024 ? 1024 : int(count);
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? int(hardware) : 1;
}
} // namespace

int EngineWorkerCount()
{
    const int count = ConfiguredWorkerCount();
    const int limit = WorkerLimit();
    return limit > 0 && limit < count ? limit : count;
}

EngineWorkerLimit::EngineWorkerLimit(int most) : m_Saved(WorkerLimit())
{
    if (most > 0 && (m_Saved == 0 || most < m_Saved))
        WorkerLimit() = most;
}

EngineWorkerLimit::~EngineWorkerLimit()
{
    WorkerLimit() = m_Saved;
}

bool& InParallelChunks()
{
    static thread_local bool inside = false;
    return inside;
}

int& LentWorkers()
{
    static thread_local int lent = 0;
    return lent;
}

namespace
{
using parallel_detail::HelperJob;

// Registered with AddWorkerHooks: begin and end functions, written before
// the count that publishes them.
const int kMostHooks = 4;
std::atomic<void (*)()> s_BeginHooks[kMostHooks];
std::atomic<void (*)()> s_EndHooks[kMostHooks];
std::atomic<int> s_HookCount(0);
std::mutex s_HookLock;

// No more threads than this, whatever the calls ask for: the calls do
// without the tickets no worker takes.
const size_t kMostWorkers = 1024;

// The worker threads. Jobs wait in a queue with the tickets they offer; an
// idle worker takes a ticket of the oldest job and runs it, and sleeps when
// there is none. Everything but the running of the jobs is done under
// m_Lock, so that a caller that takes its tickets back knows which workers
// run its job.
class WorkerPool
{
public:
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Holders;
    }

    // The workers end with the last holder.
    void Release()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (--m_Holders != 0 || m_Threads.empty())
            return;
        EndWorkers(lock);
    }

    // Queues the job and holds the workers till Finish, unless they are
    // stopping; false when it is not queued: no worker will run it.
    bool Offer(HelperJob& job)
    {
        size_t wake = 0;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Stopping)
                return false;
            try
            {
                m_Queue.push_back(&job);
            }
            catch (...)
            {
                return false;
            }
            ++m_Holders;
            m_Tickets += job.m_Queued;
            wake = job.m_Queued < m_Idle ? job.m_Queued : m_Idle;
            // Workers busy with other jobs take tickets too once they are
            // done, but this job should not wait for that.
            while (m_Tickets > m_Idle + m_Starting && m_Threads.size() < kMostWorkers)
            {
                try
                {
                    m_Threads.reserve(m_Threads.size() + 1);
                    m_Threads.emplace_back([this]() { Work(); });
                }
                catch (...)
                {
                    // No thread to be had: the tickets left over are taken
                    // back by the callers, who do the work themselves.
                    break;
                }
                ++m_Starting;
                m_Started.fetch_add(1);
            }
        }
        for (size_t i = 0; i < wake; ++i)
            m_Work.notify_one();
        return true;
    }

    size_t Finish(HelperJob& job)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        const size_t takenBack = job.m_Queued;
        if (takenBack != 0)
        {
            for (std::vector<HelperJob*>::iterator it = m_Queue.begin(); it != m_Queue.end(); ++it)
                if (*it == &job)
                {
                    m_Queue.erase(it);
                    break;
                }
            m_Tickets -= takenBack;
            job.m_Queued = 0;
        }
        job.m_Waiting = true;
        while (job.m_Running != 0)
            m_Ended.wait(lock);
        lock.unlock();
        Release();
        return takenBack;
    }

    // Ends the workers and gives back the queue's storage: the pool itself
    // is never destroyed, and a plug-in unloaded from a running program
    // would otherwise leave that storage behind.
    void Stop()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        EndWorkers(lock);
        if (m_Queue.empty())
            std::vector<HelperJob*>().swap(m_Queue);
    }

    size_t Started() const { return m_Started.load(); }

private:
    // Called under m_Lock, which it lets go: the workers end once the jobs
    // queued are done, and the caller waits for them. Calls offered
    // meanwhile have no workers.
    void EndWorkers(std::unique_lock<std::mutex>& lock)
    {
        std::vector<std::thread> threads;
        m_Stopping = true;
        threads.swap(m_Threads);
        lock.unlock();
        m_Work.notify_all();
        for (std::thread& thread : threads)
        {
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
        lock.lock();
        m_Stopping = false;
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        --m_Starting;
        for (;;)
        {
            if (!m_Queue.empty())
            {
                HelperJob& job = *m_Queue.front();
                if (--job.m_Queued == 0)
                    m_Queue.erase(m_Queue.begin());
                --m_Tickets;
                ++job.m_Running;
                lock.unlock();
                RunJob(job);
                lock.lock();
                if (--job.m_Running == 0 && job.m_Waiting)
                    m_Ended.notify_all();
                continue;
            }
            if (m_Stopping)
                return;
            ++m_Idle;
            m_Work.wait(lock);
            --m_Idle;
        }
    }

    static void RunJob(HelperJob& job)
    {
        const int hooks = s_HookCount.load();
        for (int i = 0; i < hooks; ++i)
            s_BeginHooks[i].load()();
        job.m_Run(job.m_Context);
        for (int i = hooks; i-- > 0;)
            s_EndHooks[i].load()();
    }

    std::mutex m_Lock;
    // Idle workers wait for tickets here, callers for their workers to end.
    std::condition_variable m_Work;
    std::condition_variable m_Ended;
    // Under m_Lock: jobs with tickets left, oldest first, and their tickets.
    std::vector<HelperJob*> m_Queue;
    size_t m_Tickets = 0;
    // Under m_Lock: workers waiting for tickets, and those started that
    // have not yet looked for one.
    size_t m_Idle = 0;
    size_t m_Starting = 0;
    std::vector<std::thread> m_Threads;
    // Under m_Lock: the KeepEngineWorkers alive and the calls in progress.
    size_t m_Holders = 0;
    bool m_Stopping = false;
    std::atomic<size_t> m_Started{0};
};

// Never destroyed, so that a call that comes late while the program ends
// finds it whole; should a holder of its threads outlive the program's
// static objects, they are stopped by the object below.
WorkerPool& Pool()
{
    alignas(WorkerPool) static unsigned char storage[sizeof(WorkerPool)];
    static WorkerPool* const pool = new (storage) WorkerPool;
    struct StopAtExit
    {
        ~StopAtExit() { pool->Stop(); }
    };
    static StopAtExit stopAtExit;
    return *pool;
}
} // namespace

bool AddWorkerHooks(void (*begin)(), void (*end)())
{
    std::lock_guard<std::mutex> lock(s_HookLock);
    const int count = s_HookCount.load();
    if (count == kMostHooks)
        return false;
    s_BeginHooks[count].store(begin);
    s_EndHooks[count].store(end);
    s_HookCount.store(count + 1);
    return true;
}

KeepEngineWorkers::KeepEngineWorkers()
{
    Pool().Hold();
}

KeepEngineWorkers::~KeepEngineWorkers()
{
    Pool().Release();
}

size_t EngineWorkerThreadsStarted()
{
    return Pool().Started();
}

namespace parallel_detail
{
HelperCall::HelperCall(size_t helpers, void (*run)(void*), void* context) noexcept
    : m_Helpers(helpers), m_Offered(false), m_Finished(false)
{
    m_Job.m_Run = run;
    m_Job.m_Context = context;
    m_Job.m_Queued = helpers;
    m_Job.m_Running = 0;
    m_Job.m_Waiting = false;
    if (helpers != 0)
        m_Offered = Pool().Offer(m_Job);
}

size_t HelperCall::Finish() noexcept
{
    if (m_Finished)
        return 0;
    m_Finished = true;
    if (!m_Offered)
        return m_Helpers;
    return Pool().Finish(m_Job);
}
} // namespace parallel_detail
