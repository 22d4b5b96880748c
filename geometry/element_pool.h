// The storage of curve elements and of the nodes of element lists: slots of
// one size carved from large blocks, so that the hundreds of thousands of
// elements a search makes on its workers take no heap header each and do not
// sit between the short-lived blocks of the passes.
//
// Any thread may take and give back slots. Each thread keeps a short list of
// free slots of its own and trades them with the shared list in batches, so
// that most takes and gives need no lock. When the last slot of a pool in use
// is given back, its blocks go back to the system; the lists the threads keep
// then know themselves to be stale by the pool's generation and are dropped
// unread.
#pragma once
#include <cstddef>
#include <new>

namespace element_pool
{

enum PoolKind
{
    kElementSlots = 0, // CQndElement
    kNodeSlots = 1,    // the nodes of an ElementList
    kPoolCount = 2
};

// The size of every slot of a pool; requests up to it are served.
constexpr size_t kElementSlotSize = 168;
constexpr size_t kNodeSlotSize = 24;

// A free slot, aligned to 8. Throws std::bad_alloc when no memory is left.
void* Take(PoolKind pool);
// Gives back a slot from Take of the same pool (null is ignored).
void Give(PoolKind pool, void* slot) noexcept;

// Lets the calling thread count the slots it takes and gives in batches
// rather than one by one in a count all threads share, until it calls
// SettleCount or ends: meanwhile the pools count up to a few hundred slots
// more than are in use, and their blocks stay. The engine's worker threads
// count in batches while they run their part of a parallel call.
void CountInBatches();
// Gives back the calling thread's part of the count it kept while counting
// in batches, which then makes it count one by one again; the blocks go if
// no slot is in use. A thread that ends does the same.
void SettleCount() noexcept;

// What a pool holds now (for tests and measurements).
struct Stats
{
    size_t m_InUse;  // slots taken and not given back
    size_t m_Blocks; // blocks held
};
Stats GetStats(PoolKind pool);

// Gives the pages of freed blocks back to the system in every heap, those of
// the workers included: a heap keeps what its thread freed for that thread,
// and no other thread takes it from there. The pools' own blocks go back as
// soon as they are empty.
void GiveBackFreeMemory();

// A standard allocator whose single objects of up to kNodeSlotSize bytes come
// from the node pool; anything else comes from the heap. Stateless: every
// instance can free what another allocated.
template <class T> class NodeAllocator
{
public:
    typedef T value_type;

    NodeAllocator() noexcept = default;
    template <class U> NodeAllocator(const NodeAllocator<U>&) noexcept {}

    T* allocate(size_t count)
    {
        if (UsesPool(count))
            return static_cast<T*>(Take(kNodeSlots));
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* p, size_t count) noexcept
    {
        if (UsesPool(count))
            Give(kNodeSlots, p);
        else
            ::operator delete(p);
    }

    template <class U> bool operator==(const NodeAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const NodeAllocator<U>&) const noexcept { return false; }

private:
    static bool UsesPool(size_t count)
    {
        return count == 1 && sizeof(T) <= kNodeSlotSize && alignof(T) <= 8;
    }
};

} // namespace element_pool
