#include "snap_support.h"

#include "geometry/element_passes.h"
#include "services/settings_data.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Debugger traces reach stderr only when TOLVANE_TRACE is set.
struct TraceSwitch
{
    TraceSwitch() { setenv("TOLVANE_TRACE", "1", 1); }
} g_TraceSwitch;

double Round(double value)
{
    return std::round(value * 1e9) / 1e9;
}
} // namespace

void SnapTest::TearDown()
{
    EXPECT_TRUE(g_HullMap.empty()) << "hulls left in the registry";
    g_HullMap.clear();
    SearchRunTest::TearDown();
}

Edge MakeEdge(const AcGePoint2d& a, const AcGePoint2d& b)
{
    std::pair<double, double> p(Round(a.x), Round(a.y));
    std::pair<double, double> q(Round(b.x), Round(b.y));
    if (q < p)
        std::swap(p, q);
    return Edge(p, q);
}

Edge EdgeOf(const CQndElement& element)
{
    return MakeEdge(element.GetStartPoint(), element.GetEndPoint());
}

std::vector<const CQndElement*> MadeAfter(const ElementList& elements, int32_t id)
{
    std::vector<const CQndElement*> made;
    for (const CQndElement* element : elements)
        if (element->m_Id > id)
            made.push_back(element);
    return made;
}

bool HasElementWithId(const ElementList& elements, int32_t id)
{
    for (const CQndElement* element : elements)
        if (element->m_Id == id)
            return true;
    return false;
}

FixPointValue Slots::Add(double x, double y)
{
    m_Slots.push_back(HullSlot());
    return FixPointValue(BoostPoint(x, y), &m_Slots.back());
}

CQndConvexHull* HullInSlot(const FixPointValue& member)
{
    const HullRef* ref = member.second->Hull();
    return ref == nullptr ? nullptr : (*ref)->second;
}

bool SlotHoldsTrue(const FixPointValue& member)
{
    return member.second->IsInside();
}
