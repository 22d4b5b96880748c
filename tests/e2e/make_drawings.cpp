// Writes the drawings of the end-to-end tests (tests/data/*.dxf) through the
// host's drawing writer, so they can be made again after a change:
//
//   tolvane-e2e-drawings FOLDER
#include "arx.h"
#include "dxf/dxf_drawing.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace
{
const double kPi = 3.14159265358979323846;

void Add(AcDbDatabase* db, AcDbEntity* entity)
{
    AcDbBlockTable* table = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    AcDbBlockTableRecord* space = nullptr;
    table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite);
    space->appendAcDbEntity(entity);
    entity->close();
    space->close();
    table->close();
}

void Line(AcDbDatabase* db, const AcGePoint3d& a, const AcGePoint3d& b)
{
    Add(db, new AcDbLine(a, b));
}

void Line(AcDbDatabase* db, double x1, double y1, double x2, double y2)
{
    Line(db, AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0));
}

void Square(AcDbDatabase* db, double x, double y, double side)
{
    Line(db, x, y, x + side, y);
    Line(db, x + side, y, x + side, y + side);
    Line(db, x + side, y + side, x, y + side);
    Line(db, x, y + side, x, y);
}

bool Write(const std::string& folder, const std::string& name,
           const std::function<void(AcDbDatabase*)>& draw)
{
    std::unique_ptr<dxf::Drawing> drawing = dxf::Drawing::New();
    AcDbDatabase* previous = acdbHostApplicationServices()->workingDatabase();
    acdbHostApplicationServices()->setWorkingDatabase(drawing->Database());
    draw(drawing->Database());
    acdbHostApplicationServices()->setWorkingDatabase(previous);
    try
    {
        drawing->Save(folder + "/" + name);
    }
    catch (const dxf::Error& e)
    {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), e.message.c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: tolvane-e2e-drawings FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    // A square of side 10 with a square of side 2 inside.
    ok &= Write(folder, "square_in_square.dxf",
                [](AcDbDatabase* db)
                {
                    Square(db, 0, 0, 10);
                    Square(db, 4, 4, 2);
                });
    // Two rooms of 8 x 10 and 12 x 10 and a round column of radius 1 in the larger.
    ok &= Write(folder, "rooms.dxf",
                [](AcDbDatabase* db)
                {
                    Line(db, 0, 0, 8, 0);
                    Line(db, 8, 0, 20, 0);
                    Line(db, 20, 0, 20, 10);
                    Line(db, 20, 10, 8, 10);
                    Line(db, 8, 10, 0, 10);
                    Line(db, 0, 10, 0, 0);
                    Line(db, 8, 0, 8, 10);
                    Add(db, new AcDbCircle(AcGePoint3d(14, 5, 0), AcGeVector3d::kZAxis, 1.0));
                });
    // A 3 x 3 board: lines that cross each other inside a square.
    ok &= Write(folder, "board.dxf",
                [](AcDbDatabase* db)
                {
                    Square(db, 0, 0, 9);
                    Line(db, 3, 0, 3, 9);
                    Line(db, 6, 0, 6, 9);
                    Line(db, 0, 3, 9, 3);
                    Line(db, 0, 6, 9, 6);
                });
    // A 10 x 6 rectangle with a diagonal and a circle of radius 1 beside it, on a
    // plane through (5, -3, 7) tilted 30 degrees about the axis (1, 1, 0).
    ok &= Write(folder, "tilted.dxf",
                [](AcDbDatabase* db)
                {
                    const AcGeMatrix3d onPlane =
                        AcGeMatrix3d::translation(AcGeVector3d(5, -3, 7)) *
                        AcGeMatrix3d::rotation(kPi / 6, AcGeVector3d(1, 1, 0).normal(),
                                               AcGePoint3d::kOrigin);
                    const AcGePoint3d c[4] = {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0),
                                              AcGePoint3d(10, 6, 0), AcGePoint3d(0, 6, 0)};
                    for (int i = 0; i < 4; ++i)
                        Line(db, onPlane * c[i], onPlane * c[(i + 1) % 4]);
                    Line(db, onPlane * c[0], onPlane * c[2]);
                    Add(db, new AcDbCircle(onPlane * AcGePoint3d(20, 0, 0),
                                           onPlane * AcGeVector3d::kZAxis, 1.0));
                });
    // Two lines that enclose nothing.
    ok &= Write(folder, "open_lines.dxf",
                [](AcDbDatabase* db)
                {
                    Line(db, 0, 0, 10, 0);
                    Line(db, 10, 0, 10, 10);
                });
    return ok ? 0 : 1;
}
