// The drawing database and the host application services that name the
// working database.
#pragma once
#include "db/cm_color.h"
#include "db/db_object.h"

class AcDbBlockTable;
class AcDbLayerTable;
class AcDbDictionary;
class AcDbSymbolTable;

#define ACDB_MODEL_SPACE ACRX_T("*Model_Space")
#define ACDB_PAPER_SPACE ACRX_T("*Paper_Space")
#define ACDB_LAYER_ZERO ACRX_T("0")
#define ACDB_GROUP_DICTIONARY ACRX_T("ACAD_GROUP")

// A drawing: block table (model space and one paper-space layout), layer
// table (layer "0"), named objects dictionary with the group dictionary.
// Deleting it deletes every object it owns. Safe for readers on several
// threads at once and for writers under the document lock (AcAxDocLock).
class AcDbDatabase : public AcRxObject
{
public:
    ACRX_DECLARE_MEMBERS(AcDbDatabase);
    // Without the default drawing the database is empty: drawing readers
    // build its tables themselves (and register them with setTableIds).
    explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
    ~AcDbDatabase() override;
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    Acad::ErrorStatus getBlockTable(AcDbBlockTable*& pTable, AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getLayerTable(AcDbLayerTable*& pTable, AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& pTable, AcDb::OpenMode mode = AcDb::kForRead)
    {
        return getBlockTable(pTable, mode);
    }
    Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& pTable, AcDb::OpenMode mode = AcDb::kForRead)
    {
        return getLayerTable(pTable, mode);
    }
    Acad::ErrorStatus getNamedObjectsDictionary(AcDbDictionary*& pDict,
                                                AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getGroupDictionary(AcDbDictionary*& pDict,
                                         AcDb::OpenMode mode = AcDb::kForRead);

    AcDbObjectId blockTableId() const;
    AcDbObjectId layerTableId() const;
    AcDbObjectId namedObjectsDictionaryId() const;
    AcDbObjectId groupDictionaryId() const;
    // Host extension for drawing readers: the tables of a database made
    // without the default drawing (null ids leave an entry as it is).
    Acad::ErrorStatus setTableIds(AcDbObjectId blockTable, AcDbObjectId layerTable,
                                  AcDbObjectId namedObjectsDictionary,
                                  AcDbObjectId groupDictionary);

    // The current layer (CLAYER) and entity colour (CECOLOR).
    AcDbObjectId clayer() const;
    Acad::ErrorStatus setClayer(AcDbObjectId layerId);
    AcCmColor cecolor() const;
    Acad::ErrorStatus setCecolor(const AcCmColor& color);

    // The block table record of the space in use (model space by default).
    AcDbObjectId currentSpaceId() const;
    // Host extension: makes a layout's block table record the space in use.
    Acad::ErrorStatus setCurrentSpaceId(AcDbObjectId blockRecordId);

    // Adds an object without owner (the caller closes it).
    Acad::ErrorStatus addAcDbObject(AcDbObjectId& objId, AcDbObject* pObj);
    // The id of a handle; with createIfNotFound an unknown handle is reserved
    // for an object a reader adds later (setHandleForAdd), else eUnknownHandle.
    Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& retId, bool createIfNotFound,
                                      const AcDbHandle& objHandle, Adesk::UInt32 xRefId = 0);
    // The next handle to be given out.
    AcDbHandle handseed() const;

    // Host internals.
    struct Impl;
    Impl* impl() const { return m_Impl; }

private:
    Impl* m_Impl;
};

class AcDbHostApplicationServices
{
public:
    // The database that commands and prompts work on. The host starts with an
    // empty drawing of its own; setWorkingDatabase does not take ownership.
    AcDbDatabase* workingDatabase() const;
    void setWorkingDatabase(AcDbDatabase* pDatabase);
};

AcDbHostApplicationServices* acdbHostApplicationServices();
inline AcDbDatabase* acdbCurDwg()
{
    return acdbHostApplicationServices()->workingDatabase();
}
