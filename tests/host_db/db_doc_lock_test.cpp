// The document lock between threads, and the database used from worker
// threads while the command thread reads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "support/drawing_builder.h"
#include "test_curve.h"

using tolvane_test::DrawingBuilder;

namespace
{
// Restores the wait time of lock requests at the end of a test.
struct LockWait
{
    explicit LockWait(unsigned ms) : old(AcAxDocLock::setWaitMilliseconds(ms)) {}
    ~LockWait() { AcAxDocLock::setWaitMilliseconds(old); }
    unsigned old;
};

// What a worker does to add an entity: lock, open the record, append, close.
AcDbObjectId appendUnderLock(AcDbObjectId block, AcDbEntity* ent,
                             Acad::ErrorStatus* lockStatus = nullptr)
{
    AcDbObjectId id;
    AcAxDocLock lock(block.database());
    if (lockStatus != nullptr)
        *lockStatus = lock.lockStatus();
    if (lock.lockStatus() != Acad::eOk)
        return id;
    AcDbBlockTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, block, AcDb::kForWrite) != Acad::eOk)
        return id;
    rec->appendAcDbEntity(id, ent);
    ent->close();
    rec->close();
    return id;
}

TEST(DocLock, RefusedLockReportsItsStatusAndTheDrawingStaysUnchanged)
{
    DrawingBuilder d;
    LockWait wait(50);
    std::promise<void> locked, release;
    std::thread holder(
        [&]
        {
            AcAxDocLock lock(d.db());
            EXPECT_EQ(lock.lockStatus(), Acad::eOk);
            locked.set_value();
            release.get_future().wait();
        });
    locked.get_future().wait();

    Acad::ErrorStatus status = Acad::eOk;
    std::unique_ptr<TestCurve> refused(Segment(0, 0, 1, 1));
    AcDbObjectId id = appendUnderLock(d.modelSpace(), refused.get(), &status);
    EXPECT_EQ(status, Acad::eLockViolation);
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(refused->isNewObject());
    EXPECT_TRUE(d.entities().empty());
    // Writing past the lock is refused as well; reading is not.
    AcDbBlockTableRecord* rec = nullptr;
    EXPECT_EQ(acdbOpenObject(rec, d.modelSpace(), AcDb::kForWrite), Acad::eLockViolation);
    if (rec != nullptr)
        rec->close();
    EXPECT_EQ(acdbOpenObject(rec, d.modelSpace(), AcDb::kForRead), Acad::eOk);
    if (rec != nullptr)
    {
        EXPECT_EQ(rec->upgradeOpen(), Acad::eLockViolation);
        rec->close();
    }

    release.set_value();
    holder.join();
    id = appendUnderLock(d.modelSpace(), refused.release(), &status);
    EXPECT_EQ(status, Acad::eOk);
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(d.entities().size(), 1u);
}

TEST(DocLock, NestsOnOneThreadAndWaitsForAShortHold)
{
    DrawingBuilder d;
    {
        AcAxDocLock outer(d.db());
        AcAxDocLock inner; // the working database: the same document
        EXPECT_EQ(outer.lockStatus(), Acad::eOk);
        EXPECT_EQ(inner.lockStatus(), Acad::eOk);
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenObject(obj, d.modelSpace(), AcDb::kForWrite), Acad::eOk);
        obj->close();
    }
    LockWait wait(5000);
    std::promise<void> locked;
    std::thread holder(
        [&]
        {
            AcAxDocLock lock(d.db());
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        });
    locked.get_future().wait();
    AcAxDocLock mine(d.db());
    EXPECT_EQ(mine.lockStatus(), Acad::eOk);
    holder.join();

    AcAxDocLock none(static_cast<AcDbDatabase*>(nullptr));
    EXPECT_EQ(none.lockStatus(), Acad::eNoDatabase);
}

// Workers append under the lock while the command thread keeps reading the
// objects already there: every append lands once, in creation order.
TEST(DocLock, WorkersAppendWhileTheCommandThreadReads)
{
    DrawingBuilder d;
    for (int i = 0; i < 50; ++i)
        d.add(Segment(0, i, 1, i));
    std::vector<AcDbObjectId> existing = d.entities();
    const int kWorkers = 4, kEach = 150;
    std::atomic<bool> done{false};
    std::vector<std::vector<AcDbObjectId>> made(kWorkers);
    std::vector<std::thread> workers;
    workers.reserve(kWorkers);
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back(
            [&, w]
            {
                for (int i = 0; i < kEach; ++i)
                {
                    AcDbObjectId id = appendUnderLock(d.modelSpace(), Segment(w, i, w + 1, i));
                    made[w].push_back(id);
                }
            });
    std::thread reader(
        [&]
        {
            long reads = 0;
            while (!done.load() || reads == 0)
            {
                for (AcDbObjectId id : existing)
                {
                    AcDbCurve* c = nullptr;
                    ASSERT_EQ(acdbOpenObject(c, id, AcDb::kForRead), Acad::eOk);
                    AcGePoint3d p;
                    EXPECT_EQ(c->getStartPoint(p), Acad::eOk);
                    c->close();
                    ++reads;
                }
            }
        });
    for (std::thread& t : workers)
        t.join();
    done = true;
    reader.join();

    std::set<AcDbObjectId> all;
    for (const auto& ids : made)
    {
        ASSERT_EQ(ids.size(), static_cast<size_t>(kEach));
        for (size_t i = 0; i < ids.size(); ++i)
        {
            ASSERT_FALSE(ids[i].isNull());
            if (i > 0)
            {
                EXPECT_LT(ids[i - 1], ids[i]); // each worker's ids in its own order
            }
            all.insert(ids[i]);
        }
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kWorkers * kEach));
    std::vector<AcDbObjectId> now = d.entities();
    EXPECT_EQ(now.size(), existing.size() + kWorkers * kEach);
    EXPECT_TRUE(std::is_sorted(now.begin(), now.end()));
}
} // namespace
