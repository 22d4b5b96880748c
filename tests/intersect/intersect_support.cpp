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
    FaceWalk walk = WalkFaces(elements);
    faces.walks = walk.walks;
    faces.graphEmptied = walk.graphEmpty;
    loops.splice(loops.end(), walk.loops);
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
