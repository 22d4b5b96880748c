// Drawing entities: the properties every entity has and the geometric
// operations the concrete classes implement.
#pragma once
#include <string>

#include "db/cm_color.h"
#include "db/db_object.h"
#include "ge/acge.h"

// An axis-aligned box in world coordinates. A new box is empty (minimum
// above maximum) until a point is added.
class AcDbExtents
{
public:
    AcDbExtents();
    AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max);

    AcGePoint3d minPoint() const { return m_Min; }
    AcGePoint3d maxPoint() const { return m_Max; }
    bool isEmpty() const { return m_Min.x > m_Max.x; }
    Acad::ErrorStatus set(const AcGePoint3d& min, const AcGePoint3d& max);
    void addPoint(const AcGePoint3d& pt);
    void addExt(const AcDbExtents& src);
    void expandBy(const AcGeVector3d& vec);
    // The box of the transformed corners.
    void transformBy(const AcGeMatrix3d& mat);

private:
    AcGePoint3d m_Min;
    AcGePoint3d m_Max;
};

class AcDbEntity : public AcDbObject
{
public:
    ACRX_DECLARE_MEMBERS(AcDbEntity);
    ~AcDbEntity() override;

    // The block table record that holds the entity; null while not resident.
    AcDbObjectId blockId() const;

    AcCmColor color() const { return m_Color; }
    virtual Acad::ErrorStatus setColor(const AcCmColor& color, bool doSubents = true);
    Adesk::UInt16 colorIndex() const { return m_Color.colorIndex(); }
    virtual Acad::ErrorStatus setColorIndex(Adesk::UInt16 colorIndex, bool doSubents = true);

    // The layer's name in a new buffer the caller frees with acutDelBuffer;
    // null when the entity has no layer.
    ACHAR* layer() const;
    AcDbObjectId layerId() const { return m_LayerId; }
    // The layer of that name in the entity's database (the working database
    // for a new entity); eKeyNotFound when there is none.
    virtual Acad::ErrorStatus setLayer(const ACHAR* newVal, bool doSubents = true,
                                       bool allowHiddenLayer = false);
    // eNullObjectId, eWrongObjectType for an id that is no layer, eInvalidLayer
    // for a hidden layer unless allowed.
    virtual Acad::ErrorStatus setLayer(AcDbObjectId newVal, bool doSubents = true,
                                       bool allowHiddenLayer = false);

    // The linetype by name ("ByLayer" by default); kept as text.
    ACHAR* linetype() const;
    virtual Acad::ErrorStatus setLinetype(const ACHAR* newVal, bool doSubents = true);
    double linetypeScale() const { return m_LinetypeScale; }
    virtual Acad::ErrorStatus setLinetypeScale(double newVal, bool doSubents = true);

    AcDb::Visibility visibility() const { return m_Visibility; }
    virtual Acad::ErrorStatus setVisibility(AcDb::Visibility newVal, bool doSubents = true);

    // Colour, layer, linetype, linetype scale and visibility of another entity.
    Acad::ErrorStatus setPropertiesFrom(const AcDbEntity* pEntity, bool doSubents = true);
    // The current layer and colour of the database (the working one for null).
    void setDatabaseDefaults(AcDbDatabase* pDb = nullptr);

    // Geometry, implemented by the concrete classes. The base answers
    // eNotApplicable (extents: eInvalidExtents) and changes nothing.
    virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform);
    // A transformed clone; eNotApplicable when the class cannot be copied or
    // transformed.
    virtual Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& xform,
                                                 AcDbEntity*& pEnt) const;
    virtual Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const;
    virtual bool isPlanar() const { return false; }
    // New entities (not resident, owned by the caller) appended to entitySet.
    virtual Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const;
    virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;

protected:
    AcDbEntity();
    AcDbEntity(const AcDbEntity& other) = default;
    AcDbEntity& operator=(const AcDbEntity& other) = default;

private:
    AcCmColor m_Color;
    AcDbObjectId m_LayerId;
    std::wstring m_Linetype;
    double m_LinetypeScale = 1.0;
    AcDb::Visibility m_Visibility = AcDb::kVisible;
};
