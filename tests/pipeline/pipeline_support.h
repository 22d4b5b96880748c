// Helpers of the search and output tests: drawings of squares and circles in
// a line, the engine run over everything in the drawing (directly or on its
// worker threads), and the objects the run added to the drawing.
#pragma once
#include "../engine/engine_support.h"
#include "services/result_codes.h"

#include <string>
#include <vector>

// The settings every test starts from: polylines on the current layer in the
// current colour, width 0, islands, groups and boundary optimisation on.
class PipelineTest : public EngineTest
{
protected:
    void SetUp() override;
};

// Four lines from (x, y) with the side; z is the elevation.
std::vector<AcDbObjectId> AddSquare(double x, double y, double side, double z = 0.0,
                                    AcDbObjectId space = AcDbObjectId::kNull);

// Selects everything in the drawing through the prompt.
void SelectAll(CDivData& engine);
// The search and BUILD ALL, each on the engine's worker as the dialog runs them.
void FindOnWorker(CDivData& engine);
void CreateAllOnWorker(CDivData& engine);

// One created object as the tests compare it.
struct OutputObject
{
    AcDbObjectId id;
    bool hatch = false;
    double area = 0.0;
    int loops = 0;                     // hatch loops
    std::vector<AcGePoint3d> vertices; // polyline vertices, world coordinates
    std::vector<double> bulges;
    double width = 0.0;
    AcGeVector3d normal;
    AcDbObjectId layer;
    AcCmColor color;
};

// Polylines and hatches of the space that are not in `before`, in order of appending.
std::vector<OutputObject> NewObjects(const std::vector<AcDbObjectId>& before,
                                     AcDbObjectId space = AcDbObjectId::kNull);
// Entity ids of every group of the drawing, group by group.
std::vector<std::vector<AcDbObjectId>> Groups();
// Areas, ascending, of the given objects.
std::vector<double> SortedAreas(const std::vector<OutputObject>& objects);
