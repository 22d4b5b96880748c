// IStream over a global memory block. Clones share the block and its size (a
// write through one is seen by all) but keep their own position; the block is
// locked only for the length of each call, so its owner may keep its own lock.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "win/host_windows.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_ISequentialStream = {
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace
{
// The block and its logical size, shared by a stream and its clones.
struct SharedBlock
{
    std::mutex mutex;
    HGLOBAL block = nullptr;
    ULONGLONG size = 0;
    bool deleteOnRelease = false;

    ~SharedBlock()
    {
        if (deleteOnRelease)
            GlobalFree(block);
    }

    // The block holds at least `wanted` bytes afterwards; false when it cannot.
    bool Resize(ULONGLONG wanted)
    {
        if (wanted > static_cast<ULONGLONG>(static_cast<SIZE_T>(-1)))
            return false;
        const SIZE_T bytes = static_cast<SIZE_T>(wanted);
        if (GlobalSize(block) != bytes &&
            !GlobalReAlloc(block, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT))
            return false;
        size = wanted;
        return true;
    }
};

class HGlobalStream final : public IStream
{
public:
    HGlobalStream(std::shared_ptr<SharedBlock> shared, ULONGLONG position)
        : m_Shared(std::move(shared)), m_Position(position)
    {
    }
    virtual ~HGlobalStream() = default;

    HGLOBAL Block() const { return m_Shared->block; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override
    {
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        if (riid != IID_IUnknown && riid != IID_ISequentialStream && riid != IID_IStream)
            return E_NOINTERFACE;
        *ppvObject = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_Refs; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_Refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        if (!pv)
            return STG_E_INVALIDPOINTER;
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        const ULONGLONG size = m_Shared->size;
        const ULONG n =
            m_Position >= size ? 0 : static_cast<ULONG>(std::min<ULONGLONG>(cb, size - m_Position));
        if (n > 0)
        {
            const unsigned char* data = static_cast<unsigned char*>(GlobalLock(m_Shared->block));
            if (!data)
                return STG_E_INVALIDHANDLE;
            std::memcpy(pv, data + m_Position, n);
            GlobalUnlock(m_Shared->block);
            m_Position += n;
        }
        if (pcbRead)
            *pcbRead = n;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!pv)
            return STG_E_INVALIDPOINTER;
        if (cb == 0)
            return S_OK;
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        const ULONGLONG end = m_Position + cb;
        if (end > m_Shared->size && !m_Shared->Resize(end))
            return STG_E_MEDIUMFULL;
        unsigned char* data = static_cast<unsigned char*>(GlobalLock(m_Shared->block));
        if (!data)
            return STG_E_INVALIDHANDLE;
        std::memcpy(data + m_Position, pv, cb);
        GlobalUnlock(m_Shared->block);
        m_Position = end;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin,
                                   ULARGE_INTEGER* plibNewPosition) override
    {
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        LONGLONG base = 0;
        switch (dwOrigin)
        {
        case STREAM_SEEK_SET:
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<LONGLONG>(m_Position);
            break;
        case STREAM_SEEK_END:
            base = static_cast<LONGLONG>(m_Shared->size);
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        const LONGLONG target = base + dlibMove.QuadPart;
        // Before the start is an error; past the end is allowed (a write there grows the block).
        if (target < 0)
            return STG_E_INVALIDFUNCTION;
        m_Position = static_cast<ULONGLONG>(target);
        if (plibNewPosition)
            plibNewPosition->QuadPart = m_Position;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER libNewSize) override
    {
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        return m_Shared->Resize(libNewSize.QuadPart) ? S_OK : STG_E_MEDIUMFULL;
    }

    HRESULT STDMETHODCALLTYPE CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                     ULARGE_INTEGER* pcbWritten) override
    {
        if (pcbRead)
            pcbRead->QuadPart = 0;
        if (pcbWritten)
            pcbWritten->QuadPart = 0;
        if (!pstm)
            return STG_E_INVALIDPOINTER;
        ULONGLONG left = cb.QuadPart, read = 0, written = 0;
        unsigned char chunk[4096];
        HRESULT hr = S_OK;
        while (left > 0)
        {
            ULONG got = 0;
            hr = Read(chunk, static_cast<ULONG>(std::min<ULONGLONG>(left, sizeof(chunk))), &got);
            if (FAILED(hr) || got == 0)
                break;
            read += got;
            left -= got;
            ULONG put = 0;
            hr = pstm->Write(chunk, got, &put);
            written += put;
            if (FAILED(hr))
                break;
        }
        if (pcbRead)
            pcbRead->QuadPart = read;
        if (pcbWritten)
            pcbWritten->QuadPart = written;
        return FAILED(hr) ? hr : S_OK;
    }

    // The block is the storage itself: nothing to commit or revert.
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) override
    {
        if (!pstatstg)
            return STG_E_INVALIDPOINTER;
        if (grfStatFlag != STATFLAG_DEFAULT && grfStatFlag != STATFLAG_NONAME)
            return STG_E_INVALIDFLAG;
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        *pstatstg = STATSTG{};
        pstatstg->pwcsName = nullptr; // a memory stream has no name
        pstatstg->type = STGTY_STREAM;
        pstatstg->cbSize.QuadPart = m_Shared->size;
        pstatstg->grfMode = STGM_READWRITE;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        *ppstm = new HGlobalStream(m_Shared, m_Position);
        return S_OK;
    }

private:
    std::shared_ptr<SharedBlock> m_Shared;
    ULONGLONG m_Position;
    std::atomic<ULONG> m_Refs{1};
};
} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm)
{
    if (!ppstm)
        return E_INVALIDARG;
    *ppstm = nullptr;
    auto shared = std::make_shared<SharedBlock>();
    if (!hGlobal)
    {
        hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, 0);
        if (!hGlobal)
            return E_OUTOFMEMORY;
    }
    else if (GlobalFlags(hGlobal) == GMEM_INVALID_HANDLE)
        return E_INVALIDARG;
    shared->block = hGlobal;
    shared->size = GlobalSize(hGlobal);
    shared->deleteOnRelease = fDeleteOnRelease != FALSE;
    *ppstm = new HGlobalStream(std::move(shared), 0);
    return S_OK;
}

HRESULT GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal)
{
    if (!phglobal)
        return E_INVALIDARG;
    *phglobal = nullptr;
    auto* stream = dynamic_cast<HGlobalStream*>(pstm);
    if (!stream)
        return E_INVALIDARG;
    *phglobal = stream->Block();
    return S_OK;
}
