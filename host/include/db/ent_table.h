// The table: a grid of rows and columns hanging from its position (the top
// left corner), rows downwards, columns along its direction, in the plane of
// its normal. Explode gives the grid lines; merged cells have no inner lines.
#pragma once
#include <vector>

#include "db/db_entity.h"

class AcDbTable : public AcDbEntity
{
public:
    ACRX_DECLARE_MEMBERS(AcDbTable);
    AcDbTable();
    ~AcDbTable() override;
    AcRxObject* clone() const override;

    AcGePoint3d position() const { return m_Position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGeVector3d direction() const { return m_Direction; }
    Acad::ErrorStatus setDirection(const AcGeVector3d& horizVector);
    AcGeVector3d normal() const { return m_Normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

    // Rows and columns keep their sizes; new ones take the last size (1 at first).
    Acad::ErrorStatus setSize(int rows, int cols);
    Acad::ErrorStatus setNumRows(int rows);
    Acad::ErrorStatus setNumColumns(int cols);
    int numRows() const { return static_cast<int>(m_RowHeights.size()); }
    int numColumns() const { return static_cast<int>(m_ColumnWidths.size()); }
    double rowHeight(int row) const;
    Acad::ErrorStatus setRowHeight(int row, double height);
    Acad::ErrorStatus setRowHeight(double height);
    double columnWidth(int col) const;
    Acad::ErrorStatus setColumnWidth(int col, double width);
    Acad::ErrorStatus setColumnWidth(double width);
    double width() const;
    double height() const;
    Acad::ErrorStatus mergeCells(int minRow, int maxRow, int minCol, int maxCol);
    bool isMergedCell(int row, int col, int* minRow = nullptr, int* maxRow = nullptr,
                      int* minCol = nullptr, int* maxCol = nullptr) const;

    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

private:
    struct Range
    {
        int minRow, maxRow, minCol, maxCol;
    };
    // The merge range holding a cell, or null.
    const Range* rangeOf(int row, int col) const;
    AcGeVector3d down() const;

    AcGePoint3d m_Position;
    AcGeVector3d m_Direction = AcGeVector3d::kXAxis;
    AcGeVector3d m_Normal = AcGeVector3d::kZAxis;
    std::vector<double> m_RowHeights;
    std::vector<double> m_ColumnWidths;
    std::vector<Range> m_Merged;
};
