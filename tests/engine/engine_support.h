// Helpers of the engine tests: a fresh working drawing and a run context per
// test, entities appended to spaces and blocks in a line, selections answered
// through the host's script, and the host's output captured around a call.
#pragma once
#include "arx.h"
#include "engine/div_data.h"
#include "rx/host_script.h"
#include "services/app_context.h"
#include "services/settings_data.h"
#include "support/drawing_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

const double kPi = 3.14159265358979323846;

// Every test runs on its own empty drawing, inside a command run's context.
class EngineTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<tolvane_test::DrawingBuilder> m_Drawing;
    AcDbDatabase* m_Db = nullptr;
    CAppContext* m_Context = nullptr;
};

AcDbObjectId ModelSpaceId(AcDbDatabase* db = nullptr);
AcDbObjectId PaperSpaceId(AcDbDatabase* db = nullptr);

// Appends the entity to the block table record and closes it.
AcDbObjectId Append(AcDbEntity* entity, AcDbObjectId blockId = AcDbObjectId::kNull);
// A new block of that name holding the entities (closed), for references.
AcDbObjectId MakeBlock(const std::wstring& name, const std::vector<AcDbEntity*>& entities,
                       AcDbDatabase* db = nullptr);
// A reference to the block, appended to the record.
AcDbObjectId Insert(AcDbObjectId blockId, const AcGePoint3d& position, const AcGeScale3d& scale,
                    AcDbObjectId spaceId = AcDbObjectId::kNull);

AcDbLine* NewLine(double x1, double y1, double z1, double x2, double y2, double z2);
AcDbLine* NewLine(double x1, double y1, double x2, double y2);
// An open lightweight polyline through the points.
AcDbPolyline* NewPolyline(const std::vector<AcGePoint2d>& points, bool closed = false);

// Entities in the record, in order of appending.
std::vector<AcDbObjectId> EntitiesOf(AcDbObjectId blockId);

// Answers the next prompts with these script lines.
void Answer(const std::vector<std::wstring>& lines);

struct HostOutput
{
    std::string boxes;  // message boxes and command line
    std::string traces; // debugger output
};
HostOutput CaptureHostOutput(const std::function<void()>& action);

// A class derived from the spline class, as a helix is: exact-class rules must
// not take it for a spline.
class DerivedSpline : public AcDbSpline
{
public:
    explicit DerivedSpline(const AcGePoint3dArray& fit) : AcDbSpline(fit) {}
    AcRxClass* isA() const override;
};
AcGePoint3dArray WavePoints();

// Texts of the message boxes shown since the last call, oldest first.
std::vector<std::wstring> TakeWarnings();

// The relations of the engine's map, source by source.
std::vector<AcDbObjectId> SourcesOf(const EntityMap& map);
