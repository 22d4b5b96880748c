// Helpers of the gap-bridging tests: a run context with the tolerances of a
// search in custom mode, element lists built one element per call, the
// debugger traces captured around a call and the new elements a stage made.
#pragma once
#include "support/search_run.h"
#include "arx.h"
#include "geometry/convex_hull.h"
#include "geometry/element.h"
#include "geometry/fuzz_data.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

const double kPi = 3.14159265358979323846;


// Every test runs inside a command run's context with main tolerance 0.01
// (sub 0.001, elemental 1e-5) and cancellation cleared; no hull may outlive
// a test.
class SnapTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CAppContext* m_Context = nullptr;
};

// An element list that owns its elements.
class Elements
{
public:
    Elements() = default;
    Elements(const Elements&) = delete;
    Elements& operator=(const Elements&) = delete;
    ~Elements();

    CQndElement* Line(double x1, double y1, double x2, double y2);
    CQndElement* Line(const AcGePoint2d& a, const AcGePoint2d& b);
    CQndElement* Point(double x, double y);
    CQndElement* Add(CQndElement* element);
    int32_t MaxId() const;

    ElementList m_List;
};

// Debugger output (stderr) written while action runs.
std::string CaptureTraces(const std::function<void()>& action);

// A segment with its ends in a canonical order, for comparing edges.
typedef std::pair<std::pair<double, double>, std::pair<double, double>> Edge;
Edge MakeEdge(const AcGePoint2d& a, const AcGePoint2d& b);
// The ends of a line element as an Edge, rounded to 1e-9.
Edge EdgeOf(const CQndElement& element);
// The elements whose id is greater than id: what a stage made.
std::vector<const CQndElement*> MadeAfter(const ElementList& elements, int32_t id);
bool HasElementWithId(const ElementList& elements, int32_t id);

// Cluster members over slots the test owns.
class Slots
{
public:
    // A member at (x, y) with a new empty slot.
    FixPointValue Add(double x, double y);
    HullSlotDeque m_Slots;
};

// The hull a member's slot names, or null.
CQndConvexHull* HullInSlot(const FixPointValue& member);
bool SlotHoldsTrue(const FixPointValue& member);

int CountOf(const std::string& text, const std::string& what);
