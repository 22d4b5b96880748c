// Builds drawings for tests in a few lines over the real database API, and
// compares geometry with tolerances.
//
//   DrawingBuilder d;                                  // a new working drawing
//   AcDbObjectId red = d.layer(L"Red", LayerFlags().frozen());
//   AcDbObjectId id = d.line(p, q, red);               // appended to model space
//   AcDbObjectId blk = d.block(L"Door");
//   d.circle(c, 2.0, AcDbObjectId(), blk);             // into the block
//   d.blockRef(blk, AcGePoint3d(5, 0, 0));             // a reference in model space
//   d.add(new AcDbEllipse(...));                       // any entity made with new
//
// Entities made with new are handed to the database; the builder closes them.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "arx.h"

namespace tolvane_test
{
struct LayerFlags
{
    bool isOff = false, isFrozen = false, isLocked = false, isHidden = false;
    LayerFlags& off() { return isOff = true, *this; }
    LayerFlags& frozen() { return isFrozen = true, *this; }
    LayerFlags& locked() { return isLocked = true, *this; }
    LayerFlags& hidden() { return isHidden = true, *this; }
};

class DrawingBuilder
{
public:
    // A new default drawing, made the working database until destruction.
    DrawingBuilder()
        : m_Db(new AcDbDatabase(true)), m_Previous(acdbHostApplicationServices()->workingDatabase())
    {
        acdbHostApplicationServices()->setWorkingDatabase(m_Db);
    }
    ~DrawingBuilder()
    {
        acdbHostApplicationServices()->setWorkingDatabase(m_Previous);
        delete m_Db;
    }
    DrawingBuilder(const DrawingBuilder&) = delete;
    DrawingBuilder& operator=(const DrawingBuilder&) = delete;

    AcDbDatabase* db() const { return m_Db; }

    AcDbObjectId modelSpace() const { return blockId(ACDB_MODEL_SPACE); }
    AcDbObjectId paperSpace() const { return blockId(ACDB_PAPER_SPACE); }

    AcDbObjectId blockId(const ACHAR* name) const
    {
        AcDbBlockTable* table = nullptr;
        AcDbObjectId id;
        if (m_Db->getBlockTable(table, AcDb::kForRead) == Acad::eOk)
        {
            table->getAt(name, id);
            table->close();
        }
        return id;
    }

    // The layer of that name, made when missing, with exactly these flags.
    AcDbObjectId layer(const ACHAR* name, const LayerFlags& flags = LayerFlags(),
                       Adesk::UInt16 colorIndex = 7)
    {
        AcDbLayerTable* table = nullptr;
        if (m_Db->getLayerTable(table, AcDb::kForWrite) != Acad::eOk)
            return AcDbObjectId();
        AcDbObjectId id;
        AcDbLayerTableRecord* rec = nullptr;
        if (table->getAt(name, rec, AcDb::kForWrite) != Acad::eOk)
        {
            rec = new AcDbLayerTableRecord;
            rec->setName(name);
            if (table->add(id, rec) != Acad::eOk)
            {
                delete rec;
                table->close();
                return AcDbObjectId();
            }
        }
        id = rec->objectId();
        AcCmColor color;
        color.setColorIndex(colorIndex);
        rec->setColor(color);
        rec->setIsOff(flags.isOff);
        rec->setIsFrozen(flags.isFrozen);
        rec->setIsLocked(flags.isLocked);
        rec->setIsHidden(flags.isHidden);
        rec->close();
        table->close();
        return id;
    }

    // A new block table record (an external reference when a path is given).
    AcDbObjectId block(const ACHAR* name, const ACHAR* xrefPath = nullptr)
    {
        AcDbBlockTable* table = nullptr;
        if (m_Db->getBlockTable(table, AcDb::kForWrite) != Acad::eOk)
            return AcDbObjectId();
        AcDbBlockTableRecord* rec = new AcDbBlockTableRecord;
        rec->setName(name);
        if (xrefPath != nullptr)
            rec->setPathName(xrefPath);
        AcDbObjectId id;
        if (table->add(id, rec) == Acad::eOk)
            rec->close();
        else
            delete rec;
        table->close();
        return id;
    }

    // Appends `ent` (made with new) to `space` (model space when null), on
    // `layerId` when given; the database owns it afterwards. Null on failure
    // (the entity is deleted then).
    AcDbObjectId add(AcDbEntity* ent, AcDbObjectId layerId = AcDbObjectId(),
                     AcDbObjectId space = AcDbObjectId())
    {
        if (ent == nullptr)
            return AcDbObjectId();
        if (!layerId.isNull())
            ent->setLayer(layerId, true, true);
        AcDbBlockTableRecord* rec = nullptr;
        AcDbObjectId id;
        if (acdbOpenObject(rec, space.isNull() ? modelSpace() : space, AcDb::kForWrite) !=
            Acad::eOk)
        {
            delete ent;
            return id;
        }
        if (rec->appendAcDbEntity(id, ent) == Acad::eOk)
            ent->close();
        else
            delete ent;
        rec->close();
        return id;
    }

    // add(new E(args...)).
    template <class E, class... Args> AcDbObjectId make(Args&&... args)
    {
        return add(new E(std::forward<Args>(args)...));
    }

    // Entities of the common kinds, in the XY plane unless a 3-D point says otherwise.
    AcDbObjectId line(const AcGePoint3d& start, const AcGePoint3d& end,
                      AcDbObjectId layerId = AcDbObjectId(), AcDbObjectId space = AcDbObjectId())
    {
        return add(new AcDbLine(start, end), layerId, space);
    }
    AcDbObjectId line(double x0, double y0, double x1, double y1)
    {
        return line(AcGePoint3d(x0, y0, 0.0), AcGePoint3d(x1, y1, 0.0));
    }
    AcDbObjectId arc(const AcGePoint3d& center, double radius, double startAngle, double endAngle,
                     AcDbObjectId layerId = AcDbObjectId(), AcDbObjectId space = AcDbObjectId())
    {
        return add(new AcDbArc(center, radius, startAngle, endAngle), layerId, space);
    }
    AcDbObjectId circle(const AcGePoint3d& center, double radius,
                        AcDbObjectId layerId = AcDbObjectId(), AcDbObjectId space = AcDbObjectId())
    {
        return add(new AcDbCircle(center, AcGeVector3d::kZAxis, radius), layerId, space);
    }

    // A lightweight polyline through (x, y, bulge) vertices.
    struct Vertex
    {
        double x, y, bulge;
    };
    AcDbObjectId polyline(const std::vector<Vertex>& vertices, bool closed,
                          AcDbObjectId layerId = AcDbObjectId(),
                          AcDbObjectId space = AcDbObjectId())
    {
        AcDbPolyline* pl = new AcDbPolyline(static_cast<unsigned int>(vertices.size()));
        for (size_t i = 0; i < vertices.size(); ++i)
            pl->addVertexAt(static_cast<unsigned int>(i), AcGePoint2d(vertices[i].x, vertices[i].y),
                            vertices[i].bulge);
        pl->setClosed(closed);
        return add(pl, layerId, space);
    }
    // A closed axis-parallel rectangle, counter-clockwise from (x0, y0).
    AcDbObjectId rectangle(double x0, double y0, double x1, double y1,
                           AcDbObjectId layerId = AcDbObjectId(),
                           AcDbObjectId space = AcDbObjectId())
    {
        return polyline({{x0, y0, 0.0}, {x1, y0, 0.0}, {x1, y1, 0.0}, {x0, y1, 0.0}}, true, layerId,
                        space);
    }

    // A reference to `block` at `position`, scaled and turned about its
    // normal (Z); into another block for nested references.
    AcDbObjectId blockRef(AcDbObjectId block, const AcGePoint3d& position,
                          const AcGeScale3d& scale = AcGeScale3d(1.0, 1.0, 1.0),
                          double rotation = 0.0, AcDbObjectId layerId = AcDbObjectId(),
                          AcDbObjectId space = AcDbObjectId())
    {
        AcDbBlockReference* ref = new AcDbBlockReference(position, block);
        ref->setScaleFactors(scale);
        ref->setRotation(rotation);
        return add(ref, layerId, space);
    }

    Acad::ErrorStatus erase(AcDbObjectId id)
    {
        AcDbObject* obj = nullptr;
        Acad::ErrorStatus es = acdbOpenObject(obj, id, AcDb::kForWrite);
        if (es != Acad::eOk)
            return es;
        es = obj->erase();
        obj->close();
        return es;
    }

    // The live entities of a block table record, in order.
    std::vector<AcDbObjectId> entities(AcDbObjectId space = AcDbObjectId()) const
    {
        std::vector<AcDbObjectId> ids;
        AcDbBlockTableRecord* rec = nullptr;
        if (acdbOpenObject(rec, space.isNull() ? modelSpace() : space, AcDb::kForRead) != Acad::eOk)
            return ids;
        AcDbBlockTableRecordIterator* it = nullptr;
        rec->newIterator(it);
        for (; !it->done(); it->step())
        {
            AcDbObjectId id;
            it->getEntityId(id);
            ids.push_back(id);
        }
        delete it;
        rec->close();
        return ids;
    }

    // A group of the entities in the group dictionary under `key`.
    AcDbObjectId group(const ACHAR* key, const std::vector<AcDbObjectId>& members,
                       bool anonymous = false)
    {
        AcDbDictionary* dict = nullptr;
        if (m_Db->getGroupDictionary(dict, AcDb::kForWrite) != Acad::eOk)
            return AcDbObjectId();
        AcDbGroup* grp = new AcDbGroup;
        AcDbObjectId id;
        if (dict->setAt(key, grp, id) != Acad::eOk)
        {
            delete grp;
            dict->close();
            return id;
        }
        dict->close();
        if (anonymous)
            grp->setAnonymous();
        for (AcDbObjectId m : members)
            grp->append(m);
        grp->close();
        return id;
    }

private:
    AcDbDatabase* m_Db;
    AcDbDatabase* m_Previous;
};

// ----------------------------------------------------------- comparisons

inline ::testing::AssertionResult PointsNear(const AcGePoint3d& a, const AcGePoint3d& b,
                                             double tol = 1e-9)
{
    double d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                         (a.z - b.z) * (a.z - b.z));
    if (d <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ") and (" << b.x << ", " << b.y << ", "
           << b.z << ") are " << d << " apart (tolerance " << tol << ")";
}

inline ::testing::AssertionResult PointsNear(const AcGePoint2d& a, const AcGePoint2d& b,
                                             double tol = 1e-9)
{
    return PointsNear(AcGePoint3d(a.x, a.y, 0.0), AcGePoint3d(b.x, b.y, 0.0), tol);
}

inline ::testing::AssertionResult VectorsNear(const AcGeVector3d& a, const AcGeVector3d& b,
                                              double tol = 1e-9)
{
    return PointsNear(AcGePoint3d(a.x, a.y, a.z), AcGePoint3d(b.x, b.y, b.z), tol);
}

// Same direction (unit vectors compared), whatever the lengths.
inline ::testing::AssertionResult SameDirection(const AcGeVector3d& a, const AcGeVector3d& b,
                                                double tol = 1e-9)
{
    double la = a.length(), lb = b.length();
    if (la == 0.0 || lb == 0.0)
        return ::testing::AssertionFailure() << "zero-length vector";
    return VectorsNear(a / la, b / lb, tol);
}

// Both sequences hold the same points in the same order.
inline ::testing::AssertionResult PolylineNear(const std::vector<AcGePoint3d>& a,
                                               const std::vector<AcGePoint3d>& b, double tol = 1e-9)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " points against " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
    {
        ::testing::AssertionResult r = PointsNear(a[i], b[i], tol);
        if (!r)
            return ::testing::AssertionFailure() << "point " << i << ": " << r.message();
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult ExtentsNear(const AcDbExtents& box, const AcGePoint3d& min,
                                              const AcGePoint3d& max, double tol = 1e-9)
{
    ::testing::AssertionResult lo = PointsNear(box.minPoint(), min, tol);
    if (!lo)
        return ::testing::AssertionFailure() << "minimum: " << lo.message();
    ::testing::AssertionResult hi = PointsNear(box.maxPoint(), max, tol);
    if (!hi)
        return ::testing::AssertionFailure() << "maximum: " << hi.message();
    return ::testing::AssertionSuccess();
}

// The points of a curve at `n` + 1 evenly spaced parameters.
inline std::vector<AcGePoint3d> SampleCurve(const AcDbCurve* curve, int n)
{
    std::vector<AcGePoint3d> pts;
    double s = 0.0, e = 0.0;
    if (curve == nullptr || curve->getStartParam(s) != Acad::eOk ||
        curve->getEndParam(e) != Acad::eOk || n < 1)
        return pts;
    for (int i = 0; i <= n; ++i)
    {
        AcGePoint3d p;
        if (curve->getPointAtParam(s + (e - s) * i / n, p) == Acad::eOk)
            pts.push_back(p);
    }
    return pts;
}
} // namespace tolvane_test
