// Global memory blocks. Fixed blocks are plain heap blocks whose handle is
// their address. Movable blocks get handles from a reserved address range that
// no heap block can share, so a handle is never mistaken for an address and a
// freed handle is not handed out again before the range has been gone through.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win/host_windows.h"

namespace
{
struct Block
{
    void* data = nullptr;
    SIZE_T size = 0;
    bool movable = false;
    unsigned locks = 0;
};

// Handle values for movable blocks: addresses inside this array (never touched).
const size_t kHandleStep = 8;
const size_t kHandleSlots = 1 << 17;
alignas(16) char g_HandleSpace[kHandleSlots * kHandleStep];

struct Heap
{
    std::mutex mutex;
    std::unordered_map<HGLOBAL, Block> blocks;
    std::unordered_map<const void*, HGLOBAL> movableByAddress;
    size_t nextSlot = 0;

    Block* Find(HGLOBAL h)
    {
        auto it = blocks.find(h);
        return it == blocks.end() ? nullptr : &it->second;
    }

    HGLOBAL NewMovableHandle()
    {
        for (size_t tried = 0; tried < kHandleSlots; ++tried)
        {
            HGLOBAL h = g_HandleSpace + nextSlot * kHandleStep;
            nextSlot = (nextSlot + 1) % kHandleSlots;
            if (!blocks.count(h))
                return h;
        }
        return nullptr;
    }
};

Heap& TheHeap()
{
    static Heap* heap = new Heap; // never destroyed: blocks may be freed during exit
    return *heap;
}

void* NewBytes(SIZE_T size, bool zero)
{
    // A block of 0 bytes still needs a distinct address.
    return zero ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
}

HGLOBAL Fail(DWORD error)
{
    SetLastError(error);
    return nullptr;
}
} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    const bool movable = (uFlags & GMEM_MOVEABLE) != 0;
    const bool zero = (uFlags & GMEM_ZEROINIT) != 0;
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block block;
    block.movable = movable;
    block.size = dwBytes;
    // A movable block of 0 bytes has a handle but no memory, as a discarded one.
    if (dwBytes > 0 || !movable)
    {
        block.data = NewBytes(dwBytes, zero);
        if (!block.data)
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    HGLOBAL h = movable ? heap.NewMovableHandle() : static_cast<HGLOBAL>(block.data);
    if (!h)
    {
        std::free(block.data);
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    heap.blocks[h] = block;
    if (movable && block.data)
        heap.movableByAddress[block.data] = h;
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = heap.Find(hMem);
    if (!block)
        return Fail(ERROR_INVALID_HANDLE);
    const bool mayMove = (block->movable && block->locks == 0) || (uFlags & GMEM_MOVEABLE);
    if (dwBytes <= block->size && (dwBytes > 0 || !block->movable))
    {
        // Shrinking stays in place.
        block->size = dwBytes;
        return hMem;
    }
    if (!mayMove)
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    void* data = nullptr;
    if (dwBytes > 0 || !block->movable)
    {
        data = NewBytes(dwBytes, false);
        if (!data)
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        const SIZE_T kept = block->size < dwBytes ? block->size : dwBytes;
        if (kept)
            std::memcpy(data, block->data, kept);
        if (dwBytes > kept && (uFlags & GMEM_ZEROINIT))
            std::memset(static_cast<char*>(data) + kept, 0, dwBytes - kept);
    }
    Block moved = *block;
    if (moved.movable && moved.data)
        heap.movableByAddress.erase(moved.data);
    std::free(moved.data);
    moved.data = data;
    moved.size = dwBytes;
    if (moved.movable)
    {
        if (data)
            heap.movableByAddress[data] = hMem;
        *block = moved;
        return hMem;
    }
    // A fixed block's handle is its address, so it changes with the address.
    heap.blocks.erase(hMem);
    heap.blocks[data] = moved;
    return data;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = heap.Find(hMem);
    if (!block)
        return Fail(ERROR_INVALID_HANDLE);
    if (!block->movable)
        return block->data;
    if (!block->data)
        return Fail(ERROR_DISCARDED);
    if (block->locks < GMEM_LOCKCOUNT)
        ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = heap.Find(hMem);
    if (!block)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!block->movable)
        return TRUE; // fixed memory has no lock count and stays where it is
    if (block->locks == 0)
    {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks > 0)
        return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!hMem)
        return nullptr;
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = heap.Find(hMem);
    if (!block)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    if (block->movable && block->data)
        heap.movableByAddress.erase(block->data);
    std::free(block->data);
    heap.blocks.erase(hMem);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = heap.Find(hMem);
    if (!block)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return block->size;
}

HGLOBAL GlobalHandle(LPCVOID pMem)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    auto it = heap.movableByAddress.find(pMem);
    if (it != heap.movableByAddress.end())
        return it->second;
    HGLOBAL asHandle = const_cast<void*>(pMem);
    Block* block = heap.Find(asHandle);
    if (block && !block->movable)
        return asHandle;
    return Fail(ERROR_INVALID_HANDLE);
}

UINT GlobalFlags(HGLOBAL hMem)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block* block = heap.Find(hMem);
    if (!block)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return GMEM_INVALID_HANDLE;
    }
    return block->locks;
}
