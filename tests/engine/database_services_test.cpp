// Drawing database services: appends under the document lock (also from a
// worker thread, and refused), anonymous groups and the output layer.
#include "engine_support.h"

#include "engine/database_services.h"

#include <boost/thread/thread.hpp>

#include <memory>

namespace
{
class DatabaseServicesTest : public EngineTest
{
};

struct Flags
{
    bool off, frozen, locked, hidden;
};

Flags FlagsOf(AcDbObjectId id)
{
    AcDbLayerTableRecord* layer = nullptr;
    EXPECT_EQ(Acad::eOk, acdbOpenObject(layer, id, AcDb::kForRead));
    Flags flags = {layer->isOff(), layer->isFrozen(), layer->isLocked(), layer->isHidden()};
    layer->close();
    return flags;
}

size_t LayerCount()
{
    LayerList layers;
    EXPECT_EQ(Acad::eOk, ListLayers(layers));
    return layers.size();
}

struct AnonymousGroup
{
    std::wstring key;
    std::vector<AcDbObjectId> members;
};

std::vector<AnonymousGroup> Groups()
{
    std::vector<AnonymousGroup> groups;
    AcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(Acad::eOk,
              acdbHostApplicationServices()->workingDatabase()->getGroupDictionary(dictionary));
    for (const auto& entry : dictionary->entries())
    {
        AcDbGroup* group = nullptr;
        EXPECT_EQ(Acad::eOk, acdbOpenObject(group, entry.second, AcDb::kForRead));
        EXPECT_TRUE(group->isAnonymous());
        AcDbObjectIdArray ids;
        group->allEntityIds(ids);
        groups.push_back({entry.first, std::vector<AcDbObjectId>(ids.begin(), ids.end())});
        group->close();
    }
    dictionary->close();
    return groups;
}
} // namespace

TEST_F(DatabaseServicesTest, LayerIsMadeUsableFromEveryBlockedState)
{
    const AcDbObjectId blocked =
        m_Drawing->layer(L"Output", tolvane_test::LayerFlags().off().frozen().locked().hidden());
    EXPECT_EQ(100, MakeLayerUsable(blocked));
    const Flags flags = FlagsOf(blocked);
    EXPECT_FALSE(flags.off);
    EXPECT_FALSE(flags.frozen);
    EXPECT_FALSE(flags.locked);
    EXPECT_FALSE(flags.hidden);

    // A layer that is already usable stays as it is, and so does a non-layer.
    const AcDbObjectId usable = m_Drawing->layer(L"Free");
    EXPECT_EQ(100, MakeLayerUsable(usable));
    const Flags same = FlagsOf(usable);
    EXPECT_FALSE(same.off || same.frozen || same.locked || same.hidden);
    EXPECT_EQ(100, MakeLayerUsable(ModelSpaceId()));
    EXPECT_EQ(100, MakeLayerUsable(AcDbObjectId::kNull));
}

TEST_F(DatabaseServicesTest, LayerNamedInAnotherCaseIsReusedAndMadeUsable)
{
    const AcDbObjectId existing =
        m_Drawing->layer(L"Boundaries", tolvane_test::LayerFlags().frozen().locked());
    const size_t before = LayerCount();
    AcDbObjectId found;
    EXPECT_EQ(100, FindOrCreateLayer(L"bOUNDARIES", found));
    EXPECT_EQ(existing, found);
    EXPECT_EQ(before, LayerCount());
    EXPECT_FALSE(FlagsOf(found).frozen);
    EXPECT_FALSE(FlagsOf(found).locked);

    AcDbObjectId created;
    EXPECT_EQ(100, FindOrCreateLayer(L"Tolvane", created));
    EXPECT_FALSE(created.isNull());
    EXPECT_NE(existing, created);
    EXPECT_EQ(before + 1, LayerCount());
    LayerList layers;
    ListLayers(layers);
    EXPECT_EQ(L"Tolvane", layers.back().second);
    EXPECT_EQ(created, layers.back().first);
}

TEST_F(DatabaseServicesTest, CreateLayerWithABadNameLeavesTheTableAsItWas)
{
    const size_t before = LayerCount();
    AcDbObjectId id;
    EXPECT_EQ(Acad::eOk, CreateLayer(L"bad|name?", id));
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(before, LayerCount());
    EXPECT_TRUE(TakeWarnings().empty());
    // The table was closed again: a writer can open it.
    AcDbLayerTable* table = nullptr;
    EXPECT_EQ(Acad::eOk, m_Db->getLayerTable(table, AcDb::kForWrite));
    table->close();
}

TEST_F(DatabaseServicesTest, AppendFromAWorkerThreadTakesTheLockItself)
{
    AcDbLine* line = NewLine(0, 0, 3, 4);
    AcDbObjectId id, returned;
    boost::thread worker([&] { returned = AppendToBlock(id, ModelSpaceId(), line); });
    worker.join();
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(id, returned);
    EXPECT_EQ(std::vector<AcDbObjectId>{id}, EntitiesOf(ModelSpaceId()));
    // Closed again: the command thread can write it.
    AcDbLine* opened = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(opened, id, AcDb::kForWrite));
    opened->close();
}

TEST_F(DatabaseServicesTest, RefusedLockAppendsNothingAndShowsNothing)
{
    const unsigned previousWait = AcAxDocLock::setWaitMilliseconds(20);
    std::unique_ptr<AcAxDocLock> held(new AcAxDocLock(m_Db));
    ASSERT_EQ(Acad::eOk, held->lockStatus());

    AcDbLine* line = NewLine(0, 0, 3, 4);
    AcDbObjectId id = ModelSpaceId(); // must be overwritten with the null id
    boost::thread worker([&] { AppendToBlock(id, ModelSpaceId(), line); });
    worker.join();
    held.reset();
    AcAxDocLock::setWaitMilliseconds(previousWait);

    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(line->objectId().isNull());
    EXPECT_TRUE(EntitiesOf(ModelSpaceId()).empty());
    EXPECT_TRUE(TakeWarnings().empty());
    // Still the caller's: deleting it must be sound.
    delete line;
}

TEST_F(DatabaseServicesTest, FailedAppendsWarnAndLeaveTheEntityToTheCaller)
{
    struct Case
    {
        const char* what;
        AcDbObjectId block;
        const wchar_t* warning;
    };
    const Case cases[] = {
        {"no block", AcDbObjectId::kNull, L"Error 402-36"},
        {"a layer instead of a block", m_Db->clayer(), L"Error 402-36"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AcDbLine* line = NewLine(0, 0, 1, 0);
        AcDbObjectId id;
        AppendToBlock(id, c.block, line);
        EXPECT_TRUE(id.isNull());
        EXPECT_EQ(std::vector<std::wstring>{c.warning}, TakeWarnings());
        EXPECT_TRUE(line->objectId().isNull());
        delete line;
    }

    // An entity already in the drawing cannot be appended a second time.
    const AcDbObjectId resident = Append(NewLine(0, 0, 1, 0));
    AcDbLine* again = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(again, resident, AcDb::kForRead));
    again->close();
    AcDbObjectId id;
    AppendToBlock(id, ModelSpaceId(), again);
    EXPECT_EQ(std::vector<std::wstring>{L"Error 400-0011"}, TakeWarnings());
    EXPECT_EQ(1u, EntitiesOf(ModelSpaceId()).size());

    // Nothing to append: no id and no warning.
    AcDbObjectId none = ModelSpaceId();
    AppendToBlock(none, ModelSpaceId(), nullptr);
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(DatabaseServicesTest, EachCallMakesItsOwnAnonymousGroup)
{
    const AcDbObjectId a = Append(NewLine(0, 0, 1, 0));
    const AcDbObjectId b = Append(NewLine(1, 0, 1, 1));
    const AcDbObjectId c = Append(NewLine(1, 1, 0, 0));

    AcDbObjectIdArray none;
    EXPECT_EQ(100, MakeAnonymousGroup(none));
    EXPECT_TRUE(Groups().empty());

    AcDbObjectIdArray first;
    first.append(a);
    first.append(b);
    AcDbObjectIdArray second;
    second.append(c);
    EXPECT_EQ(100, MakeAnonymousGroup(first));
    EXPECT_EQ(100, MakeAnonymousGroup(second));

    const std::vector<AnonymousGroup> groups = Groups();
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ((std::vector<AcDbObjectId>{a, b}), groups[0].members);
    EXPECT_EQ((std::vector<AcDbObjectId>{c}), groups[1].members);
    EXPECT_NE(groups[0].key, groups[1].key);
}
