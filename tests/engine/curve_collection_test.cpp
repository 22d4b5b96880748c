// Curve collection: what the selected objects yield, how they are counted,
// which source each prepared curve names, and that the drawing stays as it was.
#include "engine_support.h"

#include "dxf/dxf_drawing.h"

#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace
{
class CurveCollectionTest : public EngineTest
{
protected:
    // Selects everything and collects it into a new engine.
    std::unique_ptr<CDivData> CollectAll()
    {
        std::unique_ptr<CDivData> engine(new CDivData);
        Answer({L"ALL", L""});
        engine->SelectObjects();
        return engine;
    }
};

std::vector<std::wstring> ClassesOf(const EntityMap& map)
{
    std::vector<std::wstring> names;
    for (auto it = map.left.begin(); it != map.left.end(); ++it)
        names.push_back(it->second->isA()->name());
    return names;
}

// Every object of every block table record, described by what collection
// could disturb: class, owner, visibility, geometry.
std::string DescribeDrawing(AcDbDatabase* db)
{
    std::ostringstream out;
    AcDbBlockTable* table = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    AcDbBlockTableIterator* blocks = nullptr;
    table->newIterator(blocks);
    for (; !blocks->done(); blocks->step())
    {
        AcDbObjectId blockId;
        blocks->getRecordId(blockId);
        for (const AcDbObjectId& id : EntitiesOf(blockId))
        {
            AcDbEntity* entity = nullptr;
            if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
            {
                out << "unopenable\n";
                continue;
            }
            std::wstring name = entity->isA()->name();
            out << std::string(name.begin(), name.end()) << " in " << blockId.asOldId()
                << " visible " << (entity->visibility() == AcDb::kVisible);
            AcDbExtents extents;
            if (entity->getGeomExtents(extents) == Acad::eOk)
                out << " box " << extents.minPoint().x << "," << extents.minPoint().y << ","
                    << extents.minPoint().z << " " << extents.maxPoint().x << ","
                    << extents.maxPoint().y << "," << extents.maxPoint().z;
            if (AcDbCurve* curve = AcDbCurve::cast(entity))
            {
                AcGePoint3d s, e;
                curve->getStartPoint(s);
                curve->getEndPoint(e);
                out << " from " << s.x << "," << s.y << "," << s.z << " to " << e.x << "," << e.y
                    << "," << e.z;
            }
            out << "\n";
            entity->close();
        }
    }
    delete blocks;
    table->close();
    return out.str();
}

AcDbObjectId ThreeLineBlock(const std::wstring& name)
{
    return MakeBlock(name, {NewLine(0, 0, 1, 0), NewLine(1, 0, 1, 1), NewLine(1, 1, 0, 0)});
}
} // namespace

TEST_F(CurveCollectionTest, SourcesAndCurvesAreCountedPerSelectedObject)
{
    struct Case
    {
        const char* what;
        std::function<void()> draw;
        int sources;
        std::vector<std::wstring> curves;
    };
    const std::vector<std::wstring> threeLines = {L"AcDbLine", L"AcDbLine", L"AcDbLine"};
    const Case cases[] = {
        {"three lines",
         []
         {
             Append(NewLine(0, 0, 1, 0));
             Append(NewLine(1, 0, 1, 1));
             Append(NewLine(1, 1, 0, 0));
         },
         3, threeLines},
        {"a polyline of three segments",
         [] {
             Append(NewPolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
         },
         1, threeLines},
        {"a block of three lines",
         [] {
             Insert(ThreeLineBlock(L"Tri"), {5, 5, 0}, {1, 1, 1});
         },
         3, threeLines},
        {"arc, circle and ellipse",
         []
         {
             Append(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 0.0, kPi));
             Append(new AcDbCircle(AcGePoint3d(3, 0, 0), AcGeVector3d::kZAxis, 1.0));
             Append(new AcDbEllipse(AcGePoint3d(6, 0, 0), AcGeVector3d::kZAxis,
                                    AcGeVector3d(2, 0, 0), 0.5));
         },
         3,
         {L"AcDbArc", L"AcDbCircle", L"AcDbEllipse"}},
        {"a spline, which cannot be exploded",
         []
         {
             AcGePoint3dArray fit;
             fit.append(AcGePoint3d(0, 0, 0));
             fit.append(AcGePoint3d(1, 1, 0));
             fit.append(AcGePoint3d(2, 0, 0));
             Append(new AcDbSpline(fit));
         },
         1,
         {L"AcDbSpline"}},
        {"a point", [] { Append(new AcDbPoint(AcGePoint3d(1, 1, 0))); }, 0, {}},
        {"a class derived from the spline class",
         [] { Append(new DerivedSpline(WavePoints())); },
         0,
         {}},
        {"an invisible line",
         []
         {
             AcDbLine* line = NewLine(0, 0, 1, 0);
             line->setVisibility(AcDb::kInvisible);
             Append(line);
         },
         0,
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<AcDbDatabase> db(new AcDbDatabase(true));
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        c.draw();
        {
            std::unique_ptr<CDivData> engine = CollectAll();
            EXPECT_EQ(c.curves, ClassesOf(engine->m_MainMap));
            EXPECT_EQ(c.curves.empty() ? kDivEmpty : kDivSelected, engine->m_State);
            if (!c.curves.empty())
            {
                EXPECT_EQ(c.sources, engine->m_SourceCount);
            }
        }
        acdbHostApplicationServices()->setWorkingDatabase(m_Db);
    }
}

TEST_F(CurveCollectionTest, EveryPreparedCurveIsAPrivateCopyAndTheDrawingStaysAsItWas)
{
    Append(NewLine(0, 0, 4, 0));
    Append(new AcDbCircle(AcGePoint3d(2, 2, 0), AcGeVector3d::kZAxis, 1.0));
    Append(NewPolyline({{0, 0}, {0, 4}, {4, 4}}));
    const AcDbObjectId block = ThreeLineBlock(L"Tri");
    Insert(block, {10, 0, 0}, {2, 2, 2});
    AcDbLine* hidden = NewLine(0, 0, 0, 9);
    hidden->setVisibility(AcDb::kInvisible);
    Append(hidden);
    const std::string before = DescribeDrawing(m_Db);

    {
        std::unique_ptr<CDivData> engine = CollectAll();
        ASSERT_EQ(7u, engine->m_MainMap.size()); // 1 + 1 + 2 segments + 3 in the block
        for (auto it = engine->m_MainMap.left.begin(); it != engine->m_MainMap.left.end(); ++it)
        {
            EXPECT_TRUE(it->second->blockId().isNull());
            EXPECT_TRUE(it->second->objectId().isNull());
            EXPECT_FALSE(it->first.isNull());
        }
        // The engine may change its copies at will.
        AcGeMatrix3d lift;
        lift.setToTranslation(AcGeVector3d(0, 0, 7));
        for (auto it = engine->m_MainMap.left.begin(); it != engine->m_MainMap.left.end(); ++it)
            it->second->transformBy(lift);
        EXPECT_EQ(before, DescribeDrawing(m_Db));
    }
    EXPECT_EQ(before, DescribeDrawing(m_Db));
}

TEST_F(CurveCollectionTest, PiecesOfAPolylineComeInTheirOrderUnderThePolylinesId)
{
    const AcDbObjectId line = Append(NewLine(9, 9, 10, 9));
    const AcDbObjectId polyline = Append(NewPolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    std::unique_ptr<CDivData> engine = CollectAll();
    ASSERT_EQ(4u, engine->m_MainMap.size());
    EXPECT_EQ((std::vector<AcDbObjectId>{line, polyline, polyline, polyline}),
              SourcesOf(engine->m_MainMap));
    const AcGePoint3d starts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    int i = 0;
    for (auto it = engine->m_MainMap.left.lower_bound(polyline);
         it != engine->m_MainMap.left.upper_bound(polyline); ++it, ++i)
    {
        AcGePoint3d start;
        AcDbCurve::cast(it->second)->getStartPoint(start);
        EXPECT_TRUE(start.isEqualTo(starts[i])) << "piece " << i;
    }
    EXPECT_EQ(2, engine->m_SourceCount);
}

TEST_F(CurveCollectionTest, NestedBlockContentCarriesTheOuterReferencesId)
{
    const AcDbObjectId inner = MakeBlock(L"Inner", {NewLine(0, 0, 1, 0), NewLine(1, 0, 1, 1)});
    AcDbBlockReference* nested = new AcDbBlockReference(AcGePoint3d(5, 0, 0), inner);
    const AcDbObjectId outer = MakeBlock(
        L"Outer", {nested, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0)});
    const AcDbObjectId reference = Insert(outer, {100, 0, 0}, {1, 1, 1});

    std::unique_ptr<CDivData> engine = CollectAll();
    EXPECT_EQ((std::vector<AcDbObjectId>{reference, reference, reference}),
              SourcesOf(engine->m_MainMap));
    EXPECT_EQ(3, engine->m_SourceCount);
    // The nested line went through both block transforms.
    bool found = false;
    for (auto it = engine->m_MainMap.left.begin(); it != engine->m_MainMap.left.end(); ++it)
    {
        if (AcDbLine* line = AcDbLine::cast(it->second))
            found = found || line->startPoint().isEqualTo(AcGePoint3d(105, 0, 0));
    }
    EXPECT_TRUE(found);
}

TEST_F(CurveCollectionTest, ExternalReferencesContributeOnlyWhenScaledUniformly)
{
    // An external reference block: its content stands for the other drawing.
    AcDbLine* inside = NewLine(0, 0, 1, 0);
    const AcDbObjectId xref = MakeBlock(L"Site", {inside});
    const AcDbObjectId insideId = EntitiesOf(xref).front();
    {
        AcDbBlockTableRecord* record = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(record, xref, AcDb::kForWrite));
        record->setPathName(L"site.dxf");
        record->close();
    }

    struct Case
    {
        const char* what;
        AcGeScale3d scale;
        size_t curves;
    };
    const Case cases[] = {{"uniform", {2, 2, 2}, 1}, {"non-uniform", {1, 2, 1}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const AcDbObjectId reference = Insert(xref, {5, 5, 0}, c.scale);
        std::unique_ptr<CDivData> engine = CollectAll();
        ASSERT_EQ(c.curves, engine->m_MainMap.size());
        if (c.curves == 1)
        {
            auto it = engine->m_MainMap.left.begin();
            EXPECT_EQ(insideId, it->first);
            AcDbLine* line = AcDbLine::cast(it->second);
            ASSERT_NE(nullptr, line);
            EXPECT_TRUE(line->startPoint().isEqualTo(AcGePoint3d(5, 5, 0)));
            EXPECT_TRUE(line->endPoint().isEqualTo(AcGePoint3d(7, 5, 0)));
            EXPECT_EQ(1, engine->m_SourceCount);
        }
        engine.reset();
        // The referenced drawing's line was copied, never moved.
        AcDbLine* original = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(original, insideId, AcDb::kForWrite));
        EXPECT_TRUE(original->endPoint().isEqualTo(AcGePoint3d(1, 0, 0)));
        original->close();
        AcDbEntity* remove = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(remove, reference, AcDb::kForWrite));
        remove->erase();
        remove->close();
    }
}

TEST_F(CurveCollectionTest, InvisibleLinesAreDroppedButInvisibleCompositesAreExploded)
{
    AcDbPolyline* polyline = NewPolyline({{0, 0}, {1, 0}, {1, 1}});
    polyline->setVisibility(AcDb::kInvisible);
    // What explode gives decides: pieces are kept by their own visibility.
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(Acad::eOk, polyline->explode(pieces));
    size_t visiblePieces = 0;
    for (int i = 0; i < pieces.length(); ++i)
    {
        AcDbEntity* piece = static_cast<AcDbEntity*>(pieces[i]);
        visiblePieces += piece->visibility() == AcDb::kVisible;
        delete piece;
    }
    const AcDbObjectId polylineId = Append(polyline);
    AcDbLine* line = NewLine(0, 0, 5, 5);
    line->setVisibility(AcDb::kInvisible);
    const AcDbObjectId lineId = Append(line);

    CDivData engine;
    EntityList kept;
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(entity, polylineId, AcDb::kForRead));
    engine.DecomposeEntity(entity, kept);
    entity->close();
    EXPECT_EQ(visiblePieces, kept.size());
    for (AcDbEntity* piece : kept)
        delete piece;
    kept.clear();
    ASSERT_EQ(Acad::eOk, acdbOpenObject(entity, lineId, AcDb::kForRead));
    engine.DecomposeEntity(entity, kept);
    entity->close();
    EXPECT_TRUE(kept.empty());

    // A composite explodes also when itself invisible: a block whose reference
    // is hidden still gives its visible content.
    const AcDbObjectId block = MakeBlock(L"Tri", {NewLine(0, 0, 1, 0), NewLine(1, 0, 1, 1)});
    AcDbBlockReference* reference = new AcDbBlockReference(AcGePoint3d(0, 0, 0), block);
    reference->setVisibility(AcDb::kInvisible);
    engine.DecomposeEntity(reference, kept);
    EXPECT_EQ(2u, kept.size());
    for (AcDbEntity* piece : kept)
        delete piece;
}

TEST_F(CurveCollectionTest, ObjectsOfTheListedClassesAreExplodedWhateverTheCaseOfTheirName)
{
    struct Case
    {
        const wchar_t* className;
        size_t curves;
    };
    const Case cases[] = {
        {L"AeccDbLotLine", 2},    {L"AECCDBFEATURELINE", 2}, {L"aeccdbalignment", 2},
        {L"AeccDbSurfaceTIN", 2}, {L"AcmPartList", 2},       {L"amgstdpart", 2},
        {L"AeccDbParcel", 0},     {L"AcmPartListX", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.className, c.className + wcslen(c.className)));
        AcDbVoidPtrArray shown;
        shown.append(NewLine(0, 0, 1, 0));
        shown.append(NewLine(1, 0, 1, 1));
        const AcDbObjectId id = Append(AcDbForeignEntity::create(c.className, shown));
        std::unique_ptr<CDivData> engine = CollectAll();
        EXPECT_EQ(c.curves, engine->m_MainMap.size());
        for (auto it = engine->m_MainMap.left.begin(); it != engine->m_MainMap.left.end(); ++it)
            EXPECT_EQ(id, it->first);
        engine.reset();
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(entity, id, AcDb::kForWrite));
        entity->erase();
        entity->close();
    }

    // Objects whose application is missing altogether.
    AcDbZombieEntity* zombie = new AcDbZombieEntity;
    zombie->appendCurve(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    Append(zombie);
    std::unique_ptr<CDivData> engine = CollectAll();
    EXPECT_EQ(std::vector<std::wstring>{L"AcDbCircle"}, ClassesOf(engine->m_MainMap));
}

TEST_F(CurveCollectionTest, CollectingRealDrawingsLeavesThemAsTheyWere)
{
    const char* files[] = {"forms.dxf", "insert_bricscad_level_1.dxf",
                           "6_closed_loop_with_arcs.dxf", "acad_table_simple.dxf", "hatches_1.dxf"};
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        std::unique_ptr<dxf::Drawing> drawing;
        ASSERT_NO_THROW(drawing = dxf::Drawing::Open(std::string(TOLVANE_CORPUS_DIR) + "/" + file));
        ASSERT_TRUE(drawing);
        acdbHostApplicationServices()->setWorkingDatabase(drawing->Database());
        // Prompts select in the current space; an opened drawing works in model space.
        if (drawing->Database()->currentSpaceId().isNull())
            drawing->Database()->setCurrentSpaceId(ModelSpaceId(drawing->Database()));
        const std::string savedBefore = drawing->SaveText();
        const std::string before = DescribeDrawing(drawing->Database());
        {
            std::unique_ptr<CDivData> engine = CollectAll();
            EXPECT_EQ(kDivSelected, engine->m_State);
            EXPECT_GT(engine->m_SourceCount, 0);
            for (auto it = engine->m_MainMap.left.begin(); it != engine->m_MainMap.left.end(); ++it)
                EXPECT_TRUE(it->second->objectId().isNull());
        }
        EXPECT_TRUE(savedBefore == drawing->SaveText()) << "the saved drawing changed";
        EXPECT_EQ(before, DescribeDrawing(drawing->Database()));
        acdbHostApplicationServices()->setWorkingDatabase(m_Db);
    }
}

namespace
{
// How many curves the engine counts for everything in the working drawing.
unsigned long long CountAll(const CDivData& engine)
{
    Answer({L"ALL", L""});
    const ACHAR* prompts[2] = {L"", L""};
    ads_name set;
    if (acedSSGet(L":$", prompts, nullptr, nullptr, set) != RTNORM)
        return 0;
    const unsigned long long count = engine.CountSelectionCurves(set);
    acedSSFree(set);
    return count;
}

// A closed polyline square of side 1 (four curves once exploded).
AcDbPolyline* UnitSquare()
{
    return NewPolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
}

// `count` references to the block in a row, each `step` to the right of the last.
std::vector<AcDbEntity*> Row(AcDbObjectId block, int count, double step)
{
    std::vector<AcDbEntity*> references;
    references.reserve(count);
    for (int i = 0; i < count; ++i)
        references.push_back(new AcDbBlockReference(AcGePoint3d(i * step, 0, 0), block));
    return references;
}

// A block holding a square, arrayed `count` times in each of `levels` blocks
// nested in one another; the outermost array is placed in model space.
void NestedArrays(int levels, int count)
{
    AcDbObjectId block = MakeBlock(L"Square", {UnitSquare()});
    double step = 2.0;
    for (int level = 1; level < levels; ++level)
    {
        block = MakeBlock(L"Array" + std::to_wstring(level), Row(block, count, step));
        step *= 2.0 * count;
    }
    for (AcDbEntity* reference : Row(block, count, step))
        Append(reference);
}
} // namespace

TEST_F(CurveCollectionTest, TheCountOfASelectionIsWhatCollectingItMakes)
{
    struct Case
    {
        const char* what;
        std::function<void()> draw;
        size_t curves;
    };
    const Case cases[] = {
        {"lines, a polyline and a circle",
         []
         {
             Append(NewLine(0, 0, 1, 0));
             Append(NewPolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
             Append(new AcDbCircle(AcGePoint3d(3, 0, 0), AcGeVector3d::kZAxis, 1.0));
         },
         5},
        {"squares arrayed in arrays of arrays", [] { NestedArrays(3, 3); }, 4 * 27},
        {"one block referenced from two blocks and directly",
         []
         {
             const AcDbObjectId tri = ThreeLineBlock(L"Tri");
             const AcDbObjectId pair = MakeBlock(L"Pair", Row(tri, 2, 3.0));
             const AcDbObjectId mixed =
                 MakeBlock(L"Mixed", {new AcDbBlockReference(AcGePoint3d(0, 5, 0), pair),
                                      new AcDbBlockReference(AcGePoint3d(9, 5, 0), tri),
                                      UnitSquare(), new AcDbPoint(AcGePoint3d(1, 1, 0))});
             Insert(mixed, {0, 0, 0}, {1, 1, 1});
             Insert(pair, {0, 20, 0}, {2, 1, 1}); // non-uniform: its pieces are mapped
             Insert(tri, {0, 30, 0}, {1, 1, 1});
         },
         (6 + 3 + 4) + 6 + 3},
        {"an object of a listed class that shows a polyline",
         []
         {
             AcDbVoidPtrArray shown;
             shown.append(UnitSquare());
             shown.append(NewLine(0, 0, 1, 0));
             Append(AcDbForeignEntity::create(L"AeccDbLotLine", shown));
         },
         5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<AcDbDatabase> db(new AcDbDatabase(true));
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        c.draw();
        {
            std::unique_ptr<CDivData> engine(new CDivData);
            EXPECT_EQ(c.curves, CountAll(*engine));
            std::unique_ptr<CDivData> collected = CollectAll();
            EXPECT_EQ(c.curves, collected->m_MainMap.size());
            EXPECT_TRUE(TakeWarnings().empty());
        }
        acdbHostApplicationServices()->setWorkingDatabase(m_Db);
    }
}

TEST_F(CurveCollectionTest, ABlockThatContainsItselfIsCountedToTheDepthTheExplodeStopsAt)
{
    // A damaged drawing: the block holds a line and two references to itself.
    const AcDbObjectId block = MakeBlock(L"Loop", {NewLine(0, 0, 1, 0)});
    for (int i = 0; i < 2; ++i)
        Append(new AcDbBlockReference(AcGePoint3d(i, 1, 0), block), block);
    Insert(block, {0, 0, 0}, {1, 1, 1});
    std::unique_ptr<CDivData> engine(new CDivData);
    // Doubling at each of 64 levels: far beyond anything that could be made.
    EXPECT_GT(CountAll(*engine), kMaxSelectionCurves);
    std::unique_ptr<CDivData> collected = CollectAll();
    EXPECT_TRUE(collected->m_MainMap.empty());
    EXPECT_EQ(1u, TakeWarnings().size());
}

TEST_F(CurveCollectionTest, ArraysThatWouldExplodeBeyondTheLimitAreRefusedWithOneMessage)
{
    struct Case
    {
        const char* what;
        int levels;
        int count;
        bool refused;
    };
    const Case cases[] = {
        {"a thousand cubed squares", 3, 1000, true},
        {"a thousand squared squares", 2, 1000, true},
        {"ten squared squares", 2, 10, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<AcDbDatabase> db(new AcDbDatabase(true));
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        NestedArrays(c.levels, c.count);
        const std::vector<AcDbObjectId> before = EntitiesOf(ModelSpaceId());
        {
            std::unique_ptr<CDivData> engine = CollectAll();
            const std::vector<std::wstring> warnings = TakeWarnings();
            if (c.refused)
            {
                ASSERT_EQ(1u, warnings.size());
                const std::wstring limit =
                    L"more than " + std::to_wstring(kMaxSelectionCurves) + L" curves";
                EXPECT_NE(std::wstring::npos, warnings[0].find(limit))
                    << std::string(warnings[0].begin(), warnings[0].end());
                EXPECT_TRUE(engine->m_MainMap.empty());
                EXPECT_EQ(kDivEmpty, engine->m_State);
                EXPECT_EQ(0, engine->m_SourceCount);
            }
            else
            {
                EXPECT_TRUE(warnings.empty());
                EXPECT_EQ(4u * c.count * c.count, engine->m_MainMap.size());
                EXPECT_EQ(kDivSelected, engine->m_State);
            }
        }
        EXPECT_EQ(before, EntitiesOf(ModelSpaceId()));
        acdbHostApplicationServices()->setWorkingDatabase(m_Db);
    }
}
