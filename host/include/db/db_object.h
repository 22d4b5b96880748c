// The database object: identity, open state and erasure, and the functions
// that open objects by id.
#pragma once
#include <atomic>

#include "db/db_object_id.h"
#include "db/rx_object.h"

namespace AcDb
{
enum OpenMode
{
    kForRead = 0,
    kForWrite = 1,
    kForNotify = 2
};

enum Visibility
{
    kVisible = 0,
    kInvisible = 1
};

enum Planarity
{
    kNonPlanar = 0,
    kPlanar = 1,
    kLinear = 2
};

// Line widths in hundredths of a millimetre, and the three that defer to
// something else.
enum LineWeight
{
    kLnWt000 = 0,
    kLnWt005 = 5,
    kLnWt009 = 9,
    kLnWt013 = 13,
    kLnWt015 = 15,
    kLnWt018 = 18,
    kLnWt020 = 20,
    kLnWt025 = 25,
    kLnWt030 = 30,
    kLnWt035 = 35,
    kLnWt040 = 40,
    kLnWt050 = 50,
    kLnWt053 = 53,
    kLnWt060 = 60,
    kLnWt070 = 70,
    kLnWt080 = 80,
    kLnWt090 = 90,
    kLnWt100 = 100,
    kLnWt106 = 106,
    kLnWt120 = 120,
    kLnWt140 = 140,
    kLnWt158 = 158,
    kLnWt200 = 200,
    kLnWt211 = 211,
    kLnWtByLayer = -1,
    kLnWtByBlock = -2,
    kLnWtByLwDefault = -3
};
} // namespace AcDb

// A database object. A new object (made with new) belongs to its creator and
// is write-enabled; once added to a database (appendAcDbEntity, add, setAt,
// addAcDbObject) the database owns it, deletes it with itself, and it is used
// by opening it with acdbOpenObject and closing it after each use. Any number
// of readers may hold it at once, or one writer. Opening for write is refused
// while another thread holds the drawing's document lock (AcAxDocLock).
// Copying an object copies its content only: the copy is new and not resident.
class AcDbObject : public AcRxObject
{
public:
    ACRX_DECLARE_MEMBERS(AcDbObject);
    ~AcDbObject() override;

    AcDbObjectId objectId() const;
    AcDbObjectId ownerId() const;
    // The owning database; null while the object is not resident.
    AcDbDatabase* database() const;
    AcDbHandle objectHandle() const;
    void getAcDbHandle(AcDbHandle& handle) const { handle = objectHandle(); }

    // Released by the caller that opened it (one reader, or the writer). For a
    // new object that is not resident it does nothing (eNotInDatabase): the
    // creator still owns it and deletes it.
    Acad::ErrorStatus close();
    Acad::ErrorStatus cancel() { return close(); }
    // Read to write: refused with eHadMultipleReaders while others read it,
    // eWasOpenForWrite when already writing, eLockViolation while another
    // thread holds the document lock.
    Acad::ErrorStatus upgradeOpen();
    Acad::ErrorStatus downgradeOpen();

    bool isReadEnabled() const;
    bool isWriteEnabled() const;
    bool isNotifyEnabled() const { return false; }
    bool isNewObject() const;
    bool isErased() const;
    bool isDatabaseResident() const;
    // Erases (true) or brings back (false); the object must be open for write.
    Acad::ErrorStatus erase(bool erasing = true);

    // Host extension for drawing readers: the handle that this object takes
    // when it is added to a database (a free handle only; a taken one gives
    // the object a fresh handle).
    void setHandleForAdd(const AcDbHandle& handle);
    AcDbHandle handleForAdd() const;
    // Host extension for drawing writers: when the object last changed while
    // resident (a setter ran with it open for write), on the count that
    // acdbHostChangeCount gives; 0 when it has not changed since it was added.
    Adesk::UInt64 changeStamp() const;

protected:
    AcDbObject();
    AcDbObject(const AcDbObject& other);
    AcDbObject& operator=(const AcDbObject& other);

    // Setters of the host's classes refuse to change an object that is open
    // for read only; an allowed change of a resident object is recorded.
    bool assertWriteEnabled() const;
    bool assertReadEnabled() const { return isReadEnabled(); }
    // The setters' common form: field takes value when the object is open for write
    // (else eNotOpenForWrite) and the value is acceptable (else eInvalidInput).
    template <class T, class V>
    Acad::ErrorStatus setField(T& field, const V& value, bool acceptable = true)
    {
        if (!assertWriteEnabled())
            return Acad::eNotOpenForWrite;
        if (!acceptable)
            return Acad::eInvalidInput;
        field = value;
        return Acad::eOk;
    }

private:
    friend struct AcDbInternals;
    // Null while the object is new. Set and cleared under acdbMutex; read
    // without it only to tell a new object, which belongs to the thread that
    // made it, from a resident one.
    std::atomic<AcDbStub*> m_Stub{nullptr};
    AcDbObjectId m_OwnerId;
    int m_Readers = 0;
    bool m_Writer = false;
    AcDbHandle m_HandleForAdd;
    mutable Adesk::UInt64 m_ChangeStamp = 0;
};

// Host extension: the number of changes recorded so far in the process; an
// object whose changeStamp() is above a count taken earlier changed since then.
Adesk::UInt64 acdbHostChangeCount();

// Opens the object of `id`. Failures leave `pObj` null: eNullObjectId for the
// null id, eWasErased for an erased object (unless openErased), ePermanentlyErased
// when the object or its database is gone, eUnknownHandle for a reserved handle
// without object, eWasOpenForWrite / eWasOpenForRead / eLockViolation for a
// conflicting open, eNotThatKindOfClass when the object is not of the class
// asked for (the typed form).
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& pObj, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);

inline Acad::ErrorStatus acdbOpenObject(AcDbObject*& pObj, AcDbObjectId id, AcDb::OpenMode mode,
                                        bool openErased = false)
{
    return acdbOpenAcDbObject(pObj, id, mode, openErased);
}

template <class T>
Acad::ErrorStatus acdbOpenObject(T*& pObj, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased = false)
{
    pObj = nullptr;
    AcDbObject* obj = nullptr;
    Acad::ErrorStatus es = acdbOpenAcDbObject(obj, id, mode, openErased);
    if (es != Acad::eOk)
        return es;
    pObj = T::cast(obj);
    if (pObj == nullptr)
    {
        obj->close();
        return Acad::eNotThatKindOfClass;
    }
    return Acad::eOk;
}
