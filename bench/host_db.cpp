// The database calls the engine makes per curve: open and close by id,
// walking a block table record, appending under the document lock.
#include <benchmark/benchmark.h>

#include <vector>

#include "arx.h"

namespace
{
struct Drawing
{
    explicit Drawing(int lines) : db(new AcDbDatabase(true))
    {
        AcDbBlockTable* table = nullptr;
        db->getBlockTable(table, AcDb::kForRead);
        table->getAt(ACDB_MODEL_SPACE, modelSpace);
        table->close();
        AcDbBlockTableRecord* ms = nullptr;
        acdbOpenObject(ms, modelSpace, AcDb::kForWrite);
        for (int i = 0; i < lines; ++i)
        {
            AcDbLine* line = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 1, 0));
            AcDbObjectId id;
            ms->appendAcDbEntity(id, line);
            line->close();
            ids.push_back(id);
        }
        ms->close();
    }
    ~Drawing() { delete db; }
    AcDbDatabase* db;
    AcDbObjectId modelSpace;
    std::vector<AcDbObjectId> ids;
};

void BM_OpenCloseForRead(benchmark::State& state)
{
    Drawing d(1000);
    size_t i = 0;
    for (auto _ : state)
    {
        AcDbEntity* ent = nullptr;
        acdbOpenObject(ent, d.ids[i++ % d.ids.size()], AcDb::kForRead);
        benchmark::DoNotOptimize(ent->blockId());
        ent->close();
    }
}
BENCHMARK(BM_OpenCloseForRead);

void BM_WalkModelSpace(benchmark::State& state)
{
    Drawing d(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        AcDbBlockTableRecord* ms = nullptr;
        acdbOpenObject(ms, d.modelSpace, AcDb::kForRead);
        AcDbBlockTableRecordIterator* it = nullptr;
        ms->newIterator(it);
        int n = 0;
        for (; !it->done(); it->step())
        {
            AcDbEntity* ent = nullptr;
            if (it->getEntity(ent, AcDb::kForRead) == Acad::eOk)
            {
                ++n;
                ent->close();
            }
        }
        delete it;
        ms->close();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WalkModelSpace)->Arg(10000);

void BM_AppendUnderDocLock(benchmark::State& state)
{
    Drawing d(0);
    for (auto _ : state)
    {
        AcAxDocLock lock(d.db);
        AcDbBlockTableRecord* ms = nullptr;
        acdbOpenObject(ms, d.modelSpace, AcDb::kForWrite);
        AcDbLine* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
        AcDbObjectId id;
        ms->appendAcDbEntity(id, line);
        line->close();
        ms->close();
    }
}
BENCHMARK(BM_AppendUnderDocLock);
} // namespace

BENCHMARK_MAIN();
