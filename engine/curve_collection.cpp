// Curve collection: a selection set becomes the engine's prepared curves.
// Composite objects are exploded down to lines, arcs, circles and ellipses
// (splines and other objects whose explode fails are kept as they are). Every
// curve that enters the map is a private copy: objects of the drawing are only
// opened for read, never changed, and never owned by the map.
#include "engine/div_data.h"

#include "arx.h"
#include "services/app_context.h"
#include "services/format_double.h"
#include "services/message_box.h"
#include "services/message_ids.h"
#include "services/result_codes.h"
#include "win.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/format.hpp>

#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace
{
// Blocks cannot contain themselves in a sound drawing; a damaged one must not
// send the explode into endless recursion.
const int kMaxNesting = 64;

bool IsResident(const AcDbEntity* entity)
{
    return !entity->blockId().isNull();
}

bool IsExactly(const AcRxObject* object, const AcRxClass* cls)
{
    return object->isA() == cls;
}

// Temporaries are ours to delete; objects of the drawing are left alone.
void Drop(AcDbEntity* entity)
{
    if (!IsResident(entity))
        delete entity;
}

// The entities that explode yields, in array order. A piece that is not an
// entity is of no use to the search and is deleted at once.
bool ExplodeToEntities(AcDbEntity* entity, EntityList& out)
{
    AcDbVoidPtrArray pieces;
    if (entity->explode(pieces) != Acad::eOk)
        return false;
    for (int i = 0; i < pieces.length(); ++i)
    {
        AcRxObject* piece = static_cast<AcRxObject*>(pieces[i]);
        if (piece == NULL)
            continue;
        if (AcDbEntity* part = AcDbEntity::cast(piece))
            out.push_back(part);
        else
            delete piece;
    }
    return true;
}

// Replaces every database-resident entity of the list by its copy; a piece
// whose copy fails is left out.
void CopyResidentPieces(EntityList& pieces)
{
    for (EntityList::iterator it = pieces.begin(); it != pieces.end();)
    {
        if (!IsResident(*it))
        {
            ++it;
            continue;
        }
        AcRxObject* copy = (*it)->clone();
        AcDbEntity* entity = copy != NULL ? AcDbEntity::cast(copy) : NULL;
        if (entity == NULL)
        {
            delete copy;
            it = pieces.erase(it);
            continue;
        }
        *it = entity;
        ++it;
    }
}

void InsertPieces(EntityMap* map, const AcDbObjectId& source, EntityList& pieces)
{
    for (EntityList::iterator it = pieces.begin(); it != pieces.end(); ++it)
    {
        // A curve already held by the map stays owned by it.
        map->insert(EntityMap::value_type(source, *it));
    }
    pieces.clear();
}

void TransformPieces(EntityList& pieces, const AcGeMatrix3d& transform)
{
    for (EntityList::iterator it = pieces.begin(); it != pieces.end(); ++it)
        (*it)->transformBy(transform);
}

int CountSources(const EntityMap& map)
{
    int count = 0;
    for (EntityMap::left_const_iterator it = map.left.begin(); it != map.left.end();
         it = map.left.upper_bound(it->first))
        ++count;
    return count;
}

enum Treatment
{
    kKeep,
    kExplode,
    kDrop
};

bool IsListedClass(const std::deque<std::wstring>& names, const AcRxClass* cls)
{
    const ACHAR* name = cls->name();
    if (name == NULL)
        return false;
    for (std::deque<std::wstring>::const_iterator it = names.begin(); it != names.end(); ++it)
    {
        if (boost::algorithm::iequals(*it, name))
            return true;
    }
    return false;
}

// What collection does with an object of this exact class; `listed` tells
// whether the class is one of the engine's explode classes.
Treatment TreatmentOf(const AcRxClass* cls, bool listed)
{
    if (cls == AcDbLine::desc() || cls == AcDbArc::desc() || cls == AcDbCircle::desc() ||
        cls == AcDbEllipse::desc())
        return kKeep;
    if (cls == AcDb2dPolyline::desc() || cls == AcDb3dPolyline::desc() ||
        cls == AcDbPolyline::desc() || cls == AcDbRegion::desc() || cls == AcDbSpline::desc() ||
        cls == AcDbMline::desc() || cls == AcDbTable::desc() || cls == AcDbBlockReference::desc() ||
        cls == AcDbMPolygon::desc())
        return kExplode;
    return listed ? kExplode : kDrop;
}

// The treatment of a class, looking at the explode classes' names only for a
// class the engine does not know by itself: a selection of a million lines
// compares no names. `listed` (when given) receives whether the names were
// asked and held the class.
Treatment TreatmentOfClass(const std::deque<std::wstring>& names, const AcRxClass* cls,
                           bool* listed = NULL)
{
    const Treatment known = TreatmentOf(cls, false);
    const bool isListed = known == kDrop && IsListedClass(names, cls);
    if (listed != NULL)
        *listed = isListed;
    return isListed ? kExplode : known;
}

typedef unsigned long long CurveCount;
const CurveCount kCountSaturated = std::numeric_limits<CurveCount>::max();

CurveCount AddSaturated(CurveCount a, CurveCount b)
{
    return a > kCountSaturated - b ? kCountSaturated : a + b;
}

// Counts the curves collection would make of a selection without making
// them. A block's content is counted once per nesting depth and then reused
// for every reference to it, so arrays of arrays cost what their definitions
// cost, not what their explode would; the depth keeps the count of a damaged
// drawing whose block contains itself to the same bound the explode keeps.
// Composite objects other than references are exploded one at a time to see
// their pieces, which are deleted at once. Visibility is not looked at: the
// count is what the selection could give at most.
class CurveCounter
{
public:
    explicit CurveCounter(const std::deque<std::wstring>& explodeClasses)
        : m_ExplodeClasses(explodeClasses)
    {
    }

    // Mirrors DecomposeEntityAt.
    CurveCount Entity(const AcDbEntity* entity, int depth)
    {
        if (entity == NULL || !entity->isKindOf(AcDbEntity::desc()))
            return 0;
        const AcRxClass* cls = entity->isA();
        const Treatment treatment = TreatmentOfClass(m_ExplodeClasses, cls);
        if (treatment == kKeep)
            return 1;
        if (treatment == kDrop || depth >= kMaxNesting)
            return 0;
        if (cls == AcDbBlockReference::desc())
            return Block(static_cast<const AcDbBlockReference*>(entity)->blockTableRecord(),
                         depth + 1);
        AcDbVoidPtrArray pieces;
        if (entity->explode(pieces) != Acad::eOk)
            return 1; // used as it stands
        CurveCount count = 0;
        for (int i = 0; i < pieces.length(); ++i)
        {
            AcRxObject* piece = static_cast<AcRxObject*>(pieces[i]);
            if (piece == NULL)
                continue;
            count = AddSaturated(count, Entity(AcDbEntity::cast(piece), depth + 1));
            delete piece;
        }
        return count;
    }

    // The content of a block whose entities stand at that depth; erased
    // entities are skipped as explode skips them.
    CurveCount Block(const AcDbObjectId& blockId, int depth)
    {
        const std::pair<AcDbObjectId, int> key(blockId, depth);
        std::map<std::pair<AcDbObjectId, int>, CurveCount>::const_iterator known =
            m_Blocks.find(key);
        if (known != m_Blocks.end())
            return known->second;
        CurveCount count = 0;
        AcDbBlockTableRecord* block = NULL;
        if (acdbOpenObject(block, blockId, AcDb::kForRead) == Acad::eOk && block != NULL)
        {
            AcDbBlockTableRecordIterator* iterator = NULL;
            if (block->newIterator(iterator, true, true) == Acad::eOk && iterator != NULL)
            {
                for (; !iterator->done() && count != kCountSaturated; iterator->step())
                {
                    AcDbEntity* entity = NULL;
                    if (iterator->getEntity(entity, AcDb::kForRead, false) != Acad::eOk ||
                        entity == NULL)
                        continue;
                    count = AddSaturated(count, Entity(entity, depth));
                    entity->close();
                }
                delete iterator;
            }
            block->close();
        }
        m_Blocks[key] = count;
        return count;
    }

private:
    const std::deque<std::wstring>& m_ExplodeClasses;
    std::map<std::pair<AcDbObjectId, int>, CurveCount> m_Blocks;
};
} // namespace

unsigned long long CDivData::CountSelectionCurves(const ads_name selection) const
{
    Adesk::Int32 length = 0;
    if (acedSSLength(selection, &length) != RTNORM)
        length = 0;
    CurveCounter counter(m_ExplodeClasses);
    CurveCount count = 0;
    for (Adesk::Int32 i = 0; i < length && count != kCountSaturated; ++i)
    {
        ads_name name;
        AcDbObjectId id;
        AcDbObject* object = NULL;
        if (acedSSName(selection, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk ||
            acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk || object == NULL)
            continue;
        const AcDbEntity* entity = AcDbEntity::cast(object);
        const AcDbBlockReference* reference =
            entity != NULL && IsExactly(entity, AcDbBlockReference::desc())
                ? static_cast<const AcDbBlockReference*>(entity)
                : NULL;
        AcDbBlockTableRecord* block = NULL;
        if (reference != NULL &&
            acdbOpenObject(block, reference->blockTableRecord(), AcDb::kForRead) == Acad::eOk &&
            block != NULL && block->isFromExternalReference())
        {
            // The entities of a referenced drawing are collected one by one.
            if (reference->scaleFactors().isProportional(AcGeContext::gTol))
                count = AddSaturated(count, counter.Block(block->objectId(), 0));
        }
        else
        {
            count = AddSaturated(count, counter.Entity(entity, 0));
        }
        if (block != NULL)
            block->close();
        object->close();
    }
    return count;
}

int CDivData::DecomposeEntity(AcDbEntity* entity, EntityList& pieces)
{
    return DecomposeEntityAt(entity, pieces, 0);
}

int CDivData::DecomposeEntityAt(AcDbEntity* entity, EntityList& pieces, int depth)
{
    if (entity == NULL || !entity->isKindOf(AcDbEntity::desc()))
        return kResultOk;

    const AcRxClass* cls = entity->isA();
    bool listed = false;
    Treatment treatment = TreatmentOfClass(m_ExplodeClasses, cls, &listed);
    if (listed)
    {
        OutputDebugStringW(
            boost::str(boost::wformat(L"\nNoAcad Entity: <%s>") % cls->name()).c_str());
    }

    if (treatment == kExplode && depth < kMaxNesting)
    {
        EntityList parts;
        if (ExplodeToEntities(entity, parts))
        {
            for (EntityList::iterator it = parts.begin(); it != parts.end(); ++it)
                DecomposeEntityAt(*it, pieces, depth + 1);
            Drop(entity);
            return kResultOk;
        }
        // An object that cannot be exploded is used as it stands.
        treatment = kKeep;
    }

    if (treatment == kKeep && entity->visibility() == AcDb::kVisible)
        pieces.push_back(entity);
    else
        Drop(entity);
    return kResultOk;
}

int CDivData::DecomposeAndCopy(AcDbEntity* entity, EntityList& pieces)
{
    EntityList local;
    DecomposeEntity(entity, local);
    EntityList copies;
    for (EntityList::iterator it = local.begin(); it != local.end();)
    {
        if (!IsResident(*it))
        {
            ++it;
            continue;
        }
        AcRxObject* copy = (*it)->clone();
        AcDbEntity* copied = copy != NULL ? AcDbEntity::cast(copy) : NULL;
        if (copied != NULL)
            copies.push_front(copied);
        else
            delete copy;
        it = local.erase(it);
    }
    local.splice(local.begin(), copies);
    pieces.splice(pieces.end(), local);
    return kResultOk;
}

int CDivData::ExplodeBlockReference(AcDbEntity* entity, EntityList& pieces)
{
    return ExplodeBlockReferenceAt(entity, pieces, 0);
}

int CDivData::ExplodeBlockReferenceAt(AcDbEntity* entity, EntityList& pieces, int depth)
{
    if (entity == NULL || !entity->isKindOf(AcDbEntity::desc()))
        return kResultOk;
    EntityList parts;
    if (IsExactly(entity, AcDbBlockReference::desc()) && depth < kMaxNesting &&
        ExplodeToEntities(entity, parts))
    {
        for (EntityList::iterator it = parts.begin(); it != parts.end(); ++it)
        {
            if (IsExactly(*it, AcDbBlockReference::desc()))
                ExplodeBlockReferenceAt(*it, pieces, depth + 1);
            else
                pieces.push_back(*it);
        }
    }
    Drop(entity);
    return kResultOk;
}

int CDivData::DecomposeBlockReference(AcDbBlockReference* reference, EntityList& pieces,
                                      int& counter)
{
    EntityList flat;
    ExplodeBlockReference(reference, flat);
    for (EntityList::iterator it = flat.begin(); it != flat.end(); ++it)
    {
        EntityList curves;
        DecomposeEntity(*it, curves);
        if (curves.empty())
            continue;
        ++counter;
        pieces.splice(pieces.end(), curves);
    }
    return kResultOk;
}

int CDivData::CollectExternalReference(AcDbBlockReference* reference, AcDbBlockTableRecord* block,
                                       EntityMap* map, int& counter)
{
    const AcGeMatrix3d transform = reference->blockTransform();
    AcDbBlockTableRecordIterator* iterator = NULL;
    if (block->newIterator(iterator, true, true) != Acad::eOk || iterator == NULL)
        return kResultOk;
    for (; !iterator->done(); iterator->step())
    {
        AcDbEntity* entity = NULL;
        if (iterator->getEntity(entity, AcDb::kForRead, false) != Acad::eOk || entity == NULL)
            continue;
        const AcDbObjectId source = entity->objectId();
        EntityList pieces;
        if (IsExactly(entity, AcDbBlockReference::desc()))
        {
            DecomposeBlockReference(static_cast<AcDbBlockReference*>(entity), pieces, counter);
        }
        else
        {
            DecomposeEntity(entity, pieces);
            if (!pieces.empty())
                ++counter;
        }
        // Never move an object of the referenced drawing: transform copies only.
        CopyResidentPieces(pieces);
        TransformPieces(pieces, transform);
        InsertPieces(map, source, pieces);
        entity->close();
    }
    delete iterator;
    return kResultOk;
}

int CDivData::CollectSelection(const ads_name selection, EntityMap* map)
{
    // Arrays of block references nested a few deep multiply into more curves
    // than memory holds (a thousand by a thousand by a thousand squares fit in
    // a drawing of a few kilobytes): such a selection is refused before
    // anything is exploded, and the engine stays without curves.
    const unsigned long long curves = CountSelectionCurves(selection);
    if (curves > kMaxSelectionCurves)
    {
        boost::wformat text(GetAppMessageText(kMsgSelectionTooLarge));
        text.exceptions(boost::io::no_error_bits);
        ShowWarning(boost::str(text % FormatDouble(double(kMaxSelectionCurves))));
        m_SourceCount = 0;
        return kResultOk;
    }

    Adesk::Int32 length = 0;
    if (acedSSLength(selection, &length) != RTNORM)
        length = 0;

    std::vector<AcDbObjectId> references;
    for (Adesk::Int32 i = 0; i < length; ++i)
    {
        ads_name name;
        AcDbObjectId id;
        AcDbObject* object = NULL;
        if (acedSSName(selection, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk ||
            acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk || object == NULL)
            continue;
        AcDbEntity* entity = AcDbEntity::cast(object);
        if (entity != NULL && IsExactly(entity, AcDbBlockReference::desc()))
        {
            references.push_back(id);
        }
        else if (entity != NULL)
        {
            EntityList pieces;
            DecomposeEntity(entity, pieces);
            for (EntityList::iterator it = pieces.begin(); it != pieces.end(); ++it)
            {
                EntityList curves;
                if (IsResident(*it))
                    DecomposeAndCopy(*it, curves);
                else
                    curves.push_back(*it);
                InsertPieces(map, id, curves);
            }
        }
        object->close();
    }

    int counter = CountSources(*map);
    for (std::vector<AcDbObjectId>::const_iterator it = references.begin(); it != references.end();
         ++it)
    {
        AcDbBlockReference* reference = NULL;
        if (acdbOpenObject(reference, *it, AcDb::kForRead) != Acad::eOk || reference == NULL)
            continue;
        AcDbBlockTableRecord* block = NULL;
        if (acdbOpenObject(block, reference->blockTableRecord(), AcDb::kForRead) == Acad::eOk &&
            block != NULL)
        {
            if (!block->isFromExternalReference())
            {
                EntityList pieces;
                DecomposeBlockReference(reference, pieces, counter);
                CopyResidentPieces(pieces);
                InsertPieces(map, *it, pieces);
            }
            else if (reference->scaleFactors().isProportional(AcGeContext::gTol))
            {
                CollectExternalReference(reference, block, map, counter);
            }
            // A non-uniformly scaled external reference contributes nothing.
            block->close();
        }
        reference->close();
    }
    m_SourceCount = counter;
    return kResultOk;
}
