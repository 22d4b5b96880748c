// Internals of the database shared by its .cpp files; never included by
// plug-in code.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "db/acdb.h"

// AcDbStub, one object's slot, is declared with the object id (db_object_id.h).

struct AcDbDatabase::Impl
{
    std::unordered_map<Adesk::UInt64, AcDbStub*> byHandle;
    std::vector<AcDbStub*> stubs;
    Adesk::UInt64 nextHandle = 1;
    AcDbObjectId blockTable, layerTable, namedObjects, groups, clayer, currentSpace;
    AcCmColor cecolor;

    // The document lock.
    std::mutex lockMutex;
    std::condition_variable lockReleased;
    std::thread::id lockOwner;
    int lockDepth = 0;
};

// Every piece of database state (slots, open states, the contents of tables,
// records, dictionaries and groups) is guarded by this one mutex; object
// content is guarded by the open protocol.
std::recursive_mutex& acdbMutex();
typedef std::lock_guard<std::recursive_mutex> AcDbGuard;

struct AcDbInternals
{
    // Makes a new object resident in `db` under `owner`, open for write.
    // Caller holds acdbMutex.
    static AcDbObjectId makeResident(AcDbObject* obj, AcDbDatabase* db, AcDbObjectId owner);
    // The live object of an id without opening it, or null. Caller holds acdbMutex.
    static AcDbObject* peek(AcDbObjectId id, bool evenErased = false);
    static void setOwner(AcDbObject* obj, AcDbObjectId owner) { obj->m_OwnerId = owner; }
    static int readers(const AcDbObject* obj) { return obj->m_Readers; }
    static bool writer(const AcDbObject* obj) { return obj->m_Writer; }
    static void detach(AcDbObject* obj) { obj->m_Stub = nullptr; }
    static void addReader(AcDbObject* obj) { ++obj->m_Readers; }
    static void setWriter(AcDbObject* obj) { obj->m_Writer = true; }
    // The key of `id` in its owning dictionary, or null. Caller holds acdbMutex.
    static const std::wstring* dictionaryKeyOf(AcDbObjectId id);
    static void renameToAnonymous(AcDbObjectId id);
};

// Another thread holds the document lock of `db`.
bool acdbDocLockedByOtherThread(AcDbDatabase* db);

// A new slot of `db` for `handle`. Caller holds acdbMutex.
AcDbStub* acdbNewStub(AcDbDatabase* db, Adesk::UInt64 handle);

bool acdbNamesEqual(const std::wstring& a, const ACHAR* b);
ACHAR* acdbNewBuffer(const std::wstring& text);
