#include <algorithm>
#include <cwctype>

#include "db/db_internal.h"

namespace
{
bool validName(const ACHAR* name)
{
    if (name == nullptr || *name == 0)
        return false;
    size_t n = 0;
    for (const ACHAR* p = name; *p != 0; ++p, ++n)
    {
        if (n >= 255)
            return false;
        ACHAR c = *p;
        if (c < 0x20 || std::wcschr(L"<>/\\\":;?,=`", c) != nullptr)
            return false;
        if (c == L'*' && p != name)
            return false;
    }
    return true;
}

bool startsWithNoCase(const std::wstring& s, const ACHAR* prefix)
{
    size_t n = std::wcslen(prefix);
    return s.size() >= n && acdbNamesEqual(s.substr(0, n), prefix);
}

// The live record of `table` called `name` (erased ones only when asked),
// other than `except`. Caller holds acdbMutex.
AcDbObjectId findRecord(const std::vector<AcDbObjectId>& ids, const ACHAR* name, bool evenErased,
                        AcDbObjectId except = AcDbObjectId())
{
    AcDbObjectId erasedMatch;
    for (AcDbObjectId id : ids)
    {
        if (id == except)
            continue;
        AcDbSymbolTableRecord* rec = AcDbSymbolTableRecord::cast(AcDbInternals::peek(id, true));
        if (rec == nullptr || !acdbNamesEqual(rec->nameRef(), name))
            continue;
        if (!id.stub()->erased)
            return id;
        if (evenErased && erasedMatch.isNull())
            erasedMatch = id;
    }
    return erasedMatch;
}
} // namespace

// ------------------------------------------------------ AcDbSymbolTableRecord

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject)

AcDbSymbolTableRecord::AcDbSymbolTableRecord() = default;
AcDbSymbolTableRecord::~AcDbSymbolTableRecord() = default;

Acad::ErrorStatus AcDbSymbolTableRecord::getName(ACHAR*& pName) const
{
    AcDbGuard guard(acdbMutex());
    pName = acdbNewBuffer(m_Name);
    return pName != nullptr ? Acad::eOk : Acad::eOutOfMemory;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& pName) const
{
    pName = m_Name.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* pName)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!validName(pName))
        return Acad::eInvalidSymbolTableName;
    AcDbGuard guard(acdbMutex());
    AcDbSymbolTable* table = AcDbSymbolTable::cast(AcDbInternals::peek(ownerId(), true));
    if (table != nullptr && !findRecord(table->recordIds(), pName, false, objectId()).isNull())
        return Acad::eDuplicateRecordName;
    m_Name = pName;
    return Acad::eOk;
}

bool AcDbSymbolTableRecord::isDependent() const
{
    AcDbGuard guard(acdbMutex());
    return m_Name.find(L'|') != std::wstring::npos;
}

// ------------------------------------------------------------ AcDbSymbolTable

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbSymbolTable, AcDbObject)

AcDbSymbolTable::AcDbSymbolTable() = default;
AcDbSymbolTable::~AcDbSymbolTable() = default;

std::vector<AcDbObjectId> AcDbSymbolTable::recordIds() const
{
    AcDbGuard guard(acdbMutex());
    return m_Records;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* entryName, AcDbObjectId& recordId,
                                         bool getErasedRecord) const
{
    recordId = AcDbObjectId();
    if (entryName == nullptr)
        return Acad::eInvalidInput;
    AcDbGuard guard(acdbMutex());
    recordId = findRecord(m_Records, entryName, getErasedRecord);
    return recordId.isNull() ? Acad::eKeyNotFound : Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* entryName, AcDbSymbolTableRecord*& pRec,
                                         AcDb::OpenMode openMode, bool openErasedRec) const
{
    pRec = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getAt(entryName, id, openErasedRec);
    return es != Acad::eOk ? es : acdbOpenObject(pRec, id, openMode, openErasedRec);
}

bool AcDbSymbolTable::has(const ACHAR* name) const
{
    AcDbObjectId id;
    return getAt(name, id) == Acad::eOk;
}

bool AcDbSymbolTable::has(AcDbObjectId id) const
{
    AcDbGuard guard(acdbMutex());
    for (AcDbObjectId r : m_Records)
        if (r == id && !id.stub()->erased)
            return true;
    return false;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* pRecord)
{
    AcDbObjectId id;
    return add(id, pRecord);
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& recordId, AcDbSymbolTableRecord* pRecord)
{
    recordId = AcDbObjectId();
    if (pRecord == nullptr)
        return Acad::eNullObjectPointer;
    AcDbGuard guard(acdbMutex());
    AcDbDatabase* db = database();
    if (db == nullptr)
        return Acad::eNotInDatabase;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (pRecord->isDatabaseResident())
        return Acad::eAlreadyInDb;
    if (!pRecord->isKindOf(recordClass()))
        return Acad::eWrongObjectType;
    if (!validName(pRecord->nameRef().c_str()))
        return Acad::eInvalidSymbolTableName;
    if (!findRecord(m_Records, pRecord->nameRef().c_str(), false).isNull())
        return Acad::eDuplicateRecordName;
    recordId = AcDbInternals::makeResident(pRecord, db, objectId());
    m_Records.push_back(recordId);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& pIterator,
                                               bool atBeginning, bool skipDeleted) const
{
    pIterator = new AcDbSymbolTableIterator(this);
    pIterator->start(atBeginning, skipDeleted);
    return Acad::eOk;
}

// ------------------------------------------------------------- AcDbIdListWalk

AcDbIdListWalk::~AcDbIdListWalk() = default;

void AcDbIdListWalk::start(bool atBeginning, bool skipDeleted)
{
    m_Index = atBeginning ? 0 : static_cast<int>(m_Ids.size()) - 1;
    if (skipDeleted)
        skipErased(atBeginning);
}

bool AcDbIdListWalk::done() const
{
    return m_Index < 0 || m_Index >= static_cast<int>(m_Ids.size());
}

void AcDbIdListWalk::step(bool forward, bool skipDeleted)
{
    if (done())
        return;
    m_Index += forward ? 1 : -1;
    if (skipDeleted)
        skipErased(forward);
}

void AcDbIdListWalk::skipErased(bool forward)
{
    AcDbGuard guard(acdbMutex());
    while (!done() && AcDbInternals::peek(m_Ids[static_cast<size_t>(m_Index)]) == nullptr)
        m_Index += forward ? 1 : -1;
}

Acad::ErrorStatus AcDbIdListWalk::current(AcDbObjectId& id) const
{
    if (done())
        return Acad::eIteratorDone;
    id = m_Ids[static_cast<size_t>(m_Index)];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbIdListWalk::seek(AcDbObjectId id)
{
    auto it = std::find(m_Ids.begin(), m_Ids.end(), id);
    if (it == m_Ids.end())
        return Acad::eInvalidInput;
    m_Index = static_cast<int>(it - m_Ids.begin());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& pRecord,
                                                     AcDb::OpenMode openMode,
                                                     bool openErasedRec) const
{
    pRecord = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = current(id);
    return es != Acad::eOk ? es : acdbOpenObject(pRecord, id, openMode, openErasedRec);
}

// ------------------------------------------------------- AcDbBlockTableRecord

ACRX_CONS_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord, 0)

AcDbBlockTableRecord::AcDbBlockTableRecord() = default;
AcDbBlockTableRecord::~AcDbBlockTableRecord() = default;

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* pEntity)
{
    AcDbObjectId id;
    return appendAcDbEntity(id, pEntity);
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& pOutputId,
                                                         AcDbEntity* pEntity)
{
    pOutputId = AcDbObjectId();
    if (pEntity == nullptr)
        return Acad::eNullEntityPointer;
    AcDbGuard guard(acdbMutex());
    AcDbDatabase* db = database();
    if (db == nullptr)
        return Acad::eNotInDatabase;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (pEntity->isDatabaseResident())
        return Acad::eAlreadyInDb;
    AcDbObjectId layerId = pEntity->layerId();
    if (layerId.isNull())
        pEntity->setLayer(db->clayer(), false, true);
    else if (layerId.stub()->db != db)
        return Acad::eWrongDatabase; // its layer belongs to another drawing
    pOutputId = AcDbInternals::makeResident(pEntity, db, objectId());
    m_Entities.push_back(pOutputId);
    return Acad::eOk;
}

std::vector<AcDbObjectId> AcDbBlockTableRecord::entityIds() const
{
    AcDbGuard guard(acdbMutex());
    return m_Entities;
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& pIterator,
                                                    bool atBeginning, bool skipDeleted) const
{
    pIterator = new AcDbBlockTableRecordIterator(this);
    pIterator->start(atBeginning, skipDeleted);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& origin)
{
    return setField(m_Origin, origin);
}

bool AcDbBlockTableRecord::isLayout() const
{
    AcDbGuard guard(acdbMutex());
    return !m_LayoutId.isNull() || acdbNamesEqual(nameRef(), ACDB_MODEL_SPACE) ||
           startsWithNoCase(nameRef(), ACDB_PAPER_SPACE);
}

Acad::ErrorStatus AcDbBlockTableRecord::setLayoutId(AcDbObjectId layoutId)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    AcDbGuard guard(acdbMutex());
    m_LayoutId = layoutId;
    return Acad::eOk;
}

bool AcDbBlockTableRecord::isAnonymous() const
{
    AcDbGuard guard(acdbMutex());
    return !nameRef().empty() && nameRef()[0] == L'*' && !isLayout();
}

Acad::ErrorStatus AcDbBlockTableRecord::pathName(const ACHAR*& pPath) const
{
    pPath = m_PathName.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::setPathName(const ACHAR* pathStr)
{
    return setField(m_PathName, pathStr != nullptr ? pathStr : L"");
}

Acad::ErrorStatus AcDbBlockTableRecord::setIsResolved(bool resolved)
{
    return setField(m_Resolved, resolved);
}

// ----------------------------------------------- AcDbBlockTableRecordIterator

AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(const AcDbBlockTableRecord* record)
    : AcDbIdListWalk(record->entityIds()), m_Record(record->objectId())
{
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& pEntity,
                                                          AcDb::OpenMode openMode,
                                                          bool openErasedEntity) const
{
    pEntity = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = current(id);
    return es != Acad::eOk ? es : acdbOpenObject(pEntity, id, openMode, openErasedEntity);
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::seek(const AcDbEntity* pEntity)
{
    return pEntity == nullptr ? Acad::eNullEntityPointer : seek(pEntity->objectId());
}

// ------------------------------------------------------------- AcDbBlockTable

ACRX_CONS_DEFINE_MEMBERS(AcDbBlockTable, AcDbSymbolTable, 0)

AcDbBlockTable::AcDbBlockTable() = default;
AcDbBlockTable::~AcDbBlockTable() = default;

// ------------------------------------------------------- AcDbLayerTableRecord

ACRX_CONS_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord, 0)

AcDbLayerTableRecord::AcDbLayerTableRecord() = default;
AcDbLayerTableRecord::~AcDbLayerTableRecord() = default;

// The flags are read by entities of other threads (hidden layers), so they
// change under the database mutex.
Acad::ErrorStatus AcDbLayerTableRecord::setSharedFlag(bool& flag, bool value)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    AcDbGuard guard(acdbMutex());
    flag = value;
    return Acad::eOk;
}

void AcDbLayerTableRecord::setIsOff(bool off)
{
    setSharedFlag(m_Off, off);
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen)
{
    return setSharedFlag(m_Frozen, frozen);
}

void AcDbLayerTableRecord::setIsLocked(bool locked)
{
    setSharedFlag(m_Locked, locked);
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsHidden(bool hidden)
{
    return setSharedFlag(m_Hidden, hidden);
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsPlottable(bool plottable)
{
    return setField(m_Plottable, plottable);
}

void AcDbLayerTableRecord::setColor(const AcCmColor& color)
{
    if (!assertWriteEnabled())
        return;
    m_Color = color;
}

Acad::ErrorStatus AcDbLayerTableRecord::setLinetypeName(const ACHAR* name)
{
    return setField(m_Linetype, name, name != nullptr && *name != 0);
}

Acad::ErrorStatus AcDbLayerTableRecord::setLineWeight(AcDb::LineWeight weight)
{
    static const int kWidths[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                  53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    bool acceptable = weight == AcDb::kLnWtByLwDefault;
    for (int w : kWidths)
        acceptable |= weight == w;
    return setField(m_LineWeight, weight, acceptable);
}

// ------------------------------------------------------------- AcDbLayerTable

ACRX_CONS_DEFINE_MEMBERS(AcDbLayerTable, AcDbSymbolTable, 0)

AcDbLayerTable::AcDbLayerTable() = default;
AcDbLayerTable::~AcDbLayerTable() = default;
