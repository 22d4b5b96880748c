// Drawing database services of the engine.
#include "engine/database_services.h"

#include "arx.h"
#include "services/message_box.h"
#include "services/result_codes.h"
#include "win.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/format.hpp>

namespace
{
AcDbDatabase* WorkingDatabase()
{
    return acdbHostApplicationServices()->workingDatabase();
}

void TraceW(const std::wstring& text)
{
    OutputDebugStringW(text.c_str());
}

// The append itself, with the document lock already granted.
void AppendLocked(AcDbObjectId& id, AcDbObjectId blockId, AcDbEntity* entity)
{
    AcDbBlockTableRecord* record = NULL;
    if (acdbOpenObject(record, blockId, AcDb::kForRead) != Acad::eOk || record == NULL)
    {
        ShowWarning(L"Error 402-36");
        return;
    }
    if (!record->isWriteEnabled() && record->upgradeOpen() != Acad::eOk)
    {
        ShowWarning(L"Error 401-02");
        // The entity stays out of the drawing; the record must not stay open.
        record->close();
        return;
    }
    const Acad::ErrorStatus status = record->appendAcDbEntity(id, entity);
    if (status != Acad::eOk)
    {
        OutputDebugStringA(boost::str(boost::format("\nErrorStatus: %d ") % int(status)).c_str());
        ShowWarning(L"Error 400-0011");
    }
    entity->close();
    record->close();
}
} // namespace

AcDbObjectId AppendToBlock(AcDbObjectId& id, AcDbObjectId blockId, AcDbEntity* entity)
{
    id = AcDbObjectId::kNull;
    if (entity == NULL || !entity->isKindOf(AcDbEntity::desc()))
        return id;
    try
    {
        AcAxDocLock lock(WorkingDatabase(), AcAxDocLock::kNormal);
        if (lock.lockStatus() != Acad::eOk)
            return id;
        AppendLocked(id, blockId, entity);
    }
    catch (...)
    {
        ShowWarning(L"Error 105");
    }
    return id;
}

int MakeAnonymousGroup(const AcDbObjectIdArray& ids)
{
    if (ids.isEmpty())
        return kResultOk;
    AcDbGroup* group = new AcDbGroup;
    AcDbDictionary* dictionary = NULL;
    if (WorkingDatabase()->getGroupDictionary(dictionary, AcDb::kForWrite) != Acad::eOk ||
        dictionary == NULL)
    {
        delete group;
        return kResultOk;
    }
    AcDbObjectId groupId;
    const Acad::ErrorStatus status = dictionary->setAt(_T("TmpGroupName"), group, groupId);
    dictionary->close();
    if (status != Acad::eOk)
    {
        // Never stored: still ours.
        delete group;
        return kResultOk;
    }
    // Made anonymous at once, so the next group can be stored under the same key.
    group->setAnonymous();
    for (int i = 0; i < ids.length(); ++i)
        group->append(ids[i]);
    group->close();
    return kResultOk;
}

Acad::ErrorStatus ListLayers(LayerList& out)
{
    AcDbLayerTable* table = NULL;
    Acad::ErrorStatus status = WorkingDatabase()->getLayerTable(table, AcDb::kForRead);
    if (status != Acad::eOk)
        return status;
    out.clear();
    AcDbLayerTableIterator* iterator = NULL;
    status = table->newIterator(iterator, true, true);
    for (; status == Acad::eOk && !iterator->done(); iterator->step())
    {
        AcDbObjectId layerId;
        status = iterator->getRecordId(layerId);
        if (status != Acad::eOk)
            break;
        AcDbLayerTableRecord* record = NULL;
        status = acdbOpenObject(record, layerId, AcDb::kForRead);
        if (status != Acad::eOk)
            break;
        ACHAR* name = NULL;
        if (record->getName(name) == Acad::eOk && name != NULL)
        {
            out.push_back(std::make_pair(record->objectId(), std::wstring(name)));
            acutDelBuffer(name);
        }
        record->close();
    }
    // A failure on the way must not leave the table open.
    delete iterator;
    table->close();
    return status;
}

Acad::ErrorStatus CreateLayer(const std::wstring& name, AcDbObjectId& id)
{
    AcDbLayerTable* table = NULL;
    Acad::ErrorStatus status = WorkingDatabase()->getLayerTable(table, AcDb::kForRead);
    if (status != Acad::eOk)
        return status;
    status = table->upgradeOpen();
    if (status != Acad::eOk)
    {
        TraceW(boost::str(boost::wformat(L"\nupgradeOpen error: %d") % int(status)));
        table->close();
        return Acad::eOk;
    }
    AcDbLayerTableRecord* record = new AcDbLayerTableRecord;
    record->setName(name.c_str());
    status = table->add(id, record);
    if (status == Acad::eOk)
    {
        record->close();
    }
    else
    {
        TraceW(boost::str(boost::wformat(L"\npNewLayer error: %d") % int(status)));
        delete record;
    }
    table->close();
    return Acad::eOk;
}

int FindOrCreateLayer(const std::wstring& name, AcDbObjectId& id)
{
    LayerList layers;
    ListLayers(layers);
    for (LayerList::const_iterator it = layers.begin(); it != layers.end(); ++it)
    {
        if (boost::algorithm::iequals(it->second, name))
        {
            id = it->first;
            MakeLayerUsable(id);
            return kResultOk;
        }
    }
    CreateLayer(name, id);
    return kResultOk;
}

int MakeLayerUsable(AcDbObjectId id)
{
    AcAxDocLock lock(WorkingDatabase(), AcAxDocLock::kNormal);
    if (lock.lockStatus() != Acad::eOk)
        return kResultOk;
    AcDbObject* object = NULL;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk || object == NULL)
        return kResultOk;
    AcDbLayerTableRecord* layer = AcDbLayerTableRecord::cast(object);
    if (layer != NULL && layer->upgradeOpen() == Acad::eOk)
    {
        if (layer->isOff())
            layer->setIsOff(false);
        if (layer->isFrozen())
            layer->setIsFrozen(false);
        if (layer->isLocked())
            layer->setIsLocked(false);
        if (layer->isHidden())
            layer->setIsHidden(false);
        layer->downgradeOpen();
    }
    object->close();
    return kResultOk;
}
