// Class descriptors, object ids and handles, the open protocol and its
// failures, ownership of appended objects.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "support/drawing_builder.h"
#include "test_curve.h"

using tolvane_test::DrawingBuilder;

namespace
{
AcRxObject* makeNothing()
{
    return nullptr;
}

TEST(RxClass, ClassQueriesFollowTheParentChain)
{
    std::unique_ptr<TestCurve> c(Segment(0, 0, 1, 0));
    EXPECT_EQ(c->isA(), TestCurve::desc());
    EXPECT_TRUE(c->isKindOf(AcDbCurve::desc()));
    EXPECT_TRUE(c->isKindOf(AcDbEntity::desc()));
    EXPECT_TRUE(c->isKindOf(AcRxObject::desc()));
    EXPECT_FALSE(c->isKindOf(AcDbSymbolTableRecord::desc()));
    EXPECT_FALSE(c->isKindOf(nullptr));
    EXPECT_TRUE(TestCurve::desc()->isDerivedFrom(AcDbCurve::desc()));
    EXPECT_FALSE(AcDbCurve::desc()->isDerivedFrom(TestCurve::desc()));
    EXPECT_STREQ(TestCurve::desc()->name(), L"TestCurve");
    EXPECT_EQ(TestCurve::desc()->myParent(), AcDbCurve::desc());

    EXPECT_EQ(AcDbCurve::cast(c.get()), c.get());
    EXPECT_EQ(AcDbLayerTableRecord::cast(c.get()), nullptr);
    EXPECT_EQ(AcDbEntity::cast(nullptr), nullptr);
}

TEST(RxClass, ClassesMadeAtRunTimeAreRegisteredWithTheirParent)
{
    AcRxClass* lot = new AcRxClass(L"TestDbLotLine", AcDbEntity::desc(), &makeNothing);
    EXPECT_EQ(acrxFindAcRxClass(L"TestDbLotLine"), lot);
    EXPECT_TRUE(lot->isDerivedFrom(AcDbEntity::desc()));
    EXPECT_FALSE(lot->isDerivedFrom(AcDbCurve::desc()));
    EXPECT_EQ(lot->create(), nullptr);
    delete lot;
    EXPECT_EQ(acrxFindAcRxClass(L"TestDbLotLine"), nullptr);
}

TEST(RxClass, CloneOfAResidentEntityIsANewObject)
{
    DrawingBuilder d;
    AcDbObjectId red = d.layer(L"Red");
    AcDbObjectId id = d.add(Segment(0, 0, 3, 4), red);
    TestCurve* c = nullptr;
    ASSERT_EQ(acdbOpenObject(c, id, AcDb::kForRead), Acad::eOk);
    std::unique_ptr<TestCurve> copy(TestCurve::cast(c->clone()));
    c->close();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->objectId().isNull());
    EXPECT_TRUE(copy->blockId().isNull());
    EXPECT_TRUE(copy->isWriteEnabled());
    EXPECT_EQ(copy->layerId(), red);
    EXPECT_EQ(copy->points().size(), 2u);
    // The copy can be changed and transformed freely; the original stays.
    AcGeMatrix3d move;
    move.setToTranslation(AcGeVector3d(1, 0, 0));
    EXPECT_EQ(copy->transformBy(move), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(c, id, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(tolvane_test::PointsNear(c->points()[0], AcGePoint3d(0, 0, 0)));
    c->close();
}

TEST(ObjectId, IdsOrderByCreationAndRoundTripThroughOldIds)
{
    DrawingBuilder d;
    std::vector<AcDbObjectId> ids;
    ids.reserve(5);
    for (int i = 0; i < 5; ++i)
        ids.push_back(d.add(Segment(i, 0, i, 1)));
    for (size_t i = 1; i < ids.size(); ++i)
    {
        EXPECT_LT(ids[i - 1], ids[i]);
        EXPECT_GT(ids[i], ids[i - 1]);
    }
    EXPECT_LT(AcDbObjectId::kNull, ids[0]);
    EXPECT_EQ(AcDbObjectId::kNull.asOldId(), 0);
    for (AcDbObjectId id : ids)
    {
        AcDbObjectId back;
        back.setFromOldId(id.asOldId());
        EXPECT_EQ(back, id);
        EXPECT_EQ(id.database(), d.db());
    }
    AcDbObjectId none;
    EXPECT_TRUE(none.setFromOldId(-3).isNull());
}

TEST(ObjectId, HandlesAreUniqueAndFindTheirObject)
{
    DrawingBuilder d;
    std::set<Adesk::UInt64> handles;
    for (int i = 0; i < 20; ++i)
    {
        AcDbObjectId id = d.add(Segment(0, 0, 1, i));
        AcDbHandle h = id.handle();
        EXPECT_FALSE(h.isNull());
        EXPECT_TRUE(handles.insert(h.value()).second);
        AcDbObjectId found;
        ASSERT_EQ(d.db()->getAcDbObjectId(found, false, h), Acad::eOk);
        EXPECT_EQ(found, id);
        ACHAR text[17];
        h.getIntoAsciiBuffer(text);
        EXPECT_EQ(AcDbHandle(text), h);
    }
    EXPECT_GT(d.db()->handseed().value(), *handles.rbegin());
    AcDbObjectId missing;
    EXPECT_EQ(d.db()->getAcDbObjectId(missing, false, AcDbHandle(0xFFFFF0)), Acad::eUnknownHandle);
    EXPECT_TRUE(missing.isNull());
}

TEST(ObjectId, HandleTextParsing)
{
    const struct
    {
        const ACHAR* text;
        Adesk::UInt64 value;
    } cases[] = {{L"1F", 0x1F},
                 {L"abc", 0xABC},
                 {L"0", 0},
                 {L"", 0},
                 {L"12G", 0},
                 {L"FFFFFFFFFFFFFFFF", ~0ULL},
                 {L"10000000000000000", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AcDbHandle(c.text).value(), c.value) << c.text;
}

// A reader reserves the handle of an object it meets before the object
// itself (an owner named ahead); the object added later takes that id.
TEST(ObjectId, ReservedHandleIsTakenByTheObjectAddedForIt)
{
    DrawingBuilder d;
    AcDbObjectId reserved;
    ASSERT_EQ(d.db()->getAcDbObjectId(reserved, true, AcDbHandle(0x4A0)), Acad::eOk);
    AcDbObject* obj = nullptr;
    EXPECT_EQ(acdbOpenObject(obj, reserved, AcDb::kForRead), Acad::eUnknownHandle);

    TestCurve* c = Segment(0, 0, 1, 1);
    c->setHandleForAdd(AcDbHandle(0x4A0));
    AcDbObjectId id = d.add(c);
    EXPECT_EQ(id, reserved);
    EXPECT_EQ(id.handle().value(), 0x4A0u);

    // A handle in use is not taken twice.
    TestCurve* dup = Segment(0, 0, 2, 2);
    dup->setHandleForAdd(AcDbHandle(0x4A0));
    AcDbObjectId other = d.add(dup);
    EXPECT_NE(other.handle().value(), 0x4A0u);
    EXPECT_GT(d.db()->handseed().value(), 0x4A0u);
}

struct OpenCase
{
    AcDb::OpenMode first, second;
    Acad::ErrorStatus expected;
};

class OpenConflicts : public ::testing::TestWithParam<OpenCase>
{
};

TEST_P(OpenConflicts, SecondOpenGetsTheStatusOfTheFirst)
{
    DrawingBuilder d;
    AcDbObjectId id = d.add(Segment(0, 0, 1, 0));
    AcDbEntity* a = nullptr;
    ASSERT_EQ(acdbOpenObject(a, id, GetParam().first), Acad::eOk);
    AcDbEntity* b = nullptr;
    EXPECT_EQ(acdbOpenObject(b, id, GetParam().second), GetParam().expected);
    EXPECT_EQ(b != nullptr, GetParam().expected == Acad::eOk);
    if (b != nullptr)
    {
        EXPECT_EQ(a, b);
        b->close();
    }
    a->close();
    // Everything is closed again: a writer gets in.
    ASSERT_EQ(acdbOpenObject(a, id, AcDb::kForWrite), Acad::eOk);
    a->close();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OpenConflicts,
    ::testing::Values(OpenCase{AcDb::kForRead, AcDb::kForRead, Acad::eOk},
                      OpenCase{AcDb::kForRead, AcDb::kForWrite, Acad::eWasOpenForRead},
                      OpenCase{AcDb::kForWrite, AcDb::kForRead, Acad::eWasOpenForWrite},
                      OpenCase{AcDb::kForWrite, AcDb::kForWrite, Acad::eWasOpenForWrite}),
    [](const ::testing::TestParamInfo<OpenCase>& info)
    {
        auto mode = [](AcDb::OpenMode m) { return m == AcDb::kForRead ? "Read" : "Write"; };
        return std::string(mode(info.param.first)) + "Then" + mode(info.param.second);
    });

TEST(OpenProtocol, UpgradeAndDowngrade)
{
    DrawingBuilder d;
    AcDbObjectId id = d.add(Segment(0, 0, 1, 0));
    AcDbEntity* a = nullptr;
    AcDbEntity* b = nullptr;
    ASSERT_EQ(acdbOpenObject(a, id, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(b, id, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(a->isWriteEnabled());
    EXPECT_EQ(a->upgradeOpen(), Acad::eHadMultipleReaders);
    b->close();
    ASSERT_EQ(a->upgradeOpen(), Acad::eOk);
    EXPECT_TRUE(a->isWriteEnabled());
    EXPECT_EQ(a->upgradeOpen(), Acad::eWasOpenForWrite);
    AcCmColor green;
    green.setColorIndex(3);
    EXPECT_EQ(a->setColor(green), Acad::eOk);
    ASSERT_EQ(a->downgradeOpen(), Acad::eOk);
    EXPECT_FALSE(a->isWriteEnabled());
    EXPECT_TRUE(a->isReadEnabled());
    // Read-only now: a setter refuses and changes nothing.
    AcCmColor red;
    red.setColorIndex(1);
    EXPECT_EQ(a->setColor(red), Acad::eNotOpenForWrite);
    EXPECT_EQ(a->colorIndex(), 3);
    EXPECT_EQ(a->downgradeOpen(), Acad::eNotOpenForWrite);
    EXPECT_EQ(a->close(), Acad::eOk);
    EXPECT_EQ(a->close(), Acad::eNotOpenForRead);
}

TEST(OpenProtocol, OpenFailuresLeaveNothingOpen)
{
    DrawingBuilder d;
    AcDbObjectId id = d.add(Segment(0, 0, 1, 0));
    AcDbObject* obj = reinterpret_cast<AcDbObject*>(0x1);

    EXPECT_EQ(acdbOpenObject(obj, AcDbObjectId(), AcDb::kForRead), Acad::eNullObjectId);
    EXPECT_EQ(obj, nullptr);

    // Wrong class in the typed form: refused, and the object is not left open.
    AcDbLayerTableRecord* layer = nullptr;
    EXPECT_EQ(acdbOpenObject(layer, id, AcDb::kForRead), Acad::eNotThatKindOfClass);
    EXPECT_EQ(layer, nullptr);
    ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite), Acad::eOk);

    ASSERT_EQ(obj->erase(), Acad::eOk);
    EXPECT_EQ(obj->erase(), Acad::eWasErased);
    obj->close();
    EXPECT_TRUE(id.isErased());
    EXPECT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::eWasErased);
    EXPECT_EQ(obj, nullptr);
    ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite, true), Acad::eOk);
    EXPECT_TRUE(obj->isErased());
    ASSERT_EQ(obj->erase(false), Acad::eOk);
    obj->close();
    ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::eOk);
    obj->close();
}

TEST(OpenProtocol, IdsOfAGoneDatabaseFailToOpen)
{
    AcDbObjectId id;
    int before = TestCurve::live();
    {
        DrawingBuilder d;
        id = d.add(Segment(0, 0, 1, 0));
        EXPECT_EQ(TestCurve::live(), before + 1);
    }
    // The database deleted what it owned.
    EXPECT_EQ(TestCurve::live(), before);
    AcDbObject* obj = nullptr;
    EXPECT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::ePermanentlyErased);
    EXPECT_EQ(obj, nullptr);
    EXPECT_FALSE(id.isValid());
    EXPECT_TRUE(id.isErased());
    EXPECT_EQ(id.database(), nullptr);
}

TEST(Ownership, NewObjectsBelongToTheirCreatorUntilAppended)
{
    DrawingBuilder d;
    int before = TestCurve::live();
    std::unique_ptr<TestCurve> loose(Segment(0, 0, 1, 0));
    EXPECT_TRUE(loose->isNewObject());
    EXPECT_TRUE(loose->isWriteEnabled());
    EXPECT_TRUE(loose->blockId().isNull());
    EXPECT_EQ(loose->database(), nullptr);
    // Closing a new object neither deletes it nor makes it resident.
    EXPECT_EQ(loose->close(), Acad::eNotInDatabase);
    EXPECT_TRUE(loose->isWriteEnabled());
    EXPECT_EQ(TestCurve::live(), before + 1);
    loose.reset();
    EXPECT_EQ(TestCurve::live(), before);
}

TEST(Entity, LayerByNameAndHiddenLayers)
{
    DrawingBuilder d;
    AcDbObjectId walls = d.layer(L"Walls");
    AcDbObjectId hidden = d.layer(L"Secret", tolvane_test::LayerFlags().hidden());
    std::unique_ptr<TestCurve> c(Segment(0, 0, 1, 0));
    EXPECT_EQ(c->setLayer(L"WALLS"), Acad::eOk);
    EXPECT_EQ(c->layerId(), walls);
    ACHAR* name = c->layer();
    EXPECT_STREQ(name, L"Walls");
    acutDelBuffer(name);
    EXPECT_EQ(name, nullptr);

    EXPECT_EQ(c->setLayer(L"NoSuchLayer"), Acad::eKeyNotFound);
    EXPECT_EQ(c->setLayer(hidden), Acad::eInvalidLayer);
    EXPECT_EQ(c->layerId(), walls);
    EXPECT_EQ(c->setLayer(hidden, true, true), Acad::eOk);
    EXPECT_EQ(c->setLayer(AcDbObjectId()), Acad::eNullObjectId);
    EXPECT_EQ(c->setLayer(d.modelSpace()), Acad::eWrongObjectType);
    EXPECT_EQ(c->layerId(), hidden);
}

TEST(Entity, TransformedCopyLeavesTheOriginal)
{
    TestCurve c({AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)});
    AcGeMatrix3d m;
    m.setToTranslation(AcGeVector3d(0, 5, 0));
    AcDbEntity* moved = nullptr;
    ASSERT_EQ(c.getTransformedCopy(m, moved), Acad::eOk);
    std::unique_ptr<AcDbEntity> owner(moved);
    EXPECT_TRUE(tolvane_test::PointsNear(static_cast<TestCurve*>(moved)->points()[1],
                                         AcGePoint3d(2, 5, 0)));
    EXPECT_TRUE(tolvane_test::PointsNear(c.points()[1], AcGePoint3d(2, 0, 0)));
}

TEST(Curve, ComposedQueriesUseTheParameterFunctions)
{
    TestCurve c({AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(4, 3, 0)});
    AcGePoint3d s, e;
    ASSERT_EQ(c.getStartPoint(s), Acad::eOk);
    ASSERT_EQ(c.getEndPoint(e), Acad::eOk);
    EXPECT_TRUE(tolvane_test::PointsNear(s, AcGePoint3d(0, 0, 0)));
    EXPECT_TRUE(tolvane_test::PointsNear(e, AcGePoint3d(4, 3, 0)));
    // What the class does not implement is refused, not invented.
    double dist = -1.0;
    EXPECT_EQ(c.getDistAtPoint(e, dist), Acad::eNotApplicable);
    EXPECT_EQ(dist, -1.0);
    AcDbCurve* proj = reinterpret_cast<AcDbCurve*>(0x1);
    EXPECT_EQ(c.getOrthoProjectedCurve(AcGePlane::kXYPlane, proj), Acad::eNotApplicable);
    EXPECT_EQ(proj, nullptr);
    AcDbVoidPtrArray pieces;
    EXPECT_EQ(c.explode(pieces), Acad::eNotApplicable);
    EXPECT_TRUE(pieces.isEmpty());
}

TEST(Color, MethodsIndicesAndTrueColours)
{
    AcCmColor c;
    EXPECT_TRUE(c.isByLayer());
    EXPECT_EQ(c.colorIndex(), 256);
    const struct
    {
        Adesk::UInt16 index;
        AcCmEntityColor::ColorMethod method;
    } cases[] = {{0, AcCmEntityColor::kByBlock},
                 {1, AcCmEntityColor::kByACI},
                 {255, AcCmEntityColor::kByACI},
                 {256, AcCmEntityColor::kByLayer},
                 {257, AcCmEntityColor::kNone}};
    for (const auto& k : cases)
    {
        ASSERT_EQ(c.setColorIndex(k.index), Acad::eOk);
        EXPECT_EQ(c.colorMethod(), k.method) << k.index;
        EXPECT_EQ(c.colorIndex(), k.index);
    }
    EXPECT_EQ(c.setColorIndex(300), Acad::eOutOfRange);
    EXPECT_EQ(c.colorIndex(), 257);

    c.setRGB(10, 20, 30);
    EXPECT_TRUE(c.isByColor());
    EXPECT_EQ(c.red(), 10);
    EXPECT_EQ(c.green(), 20);
    EXPECT_EQ(c.blue(), 30);
    c.setRGB(255, 0, 0);
    EXPECT_EQ(c.colorIndex(), 1); // nearest palette colour
    c.setColorIndex(5);
    EXPECT_EQ(c.red(), 0);
    EXPECT_EQ(c.blue(), 255);
    AcCmColor same;
    same.setColorIndex(5);
    EXPECT_EQ(c, same);
}
} // namespace
