#include <limits>

#include "db/db_internal.h"

// ---------------------------------------------------------------- AcDbExtents

AcDbExtents::AcDbExtents()
    : m_Min(std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
            std::numeric_limits<double>::max()),
      m_Max(-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max())
{
}

AcDbExtents::AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max) : AcDbExtents()
{
    set(min, max);
}

Acad::ErrorStatus AcDbExtents::set(const AcGePoint3d& min, const AcGePoint3d& max)
{
    if (min.x > max.x || min.y > max.y || min.z > max.z)
        return Acad::eInvalidExtents;
    m_Min = min;
    m_Max = max;
    return Acad::eOk;
}

void AcDbExtents::addPoint(const AcGePoint3d& pt)
{
    m_Min.set(std::fmin(m_Min.x, pt.x), std::fmin(m_Min.y, pt.y), std::fmin(m_Min.z, pt.z));
    m_Max.set(std::fmax(m_Max.x, pt.x), std::fmax(m_Max.y, pt.y), std::fmax(m_Max.z, pt.z));
}

void AcDbExtents::addExt(const AcDbExtents& src)
{
    if (src.isEmpty())
        return;
    addPoint(src.m_Min);
    addPoint(src.m_Max);
}

void AcDbExtents::expandBy(const AcGeVector3d& vec)
{
    if (isEmpty())
        return;
    AcGePoint3d a = m_Min + vec, b = m_Max + vec;
    addPoint(a);
    addPoint(b);
}

void AcDbExtents::transformBy(const AcGeMatrix3d& mat)
{
    if (isEmpty())
        return;
    AcDbExtents box;
    for (int i = 0; i < 8; ++i)
    {
        AcGePoint3d corner((i & 1) ? m_Max.x : m_Min.x, (i & 2) ? m_Max.y : m_Min.y,
                           (i & 4) ? m_Max.z : m_Min.z);
        box.addPoint(mat * corner);
    }
    *this = box;
}

// ----------------------------------------------------------------- AcDbEntity

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbEntity, AcDbObject)

AcDbEntity::AcDbEntity() = default;
AcDbEntity::~AcDbEntity() = default;

AcDbObjectId AcDbEntity::blockId() const
{
    return ownerId();
}

Acad::ErrorStatus AcDbEntity::setColor(const AcCmColor& color, bool)
{
    return setField(m_Color, color);
}

Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 colorIndex, bool doSubents)
{
    AcCmColor c;
    Acad::ErrorStatus es = c.setColorIndex(colorIndex);
    return es != Acad::eOk ? es : setColor(c, doSubents);
}

ACHAR* AcDbEntity::layer() const
{
    AcDbGuard guard(acdbMutex());
    AcDbSymbolTableRecord* rec = AcDbSymbolTableRecord::cast(AcDbInternals::peek(m_LayerId, true));
    return rec == nullptr ? nullptr : acdbNewBuffer(rec->nameRef());
}

Acad::ErrorStatus AcDbEntity::setLayer(const ACHAR* newVal, bool doSubents, bool allowHiddenLayer)
{
    if (newVal == nullptr)
        return Acad::eInvalidInput;
    AcDbDatabase* db = database();
    if (db == nullptr)
        db = acdbHostApplicationServices()->workingDatabase();
    AcDbObjectId layerId;
    {
        AcDbGuard guard(acdbMutex());
        AcDbLayerTable* table = AcDbLayerTable::cast(AcDbInternals::peek(db->layerTableId()));
        if (table == nullptr)
            return Acad::eKeyNotFound;
        Acad::ErrorStatus es = table->getAt(newVal, layerId);
        if (es != Acad::eOk)
            return es;
    }
    return setLayer(layerId, doSubents, allowHiddenLayer);
}

Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId newVal, bool, bool allowHiddenLayer)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (newVal.isNull())
        return Acad::eNullObjectId;
    AcDbGuard guard(acdbMutex());
    AcDbObject* obj = AcDbInternals::peek(newVal, true);
    if (obj == nullptr)
        return Acad::ePermanentlyErased;
    if (obj->isErased())
        return Acad::eWasErased;
    AcDbLayerTableRecord* rec = AcDbLayerTableRecord::cast(obj);
    if (rec == nullptr)
        return Acad::eWrongObjectType;
    AcDbDatabase* mine = database();
    if (mine != nullptr && mine != newVal.database())
        return Acad::eWrongDatabase;
    if (rec->isHidden() && !allowHiddenLayer)
        return Acad::eInvalidLayer;
    m_LayerId = newVal;
    return Acad::eOk;
}

ACHAR* AcDbEntity::linetype() const
{
    return acdbNewBuffer(m_Linetype.empty() ? L"ByLayer" : m_Linetype);
}

Acad::ErrorStatus AcDbEntity::setLinetype(const ACHAR* newVal, bool)
{
    return setField(m_Linetype, newVal, newVal != nullptr && *newVal != 0);
}

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double newVal, bool)
{
    return setField(m_LinetypeScale, newVal, newVal > 0.0 && std::isfinite(newVal));
}

Acad::ErrorStatus AcDbEntity::setVisibility(AcDb::Visibility newVal, bool)
{
    return setField(m_Visibility, newVal, newVal == AcDb::kVisible || newVal == AcDb::kInvisible);
}

Acad::ErrorStatus AcDbEntity::setPropertiesFrom(const AcDbEntity* pEntity, bool)
{
    if (pEntity == nullptr)
        return Acad::eNullEntityPointer;
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    m_Color = pEntity->m_Color;
    m_LayerId = pEntity->m_LayerId;
    m_Linetype = pEntity->m_Linetype;
    m_LinetypeScale = pEntity->m_LinetypeScale;
    m_Visibility = pEntity->m_Visibility;
    return Acad::eOk;
}

void AcDbEntity::setDatabaseDefaults(AcDbDatabase* pDb)
{
    if (!assertWriteEnabled())
        return;
    if (pDb == nullptr)
        pDb = database();
    if (pDb == nullptr)
        pDb = acdbHostApplicationServices()->workingDatabase();
    m_LayerId = pDb->clayer();
    m_Color = pDb->cecolor();
}

Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d&)
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbEntity::getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& pEnt) const
{
    pEnt = nullptr;
    AcRxObject* copy = clone();
    AcDbEntity* ent = AcDbEntity::cast(copy);
    if (ent == nullptr)
    {
        delete copy;
        return Acad::eNotApplicable;
    }
    Acad::ErrorStatus es = ent->transformBy(xform);
    if (es != Acad::eOk)
    {
        delete ent;
        return es;
    }
    pEnt = ent;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::getPlane(AcGePlane&, AcDb::Planarity&) const
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray&) const
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents&) const
{
    return Acad::eInvalidExtents;
}
