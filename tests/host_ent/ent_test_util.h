// Helpers of the entity tests: point comparison and ownership of the entities
// that explode and split hand out.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "db/acdb.h"

#define EXPECT_PT_NEAR(a, b, tol)                                                                  \
    do                                                                                             \
    {                                                                                              \
        const AcGePoint3d pa_ = (a), pb_ = (b);                                                    \
        EXPECT_LE(pa_.distanceTo(pb_), tol)                                                        \
            << "(" << pa_.x << ", " << pa_.y << ", " << pa_.z << ") vs (" << pb_.x << ", "         \
            << pb_.y << ", " << pb_.z << ")";                                                      \
    } while (0)

// Takes ownership of the entities in an array the host filled.
inline std::vector<std::unique_ptr<AcDbEntity>> own(const AcDbVoidPtrArray& arr)
{
    std::vector<std::unique_ptr<AcDbEntity>> out;
    for (int i = 0; i < arr.length(); ++i)
        out.emplace_back(static_cast<AcDbEntity*>(arr[i]));
    return out;
}

inline double curveLength(const AcDbCurve& c)
{
    double e = 0.0, d = -1.0;
    EXPECT_EQ(c.getEndParam(e), Acad::eOk);
    EXPECT_EQ(c.getDistAtParam(e, d), Acad::eOk);
    return d;
}

inline AcGePoint3d startOf(const AcDbCurve& c)
{
    AcGePoint3d p;
    EXPECT_EQ(c.getStartPoint(p), Acad::eOk);
    return p;
}

inline AcGePoint3d endOf(const AcDbCurve& c)
{
    AcGePoint3d p;
    EXPECT_EQ(c.getEndPoint(p), Acad::eOk);
    return p;
}

inline AcGeDoubleArray params(std::initializer_list<double> v)
{
    AcGeDoubleArray a;
    for (double d : v)
        a.append(d);
    return a;
}

inline AcGePoint3dArray points(std::initializer_list<AcGePoint3d> v)
{
    AcGePoint3dArray a;
    for (const AcGePoint3d& p : v)
        a.append(p);
    return a;
}

// A drawing of its own with blocks made in one call.
struct TestDrawing
{
    AcDbDatabase db;

    // A block of the given entities (the block owns them afterwards).
    AcDbObjectId makeBlock(const ACHAR* name, const AcGePoint3d& origin,
                           std::vector<AcDbEntity*> entities)
    {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        AcDbBlockTableRecord* rec = new AcDbBlockTableRecord();
        rec->setName(name);
        rec->setOrigin(origin);
        AcDbObjectId id;
        EXPECT_EQ(table->add(id, rec), Acad::eOk);
        for (AcDbEntity* e : entities)
        {
            EXPECT_EQ(rec->appendAcDbEntity(e), Acad::eOk);
            e->close();
        }
        rec->close();
        table->close();
        return id;
    }
};
