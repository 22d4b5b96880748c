// Test programs that watch the heap replace every form of operator new and
// delete, all through malloc and free, so that memory from one form released
// through another (the library's temporary buffers, the host's nothrow heap)
// stays consistent. The including program defines the two allocation
// functions declared here; include this header in exactly one of its sources.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>

// Memory of at least size bytes, or std::bad_alloc.
void* TestAllocate(std::size_t size);
// Memory of at least size bytes, or null.
void* TestAllocateNoThrow(std::size_t size) noexcept;

void* operator new(std::size_t size)
{
    return TestAllocate(size);
}

void* operator new[](std::size_t size)
{
    return TestAllocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return TestAllocateNoThrow(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return TestAllocateNoThrow(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
