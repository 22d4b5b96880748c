// Dictionaries (named objects, groups) and groups of entities.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "db/db_object.h"

class AcDbDictionaryIterator;

// Keys compare without regard to case and keep the order they were set in.
class AcDbDictionary : public AcDbObject
{
public:
    ACRX_DECLARE_MEMBERS(AcDbDictionary);
    AcDbDictionary();
    ~AcDbDictionary() override;

    Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbObject*& entryObj,
                            AcDb::OpenMode mode) const;
    Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbObjectId& entryId) const;
    // The key in a new buffer the caller frees with acutDelBuffer.
    Acad::ErrorStatus nameAt(AcDbObjectId objId, ACHAR*& entryName) const;
    bool has(const ACHAR* entryName) const;
    bool has(AcDbObjectId objId) const;
    Adesk::UInt32 numEntries() const;

    // The dictionary must be open for write. A new object becomes resident,
    // owned by the dictionary and open for write (the caller closes it); an
    // object already under the key is erased and replaced. eInvalidKey for an
    // empty key.
    Acad::ErrorStatus setAt(const ACHAR* srchKey, AcDbObject* newValue, AcDbObjectId& retObjId);
    // Takes the entry out (the object stays, without owner).
    Acad::ErrorStatus remove(const ACHAR* key);
    Acad::ErrorStatus remove(const ACHAR* key, AcDbObjectId& returnId);
    Acad::ErrorStatus remove(AcDbObjectId objId);
    Acad::ErrorStatus setName(const ACHAR* oldName, const ACHAR* newName);

    // Entries in key order of insertion; the caller deletes the iterator.
    AcDbDictionaryIterator* newIterator() const;

    // Host internals.
    std::vector<std::pair<std::wstring, AcDbObjectId>> entries() const;

private:
    friend struct AcDbInternals;
    std::vector<std::pair<std::wstring, AcDbObjectId>> m_Entries;
};

class AcDbDictionaryIterator
{
public:
    const ACHAR* name() const;
    AcDbObjectId objectId() const;
    Acad::ErrorStatus getObject(AcDbObject*& pObject, AcDb::OpenMode mode);
    bool done() const;
    bool next();

private:
    friend class AcDbDictionary;
    explicit AcDbDictionaryIterator(std::vector<std::pair<std::wstring, AcDbObjectId>> entries);
    std::vector<std::pair<std::wstring, AcDbObjectId>> m_Entries;
    size_t m_Index = 0;
};

// A named, ordered set of entities, kept in the group dictionary.
class AcDbGroup : public AcDbObject
{
public:
    ACRX_DECLARE_MEMBERS(AcDbGroup);
    explicit AcDbGroup(const ACHAR* grpDesc = nullptr, bool selectable = true);
    ~AcDbGroup() override;

    // The key under which the group dictionary holds the group (null when it
    // is in none).
    const ACHAR* name() const;
    Acad::ErrorStatus getName(ACHAR*& pName) const;
    const ACHAR* description() const { return m_Description.c_str(); }
    Acad::ErrorStatus setDescription(const ACHAR* pDescription);
    bool isSelectable() const { return m_Selectable; }
    Acad::ErrorStatus setSelectable(bool selectable);

    // An anonymous group: its dictionary key becomes "*A<n>", unique in the
    // dictionary, so the key it was stored under is free again.
    bool isAnonymous() const { return m_Anonymous; }
    Acad::ErrorStatus setAnonymous();

    // The group must be open for write. eNullObjectId, ePermanentlyErased for
    // an id without object, eWasErased, eNotAnEntity, eWrongDatabase, and
    // eAlreadyInDb for an entity already in the group.
    Acad::ErrorStatus append(AcDbObjectId id);
    Acad::ErrorStatus append(const AcDbObjectIdArray& ids);
    Acad::ErrorStatus remove(AcDbObjectId id);
    Acad::ErrorStatus clear();
    Adesk::UInt32 numEntries() const;
    bool has(const AcDbEntity* pEntity) const;
    Adesk::UInt32 allEntityIds(AcDbObjectIdArray& ids) const;

private:
    std::vector<AcDbObjectId> m_Ids;
    std::wstring m_Description;
    bool m_Selectable = true;
    bool m_Anonymous = false;
    mutable std::wstring m_NameCache;
};
