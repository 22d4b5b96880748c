#include "db/ent_blockref.h"

#include <cmath>
#include <cwchar>

#include "db/db_symbol_table.h"
#include "db/ent_ocs.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDbBlockReference, AcDbEntity, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent,
                        0, INSERT, "AutoCAD");

AcDbBlockReference::AcDbBlockReference() = default;
AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRec)
    : m_Block(blockTableRec), m_Position(position)
{
}
AcDbBlockReference::~AcDbBlockReference() = default;
AcRxObject* AcDbBlockReference::clone() const
{
    return new AcDbBlockReference(*this);
}

bool AcDbBlockReference::valid() const
{
    return isFinite(m_Position) && isFinite(m_Rotation) && isFinite(m_Scale.sx) &&
           isFinite(m_Scale.sy) && isFinite(m_Scale.sz) && m_Scale.sx != 0.0 && m_Scale.sy != 0.0 &&
           m_Scale.sz != 0.0;
}

Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId id)
{
    return setField(m_Block, id);
}

Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& position)
{
    return setField(m_Position, position);
}

Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& scale)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    for (double f : {scale.sx, scale.sy, scale.sz})
        if (!isFinite(f) || f == 0.0)
            return Acad::eInvalidInput;
    m_Scale = scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::setRotation(double rotation)
{
    return setField(m_Rotation, normAngle(rotation), isFinite(rotation));
}

Acad::ErrorStatus AcDbBlockReference::setNormal(const AcGeVector3d& normal)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    const AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    m_Normal = n;
    return Acad::eOk;
}

AcGePoint3d AcDbBlockReference::blockOrigin() const
{
    AcDbBlockTableRecord* rec = nullptr;
    if (m_Block.isNull() || acdbOpenObject(rec, m_Block, AcDb::kForRead) != Acad::eOk)
        return AcGePoint3d::kOrigin;
    const AcGePoint3d o = rec->origin();
    rec->close();
    return o;
}

AcGeMatrix3d AcDbBlockReference::blockTransform() const
{
    AcGeMatrix3d scale;
    m_Scale.getMatrix(scale);
    const AcGePoint3d origin = blockOrigin();
    return AcGeMatrix3d::translation(m_Position.asVector()) * ocsToWcs(m_Normal) *
           AcGeMatrix3d::rotation(m_Rotation, AcGeVector3d::kZAxis) * scale *
           AcGeMatrix3d::translation(-origin.asVector());
}

Acad::ErrorStatus AcDbBlockReference::setBlockTransform(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isAffine(xform))
        return Acad::eInvalidInput;
    const AcGeVector3d c0(xform.entry[0][0], xform.entry[1][0], xform.entry[2][0]);
    const AcGeVector3d c1(xform.entry[0][1], xform.entry[1][1], xform.entry[2][1]);
    const AcGeVector3d c2(xform.entry[0][2], xform.entry[1][2], xform.entry[2][2]);
    const double l0 = c0.length(), l1 = c1.length(), l2 = c2.length();
    if (!(l0 > 0.0 && l1 > 0.0 && l2 > 0.0))
        return Acad::eInvalidInput;
    const double tol = 1e-9;
    if (std::fabs(c0.dotProduct(c1)) > tol * l0 * l1 ||
        std::fabs(c0.dotProduct(c2)) > tol * l0 * l2 ||
        std::fabs(c1.dotProduct(c2)) > tol * l1 * l2)
        return Acad::eCannotScaleNonUniformly;
    // Keep the normal when the z column still runs along it (a mirror in the
    // plane then shows as a negative y factor).
    AcGeVector3d n = c2 / l2;
    double sz = l2;
    if (n.isParallelTo(m_Normal))
    {
        sz = c2.dotProduct(m_Normal);
        n = m_Normal;
    }
    AcGeVector3d ox, oy;
    ocsAxes(n, ox, oy);
    const double rot = std::atan2(c0.dotProduct(oy), c0.dotProduct(ox));
    const AcGeVector3d yDir = oy * std::cos(rot) - ox * std::sin(rot);
    const double sy = c1.dotProduct(yDir);
    const AcGePoint3d origin = blockOrigin();
    m_Normal = n;
    m_Rotation = normAngle(rot);
    m_Scale.set(l0, sy, sz);
    m_Position = xform * origin;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!valid() || !isAffine(xform))
        return Acad::eInvalidInput;
    AcDbBlockReference probe(*this);
    const Acad::ErrorStatus es = probe.setBlockTransform(xform * blockTransform());
    if (es != Acad::eOk)
        return es;
    m_Position = probe.m_Position;
    m_Scale = probe.m_Scale;
    m_Rotation = probe.m_Rotation;
    m_Normal = probe.m_Normal;
    return Acad::eOk;
}

namespace entgeom
{
bool appendMapped(const AcDbEntity& ent, const AcGeMatrix3d& xform, AcDbVoidPtrArray& out,
                  int depth)
{
    AcDbEntity* copy = nullptr;
    if (ent.getTransformedCopy(xform, copy) == Acad::eOk && copy != nullptr)
    {
        out.append(copy);
        return true;
    }
    // A nested reference that the map would shear, a polyline under a
    // non-uniform scale, ...: its pieces, each mapped.
    if (depth > 32)
        return false;
    AcDbVoidPtrArray pieces;
    if (ent.explode(pieces) != Acad::eOk)
        return false;
    bool any = false;
    for (int i = 0; i < pieces.length(); ++i)
    {
        AcDbEntity* piece = static_cast<AcDbEntity*>(pieces[i]);
        if (piece != nullptr)
            any = appendMapped(*piece, xform, out, depth + 1) || any;
        delete piece;
    }
    return any;
}
} // namespace entgeom

static bool onLayerZero(const AcDbEntity& ent)
{
    ACHAR* name = ent.layer();
    const bool zero = name != nullptr && std::wcscmp(name, ACRX_T("0")) == 0;
    acutDelBuffer(name);
    return zero;
}

Acad::ErrorStatus AcDbBlockReference::explode(AcDbVoidPtrArray& entitySet) const
{
    if (!valid())
        return Acad::eInvalidInput;
    AcDbBlockTableRecord* rec = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(rec, m_Block, AcDb::kForRead);
    if (es != Acad::eOk)
        return es;
    const AcGeMatrix3d xform = blockTransform();
    AcDbBlockTableRecordIterator* it = nullptr;
    es = rec->newIterator(it);
    if (es != Acad::eOk)
    {
        rec->close();
        return es;
    }
    for (it->start(); !it->done(); it->step())
    {
        AcDbEntity* ent = nullptr;
        if (it->getEntity(ent, AcDb::kForRead) != Acad::eOk)
            continue;
        const int from = entitySet.length();
        appendMapped(*ent, xform, entitySet);
        const bool zero = onLayerZero(*ent);
        for (int i = from; i < entitySet.length(); ++i)
        {
            AcDbEntity* piece = static_cast<AcDbEntity*>(entitySet[i]);
            if (piece->color().isByBlock())
                piece->setColor(color());
            if (zero && !layerId().isNull())
                piece->setLayer(layerId(), true, true);
        }
        ent->close();
    }
    delete it;
    rec->close();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& extents) const
{
    AcDbVoidPtrArray pieces;
    const Acad::ErrorStatus es = explode(pieces);
    if (es != Acad::eOk)
        return es;
    extents = AcDbExtents();
    for (int i = 0; i < pieces.length(); ++i)
    {
        AcDbEntity* piece = static_cast<AcDbEntity*>(pieces[i]);
        AcDbExtents e;
        if (piece->getGeomExtents(e) == Acad::eOk)
            extents.addExt(e);
        delete piece;
    }
    return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}
