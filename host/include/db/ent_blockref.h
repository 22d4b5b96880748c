// The block reference (insert): a block table record placed at a position,
// scaled, rotated about its normal. Explode gives transformed copies of the
// block's entities; nested references stay references (transformed).
#pragma once
#include "db/db_entity.h"

class AcDbBlockReference : public AcDbEntity
{
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockReference);
    AcDbBlockReference();
    AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRec);
    ~AcDbBlockReference() override;
    AcRxObject* clone() const override;

    AcDbObjectId blockTableRecord() const { return m_Block; }
    Acad::ErrorStatus setBlockTableRecord(AcDbObjectId id);
    // In world coordinates: where the block's origin goes.
    AcGePoint3d position() const { return m_Position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGeScale3d scaleFactors() const { return m_Scale; }
    // eInvalidInput for a zero or non-finite factor.
    Acad::ErrorStatus setScaleFactors(const AcGeScale3d& scale);
    // About the normal, in the object system of the normal.
    double rotation() const { return m_Rotation; }
    Acad::ErrorStatus setRotation(double rotation);
    AcGeVector3d normal() const { return m_Normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

    // Block coordinates to world coordinates: translate the block origin to
    // the position after scaling, rotating and the object system.
    AcGeMatrix3d blockTransform() const;
    // eCannotScaleNonUniformly for a matrix with shear or perspective.
    Acad::ErrorStatus setBlockTransform(const AcGeMatrix3d& xform);

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // Every entity of the block (erased ones skipped), transformed. Under a
    // non-uniform scale circles and arcs become ellipses and polylines give
    // their segments; a nested reference that the scale would shear gives its
    // own content. Entities on layer "0" take the reference's layer, colour
    // by block the reference's colour.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

private:
    bool valid() const;
    // The block's origin, read from its record (the world origin when it cannot be opened).
    AcGePoint3d blockOrigin() const;

    AcDbObjectId m_Block;
    AcGePoint3d m_Position;
    AcGeScale3d m_Scale;
    double m_Rotation = 0.0;
    AcGeVector3d m_Normal = AcGeVector3d::kZAxis;
};

namespace entgeom
{
// A copy of the entity mapped by any affine matrix: the transformed copy when
// the class allows it, else its exploded pieces mapped one by one. Appends to
// out; false when nothing could be made.
bool appendMapped(const AcDbEntity& ent, const AcGeMatrix3d& xform, AcDbVoidPtrArray& out,
                  int depth = 0);
} // namespace entgeom
