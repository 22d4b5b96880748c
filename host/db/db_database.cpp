#include <atomic>
#include <chrono>

#include "db/db_internal.h"

namespace
{
template <class Record>
AcDbObjectId addRecord(AcDbDatabase* db, AcDbSymbolTable* table, const ACHAR* name)
{
    Record* rec = new Record;
    rec->setName(name);
    AcDbObjectId id;
    table->add(id, rec);
    rec->close();
    return id;
}
} // namespace

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbDatabase, AcRxObject)

AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing, bool) : m_Impl(new Impl)
{
    if (!buildDefaultDrawing)
        return;
    AcDbGuard guard(acdbMutex());
    AcDbBlockTable* blocks = new AcDbBlockTable;
    m_Impl->blockTable = AcDbInternals::makeResident(blocks, this, AcDbObjectId());
    AcDbObjectId model = addRecord<AcDbBlockTableRecord>(this, blocks, ACDB_MODEL_SPACE);
    addRecord<AcDbBlockTableRecord>(this, blocks, ACDB_PAPER_SPACE);
    blocks->close();

    AcDbLayerTable* layers = new AcDbLayerTable;
    m_Impl->layerTable = AcDbInternals::makeResident(layers, this, AcDbObjectId());
    AcDbLayerTableRecord* zero = new AcDbLayerTableRecord;
    zero->setName(ACDB_LAYER_ZERO);
    AcCmColor white;
    white.setColorIndex(7);
    zero->setColor(white);
    layers->add(m_Impl->clayer, zero);
    zero->close();
    layers->close();

    AcDbDictionary* nod = new AcDbDictionary;
    m_Impl->namedObjects = AcDbInternals::makeResident(nod, this, AcDbObjectId());
    AcDbDictionary* groups = new AcDbDictionary;
    nod->setAt(ACDB_GROUP_DICTIONARY, groups, m_Impl->groups);
    groups->close();
    nod->close();

    m_Impl->currentSpace = model;
}

AcDbDatabase::~AcDbDatabase()
{
    std::vector<AcDbObject*> owned;
    {
        AcDbGuard guard(acdbMutex());
        for (AcDbStub* stub : m_Impl->stubs)
        {
            if (stub->object != nullptr)
            {
                AcDbInternals::detach(stub->object);
                owned.push_back(stub->object);
            }
            stub->object = nullptr;
            stub->db = nullptr;
            stub->erased = true;
        }
    }
    for (AcDbObject* obj : owned)
        delete obj;
    if (acdbHostApplicationServices()->workingDatabase() == this)
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    delete m_Impl;
}

namespace
{
template <class T> Acad::ErrorStatus openTable(T*& p, AcDbObjectId id, AcDb::OpenMode mode)
{
    p = nullptr;
    if (id.isNull())
        return Acad::eNullObjectId;
    return acdbOpenObject(p, id, mode);
}
} // namespace

Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& pTable, AcDb::OpenMode mode)
{
    return openTable(pTable, blockTableId(), mode);
}

Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& pTable, AcDb::OpenMode mode)
{
    return openTable(pTable, layerTableId(), mode);
}

Acad::ErrorStatus AcDbDatabase::getNamedObjectsDictionary(AcDbDictionary*& pDict,
                                                          AcDb::OpenMode mode)
{
    return openTable(pDict, namedObjectsDictionaryId(), mode);
}

Acad::ErrorStatus AcDbDatabase::getGroupDictionary(AcDbDictionary*& pDict, AcDb::OpenMode mode)
{
    return openTable(pDict, groupDictionaryId(), mode);
}

AcDbObjectId AcDbDatabase::blockTableId() const
{
    AcDbGuard guard(acdbMutex());
    return m_Impl->blockTable;
}

AcDbObjectId AcDbDatabase::layerTableId() const
{
    AcDbGuard guard(acdbMutex());
    return m_Impl->layerTable;
}

AcDbObjectId AcDbDatabase::namedObjectsDictionaryId() const
{
    AcDbGuard guard(acdbMutex());
    return m_Impl->namedObjects;
}

AcDbObjectId AcDbDatabase::groupDictionaryId() const
{
    AcDbGuard guard(acdbMutex());
    return m_Impl->groups;
}

Acad::ErrorStatus AcDbDatabase::setTableIds(AcDbObjectId blockTable, AcDbObjectId layerTable,
                                            AcDbObjectId namedObjectsDictionary,
                                            AcDbObjectId groupDictionary)
{
    AcDbGuard guard(acdbMutex());
    auto check = [this](AcDbObjectId id, AcRxClass* cls)
    {
        if (id.isNull())
            return true;
        AcDbObject* obj = AcDbInternals::peek(id);
        return obj != nullptr && obj->isKindOf(cls) && id.stub()->db == this;
    };
    if (!check(blockTable, AcDbBlockTable::desc()) || !check(layerTable, AcDbLayerTable::desc()) ||
        !check(namedObjectsDictionary, AcDbDictionary::desc()) ||
        !check(groupDictionary, AcDbDictionary::desc()))
        return Acad::eWrongObjectType;
    if (!blockTable.isNull())
        m_Impl->blockTable = blockTable;
    if (!layerTable.isNull())
        m_Impl->layerTable = layerTable;
    if (!namedObjectsDictionary.isNull())
        m_Impl->namedObjects = namedObjectsDictionary;
    if (!groupDictionary.isNull())
        m_Impl->groups = groupDictionary;
    if (m_Impl->currentSpace.isNull() && !m_Impl->blockTable.isNull())
    {
        AcDbBlockTable* blocks = AcDbBlockTable::cast(AcDbInternals::peek(m_Impl->blockTable));
        if (blocks != nullptr)
            blocks->getAt(ACDB_MODEL_SPACE, m_Impl->currentSpace);
    }
    if (m_Impl->clayer.isNull() && !m_Impl->layerTable.isNull())
    {
        AcDbLayerTable* layers = AcDbLayerTable::cast(AcDbInternals::peek(m_Impl->layerTable));
        if (layers != nullptr)
            layers->getAt(ACDB_LAYER_ZERO, m_Impl->clayer);
    }
    return Acad::eOk;
}

AcDbObjectId AcDbDatabase::clayer() const
{
    AcDbGuard guard(acdbMutex());
    return m_Impl->clayer;
}

Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId layerId)
{
    AcDbGuard guard(acdbMutex());
    AcDbObject* obj = AcDbInternals::peek(layerId);
    if (layerId.isNull())
        return Acad::eNullObjectId;
    if (obj == nullptr)
        return Acad::eWasErased;
    if (!obj->isKindOf(AcDbLayerTableRecord::desc()) || layerId.stub()->db != this)
        return Acad::eWrongObjectType;
    m_Impl->clayer = layerId;
    return Acad::eOk;
}

AcCmColor AcDbDatabase::cecolor() const
{
    AcDbGuard guard(acdbMutex());
    return m_Impl->cecolor;
}

Acad::ErrorStatus AcDbDatabase::setCecolor(const AcCmColor& color)
{
    AcDbGuard guard(acdbMutex());
    m_Impl->cecolor = color;
    return Acad::eOk;
}

AcDbObjectId AcDbDatabase::currentSpaceId() const
{
    AcDbGuard guard(acdbMutex());
    return m_Impl->currentSpace;
}

Acad::ErrorStatus AcDbDatabase::setCurrentSpaceId(AcDbObjectId blockRecordId)
{
    AcDbGuard guard(acdbMutex());
    AcDbBlockTableRecord* rec = AcDbBlockTableRecord::cast(AcDbInternals::peek(blockRecordId));
    if (rec == nullptr || blockRecordId.stub()->db != this)
        return Acad::eWrongObjectType;
    if (!rec->isLayout())
        return Acad::eNotApplicable;
    m_Impl->currentSpace = blockRecordId;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& objId, AcDbObject* pObj)
{
    objId = AcDbObjectId();
    if (pObj == nullptr)
        return Acad::eNullObjectPointer;
    AcDbGuard guard(acdbMutex());
    if (pObj->isDatabaseResident())
        return Acad::eAlreadyInDb;
    objId = AcDbInternals::makeResident(pObj, this, AcDbObjectId());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& retId, bool createIfNotFound,
                                                const AcDbHandle& objHandle, Adesk::UInt32)
{
    retId = AcDbObjectId();
    if (objHandle.isNull())
        return Acad::eNullHandle;
    AcDbGuard guard(acdbMutex());
    auto it = m_Impl->byHandle.find(objHandle.value());
    if (it != m_Impl->byHandle.end())
    {
        retId = AcDbObjectId(it->second);
        return Acad::eOk;
    }
    if (!createIfNotFound)
        return Acad::eUnknownHandle;
    retId = AcDbObjectId(acdbNewStub(this, objHandle.value()));
    return Acad::eOk;
}

AcDbHandle AcDbDatabase::handseed() const
{
    AcDbGuard guard(acdbMutex());
    Adesk::UInt64 h = m_Impl->nextHandle;
    while (m_Impl->byHandle.count(h) != 0)
        ++h;
    return AcDbHandle(h);
}

// ------------------------------------------------------ application services

namespace
{
std::atomic<AcDbDatabase*> g_WorkingDatabase{nullptr};

AcDbDatabase* defaultDatabase()
{
    // The host's own empty drawing, alive for the whole process.
    static AcDbDatabase* const db = new AcDbDatabase(true);
    return db;
}
} // namespace

AcDbDatabase* AcDbHostApplicationServices::workingDatabase() const
{
    AcDbDatabase* db = g_WorkingDatabase.load();
    return db != nullptr ? db : defaultDatabase();
}

void AcDbHostApplicationServices::setWorkingDatabase(AcDbDatabase* pDatabase)
{
    g_WorkingDatabase.store(pDatabase);
}

AcDbHostApplicationServices* acdbHostApplicationServices()
{
    static AcDbHostApplicationServices services;
    return &services;
}

// ------------------------------------------------------------- document lock

namespace
{
std::atomic<unsigned> g_LockWaitMs{2000};
}

bool acdbDocLockedByOtherThread(AcDbDatabase* db)
{
    if (db == nullptr)
        return false;
    AcDbDatabase::Impl* impl = db->impl();
    std::lock_guard<std::mutex> lock(impl->lockMutex);
    return impl->lockDepth > 0 && impl->lockOwner != std::this_thread::get_id();
}

AcAxDocLock::AcAxDocLock()
{
    lock(acdbHostApplicationServices()->workingDatabase());
}

AcAxDocLock::AcAxDocLock(const AcDbObjectId& objectId, DocLockType)
{
    lock(objectId.database());
}

AcAxDocLock::AcAxDocLock(AcDbDatabase* pDatabase, DocLockType)
{
    lock(pDatabase);
}

void AcAxDocLock::lock(AcDbDatabase* pDatabase)
{
    if (pDatabase == nullptr)
    {
        m_Status = Acad::eNoDatabase;
        return;
    }
    AcDbDatabase::Impl* impl = pDatabase->impl();
    std::unique_lock<std::mutex> lock(impl->lockMutex);
    std::thread::id me = std::this_thread::get_id();
    bool granted =
        impl->lockReleased.wait_for(lock, std::chrono::milliseconds(g_LockWaitMs.load()),
                                    [&] { return impl->lockDepth == 0 || impl->lockOwner == me; });
    if (!granted)
    {
        m_Status = Acad::eLockViolation;
        return;
    }
    impl->lockOwner = me;
    ++impl->lockDepth;
    m_Database = pDatabase;
    m_Status = Acad::eOk;
}

AcAxDocLock::~AcAxDocLock()
{
    if (m_Database == nullptr)
        return;
    AcDbDatabase::Impl* impl = m_Database->impl();
    {
        std::lock_guard<std::mutex> lock(impl->lockMutex);
        if (--impl->lockDepth == 0)
            impl->lockOwner = std::thread::id();
    }
    impl->lockReleased.notify_all();
}

unsigned AcAxDocLock::setWaitMilliseconds(unsigned ms)
{
    return g_LockWaitMs.exchange(ms);
}
