// Global memory blocks and the stream over them, used the way the skinned
// controls load their images: copy bytes into a movable block, read them back
// through a stream that leaves the block to its owner.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/host_windows.h"

namespace
{
HGLOBAL BlockWith(const std::string& bytes, UINT flags = GMEM_MOVEABLE)
{
    HGLOBAL h = GlobalAlloc(flags, bytes.size());
    void* p = GlobalLock(h);
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

std::string ReadAll(IStream* s, ULONG chunk = 3)
{
    std::string out;
    char buffer[64];
    for (;;)
    {
        ULONG got = 99;
        EXPECT_EQ(S_OK, s->Read(buffer, chunk, &got));
        if (got == 0)
            return out;
        out.append(buffer, got);
    }
}

LARGE_INTEGER Move(LONGLONG n)
{
    LARGE_INTEGER li;
    li.QuadPart = n;
    return li;
}

ULONGLONG Where(IStream* s)
{
    ULARGE_INTEGER at;
    at.QuadPart = 12345;
    EXPECT_EQ(S_OK, s->Seek(Move(0), STREAM_SEEK_CUR, &at));
    return at.QuadPart;
}
} // namespace

TEST(GlobalMemoryTest, MovableBlockCountsLocks)
{
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(100u, GlobalSize(h));
    EXPECT_EQ(0u, GlobalFlags(h) & GMEM_LOCKCOUNT);
    unsigned char* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(nullptr, p);
    EXPECT_NE(static_cast<void*>(p), h); // a movable handle is not the address
    EXPECT_EQ(std::vector<unsigned char>(100, 0), std::vector<unsigned char>(p, p + 100));
    EXPECT_EQ(p, GlobalLock(h));
    EXPECT_EQ(2u, GlobalFlags(h) & GMEM_LOCKCOUNT);
    EXPECT_EQ(h, GlobalHandle(p));

    EXPECT_TRUE(GlobalUnlock(h)); // still locked once
    SetLastError(77);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), GetLastError());
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_LOCKED), GetLastError());
    EXPECT_EQ(nullptr, GlobalFree(h));
}

TEST(GlobalMemoryTest, FixedBlockIsItsAddress)
{
    HGLOBAL h = GlobalAlloc(GPTR, 16);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(h, GlobalLock(h));
    EXPECT_EQ(h, GlobalHandle(h));
    EXPECT_EQ(0u, GlobalFlags(h) & GMEM_LOCKCOUNT);
    const unsigned char* p = static_cast<unsigned char*>(h);
    EXPECT_EQ(std::vector<unsigned char>(16, 0), std::vector<unsigned char>(p, p + 16));
    EXPECT_EQ(16u, GlobalSize(h));
    EXPECT_EQ(nullptr, GlobalFree(h));
}

TEST(GlobalMemoryTest, FreedOrUnknownHandleFails)
{
    HGLOBAL movable = GlobalAlloc(GMEM_MOVEABLE, 8);
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
    void* movableAddress = GlobalLock(movable);
    ASSERT_NE(nullptr, movableAddress);
    ASSERT_EQ(nullptr, GlobalFree(movable));
    ASSERT_EQ(nullptr, GlobalFree(fixed));
    int onStack = 0;
    for (HGLOBAL h : {movable, fixed, static_cast<HGLOBAL>(&onStack)})
    {
        SetLastError(0);
        EXPECT_EQ(nullptr, GlobalLock(h));
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
        EXPECT_EQ(0u, GlobalSize(h));
        EXPECT_FALSE(GlobalUnlock(h));
        EXPECT_EQ(static_cast<UINT>(GMEM_INVALID_HANDLE), GlobalFlags(h));
        EXPECT_EQ(h, GlobalFree(h)); // a failed free hands the handle back
        EXPECT_EQ(nullptr, GlobalReAlloc(h, 4, GMEM_MOVEABLE));
    }
    EXPECT_EQ(nullptr, GlobalHandle(movableAddress));
    IStream* s = nullptr;
    EXPECT_EQ(E_INVALIDARG, CreateStreamOnHGlobal(movable, FALSE, &s));
    EXPECT_EQ(nullptr, s);
}

TEST(GlobalMemoryTest, ReAllocKeepsContentsAndLockedBlocksInPlace)
{
    HGLOBAL h = BlockWith("abcdef");
    void* locked = GlobalLock(h);
    // Locked: growing would move it, which needs GMEM_MOVEABLE; shrinking stays in place.
    EXPECT_EQ(nullptr, GlobalReAlloc(h, 4096, 0));
    EXPECT_EQ(h, GlobalReAlloc(h, 3, 0));
    EXPECT_EQ(locked, GlobalLock(h));
    EXPECT_EQ(3u, GlobalSize(h));
    GlobalUnlock(h);
    GlobalUnlock(h);
    EXPECT_EQ(h, GlobalReAlloc(h, 4096, GMEM_ZEROINIT));
    const char* p = static_cast<const char*>(GlobalLock(h));
    EXPECT_EQ(std::string("abc", 3), std::string(p, 3));
    EXPECT_EQ(std::string(4093, '\0'), std::string(p + 3, 4093));
    EXPECT_EQ(h, GlobalHandle(p));
    GlobalUnlock(h);
    GlobalFree(h);
}

// The sequence the image loader runs: its own lock stays while the stream reads.
TEST(HGlobalStreamTest, ReadsTheOwnersLockedBlockAndLeavesIt)
{
    const std::string bytes = "\x89PNG\r\n\x1a\n-0123456789";
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    void* p = GlobalLock(h);
    std::memcpy(p, bytes.data(), bytes.size());
    IStream* s = nullptr;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(h, FALSE, &s));
    EXPECT_EQ(bytes, ReadAll(s, 5));
    STATSTG st;
    ASSERT_EQ(S_OK, s->Stat(&st, STATFLAG_NONAME));
    EXPECT_EQ(static_cast<DWORD>(STGTY_STREAM), st.type);
    EXPECT_EQ(bytes.size(), st.cbSize.QuadPart);
    EXPECT_EQ(0u, s->Release());
    EXPECT_EQ(1u, GlobalFlags(h) & GMEM_LOCKCOUNT);
    EXPECT_EQ(p, GlobalLock(h));
    GlobalUnlock(h);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(nullptr, GlobalFree(h));
}

TEST(HGlobalStreamTest, SeekFromEachOrigin)
{
    HGLOBAL h = BlockWith("0123456789");
    IStream* s = nullptr;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(h, TRUE, &s));
    struct Case
    {
        LONGLONG move;
        DWORD origin;
        HRESULT result;
        ULONGLONG position;
        const char* rest;
    } cases[] = {
        {4, STREAM_SEEK_SET, S_OK, 4, "456789"},
        {-3, STREAM_SEEK_END, S_OK, 7, "789"},
        {-2, STREAM_SEEK_CUR, S_OK, 8, "89"},                 // from the end of the last read (10)
        {-1, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION, 10, ""}, // position unchanged
        {-11, STREAM_SEEK_END, STG_E_INVALIDFUNCTION, 10, ""},
        {5, 3, STG_E_INVALIDFUNCTION, 10, ""},
        {25, STREAM_SEEK_SET, S_OK, 25, ""}, // past the end reads nothing
        {0, STREAM_SEEK_SET, S_OK, 0, "0123456789"},
    };
    for (const Case& c : cases)
    {
        ULARGE_INTEGER at;
        at.QuadPart = 999;
        EXPECT_EQ(c.result, s->Seek(Move(c.move), c.origin, &at)) << c.move;
        EXPECT_EQ(c.position, Where(s)) << c.move;
        if (c.result == S_OK)
            EXPECT_EQ(c.position, at.QuadPart);
        EXPECT_EQ(c.rest, ReadAll(s)) << c.move;
    }
    s->Release();
}

TEST(HGlobalStreamTest, WritesGrowTheBlockAndClonesShareIt)
{
    IStream* s = nullptr;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &s));
    ULONG put = 0;
    ASSERT_EQ(S_OK, s->Write("hello", 5, &put));
    EXPECT_EQ(5u, put);
    IStream* clone = nullptr;
    ASSERT_EQ(S_OK, s->Clone(&clone));
    EXPECT_EQ(5u, Where(clone)); // a clone starts where its original is
    // A write past the end leaves a zeroed gap and grows the block.
    ASSERT_EQ(S_OK, s->Seek(Move(8), STREAM_SEEK_SET, nullptr));
    ASSERT_EQ(S_OK, s->Write("!", 1, nullptr));
    HGLOBAL h = nullptr;
    ASSERT_EQ(S_OK, GetHGlobalFromStream(clone, &h));
    EXPECT_EQ(9u, GlobalSize(h));
    ASSERT_EQ(S_OK, clone->Seek(Move(0), STREAM_SEEK_SET, nullptr));
    EXPECT_EQ(std::string("hello\0\0\0!", 9), ReadAll(clone));

    ULARGE_INTEGER size;
    size.QuadPart = 2;
    ASSERT_EQ(S_OK, clone->SetSize(size));
    ASSERT_EQ(S_OK, s->Seek(Move(0), STREAM_SEEK_SET, nullptr));
    EXPECT_EQ("he", ReadAll(s));

    // The block lives until the last of the two is released.
    EXPECT_EQ(0u, s->Release());
    EXPECT_EQ(2u, GlobalSize(h));
    EXPECT_EQ(0u, clone->Release());
    EXPECT_EQ(0u, GlobalSize(h));
    EXPECT_EQ(static_cast<UINT>(GMEM_INVALID_HANDLE), GlobalFlags(h));
}

TEST(HGlobalStreamTest, ReferencesAndInterfaces)
{
    HGLOBAL h = BlockWith("xyz");
    IStream* s = nullptr;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(h, FALSE, &s));
    void* asUnknown = nullptr;
    ASSERT_EQ(S_OK, s->QueryInterface(IID_IUnknown, &asUnknown));
    void* asSequential = nullptr;
    ASSERT_EQ(S_OK, s->QueryInterface(IID_ISequentialStream, &asSequential));
    const IID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    void* none = &h;
    EXPECT_EQ(E_NOINTERFACE, s->QueryInterface(other, &none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(4u, s->AddRef());
    EXPECT_EQ(3u, s->Release());
    EXPECT_EQ(2u, static_cast<IUnknown*>(asUnknown)->Release());
    EXPECT_EQ(1u, static_cast<ISequentialStream*>(asSequential)->Release());
    EXPECT_EQ("xyz", ReadAll(s));
    EXPECT_EQ(0u, s->Release());
    EXPECT_EQ(3u, GlobalSize(h)); // fDeleteOnRelease FALSE: still the caller's
    EXPECT_EQ(nullptr, GlobalFree(h));
    EXPECT_EQ(E_INVALIDARG, CreateStreamOnHGlobal(nullptr, TRUE, nullptr));
}
