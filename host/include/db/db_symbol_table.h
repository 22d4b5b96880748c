// Symbol tables and their records: the block table with its block table
// records (model space, layouts, blocks, external references) and the layer
// table with its layers. Names compare without regard to case.
#pragma once
#include <string>
#include <vector>

#include "db/cm_color.h"
#include "db/db_entity.h"

class AcDbSymbolTableIterator;
class AcDbBlockTableIterator;
class AcDbLayerTableIterator;
class AcDbBlockTableRecord;
class AcDbBlockTableRecordIterator;
class AcDbLayerTableRecord;

class AcDbSymbolTableRecord : public AcDbObject
{
public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord);
    ~AcDbSymbolTableRecord() override;

    // The name in a new buffer the caller frees with acutDelBuffer.
    Acad::ErrorStatus getName(ACHAR*& pName) const;
    // The name as stored in the record (valid while the record is open).
    Acad::ErrorStatus getName(const ACHAR*& pName) const;
    // eInvalidSymbolTableName for an empty name or one with <>/\":;?*|,=`
    // (a leading '*' is allowed for the host's own blocks); eDuplicateRecordName
    // when another record of the same table has it.
    Acad::ErrorStatus setName(const ACHAR* pName);
    // Dependent on an external reference (name with '|').
    bool isDependent() const;

    // Host internals: the stored name.
    const std::wstring& nameRef() const { return m_Name; }

protected:
    AcDbSymbolTableRecord();

private:
    std::wstring m_Name;
};

class AcDbSymbolTable : public AcDbObject
{
public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTable);
    ~AcDbSymbolTable() override;

    Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbObjectId& recordId,
                            bool getErasedRecord = false) const;
    Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbSymbolTableRecord*& pRec,
                            AcDb::OpenMode openMode, bool openErasedRec = false) const;
    bool has(const ACHAR* name) const;
    bool has(AcDbObjectId id) const;
    // The table must be open for write; the record becomes resident, open for
    // write (the caller closes it).
    Acad::ErrorStatus add(AcDbSymbolTableRecord* pRecord);
    Acad::ErrorStatus add(AcDbObjectId& recordId, AcDbSymbolTableRecord* pRecord);
    Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& pIterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;

    // Host internals: record ids in the order they were added.
    std::vector<AcDbObjectId> recordIds() const;

protected:
    AcDbSymbolTable();
    // The class the table takes its records of.
    virtual AcRxClass* recordClass() const = 0;

private:
    std::vector<AcDbObjectId> m_Records;
};

// Host internals: a walk over a fixed list of ids (the content of a table or
// record when the walk was made), passing over erased objects on request.
class AcDbIdListWalk
{
public:
    virtual ~AcDbIdListWalk();
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus seek(AcDbObjectId id);

protected:
    explicit AcDbIdListWalk(std::vector<AcDbObjectId> ids) : m_Ids(std::move(ids)) {}
    // The id at the walk's position; eIteratorDone past either end.
    Acad::ErrorStatus current(AcDbObjectId& id) const;

private:
    void skipErased(bool forward);
    std::vector<AcDbObjectId> m_Ids;
    int m_Index = 0;
};

// Walks the records of a table in the order they were added.
class AcDbSymbolTableIterator : public AcDbIdListWalk
{
public:
    Acad::ErrorStatus getRecordId(AcDbObjectId& id) const { return current(id); }
    Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& pRecord,
                                AcDb::OpenMode openMode = AcDb::kForRead,
                                bool openErasedRec = false) const;

protected:
    friend class AcDbSymbolTable;
    explicit AcDbSymbolTableIterator(const AcDbSymbolTable* table)
        : AcDbIdListWalk(table->recordIds())
    {
    }
};

// A table of records of one class (Record), walked by Iterator: lookups and walks that open
// records of that class.
template <class Record, class Iterator> class AcDbTypedSymbolTable : public AcDbSymbolTable
{
public:
    using AcDbSymbolTable::getAt;
    Acad::ErrorStatus getAt(const ACHAR* entryName, Record*& pRec, AcDb::OpenMode openMode,
                            bool openErasedRec = false) const
    {
        pRec = nullptr;
        AcDbObjectId id;
        Acad::ErrorStatus es = AcDbSymbolTable::getAt(entryName, id, openErasedRec);
        return es != Acad::eOk ? es : acdbOpenObject(pRec, id, openMode, openErasedRec);
    }
    using AcDbSymbolTable::newIterator;
    Acad::ErrorStatus newIterator(Iterator*& pIterator, bool atBeginning = true,
                                  bool skipDeleted = true) const
    {
        pIterator = new Iterator(this);
        pIterator->start(atBeginning, skipDeleted);
        return Acad::eOk;
    }

protected:
    AcDbTypedSymbolTable() = default;
    AcRxClass* recordClass() const override { return Record::desc(); }
};

// Walks a table of records of one class (Record) and opens them as that class.
template <class Record> class AcDbTypedSymbolTableIterator : public AcDbSymbolTableIterator
{
public:
    using AcDbSymbolTableIterator::getRecord;
    Acad::ErrorStatus getRecord(Record*& pRecord, AcDb::OpenMode openMode = AcDb::kForRead,
                                bool openErasedRec = false) const
    {
        pRecord = nullptr;
        AcDbObjectId id;
        Acad::ErrorStatus es = getRecordId(id);
        return es != Acad::eOk ? es : acdbOpenObject(pRecord, id, openMode, openErasedRec);
    }

protected:
    explicit AcDbTypedSymbolTableIterator(const AcDbSymbolTable* table)
        : AcDbSymbolTableIterator(table)
    {
    }
};

class AcDbBlockTableRecord : public AcDbSymbolTableRecord
{
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord);
    AcDbBlockTableRecord();
    ~AcDbBlockTableRecord() override;

    // The record must be resident and open for write; the entity becomes
    // resident and open for write (the caller closes it). An entity without a
    // layer takes the database's current layer; one whose layer belongs to
    // another database is refused (eWrongDatabase).
    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* pEntity);
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& pOutputId, AcDbEntity* pEntity);
    // Walks the entities in the order they were appended; with skipDeleted
    // erased ones are passed over.
    Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& pIterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;

    AcGePoint3d origin() const { return m_Origin; }
    Acad::ErrorStatus setOrigin(const AcGePoint3d& origin);

    // Model space and paper-space layouts.
    bool isLayout() const;
    AcDbObjectId getLayoutId() const { return m_LayoutId; }
    Acad::ErrorStatus setLayoutId(AcDbObjectId layoutId);
    bool isAnonymous() const;

    // An external reference: a block whose content comes from another drawing
    // (the reader loads that drawing's model space into the record).
    bool isFromExternalReference() const { return !m_PathName.empty(); }
    Acad::ErrorStatus pathName(const ACHAR*& pPath) const;
    Acad::ErrorStatus setPathName(const ACHAR* pathStr);
    bool isResolved() const { return m_Resolved; }
    Acad::ErrorStatus setIsResolved(bool resolved);

    // Host internals: entity ids in the order they were appended.
    std::vector<AcDbObjectId> entityIds() const;

private:
    std::vector<AcDbObjectId> m_Entities;
    AcGePoint3d m_Origin;
    AcDbObjectId m_LayoutId;
    std::wstring m_PathName;
    bool m_Resolved = true;
};

class AcDbBlockTableRecordIterator : public AcDbIdListWalk
{
public:
    Acad::ErrorStatus getEntityId(AcDbObjectId& entityId) const { return current(entityId); }
    Acad::ErrorStatus getEntity(AcDbEntity*& pEntity, AcDb::OpenMode openMode = AcDb::kForRead,
                                bool openErasedEntity = false) const;
    using AcDbIdListWalk::seek;
    Acad::ErrorStatus seek(const AcDbEntity* pEntity);
    AcDbObjectId blockTableRecordId() const { return m_Record; }

private:
    friend class AcDbBlockTableRecord;
    explicit AcDbBlockTableRecordIterator(const AcDbBlockTableRecord* record);

    AcDbObjectId m_Record;
};

class AcDbBlockTable : public AcDbTypedSymbolTable<AcDbBlockTableRecord, AcDbBlockTableIterator>
{
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockTable);
    AcDbBlockTable();
    ~AcDbBlockTable() override;
};

class AcDbBlockTableIterator : public AcDbTypedSymbolTableIterator<AcDbBlockTableRecord>
{
private:
    template <class, class> friend class AcDbTypedSymbolTable;
    explicit AcDbBlockTableIterator(const AcDbSymbolTable* table)
        : AcDbTypedSymbolTableIterator(table)
    {
    }
};

class AcDbLayerTableRecord : public AcDbSymbolTableRecord
{
public:
    ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord);
    AcDbLayerTableRecord();
    ~AcDbLayerTableRecord() override;

    // Setters need the record open for write (else nothing changes).
    bool isOff() const { return m_Off; }
    void setIsOff(bool off);
    bool isFrozen() const { return m_Frozen; }
    Acad::ErrorStatus setIsFrozen(bool frozen);
    bool isLocked() const { return m_Locked; }
    void setIsLocked(bool locked);
    bool isHidden() const { return m_Hidden; }
    Acad::ErrorStatus setIsHidden(bool hidden);
    bool isPlottable() const { return m_Plottable; }
    Acad::ErrorStatus setIsPlottable(bool plottable);

    AcCmColor color() const { return m_Color; }
    void setColor(const AcCmColor& color);
    // The linetype by name ("Continuous" by default).
    const ACHAR* linetypeName() const { return m_Linetype.c_str(); }
    Acad::ErrorStatus setLinetypeName(const ACHAR* name);
    // One of the widths or kLnWtByLwDefault; a layer cannot defer to itself or
    // a block (eInvalidInput).
    AcDb::LineWeight lineWeight() const { return m_LineWeight; }
    Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight);

private:
    // Sets one of the flags that other threads read (under the database mutex).
    Acad::ErrorStatus setSharedFlag(bool& flag, bool value);

    bool m_Off = false;
    bool m_Frozen = false;
    bool m_Locked = false;
    bool m_Hidden = false;
    bool m_Plottable = true;
    AcCmColor m_Color;
    std::wstring m_Linetype = L"Continuous";
    AcDb::LineWeight m_LineWeight = AcDb::kLnWtByLwDefault;
};

class AcDbLayerTable : public AcDbTypedSymbolTable<AcDbLayerTableRecord, AcDbLayerTableIterator>
{
public:
    ACRX_DECLARE_MEMBERS(AcDbLayerTable);
    AcDbLayerTable();
    ~AcDbLayerTable() override;
};

class AcDbLayerTableIterator : public AcDbTypedSymbolTableIterator<AcDbLayerTableRecord>
{
private:
    template <class, class> friend class AcDbTypedSymbolTable;
    explicit AcDbLayerTableIterator(const AcDbSymbolTable* table)
        : AcDbTypedSymbolTableIterator(table)
    {
    }
};
