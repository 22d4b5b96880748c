#include "geometry/element_pool.h"

#include "geometry/parallel.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace element_pool
{
namespace
{

struct FreeSlot
{
    FreeSlot* m_Next;
};

// Under the address sanitizer a free slot is poisoned but for the moments its
// link is read or written, so that a use after delete of an element is caught
// as it would be in the heap.
#if defined(__SANITIZE_ADDRESS__)
void Poison(void* p, size_t size)
{
    ASAN_POISON_MEMORY_REGION(p, size);
}
void Unpoison(void* p, size_t size)
{
    ASAN_UNPOISON_MEMORY_REGION(p, size);
}
#else
void Poison(void*, size_t) {}
void Unpoison(void*, size_t) {}
#endif

FreeSlot* NextOf(FreeSlot* slot)
{
    Unpoison(slot, sizeof(FreeSlot));
    FreeSlot* const next = slot->m_Next;
    Poison(slot, sizeof(FreeSlot));
    return next;
}

void SetNext(FreeSlot* slot, FreeSlot* next)
{
    Unpoison(slot, sizeof(FreeSlot));
    slot->m_Next = next;
    Poison(slot, sizeof(FreeSlot));
}

static_assert(kElementSlotSize % 8 == 0 && kNodeSlotSize % 8 == 0,
              "slots follow each other in a block, each aligned to 8");
static_assert(sizeof(FreeSlot) <= kNodeSlotSize, "a free slot holds its link");

// Slots a thread trades with the shared list at once.
constexpr size_t kBatch = 128;
// A thread gives a batch to the shared list when it holds this many free slots.
constexpr size_t kLocalLimit = 2 * kBatch;
// A block: 2 MB, mapped on its own.
constexpr size_t kBlockBytes = size_t(1) << 21;

// Blocks are mapped on their own where the system allows it, away from the
// heap, whose free pages between them could not go back to the system. They
// are left to small pages: a large page is cleared whole on its first touch,
// and with a million tiny elements that clearing, on the thread that carves
// the slots, cost three times the building of the elements; the passes run
// no slower without it.
char* NewBlock()
{
#if defined(__linux__)
    void* const mapped =
        mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<char*>(mapped);
#else
    return static_cast<char*>(::operator new(kBlockBytes));
#endif
}

void DeleteBlock(char* block)
{
    Unpoison(block, kBlockBytes);
#if defined(__linux__)
    munmap(block, kBlockBytes);
#else
    ::operator delete(block);
#endif
}

class SharedPool
{
public:
    explicit SharedPool(size_t slotSize) : m_SlotSize(slotSize) {}

    const size_t m_SlotSize;
    std::mutex m_Lock;
    // Under m_Lock: the blocks, the shared free slots, and the part of the
    // newest block no slot has been carved from yet.
    std::vector<char*> m_Blocks;
    FreeSlot* m_Free = nullptr;
    size_t m_FreeCount = 0;
    char* m_Unused = nullptr;
    char* m_UnusedEnd = nullptr;

    // Slots taken and not given back. A taker counts its slot before it reads
    // m_Generation; the one who gives the blocks back makes m_Generation odd
    // before it reads this count: of two such threads at least one sees the
    // other, so no taker uses a thread list while its blocks go.
    std::atomic<size_t> m_InUse{0};
    // Even while the blocks stand; moves on by two each time they go, and is
    // odd while they are going. Changes only under m_Lock.
    std::atomic<uint64_t> m_Generation{0};

    // Under m_Lock: gives the blocks back when no slot is in use.
    void ReleaseIfUnused()
    {
        m_Generation.fetch_add(1);
        if (m_InUse.load() != 0)
        {
            // A slot was taken meanwhile: nothing went, so the lists the
            // threads hold stay good under the old generation.
            m_Generation.fetch_sub(1);
            return;
        }
        for (char* block : m_Blocks)
            DeleteBlock(block);
        m_Blocks.clear();
        m_Blocks.shrink_to_fit();
        m_Free = nullptr;
        m_FreeCount = 0;
        m_Unused = nullptr;
        m_UnusedEnd = nullptr;
        m_Generation.fetch_add(1);
    }

    // Under m_Lock: up to kBatch free slots chained, count set; null when
    // no slot has been given back.
    FreeSlot* TakeBatch(size_t& count)
    {
        if (m_FreeCount > 0)
        {
            FreeSlot* const head = m_Free;
            FreeSlot* last = head;
            count = 1;
            while (count < kBatch && NextOf(last) != nullptr)
            {
                last = NextOf(last);
                ++count;
            }
            m_Free = NextOf(last);
            m_FreeCount -= count;
            SetNext(last, nullptr);
            return head;
        }
        return nullptr;
    }

    // Under m_Lock: up to kBatch slots never used before, count set, for the
    // caller to chain (ChainFresh) once the lock is let go: their pages are
    // first touched then, so threads taking fresh slots do not queue on the
    // lock while the system maps them.
    char* TakeFresh(size_t& count)
    {
        if (m_Unused == m_UnusedEnd)
        {
            m_Blocks.reserve(m_Blocks.size() + 1);
            char* const block = NewBlock();
            m_Blocks.push_back(block);
            m_Unused = block;
            m_UnusedEnd = block + kBlockBytes / m_SlotSize * m_SlotSize;
        }
        const size_t left = static_cast<size_t>(m_UnusedEnd - m_Unused) / m_SlotSize;
        count = left < kBatch ? left : kBatch;
        char* const first = m_Unused;
        m_Unused += count * m_SlotSize;
        return first;
    }

    // The count slots from first on chained so that they are taken in address
    // order; never empty.
    FreeSlot* ChainFresh(char* first, size_t count) const
    {
        FreeSlot* head = nullptr;
        for (size_t i = count; i-- > 0;)
        {
            FreeSlot* const slot = reinterpret_cast<FreeSlot*>(first + i * m_SlotSize);
            Poison(slot, m_SlotSize);
            SetNext(slot, head);
            head = slot;
        }
        return head;
    }

    // Under m_Lock: the chain first..last of count slots joins the shared list.
    void GiveChain(FreeSlot* first, FreeSlot* last, size_t count)
    {
        SetNext(last, m_Free);
        m_Free = first;
        m_FreeCount += count;
    }
};

// Never destroyed: threads may give slots back while the program ends. Made
// in static storage, not on the heap, so that a module unloaded with its
// pools empty leaves nothing of them behind.
SharedPool& Shared(PoolKind kind)
{
    alignas(SharedPool) static unsigned char storage[kPoolCount][sizeof(SharedPool)];
    static SharedPool* const pools[kPoolCount] = {
        new (storage[kElementSlots]) SharedPool(kElementSlotSize),
        new (storage[kNodeSlots]) SharedPool(kNodeSlotSize)};
    return *pools[kind];
}

// The free slots one thread keeps, valid while m_Generation is the pool's.
struct LocalList
{
    PoolKind m_Kind;
    FreeSlot* m_Head = nullptr;
    size_t m_Count = 0;
    uint64_t m_Generation = 0;
    // On a thread that counts in batches: the slots counted in the pool's
    // m_InUse that this thread has not taken. The pool's count is then the
    // slots in use plus every such thread's credit, so it cannot drop to
    // zero while one of them holds credit; the credit goes back when the
    // thread settles its count or ends.
    bool m_Batched = false;
    size_t m_Credit = 0;

    void Drop(uint64_t generation)
    {
        m_Head = nullptr;
        m_Count = 0;
        m_Generation = generation;
    }

    ~LocalList()
    {
        SharedPool& pool = Shared(m_Kind);
        if (m_Head != nullptr)
        {
            std::lock_guard<std::mutex> lock(pool.m_Lock);
            if (m_Generation == pool.m_Generation.load())
            {
                FreeSlot* last = m_Head;
                while (NextOf(last) != nullptr)
                    last = NextOf(last);
                pool.GiveChain(m_Head, last, m_Count);
            }
            m_Head = nullptr;
            m_Count = 0;
        }
        // The free slots are handed over first: if this credit was the last
        // of the count, the blocks go.
        Settle();
    }

    // Gives the credit back to the pool's count and counts one by one again.
    void Settle() noexcept
    {
        m_Batched = false;
        if (m_Credit == 0)
            return;
        SharedPool& pool = Shared(m_Kind);
        const size_t credit = m_Credit;
        m_Credit = 0;
        if (pool.m_InUse.fetch_sub(credit) == credit)
        {
            std::lock_guard<std::mutex> lock(pool.m_Lock);
            pool.ReleaseIfUnused();
        }
    }

    // Counts one slot taken: from this thread's credit when it has any.
    void CountTake(SharedPool& pool)
    {
        if (!m_Batched)
        {
            pool.m_InUse.fetch_add(1);
            return;
        }
        if (m_Credit == 0)
        {
            pool.m_InUse.fetch_add(kBatch);
            m_Credit = kBatch;
        }
        --m_Credit;
    }
};

struct LocalLists
{
    LocalList m_Lists[kPoolCount] = {{kElementSlots}, {kNodeSlots}};
};

thread_local LocalLists t_Local;

} // namespace

void* Take(PoolKind kind)
{
    SharedPool& pool = Shared(kind);
    LocalList& local = t_Local.m_Lists[kind];
    local.CountTake(pool);
    if (local.m_Head != nullptr && local.m_Generation == pool.m_Generation.load())
    {
        FreeSlot* const slot = local.m_Head;
        local.m_Head = NextOf(slot);
        --local.m_Count;
        Unpoison(slot, pool.m_SlotSize);
        return slot;
    }
    try
    {
        size_t count = 0;
        FreeSlot* head = nullptr;
        char* fresh = nullptr;
        {
            std::lock_guard<std::mutex> lock(pool.m_Lock);
            const uint64_t generation = pool.m_Generation.load();
            if (local.m_Generation != generation)
                local.Drop(generation);
            head = pool.TakeBatch(count);
            if (head == nullptr)
                fresh = pool.TakeFresh(count);
        }
        // The slot counted in use above keeps the fresh slots' block.
        if (head == nullptr)
            head = pool.ChainFresh(fresh, count);
        local.m_Head = NextOf(head);
        local.m_Count = count - 1;
        Unpoison(head, pool.m_SlotSize);
        return head;
    }
    catch (...)
    {
        if (local.m_Batched)
            ++local.m_Credit;
        else
            pool.m_InUse.fetch_sub(1);
        throw;
    }
}

void Give(PoolKind kind, void* slot) noexcept
{
    if (slot == nullptr)
        return;
    SharedPool& pool = Shared(kind);
    LocalList& local = t_Local.m_Lists[kind];
    FreeSlot* const free = static_cast<FreeSlot*>(slot);
    // The slot is in use until the count below drops: its block stays, and
    // the generation can only be odd for a moment, under the lock.
    if (local.m_Generation != pool.m_Generation.load())
    {
        std::lock_guard<std::mutex> lock(pool.m_Lock);
        const uint64_t generation = pool.m_Generation.load();
        if (local.m_Generation != generation)
            local.Drop(generation);
    }
    Poison(free, pool.m_SlotSize);
    SetNext(free, local.m_Head);
    local.m_Head = free;
    ++local.m_Count;
    if (local.m_Count >= kLocalLimit)
    {
        // The newest kBatch slots go to the shared list; the rest stay.
        FreeSlot* last = local.m_Head;
        for (size_t i = 1; i < kBatch; ++i)
            last = NextOf(last);
        FreeSlot* const first = local.m_Head;
        local.m_Head = NextOf(last);
        local.m_Count -= kBatch;
        std::lock_guard<std::mutex> lock(pool.m_Lock);
        pool.GiveChain(first, last, kBatch);
    }
    if (local.m_Batched)
    {
        // The count keeps this thread's credit, so it stays above zero.
        if (++local.m_Credit >= kLocalLimit)
        {
            pool.m_InUse.fetch_sub(kBatch);
            local.m_Credit -= kBatch;
        }
        return;
    }
    if (pool.m_InUse.fetch_sub(1) == 1)
    {
        std::lock_guard<std::mutex> lock(pool.m_Lock);
        pool.ReleaseIfUnused();
    }
}

void CountInBatches()
{
    for (LocalList& local : t_Local.m_Lists)
        local.m_Batched = true;
}

void SettleCount() noexcept
{
    for (LocalList& local : t_Local.m_Lists)
        local.Settle();
}

namespace
{
// The engine's worker threads live on between parallel calls: each counts
// in batches only for the length of its part of a call, so that the count
// is exact again, and the blocks can go, once the call is over.
const bool s_WorkersCountInBatches = AddWorkerHooks(&CountInBatches, &SettleCount);
} // namespace

Stats GetStats(PoolKind kind)
{
    SharedPool& pool = Shared(kind);
    std::lock_guard<std::mutex> lock(pool.m_Lock);
    Stats stats;
    stats.m_InUse = pool.m_InUse.load();
    stats.m_Blocks = pool.m_Blocks.size();
    return stats;
}

void GiveBackFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace element_pool
