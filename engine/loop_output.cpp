// Hatch and polyline output of one loop, and the conversion of a walked chain
// into polyline vertices with bulges.
#include "engine/loop_output.h"

#include "geometry/fuzz_data.h"
#include "services/cancel_poll.h"
#include "services/message_box.h"
#include "services/owned_append.h"
#include "services/result_codes.h"
#include "services/settings_data.h"

#include <cmath>
#include <deque>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace
{
AcGePoint3d Vertex(const AcGePoint2d& point, double bulge)
{
    return AcGePoint3d(point.x, point.y, bulge);
}

// Where a step leaves: the element's far end from the arrival node.
AcGePoint2d DeparturePoint(const CQndBoundaryNode& step)
{
    const CQndElement* element = *step.m_Element;
    return step.m_NeighbourEnd == 0 ? element->GetEndPoint() : element->GetStartPoint();
}

// The bulge of the arc step from D to N around the arc's centre, in the
// direction the step runs; spans the arcs merged into this step.
double SpannedBulge(const CQndBoundaryNode& step, const AcGePoint2d& departure,
                    const AcGePoint2d& following)
{
    const AcGeCircArc2d* arc = static_cast<const AcGeCircArc2d*>((*step.m_Element)->m_Curve);
    const AcGePoint2d c2 = arc->center();
    const AcGePoint3d c(c2.x, c2.y, 0.0);
    const AcGePoint3d d(departure.x, departure.y, 0.0);
    const AcGePoint3d n(following.x, following.y, 0.0);
    const AcGeVector3d zAxis(0.0, 0.0, 1.0);
    if (step.m_NeighbourEnd == 0)
        return -std::tan((n - c).angleTo(d - c, zAxis) * 0.25);
    return std::tan((d - c).angleTo(n - c, zAxis) * 0.25);
}

// The sampled curve of a step from its departure point up to, not including,
// its arrival point.
template <class Row>
void SampledStepVertices(const CQndBoundaryNode& step, const AcGePoint2d& departure, Row& out)
{
    std::deque<AcGePoint2d> samples;
    (*step.m_Element)->GetSamplePoints(samples);
    if (samples.size() < 2)
    {
        ShowWarning(L"Error 181-12");
        return;
    }
    const AcGePoint3d arrival3 = step.GetPoint(step.m_NeighbourEnd);
    const AcGePoint2d arrival(arrival3.x, arrival3.y);
    if (samples.front().distanceTo(departure) < CFuzzData::m_SubFuzz)
    {
        for (std::size_t i = 0; i + 1 < samples.size(); ++i)
            out.push_back(Vertex(samples[i], 0.0));
    }
    else if (samples.front().distanceTo(arrival) < CFuzzData::m_SubFuzz)
    {
        for (std::size_t i = samples.size() - 1; i >= 1; --i)
            out.push_back(Vertex(samples[i], 0.0));
    }
    else
        ShowWarning(L"Error 181-11");
}

template <class Row>
void AppendLoopArrays(const Row& vertices, AcGePoint2dArray& points, AcGeDoubleArray& bulges)
{
    points.setPhysicalLength(points.length() + static_cast<int>(vertices.size()) + 1);
    bulges.setPhysicalLength(bulges.length() + static_cast<int>(vertices.size()) + 1);
    for (typename Row::const_iterator it = vertices.begin(); it != vertices.end(); ++it)
    {
        points.append(AcGePoint2d(it->x, it->y));
        bulges.append(it->z);
    }
    points.append(AcGePoint2d(vertices.front().x, vertices.front().y));
    bulges.append(vertices.front().z);
}

// The vertices of ChainToPolylineVertices appended to any row of points; a
// step's vertices go straight to the row, which a cancel empties.
template <class Row> int AppendChainVertices(const LoopChain& chain, Row& out)
{
    if (chain.empty())
        return kResultOk;
    const AcGePoint2d firstDeparture = DeparturePoint(chain.right.begin()->second);
    try
    {
        for (LoopChain::right_const_iterator it = chain.right.begin(); it != chain.right.end();
             ++it)
        {
            const CQndBoundaryNode& step = it->second;
            const CQndElement* element = *step.m_Element;
            LoopChain::right_const_iterator next = it;
            ++next;
            const AcGePoint2d departure = DeparturePoint(step);
            switch (element->m_Type)
            {
            case kLine:
                out.push_back(Vertex(departure, 0.0));
                break;
            case kArc:
                if (next != chain.right.end() && !(next->first - it->first > 1.0f))
                {
                    const double bulge = element->GetBulge();
                    out.push_back(Vertex(departure, step.m_NeighbourEnd == 1 ? bulge : -bulge));
                }
                else
                {
                    const AcGePoint2d following =
                        next != chain.right.end() ? DeparturePoint(next->second) : firstDeparture;
                    out.push_back(Vertex(departure, SpannedBulge(step, departure, following)));
                }
                break;
            case kCircle:
            case kPoint:
                break;
            default:
                SampledStepVertices(step, departure, out);
                break;
            }
            CancelPoll();
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            out.clear();
            throw;
        }
    }
    return kResultOk;
}
} // namespace

int ChainToPolylineVertices(LoopChain& chain, VertexList& out)
{
    return AppendChainVertices(chain, out);
}

namespace
{
template <class Row> bool IsFinite(const Row& vertices)
{
    for (const AcGePoint3d& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return false;
    return true;
}

// The outline of a loop in the order its polyline takes it.
typedef std::vector<AcGePoint3d> VertexRow;

template <class Row>
int AddSolidHatch(const CQndClosedLoop& loop, const Row& outline, OutputEntityList& out)
{
    if (outline.empty())
        return kResultOk;
    // Owned here until the output list holds it: a failed allocation on the way leaks nothing.
    std::unique_ptr<AcDbHatch> hatch(new AcDbHatch);
    hatch->setNormal(AcGeVector3d(0.0, 0.0, 1.0));
    hatch->setElevation(0.0);
    hatch->setAssociative(false);
    hatch->setPattern(AcDbHatch::kPreDefined, _T("SOLID"));
    hatch->setHatchStyle(AcDbHatch::kNormal);
    {
        AcGePoint2dArray points;
        AcGeDoubleArray bulges;
        AppendLoopArrays(outline, points, bulges);
        hatch->appendLoop(AcDbHatch::kExternal, points, bulges);
    }
    for (std::vector<VertexList>::const_iterator it = loop.m_IslandOutlines.begin();
         it != loop.m_IslandOutlines.end(); ++it)
    {
        if (it->empty())
            continue;
        AcGePoint2dArray points;
        AcGeDoubleArray bulges;
        AppendLoopArrays(*it, points, bulges);
        hatch->appendLoop(AcDbHatch::kDefault, points, bulges);
    }
    hatch->evaluateHatch(false);
    AppendOwned(out, std::move(hatch));
    return kResultOk;
}

template <class Row> int AddClosedPolyline(const Row& vertices, OutputEntityList& out)
{
    if (vertices.empty())
        return kResultOk;
    std::unique_ptr<AcDbPolyline> polyline(
        new AcDbPolyline(static_cast<unsigned int>(vertices.size())));
    // Width 0 at every vertex, as a new polyline without width gives them;
    // said outright, so that no add asks the vertices so far for their width.
    unsigned int index = 0;
    for (typename Row::const_iterator it = vertices.begin(); it != vertices.end(); ++it, ++index)
        polyline->addVertexAt(index, AcGePoint2d(it->x, it->y), it->z, 0.0, 0.0, 0);
    polyline->setClosed(true);
    AppendOwned(out, std::move(polyline));
    return kResultOk;
}
} // namespace

int CreateSolidHatch(CQndClosedLoop& loop, const VertexList& outline, OutputEntityList& out)
{
    return AddSolidHatch(loop, outline, out);
}

int CreateClosedPolyline(const VertexList& vertices, OutputEntityList& out)
{
    return AddClosedPolyline(vertices, out);
}

int CreateLoopEntities(CQndClosedLoop& loop, OutputEntityList& out)
{
    // The outline is gathered in an array: one allocation per loop instead
    // of one per vertex.
    VertexRow vertices;
    if (loop.m_Element != NULL || loop.m_Chain.size() == 1)
    {
        const CQndElement* element =
            loop.m_Element != NULL ? loop.m_Element : *loop.m_Chain.left.begin()->first.m_Element;
        VertexList extremes;
        element->GetExtremePoints(extremes);
        vertices.assign(extremes.begin(), extremes.end());
    }
    else if (loop.m_Chain.size() >= 2)
    {
        vertices.reserve(loop.m_Chain.size());
        AppendChainVertices(loop.m_Chain, vertices);
    }
    if (vertices.empty())
        return kResultOk;
    // Nothing with a coordinate or an area that is not a number reaches the
    // drawing.
    if (!std::isfinite(loop.m_Area) || !IsFinite(vertices))
        return kResultNone;
    for (const VertexList& island : loop.m_IslandOutlines)
        if (!IsFinite(island))
            return kResultNone;

    if (g_Settings != NULL && g_Settings->m_OutputKind == kOutputSolidFill)
        AddSolidHatch(loop, vertices, out);
    else
    {
        AddClosedPolyline(vertices, out);
        for (std::vector<VertexList>::const_iterator it = loop.m_IslandOutlines.begin();
             it != loop.m_IslandOutlines.end(); ++it)
            AddClosedPolyline(*it, out);
    }
    return kResultOk;
}
