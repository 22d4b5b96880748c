#include <algorithm>
#include <cwctype>

#include "db/db_internal.h"

namespace
{
typedef std::vector<std::pair<std::wstring, AcDbObjectId>> Entries;

// The live entry of `key`. Caller holds acdbMutex.
Entries::iterator findKey(Entries& entries, const ACHAR* key)
{
    return std::find_if(entries.begin(), entries.end(),
                        [key](const Entries::value_type& e) {
                            return acdbNamesEqual(e.first, key) &&
                                   AcDbInternals::peek(e.second) != nullptr;
                        });
}

Entries::iterator findId(Entries& entries, AcDbObjectId id)
{
    return std::find_if(entries.begin(), entries.end(),
                        [id](const Entries::value_type& e) { return e.second == id; });
}
} // namespace

// ------------------------------------------------------------- AcDbDictionary

ACRX_CONS_DEFINE_MEMBERS(AcDbDictionary, AcDbObject, 0)

AcDbDictionary::AcDbDictionary() = default;
AcDbDictionary::~AcDbDictionary() = default;

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* entryName, AcDbObject*& entryObj,
                                        AcDb::OpenMode mode) const
{
    entryObj = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getAt(entryName, id);
    return es != Acad::eOk ? es : acdbOpenObject(entryObj, id, mode);
}

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* entryName, AcDbObjectId& entryId) const
{
    entryId = AcDbObjectId();
    if (entryName == nullptr)
        return Acad::eInvalidKey;
    AcDbGuard guard(acdbMutex());
    Entries& entries = const_cast<Entries&>(m_Entries);
    auto it = findKey(entries, entryName);
    if (it == entries.end())
        return Acad::eKeyNotFound;
    entryId = it->second;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId objId, ACHAR*& entryName) const
{
    entryName = nullptr;
    AcDbGuard guard(acdbMutex());
    Entries& entries = const_cast<Entries&>(m_Entries);
    auto it = findId(entries, objId);
    if (it == entries.end())
        return Acad::eKeyNotFound;
    entryName = acdbNewBuffer(it->first);
    return Acad::eOk;
}

bool AcDbDictionary::has(const ACHAR* entryName) const
{
    AcDbObjectId id;
    return getAt(entryName, id) == Acad::eOk;
}

bool AcDbDictionary::has(AcDbObjectId objId) const
{
    AcDbGuard guard(acdbMutex());
    Entries& entries = const_cast<Entries&>(m_Entries);
    auto it = findId(entries, objId);
    return it != entries.end() && AcDbInternals::peek(objId) != nullptr;
}

Adesk::UInt32 AcDbDictionary::numEntries() const
{
    AcDbGuard guard(acdbMutex());
    return static_cast<Adesk::UInt32>(std::count_if(
        m_Entries.begin(), m_Entries.end(),
        [](const Entries::value_type& e) { return AcDbInternals::peek(e.second) != nullptr; }));
}

Acad::ErrorStatus AcDbDictionary::setAt(const ACHAR* srchKey, AcDbObject* newValue,
                                        AcDbObjectId& retObjId)
{
    retObjId = AcDbObjectId();
    if (srchKey == nullptr || *srchKey == 0)
        return Acad::eInvalidKey;
    if (newValue == nullptr)
        return Acad::eNullObjectPointer;
    AcDbGuard guard(acdbMutex());
    AcDbDatabase* db = database();
    if (db == nullptr)
        return Acad::eNotInDatabase;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    AcDbObjectId id;
    if (newValue->isDatabaseResident())
    {
        if (newValue->database() != db)
            return Acad::eWrongDatabase;
        id = newValue->objectId();
        auto old = findId(m_Entries, id);
        if (old != m_Entries.end())
            m_Entries.erase(old);
        AcDbInternals::setOwner(newValue, objectId());
    }
    auto existing = findKey(m_Entries, srchKey);
    if (existing != m_Entries.end())
    {
        // The object under the key is replaced: it goes out of the drawing.
        existing->second.stub()->erased = true;
        m_Entries.erase(existing);
    }
    if (id.isNull())
        id = AcDbInternals::makeResident(newValue, db, objectId());
    m_Entries.emplace_back(srchKey, id);
    retObjId = id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* key)
{
    AcDbObjectId id;
    return remove(key, id);
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* key, AcDbObjectId& returnId)
{
    returnId = AcDbObjectId();
    if (key == nullptr)
        return Acad::eInvalidKey;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    AcDbGuard guard(acdbMutex());
    auto it = findKey(m_Entries, key);
    if (it == m_Entries.end())
        return Acad::eKeyNotFound;
    returnId = it->second;
    if (AcDbObject* obj = AcDbInternals::peek(returnId, true))
        AcDbInternals::setOwner(obj, AcDbObjectId());
    m_Entries.erase(it);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(AcDbObjectId objId)
{
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    AcDbGuard guard(acdbMutex());
    auto it = findId(m_Entries, objId);
    if (it == m_Entries.end())
        return Acad::eKeyNotFound;
    if (AcDbObject* obj = AcDbInternals::peek(objId, true))
        AcDbInternals::setOwner(obj, AcDbObjectId());
    m_Entries.erase(it);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::setName(const ACHAR* oldName, const ACHAR* newName)
{
    if (oldName == nullptr || newName == nullptr || *newName == 0)
        return Acad::eInvalidKey;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    AcDbGuard guard(acdbMutex());
    auto it = findKey(m_Entries, oldName);
    if (it == m_Entries.end())
        return Acad::eKeyNotFound;
    auto clash = findKey(m_Entries, newName);
    if (clash != m_Entries.end() && clash != it)
        return Acad::eDuplicateKey;
    it->first = newName;
    return Acad::eOk;
}

std::vector<std::pair<std::wstring, AcDbObjectId>> AcDbDictionary::entries() const
{
    AcDbGuard guard(acdbMutex());
    Entries live;
    for (const auto& e : m_Entries)
        if (AcDbInternals::peek(e.second) != nullptr)
            live.push_back(e);
    return live;
}

AcDbDictionaryIterator* AcDbDictionary::newIterator() const
{
    return new AcDbDictionaryIterator(entries());
}

AcDbDictionaryIterator::AcDbDictionaryIterator(
    std::vector<std::pair<std::wstring, AcDbObjectId>> entries)
    : m_Entries(std::move(entries))
{
}

const ACHAR* AcDbDictionaryIterator::name() const
{
    return done() ? nullptr : m_Entries[m_Index].first.c_str();
}

AcDbObjectId AcDbDictionaryIterator::objectId() const
{
    return done() ? AcDbObjectId() : m_Entries[m_Index].second;
}

Acad::ErrorStatus AcDbDictionaryIterator::getObject(AcDbObject*& pObject, AcDb::OpenMode mode)
{
    pObject = nullptr;
    if (done())
        return Acad::eIteratorDone;
    return acdbOpenObject(pObject, m_Entries[m_Index].second, mode);
}

bool AcDbDictionaryIterator::done() const
{
    return m_Index >= m_Entries.size();
}

bool AcDbDictionaryIterator::next()
{
    if (!done())
        ++m_Index;
    return !done();
}

// ------------------------------------------------------------- AcDbInternals

const std::wstring* AcDbInternals::dictionaryKeyOf(AcDbObjectId id)
{
    AcDbObject* obj = peek(id, true);
    if (obj == nullptr)
        return nullptr;
    AcDbDictionary* dict = AcDbDictionary::cast(peek(obj->m_OwnerId, true));
    if (dict == nullptr)
        return nullptr;
    auto it = findId(dict->m_Entries, id);
    return it == dict->m_Entries.end() ? nullptr : &it->first;
}

void AcDbInternals::renameToAnonymous(AcDbObjectId id)
{
    AcDbObject* obj = peek(id, true);
    if (obj == nullptr)
        return;
    AcDbDictionary* dict = AcDbDictionary::cast(peek(obj->m_OwnerId, true));
    if (dict == nullptr)
        return;
    auto it = findId(dict->m_Entries, id);
    if (it == dict->m_Entries.end() ||
        (it->first.size() > 2 && it->first.compare(0, 2, L"*A") == 0))
        return;
    // The smallest n whose key *A<n> no entry holds (names compare without
    // case). One pass marks the numbers in use: trying n = 1, 2, ... against
    // every entry made naming many anonymous groups cubic in their count.
    std::vector<bool> used(dict->m_Entries.size() + 2, false);
    for (const Entries::value_type& e : dict->m_Entries)
    {
        const std::wstring& name = e.first;
        if (name.size() < 3 || name[0] != L'*' || std::towupper(name[1]) != L'A' || name[2] == L'0')
            continue;
        size_t value = 0;
        bool number = true;
        for (size_t i = 2; i < name.size() && number; ++i)
        {
            if (name[i] < L'0' || name[i] > L'9')
                number = false;
            else if (value < used.size())
                value = value * 10 + static_cast<size_t>(name[i] - L'0');
        }
        if (number && value < used.size())
            used[value] = true;
    }
    size_t n = 1;
    while (used[n])
        ++n;
    it->first = L"*A" + std::to_wstring(n);
}

// ------------------------------------------------------------------ AcDbGroup

ACRX_CONS_DEFINE_MEMBERS(AcDbGroup, AcDbObject, 0)

AcDbGroup::AcDbGroup(const ACHAR* grpDesc, bool selectable)
    : m_Description(grpDesc != nullptr ? grpDesc : L""), m_Selectable(selectable)
{
}

AcDbGroup::~AcDbGroup() = default;

const ACHAR* AcDbGroup::name() const
{
    AcDbGuard guard(acdbMutex());
    const std::wstring* key = AcDbInternals::dictionaryKeyOf(objectId());
    if (key == nullptr)
        return nullptr;
    m_NameCache = *key;
    return m_NameCache.c_str();
}

Acad::ErrorStatus AcDbGroup::getName(ACHAR*& pName) const
{
    AcDbGuard guard(acdbMutex());
    const ACHAR* n = name();
    pName = n == nullptr ? nullptr : acdbNewBuffer(n);
    return n == nullptr ? Acad::eKeyNotFound : Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::setDescription(const ACHAR* pDescription)
{
    return setField(m_Description, pDescription != nullptr ? pDescription : L"");
}

Acad::ErrorStatus AcDbGroup::setSelectable(bool selectable)
{
    return setField(m_Selectable, selectable);
}

Acad::ErrorStatus AcDbGroup::setAnonymous()
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    AcDbGuard guard(acdbMutex());
    m_Anonymous = true;
    AcDbInternals::renameToAnonymous(objectId());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::append(AcDbObjectId id)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (id.isNull())
        return Acad::eNullObjectId;
    AcDbGuard guard(acdbMutex());
    AcDbObject* obj = AcDbInternals::peek(id, true);
    if (obj == nullptr)
        return Acad::ePermanentlyErased;
    if (id.stub()->erased)
        return Acad::eWasErased;
    if (!obj->isKindOf(AcDbEntity::desc()))
        return Acad::eNotAnEntity;
    AcDbDatabase* db = database();
    if (db != nullptr && db != id.stub()->db)
        return Acad::eWrongDatabase;
    if (std::find(m_Ids.begin(), m_Ids.end(), id) != m_Ids.end())
        return Acad::eAlreadyInDb;
    m_Ids.push_back(id);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::append(const AcDbObjectIdArray& ids)
{
    Acad::ErrorStatus first = Acad::eOk;
    for (int i = 0; i < ids.length(); ++i)
    {
        Acad::ErrorStatus es = append(ids[i]);
        if (es != Acad::eOk && first == Acad::eOk)
            first = es;
    }
    return first;
}

Acad::ErrorStatus AcDbGroup::remove(AcDbObjectId id)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    AcDbGuard guard(acdbMutex());
    auto it = std::find(m_Ids.begin(), m_Ids.end(), id);
    if (it == m_Ids.end())
        return Acad::eKeyNotFound;
    m_Ids.erase(it);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::clear()
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    AcDbGuard guard(acdbMutex());
    m_Ids.clear();
    return Acad::eOk;
}

// Erased entities no longer count as members.
Adesk::UInt32 AcDbGroup::allEntityIds(AcDbObjectIdArray& ids) const
{
    AcDbGuard guard(acdbMutex());
    ids.removeAll();
    for (AcDbObjectId id : m_Ids)
        if (AcDbInternals::peek(id) != nullptr)
            ids.append(id);
    return static_cast<Adesk::UInt32>(ids.length());
}

Adesk::UInt32 AcDbGroup::numEntries() const
{
    AcDbObjectIdArray ids;
    return allEntityIds(ids);
}

bool AcDbGroup::has(const AcDbEntity* pEntity) const
{
    if (pEntity == nullptr)
        return false;
    AcDbObjectId id = pEntity->objectId();
    AcDbGuard guard(acdbMutex());
    return !id.isNull() && std::find(m_Ids.begin(), m_Ids.end(), id) != m_Ids.end();
}
