// Allocators for arrays that are sized on one thread and filled in place on
// the workers: the calling thread does not clear millions of items only for
// them to be written again, and the pages are first touched by the workers
// that fill them.
#pragma once
#include <memory>
#include <new>
#include <utility>

// Leaves the items a vector is made or resized with unmade: the caller makes
// each one in place (placement new) before any use. For any item type.
template <class T> struct UnmadeItemsAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        typedef UnmadeItemsAllocator<U> other;
    };
    UnmadeItemsAllocator() = default;
    template <class U> UnmadeItemsAllocator(const UnmadeItemsAllocator<U>&) {}
    template <class U> void construct(U*) {}
    template <class U, class... Args> void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// Default-initialises the items a vector is resized by instead of
// value-initialising them: members without a constructor of their own stay
// uninitialized, and the caller assigns each item before reading it.
template <class T> struct UninitializedAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        typedef UninitializedAllocator<U> other;
    };
    UninitializedAllocator() = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) {}
    template <class U> void construct(U* place) { ::new (static_cast<void*>(place)) U; }
    template <class U, class... Args> void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};
