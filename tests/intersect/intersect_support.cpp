#include "intersect_support.h"

#include "engine/closed_loop.h"
#include "engine/graph_pruning.h"
#include "engine/loop_walk.h"
#include "engine/node_graph.h"
#include "geometry/duplicate_removal.h"
#include "geometry/element_passes.h"
#include "geometry/intersection_stage.h"
#include "services/settings_data.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace
{
struct Environment
{
    Environment() { UseOwnRunFolder("tolvane-intersect-"); }
} g_Environment;
} // namespace

void IntersectTest::SetUp()
{
    m_Context = new CAppContext;
    UseMainTolerance(0.01);
    if (g_Settings)
        g_Settings->m_OptimizeBoundary = 0;
    g_AbortRequested = false;
    m_Context->m_StepCounter = 0;
}

void IntersectTest::TearDown()
{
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
    return Add(new CQndElement(std::vector<AcGePoint2d>{AcGePoint2d(x1, y1), AcGePoint2d(x2, y2)}));
}

CQndElement* Elements::ArcOf(const AcGePoint2d& center, double radius, double from, double to)
{
    return Add(new CQndElement(new AcGeCircArc2d(center, radius, from, to), kArc));
}

CQndElement* Elements::Circle(const AcGePoint2d& center, double radius)
{
    return Add(new CQndElement(new AcGeCircArc2d(center, radius), kCircle));
}

CQndElement* Elements::Ellipse(const AcGePoint2d& center, double major, double minor)
{
    return Add(new CQndElement(
        new AcGeEllipArc2d(center, AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, major, minor),
        kEllipse));
}

CQndElement* Elements::Spline(const std::vector<AcGePoint2d>& controlPoints)
{
    const int degree = 3;
    const int n = static_cast<int>(controlPoints.size());
    AcGeKnotVector knots;
    for (int i = 0; i <= degree; ++i)
        knots.append(0.0);
    for (int i = 1; i < n - degree; ++i)
        knots.append(double(i));
    for (int i = 0; i <= degree; ++i)
        knots.append(double(n - degree));
    AcGePoint2dArray points;
    for (const AcGePoint2d& p : controlPoints)
        points.append(p);
    return Add(new CQndElement(new AcGeNurbCurve2d(degree, knots, points), kNurbs));
}

CQndElement* Elements::Point(double x, double y)
{
    return Add(new CQndElement(AcGePoint2d(x, y)));
}

void Elements::Polygon(const std::vector<AcGePoint2d>& corners)
{
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const AcGePoint2d& a = corners[i];
        const AcGePoint2d& b = corners[(i + 1) % corners.size()];
        Line(a.x, a.y, b.x, b.y);
    }
}

PreparedCurves::~PreparedCurves()
{
    for (AcRxObject* object : m_Curves)
        delete object;
}

CurveList::iterator PreparedCurves::Add(AcRxObject* object)
{
    m_Curves.push_back(object);
    return std::prev(m_Curves.end());
}

void RunSearchPasses(ElementList& elements, ElementList& closed)
{
    SplitElementsAtIntersections(elements);
    MoveClosedElements(elements, closed);
    RemoveCoincidentClosedElements(closed);
    RemoveDuplicateElements(elements, CFuzzData::m_SubFuzz);
    for (CQndElement* element : elements)
        element->ReleaseSource();
    for (CQndElement* element : closed)
        element->ReleaseSource();
}

Faces FindFaces(const ElementList& elements, const ElementList& closed)
{
    Faces faces;
    std::list<CQndClosedLoop> loops;
    for (CQndElement* element : closed)
        loops.push_back(CQndClosedLoop(element));
    NodeMap nodes = BuildNodeMap(elements);
    LoopChain chain;
    while (!nodes.empty())
    {
        CQndBoundaryNode start;
        boost::any nodeRef;
        bool trimmed = false;
        TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
        ++faces.walks;
        if (trimmed)
        {
            if (!chain.empty())
                nodeRef = chain.right.begin()->second.m_NodeRef;
            chain.clear();
        }
        else if (chain.size() >= 2)
        {
            start = chain.right.find(1.0f)->second;
            nodeRef = start.m_NodeRef;
            loops.push_back(CQndClosedLoop(chain));
        }
        if (nodeRef.empty())
            break;
        RemoveStartEdge(nodes, nodeRef, start);
    }
    faces.graphEmptied = nodes.empty();
    DestroyNodeMap(nodes);
    for (const CQndClosedLoop& loop : loops)
    {
        faces.areas.push_back(loop.m_Area);
        faces.total += loop.m_Area;
    }
    std::sort(faces.areas.begin(), faces.areas.end());
    return faces;
}

int CountType(const ElementList& elements, ElementType type)
{
    return static_cast<int>(std::count_if(elements.begin(), elements.end(),
                                          [type](const CQndElement* e)
                                          { return e->m_Type == type; }));
}

double TotalLength(const ElementList& elements)
{
    double total = 0.0;
    for (const CQndElement* element : elements)
        total += element->m_Length;
    return total;
}

bool HasEndNear(const ElementList& elements, const AcGePoint2d& p, double tol)
{
    std::deque<AcGePoint2d> ends;
    for (const CQndElement* element : elements)
    {
        element->GetEndPoints(ends);
        for (const AcGePoint2d& end : ends)
            if (end.distanceTo(p) <= tol)
                return true;
    }
    return false;
}

std::string Describe(const ElementList& elements)
{
    std::string text;
    std::deque<AcGePoint2d> ends;
    for (const CQndElement* element : elements)
    {
        element->GetEndPoints(ends);
        char line[160];
        if (ends.size() == 2)
            std::snprintf(line, sizeof line, "#%d type %d (%.6g,%.6g)-(%.6g,%.6g) len %.6g\n",
                          element->m_Id, element->m_Type, ends[0].x, ends[0].y, ends[1].x,
                          ends[1].y, element->m_Length);
        else if (ends.size() == 1)
            std::snprintf(line, sizeof line, "#%d type %d (%.6g,%.6g)\n", element->m_Id,
                          element->m_Type, ends[0].x, ends[0].y);
        else
            std::snprintf(line, sizeof line, "#%d type %d\n", element->m_Id, element->m_Type);
        text += line;
    }
    return text;
}
