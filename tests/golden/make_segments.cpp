// Writes a generated line drawing (random segments, rooms or a line grid, see
// tests/support/segment_sets.h) through the host's drawing writer:
//
//   tolvane-segments random|rooms|grid SIZE OUT.dxf
#include "arx.h"
#include "dxf/dxf_drawing.h"
#include "support/segment_sets.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: tolvane-segments random|rooms|grid SIZE OUT.dxf\n");
        return 2;
    }
    const std::vector<segment_sets::Segment> segments =
        segment_sets::ByName(argv[1], std::atoi(argv[2]));
    if (segments.empty())
    {
        std::fprintf(stderr, "tolvane-segments: nothing to draw for %s %s\n", argv[1], argv[2]);
        return 2;
    }
    std::unique_ptr<dxf::Drawing> drawing = dxf::Drawing::New();
    AcDbDatabase* db = drawing->Database();
    acdbHostApplicationServices()->setWorkingDatabase(db);
    AcDbBlockTable* table = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    AcDbBlockTableRecord* space = nullptr;
    table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite);
    table->close();
    for (const segment_sets::Segment& s : segments)
    {
        AcDbLine* line = new AcDbLine(AcGePoint3d(s.x1, s.y1, 0.0), AcGePoint3d(s.x2, s.y2, 0.0));
        space->appendAcDbEntity(line);
        line->close();
    }
    space->close();
    try
    {
        drawing->Save(argv[3]);
    }
    catch (const dxf::Error& e)
    {
        std::fprintf(stderr, "tolvane-segments: %s\n", e.message.c_str());
        return 1;
    }
    return 0;
}
