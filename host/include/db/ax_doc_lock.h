// The document lock. A thread that changes a drawing outside the host's
// command flow locks its document for the time of the change. The lock is
// granted to one thread at a time (the same thread may nest it); a thread
// that cannot get it within the wait time is refused, lockStatus() says so
// (eLockViolation), and the thread must not change the drawing. While one
// thread holds the lock, other threads cannot open the drawing's objects for
// write.
#pragma once
#include "db/db_object_id.h"
#include "rx/acad_error.h"

class AcAxDocLock
{
public:
    enum DocLockType
    {
        kNormal = 0,
        kCurDocSwitch = 1
    };

    // The working database's document.
    AcAxDocLock();
    explicit AcAxDocLock(const AcDbObjectId& objectId, DocLockType lockType = kNormal);
    explicit AcAxDocLock(AcDbDatabase* pDatabase, DocLockType lockType = kNormal);
    ~AcAxDocLock();
    AcAxDocLock(const AcAxDocLock&) = delete;
    AcAxDocLock& operator=(const AcAxDocLock&) = delete;

    // eOk when granted; eLockViolation when another thread held it for the
    // whole wait; eNoDatabase without a database.
    Acad::ErrorStatus lockStatus() const { return m_Status; }

    // Host extension: how long a lock request waits for another thread's lock
    // to be released (milliseconds; 2000 by default). Returns the old value.
    static unsigned setWaitMilliseconds(unsigned ms);

private:
    void lock(AcDbDatabase* pDatabase);
    AcDbDatabase* m_Database = nullptr;
    Acad::ErrorStatus m_Status = Acad::eNoDatabase;
};
