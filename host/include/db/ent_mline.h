// The multiline and its style: parallel elements at offsets from a chain of
// vertices in the plane of a normal. Explode gives one line per element and
// segment, mitred at the inner vertices.
#pragma once
#include <vector>

#include "db/db_entity.h"

namespace Mline
{
enum MlineJustification
{
    kTop = 0,
    kZero = 1,
    kBottom = 2
};
} // namespace Mline

class AcDbMlineStyle : public AcDbObject
{
public:
    ACRX_DECLARE_MEMBERS(AcDbMlineStyle);
    AcDbMlineStyle();
    ~AcDbMlineStyle() override;
    AcRxObject* clone() const override;

    // The standard style: elements at +0.5 and -0.5.
    void initMlineStyle();
    const ACHAR* name() const { return m_Name.c_str(); }
    Acad::ErrorStatus setName(const ACHAR* name);
    int numElements() const { return static_cast<int>(m_Elements.size()); }
    // Elements are kept in descending order of offset.
    Acad::ErrorStatus addElement(int& elementIndex, double offset, const AcCmColor& color,
                                 AcDbObjectId linetypeId, bool checkIfReferenced = true);
    Acad::ErrorStatus getElementAt(int elem, double& offset, AcCmColor& color,
                                   AcDbObjectId& linetypeId) const;
    Acad::ErrorStatus removeElementAt(int elem);

private:
    struct Element
    {
        double offset;
        AcCmColor color;
        AcDbObjectId linetype;
    };
    std::wstring m_Name = ACRX_T("STANDARD");
    std::vector<Element> m_Elements;
};

class AcDbMline : public AcDbEntity
{
public:
    ACRX_DECLARE_MEMBERS(AcDbMline);
    AcDbMline();
    ~AcDbMline() override;
    AcRxObject* clone() const override;

    // The multiline style; the null id draws the standard +0.5 / -0.5.
    AcDbObjectId style() const { return m_Style; }
    Acad::ErrorStatus setStyle(const AcDbObjectId& styleId);
    Mline::MlineJustification justification() const { return m_Justification; }
    Acad::ErrorStatus setJustification(Mline::MlineJustification justification);
    double scale() const { return m_Scale; }
    Acad::ErrorStatus setScale(double scale);
    AcGeVector3d normal() const { return m_Normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    bool closedMline() const { return m_Closed; }
    Acad::ErrorStatus setClosedMline(bool closed);
    Acad::ErrorStatus appendSeg(const AcGePoint3d& newVertex);
    Acad::ErrorStatus removeLastSeg(AcGePoint3d& lastVertex);
    int numVertices() const { return static_cast<int>(m_Vertices.size()); }
    AcGePoint3d vertexAt(int index) const;
    Acad::ErrorStatus moveVertexAt(int index, const AcGePoint3d& newPosition);

    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

private:
    AcDbObjectId m_Style;
    Mline::MlineJustification m_Justification = Mline::kTop;
    double m_Scale = 1.0;
    AcGeVector3d m_Normal = AcGeVector3d::kZAxis;
    bool m_Closed = false;
    std::vector<AcGePoint3d> m_Vertices;
};

// Host extension: the elements' offsets of a multiline as it draws them, from
// its style (the standard +0.5 / -0.5 without one that opens), shifted by its
// justification and scaled.
std::vector<double> acdbHostMlineOffsets(const AcDbMline& mline);
