// Object ids and handles of the drawing database.
#pragma once
#include "ge/acarray.h"
#include "rx/adesk.h"

class AcDbDatabase;
class AcDbObject;

namespace Adesk
{
// The integer form of an object id (AcDbObjectId::asOldId).
typedef Adesk::IntPtr IntDbId;
} // namespace Adesk

// Host internals: one object's slot, what its id points at. Slots are never
// freed, so an id stays safe to ask after its object or database is gone. The
// id compares by the serial without a call into the library.
struct AcDbStub
{
    Adesk::IntDbId serial = 0;  // position in creation order, never changes
    Adesk::UInt64 handle = 0;   // never changes
    AcDbDatabase* db = nullptr; // null once the database is gone
    AcDbObject* object = nullptr;
    bool erased = false;
};

// A handle: the persistent 64-bit name of an object within its drawing.
class AcDbHandle
{
public:
    AcDbHandle() = default;
    AcDbHandle(Adesk::UInt64 value) : m_Value(value) {}
    // From hexadecimal text as drawings store it; invalid text gives the null handle.
    explicit AcDbHandle(const ACHAR* hexText);

    bool isNull() const { return m_Value == 0; }
    void setNull() { m_Value = 0; }
    Adesk::UInt64 value() const { return m_Value; }
    Adesk::UInt32 low() const { return static_cast<Adesk::UInt32>(m_Value); }
    Adesk::UInt32 high() const { return static_cast<Adesk::UInt32>(m_Value >> 32); }
    // Upper-case hexadecimal without leading zeros ("0" for the null handle);
    // the buffer takes at least 17 characters.
    void getIntoAsciiBuffer(ACHAR* pBuf, size_t nBufLen = 17) const;

    AcDbHandle& operator++()
    {
        ++m_Value;
        return *this;
    }
    AcDbHandle operator+(const AcDbHandle& other) const
    {
        return AcDbHandle(m_Value + other.m_Value);
    }
    bool operator==(const AcDbHandle& o) const { return m_Value == o.m_Value; }
    bool operator!=(const AcDbHandle& o) const { return m_Value != o.m_Value; }
    bool operator<(const AcDbHandle& o) const { return m_Value < o.m_Value; }
    bool operator>(const AcDbHandle& o) const { return m_Value > o.m_Value; }

private:
    Adesk::UInt64 m_Value = 0;
};

// The session name of a database object. Ids compare and order by the order
// in which their objects became known to the host (creation order), the same
// in every run of the same drawing. An id stays valid after its database is
// gone: opening it then fails.
class AcDbObjectId
{
public:
    AcDbObjectId() = default;

    static const AcDbObjectId kNull;

    bool isNull() const { return m_Id == nullptr; }
    void setNull() { m_Id = nullptr; }
    // Names an object that exists now (resident, erased or not).
    bool isValid() const;
    bool isErased() const;
    bool isResident() const { return isValid(); }
    AcDbDatabase* database() const;
    AcDbDatabase* originalDatabase() const { return database(); }
    AcDbHandle handle() const;

    // A positive number in creation order; 0 for the null id.
    Adesk::IntDbId asOldId() const { return m_Id == nullptr ? 0 : m_Id->serial; }
    // The id whose asOldId is `oldId`; null when there is none.
    AcDbObjectId& setFromOldId(Adesk::IntDbId oldId);

    bool operator==(const AcDbObjectId& o) const { return m_Id == o.m_Id; }
    bool operator!=(const AcDbObjectId& o) const { return m_Id != o.m_Id; }
    bool operator<(const AcDbObjectId& o) const { return asOldId() < o.asOldId(); }
    bool operator>(const AcDbObjectId& o) const { return o < *this; }
    bool operator<=(const AcDbObjectId& o) const { return !(o < *this); }
    bool operator>=(const AcDbObjectId& o) const { return !(*this < o); }

    // Host internals.
    explicit AcDbObjectId(AcDbStub* stub) : m_Id(stub) {}
    AcDbStub* stub() const { return m_Id; }

private:
    AcDbStub* m_Id = nullptr;
};

typedef AcArray<AcDbObjectId> AcDbObjectIdArray;
typedef AcArray<void*> AcDbVoidPtrArray;
typedef AcArray<int> AcDbIntArray;
typedef AcArray<double> AcDbDoubleArray;
