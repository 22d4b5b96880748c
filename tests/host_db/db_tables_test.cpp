// Block table records and their iterators, layers and their flags,
// dictionaries and groups.
#include <gtest/gtest.h>

#include <memory>

#include "support/drawing_builder.h"
#include "test_curve.h"

using tolvane_test::DrawingBuilder;
using tolvane_test::LayerFlags;

namespace
{
std::vector<AcDbObjectId> walk(AcDbObjectId record, bool atBeginning, bool skipDeleted)
{
    std::vector<AcDbObjectId> ids;
    AcDbBlockTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, record, AcDb::kForRead) != Acad::eOk)
        return ids;
    AcDbBlockTableRecordIterator* it = nullptr;
    rec->newIterator(it, atBeginning, skipDeleted);
    rec->close();
    for (; !it->done(); it->step(atBeginning, skipDeleted))
    {
        AcDbEntity* ent = nullptr;
        if (it->getEntity(ent, AcDb::kForRead, true) == Acad::eOk)
        {
            ids.push_back(ent->objectId());
            ent->close();
        }
    }
    delete it;
    return ids;
}

TEST(BlockTable, DefaultDrawingHasSpacesLayerZeroAndGroups)
{
    DrawingBuilder d;
    AcDbObjectId model = d.modelSpace(), paper = d.paperSpace();
    ASSERT_FALSE(model.isNull());
    ASSERT_FALSE(paper.isNull());
    EXPECT_EQ(d.db()->currentSpaceId(), model);
    EXPECT_EQ(d.blockId(L"*MODEL_SPACE"), model); // names ignore case
    for (AcDbObjectId id : {model, paper})
    {
        AcDbBlockTableRecord* rec = nullptr;
        ASSERT_EQ(acdbOpenObject(rec, id, AcDb::kForRead), Acad::eOk);
        EXPECT_TRUE(rec->isLayout());
        EXPECT_FALSE(rec->isAnonymous());
        EXPECT_FALSE(rec->isFromExternalReference());
        rec->close();
    }
    AcDbLayerTableRecord* zero = nullptr;
    ASSERT_EQ(acdbOpenObject(zero, d.db()->clayer(), AcDb::kForRead), Acad::eOk);
    const ACHAR* name = nullptr;
    zero->getName(name);
    EXPECT_STREQ(name, L"0");
    zero->close();
    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(d.db()->getGroupDictionary(groups, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(groups->numEntries(), 0u);
    groups->close();
}

TEST(BlockTableRecord, AppendGivesOwnershipBlockIdAndCurrentLayer)
{
    DrawingBuilder d;
    AcDbObjectId walls = d.layer(L"Walls");
    ASSERT_EQ(d.db()->setClayer(walls), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, d.modelSpace(), AcDb::kForRead), Acad::eOk);
    TestCurve* c = Segment(0, 0, 1, 1);
    AcDbObjectId id;
    // Appending needs the record open for write.
    EXPECT_EQ(ms->appendAcDbEntity(id, c), Acad::eNotOpenForWrite);
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(c->isNewObject());
    ASSERT_EQ(ms->upgradeOpen(), Acad::eOk);
    EXPECT_EQ(ms->appendAcDbEntity(id, nullptr), Acad::eNullEntityPointer);
    ASSERT_EQ(ms->appendAcDbEntity(id, c), Acad::eOk);
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(c->objectId(), id);
    EXPECT_EQ(c->blockId(), d.modelSpace());
    EXPECT_EQ(c->layerId(), walls);
    EXPECT_TRUE(c->isWriteEnabled()); // the caller closes it
    AcDbObjectId again;
    EXPECT_EQ(ms->appendAcDbEntity(again, c), Acad::eAlreadyInDb);
    c->close();
    {
        // An entity on a layer of another drawing does not go in.
        DrawingBuilder other;
        std::unique_ptr<TestCurve> foreign(Segment(0, 0, 2, 2));
        foreign->setLayer(other.layer(L"Elsewhere"));
        EXPECT_EQ(ms->appendAcDbEntity(again, foreign.get()), Acad::eWrongDatabase);
        EXPECT_TRUE(foreign->isNewObject());
    }
    ms->close();
    EXPECT_EQ(d.entities(), std::vector<AcDbObjectId>{id});
}

TEST(BlockTableRecord, IteratorsSkipErasedEntitiesInBothDirections)
{
    DrawingBuilder d;
    std::vector<AcDbObjectId> ids;
    ids.reserve(6);
    for (int i = 0; i < 6; ++i)
        ids.push_back(d.add(Segment(i, 0, i, 1)));
    ASSERT_EQ(d.erase(ids[0]), Acad::eOk);
    ASSERT_EQ(d.erase(ids[3]), Acad::eOk);
    ASSERT_EQ(d.erase(ids[5]), Acad::eOk);

    EXPECT_EQ(walk(d.modelSpace(), true, true),
              (std::vector<AcDbObjectId>{ids[1], ids[2], ids[4]}));
    EXPECT_EQ(walk(d.modelSpace(), false, true),
              (std::vector<AcDbObjectId>{ids[4], ids[2], ids[1]}));
    EXPECT_EQ(walk(d.modelSpace(), true, false), ids);

    // All erased: the walk is empty at once.
    for (AcDbObjectId id : {ids[1], ids[2], ids[4]})
        d.erase(id);
    EXPECT_TRUE(walk(d.modelSpace(), true, true).empty());
    EXPECT_TRUE(walk(d.paperSpace(), true, true).empty());
}

TEST(BlockTableRecord, BlocksExternalReferencesAndLayouts)
{
    DrawingBuilder d;
    AcDbObjectId door = d.block(L"Door");
    AcDbObjectId xref = d.block(L"Site", L"/drawings/site.dxf");
    AcDbObjectId anon = d.block(L"*U7");
    d.add(Segment(0, 0, 1, 0), AcDbObjectId(), door);
    AcDbObjectId inXref = d.add(Segment(0, 0, 2, 0), AcDbObjectId(), xref);
    EXPECT_EQ(d.entities(door).size(), 1u);
    EXPECT_EQ(d.entities(xref), std::vector<AcDbObjectId>{inXref});
    EXPECT_TRUE(d.entities().empty());

    const struct
    {
        AcDbObjectId id;
        bool layout, xref, anonymous;
    } cases[] = {
        {door, false, false, false}, {xref, false, true, false}, {anon, false, false, true}};
    for (const auto& k : cases)
    {
        AcDbBlockTableRecord* rec = nullptr;
        ASSERT_EQ(acdbOpenObject(rec, k.id, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(rec->isLayout(), k.layout);
        EXPECT_EQ(rec->isFromExternalReference(), k.xref);
        EXPECT_EQ(rec->isAnonymous(), k.anonymous);
        rec->close();
    }
    // A block is not a space the user can work in.
    EXPECT_EQ(d.db()->setCurrentSpaceId(door), Acad::eNotApplicable);
    EXPECT_EQ(d.db()->setCurrentSpaceId(d.paperSpace()), Acad::eOk);
    EXPECT_EQ(d.db()->currentSpaceId(), d.paperSpace());
}

TEST(SymbolTable, NamesAreCheckedAndUniqueWithoutRegardToCase)
{
    DrawingBuilder d;
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(d.db()->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    std::unique_ptr<AcDbLayerTableRecord> pending(new AcDbLayerTableRecord);
    pending->setName(L"Walls");
    EXPECT_EQ(table->add(pending.get()), Acad::eNotOpenForWrite);
    ASSERT_EQ(table->upgradeOpen(), Acad::eOk);
    AcDbObjectId walls;
    ASSERT_EQ(table->add(walls, pending.get()), Acad::eOk);
    pending.release()->close();

    const struct
    {
        const ACHAR* name;
        Acad::ErrorStatus expected;
    } cases[] = {{L"WALLS", Acad::eDuplicateRecordName},
                 {L"", Acad::eInvalidSymbolTableName},
                 {L"a<b", Acad::eInvalidSymbolTableName},
                 {L"x*y", Acad::eInvalidSymbolTableName},
                 {L"Doors", Acad::eOk},
                 {L"Site|Walls", Acad::eOk}};
    for (const auto& k : cases)
    {
        AcDbLayerTableRecord* rec = new AcDbLayerTableRecord;
        Acad::ErrorStatus named = rec->setName(k.name);
        AcDbObjectId id;
        Acad::ErrorStatus es = named == Acad::eOk ? table->add(id, rec) : named;
        EXPECT_EQ(es, k.expected) << k.name;
        if (es == Acad::eOk)
            rec->close();
        else
            delete rec;
    }
    // A block record does not go into the layer table.
    std::unique_ptr<AcDbBlockTableRecord> block(new AcDbBlockTableRecord);
    block->setName(L"Block");
    EXPECT_EQ(table->add(block.get()), Acad::eWrongObjectType);
    table->close();

    ASSERT_EQ(d.db()->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    AcDbObjectId found;
    EXPECT_EQ(table->getAt(L"walls", found), Acad::eOk);
    EXPECT_EQ(found, walls);
    EXPECT_TRUE(table->has(L"site|walls"));
    EXPECT_FALSE(table->has(L"Roof"));
    table->close();

    // Renaming a record onto another name of the table is refused too.
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, walls, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(rec->setName(L"doors"), Acad::eDuplicateRecordName);
    EXPECT_EQ(rec->setName(L"WALLS"), Acad::eOk); // its own name in other letters
    rec->close();
}

TEST(LayerTable, FlagsChangeOnlyWhenOpenForWrite)
{
    DrawingBuilder d;
    AcDbObjectId id = d.layer(L"Out", LayerFlags().off().frozen().locked().hidden());
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, id, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(rec->isOff());
    EXPECT_TRUE(rec->isFrozen());
    EXPECT_TRUE(rec->isLocked());
    EXPECT_TRUE(rec->isHidden());
    rec->setIsOff(false);
    EXPECT_EQ(rec->setIsFrozen(false), Acad::eNotOpenForWrite);
    rec->setIsLocked(false);
    EXPECT_EQ(rec->setIsHidden(false), Acad::eNotOpenForWrite);
    EXPECT_TRUE(rec->isOff() && rec->isFrozen() && rec->isLocked() && rec->isHidden());
    // The make-usable sequence: upgrade, clear every flag, downgrade.
    ASSERT_EQ(rec->upgradeOpen(), Acad::eOk);
    rec->setIsOff(false);
    EXPECT_EQ(rec->setIsFrozen(false), Acad::eOk);
    rec->setIsLocked(false);
    EXPECT_EQ(rec->setIsHidden(false), Acad::eOk);
    ASSERT_EQ(rec->downgradeOpen(), Acad::eOk);
    rec->close();
    ASSERT_EQ(acdbOpenObject(rec, id, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(rec->isOff() || rec->isFrozen() || rec->isLocked() || rec->isHidden());
    rec->close();
}

TEST(LayerTable, IteratorListsLiveLayersInOrderWithNames)
{
    DrawingBuilder d;
    AcDbObjectId a = d.layer(L"A"), b = d.layer(L"B"), c = d.layer(L"C");
    ASSERT_EQ(d.erase(b), Acad::eOk);
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(d.db()->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    AcDbLayerTableIterator* it = nullptr;
    ASSERT_EQ(table->newIterator(it), Acad::eOk);
    std::vector<std::wstring> names;
    std::vector<AcDbObjectId> ids;
    for (; !it->done(); it->step())
    {
        AcDbLayerTableRecord* rec = nullptr;
        ASSERT_EQ(it->getRecord(rec, AcDb::kForRead), Acad::eOk);
        ACHAR* name = nullptr;
        ASSERT_EQ(rec->getName(name), Acad::eOk);
        names.push_back(name);
        acutDelBuffer(name);
        ids.push_back(rec->objectId());
        rec->close();
    }
    delete it;
    // An erased layer no longer holds its name.
    AcDbObjectId found;
    EXPECT_EQ(table->getAt(L"B", found), Acad::eKeyNotFound);
    EXPECT_EQ(table->getAt(L"B", found, true), Acad::eOk);
    EXPECT_EQ(found, b);
    table->close();
    EXPECT_EQ(names, (std::vector<std::wstring>{L"0", L"A", L"C"}));
    EXPECT_EQ(ids[1], a);
    EXPECT_EQ(ids[2], c);
}

TEST(Dictionary, SetAtStoresReplacesAndRenames)
{
    DrawingBuilder d;
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(d.db()->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId first, second;
    AcDbDictionary* a = new AcDbDictionary;
    ASSERT_EQ(nod->setAt(L"MyData", a, first), Acad::eOk);
    EXPECT_EQ(a->ownerId(), nod->objectId());
    a->close();
    AcDbDictionary* b = new AcDbDictionary;
    ASSERT_EQ(nod->setAt(L"MYDATA", b, second), Acad::eOk);
    b->close();
    // The object under the key was replaced and is out of the drawing.
    EXPECT_TRUE(first.isErased());
    AcDbObjectId found;
    EXPECT_EQ(nod->getAt(L"mydata", found), Acad::eOk);
    EXPECT_EQ(found, second);
    std::unique_ptr<AcDbDictionary> c(new AcDbDictionary);
    AcDbObjectId none;
    EXPECT_EQ(nod->setAt(L"", c.get(), none), Acad::eInvalidKey);
    EXPECT_EQ(nod->setName(L"MyData", L"ACAD_GROUP"), Acad::eDuplicateKey);
    EXPECT_EQ(nod->setName(L"MyData", L"Other"), Acad::eOk);
    EXPECT_TRUE(nod->has(L"other"));
    EXPECT_EQ(nod->remove(L"Other"), Acad::eOk);
    EXPECT_FALSE(nod->has(second));
    EXPECT_EQ(nod->remove(L"Other"), Acad::eKeyNotFound);
    nod->close();
}

// The anonymous-group sequence: store under a fixed key, make anonymous
// (which frees the key), append, close; a second call reuses the key.
AcDbObjectId storeAnonymousGroup(AcDbDatabase* db, const std::vector<AcDbObjectId>& members,
                                 std::vector<Acad::ErrorStatus>* appendResults = nullptr)
{
    AcDbDictionary* dict = nullptr;
    if (db->getGroupDictionary(dict, AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId();
    AcDbGroup* group = new AcDbGroup;
    AcDbObjectId id;
    Acad::ErrorStatus es = dict->setAt(L"TmpGroupName", group, id);
    dict->close();
    if (es != Acad::eOk)
    {
        delete group;
        return AcDbObjectId();
    }
    group->setAnonymous();
    for (AcDbObjectId m : members)
    {
        Acad::ErrorStatus r = group->append(m);
        if (appendResults != nullptr)
            appendResults->push_back(r);
    }
    group->close();
    return id;
}

TEST(Group, AnonymousGroupsFreeTheirKeyAndKeepTheirMembers)
{
    DrawingBuilder d;
    AcDbObjectId l1 = d.add(Segment(0, 0, 1, 0)), l2 = d.add(Segment(1, 0, 1, 1)),
                 l3 = d.add(Segment(5, 5, 6, 6));
    AcDbObjectId g1 = storeAnonymousGroup(d.db(), {l1, l2});
    AcDbObjectId g2 = storeAnonymousGroup(d.db(), {l3});
    ASSERT_FALSE(g1.isNull());
    ASSERT_FALSE(g2.isNull());
    ASSERT_NE(g1, g2);

    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(d.db()->getGroupDictionary(dict, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(dict->numEntries(), 2u);
    EXPECT_FALSE(dict->has(L"TmpGroupName"));
    std::vector<std::wstring> keys;
    std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
    for (; !it->done(); it->next())
        keys.push_back(it->name());
    dict->close();
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"*A1", L"*A2"}));

    AcDbGroup* group = nullptr;
    ASSERT_EQ(acdbOpenObject(group, g1, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(group->isAnonymous());
    EXPECT_STREQ(group->name(), L"*A1");
    AcDbObjectIdArray members;
    EXPECT_EQ(group->allEntityIds(members), 2u);
    EXPECT_EQ(members[0], l1);
    EXPECT_EQ(members[1], l2);
    group->close();

    // An erased member drops out of the group.
    ASSERT_EQ(d.erase(l1), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(group, g1, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(group->numEntries(), 1u);
    group->close();
}

// Keys of anonymous groups: the smallest free *A<n>, compared without case;
// keys that only look alike (a leading zero, trailing text) do not count, and
// thousands of groups are named in linear time per group.
TEST(Group, AnonymousKeysAreTheSmallestFreeNumber)
{
    DrawingBuilder d;
    AcDbObjectId line = d.add(Segment(0, 0, 1, 0));
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(d.db()->getGroupDictionary(dict, AcDb::kForWrite), Acad::eOk);
    for (const ACHAR* key : {L"*a2", L"*A01", L"*A3x", L"*B1"})
    {
        AcDbObjectId id;
        AcDbGroup* named = new AcDbGroup;
        ASSERT_EQ(dict->setAt(key, named, id), Acad::eOk);
        named->close();
    }
    dict->close();

    std::vector<AcDbObjectId> groups;
    const int count = 3000;
    groups.reserve(count);
    for (int i = 0; i < count; ++i)
        groups.push_back(storeAnonymousGroup(d.db(), {line}));
    std::vector<std::wstring> names;
    for (AcDbObjectId id : {groups[0], groups[1], groups[2], groups.back()})
    {
        AcDbGroup* group = nullptr;
        ASSERT_EQ(acdbOpenObject(group, id, AcDb::kForRead), Acad::eOk);
        names.push_back(group->name());
        group->close();
    }
    // *a2 holds 2; *A01, *A3x and *B1 hold nothing.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"*A1", L"*A3", L"*A4",
                                                L"*A" + std::to_wstring(count + 1)}));

    // A freed key is taken again before any higher one.
    ASSERT_EQ(d.db()->getGroupDictionary(dict, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(dict->remove(L"*A3"), Acad::eOk);
    dict->close();
    AcDbObjectId again = storeAnonymousGroup(d.db(), {line});
    AcDbGroup* group = nullptr;
    ASSERT_EQ(acdbOpenObject(group, again, AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(group->name(), L"*A3");
    group->close();
}

TEST(Group, AppendRefusesWhatCannotBeAMember)
{
    DrawingBuilder d;
    AcDbObjectId line = d.add(Segment(0, 0, 1, 0));
    AcDbObjectId erased = d.add(Segment(0, 0, 2, 0));
    d.erase(erased);
    AcDbObjectId other;
    {
        DrawingBuilder elsewhere;
        other = elsewhere.add(Segment(0, 0, 1, 0));
        AcDbObjectId liveElsewhere = elsewhere.add(Segment(0, 0, 3, 0));
        std::vector<Acad::ErrorStatus> results;
        // The builder's destructor restored `d` as the working database only
        // at scope end: use d's database explicitly.
        storeAnonymousGroup(
            d.db(), {AcDbObjectId(), line, line, erased, d.modelSpace(), liveElsewhere}, &results);
        EXPECT_EQ(results, (std::vector<Acad::ErrorStatus>{
                               Acad::eNullObjectId, Acad::eOk, Acad::eAlreadyInDb, Acad::eWasErased,
                               Acad::eNotAnEntity, Acad::eWrongDatabase}));
    }
    std::vector<Acad::ErrorStatus> results;
    storeAnonymousGroup(d.db(), {other}, &results);
    EXPECT_EQ(results, std::vector<Acad::ErrorStatus>{Acad::ePermanentlyErased});

    // A group open for read takes nothing.
    AcDbObjectId g = d.group(L"Named", {line});
    AcDbGroup* group = nullptr;
    ASSERT_EQ(acdbOpenObject(group, g, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(group->append(line), Acad::eNotOpenForWrite);
    EXPECT_STREQ(group->name(), L"Named");
    EXPECT_FALSE(group->isAnonymous());
    group->close();
}
} // namespace

namespace
{
// The builder's polylines go through the real polyline class and can be
// read back by id.
TEST(DrawingBuilder, RectangleIsAClosedPolylineInModelSpace)
{
    DrawingBuilder d;
    AcDbObjectId id = d.rectangle(0, 0, 4, 3);
    ASSERT_FALSE(id.isNull());
    AcDbPolyline* pl = nullptr;
    ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(pl->isClosed());
    EXPECT_EQ(pl->numVerts(), 4u);
    EXPECT_EQ(pl->blockId(), d.modelSpace());
    AcDbExtents box;
    ASSERT_EQ(pl->getGeomExtents(box), Acad::eOk);
    EXPECT_TRUE(tolvane_test::ExtentsNear(box, AcGePoint3d(0, 0, 0), AcGePoint3d(4, 3, 0)));
    pl->close();
}
} // namespace

namespace
{
// A nested reference built with the builder explodes through the real
// block records: the outer reference yields the inner one, whose content
// is its block's line moved by both insertions.
TEST(DrawingBuilder, NestedBlockReferencesReachTheirContent)
{
    DrawingBuilder d;
    AcDbObjectId inner = d.block(L"Inner");
    d.line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcDbObjectId(), inner);
    AcDbObjectId outer = d.block(L"Outer");
    d.blockRef(inner, AcGePoint3d(10, 0, 0), AcGeScale3d(1, 1, 1), 0.0, AcDbObjectId(), outer);
    AcDbObjectId ref = d.blockRef(outer, AcGePoint3d(0, 5, 0), AcGeScale3d(2, 2, 2));

    AcDbBlockReference* br = nullptr;
    ASSERT_EQ(acdbOpenObject(br, ref, AcDb::kForRead), Acad::eOk);
    AcDbVoidPtrArray level1;
    ASSERT_EQ(br->explode(level1), Acad::eOk);
    br->close();
    ASSERT_EQ(level1.length(), 1);
    std::unique_ptr<AcDbBlockReference> nested(
        AcDbBlockReference::cast(static_cast<AcRxObject*>(level1[0])));
    ASSERT_TRUE(nested);
    EXPECT_TRUE(nested->isNewObject());
    AcDbVoidPtrArray level2;
    ASSERT_EQ(nested->explode(level2), Acad::eOk);
    ASSERT_EQ(level2.length(), 1);
    std::unique_ptr<AcDbLine> line(AcDbLine::cast(static_cast<AcRxObject*>(level2[0])));
    ASSERT_TRUE(line);
    EXPECT_TRUE(tolvane_test::PointsNear(line->startPoint(), AcGePoint3d(20, 5, 0)));
    EXPECT_TRUE(tolvane_test::PointsNear(line->endPoint(), AcGePoint3d(22, 5, 0)));
}
} // namespace
