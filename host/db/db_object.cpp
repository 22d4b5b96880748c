#include <cwctype>

#include "db/db_internal.h"

namespace
{
// Slots by serial (serial n at index n - 1). Never shrinks and never freed.
std::vector<AcDbStub*>& allStubs()
{
    static auto* stubs = new std::vector<AcDbStub*>;
    return *stubs;
}
} // namespace

std::recursive_mutex& acdbMutex()
{
    static auto* m = new std::recursive_mutex;
    return *m;
}

bool acdbNamesEqual(const std::wstring& a, const ACHAR* b)
{
    if (b == nullptr)
        return false;
    size_t i = 0;
    for (; i < a.size(); ++i)
    {
        if (b[i] == 0 || std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    }
    return b[i] == 0;
}

// ---------------------------------------------------------------- AcDbHandle

AcDbHandle::AcDbHandle(const ACHAR* hexText)
{
    if (hexText == nullptr || *hexText == 0)
        return;
    Adesk::UInt64 v = 0;
    int digits = 0;
    for (const ACHAR* p = hexText; *p != 0; ++p)
    {
        ACHAR c = *p;
        int d = (c >= L'0' && c <= L'9')   ? c - L'0'
                : (c >= L'a' && c <= L'f') ? c - L'a' + 10
                : (c >= L'A' && c <= L'F') ? c - L'A' + 10
                                           : -1;
        if (d < 0 || ++digits > 16)
            return;
        v = (v << 4) | static_cast<Adesk::UInt64>(d);
    }
    m_Value = v;
}

void AcDbHandle::getIntoAsciiBuffer(ACHAR* pBuf, size_t nBufLen) const
{
    if (pBuf == nullptr || nBufLen == 0)
        return;
    ACHAR digits[17];
    int n = 0;
    Adesk::UInt64 v = m_Value;
    do
    {
        digits[n++] = L"0123456789ABCDEF"[v & 0xF];
        v >>= 4;
    } while (v != 0);
    size_t out = 0;
    while (n > 0 && out + 1 < nBufLen)
        pBuf[out++] = digits[--n];
    pBuf[out] = 0;
}

// -------------------------------------------------------------- AcDbObjectId

const AcDbObjectId AcDbObjectId::kNull;

bool AcDbObjectId::isValid() const
{
    if (m_Id == nullptr)
        return false;
    AcDbGuard guard(acdbMutex());
    return m_Id->db != nullptr && m_Id->object != nullptr;
}

bool AcDbObjectId::isErased() const
{
    if (m_Id == nullptr)
        return false;
    AcDbGuard guard(acdbMutex());
    return m_Id->erased || m_Id->object == nullptr;
}

AcDbDatabase* AcDbObjectId::database() const
{
    if (m_Id == nullptr)
        return nullptr;
    AcDbGuard guard(acdbMutex());
    return m_Id->db;
}

AcDbHandle AcDbObjectId::handle() const
{
    return m_Id == nullptr ? AcDbHandle() : AcDbHandle(m_Id->handle);
}

AcDbObjectId& AcDbObjectId::setFromOldId(Adesk::IntDbId oldId)
{
    AcDbGuard guard(acdbMutex());
    std::vector<AcDbStub*>& stubs = allStubs();
    m_Id = (oldId > 0 && static_cast<size_t>(oldId) <= stubs.size())
               ? stubs[static_cast<size_t>(oldId) - 1]
               : nullptr;
    return *this;
}

// ------------------------------------------------------------ AcDbInternals

namespace
{
AcDbStub* newStub(AcDbDatabase* db, Adesk::UInt64 handle)
{
    std::vector<AcDbStub*>& stubs = allStubs();
    AcDbStub* stub = new AcDbStub;
    stub->serial = static_cast<Adesk::IntDbId>(stubs.size() + 1);
    stub->handle = handle;
    stub->db = db;
    stubs.push_back(stub);
    AcDbDatabase::Impl* impl = db->impl();
    impl->stubs.push_back(stub);
    impl->byHandle[handle] = stub;
    if (handle >= impl->nextHandle)
        impl->nextHandle = handle + 1;
    return stub;
}
} // namespace

// Used by the database for reserved handles.
AcDbStub* acdbNewStub(AcDbDatabase* db, Adesk::UInt64 handle)
{
    return newStub(db, handle);
}

AcDbObjectId AcDbInternals::makeResident(AcDbObject* obj, AcDbDatabase* db, AcDbObjectId owner)
{
    AcDbDatabase::Impl* impl = db->impl();
    AcDbStub* stub = nullptr;
    Adesk::UInt64 wanted = obj->m_HandleForAdd.value();
    if (wanted != 0)
    {
        auto it = impl->byHandle.find(wanted);
        if (it == impl->byHandle.end())
            stub = newStub(db, wanted);
        else if (it->second->object == nullptr && !it->second->erased)
            stub = it->second; // reserved by a reader for this object
    }
    if (stub == nullptr)
    {
        while (impl->byHandle.count(impl->nextHandle) != 0)
            ++impl->nextHandle;
        stub = newStub(db, impl->nextHandle);
    }
    stub->object = obj;
    stub->erased = false;
    obj->m_Stub = stub;
    obj->m_OwnerId = owner;
    obj->m_Readers = 0;
    obj->m_Writer = true;
    obj->m_HandleForAdd.setNull();
    return AcDbObjectId(stub);
}

AcDbObject* AcDbInternals::peek(AcDbObjectId id, bool evenErased)
{
    AcDbStub* stub = id.stub();
    if (stub == nullptr || stub->db == nullptr || stub->object == nullptr)
        return nullptr;
    if (stub->erased && !evenErased)
        return nullptr;
    return stub->object;
}

// ----------------------------------------------------------------- AcDbObject

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbObject, AcRxObject)

AcDbObject::AcDbObject() = default;

// A copy is a new object: nothing of the original's identity goes with it.
AcDbObject::AcDbObject(const AcDbObject& other) : AcRxObject(other) {}

// Assigns nothing, so assigning an object to itself is harmless too.
AcDbObject& AcDbObject::operator=(const AcDbObject&) // NOLINT(bugprone-unhandled-self-assignment)
{
    return *this;
}

AcDbObject::~AcDbObject()
{
    if (m_Stub == nullptr)
        return;
    // A resident object deleted by its user: its id must not lead here any more.
    AcDbGuard guard(acdbMutex());
    if (m_Stub.load()->object == this)
    {
        m_Stub.load()->object = nullptr;
        m_Stub.load()->erased = true;
    }
}

AcDbObjectId AcDbObject::objectId() const
{
    if (m_Stub.load(std::memory_order_acquire) == nullptr)
        return AcDbObjectId();
    AcDbGuard guard(acdbMutex());
    return AcDbObjectId(m_Stub);
}

AcDbObjectId AcDbObject::ownerId() const
{
    AcDbGuard guard(acdbMutex());
    return m_OwnerId;
}

AcDbDatabase* AcDbObject::database() const
{
    if (m_Stub.load(std::memory_order_acquire) == nullptr)
        return nullptr;
    AcDbGuard guard(acdbMutex());
    return m_Stub == nullptr ? nullptr : m_Stub.load()->db;
}

AcDbHandle AcDbObject::objectHandle() const
{
    AcDbGuard guard(acdbMutex());
    return m_Stub == nullptr ? AcDbHandle() : AcDbHandle(m_Stub.load()->handle);
}

Acad::ErrorStatus AcDbObject::close()
{
    AcDbGuard guard(acdbMutex());
    if (m_Stub == nullptr)
        return Acad::eNotInDatabase;
    if (m_Writer)
    {
        m_Writer = false;
        return Acad::eOk;
    }
    if (m_Readers > 0)
    {
        --m_Readers;
        return Acad::eOk;
    }
    return Acad::eNotOpenForRead;
}

Acad::ErrorStatus AcDbObject::upgradeOpen()
{
    AcDbGuard guard(acdbMutex());
    if (m_Stub == nullptr)
        return Acad::eOk; // a new object is writable already
    if (m_Writer)
        return Acad::eWasOpenForWrite;
    if (m_Readers == 0)
        return Acad::eNotOpenForRead;
    if (m_Readers > 1)
        return Acad::eHadMultipleReaders;
    if (acdbDocLockedByOtherThread(m_Stub.load()->db))
        return Acad::eLockViolation;
    m_Readers = 0;
    m_Writer = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen()
{
    AcDbGuard guard(acdbMutex());
    if (m_Stub == nullptr)
        return Acad::eNotInDatabase;
    if (!m_Writer)
        return Acad::eNotOpenForWrite;
    m_Writer = false;
    m_Readers = 1;
    return Acad::eOk;
}

bool AcDbObject::isReadEnabled() const
{
    if (m_Stub.load(std::memory_order_acquire) == nullptr)
        return true;
    AcDbGuard guard(acdbMutex());
    return m_Writer || m_Readers > 0;
}

bool AcDbObject::isWriteEnabled() const
{
    if (m_Stub.load(std::memory_order_acquire) == nullptr)
        return true;
    AcDbGuard guard(acdbMutex());
    return m_Writer;
}

bool AcDbObject::isNewObject() const
{
    return m_Stub.load(std::memory_order_acquire) == nullptr;
}

bool AcDbObject::isErased() const
{
    AcDbGuard guard(acdbMutex());
    return m_Stub != nullptr && m_Stub.load()->erased;
}

bool AcDbObject::isDatabaseResident() const
{
    AcDbGuard guard(acdbMutex());
    return m_Stub != nullptr && m_Stub.load()->db != nullptr;
}

Acad::ErrorStatus AcDbObject::erase(bool erasing)
{
    AcDbGuard guard(acdbMutex());
    if (m_Stub == nullptr)
        return Acad::eNotInDatabase;
    if (!m_Writer)
        return Acad::eNotOpenForWrite;
    if (erasing && m_Stub.load()->erased)
        return Acad::eWasErased;
    if (!erasing && !m_Stub.load()->erased)
        return Acad::eWasNotErased;
    m_Stub.load()->erased = erasing;
    return Acad::eOk;
}

void AcDbObject::setHandleForAdd(const AcDbHandle& handle)
{
    m_HandleForAdd = handle;
}

AcDbHandle AcDbObject::handleForAdd() const
{
    return m_HandleForAdd;
}

namespace
{
Adesk::UInt64 s_Changes = 0; // guarded by acdbMutex
}

bool AcDbObject::assertWriteEnabled() const
{
    // A new object: its creator fills it in, taking no lock, so that workers
    // that build objects side by side do not wait on each other.
    if (m_Stub.load(std::memory_order_acquire) == nullptr)
        return true;
    AcDbGuard guard(acdbMutex());
    if (!m_Writer)
        return false;
    m_ChangeStamp = ++s_Changes;
    return true;
}

Adesk::UInt64 AcDbObject::changeStamp() const
{
    AcDbGuard guard(acdbMutex());
    return m_ChangeStamp;
}

Adesk::UInt64 acdbHostChangeCount()
{
    AcDbGuard guard(acdbMutex());
    return s_Changes;
}

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& pObj, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased)
{
    pObj = nullptr;
    AcDbStub* stub = id.stub();
    if (stub == nullptr)
        return Acad::eNullObjectId;
    AcDbGuard guard(acdbMutex());
    if (stub->db == nullptr)
        return Acad::ePermanentlyErased;
    if (stub->object == nullptr)
        return stub->erased ? Acad::ePermanentlyErased : Acad::eUnknownHandle;
    if (stub->erased && !openErased)
        return Acad::eWasErased;
    AcDbObject* obj = stub->object;
    if (AcDbInternals::writer(obj))
        return Acad::eWasOpenForWrite;
    if (mode == AcDb::kForWrite)
    {
        if (AcDbInternals::readers(obj) > 0)
            return Acad::eWasOpenForRead;
        if (acdbDocLockedByOtherThread(stub->db))
            return Acad::eLockViolation;
        AcDbInternals::setWriter(obj);
    }
    else
    {
        if (AcDbInternals::readers(obj) >= 256)
            return Acad::eAtMaxReaders;
        AcDbInternals::addReader(obj);
    }
    pObj = obj;
    return Acad::eOk;
}
