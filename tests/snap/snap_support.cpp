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

void SnapTest::SetUp()
{
    m_Context = new CAppContext;
    UseMainTolerance(0.01);
    g_AbortRequested = false;
    m_Context->m_StepCounter = 0;
}

void SnapTest::TearDown()
{
    EXPECT_TRUE(g_HullMap.empty()) << "hulls left in the registry";
    g_HullMap.clear();
    g_AbortRequested = false;
    delete m_Context;
}

Elements::~Elements()
{
    DeleteElements(m_List);
}

CQndElement* Elements::Add(CQndElement* element)
{
    m_List.push_back(element);
    return element;
}

CQndElement* Elements::Line(double x1, double y1, double x2, double y2)
{
    return Line(AcGePoint2d(x1, y1), AcGePoint2d(x2, y2));
}

CQndElement* Elements::Line(const AcGePoint2d& a, const AcGePoint2d& b)
{
    return Add(new CQndElement(std::vector<AcGePoint2d>{a, b}));
}

CQndElement* Elements::Point(double x, double y)
{
    return Add(new CQndElement(AcGePoint2d(x, y)));
}

int32_t Elements::MaxId() const
{
    int32_t id = 0;
    for (const CQndElement* element : m_List)
        id = std::max(id, element->m_Id);
    return id;
}

std::string CaptureTraces(const std::function<void()>& action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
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

int CountOf(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}
