// Helpers of the gap-bridging tests: the shared run context with the
// tolerances of a search in custom mode, element lists and captured debugger
// traces (support/element_fixture.h), and the new elements a stage made.
#pragma once
#include "support/element_fixture.h"
#include "geometry/convex_hull.h"

#include <utility>
#include <vector>

// Every test runs inside a command run's context with main tolerance 0.01
// (sub 0.001, elemental 1e-5), the settings' boundary optimisation as it is
// and cancellation cleared; no hull may outlive a test.
class SnapTest : public SearchRunTest
{
protected:
    SnapTest() : SearchRunTest(0.01, true) {}
    void TearDown() override;
};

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
