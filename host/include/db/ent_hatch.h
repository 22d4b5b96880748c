// The hatch: boundary loops in the plane of its normal at its elevation, given
// as polylines (points and bulges) or as edges (2-D lines, circular and
// elliptical arcs, splines), with a pattern and a style.
#pragma once
#include <memory>
#include <vector>

#include "db/db_entity.h"

class AcDbHatch : public AcDbEntity
{
public:
    ACRX_DECLARE_MEMBERS(AcDbHatch);
    enum HatchPatternType
    {
        kUserDefined = 0,
        kPreDefined = 1,
        kCustomDefined = 2
    };
    enum HatchStyle
    {
        kNormal = 0,
        kOuter = 1,
        kIgnore = 2
    };
    enum HatchLoopType
    {
        kDefault = 0,
        kExternal = 1,
        kPolyline = 2,
        kDerived = 4,
        kTextbox = 8,
        kOutermost = 0x10,
        kNotClosed = 0x20,
        kSelfIntersecting = 0x40,
        kTextIsland = 0x80,
        kDuplicate = 0x100
    };
    enum HatchEdgeType
    {
        kLine = 1,
        kCirArc = 2,
        kEllArc = 3,
        kSpline = 4
    };

    AcDbHatch();
    AcDbHatch(const AcDbHatch& other);
    ~AcDbHatch() override;
    AcRxObject* clone() const override;

    HatchPatternType patternType() const { return m_PatternType; }
    const ACHAR* patternName() const { return m_PatternName.c_str(); }
    // eInvalidInput for a null or empty name.
    Acad::ErrorStatus setPattern(HatchPatternType type, const ACHAR* name);
    bool isSolidFill() const;
    HatchStyle hatchStyle() const { return m_Style; }
    Acad::ErrorStatus setHatchStyle(HatchStyle style);
    AcGeVector3d normal() const { return m_Normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double elevation() const { return m_Elevation; }
    Acad::ErrorStatus setElevation(double elevation);
    bool associative() const { return m_Associative; }
    Acad::ErrorStatus setAssociative(bool isAssociative);

    // A polyline loop: one bulge per point (or none: all straight). A last
    // point equal to the first closes the loop without a segment of its own.
    Acad::ErrorStatus appendLoop(Adesk::Int32 loopType, const AcGePoint2dArray& vertices,
                                 const AcGeDoubleArray& bulges);
    // An edge loop: AcGeCurve2d pointers with their HatchEdgeType; the hatch
    // keeps copies, the caller keeps the curves.
    Acad::ErrorStatus appendLoop(Adesk::Int32 loopType, const AcGeVoidPointerArray& edgePtrs,
                                 const AcGeIntArray& edgeTypes);
    int numLoops() const { return static_cast<int>(m_Loops.size()); }
    Adesk::Int32 loopTypeAt(int loopIndex) const;
    Acad::ErrorStatus getLoopAt(int loopIndex, Adesk::Int32& loopType, AcGePoint2dArray& vertices,
                                AcGeDoubleArray& bulges) const;
    // The edges stay the hatch's; do not delete them.
    Acad::ErrorStatus getLoopAt(int loopIndex, Adesk::Int32& loopType,
                                AcGeVoidPointerArray& edgePtrs, AcGeIntArray& edgeTypes) const;
    Acad::ErrorStatus removeLoopAt(int loopIndex);

    // Checks the loops (closed, finite) and prepares the fill; eInvalidInput
    // for a hatch without loops or with an open or broken one.
    Acad::ErrorStatus evaluateHatch(bool underEstimateNumLines = false);
    bool isEvaluated() const { return m_Evaluated; }
    // The filled area: loops alternate between filled and hole by nesting.
    Acad::ErrorStatus getArea(double& area) const;
    // Each loop as a closed outline of points in the plane (arcs sampled).
    Acad::ErrorStatus getLoopOutline(int loopIndex, AcGePoint2dArray& outline) const;

    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    // Shape-keeping maps only.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

private:
    struct Loop;
    std::vector<std::unique_ptr<Loop>> m_Loops;
    HatchPatternType m_PatternType = kPreDefined;
    std::wstring m_PatternName = ACRX_T("SOLID");
    HatchStyle m_Style = kNormal;
    AcGeVector3d m_Normal = AcGeVector3d::kZAxis;
    double m_Elevation = 0.0;
    bool m_Associative = false;
    bool m_Evaluated = false;
};
