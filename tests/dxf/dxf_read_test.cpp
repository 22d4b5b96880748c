// Reading drawings into the database: every entity kind in its R12 and 2018
// forms, layers and their states, blocks, external references, and refusal of
// bad drawings.
#include <cmath>

#include "dxf_test_util.h"

using namespace dxftest;

namespace
{

const double kPi = 3.14159265358979323846;

bool Near(const AcGePoint3d& p, double x, double y, double z = 0, double tol = 1e-9)
{
    return std::fabs(p.x - x) < tol && std::fabs(p.y - y) < tol && std::fabs(p.z - z) < tol;
}

struct Opened
{
    std::unique_ptr<dxf::Drawing> d;
    AcDbDatabase* db() const { return d->Database(); }
};

Opened Open(const std::string& path)
{
    Opened o;
    try
    {
        o.d = dxf::Drawing::Open(path);
    }
    catch (const dxf::Error& e)
    {
        ADD_FAILURE() << e.message;
    }
    return o;
}

TEST(DxfRead, EveryKindOf2018WithItsClassAndCount)
{
    Opened o = Open(Data("kinds_2018.dxf"));
    ASSERT_TRUE(o.d);
    AcDbDatabase* db = o.db();
    const ACHAR* ms = ACDB_MODEL_SPACE;
    struct Count
    {
        AcRxClass* cls;
        int n;
    };
    const Count counts[] = {
        {AcDbLine::desc(), 2},
        {AcDbArc::desc(), 2},
        {AcDbCircle::desc(), 1},
        {AcDbEllipse::desc(), 1},
        {AcDbSpline::desc(), 3},
        {AcDbPolyline::desc(), 1},
        {AcDb2dPolyline::desc(), 1},
        {AcDb3dPolyline::desc(), 1},
        {AcDbPoint::desc(), 1},
        {AcDbBlockReference::desc(), 8},
        {AcDbHatch::desc(), 1},
        {AcDbMline::desc(), 1},
        {AcDbMPolygon::desc(), 1},
        {acrxFindAcRxClass(L"AcDbText"), 1},
        {acrxFindAcRxClass(L"AcDbMText"), 1},
    };
    std::map<AcRxClass*, int> seen;
    for (AcDbObjectId id : EntityIds(db, ms))
    {
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
        ++seen[e->isA()];
        e->close();
    }
    for (const Count& c : counts)
        EXPECT_EQ(seen[c.cls], c.n) << c.cls->name();
    // The layout's line is in paper space, not model space.
    EXPECT_EQ(ForEach<AcDbLine>(db, L"*Paper_Space"), 1);
}

TEST(DxfRead, ModelSpaceIsTheCurrentSpaceOfAnOpenedDrawing)
{
    // Prompted selection takes its objects from the current space.
    for (const char* file : {"kinds_2018.dxf", "kinds_r12.dxf"})
    {
        Opened o = Open(Data(file));
        ASSERT_TRUE(o.d);
        AcDbBlockTable* blocks = nullptr;
        ASSERT_EQ(o.db()->getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
        AcDbObjectId modelSpace;
        ASSERT_EQ(blocks->getAt(ACDB_MODEL_SPACE, modelSpace), Acad::eOk);
        blocks->close();
        EXPECT_FALSE(modelSpace.isNull());
        EXPECT_EQ(o.db()->currentSpaceId(), modelSpace) << file;
    }
}

TEST(DxfRead, LinesArcsAndPropertiesOf2018)
{
    Opened o = Open(Data("kinds_2018.dxf"));
    ASSERT_TRUE(o.d);
    int lines = 0;
    ForEach<AcDbLine>(o.db(), ACDB_MODEL_SPACE,
                      [&](AcDbLine* l)
                      {
                          if (Near(l->startPoint(), 0, 0))
                          {
                              ++lines;
                              EXPECT_TRUE(Near(l->endPoint(), 10, 0));
                              EXPECT_EQ(LayerOf(l), "RED");
                              EXPECT_TRUE(l->color().isByLayer());
                              EXPECT_EQ(l->visibility(), AcDb::kVisible);
                          }
                          else
                          {
                              ++lines;
                              EXPECT_EQ(l->colorIndex(), 2);
                              EXPECT_EQ(l->visibility(), AcDb::kInvisible);
                          }
                      });
    EXPECT_EQ(lines, 2);
    // The arc with extrusion (0,0,-1): OCS centre (5,5) is world (-5,5); its
    // angles count about the reversed normal.
    int flipped = 0;
    ForEach<AcDbArc>(o.db(), ACDB_MODEL_SPACE,
                     [&](AcDbArc* a)
                     {
                         EXPECT_NEAR(a->radius(), 2, 1e-12);
                         if (a->normal().z < 0)
                         {
                             ++flipped;
                             EXPECT_TRUE(Near(a->center(), -5, 5));
                             AcGePoint3d s;
                             a->getStartPoint(s);
                             // OCS start (5 + 2cos30, 5 + 2sin30) mirrored in x.
                             EXPECT_TRUE(Near(s, -(5 + 2 * std::cos(kPi / 6)),
                                              5 + 2 * std::sin(kPi / 6), 0, 1e-9));
                         }
                         else
                         {
                             EXPECT_TRUE(Near(a->center(), 5, 5));
                             EXPECT_NEAR(a->startAngle(), kPi / 6, 1e-12);
                             EXPECT_NEAR(a->endAngle(), 2 * kPi / 3, 1e-12);
                         }
                     });
    EXPECT_EQ(flipped, 1);
}

TEST(DxfRead, PolylinesKeepBulgesWidthsAndHeights)
{
    Opened o = Open(Data("kinds_2018.dxf"));
    ASSERT_TRUE(o.d);
    EXPECT_EQ(ForEach<AcDbPolyline>(o.db(), ACDB_MODEL_SPACE,
                                    [](AcDbPolyline* pl)
                                    {
                                        ASSERT_EQ(pl->numVerts(), 3u);
                                        EXPECT_TRUE(pl->isClosed());
                                        double b0 = 0, b1 = 0, s = 0, e = 0;
                                        pl->getBulgeAt(0, b0);
                                        pl->getBulgeAt(1, b1);
                                        pl->getWidthsAt(2, s, e);
                                        EXPECT_EQ(b0, 1.0);
                                        EXPECT_EQ(b1, 0.0);
                                        EXPECT_EQ(s, 0.5);
                                        EXPECT_EQ(e, 0.5);
                                        AcGePoint2d p;
                                        pl->getPointAt(1, p);
                                        EXPECT_EQ(p.x, 10);
                                        EXPECT_EQ(p.y, 50);
                                        EXPECT_EQ(LayerOf(pl), "FROZEN");
                                    }),
              1);
    EXPECT_EQ(ForEach<AcDb2dPolyline>(o.db(), ACDB_MODEL_SPACE,
                                      [](AcDb2dPolyline* pl)
                                      {
                                          EXPECT_TRUE(pl->isClosed());
                                          // Start point and the arc of the bulged first segment:
                                          // the midpoint of the curve's first parameter span lies
                                          // off the chord (20,50)-(30,50).
                                          AcGePoint3d s, mid;
                                          pl->getStartPoint(s);
                                          EXPECT_TRUE(Near(s, 20, 50));
                                          pl->getPointAtParam(0.5, mid);
                                          EXPECT_NEAR(mid.x, 25, 1e-9);
                                          EXPECT_NEAR(std::fabs(mid.y - 50), 5 * 0.5,
                                                      1e-9); // sagitta = chord/2 * |bulge|
                                      }),
              1);
    EXPECT_EQ(ForEach<AcDb3dPolyline>(o.db(), ACDB_MODEL_SPACE,
                                      [](AcDb3dPolyline* pl)
                                      {
                                          AcGePoint3d e;
                                          pl->getEndPoint(e);
                                          EXPECT_TRUE(Near(e, 50, 55, 10));
                                          EXPECT_FALSE(pl->isClosed());
                                      }),
              1);
}

TEST(DxfRead, SplinesEllipsesAndPoints)
{
    Opened o = Open(Data("kinds_2018.dxf"));
    ASSERT_TRUE(o.d);
    int fit = 0, rational = 0;
    ForEach<AcDbSpline>(o.db(), ACDB_MODEL_SPACE,
                        [&](AcDbSpline* s)
                        {
                            AcGePoint3d a, b;
                            s->getStartPoint(a);
                            s->getEndPoint(b);
                            if (s->hasFitData())
                            {
                                ++fit;
                                EXPECT_EQ(s->numFitPoints(), 4);
                                EXPECT_TRUE(Near(a, 0, 20, 0, 1e-6));
                                EXPECT_TRUE(Near(b, 15, 25, 0, 1e-6));
                            }
                            if (s->isRational())
                            {
                                ++rational;
                                EXPECT_TRUE(Near(a, 0, 40, 0, 1e-9));
                                EXPECT_TRUE(Near(b, 10, 40, 0, 1e-9));
                                // Weight 2 on the middle pole: the middle is (0.25*40 + 0.5*2*45 +
                                // 0.25*40) / 1.5.
                                double t0, t1;
                                s->getStartParam(t0);
                                s->getEndParam(t1);
                                AcGePoint3d m;
                                s->getPointAtParam((t0 + t1) / 2, m);
                                EXPECT_NEAR(m.y, 65.0 / 1.5, 1e-9);
                            }
                        });
    EXPECT_EQ(fit, 1);
    EXPECT_EQ(rational, 1);
    ForEach<AcDbEllipse>(o.db(), ACDB_MODEL_SPACE,
                         [](AcDbEllipse* e)
                         {
                             EXPECT_TRUE(Near(e->center(), 30, 0));
                             EXPECT_NEAR(e->majorAxis().x, 4, 1e-12);
                             EXPECT_NEAR(e->majorAxis().y, 2, 1e-12);
                             EXPECT_NEAR(e->radiusRatio(), 0.5, 1e-12);
                             double p0, p1;
                             e->getStartParam(p0);
                             e->getEndParam(p1);
                             EXPECT_NEAR(p0, 0.5, 1e-12);
                             EXPECT_NEAR(p1, 4.0, 1e-12);
                         });
    ForEach<AcDbPoint>(o.db(), ACDB_MODEL_SPACE,
                       [](AcDbPoint* p)
                       {
                           EXPECT_TRUE(Near(p->position(), 60, 60, 1));
                           EXPECT_EQ(LayerOf(p), "LOCKED");
                       });
}

TEST(DxfRead, BlockReferencesScaledRotatedMirroredArrayedAndNested)
{
    Opened o = Open(Data("kinds_2018.dxf"));
    ASSERT_TRUE(o.d);
    std::vector<AcGePoint3d> cells;
    int single = 0, nested = 0;
    ForEach<AcDbBlockReference>(
        o.db(), ACDB_MODEL_SPACE,
        [&](AcDbBlockReference* r)
        {
            AcDbBlockTableRecord* rec = nullptr;
            ASSERT_EQ(acdbOpenObject(rec, r->blockTableRecord(), AcDb::kForRead), Acad::eOk);
            std::wstring name = rec->nameRef();
            rec->close();
            AcGeMatrix3d m = r->blockTransform();
            if (name == L"SQ" && Near(r->position(), 100, 0))
            {
                ++single;
                // The block's base point (1,1) lands on the insertion point; the
                // block's (1,2) is one unit up, scaled by -1 in y, turned 45 degrees.
                AcGePoint3d base(1, 1, 0), up(1, 2, 0);
                base.transformBy(m);
                up.transformBy(m);
                EXPECT_TRUE(Near(base, 100, 0));
                EXPECT_TRUE(Near(up, 100 + std::sin(kPi / 4), -std::cos(kPi / 4), 0, 1e-9));
            }
            else if (name == L"SQ")
            {
                cells.push_back(r->position());
            }
            else if (name == L"NEST")
            {
                ++nested;
            }
        });
    EXPECT_EQ(single, 1);
    EXPECT_EQ(nested, 1);
    ASSERT_EQ(cells.size(), 6u);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
        {
            bool found = false;
            for (const AcGePoint3d& p : cells)
                found |= Near(p, 100 + 5 * c, 20 + 4 * r);
            EXPECT_TRUE(found) << "cell " << r << "," << c;
        }
    // NEST holds a reference to SQ and a line.
    EXPECT_EQ(ForEach<AcDbBlockReference>(o.db(), L"NEST"), 1);
    EXPECT_EQ(ForEach<AcDbLine>(o.db(), L"NEST"), 1);
}

TEST(DxfRead, HatchesMlinesAndPolygons)
{
    Opened o = Open(Data("kinds_2018.dxf"));
    ASSERT_TRUE(o.d);
    ForEach<AcDbHatch>(o.db(), ACDB_MODEL_SPACE,
                       [](AcDbHatch* h)
                       {
                           ASSERT_EQ(h->numLoops(), 2);
                           Adesk::Int32 type = 0;
                           AcGePoint2dArray pts;
                           AcGeDoubleArray bulges;
                           h->getLoopAt(0, type, pts, bulges);
                           EXPECT_TRUE(type & 1) << "outer loop is external";
                           EXPECT_GE(pts.length(), 4);
                           h->getLoopAt(1, type, pts, bulges);
                           // The edge loop's half circle becomes a bulged segment of +-1.
                           bool half = false;
                           for (int i = 0; i < bulges.length(); ++i)
                               half |= std::fabs(std::fabs(bulges[i]) - 1) < 1e-9;
                           EXPECT_TRUE(half);
                           EXPECT_EQ(h->colorIndex(), 3);
                       });
    EXPECT_EQ(ForEach<AcDbMline>(o.db(), ACDB_MODEL_SPACE,
                                 [](AcDbMline* m)
                                 {
                                     EXPECT_EQ(m->numVertices(), 3);
                                     EXPECT_TRUE(Near(m->vertexAt(2), 10, 80));
                                     // Its style is the file's STANDARD style with two elements.
                                     AcDbMlineStyle* style = nullptr;
                                     ASSERT_EQ(acdbOpenObject(style, m->style(), AcDb::kForRead),
                                               Acad::eOk);
                                     EXPECT_EQ(style->numElements(), 2);
                                     style->close();
                                 }),
              1);
    EXPECT_EQ(ForEach<AcDbMPolygon>(o.db(), ACDB_MODEL_SPACE,
                                    [](AcDbMPolygon* m)
                                    {
                                        ASSERT_EQ(m->numMPolygonLoops(), 2);
                                        AcGePoint2dArray pts;
                                        AcGeDoubleArray bulges;
                                        m->getMPolygonLoopAt(1, pts, bulges);
                                        EXPECT_GE(pts.length(), 3);
                                        EXPECT_EQ(pts[0].x, 33);
                                    }),
              1);
}

TEST(DxfRead, LayerStatesAndColours)
{
    for (const char* file : {"kinds_2018.dxf", "kinds_r12.dxf"})
    {
        SCOPED_TRACE(file);
        Opened o = Open(Data(file));
        ASSERT_TRUE(o.d);
        AcDbLayerTable* t = nullptr;
        ASSERT_EQ(o.db()->getLayerTable(t, AcDb::kForRead), Acad::eOk);
        struct Want
        {
            const ACHAR* name;
            int color;
            bool off, frozen;
        };
        for (const Want& w : {Want{L"RED", 1, false, false}, Want{L"OFF", 3, true, false},
                              Want{L"FROZEN", 4, false, true}, Want{L"0", 7, false, false}})
        {
            AcDbLayerTableRecord* l = nullptr;
            ASSERT_EQ(t->getAt(w.name, l, AcDb::kForRead), Acad::eOk) << w.name;
            EXPECT_EQ(l->color().colorIndex(), w.color) << w.name;
            EXPECT_EQ(l->isOff(), w.off) << w.name;
            EXPECT_EQ(l->isFrozen(), w.frozen) << w.name;
            l->close();
        }
        if (std::string(file) == "kinds_2018.dxf")
        {
            AcDbLayerTableRecord* l = nullptr;
            ASSERT_EQ(t->getAt(L"LOCKED", l, AcDb::kForRead), Acad::eOk);
            EXPECT_TRUE(l->isLocked());
            l->close();
        }
        t->close();
    }
}

TEST(DxfRead, R12Entities)
{
    Opened o = Open(Data("kinds_r12.dxf"));
    ASSERT_TRUE(o.d);
    AcDbDatabase* db = o.db();
    EXPECT_EQ(ForEach<AcDbLine>(db, ACDB_MODEL_SPACE), 1);
    EXPECT_EQ(ForEach<AcDbArc>(db, ACDB_MODEL_SPACE), 1);
    EXPECT_EQ(ForEach<AcDbCircle>(db, ACDB_MODEL_SPACE), 1);
    EXPECT_EQ(ForEach<AcDbPoint>(db, ACDB_MODEL_SPACE), 1);
    int texts = 0;
    for (AcDbObjectId id : EntityIds(db, ACDB_MODEL_SPACE))
    {
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
        texts += std::wstring(e->isA()->name()) == L"AcDbText";
        e->close();
    }
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(ForEach<AcDb3dPolyline>(db, ACDB_MODEL_SPACE), 1);
    EXPECT_EQ(ForEach<AcDb2dPolyline>(db, ACDB_MODEL_SPACE,
                                      [](AcDb2dPolyline* pl)
                                      {
                                          AcGePoint3d mid;
                                          pl->getPointAtParam(0.5, mid);
                                          EXPECT_NEAR(std::fabs(mid.y - 50), 2.5, 1e-9);
                                      }),
              1);
    EXPECT_EQ(ForEach<AcDbBlockReference>(db, ACDB_MODEL_SPACE,
                                          [](AcDbBlockReference* r)
                                          {
                                              EXPECT_NEAR(r->rotation(), kPi / 4, 1e-12);
                                              EXPECT_NEAR(r->scaleFactors().sy, -1, 1e-12);
                                          }),
              1);
    EXPECT_EQ(ForEach<AcDb2dPolyline>(db, L"SQ"), 1);
}

TEST(DxfRead, TiltedPlaneCurvesComeToTheirWorldPlace)
{
    Opened o = Open(Sample("tilted.dxf"));
    ASSERT_TRUE(o.d);
    const double s = std::sqrt(0.5);
    // The plane's y axis is normal x (1,0,0) = (0, s, s); the circle sits at 14 x + 5 y.
    int circles = ForEach<AcDbCircle>(o.db(), ACDB_MODEL_SPACE,
                                      [&](AcDbCircle* c)
                                      {
                                          EXPECT_TRUE(Near(c->center(), 14, 5 * s, 5 * s, 1e-9));
                                          EXPECT_NEAR(c->normal().y, -s, 1e-12);
                                          EXPECT_NEAR(c->normal().z, s, 1e-12);
                                      });
    EXPECT_EQ(circles, 1);
    // The round corner's arc joins the lines (5,10) and (0,5) of the plane.
    ForEach<AcDbArc>(o.db(), ACDB_MODEL_SPACE,
                     [&](AcDbArc* a)
                     {
                         AcGePoint3d p0, p1;
                         a->getStartPoint(p0);
                         a->getEndPoint(p1);
                         EXPECT_TRUE(Near(p0, 5, 10 * s, 10 * s, 1e-9));
                         EXPECT_TRUE(Near(p1, 0, 5 * s, 5 * s, 1e-9));
                     });
    ForEach<AcDbPolyline>(o.db(), ACDB_MODEL_SPACE,
                          [&](AcDbPolyline* pl)
                          {
                              AcGePoint3d p;
                              pl->getStartPoint(p);
                              EXPECT_TRUE(Near(p, 3, 2 * s, 2 * s, 1e-9));
                          });
}

TEST(DxfRead, ExternalReferenceIsLoadedFromDisk)
{
    Opened o = Open(Sample("site.dxf"));
    ASSERT_TRUE(o.d);
    EXPECT_TRUE(o.d->Warnings().empty());
    AcDbBlockTable* t = nullptr;
    ASSERT_EQ(o.db()->getBlockTable(t, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* rec = nullptr;
    ASSERT_EQ(t->getAt(L"PARKING", rec, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(rec->isFromExternalReference());
    EXPECT_TRUE(rec->isResolved());
    EXPECT_EQ(rec->entityIds().size(), 10u);
    rec->close();
    t->close();
    EXPECT_EQ(ForEach<AcDbLine>(o.db(), L"PARKING",
                                [](AcDbLine* l) { EXPECT_EQ(LayerOf(l), "PARKING|PARKING"); }),
              9);
    // Houses nest windows; the tree array makes 12 references.
    EXPECT_EQ(ForEach<AcDbBlockReference>(o.db(), L"HOUSE"), 2);
    EXPECT_EQ(ForEach<AcDbBlockReference>(o.db(), ACDB_MODEL_SPACE), 3 + 12 + 1);
}

TEST(DxfRead, ExternalReferenceByAbsolutePath)
{
    std::string dir = Temp("xref_absolute");
    std::system(("mkdir -p '" + dir + "'").c_str());
    std::string text = ReadFile(Sample("site.dxf"));
    const std::string rel = "\nsite_parking.dxf\n", abs = "\n" + Sample("site_parking.dxf") + "\n";
    size_t at = text.find(rel);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, rel.size(), abs);
    WriteFile(dir + "/site.dxf", text);
    Opened o = Open(dir + "/site.dxf");
    ASSERT_TRUE(o.d);
    EXPECT_TRUE(o.d->Warnings().empty());
    EXPECT_EQ(EntityIds(o.db(), L"PARKING").size(), 10u);
}

TEST(DxfRead, MissingExternalReferenceIsReportedAndSkipped)
{
    std::string dir = Temp("xref_missing");
    std::system(("mkdir -p '" + dir + "'").c_str());
    std::string copy = dir + "/site.dxf";
    WriteFile(copy, ReadFile(Sample("site.dxf")));
    Opened o = Open(copy);
    ASSERT_TRUE(o.d);
    ASSERT_EQ(o.d->Warnings().size(), 1u);
    EXPECT_NE(o.d->Warnings()[0].find("site_parking.dxf"), std::string::npos) << o.d->Warnings()[0];
    EXPECT_NE(o.d->Warnings()[0].find(copy), std::string::npos);
    EXPECT_EQ(EntityIds(o.db(), L"PARKING").size(), 0u);
    EXPECT_EQ(ForEach<AcDbBlockReference>(o.db(), L"HOUSE"), 2);
}

TEST(DxfRead, CorpusDrawingsOpen)
{
    struct Case
    {
        const char* file;
        AcRxClass* cls;
        int atLeast;
    };
    const Case cases[] = {
        {"1_polylines.dxf", AcDbLine::desc(), 1},
        {"2_polylines.dxf", AcDbArc::desc(), 1},
        {"6_closed_loop_with_arcs.dxf", AcDbLine::desc(), 9},
        {"forms.dxf", AcDbEllipse::desc(), 1},
        {"hatches_1.dxf", AcDbHatch::desc(), 1},
        {"hatch_issues.dxf", AcDbHatch::desc(), 1},
        {"insert_bricscad_level_1.dxf", AcDbBlockReference::desc(), 1},
        {"POLI-ALL210_12.DXF", AcDb2dPolyline::desc(), 1},
        {"small_r13.dxf", AcDb2dPolyline::desc(), 1},
        {"acad_table_simple.dxf", AcDbTable::desc(), 1},
        {"groups.dxf", AcDbLine::desc(), 1},
        {"duplicate_handles.dxf", AcDbLine::desc(), 1},
        {"R12_with_trash_beyond_EOF.dxf", nullptr, 0},
        {"cc_dxflib.dxf", nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        Opened o = Open(Corpus(c.file));
        if (!o.d)
            continue;
        if (!c.cls)
            continue;
        int n = 0;
        for (AcDbObjectId id : EntityIds(o.db(), ACDB_MODEL_SPACE))
        {
            AcDbEntity* e = nullptr;
            if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk)
                continue;
            n += e->isA() == c.cls;
            e->close();
        }
        EXPECT_GE(n, c.atLeast);
    }
    // The six closed-loop pieces: 9 lines and 2 arcs.
    Opened loop = Open(Corpus("6_closed_loop_with_arcs.dxf"));
    ASSERT_TRUE(loop.d);
    EXPECT_EQ(ForEach<AcDbLine>(loop.db(), ACDB_MODEL_SPACE), 9);
    EXPECT_EQ(ForEach<AcDbArc>(loop.db(), ACDB_MODEL_SPACE), 2);
}

TEST(DxfRead, GroupsOfTheFileAreInTheGroupDictionary)
{
    Opened o = Open(Corpus("groups.dxf"));
    ASSERT_TRUE(o.d);
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(o.db()->getGroupDictionary(dict, AcDb::kForRead), Acad::eOk);
    EXPECT_GT(dict->numEntries(), 0u);
    for (const auto& [name, id] : dict->entries())
    {
        AcDbGroup* g = nullptr;
        ASSERT_EQ(acdbOpenObject(g, id, AcDb::kForRead), Acad::eOk);
        EXPECT_GT(g->numEntries(), 0u) << "group members resolved by handle";
        g->close();
    }
    dict->close();
}

struct Bad
{
    const char* name;
    std::string text;
    const char* expect;
};

TEST(DxfRead, BadDrawingsAreRefusedWithFileAndLine)
{
    const std::string selfRef = "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nLOOP\n 70\n0\n "
                                "10\n0\n 20\n0\n  0\nINSERT\n  2\nLOOP\n 10\n0\n 20\n0\n"
                                "  0\nENDBLK\n  0\nENDSEC\n  0\nEOF\n";
    const std::string indirect = "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nA\n  0\nINSERT\n  "
                                 "2\nB\n  0\nENDBLK\n  0\nBLOCK\n  2\nB\n  0\nINSERT\n"
                                 "  2\nA\n  0\nENDBLK\n  0\nENDSEC\n  0\nEOF\n";
    const std::string badNumber =
        "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1.5x\n 20\n0\n  0\nENDSEC\n  0\nEOF\n";
    const std::string badRadius = "  0\nSECTION\n  2\nENTITIES\n  0\nCIRCLE\n 10\n0\n 20\n0\n "
                                  "40\n-1\n  0\nENDSEC\n  0\nEOF\n";
    const Bad cases[] = {
        {"self.dxf", selfRef, ":15: block LOOP references itself"},
        {"indirect.dxf", indirect, "references itself (A -> B -> A)"},
        {"number.dxf", badNumber, ":8: invalid number '1.5x'"},
        {"radius.dxf", badRadius, "radius must be positive"},
        {"empty.dxf", "", "the drawing is empty"},
    };
    for (const Bad& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = Temp(c.name);
        WriteFile(path, c.text);
        try
        {
            dxf::Drawing::Open(path);
            ADD_FAILURE() << "accepted";
        }
        catch (const dxf::Error& e)
        {
            EXPECT_NE(e.message.find(c.expect), std::string::npos) << e.message;
            EXPECT_EQ(e.message.rfind(path, 0), 0u) << e.message;
        }
    }
}

TEST(DxfRead, HatchArcEdgeWithAbsurdAnglesIsReadPromptly)
{
    // An arc edge of 1e300 degrees: the sweep is brought into range at once, not stepwise.
    const std::string text = "  0\nSECTION\n  2\nENTITIES\n  0\nHATCH\n 10\n0\n 20\n0\n 30\n0\n  "
                             "2\nSOLID\n 70\n1\n 91\n1\n 92\n1\n"
                             " 93\n1\n 72\n2\n 10\n0\n 20\n0\n 40\n5\n 50\n1e300\n 51\n-1e300\n "
                             "73\n1\n 97\n0\n 75\n0\n 76\n1\n 98\n0\n"
                             "  0\nENDSEC\n  0\nEOF\n";
    std::string path = Temp("absurd_arc.dxf");
    WriteFile(path, text);
    Opened o = Open(path);
    ASSERT_TRUE(o.d);
    EXPECT_EQ(ForEach<AcDbHatch>(o.db(), ACDB_MODEL_SPACE,
                                 [](AcDbHatch* h) { EXPECT_EQ(h->numLoops(), 1); }),
              1);
}

TEST(DxfRead, ExternalReferenceCycleIsRefused)
{
    auto xrefDrawing = [](const char* other)
    {
        return std::string("  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nX\n 70\n4\n  1\n") + other +
               "\n 10\n0\n 20\n0\n  0\nENDBLK\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  "
               "0\nINSERT\n  2\nX\n 10\n0\n"
               " 20\n0\n  0\nENDSEC\n  0\nEOF\n";
    };
    std::string dir = Temp("cycle");
    std::system(("mkdir -p '" + dir + "'").c_str());
    WriteFile(dir + "/a.dxf", xrefDrawing("b.dxf"));
    WriteFile(dir + "/b.dxf", xrefDrawing("a.dxf"));
    try
    {
        dxf::Drawing::Open(dir + "/a.dxf");
        ADD_FAILURE() << "accepted";
    }
    catch (const dxf::Error& e)
    {
        EXPECT_NE(e.message.find("leads back"), std::string::npos) << e.message;
    }
}

} // namespace
