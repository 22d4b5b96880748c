// Saving: round trips that ezdxf checks (audit clean, every input record kept),
// objects added through the database saved and read back, erasures, old and
// new drawings.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>
#include <thread>
#include <fstream>
#include <chrono>
#include <set>
#include <sstream>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>

#include "dxf/dxf_text.h"
#include "dxf/dxf_writer.h"
#include "dxf_test_util.h"

using namespace dxftest;

namespace
{

const double kPi = 3.14159265358979323846;

std::unique_ptr<dxf::Drawing> OpenOrFail(const std::string& path)
{
    try
    {
        return dxf::Drawing::Open(path);
    }
    catch (const dxf::Error& e)
    {
        ADD_FAILURE() << e.message;
        return nullptr;
    }
}

TEST(DxfSave, RoundTripKeepsEveryRecordAndPassesTheAudit)
{
    const std::string files[] = {
        Sample("floor_plan.dxf"),
        Sample("plate.dxf"),
        Sample("site.dxf"),
        Sample("site_parking.dxf"),
        Sample("tilted.dxf"),
        Data("kinds_2018.dxf"),
        Data("kinds_r12.dxf"),
        Corpus("1_polylines.dxf"),
        Corpus("2_polylines.dxf"),
        Corpus("forms.dxf"),
        Corpus("hatches_1.dxf"),
        Corpus("hatch_issues.dxf"),
        Corpus("groups.dxf"),
        Corpus("acad_table_simple.dxf"),
        Corpus("insert_bricscad_level_1.dxf"),
        Corpus("POLI-ALL210_12.DXF"),
        Corpus("small_r13.dxf"),
        Corpus("duplicate_handles.dxf"),
        Corpus("cc_dxflib.dxf"),
        Corpus("6_closed_loop_with_arcs.dxf"),
    };
    int n = 0;
    for (const std::string& in : files)
    {
        SCOPED_TRACE(in);
        auto d = OpenOrFail(in);
        if (!d)
            continue;
        std::string out = Temp("roundtrip_" + std::to_string(n++) + ".dxf");
        ASSERT_NO_THROW(d->Save(out));
        std::string report;
        EXPECT_EQ(RunChecker(out, in, "", report), 0) << report;
    }
}

TEST(DxfSave, UnchangedDrawingIsWrittenByteForByteUpToTheHandleSeed)
{
    auto d = OpenOrFail(Sample("plate.dxf"));
    ASSERT_TRUE(d);
    std::string in = ReadFile(Sample("plate.dxf"));
    std::string out = d->SaveText();
    EXPECT_EQ(out, in);
}

// An open drawing keeps the text it was read from, whatever becomes of its
// file: saved over (the file replaced by a new one), saved over again, or
// gone, the drawing is written as it was read.
TEST(DxfSave, TheTextReadIsKeptWhenItsFileIsReplacedOrGone)
{
    const std::string in = ReadFile(Sample("plate.dxf"));
    const std::string path = Temp("kept_text.dxf");
    WriteFile(path, in);
    auto d = OpenOrFail(path);
    ASSERT_TRUE(d);
    // Another drawing saved in its place, then this one twice over itself.
    auto other = dxf::Drawing::New();
    other->Save(path);
    ASSERT_NE(ReadFile(path), in);
    EXPECT_EQ(d->SaveText(), in);
    d->Save(path);
    EXPECT_EQ(ReadFile(path), in);
    d->Save(path);
    EXPECT_EQ(ReadFile(path), in);
    std::remove(path.c_str());
    EXPECT_EQ(d->SaveText(), in);
}

// The text of an open drawing is read from its file again when it is saved:
// when another program has written into that file since (cut it short, or
// changed bytes in place), the save stops with a message naming the file
// instead of writing a mix of two files or dying on pages that are gone, and
// writes nothing.
TEST(DxfSave, AFileWrittenIntoWhileItsDrawingIsOpenIsNotSavedFrom)
{
    const std::string in = ReadFile(Sample("plate.dxf"));
    const std::string out = Temp("written_into_out.dxf");
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> writes = {
        {"cut short", [](const std::string& path) { ASSERT_EQ(0, ::truncate(path.c_str(), 100)); }},
        {"bytes changed in place, size kept",
         [&in](const std::string& path)
         {
             // File times may move in steps of some milliseconds.
             std::this_thread::sleep_for(std::chrono::milliseconds(50));
             std::FILE* f = std::fopen(path.c_str(), "r+b");
             ASSERT_NE(nullptr, f);
             const std::string other(in.size() / 2, 'x');
             ASSERT_EQ(other.size(), std::fwrite(other.data(), 1, other.size(), f));
             std::fclose(f);
         }},
    };
    for (const auto& write : writes)
    {
        SCOPED_TRACE(write.first);
        const std::string path = Temp("written_into.dxf");
        WriteFile(path, in);
        auto d = OpenOrFail(path);
        ASSERT_TRUE(d);
        write.second(path);
        std::remove(out.c_str());
        try
        {
            d->Save(out);
            ADD_FAILURE() << "saved from a file written into";
        }
        catch (const dxf::Error& e)
        {
            EXPECT_NE(std::string::npos, e.message.find(path)) << e.message;
            EXPECT_NE(std::string::npos, e.message.find("changed by another program")) << e.message;
        }
        EXPECT_FALSE(std::ifstream(out).good()) << "nothing is written";
        EXPECT_THROW(d->SaveText(), dxf::Error);
        std::remove(path.c_str());
    }
}

// A closed polyline with a bulge and constant width, a solid hatch with a hole,
// a new layer and an anonymous group of both, made the way the plug-in makes them.
struct Added
{
    AcDbObjectId layer, polyline, hatch, group;
};

Added AddObjects(AcDbDatabase* db)
{
    Added a;
    AcDbLayerTable* lt = nullptr;
    EXPECT_EQ(db->getLayerTable(lt, AcDb::kForWrite), Acad::eOk);
    auto* layer = new AcDbLayerTableRecord();
    layer->setName(L"BOUNDARY");
    AcCmColor green;
    green.setColorIndex(3);
    layer->setColor(green);
    EXPECT_EQ(lt->add(a.layer, layer), Acad::eOk);
    layer->close();
    lt->close();

    auto* pl = new AcDbPolyline(4);
    const double xy[4][3] = {{0, 0, 0}, {4, 0, 0.5}, {4, 3, 0}, {0, 3, 0}};
    for (int i = 0; i < 4; ++i)
        pl->addVertexAt(i, AcGePoint2d(xy[i][0], xy[i][1]), xy[i][2], -1, -1);
    pl->setClosed(true);
    pl->setConstantWidth(0.25);
    AcCmColor rgb;
    rgb.setRGB(10, 20, 200);
    pl->setColor(rgb);

    auto* h = new AcDbHatch();
    h->setNormal(AcGeVector3d::kZAxis);
    h->setElevation(0);
    h->setAssociative(false);
    h->setPattern(AcDbHatch::kPreDefined, L"SOLID");
    h->setHatchStyle(AcDbHatch::kNormal);
    AcGePoint2dArray outer, inner;
    AcGeDoubleArray ob, ib;
    for (auto p : {AcGePoint2d(10, 0), AcGePoint2d(20, 0), AcGePoint2d(20, 10), AcGePoint2d(10, 10),
                   AcGePoint2d(10, 0)})
    {
        outer.append(p);
        ob.append(0);
    }
    for (auto p : {AcGePoint2d(13, 3), AcGePoint2d(17, 3), AcGePoint2d(17, 7), AcGePoint2d(13, 7),
                   AcGePoint2d(13, 3)})
    {
        inner.append(p);
        ib.append(0);
    }
    ib[1] = 0.25;
    h->appendLoop(AcDbHatch::kExternal, outer, ob);
    h->appendLoop(AcDbHatch::kDefault, inner, ib);
    h->evaluateHatch(false);
    h->setColorIndex(5);

    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
    bt->close();
    pl->setLayer(a.layer);
    h->setLayer(a.layer);
    EXPECT_EQ(ms->appendAcDbEntity(a.polyline, pl), Acad::eOk);
    EXPECT_EQ(ms->appendAcDbEntity(a.hatch, h), Acad::eOk);
    pl->close();
    h->close();
    ms->close();

    AcDbDictionary* groups = nullptr;
    EXPECT_EQ(db->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
    auto* g = new AcDbGroup();
    EXPECT_EQ(groups->setAt(L"TmpGroupName", g, a.group), Acad::eOk);
    groups->close();
    g->setAnonymous();
    g->append(a.polyline);
    g->append(a.hatch);
    g->close();
    return a;
}

const char* kExpectAdded = R"({
  "layers": [{"name": "BOUNDARY", "color": 3, "off": false, "frozen": false}],
  "lwpolylines": [{"vertices": [[0, 0, 0], [4, 0, 0.5], [4, 3, 0], [0, 3, 0]], "closed": true,
                   "width": 0.25, "layer": "BOUNDARY", "true_color": 660680}],
  "hatches": [{"loops": [[[10, 0, 0], [20, 0, 0], [20, 10, 0], [10, 10, 0]],
                         [[13, 3, 0], [17, 3, 0.25], [17, 7, 0], [13, 7, 0]]],
               "layer": "BOUNDARY", "color": 5, "pattern": "SOLID"}],
  "groups": [{"members": ["HATCH", "LWPOLYLINE"], "unnamed": true}]
})";

void CheckReopened(const std::string& path)
{
    auto d = OpenOrFail(path);
    ASSERT_TRUE(d);
    AcDbDatabase* db = d->Database();
    int found = ForEach<AcDbPolyline>(db, ACDB_MODEL_SPACE,
                                      [](AcDbPolyline* pl)
                                      {
                                          if (pl->numVerts() != 4)
                                              return;
                                          double b = 0, w = 0;
                                          pl->getBulgeAt(1, b);
                                          if (b != 0.5)
                                              return;
                                          EXPECT_EQ(pl->getConstantWidth(w), Acad::eOk);
                                          EXPECT_EQ(w, 0.25);
                                          EXPECT_TRUE(pl->isClosed());
                                          EXPECT_EQ(LayerOf(pl), "BOUNDARY");
                                          EXPECT_EQ(pl->color().blue(), 200);
                                      });
    EXPECT_GE(found, 1);
    int hatches = 0;
    ForEach<AcDbHatch>(db, ACDB_MODEL_SPACE,
                       [&](AcDbHatch* h)
                       {
                           if (LayerOf(h) != "BOUNDARY")
                               return;
                           ++hatches;
                           ASSERT_EQ(h->numLoops(), 2);
                           Adesk::Int32 type = 0;
                           AcGePoint2dArray pts;
                           AcGeDoubleArray bulges;
                           h->getLoopAt(1, type, pts, bulges);
                           ASSERT_GE(pts.length(), 4);
                           EXPECT_EQ(pts[1].x, 17);
                           EXPECT_EQ(bulges[1], 0.25);
                           EXPECT_EQ(h->colorIndex(), 5);
                       });
    EXPECT_EQ(hatches, 1);
    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(db->getGroupDictionary(groups, AcDb::kForRead), Acad::eOk);
    int pairs = 0;
    for (const auto& [name, id] : groups->entries())
    {
        AcDbGroup* g = nullptr;
        if (acdbOpenObject(g, id, AcDb::kForRead) != Acad::eOk)
            continue;
        AcDbObjectIdArray ids;
        g->allEntityIds(ids);
        std::set<std::wstring> kinds;
        for (int i = 0; i < ids.length(); ++i)
        {
            AcDbEntity* e = nullptr;
            if (acdbOpenObject(e, ids[i], AcDb::kForRead) != Acad::eOk)
                continue;
            kinds.insert(e->isA()->name());
            e->close();
        }
        pairs += g->isAnonymous() && kinds == std::set<std::wstring>{L"AcDbPolyline", L"AcDbHatch"};
        g->close();
    }
    groups->close();
    EXPECT_EQ(pairs, 1);
}

TEST(DxfSave, AddedObjectsAreSavedAndReadBack)
{
    for (const std::string& in :
         {Sample("floor_plan.dxf"), Corpus("groups.dxf"), Data("kinds_2018.dxf")})
    {
        SCOPED_TRACE(in);
        auto d = OpenOrFail(in);
        ASSERT_TRUE(d);
        AcDbDictionary* dict = nullptr;
        ASSERT_EQ(d->Database()->getGroupDictionary(dict, AcDb::kForRead), Acad::eOk);
        unsigned groups = dict->numEntries();
        dict->close();
        AddObjects(d->Database());
        std::string out = Temp("added_" + std::to_string(std::hash<std::string>()(in)) + ".dxf");
        ASSERT_NO_THROW(d->Save(out));
        EXPECT_TRUE(d->Warnings().empty()) << d->Warnings().front();
        // The file's groups (an unnamed one among them in kinds_2018) and the new one,
        // each under its own key.
        std::string expect = kExpectAdded;
        expect.insert(expect.rfind('}'), ", \"group_count\": " + std::to_string(groups + 1));
        std::string report;
        EXPECT_EQ(RunChecker(out, in, expect, report), 0) << report;
        CheckReopened(out);
    }
}

TEST(DxfSave, NewDrawingFromTheTemplateIsValid)
{
    std::unique_ptr<dxf::Drawing> d = dxf::Drawing::New();
    AddObjects(d->Database());
    std::string out = Temp("new.dxf");
    ASSERT_NO_THROW(d->Save(out));
    std::string report;
    EXPECT_EQ(RunChecker(out, "", kExpectAdded, report), 0) << report;
    EXPECT_NE(ReadFile(out).find("AC1032"), std::string::npos);
    CheckReopened(out);
}

TEST(DxfSave, HostsOwnEmptyDrawingIsSavedOnTheTemplate)
{
    AcDbDatabase db; // the host's default drawing, made without a file
    AddObjects(&db);
    std::unique_ptr<dxf::Drawing> d = dxf::Drawing::Adopt(&db);
    std::string out = Temp("adopted.dxf");
    ASSERT_NO_THROW(d->Save(out));
    std::string report;
    EXPECT_EQ(RunChecker(out, "", kExpectAdded, report), 0) << report;
    CheckReopened(out);
}

TEST(DxfSave, NewCurvesOfEveryWrittenKind)
{
    std::unique_ptr<dxf::Drawing> d = dxf::Drawing::New();
    AcDbDatabase* db = d->Database();
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
    bt->close();
    AcGePoint3dArray fit;
    for (auto p :
         {AcGePoint3d(0, 0, 0), AcGePoint3d(2, 3, 0), AcGePoint3d(5, 1, 0), AcGePoint3d(8, 4, 0)})
        fit.append(p);
    const AcGeVector3d tilted = AcGeVector3d(0, -1, 1).normal();
    AcDbEntity* ents[] = {
        new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0)),
        new AcDbArc(AcGePoint3d(1, 2, 3), tilted, 2, 0.5, 2.5),
        new AcDbCircle(AcGePoint3d(4, 5, 6), tilted, 1.5),
        new AcDbEllipse(AcGePoint3d(10, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 1, 0), 0.5,
                        0.25, 3.0),
        new AcDbSpline(fit),
        new AcDbPoint(AcGePoint3d(7, 8, 9)),
    };
    std::vector<AcDbObjectId> made;
    for (AcDbEntity* e : ents)
    {
        AcDbObjectId id;
        ASSERT_EQ(ms->appendAcDbEntity(id, e), Acad::eOk);
        made.push_back(id);
        e->close();
    }
    ms->close();
    std::string out = Temp("new_curves.dxf");
    ASSERT_NO_THROW(d->Save(out));
    EXPECT_TRUE(d->Warnings().empty()) << d->Warnings().front();
    std::string report;
    EXPECT_EQ(
        RunChecker(
            out, "",
            R"({"counts": {"LINE": 1, "ARC": 1, "CIRCLE": 1, "ELLIPSE": 1, "SPLINE": 1, "POINT": 1}})",
            report),
        0)
        << report;
    // Read back, every curve has the same ends as the one saved (OCS arcs included).
    auto back = OpenOrFail(out);
    ASSERT_TRUE(back);
    std::vector<AcDbObjectId> ids = EntityIds(back->Database(), ACDB_MODEL_SPACE);
    ASSERT_EQ(ids.size(), 6u);
    for (size_t i = 0; i < 5; ++i)
    {
        AcDbCurve* c = nullptr;
        ASSERT_EQ(acdbOpenObject(c, ids[i], AcDb::kForRead), Acad::eOk);
        AcDbCurve* o = nullptr;
        ASSERT_EQ(acdbOpenObject(o, made[i], AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(c->isA(), o->isA());
        AcGePoint3d a, b;
        c->getStartPoint(a);
        o->getStartPoint(b);
        EXPECT_LT(a.distanceTo(b), 1e-9) << c->isA()->name();
        c->getEndPoint(a);
        o->getEndPoint(b);
        EXPECT_LT(a.distanceTo(b), 1e-9) << c->isA()->name();
        o->close();
        c->close();
    }
}

TEST(DxfSave, ErasedEntitiesLeaveTheFileAndNothingElse)
{
    std::string in = Data("kinds_2018.dxf");
    auto d = OpenOrFail(in);
    ASSERT_TRUE(d);
    AcDbObjectId erased;
    std::string handle;
    for (AcDbObjectId id : EntityIds(d->Database(), ACDB_MODEL_SPACE))
    {
        AcDbLine* l = nullptr;
        if (acdbOpenObject(l, id, AcDb::kForWrite) != Acad::eOk)
            continue;
        if (erased.isNull())
        {
            ASSERT_EQ(l->erase(), Acad::eOk);
            erased = id;
            handle = dxf::HandleText(id.handle().value());
        }
        l->close();
    }
    ASSERT_FALSE(erased.isNull());
    std::string out = Temp("erased.dxf");
    d->Save(out);
    std::string report;
    EXPECT_EQ(RunChecker(out, in, "", report), 1);
    EXPECT_EQ(report, "missing: LINE " + handle + "\n");
    auto back = OpenOrFail(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(ForEach<AcDbLine>(back->Database(), ACDB_MODEL_SPACE), 1);
}

// A closed polyline with a bulge, the first of the objects AddObjects makes, alone.
AcDbObjectId AddPolyline(AcDbDatabase* db)
{
    auto* pl = new AcDbPolyline(4);
    const double xy[4][3] = {{0, 0, 0}, {4, 0, 0.5}, {4, 3, 0}, {0, 3, 0}};
    for (int i = 0; i < 4; ++i)
        pl->addVertexAt(i, AcGePoint2d(xy[i][0], xy[i][1]), xy[i][2], -1, -1);
    pl->setClosed(true);
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
    bt->close();
    AcDbObjectId id;
    EXPECT_EQ(ms->appendAcDbEntity(id, pl), Acad::eOk);
    pl->close();
    ms->close();
    return id;
}

TEST(DxfSave, R12DrawingKeepsItsVersionForWhatItCanHold)
{
    std::string in = Data("kinds_r12.dxf");
    auto d = OpenOrFail(in);
    ASSERT_TRUE(d);
    AddPolyline(d->Database());
    std::string out = Temp("r12_polyline.dxf");
    ASSERT_NO_THROW(d->Save(out));
    EXPECT_TRUE(d->Warnings().empty()) << d->Warnings().front();
    EXPECT_EQ(ReadFile(out).find("AC1032"), std::string::npos);
    std::string report;
    EXPECT_EQ(RunChecker(out, in, "", report), 0) << report;
    auto back = OpenOrFail(out);
    ASSERT_TRUE(back);
    int added = 0;
    EXPECT_EQ(ForEach<AcDb2dPolyline>(back->Database(), ACDB_MODEL_SPACE,
                                      [&](AcDb2dPolyline* pl)
                                      {
                                          AcGePoint3d start, mid;
                                          pl->getStartPoint(start);
                                          if (start.x != 0 || start.y != 0)
                                              return;
                                          ++added;
                                          EXPECT_TRUE(pl->isClosed());
                                          // Second segment (4,0)-(4,3) with bulge 0.5: sagitta 1.5
                                          // * 0.5 off the chord.
                                          pl->getPointAtParam(1.5, mid);
                                          EXPECT_NEAR(std::fabs(mid.x - 4), 0.75, 1e-9);
                                      }),
              2);
    EXPECT_EQ(added, 1);
}

// Hatches and a group in an R12 drawing: saved as DXF 2018 with every object
// of the input converted (lines, arcs, circles, 2-D polylines with bulges and
// widths, blocks and their references, layers) and the new ones.
TEST(DxfSave, R12DrawingWithHatchesIsSavedAsDxf2018)
{
    for (const std::string& in : {Data("kinds_r12.dxf"), Corpus("POLI-ALL210_12.DXF"),
                                  Corpus("cc_dxflib.dxf"), Corpus("small_r13.dxf")})
    {
        SCOPED_TRACE(in);
        auto d = OpenOrFail(in);
        ASSERT_TRUE(d);
        AddObjects(d->Database());
        std::string out =
            Temp("r12_hatch_" + std::to_string(std::hash<std::string>()(in)) + ".dxf");
        ASSERT_NO_THROW(d->Save(out));
        ASSERT_EQ(d->Warnings().size(), 1u);
        EXPECT_NE(d->Warnings()[0].find("cannot hold 1 groups, 1 hatches; saved as DXF 2018"),
                  std::string::npos)
            << d->Warnings()[0];
        EXPECT_NE(ReadFile(out).find("AC1032"), std::string::npos);
        std::string report;
        EXPECT_EQ(RunChecker(out, "", kExpectAdded, report), 0) << report;
        std::string cmd = "/usr/bin/python3 " TOLVANE_SOURCE_DIR "/tests/dxf/check_dxf.py '" + out +
                          "' --converted '" + in + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        char buf[4096];
        report.clear();
        while (size_t n = fread(buf, 1, sizeof buf, p))
            report.append(buf, n);
        EXPECT_EQ(pclose(p), 0) << report;
        CheckReopened(out);
    }
}

TEST(DxfSave, VersionsAskedForAreWrittenOrRefusedWithoutAFile)
{
    struct Case
    {
        std::string input;
        bool addHatch;
        const char* version;
        const char* refusal; // empty: written
    } cases[] = {
        {Data("kinds_r12.dxf"), true, "AC1009", "DXF R12 cannot hold 1 groups, 1 hatches"},
        {Corpus("forms.dxf"), false, "AC1009", "DXF R12 cannot hold 2 ellipses"},
        {Corpus("insert_bricscad_level_1.dxf"), false, "AC1009", ""},
        {Data("kinds_r12.dxf"), false, "AC1015", ""},
        {Data("kinds_r12.dxf"), true, "AC1024", ""},
        {Data("kinds_2018.dxf"), true, "AC1018", ""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input + " as " + c.version);
        auto d = OpenOrFail(c.input);
        ASSERT_TRUE(d);
        if (c.addHatch)
            AddObjects(d->Database());
        std::string out = Temp("version_" + std::to_string(n++) + ".dxf");
        if (*c.refusal)
        {
            try
            {
                d->Save(out, c.version);
                ADD_FAILURE() << "saved";
            }
            catch (const dxf::Error& e)
            {
                EXPECT_NE(e.message.find(c.refusal), std::string::npos) << e.message;
                EXPECT_NE(e.message.find("nothing was written"), std::string::npos) << e.message;
            }
            EXPECT_FALSE(Exists(out));
            continue;
        }
        ASSERT_NO_THROW(d->Save(out, c.version));
        EXPECT_NE(ReadFile(out).find(c.version), std::string::npos);
        const bool sameFamily = (std::string(c.version) < "AC1015") == d->Doc().IsR12();
        std::string cmd = "/usr/bin/python3 " TOLVANE_SOURCE_DIR "/tests/dxf/check_dxf.py '" + out +
                          (sameFamily ? "' --input '" : "' --converted '") + c.input + "' 2>&1";
        if (c.addHatch)
        {
            WriteFile(out + ".json", kExpectAdded);
            cmd += " --expect '" + out + ".json'";
        }
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        char buf[4096];
        std::string report;
        while (size_t k = fread(buf, 1, sizeof buf, p))
            report.append(buf, k);
        EXPECT_EQ(pclose(p), 0) << report;
    }
}

// Runs the checker with --input (same family) or --converted (rewritten) and
// an expectation; returns its exit status and report.
int CheckSaved(const std::string& out, const std::string& in, bool converted,
               const std::string& expect, std::string& report)
{
    std::string cmd =
        "/usr/bin/python3 " TOLVANE_SOURCE_DIR "/tests/dxf/check_dxf.py '" + out + "'";
    if (!in.empty())
        cmd += (converted ? " --converted '" : " --input '") + in + "'";
    if (!expect.empty())
    {
        WriteFile(out + ".expect.json", expect);
        cmd += " --expect '" + out + ".expect.json'";
    }
    cmd += " 2>&1";
    report.clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        report.append(buf, n);
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A block placed in another block placed in model space: where a point of the
// inner block ends up, by hand (scale about the base point, rotate, move).
struct Placement
{
    double bx, by; // the block's base point
    double px, py; // the reference's position
    double sx, sy; // its scale
    double degrees;
    AcGePoint2d Apply(const AcGePoint2d& p) const
    {
        const double a = degrees * kPi / 180, x = (p.x - bx) * sx, y = (p.y - by) * sy;
        return AcGePoint2d(px + x * std::cos(a) - y * std::sin(a),
                           py + x * std::sin(a) + y * std::cos(a));
    }
};

AcDbObjectId NewBlock(AcDbDatabase* db, const wchar_t* name, const AcGePoint3d& base)
{
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbBlockTableRecord();
    rec->setName(name);
    rec->setOrigin(base);
    AcDbObjectId id;
    EXPECT_EQ(bt->add(id, rec), Acad::eOk);
    rec->close();
    bt->close();
    return id;
}

void Append(AcDbObjectId block, AcDbEntity* e, AcDbObjectId layer = AcDbObjectId())
{
    AcDbBlockTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, block, AcDb::kForWrite), Acad::eOk);
    if (!layer.isNull())
        e->setLayer(layer);
    AcDbObjectId id;
    EXPECT_EQ(rec->appendAcDbEntity(id, e), Acad::eOk);
    e->close();
    rec->close();
}

AcDbBlockReference* Reference(AcDbObjectId block, const Placement& p)
{
    auto* ref = new AcDbBlockReference(AcGePoint3d(p.px, p.py, 0), block);
    EXPECT_EQ(ref->setScaleFactors(AcGeScale3d(p.sx, p.sy, 1)), Acad::eOk);
    EXPECT_EQ(ref->setRotation(p.degrees * kPi / 180), Acad::eOk);
    return ref;
}

// New blocks, one nested in the other, placed scaled, rotated and mirrored,
// saved in each family and across families: ezdxf finds the blocks with their
// entities and puts the block's line where the references say, and the input
// is all there.
TEST(DxfSave, NewNestedBlocksAndTheirReferencesInEveryVersion)
{
    const std::string headerless = Temp("blocks_headerless.dxf");
    WriteFile(headerless, "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nWALLS\n 10\n0.0\n 20\n0.0\n"
                          " 30\n0.0\n 11\n10.0\n 21\n0.0\n 31\n0.0\n  0\nENDSEC\n  0\nEOF\n");
    struct Case
    {
        std::string input; // empty: a new drawing
        const char* version;
        bool converted;
    } cases[] = {
        {"", "", false},
        {Data("kinds_2018.dxf"), "", false},
        {Data("kinds_2018.dxf"), "AC1015", false},
        {Data("kinds_r12.dxf"), "", false},
        {Data("kinds_r12.dxf"), "AC1032", true},
        {Corpus("insert_bricscad_level_1.dxf"), "AC1009", true},
        {headerless, "", false},
    };
    const Placement inner[] = {{1, 0, 0, 0, 1, 1, 0}, {1, 0, 5, 0, -1, 1, 90}};
    const Placement outer[] = {{0, 0, 100, 50, 2, 2, 30}, {0, 0, 0, -50, 1, -1, 0}};
    const Placement direct = {1, 0, -20, 0, 3, 0.5, 0};
    const AcGePoint2d a(1, 0), b(2, 0); // the tile's line
    std::string lines;
    auto line = [&](const AcGePoint2d& p, const AcGePoint2d& q)
    {
        lines += std::string(lines.empty() ? "" : ", ") + "[" + dxf::FormatReal(p.x) + ", " +
                 dxf::FormatReal(p.y) + ", " + dxf::FormatReal(q.x) + ", " + dxf::FormatReal(q.y) +
                 "]";
    };
    for (const Placement& o : outer)
        for (const Placement& i : inner)
            line(o.Apply(i.Apply(a)), o.Apply(i.Apply(b)));
    line(direct.Apply(a), direct.Apply(b));
    const std::string expect = R"({"blocks": {"TILE": ["LINE", "ARC", "CIRCLE"],
                                              "PAIR": ["INSERT", "INSERT"]},
                                   "world_lines_layer": "TILE_EDGE", "world_lines": [)" +
                               lines + "]}";
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input + " as " + c.version);
        std::unique_ptr<dxf::Drawing> d =
            c.input.empty() ? dxf::Drawing::New() : OpenOrFail(c.input);
        ASSERT_TRUE(d);
        AcDbDatabase* db = d->Database();
        AcDbLayerTable* lt = nullptr;
        ASSERT_EQ(db->getLayerTable(lt, AcDb::kForWrite), Acad::eOk);
        auto* layer = new AcDbLayerTableRecord();
        layer->setName(L"TILE_EDGE");
        AcDbObjectId edge;
        EXPECT_EQ(lt->add(edge, layer), Acad::eOk);
        layer->close();
        lt->close();

        AcDbObjectId tile = NewBlock(db, L"TILE", AcGePoint3d(1, 0, 0));
        Append(tile, new AcDbLine(AcGePoint3d(a.x, a.y, 0), AcGePoint3d(b.x, b.y, 0)), edge);
        Append(tile, new AcDbArc(AcGePoint3d(1.5, 0, 0), 0.5, 0, kPi));
        Append(tile, new AcDbCircle(AcGePoint3d(1.5, 0.5, 0), AcGeVector3d::kZAxis, 0.25));
        AcDbObjectId pair = NewBlock(db, L"PAIR", AcGePoint3d(0, 0, 0));
        for (const Placement& i : inner)
            Append(pair, Reference(tile, i));
        AcDbBlockTable* bt = nullptr;
        ASSERT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
        AcDbObjectId model;
        ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, model), Acad::eOk);
        bt->close();
        for (const Placement& o : outer)
            Append(model, Reference(pair, o));
        Append(model, Reference(tile, direct));

        std::string out = Temp("blocks_" + std::to_string(n++) + ".dxf");
        ASSERT_NO_THROW(d->Save(out, c.version));
        EXPECT_TRUE(d->Warnings().empty()) << d->Warnings().front();
        std::string report;
        EXPECT_EQ(CheckSaved(out, c.input, c.converted, expect, report), 0) << report;
        auto back = OpenOrFail(out);
        ASSERT_TRUE(back);
        EXPECT_EQ(ForEach<AcDbBlockReference>(back->Database(), L"PAIR"), 2);
        EXPECT_EQ(ForEach<AcDbLine>(back->Database(), L"TILE"), 1);
    }
}

// A new region (no writer) or a new dictionary of the session's: the save
// fails naming it and writes nothing, instead of dropping it.
// Objects of the file that the session changed are written from the
// database; everything else keeps its bytes.
TEST(DxfSave, ChangedObjectsAreWrittenFromTheDatabase)
{
    std::string in = Data("kinds_2018.dxf");
    auto d = OpenOrFail(in);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->SaveText(), ReadFile(in));
    std::string lineHandle, layerHandle;
    for (AcDbObjectId id : EntityIds(d->Database(), ACDB_MODEL_SPACE))
    {
        AcDbLine* l = nullptr;
        if (!lineHandle.empty() || acdbOpenObject(l, id, AcDb::kForWrite) != Acad::eOk)
            continue;
        ASSERT_EQ(l->setEndPoint(AcGePoint3d(123, 456, 0)), Acad::eOk);
        lineHandle = dxf::HandleText(id.handle().value());
        AcDbLayerTableRecord* layer = nullptr;
        ASSERT_EQ(acdbOpenObject(layer, l->layerId(), AcDb::kForWrite), Acad::eOk);
        layer->setIsOff(true);
        layerHandle = dxf::HandleText(l->layerId().handle().value());
        layer->close();
        l->close();
    }
    ASSERT_FALSE(lineHandle.empty());
    std::string out = Temp("changed.dxf");
    ASSERT_NO_THROW(d->Save(out));
    std::string report;
    EXPECT_EQ(RunChecker(out, in, "", report), 1);
    std::multiset<std::string> lines;
    std::istringstream ss(report);
    for (std::string line; std::getline(ss, line);)
        lines.insert(line);
    std::string layerType = "changed: LAYER " + layerHandle;
    EXPECT_EQ(lines, (std::multiset<std::string>{"changed: LINE " + lineHandle, layerType}))
        << report;
    auto back = OpenOrFail(out);
    ASSERT_TRUE(back);
    // The moved line is there once, on its layer, which is now off.
    int moved = 0;
    ForEach<AcDbLine>(back->Database(), ACDB_MODEL_SPACE,
                      [&](AcDbLine* l)
                      {
                          if (l->endPoint() != AcGePoint3d(123, 456, 0))
                              return;
                          ++moved;
                          AcDbLayerTableRecord* layer = nullptr;
                          ASSERT_EQ(acdbOpenObject(layer, l->layerId(), AcDb::kForRead), Acad::eOk);
                          EXPECT_TRUE(layer->isOff());
                          layer->close();
                      });
    EXPECT_EQ(moved, 1);
}

// Objects of every kind the session may change, in a drawing of each family:
// the line's end, a 2-D polyline, a block reference and a hatch moved, a file
// group given another member, a layer turned off, locked and recoloured. Only
// their records differ from the input, and the file reads back with the changes.
TEST(DxfSave, ChangesToObjectsOfEveryKindAreSavedAndNothingElseMoves)
{
    for (const std::string& in : {Data("kinds_2018.dxf"), Data("kinds_r12.dxf")})
    {
        SCOPED_TRACE(in);
        auto d = OpenOrFail(in);
        ASSERT_TRUE(d);
        AcDbDatabase* db = d->Database();
        const bool r12 = d->Doc().IsR12();
        const AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(7, 0, 0));
        std::multiset<std::string> changed;
        std::string handleOf2d, handleOfRef, handleOfHatch, handleOfCircle;
        AcGePoint3d start2d;
        double hatchArea = 0;
        AcDbObjectId layerId, lineId, circleId;
        auto note = [&](const char* type, AcDbObjectId id)
        {
            std::string h = dxf::HandleText(id.handle().value());
            changed.insert(std::string("changed: ") + type + " " + h);
            return h;
        };
        for (AcDbObjectId id : EntityIds(db, ACDB_MODEL_SPACE))
        {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
            if (auto* l = AcDbLine::cast(e); l && lineId.isNull())
            {
                ASSERT_EQ(l->setEndPoint(AcGePoint3d(123, 456, 0)), Acad::eOk);
                lineId = id;
                layerId = l->layerId();
                note("LINE", id);
            }
            else if (auto* pl = AcDb2dPolyline::cast(e); pl && handleOf2d.empty())
            {
                pl->getStartPoint(start2d);
                ASSERT_EQ(pl->transformBy(move), Acad::eOk);
                handleOf2d = dxf::HandleText(id.handle().value());
            }
            else if (auto* ref = AcDbBlockReference::cast(e); ref && handleOfRef.empty())
            {
                ASSERT_EQ(ref->setPosition(AcGePoint3d(-40, -30, 0)), Acad::eOk);
                ASSERT_EQ(ref->setScaleFactors(AcGeScale3d(2, -3, 1)), Acad::eOk);
                handleOfRef = note("INSERT", id);
            }
            else if (auto* h = AcDbHatch::cast(e); h && handleOfHatch.empty())
            {
                ASSERT_EQ(h->getArea(hatchArea), Acad::eOk);
                ASSERT_EQ(h->transformBy(move), Acad::eOk);
                handleOfHatch = note("HATCH", id);
            }
            else if (AcDbCircle::cast(e) && circleId.isNull())
            {
                circleId = id;
            }
            e->close();
        }
        ASSERT_FALSE(lineId.isNull());
        ASSERT_FALSE(handleOf2d.empty());
        ASSERT_FALSE(handleOfRef.empty());
        ASSERT_EQ(handleOfHatch.empty(), r12);
        AcDbLayerTableRecord* layer = nullptr;
        ASSERT_EQ(acdbOpenObject(layer, layerId, AcDb::kForWrite), Acad::eOk);
        layer->setIsOff(true);
        layer->setIsLocked(true);
        AcCmColor magenta;
        magenta.setColorIndex(6);
        layer->setColor(magenta);
        layer->close();
        note("LAYER", layerId);
        AcDbObjectId groupId;
        if (!r12)
        {
            AcDbDictionary* groups = nullptr;
            ASSERT_EQ(db->getGroupDictionary(groups, AcDb::kForRead), Acad::eOk);
            ASSERT_FALSE(groups->entries().empty());
            groupId = groups->entries().begin()->second;
            groups->close();
            AcDbGroup* g = nullptr;
            ASSERT_EQ(acdbOpenObject(g, groupId, AcDb::kForWrite), Acad::eOk);
            ASSERT_EQ(g->append(circleId), Acad::eOk);
            g->close();
            note("GROUP", groupId);
            // The new member carries the group in its reactors.
            note("CIRCLE", circleId);
        }

        std::string out = Temp("changed_kinds_" + std::string(r12 ? "r12" : "2018") + ".dxf");
        ASSERT_NO_THROW(d->Save(out));
        EXPECT_TRUE(d->Warnings().empty()) << d->Warnings().front();
        std::string report;
        EXPECT_EQ(RunChecker(out, in, "", report), 1);
        // The changed objects, and the vertices of the moved polyline (written
        // anew under their own handles); nothing missing, the seed above all.
        std::multiset<std::string> lines, followers;
        std::istringstream ss(report);
        for (std::string line; std::getline(ss, line);)
            if (line.rfind("changed: VERTEX ", 0) == 0 || line.rfind("changed: SEQEND ", 0) == 0)
                followers.insert(line);
            else
                lines.insert(line);
        EXPECT_EQ(lines, changed) << report;
        EXPECT_GE(followers.size(), 3u) << report;

        // The layer's records besides its flags, colour, linetype and plot
        // setting (lineweight, plot style, material...) are those of the file.
        {
            auto others = [](const std::string& text, const std::string& handle)
            {
                dxf::Document doc;
                doc.Parse(text, "layer");
                std::vector<std::pair<int, std::string>> out;
                const dxf::Range* r = doc.ByHandle(handle);
                EXPECT_TRUE(r) << handle;
                for (size_t i = r ? r->begin : 0; r && i < r->end; ++i)
                {
                    const int code = doc.Buffer()[i].code;
                    if (code != 70 && code != 62 && code != 420 && code != 6 && code != 290)
                        out.emplace_back(code, std::string(doc.Buffer().Trimmed(i)));
                }
                return out;
            };
            const std::string layerHandle = dxf::HandleText(layerId.handle().value());
            const auto before = others(ReadFile(in), layerHandle);
            EXPECT_GT(before.size(), 2u);
            EXPECT_EQ(others(ReadFile(out), layerHandle), before);
        }

        auto back = OpenOrFail(out);
        ASSERT_TRUE(back);
        AcDbDatabase* bdb = back->Database();
        auto open = [&](const std::string& handle) -> AcDbEntity*
        {
            for (AcDbObjectId id : EntityIds(bdb, ACDB_MODEL_SPACE))
                if (dxf::HandleText(id.handle().value()) == handle)
                {
                    AcDbEntity* e = nullptr;
                    EXPECT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
                    return e;
                }
            ADD_FAILURE() << "no entity " << handle;
            return nullptr;
        };
        if (AcDbEntity* e = open(dxf::HandleText(lineId.handle().value())))
        {
            ASSERT_TRUE(AcDbLine::cast(e));
            EXPECT_EQ(AcDbLine::cast(e)->endPoint(), AcGePoint3d(123, 456, 0));
            AcDbLayerTableRecord* l = nullptr;
            ASSERT_EQ(acdbOpenObject(l, e->layerId(), AcDb::kForRead), Acad::eOk);
            EXPECT_TRUE(l->isOff());
            EXPECT_TRUE(l->isLocked());
            EXPECT_FALSE(l->isFrozen());
            EXPECT_EQ(l->color().colorIndex(), 6);
            l->close();
            e->close();
        }
        if (AcDbEntity* e = open(handleOf2d))
        {
            ASSERT_TRUE(AcDb2dPolyline::cast(e));
            AcGePoint3d p;
            AcDb2dPolyline::cast(e)->getStartPoint(p);
            EXPECT_LT(p.distanceTo(start2d + AcGeVector3d(7, 0, 0)), 1e-9);
            e->close();
        }
        if (AcDbEntity* e = open(handleOfRef))
        {
            ASSERT_TRUE(AcDbBlockReference::cast(e));
            EXPECT_EQ(AcDbBlockReference::cast(e)->position(), AcGePoint3d(-40, -30, 0));
            AcGeScale3d sc = AcDbBlockReference::cast(e)->scaleFactors();
            EXPECT_EQ(sc.sx, 2);
            EXPECT_EQ(sc.sy, -3);
            e->close();
        }
        if (!r12)
        {
            if (AcDbEntity* e = open(handleOfHatch))
            {
                ASSERT_TRUE(AcDbHatch::cast(e));
                double area = 0;
                EXPECT_EQ(AcDbHatch::cast(e)->getArea(area), Acad::eOk);
                EXPECT_NEAR(area, hatchArea, 1e-9 * std::max(1.0, hatchArea));
                EXPECT_GT(area, 0);
                e->close();
            }
            AcDbDictionary* groups = nullptr;
            ASSERT_EQ(bdb->getGroupDictionary(groups, AcDb::kForRead), Acad::eOk);
            ASSERT_FALSE(groups->entries().empty());
            AcDbGroup* g = nullptr;
            ASSERT_EQ(acdbOpenObject(g, groups->entries().begin()->second, AcDb::kForRead),
                      Acad::eOk);
            groups->close();
            AcDbObjectIdArray ids;
            g->allEntityIds(ids);
            g->close();
            std::set<std::string> members;
            for (int i = 0; i < ids.length(); ++i)
                members.insert(dxf::HandleText(ids[i].handle().value()));
            EXPECT_EQ(members.size(), 3u);
            EXPECT_EQ(members.count(dxf::HandleText(circleId.handle().value())), 1u);
        }
    }
}

TEST(DxfSave, HandleSeedLiesAboveEveryNewHandle)
{
    auto d = OpenOrFail(Sample("floor_plan.dxf"));
    ASSERT_TRUE(d);
    Added a = AddObjects(d->Database());
    std::string text = d->SaveText();
    size_t at = text.find("$HANDSEED");
    ASSERT_NE(at, std::string::npos);
    size_t v = text.find("\n", text.find("\n", at) + 1) + 1;
    unsigned long long seed = dxf::HandleValue(text.substr(v, text.find('\n', v) - v));
    for (AcDbObjectId id : {a.layer, a.polyline, a.hatch, a.group})
    {
        EXPECT_GT(id.handle().value(), d->Doc().MaxHandle());
        EXPECT_GT(seed, id.handle().value());
    }
}

TEST(DxfSave, UnwritablePlaceFailsAndLeavesNoFile)
{
    auto d = OpenOrFail(Sample("plate.dxf"));
    ASSERT_TRUE(d);
    try
    {
        d->Save("/nonexistent/dir/out.dxf");
        ADD_FAILURE() << "saved";
    }
    catch (const dxf::Error& e)
    {
        EXPECT_NE(e.message.find("/nonexistent/dir/out.dxf"), std::string::npos) << e.message;
    }
    EXPECT_FALSE(Exists("/nonexistent/dir/out.dxf"));
}

// Saves `d` in `version` ("" for its own) to `out`. With a refusal expected,
// the message must name it and say that nothing was written, and no file may
// be there; returns whether the drawing was saved.
bool SaveExpecting(const dxf::Drawing& d, const std::string& out, const std::string& version,
                   const std::string& refusal)
{
    std::remove(out.c_str());
    try
    {
        d.Save(out, version);
    }
    catch (const dxf::Error& e)
    {
        EXPECT_FALSE(refusal.empty()) << e.message;
        EXPECT_NE(e.message.find(refusal), std::string::npos) << e.message;
        EXPECT_NE(e.message.find("nothing was written"), std::string::npos) << e.message;
        EXPECT_FALSE(Exists(out));
        return false;
    }
    EXPECT_TRUE(refusal.empty()) << "saved, expected: " << refusal;
    return refusal.empty();
}

AcDbObjectId AppendToModelSpace(AcDbDatabase* db, AcDbEntity* ent)
{
    AcDbObjectId id;
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
    bt->close();
    EXPECT_EQ(ms->appendAcDbEntity(id, ent), Acad::eOk);
    ent->close();
    ms->close();
    return id;
}

// The first model space entity of a class, by name (texts have no class of
// their own in the host).
AcDbObjectId FirstOf(AcDbDatabase* db, const wchar_t* className)
{
    for (AcDbObjectId id : EntityIds(db, ACDB_MODEL_SPACE))
    {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk)
            continue;
        const bool hit = std::wstring(e->isA()->name()) == className;
        e->close();
        if (hit)
            return id;
    }
    return AcDbObjectId();
}

// The lines an entity explodes into, as "x1 y1 x2 y2" rows of JSON.
std::string ExplodedLinesJson(AcDbObjectId id)
{
    AcDbEntity* e = nullptr;
    EXPECT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    if (!e)
        return "[]";
    AcDbVoidPtrArray pieces;
    EXPECT_EQ(e->explode(pieces), Acad::eOk);
    e->close();
    std::string out;
    for (int i = 0; i < pieces.length(); ++i)
    {
        auto* l = static_cast<AcDbLine*>(pieces[i]);
        const AcGePoint3d a = l->startPoint(), b = l->endPoint();
        out += (out.empty() ? "[" : ", ") + std::string("[") + dxf::FormatReal(a.x) + ", " +
               dxf::FormatReal(a.y) + ", " + dxf::FormatReal(b.x) + ", " + dxf::FormatReal(b.y) +
               "]";
        delete l;
    }
    return out.empty() ? "[]" : out + "]";
}

// The first text of a kind in a drawing's ENTITIES section, as its records
// give it: string, insertion point and height (rotation 0, normal +Z).
struct TextRecord
{
    std::string text;
    AcGePoint3d insert;
    double height = 0;
};
TextRecord FirstText(const std::string& path, const char* type)
{
    dxf::Document doc;
    doc.Load(path);
    TextRecord t;
    for (const dxf::EntityChunk& e : doc.Entities())
        if (doc.Type(e.head) == type)
        {
            auto real = [&](int code)
            { return std::stod(std::string(doc.Get(e.head, code, "0"))); };
            t.text = std::string(doc.Get(e.head, 1));
            t.insert = AcGePoint3d(real(10), real(20), real(30));
            t.height = real(40);
            EXPECT_EQ(real(50), 0.0);
            EXPECT_EQ(doc.Get(e.head, 210), "");
            break;
        }
    return t;
}

// A text as check_dxf.py expects it, placed by `m` (a turn by a quarter about
// +Z and a scaling): its colour 3, the new point, height and direction.
std::string MovedTextJson(const std::string& path, const char* type, const AcGeMatrix3d& m,
                          double scale)
{
    TextRecord t = FirstText(path, type);
    AcGePoint3d p = t.insert;
    p.transformBy(m);
    std::string text;
    for (char c : t.text)
        text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    std::string out = std::string("{\"type\": \"") + type + "\", \"text\": \"" + text +
                      "\", \"color\": 3, \"insert\": [" + dxf::FormatReal(p.x) + ", " +
                      dxf::FormatReal(p.y) + ", " + dxf::FormatReal(p.z) +
                      "], \"height\": " + dxf::FormatReal(t.height * scale) +
                      ", \"normal\": [0, 0, 1]";
    out += std::string(type) == "TEXT" ? ", \"rotation\": 90}" : ", \"direction\": [0, 1, 0]}";
    return out;
}

// Lineweights of layers: read from the file, kept when a layer changes,
// written for new layers, in every version that has them; R12 has none, so
// an R12 drawing is saved as 2018 and asking for R12 writes nothing.
TEST(DxfSave, LayerLineweightsAreReadAndSavedWhereTheVersionHasThem)
{
    {
        AcDbLayerTableRecord rec;
        EXPECT_EQ(rec.lineWeight(), AcDb::kLnWtByLwDefault);
        EXPECT_EQ(rec.setLineWeight(AcDb::kLnWtByLayer), Acad::eInvalidInput);
        EXPECT_EQ(rec.setLineWeight(static_cast<AcDb::LineWeight>(7)), Acad::eInvalidInput);
    }
    const struct Case
    {
        std::string input;
        const char* version;
        const char* refusal;
        const char* warning;
    } cases[] = {
        {Data("kinds_2018.dxf"), "", "", ""},
        {Data("kinds_2018.dxf"), "AC1015", "", ""},
        {Data("kinds_2018.dxf"), "AC1027", "", ""},
        {Data("kinds_r12.dxf"), "", "", "cannot hold 2 layer lineweights; saved as DXF 2018"},
        {Data("kinds_r12.dxf"), "AC1009", "DXF R12 cannot hold 2 layer lineweights", ""},
        {Data("kinds_2018.dxf"), "AC1009", "2 layer lineweights", ""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input + " as " + c.version);
        auto d = OpenOrFail(c.input);
        ASSERT_TRUE(d);
        AcDbDatabase* db = d->Database();
        // The layer of the first line gets a width; a new layer another.
        AcDbObjectId lineLayer;
        ForEach<AcDbLine>(db, ACDB_MODEL_SPACE,
                          [&](AcDbLine* l)
                          {
                              if (lineLayer.isNull())
                                  lineLayer = l->layerId();
                          });
        ASSERT_FALSE(lineLayer.isNull());
        AcDbLayerTableRecord* layer = nullptr;
        ASSERT_EQ(acdbOpenObject(layer, lineLayer, AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(layer->lineWeight(), AcDb::kLnWtByLwDefault);
        const std::string layerName = dxf::Narrow(layer->nameRef());
        ASSERT_EQ(layer->setLineWeight(AcDb::kLnWt050), Acad::eOk);
        layer->close();
        AcDbLayerTable* lt = nullptr;
        ASSERT_EQ(db->getLayerTable(lt, AcDb::kForWrite), Acad::eOk);
        auto* heavy = new AcDbLayerTableRecord();
        heavy->setName(L"HEAVY");
        ASSERT_EQ(heavy->setLineWeight(AcDb::kLnWt211), Acad::eOk);
        AcDbObjectId heavyId;
        ASSERT_EQ(lt->add(heavyId, heavy), Acad::eOk);
        heavy->close();
        lt->close();

        const std::string out = Temp("lineweight_" + std::to_string(n++) + ".dxf");
        if (!SaveExpecting(*d, out, c.version, c.refusal))
            continue;
        if (*c.warning)
        {
            ASSERT_EQ(d->Warnings().size(), 1u);
            EXPECT_NE(d->Warnings()[0].find(c.warning), std::string::npos) << d->Warnings()[0];
        }
        else
        {
            EXPECT_TRUE(d->Warnings().empty());
        }
        const bool converted = d->Doc().IsR12() || *c.version;
        std::string report;
        const int status = CheckSaved(out, c.input, converted,
                                      "{\"layers\": [{\"name\": \"" + layerName +
                                          "\", \"lineweight\": 50}, "
                                          "{\"name\": \"HEAVY\", \"lineweight\": 211}]}",
                                      report);
        if (converted)
            EXPECT_EQ(status, 0) << report;
        else // the changed layer's records, and nothing else
            EXPECT_EQ(report,
                      "changed: LAYER " + dxf::HandleText(lineLayer.handle().value()) + "\n");

        auto back = OpenOrFail(out);
        ASSERT_TRUE(back);
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(back->Database()->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        for (const auto& [name, weight] :
             {std::make_pair(dxf::Widen(layerName), AcDb::kLnWt050),
              std::make_pair(std::wstring(L"HEAVY"), AcDb::kLnWt211),
              std::make_pair(std::wstring(L"0"), AcDb::kLnWtByLwDefault)})
        {
            AcDbLayerTableRecord* l = nullptr;
            ASSERT_EQ(table->getAt(name.c_str(), l, AcDb::kForRead), Acad::eOk);
            EXPECT_EQ(l->lineWeight(), weight) << dxf::Narrow(name);
            l->close();
        }
        table->close();
    }
}

// A table as the saved file must hold it: its grid, the texts of its cells
// row by row, its merges (first row, last row, first column, last column),
// and its block's lines (x1, y1, x2, y2) and texts (text, x, y), in the
// block's coordinates: x along the table, y up, the top left corner at 0.
struct TableWant
{
    std::vector<double> heights, widths;
    std::vector<std::vector<std::string>> cells;
    std::vector<std::array<int, 4>> merges;
    std::vector<std::array<double, 4>> lines;
    std::vector<std::tuple<std::string, double, double>> texts;
};

std::string TableJson(const char* block, const TableWant& t)
{
    auto list = [](const auto& items, const auto& one)
    {
        std::string out = "[";
        for (const auto& item : items)
            out += (out.size() > 1 ? ", " : "") + one(item);
        return out + "]";
    };
    auto real = [](double v) { return dxf::FormatReal(v); };
    auto quoted = [](const std::string& v) { return "\"" + v + "\""; };
    return std::string("{\"block\": \"") + block + "\", \"heights\": " + list(t.heights, real) +
           ", \"widths\": " + list(t.widths, real) + ", \"cells\": " +
           list(t.cells, [&](const std::vector<std::string>& row) { return list(row, quoted); }) +
           ", \"merges\": " +
           list(t.merges, [&](const std::array<int, 4>& m)
                { return list(m, [](int v) { return std::to_string(v); }); }) +
           ", \"lines\": " +
           list(t.lines,
                [&](const std::array<double, 4>& l)
                {
                    return "[[" + real(l[0]) + ", " + real(l[1]) + "], [" + real(l[2]) + ", " +
                           real(l[3]) + "]]";
                }) +
           ", \"texts\": " +
           list(t.texts,
                [&](const std::tuple<std::string, double, double>& x)
                {
                    return "{\"text\": " + quoted(std::get<0>(x)) + ", \"at\": [" +
                           real(std::get<1>(x)) + ", " + real(std::get<2>(x)) + "]}";
                }) +
           "}";
}

// Entities the host keeps as their records (texts) or models in part (tables)
// are saved as those records with the changes put in; multilines are written
// from the database. Changes the records cannot take are refused.
TEST(DxfSave, ChangedTextsTablesAndMultilinesAreSavedInEveryVersionThatHoldsThem)
{
    const std::string kinds = Data("kinds_2018.dxf"), table = Corpus("acad_table_simple.dxf"),
                      r12 = Data("kinds_r12.dxf");
    const struct Case
    {
        std::string input;
        const char* version;
        const char* refusal;
    } cases[] = {
        {r12, "", ""},         {r12, "AC1032", ""},   {kinds, "", ""},
        {kinds, "AC1015", ""}, {kinds, "AC1027", ""}, {kinds, "AC1009", "DXF R12 cannot hold"},
        {table, "", ""},       {table, "AC1018", ""}, {table, "AC1032", ""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input + " as " + c.version);
        auto d = OpenOrFail(c.input);
        ASSERT_TRUE(d);
        AcDbDatabase* db = d->Database();
        const AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(7, -2, 0));
        // Texts are turned a quarter, doubled and moved.
        const AcGeMatrix3d place = AcGeMatrix3d::translation(AcGeVector3d(5, 5, 0)) *
                                   AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis) *
                                   AcGeMatrix3d::scaling(2);
        std::set<std::string> changed;
        auto note = [&](const char* type, AcDbObjectId id) {
            changed.insert(std::string("changed: ") + type + " " +
                           dxf::HandleText(id.handle().value()));
        };
        const AcDbObjectId text = FirstOf(db, L"AcDbText"), mtext = FirstOf(db, L"AcDbMText"),
                           mline = FirstOf(db, L"AcDbMline"), tableId = FirstOf(db, L"AcDbTable");
        std::string expect;
        AcGePoint3d tablePosition;
        if (c.input == r12)
        {
            // The text goes into the new file converted, with its new colour.
            ASSERT_FALSE(text.isNull());
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenObject(e, text, AcDb::kForWrite), Acad::eOk);
            e->setColorIndex(3);
            ASSERT_EQ(e->transformBy(place), Acad::eOk);
            e->close();
            note("TEXT", text);
            expect = "{\"texts\": [" + MovedTextJson(c.input, "TEXT", place, 2) + "]}";
        }
        else if (c.input == kinds)
        {
            ASSERT_FALSE(text.isNull() || mtext.isNull() || mline.isNull());
            AcDbEntity* e = nullptr;
            for (AcDbObjectId id : {text, mtext})
            {
                ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
                e->setColorIndex(3);
                ASSERT_EQ(e->transformBy(place), Acad::eOk);
                e->close();
            }
            ASSERT_EQ(acdbOpenObject(e, mline, AcDb::kForWrite), Acad::eOk);
            ASSERT_EQ(e->transformBy(move), Acad::eOk);
            e->close();
            note("TEXT", text);
            note("MTEXT", mtext);
            note("MLINE", mline);
            expect =
                "{\"texts\": [" + MovedTextJson(c.input, "TEXT", place, 2) + ", " +
                MovedTextJson(c.input, "MTEXT", place, 2) +
                "], \"mlines\": [{\"style\": \"Standard\", \"lines\": " + ExplodedLinesJson(mline) +
                "}]}";
        }
        else
        {
            ASSERT_FALSE(tableId.isNull());
            AcDbTable* t = nullptr;
            ASSERT_EQ(acdbOpenObject(t, tableId, AcDb::kForWrite), Acad::eOk);
            tablePosition = t->position() + AcGeVector3d(7, -2, 0);
            ASSERT_EQ(t->setPosition(tablePosition), Acad::eOk);
            ASSERT_EQ(t->setRowHeight(1, 12.5), Acad::eOk);
            t->setColorIndex(4);
            t->close();
            note("ACAD_TABLE", tableId);
            // The block is drawn anew with the taller second row.
            const TableWant want{{11, 12.5, 9},
                                 {152, 152, 152},
                                 {{"Title", "", ""}, {"1", "2", "3"}, {"4", "5", "6"}},
                                 {{0, 0, 0, 2}},
                                 {{0, 0, 456, 0},
                                  {0, -11, 456, -11},
                                  {0, -23.5, 456, -23.5},
                                  {0, -32.5, 456, -32.5},
                                  {0, 0, 0, -32.5},
                                  {456, 0, 456, -32.5},
                                  {152, -11, 152, -32.5},
                                  {304, -11, 304, -32.5}},
                                 {{"Title", 228, -5.5},
                                  {"1", 76, -17.25},
                                  {"2", 228, -17.25},
                                  {"3", 380, -17.25},
                                  {"4", 76, -28},
                                  {"5", 228, -28},
                                  {"6", 380, -28}}};
            expect = "{\"tables\": [" + TableJson("*T1", want) + "]}";
        }

        const std::string out = Temp("records_" + std::to_string(n++) + ".dxf");
        if (!SaveExpecting(*d, out, c.version, c.refusal))
            continue;
        std::string report;
        // Converted, the moved texts and multiline differ from the input's; the
        // table's checked attributes do not.
        if (*c.version)
            EXPECT_EQ(CheckSaved(out, c.input == table ? c.input : "", true, expect, report), 0)
                << report;
        else
        {
            // Only the changed entities' records differ from the input.
            EXPECT_EQ(CheckSaved(out, c.input, false, expect, report), 1) << report;
            std::set<std::string> lines;
            std::istringstream ss(report);
            for (std::string line; std::getline(ss, line);)
                lines.insert(line);
            EXPECT_EQ(lines, changed) << report;
        }

        auto back = OpenOrFail(out);
        ASSERT_TRUE(back);
        AcDbDatabase* bdb = back->Database();
        if (c.input != table)
        {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenObject(e, FirstOf(bdb, L"AcDbText"), AcDb::kForRead), Acad::eOk);
            EXPECT_EQ(e->colorIndex(), 3);
            e->close();
            if (!mline.isNull())
                EXPECT_EQ(ExplodedLinesJson(FirstOf(bdb, L"AcDbMline")), ExplodedLinesJson(mline));
        }
        else
        {
            AcDbTable* t = nullptr;
            ASSERT_EQ(acdbOpenObject(t, FirstOf(bdb, L"AcDbTable"), AcDb::kForRead), Acad::eOk);
            EXPECT_LT(t->position().distanceTo(tablePosition), 1e-9);
            EXPECT_EQ(t->rowHeight(1), 12.5);
            EXPECT_EQ(t->colorIndex(), 4);
            t->close();
        }
    }

    // Texts stood up on the plane y = 0 (a quarter turn about x): their points,
    // directions and normals in the world, whatever the plane's own axes.
    {
        auto d = OpenOrFail(kinds);
        ASSERT_TRUE(d);
        const AcGeMatrix3d tilt = AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kXAxis);
        std::string texts;
        for (const auto& [cls, type] :
             {std::make_pair(L"AcDbText", "TEXT"), std::make_pair(L"AcDbMText", "MTEXT")})
        {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenObject(e, FirstOf(d->Database(), cls), AcDb::kForWrite), Acad::eOk);
            ASSERT_EQ(e->transformBy(tilt), Acad::eOk);
            e->close();
            const TextRecord t = FirstText(kinds, type);
            AcGePoint3d p = t.insert;
            p.transformBy(tilt);
            texts += std::string(texts.empty() ? "" : ", ") + "{\"type\": \"" + type +
                     "\", \"text\": \"" +
                     (type == std::string("TEXT") ? "hello" : "multi\\\\Pline") +
                     "\", \"insert\": [" + dxf::FormatReal(p.x) + ", " + dxf::FormatReal(p.y) +
                     ", " + dxf::FormatReal(p.z) + "], \"height\": " + dxf::FormatReal(t.height) +
                     ", \"direction\": [1, 0, 0], \"normal\": [0, -1, 0]}";
        }
        const std::string out = Temp("tilted_texts.dxf");
        ASSERT_TRUE(SaveExpecting(*d, out, "", ""));
        std::string report;
        EXPECT_EQ(CheckSaved(out, "", false, "{\"texts\": [" + texts + "]}", report), 0) << report;
    }

    // A table whose cells cannot be told apart (one lost the group that
    // begins it) keeps its grid: a row added is refused.
    {
        std::string text = ReadFile(table);
        const size_t own = text.find("\nAcDbTable\n", text.find("\nENTITIES\n"));
        ASSERT_NE(own, std::string::npos);
        const size_t second = text.find("\n171\n", text.find("\n171\n", own) + 1);
        ASSERT_NE(second, std::string::npos);
        text.erase(second, text.find('\n', second + 5) - second); // "171" and its value
        const std::string in = Temp("table_cells_unreadable.dxf");
        WriteFile(in, text);
        auto d = OpenOrFail(in);
        ASSERT_TRUE(d);
        AcDbTable* t = nullptr;
        ASSERT_EQ(acdbOpenObject(t, FirstOf(d->Database(), L"AcDbTable"), AcDb::kForWrite),
                  Acad::eOk);
        EXPECT_FALSE(t->isMergedCell(0, 1)); // the merge in the file is not known either
        EXPECT_EQ(t->setNumRows(t->numRows() + 1), Acad::eOk);
        t->close();
        SaveExpecting(*d, Temp("records_refused.dxf"), "",
                      "cannot write 1 tables with rows, columns or merged cells changed whose "
                      "cells are unreadable");
    }
}

// A table of the file whose grid the session changed is written from the
// database into the records its cells use, and its block is drawn anew: ezdxf
// reads the grid, the cell texts and merges back, and the block's lines and
// texts match the table. The fixture: three rows (11, 9, 9) of three columns
// of 152, the first row one merged cell "Title", then cells "1" to "6".
TEST(DxfSave, TablesWithRowsColumnsOrMergesChangedAreWrittenAndRedrawn)
{
    const std::string table = Corpus("acad_table_simple.dxf");
    const struct Case
    {
        const char* what;
        std::function<void(AcDbTable*)> change;
        TableWant want;
    } cases[] = {
        {"a row added",
         [](AcDbTable* t) { EXPECT_EQ(t->setNumRows(4), Acad::eOk); },
         {{11, 9, 9, 9},
          {152, 152, 152},
          {{"Title", "", ""}, {"1", "2", "3"}, {"4", "5", "6"}, {"", "", ""}},
          {{0, 0, 0, 2}},
          {{0, 0, 456, 0},
           {0, -11, 456, -11},
           {0, -20, 456, -20},
           {0, -29, 456, -29},
           {0, -38, 456, -38},
           {0, 0, 0, -38},
           {456, 0, 456, -38},
           {152, -11, 152, -38},
           {304, -11, 304, -38}},
          {{"Title", 228, -5.5},
           {"1", 76, -15.5},
           {"2", 228, -15.5},
           {"3", 380, -15.5},
           {"4", 76, -24.5},
           {"5", 228, -24.5},
           {"6", 380, -24.5}}}},
        // The merged first row loses the column too.
        {"the last column removed",
         [](AcDbTable* t) { EXPECT_EQ(t->setNumColumns(2), Acad::eOk); },
         {{11, 9, 9},
          {152, 152},
          {{"Title", ""}, {"1", "2"}, {"4", "5"}},
          {{0, 0, 0, 1}},
          {{0, 0, 304, 0},
           {0, -11, 304, -11},
           {0, -20, 304, -20},
           {0, -29, 304, -29},
           {0, 0, 0, -29},
           {304, 0, 304, -29},
           {152, -11, 152, -29}},
          {{"Title", 152, -5.5},
           {"1", 76, -15.5},
           {"2", 228, -15.5},
           {"4", 76, -24.5},
           {"5", 228, -24.5}}}},
        // "2" spans both cells; "3" stays in its cell's records, undrawn.
        {"two cells merged",
         [](AcDbTable* t) { EXPECT_EQ(t->mergeCells(1, 1, 1, 2), Acad::eOk); },
         {{11, 9, 9},
          {152, 152, 152},
          {{"Title", "", ""}, {"1", "2", "3"}, {"4", "5", "6"}},
          {{0, 0, 0, 2}, {1, 1, 1, 2}},
          {{0, 0, 456, 0},
           {0, -11, 456, -11},
           {0, -20, 456, -20},
           {0, -29, 456, -29},
           {0, 0, 0, -29},
           {456, 0, 456, -29},
           {152, -11, 152, -29},
           {304, -20, 304, -29}},
          {{"Title", 228, -5.5},
           {"1", 76, -15.5},
           {"2", 304, -15.5},
           {"4", 76, -24.5},
           {"5", 228, -24.5},
           {"6", 380, -24.5}}}},
    };
    int n = 0;
    for (const Case& c : cases)
        for (const char* version : {"AC1015", "AC1024", "AC1032"})
        {
            SCOPED_TRACE(std::string(c.what) + " as " + version);
            auto d = OpenOrFail(table);
            ASSERT_TRUE(d);
            const AcDbObjectId id = FirstOf(d->Database(), L"AcDbTable");
            AcDbTable* t = nullptr;
            ASSERT_EQ(acdbOpenObject(t, id, AcDb::kForWrite), Acad::eOk);
            EXPECT_TRUE(t->isMergedCell(0, 1)); // the file's merged first row
            c.change(t);
            t->close();
            const std::string out = Temp("table_grid_" + std::to_string(n++) + ".dxf");
            ASSERT_TRUE(SaveExpecting(*d, out, version, ""));
            std::string report;
            // Everything else of the input is there as it was.
            EXPECT_EQ(CheckSaved(out, table, true,
                                 "{\"tables\": [" + TableJson("*T1", c.want) + "]}", report),
                      0)
                << report;

            // The host reads the grid and merges back.
            auto back = OpenOrFail(out);
            ASSERT_TRUE(back);
            ASSERT_EQ(acdbOpenObject(t, FirstOf(back->Database(), L"AcDbTable"), AcDb::kForRead),
                      Acad::eOk);
            EXPECT_EQ(t->numRows(), static_cast<int>(c.want.heights.size()));
            EXPECT_EQ(t->numColumns(), static_cast<int>(c.want.widths.size()));
            for (const auto& m : c.want.merges)
            {
                int r0 = -1, r1 = -1, c0 = -1, c1 = -1;
                EXPECT_TRUE(t->isMergedCell(m[1], m[3], &r0, &r1, &c0, &c1));
                EXPECT_EQ((std::array<int, 4>{r0, r1, c0, c1}), m);
            }
            t->close();
        }
}

// A paragraph text takes no shear or uneven scale and a line of text no map
// that flattens its plane: transformBy refuses them as the host does, the
// entity stays as it was (the saved drawing does not change) and the save
// writes. Whether a map flattens a text depends on the text's plane: one
// stood up on y = 0 keeps its plane when y is flattened.
TEST(DxfSave, TextsRefuseMapsTheirRecordsCannotHold)
{
    auto scaling = [](double x, double y, double z)
    {
        AcGeMatrix3d m;
        m(0, 0) = x, m(1, 1) = y, m(2, 2) = z;
        return m;
    };
    AcGeMatrix3d shear;
    shear(0, 1) = 0.5;
    const AcGeMatrix3d none, standUp = AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kXAxis);
    const struct Case
    {
        const char* what;
        const wchar_t* className;
        AcGeMatrix3d before, map;
        Acad::ErrorStatus status;
    } cases[] = {
        {"sheared paragraph", L"AcDbMText", none, shear, Acad::eCannotScaleNonUniformly},
        {"stretched paragraph", L"AcDbMText", none, scaling(2, 1, 1),
         Acad::eCannotScaleNonUniformly},
        {"mirrored and doubled paragraph", L"AcDbMText", none, scaling(-2, 2, 2), Acad::eOk},
        {"line of text flattened in its plane", L"AcDbText", none, scaling(1, 0, 1),
         Acad::eCannotScaleNonUniformly},
        {"line of text sheared", L"AcDbText", none, shear, Acad::eOk},
        {"stood-up text flattened in its plane", L"AcDbText", standUp, scaling(1, 1, 0),
         Acad::eCannotScaleNonUniformly},
        {"stood-up text flattened across it", L"AcDbText", standUp, scaling(1, 0, 1), Acad::eOk},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto d = OpenOrFail(Data("kinds_2018.dxf"));
        ASSERT_TRUE(d);
        const AcDbObjectId id = FirstOf(d->Database(), c.className);
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
        ASSERT_EQ(e->transformBy(c.before), Acad::eOk);
        e->close();
        const std::string before = d->SaveText("");
        ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(e->transformBy(c.map), c.status);
        e->close();
        // Compared whole, not printed: a drawing is thousands of lines.
        EXPECT_EQ(d->SaveText("") == before, c.status != Acad::eOk);
        const std::string out = Temp("text_map_" + std::to_string(n++) + ".dxf");
        ASSERT_TRUE(SaveExpecting(*d, out, "", ""));
        std::string report;
        EXPECT_EQ(CheckSaved(out, "", false, "", report), 0) << report;
    }
}

// Texts mirrored, sheared or stretched: a line of text keeps its glyphs where
// the map puts them (seen from behind when mirrored, leaning and widened when
// sheared); a paragraph text, which has no oblique angle or width factor, is
// written when mirrored.
TEST(DxfSave, MirroredAndShearedTextsKeepTheirPlacement)
{
    // The file's text turned, narrowed and leaning, so that every value moves.
    const std::string plain = ReadFile(Data("kinds_2018.dxf"));
    const std::string hello = "  1\nhello\n";
    const size_t at = plain.find(hello);
    ASSERT_NE(at, std::string::npos);
    const std::string in = Temp("leaning_text.dxf");
    WriteFile(in, std::string(plain).insert(at + hello.size(), " 50\n30.0\n 41\n0.8\n 51\n15.0\n"));
    const TextRecord text = FirstText(Data("kinds_2018.dxf"), "TEXT"),
                     mtext = FirstText(Data("kinds_2018.dxf"), "MTEXT");
    const double a = kPi / 6, lean = std::tan(15 * kPi / 180);
    const AcGeVector3d dx(std::cos(a), std::sin(a), 0), dy(-std::sin(a), std::cos(a), 0);

    auto matrix = [](std::initializer_list<double> rows)
    {
        AcGeMatrix3d m;
        int k = 0;
        for (double v : rows)
        {
            m(k / 3, k % 3) = v;
            ++k;
        }
        return AcGeMatrix3d::translation(AcGeVector3d(4, -3, 1)) * m;
    };
    const struct Case
    {
        const char* name;
        AcGeMatrix3d m;
        bool paragraph; // the paragraph text can take it too
    } cases[] = {
        {"mirrored about the y axis", matrix({-1, 0, 0, 0, 1, 0, 0, 0, 1}), true},
        {"mirrored about y = x and doubled", matrix({0, 2, 0, 2, 0, 0, 0, 0, 2}), true},
        {"mirrored through its own plane", matrix({1, 0, 0, 0, 1, 0, 0, 0, -1}), true},
        {"sheared", matrix({1, 0.5, 0, 0, 1, 0, 0, 0, 1}), false},
        {"stretched along x", matrix({2, 0, 0, 0, 1, 0, 0, 0, 1}), false},
        {"mirrored, sheared and stood up", matrix({-1, 0.3, 0, 0, 0, -1, 0, 1.5, 0}), false},
    };
    auto vec = [](const AcGeVector3d& v)
    {
        return "[" + dxf::FormatReal(v.x) + ", " + dxf::FormatReal(v.y) + ", " +
               dxf::FormatReal(v.z) + "]";
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto d = OpenOrFail(in);
        ASSERT_TRUE(d);
        const AcDbObjectId textId = FirstOf(d->Database(), L"AcDbText"),
                           mtextId = FirstOf(d->Database(), L"AcDbMText");
        std::string changed = "changed: TEXT " + dxf::HandleText(textId.handle().value()) + "\n";
        std::vector<AcDbObjectId> moved = {textId};
        if (c.paragraph)
        {
            moved.push_back(mtextId);
            changed += "changed: MTEXT " + dxf::HandleText(mtextId.handle().value()) + "\n";
        }
        for (AcDbObjectId id : moved)
        {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
            ASSERT_EQ(e->transformBy(c.m), Acad::eOk);
            e->close();
        }
        AcGePoint3d p = text.insert;
        p.transformBy(c.m);
        std::string expect = "{\"texts\": [{\"type\": \"TEXT\", \"text\": \"hello\", \"insert\": " +
                             vec(p.asVector()) +
                             ", \"x_axis\": " + vec(c.m * (dx * (text.height * 0.8))) +
                             ", \"y_axis\": " + vec(c.m * ((dx * lean + dy) * text.height)) + "}";
        if (c.paragraph)
        {
            AcGePoint3d q = mtext.insert;
            q.transformBy(c.m);
            const AcGeVector3d x = c.m * AcGeVector3d::kXAxis, y = c.m * AcGeVector3d::kYAxis;
            expect += ", {\"type\": \"MTEXT\", \"text\": \"multi\\\\Pline\", \"insert\": " +
                      vec(q.asVector()) +
                      ", \"height\": " + dxf::FormatReal(mtext.height * x.length()) +
                      ", \"direction\": " + vec(x.normal()) +
                      ", \"normal\": " + vec(x.crossProduct(y).normal()) + "}";
        }
        expect += "]}";
        const std::string out = Temp("mirrored_text_" + std::to_string(n++) + ".dxf");
        ASSERT_TRUE(SaveExpecting(*d, out, "", ""));
        std::string report;
        EXPECT_EQ(CheckSaved(out, in, false, expect, report), 1) << report;
        EXPECT_EQ(report, changed);
    }
}

// Entities the host keeps as their records (texts, tables) put into a new
// group, moved or not: their records name the group among their reactors, in
// the drawing's version and when written in another of the same family.
TEST(DxfSave, TextsAndTablesPutIntoANewGroupNameItAmongTheirReactors)
{
    const std::string kinds = Data("kinds_2018.dxf"), table = Corpus("acad_table_simple.dxf");
    const struct Case
    {
        std::string input;
        const wchar_t* className;
        const char* type;
        const char* version;
        bool moved;
    } cases[] = {
        {kinds, L"AcDbText", "TEXT", "", false},
        {kinds, L"AcDbText", "TEXT", "", true},
        {kinds, L"AcDbMText", "MTEXT", "", false},
        {kinds, L"AcDbText", "TEXT", "AC1015", false},
        {kinds, L"AcDbMText", "MTEXT", "AC1027", true},
        {table, L"AcDbTable", "ACAD_TABLE", "", false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + (c.moved ? " moved" : "") + " as " + c.version);
        auto d = OpenOrFail(c.input);
        ASSERT_TRUE(d);
        AcDbDatabase* db = d->Database();
        const AcDbObjectId id = FirstOf(db, c.className);
        ASSERT_FALSE(id.isNull());
        if (c.moved)
        {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
            ASSERT_EQ(e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(3, 4, 0))), Acad::eOk);
            e->close();
        }
        const AcDbObjectId line =
            AppendToModelSpace(db, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
        AcDbDictionary* groups = nullptr;
        ASSERT_EQ(db->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
        auto* g = new AcDbGroup();
        AcDbObjectId gid;
        ASSERT_EQ(groups->setAt(L"PAIR", g, gid), Acad::eOk);
        groups->close();
        ASSERT_EQ(g->append(id), Acad::eOk);
        ASSERT_EQ(g->append(line), Acad::eOk);
        g->close();

        const std::string out = Temp("grouped_records_" + std::to_string(n++) + ".dxf");
        ASSERT_TRUE(SaveExpecting(*d, out, c.version, ""));
        std::string report;
        const std::string expect = std::string("{\"groups\": [{\"members\": [\"LINE\", \"") +
                                   c.type + "\"], \"reactors\": true}]}";
        if (*c.version)
        {
            EXPECT_EQ(CheckSaved(out, "", false, expect, report), 0) << report;
            continue;
        }
        // The member's records changed (by the reactor, and the move), nothing else.
        EXPECT_EQ(CheckSaved(out, c.input, false, expect, report), 1) << report;
        EXPECT_EQ(report, std::string("changed: ") + c.type + " " +
                              dxf::HandleText(id.handle().value()) + "\n");
    }
}

// Dictionaries the session adds under the root, multiline styles it adds to
// theirs and multilines drawn in them are saved in every version that has
// them (an R12 drawing becomes DXF 2018), and read back the same.
TEST(DxfSave, NewDictionariesMultilineStylesAndMultilinesAreSaved)
{
    const struct Case
    {
        std::string input;
        const char* version;
        const char* refusal;
    } cases[] = {
        {Data("kinds_2018.dxf"), "", ""},
        {Data("kinds_2018.dxf"), "AC1015", ""},
        {Data("kinds_r12.dxf"), "", ""},
        {Data("kinds_r12.dxf"), "AC1024", ""},
        {Data("kinds_r12.dxf"), "AC1009",
         "DXF R12 cannot hold 1 dictionaries, 1 multiline styles, 1 multilines"},
        {Data("kinds_2018.dxf"), "AC1009", "cannot hold 1 dictionaries, 1 ellipses"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input + " as " + c.version);
        auto d = OpenOrFail(c.input);
        ASSERT_TRUE(d);
        AcDbDatabase* db = d->Database();
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(db->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
        auto* mine = new AcDbDictionary();
        AcDbObjectId mineId, innerId, styleId;
        ASSERT_EQ(nod->setAt(L"MY_DATA", mine, mineId), Acad::eOk);
        auto* inner = new AcDbDictionary();
        ASSERT_EQ(mine->setAt(L"INNER", inner, innerId), Acad::eOk);
        inner->close();
        mine->close();
        AcDbObject* stylesObj = nullptr;
        ASSERT_EQ(nod->getAt(L"ACAD_MLINESTYLE", stylesObj, AcDb::kForWrite), Acad::eOk);
        nod->close();
        AcDbDictionary* styles = AcDbDictionary::cast(stylesObj);
        ASSERT_TRUE(styles);
        auto* style = new AcDbMlineStyle();
        style->setName(L"WIDE");
        int index = 0;
        for (double offset : {1.0, 0.0, -2.0})
            ASSERT_EQ(style->addElement(index, offset, AcCmColor(), AcDbObjectId(), false),
                      Acad::eOk);
        ASSERT_EQ(styles->setAt(L"WIDE", style, styleId), Acad::eOk);
        style->close();
        styles->close();
        auto* ml = new AcDbMline();
        ASSERT_EQ(ml->setStyle(styleId), Acad::eOk);
        ml->setJustification(Mline::kZero);
        ml->setScale(2);
        for (auto p : {AcGePoint3d(100, 0, 0), AcGePoint3d(110, 0, 0), AcGePoint3d(110, 5, 0)})
            ASSERT_EQ(ml->appendSeg(p), Acad::eOk);
        const AcDbObjectId mlId = AppendToModelSpace(db, ml);
        const std::string lines = ExplodedLinesJson(mlId);

        const std::string out = Temp("dictionaries_" + std::to_string(n++) + ".dxf");
        if (!SaveExpecting(*d, out, c.version, c.refusal))
            continue;
        const bool converted = d->Doc().IsR12() || *c.version;
        std::string report;
        EXPECT_EQ(CheckSaved(out, c.input, converted,
                             "{\"dictionaries\": {\"MY_DATA\": {\"INNER\": {}}}, "
                             "\"mline_styles\": {\"WIDE\": [1.0, 0.0, -2.0]}, "
                             "\"mlines\": [{\"style\": \"WIDE\", \"lines\": " +
                                 lines + "}]}",
                             report),
                  0)
            << report;

        auto back = OpenOrFail(out);
        ASSERT_TRUE(back);
        // kinds_2018.dxf has a multiline of its own: the new one is in the new style.
        AcDbObjectId backMl;
        ForEach<AcDbMline>(back->Database(), ACDB_MODEL_SPACE,
                           [&](AcDbMline* m)
                           {
                               AcDbMlineStyle* st = nullptr;
                               if (acdbOpenObject(st, m->style(), AcDb::kForRead) != Acad::eOk)
                                   return;
                               if (std::wstring(st->name()) == L"WIDE")
                                   backMl = m->objectId();
                               st->close();
                           });
        ASSERT_FALSE(backMl.isNull());
        EXPECT_EQ(ExplodedLinesJson(backMl), lines);
        AcDbDictionary* backNod = nullptr;
        ASSERT_EQ(back->Database()->getNamedObjectsDictionary(backNod, AcDb::kForRead), Acad::eOk);
        AcDbObjectId backStyles;
        EXPECT_EQ(backNod->getAt(L"ACAD_MLINESTYLE", backStyles), Acad::eOk);
        backNod->close();
        AcDbDictionary* s = nullptr;
        ASSERT_EQ(acdbOpenObject(s, backStyles, AcDb::kForRead), Acad::eOk);
        EXPECT_TRUE(s->has(L"WIDE"));
        s->close();
    }

    // The file's own style changed: written in place, and the file's multiline
    // in it written anew, its elements where the new style puts them.
    {
        const std::string in = Data("kinds_2018.dxf");
        auto d = OpenOrFail(in);
        ASSERT_TRUE(d);
        const AcDbObjectId mline = FirstOf(d->Database(), L"AcDbMline");
        AcDbMline* ml = nullptr;
        ASSERT_EQ(acdbOpenObject(ml, mline, AcDb::kForRead), Acad::eOk);
        const AcDbObjectId styleId = ml->style();
        ml->close();
        AcDbMlineStyle* style = nullptr;
        ASSERT_EQ(acdbOpenObject(style, styleId, AcDb::kForWrite), Acad::eOk);
        ASSERT_EQ(style->removeElementAt(0), Acad::eOk);
        int index = 0;
        ASSERT_EQ(style->addElement(index, 3.0, AcCmColor(), AcDbObjectId(), false), Acad::eOk);
        style->close();
        const std::string out = Temp("changed_style.dxf"), lines = ExplodedLinesJson(mline);
        ASSERT_TRUE(SaveExpecting(*d, out, "", ""));
        std::string report;
        EXPECT_EQ(CheckSaved(out, in, false,
                             "{\"mline_styles\": {\"Standard\": [3.0, -0.5]}, \"mlines\": "
                             "[{\"style\": \"Standard\", \"lines\": " +
                                 lines + "}]}",
                             report),
                  1);
        // In the file's order: entities before objects.
        EXPECT_EQ(report, "changed: MLINE " + dxf::HandleText(mline.handle().value()) +
                              "\nchanged: MLINESTYLE " + dxf::HandleText(styleId.handle().value()) +
                              "\n");
    }

    // A new multiline whose new style is in no dictionary would name nothing.
    {
        auto d = OpenOrFail(Data("kinds_2018.dxf"));
        ASSERT_TRUE(d);
        auto* style = new AcDbMlineStyle();
        style->setName(L"LOOSE");
        AcDbObjectId styleId;
        ASSERT_EQ(d->Database()->addAcDbObject(styleId, style), Acad::eOk);
        style->close();
        auto* ml = new AcDbMline();
        ASSERT_EQ(ml->setStyle(styleId), Acad::eOk);
        ASSERT_EQ(ml->appendSeg(AcGePoint3d(0, 0, 0)), Acad::eOk);
        ASSERT_EQ(ml->appendSeg(AcGePoint3d(5, 0, 0)), Acad::eOk);
        AppendToModelSpace(d->Database(), ml);
        SaveExpecting(*d, Temp("loose_style.dxf"), "",
                      "cannot write 1 multilines in a new style of no dictionary");
    }

    // Entries the file's records could not take.
    const struct Refused
    {
        const wchar_t* key;
        bool group;
        const char* refusal;
    } refused[] = {
        {L"ACAD_COLOR", false,
         "cannot write 1 dictionary entry ACAD_COLOR (the drawing has an entry of that name)"},
        {L"STRAY", true, "cannot write 1 AcDbGroup (dictionary entry STRAY)"},
    };
    for (const Refused& r : refused)
    {
        SCOPED_TRACE(r.refusal);
        auto d = OpenOrFail(Data("kinds_2018.dxf"));
        ASSERT_TRUE(d);
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(d->Database()->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
        AcDbObject* obj = r.group ? static_cast<AcDbObject*>(new AcDbGroup())
                                  : static_cast<AcDbObject*>(new AcDbDictionary());
        AcDbObjectId id;
        ASSERT_EQ(nod->setAt(r.key, obj, id), Acad::eOk);
        obj->close();
        nod->close();
        SaveExpecting(*d, Temp("dictionary_refused.dxf"), "", r.refusal);
    }
}

// A multiline style of the file that the session changed keeps every setting
// of its records the database does not hold: description, fill, flags, end
// angles, and each remaining element's colour and linetype.
TEST(DxfSave, ChangedMultilineStyleKeepsTheSettingsOfItsRecords)
{
    const std::string plain = ReadFile(Data("kinds_2018.dxf"));
    const std::string standard =
        "AcDbMlineStyle\n  2\nStandard\n 70\n0\n  3\n\n 62\n256\n 51\n90.0\n 52\n90.0\n 71\n2\n"
        " 49\n0.5\n 62\n256\n  6\nBYLAYER\n 49\n-0.5\n 62\n256\n  6\nBYLAYER\n";
    const std::string dressed =
        "AcDbMlineStyle\n  2\nStandard\n 70\n1\n  3\nTwo walls\n 62\n3\n 51\n80.0\n 52\n100.0\n"
        " 71\n2\n 49\n0.5\n 62\n1\n  6\nContinuous\n 49\n-0.5\n 62\n5\n  6\nBYBLOCK\n";
    const size_t at = plain.find(standard);
    ASSERT_NE(at, std::string::npos);
    const std::string in = Temp("dressed_style.dxf");
    WriteFile(in, std::string(plain).replace(at, standard.size(), dressed));

    const std::string settings = "\"description\": \"Two walls\", \"flags\": 1, \"fill_color\": 3, "
                                 "\"start_angle\": 80.0, \"end_angle\": 100.0, \"elements\": ";
    const struct Case
    {
        const char* name;
        std::function<void(AcDbMlineStyle*)> change;
        const char* elements; // [offset, colour, linetype], descending
    } cases[] = {
        {"an element moved: it keeps its colour and linetype",
         [](AcDbMlineStyle* s)
         {
             ASSERT_EQ(s->removeElementAt(1), Acad::eOk);
             AcCmColor blue;
             blue.setColorIndex(5);
             int index = 0;
             ASSERT_EQ(s->addElement(index, -1.5, blue, AcDbObjectId(), false), Acad::eOk);
         },
         "[[0.5, 1, \"Continuous\"], [-1.5, 5, \"BYBLOCK\"]]"},
        {"an element recoloured in place",
         [](AcDbMlineStyle* s)
         {
             ASSERT_EQ(s->removeElementAt(0), Acad::eOk);
             AcCmColor green;
             green.setColorIndex(3);
             int index = 0;
             ASSERT_EQ(s->addElement(index, 0.5, green, AcDbObjectId(), false), Acad::eOk);
         },
         "[[0.5, 3, \"Continuous\"], [-0.5, 5, \"BYBLOCK\"]]"},
        {"an element added between the file's",
         [](AcDbMlineStyle* s)
         {
             int index = 0;
             ASSERT_EQ(s->addElement(index, 0.0, AcCmColor(), AcDbObjectId(), false), Acad::eOk);
         },
         "[[0.5, 1, \"Continuous\"], [0.0, 256, \"BYLAYER\"], [-0.5, 5, \"BYBLOCK\"]]"},
        {"an element removed",
         [](AcDbMlineStyle* s) { ASSERT_EQ(s->removeElementAt(0), Acad::eOk); },
         "[[-0.5, 5, \"BYBLOCK\"]]"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto d = OpenOrFail(in);
        ASSERT_TRUE(d);
        const AcDbObjectId mline = FirstOf(d->Database(), L"AcDbMline");
        AcDbMline* ml = nullptr;
        ASSERT_EQ(acdbOpenObject(ml, mline, AcDb::kForRead), Acad::eOk);
        const AcDbObjectId styleId = ml->style();
        ml->close();
        AcDbMlineStyle* style = nullptr;
        ASSERT_EQ(acdbOpenObject(style, styleId, AcDb::kForWrite), Acad::eOk);
        c.change(style);
        style->close();
        const std::string out = Temp("dressed_style_" + std::to_string(n++) + ".dxf");
        ASSERT_TRUE(SaveExpecting(*d, out, "", ""));
        std::string report;
        EXPECT_EQ(CheckSaved(out, in, false,
                             "{\"mline_styles\": {\"Standard\": {" + settings + c.elements +
                                 "}}, \"mlines\": [{\"style\": \"Standard\", \"lines\": " +
                                 ExplodedLinesJson(mline) + "}]}",
                             report),
                  1);
        EXPECT_EQ(report, "changed: MLINE " + dxf::HandleText(mline.handle().value()) +
                              "\nchanged: MLINESTYLE " + dxf::HandleText(styleId.handle().value()) +
                              "\n");
    }
}

// Objects of a file's dictionaries that the session erased, or took out of
// their dictionary: the entry and the object's records leave the file, and
// nothing else of it changes, in the file's version or another.
TEST(DxfSave, ErasedDictionaryEntriesLeaveTheFile)
{
    // A file with a multiline style of its own besides the standard one.
    const std::string styled = Temp("two_styles.dxf");
    {
        auto d = OpenOrFail(Data("kinds_2018.dxf"));
        ASSERT_TRUE(d);
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(d->Database()->getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
        AcDbObject* stylesObj = nullptr;
        ASSERT_EQ(nod->getAt(L"ACAD_MLINESTYLE", stylesObj, AcDb::kForWrite), Acad::eOk);
        nod->close();
        auto* style = new AcDbMlineStyle();
        style->initMlineStyle();
        style->setName(L"SPARE");
        AcDbObjectId id;
        ASSERT_EQ(AcDbDictionary::cast(stylesObj)->setAt(L"SPARE", style, id), Acad::eOk);
        style->close();
        stylesObj->close();
        ASSERT_TRUE(SaveExpecting(*d, styled, "", ""));
    }
    enum Way
    {
        kErase,
        kTakeOut
    };
    const struct Case
    {
        const char* name;
        bool group; // the file's first group, or its style SPARE
        Way way;
        const char* version; // another one than the file's, or ""
    } cases[] = {
        {"group erased", true, kErase, ""},
        {"group taken out", true, kTakeOut, ""},
        {"style erased", false, kErase, ""},
        {"style taken out", false, kTakeOut, ""},
        {"group erased, saved as 2000", true, kErase, "AC1015"},
        {"style taken out, saved as 2010", false, kTakeOut, "AC1024"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto d = OpenOrFail(styled);
        ASSERT_TRUE(d);
        AcDbDatabase* db = d->Database();
        AcDbDictionary* dict = nullptr;
        if (c.group)
            ASSERT_EQ(db->getGroupDictionary(dict, AcDb::kForWrite), Acad::eOk);
        else
        {
            AcDbDictionary* nod = nullptr;
            ASSERT_EQ(db->getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
            AcDbObject* obj = nullptr;
            ASSERT_EQ(nod->getAt(L"ACAD_MLINESTYLE", obj, AcDb::kForWrite), Acad::eOk);
            nod->close();
            dict = AcDbDictionary::cast(obj);
            ASSERT_TRUE(dict);
        }
        ASSERT_FALSE(dict->entries().empty());
        const std::wstring key = c.group ? dict->entries().begin()->first : L"SPARE";
        const std::string dictHandle = dxf::HandleText(dict->objectId().handle().value());
        AcDbObjectId id;
        ASSERT_EQ(dict->getAt(key.c_str(), id), Acad::eOk);
        if (c.way == kTakeOut)
            ASSERT_EQ(dict->remove(key.c_str()), Acad::eOk);
        dict->close();
        if (c.way == kErase)
        {
            AcDbObject* obj = nullptr;
            ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite), Acad::eOk);
            ASSERT_EQ(obj->erase(), Acad::eOk);
            obj->close();
        }
        const std::string handle = dxf::HandleText(id.handle().value());

        const std::string out = Temp("erased_entry_" + std::to_string(n++) + ".dxf");
        ASSERT_TRUE(SaveExpecting(*d, out, c.version, ""));
        std::string report;
        EXPECT_EQ(CheckSaved(out, "", false, "", report), 0) << report;
        // The object is missing, its dictionary changed by the entry alone.
        dxf::Document in, saved;
        in.Load(styled);
        saved.Load(out);
        EXPECT_EQ(saved.ByHandle(handle), nullptr);
        const dxf::Range* was = in.ByHandle(dictHandle);
        const dxf::Range* now = saved.ByHandle(dictHandle);
        ASSERT_TRUE(was && now);
        auto pairs = [](const dxf::Document& doc, const dxf::Range& r)
        {
            std::vector<std::string> out;
            for (size_t i = r.begin; i < r.end; ++i)
                out.push_back(std::to_string(doc.Buffer()[i].code) + " " +
                              std::string(doc.Buffer().Trimmed(i)));
            return out;
        };
        std::vector<std::string> expected = pairs(in, *was);
        const std::string entry = "350 " + handle;
        auto at = std::find(expected.begin(), expected.end(), entry);
        ASSERT_NE(at, expected.end());
        expected.erase(at - 1, at + 1);
        EXPECT_EQ(pairs(saved, *now), expected);

        // Read back, the dictionary has no such entry.
        auto back = OpenOrFail(out);
        ASSERT_TRUE(back);
        AcDbDictionary* backDict = nullptr;
        if (c.group)
            ASSERT_EQ(back->Database()->getGroupDictionary(backDict, AcDb::kForRead), Acad::eOk);
        else
        {
            AcDbDictionary* nod = nullptr;
            ASSERT_EQ(back->Database()->getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
            AcDbObject* obj = nullptr;
            ASSERT_EQ(nod->getAt(L"ACAD_MLINESTYLE", obj, AcDb::kForRead), Acad::eOk);
            nod->close();
            backDict = AcDbDictionary::cast(obj);
            ASSERT_TRUE(backDict);
        }
        EXPECT_FALSE(backDict->has(key.c_str()));
        if (!c.group)
            EXPECT_TRUE(backDict->has(L"Standard"));
        backDict->close();
    }
}

// A group of the file erased or taken out of the group dictionary: its former
// members' records no longer name it among their reactors (a text that was in
// no other group loses its list of reactors), and they keep naming the groups
// they are still in.
TEST(DxfSave, FormerMembersOfADroppedGroupNoLongerNameIt)
{
    // The file's text and first line in a group of their own; the line is
    // also in the file's anonymous group.
    const std::string grouped = Temp("text_and_line_grouped.dxf");
    std::string lineHandle, textHandle;
    {
        auto d = OpenOrFail(Data("kinds_2018.dxf"));
        ASSERT_TRUE(d);
        AcDbDatabase* db = d->Database();
        const AcDbObjectId text = FirstOf(db, L"AcDbText"), line = FirstOf(db, L"AcDbLine");
        textHandle = dxf::HandleText(text.handle().value());
        lineHandle = dxf::HandleText(line.handle().value());
        AcDbDictionary* groups = nullptr;
        ASSERT_EQ(db->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
        auto* g = new AcDbGroup();
        AcDbObjectId gid;
        ASSERT_EQ(groups->setAt(L"PAIR", g, gid), Acad::eOk);
        groups->close();
        ASSERT_EQ(g->append(text), Acad::eOk);
        ASSERT_EQ(g->append(line), Acad::eOk);
        g->close();
        ASSERT_TRUE(SaveExpecting(*d, grouped, "", ""));
    }
    const struct Case
    {
        const char* what;
        bool erase; // else taken out of the dictionary
        const char* version;
    } cases[] = {
        {"erased", true, ""},
        {"taken out", false, ""},
        {"erased, saved as 2000", true, "AC1015"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto d = OpenOrFail(grouped);
        ASSERT_TRUE(d);
        AcDbDictionary* groups = nullptr;
        ASSERT_EQ(d->Database()->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
        AcDbObjectId gid;
        ASSERT_EQ(groups->getAt(L"PAIR", gid), Acad::eOk);
        std::vector<std::string> others; // the groups that stay
        for (const auto& [name, other] : groups->entries())
            if (other != gid)
                others.push_back(dxf::HandleText(other.handle().value()));
        ASSERT_EQ(others.size(), 1u);
        if (!c.erase)
            ASSERT_EQ(groups->remove(L"PAIR"), Acad::eOk);
        groups->close();
        if (c.erase)
        {
            AcDbObject* g = nullptr;
            ASSERT_EQ(acdbOpenObject(g, gid, AcDb::kForWrite), Acad::eOk);
            ASSERT_EQ(g->erase(), Acad::eOk);
            g->close();
        }
        const std::string pair = dxf::HandleText(gid.handle().value());
        ASSERT_NE(ReadFile(grouped).find("\n330\n" + pair + "\n"), std::string::npos);

        const std::string out = Temp("dropped_group_" + std::to_string(n++) + ".dxf");
        ASSERT_TRUE(SaveExpecting(*d, out, c.version, ""));
        std::string report;
        EXPECT_EQ(CheckSaved(out, "", false,
                             "{\"group_count\": 1, \"groups\": [{\"members\": [\"LINE\", "
                             "\"LINE\"]}]}",
                             report),
                  0)
            << report;
        // Nothing names the group any more; the text names no reactor at all.
        EXPECT_EQ(ReadFile(out).find("\n330\n" + pair + "\n"), std::string::npos);
        dxf::Document saved;
        saved.Load(out);
        const dxf::Range* text = saved.ByHandle(textHandle);
        ASSERT_TRUE(text);
        for (size_t i = text->begin; i < text->end; ++i)
            EXPECT_NE(saved.Buffer().Trimmed(i), "{ACAD_REACTORS");
        const dxf::Range* line = saved.ByHandle(lineHandle);
        ASSERT_TRUE(line);
        std::vector<std::string> reactors;
        for (size_t i = line->begin; i + 1 < line->end; ++i)
            if (saved.Buffer().Trimmed(i) == "{ACAD_REACTORS")
                for (size_t k = i + 1; k < line->end && saved.Buffer()[k].code == 330; ++k)
                    reactors.emplace_back(saved.Buffer().Trimmed(k));
        EXPECT_EQ(reactors, others);
    }
}

// Regions made from curves: a square with one side bulged out as a half
// circle, and a circle. The regions of the drawing's own curves are read back
// from the modeller's data, text up to DXF 2010 and binary in the data section
// from 2013; R12 has no regions.
TEST(DxfSave, NewRegionsAreSavedWithTheirBoundaryInEveryVersionThatHasThem)
{
    const struct Case
    {
        std::string input;
        const char* version;
        const char* refusal;
        const char* warning;
    } cases[] = {
        {Data("kinds_2018.dxf"), "", "", ""},
        {Data("kinds_2018.dxf"), "AC1015", "", ""},
        {Data("kinds_2018.dxf"), "AC1018", "", ""},
        {Data("kinds_2018.dxf"), "AC1021", "", ""},
        {Data("kinds_2018.dxf"), "AC1024", "", ""},
        {Data("kinds_2018.dxf"), "AC1027", "", ""},
        {Data("kinds_r12.dxf"), "", "", "cannot hold 2 regions; saved as DXF 2018"},
        {Data("kinds_r12.dxf"), "AC1009", "DXF R12 cannot hold 2 regions", ""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input + " as " + c.version);
        auto d = OpenOrFail(c.input);
        ASSERT_TRUE(d);
        // The curves in no particular order, two of them against the loop.
        AcDbVoidPtrArray curves, regions;
        curves.append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
        curves.append(new AcDbLine(AcGePoint3d(0, 10, 0), AcGePoint3d(10, 10, 0)));
        curves.append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 10, 0)));
        curves.append(new AcDbArc(AcGePoint3d(10, 5, 0), 5, -kPi / 2, kPi / 2));
        curves.append(new AcDbCircle(AcGePoint3d(30, 0, 0), AcGeVector3d::kZAxis, 2));
        ASSERT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
        for (int i = 0; i < curves.length(); ++i)
            delete static_cast<AcDbEntity*>(curves[i]);
        ASSERT_EQ(regions.length(), 2);
        for (int i = 0; i < regions.length(); ++i)
            AppendToModelSpace(d->Database(), static_cast<AcDbEntity*>(regions[i]));

        const std::string out = Temp("regions_" + std::to_string(n++) + ".dxf");
        if (!SaveExpecting(*d, out, c.version, c.refusal))
            continue;
        if (*c.warning)
        {
            ASSERT_EQ(d->Warnings().size(), 1u);
            EXPECT_NE(d->Warnings()[0].find(c.warning), std::string::npos) << d->Warnings()[0];
        }
        const bool converted = d->Doc().IsR12() || *c.version;
        std::string report;
        EXPECT_EQ(CheckSaved(out, c.input, converted,
                             "{\"regions\": ["
                             "{\"vertices\": [[0, 0, 0], [10, 0, 0], [10, 10, 0], [0, 10, 0]], "
                             "\"curves\": [\"straight-curve\", \"ellipse-curve\", "
                             "\"straight-curve\", \"straight-curve\"], "
                             "\"mids\": [null, [15, 5, 0], null, null]}, "
                             "{\"vertices\": [[32, 0, 0]], \"curves\": [\"ellipse-curve\"], "
                             "\"mids\": [[28, 0, 0]]}]}",
                             report),
                  0)
            << report;
    }

    // A drawing that has a data section keeps its records and gets one more:
    // the region saved above comes back as the file's, a new one joins it.
    {
        const std::string first = Temp("regions_0.dxf"), second = Temp("regions_again.dxf");
        auto d = OpenOrFail(first);
        ASSERT_TRUE(d);
        AcDbVoidPtrArray curves, regions;
        curves.append(new AcDbCircle(AcGePoint3d(50, 0, 0), AcGeVector3d::kZAxis, 1));
        ASSERT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
        delete static_cast<AcDbEntity*>(curves[0]);
        ASSERT_EQ(regions.length(), 1);
        AppendToModelSpace(d->Database(), static_cast<AcDbEntity*>(regions[0]));
        ASSERT_TRUE(SaveExpecting(*d, second, "", ""));
        std::string report;
        EXPECT_EQ(CheckSaved(second, first, false,
                             "{\"regions\": ["
                             "{\"vertices\": [[0, 0, 0], [10, 0, 0], [10, 10, 0], [0, 10, 0]], "
                             "\"curves\": [\"straight-curve\", \"ellipse-curve\", "
                             "\"straight-curve\", \"straight-curve\"], "
                             "\"mids\": [null, [15, 5, 0], null, null]}, "
                             "{\"vertices\": [[32, 0, 0]], \"curves\": [\"ellipse-curve\"], "
                             "\"mids\": [[28, 0, 0]]}, "
                             "{\"vertices\": [[51, 0, 0]], \"curves\": [\"ellipse-curve\"], "
                             "\"mids\": [[49, 0, 0]]}]}",
                             report),
                  0)
            << report;
    }

    // Regions the modeller's data cannot describe.
    const struct Refused
    {
        std::function<AcDbRegion*()> make;
        const char* refusal;
    } refused[] = {
        {[] { return new AcDbRegion(); }, "cannot write 1 empty regions"},
    };
    for (const Refused& r : refused)
    {
        SCOPED_TRACE(r.refusal);
        auto d = OpenOrFail(Data("kinds_2018.dxf"));
        ASSERT_TRUE(d);
        AcDbRegion* region = r.make();
        ASSERT_TRUE(region);
        AppendToModelSpace(d->Database(), region);
        SaveExpecting(*d, Temp("region_refused.dxf"), "", r.refusal);
    }
}

// Regions bounded by splines keep them exact: the modeller's B-spline has the
// spline's control points and weights, runs from vertex to vertex of the loop
// and passes where the spline does halfway along its parameters. A cubic
// through points closed by a line, a quarter circle as a rational quadratic
// closed by two lines, and a closed periodic cubic on its own (its knots do
// not clamp it: written clamped, the same curve); text and binary data.
TEST(DxfSave, RegionsBoundedBySplinesKeepTheExactCurve)
{
    // [x, y, z] or, with a weight, [x, y, z, w].
    auto point = [](const AcGePoint3d& p, double weight = 0)
    {
        std::ostringstream s;
        s.precision(17);
        s << "[" << p.x << ", " << p.y << ", " << p.z;
        if (weight > 0)
            s << ", " << weight;
        s << "]";
        return s.str();
    };
    // The expected boundary: its vertices, curve kinds, middle points and, for
    // splines whose data is written as it stands, their control points.
    struct Shape
    {
        const char* what;
        std::vector<AcDbCurve*> curves;
        bool polesAsGiven;
    };
    auto spline = [](int degree, bool periodic, std::vector<AcGePoint3d> poles,
                     std::vector<double> knots, std::vector<double> weights)
    {
        AcGePoint3dArray p;
        for (const AcGePoint3d& q : poles)
            p.append(q);
        AcGeDoubleArray k, w;
        for (double v : knots)
            k.append(v);
        for (double v : weights)
            w.append(v);
        return new AcDbSpline(degree, !weights.empty(), periodic, periodic, p, k, w);
    };
    const double h = std::sqrt(0.5);
    auto shapes = [&]
    {
        AcGePoint3dArray fit;
        for (auto p : {AcGePoint3d(0, 0, 0), AcGePoint3d(5, 3, 0), AcGePoint3d(10, 0, 0)})
            fit.append(p);
        return std::vector<Shape>{
            {"cubic through points",
             {new AcDbSpline(fit), new AcDbLine(AcGePoint3d(10, 0, 0), AcGePoint3d(0, 0, 0))},
             true},
            {"rational quarter circle",
             {spline(2, false, {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {0, 0, 0, 1, 1, 1},
                     {1, h, 1}),
              new AcDbLine(AcGePoint3d(0, 10, 0), AcGePoint3d(0, 0, 0)),
              new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0))},
             true},
            {"periodic cubic",
             {spline(3, true,
                     {{20, 0, 0}, {24, 0, 0}, {26, 3, 0}, {24, 6, 0}, {20, 6, 0}, {18, 3, 0}},
                     {0, 1, 2, 3, 4, 5, 6}, {})},
             false},
        };
    };
    const char* versions[] = {"AC1015", "AC1021", "AC1024", "AC1027", "AC1032"};
    int n = 0;
    for (const char* version : versions)
        for (Shape& shape : shapes())
        {
            SCOPED_TRACE(std::string(shape.what) + " as " + version);
            auto d = OpenOrFail(Data("kinds_2018.dxf"));
            ASSERT_TRUE(d);
            AcDbVoidPtrArray curves, regions;
            for (AcDbCurve* c : shape.curves)
                curves.append(c);
            ASSERT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
            for (AcDbCurve* c : shape.curves)
                delete c;
            ASSERT_EQ(regions.length(), 1);
            auto* region = static_cast<AcDbRegion*>(regions[0]);
            // The loop as the region runs it, from its own pieces.
            std::string vertices, kinds, mids, poles;
            AcDbVoidPtrArray pieces;
            ASSERT_EQ(region->explode(pieces), Acad::eOk);
            for (int i = 0; i < pieces.length(); ++i)
            {
                std::unique_ptr<AcDbCurve> c(static_cast<AcDbCurve*>(pieces[i]));
                const char* sep = i ? ", " : "";
                AcGePoint3d start, mid;
                double t0 = 0, t1 = 0;
                c->getStartPoint(start);
                c->getStartParam(t0);
                c->getEndParam(t1);
                c->getPointAtParam((t0 + t1) / 2, mid);
                vertices += sep + point(start);
                auto* sp = AcDbSpline::cast(c.get());
                kinds += sep + std::string(sp ? "\"intcurve-curve\"" : "\"straight-curve\"");
                mids += sep + (sp ? point(mid) : "null");
                std::string list = "null";
                if (sp && shape.polesAsGiven)
                {
                    list = "[";
                    for (int k = 0; k < sp->numControlPoints(); ++k)
                    {
                        AcGePoint3d q;
                        sp->getControlPointAt(k, q);
                        list += (k ? ", " : "") + point(q, sp->isRational() ? sp->weightAt(k) : 0);
                    }
                    list += "]";
                }
                poles += sep + list;
            }
            AppendToModelSpace(d->Database(), region);
            const std::string out = Temp("spline_region_" + std::to_string(n++) + ".dxf");
            if (!SaveExpecting(*d, out, version, ""))
                continue;
            std::string report;
            EXPECT_EQ(CheckSaved(out, Data("kinds_2018.dxf"), true,
                                 "{\"regions\": [{\"vertices\": [" + vertices + "], \"curves\": [" +
                                     kinds + "], \"mids\": [" + mids + "], \"poles\": [" + poles +
                                     "]}]}",
                                 report),
                      0)
                << report;
        }
}

} // namespace
