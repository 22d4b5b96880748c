// Element building. Splines in the standard mode are cut into chords and
// approximated by lines and arcs, whose intersections and samples are cheap;
// in the accelerated mode a spline keeps one exact NURBS element.
#include "engine/element_building.h"

#include "arx.h"
#include "engine/curve_adapter.h"
#include "geometry/fuzz_data.h"
#include "services/owned_append.h"
#include "services/result_codes.h"
#include "services/settings_data.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace
{
// A chord longer than this many times its neighbour stays a line: an arc
// through such uneven points would bulge far from the spline.
const double kChordRatio = 2.5;

void AppendPiece(ElementList& elements, const AcGePoint2d& a, const AcGePoint2d& b)
{
    std::vector<AcGePoint2d> points;
    points.push_back(a);
    points.push_back(b);
    AppendOwned(elements, std::unique_ptr<CQndElement>(new CQndElement(points)));
}

void AppendPiece(ElementList& elements, const AcGePoint2d& a, const AcGePoint2d& b,
                 const AcGePoint2d& c)
{
    std::vector<AcGePoint2d> points;
    points.push_back(a);
    points.push_back(b);
    points.push_back(c);
    AppendOwned(elements, std::unique_ptr<CQndElement>(new CQndElement(points)));
}

// Drops the inner points of nearly straight runs, measured against the first
// chord of each run.
void ThinCollinearPoints(std::list<AcGePoint2d>& points)
{
    if (points.size() <= 2)
        return;
    AcGeTol tol;
    tol.setEqualPoint(CFuzzData::m_CodirectionalFuzz);
    tol.setEqualVector(CFuzzData::m_CodirectionalFuzz);
    std::list<AcGePoint2d>::iterator kept = points.begin();
    ++kept;
    AcGeVector2d reference = *kept - points.front();
    std::list<AcGePoint2d>::iterator point = kept;
    for (++point; point != points.end(); ++point)
    {
        const AcGeVector2d chord = *point - *kept;
        if (reference.isCodirectionalTo(chord, tol))
            points.erase(kept);
        else
            reference = chord;
        kept = point;
    }
}

void BuildSplineChain(const AcDbSpline* spline, ElementList& elements)
{
    std::deque<double> params;
    GetSplineDivisionParams(spline, params);
    if (spline->isClosed() && !params.empty())
        params.push_back(params.front());
    std::list<AcGePoint2d> points;
    for (std::deque<double>::const_iterator it = params.begin(); it != params.end(); ++it)
    {
        AcGePoint3d point;
        if (spline->getPointAtParam(*it, point) == Acad::eOk)
            points.push_back(AcGePoint2d(point.x, point.y));
    }
    BuildSampleChain(points, elements);
}
} // namespace

int BuildSampleChain(std::list<AcGePoint2d>& points, ElementList& elements)
{
    ThinCollinearPoints(points);
    const std::vector<AcGePoint2d> chain(points.begin(), points.end());
    const std::size_t count = chain.size();
    std::size_t i = 0;
    while (i + 1 < count)
    {
        const AcGePoint2d& a = chain[i];
        const AcGePoint2d& b = chain[i + 1];
        if (i + 2 == count)
        {
            AppendPiece(elements, a, b);
            break;
        }
        const AcGePoint2d& c = chain[i + 2];
        const double ab = a.distanceTo(b);
        const double bc = b.distanceTo(c);
        const double longer = std::max(ab, bc);
        const double shorter = std::min(ab, bc);
        const AcGeVector2d ba = a - b;
        const AcGeVector2d bc2 = c - b;
        const double turn = ba.x * bc2.y - ba.y * bc2.x;
        // Three points on one straight line or on one spot give no arc; the
        // passes deal with the short line that stands for them.
        if (!(shorter > 0.0) || turn == 0.0 || longer / shorter > kChordRatio)
        {
            AppendPiece(elements, a, b);
            i += 1;
            continue;
        }
        // The arc constructor wants its three points counterclockwise.
        if (turn > 0.0)
            AppendPiece(elements, c, b, a);
        else
            AppendPiece(elements, a, b, c);
        i += 2;
    }
    return kResultOk;
}

int BuildElements(CurveList& curves, ElementList& elements)
{
    if (curves.empty())
        return kResultOk;
    const bool accelerated = g_Settings != NULL && g_Settings->m_SplineMode == kSplineAccelerated;
    for (CurveList::iterator it = curves.begin(); it != curves.end(); ++it)
    {
        if (*it == NULL)
            continue;
        if (!accelerated && (*it)->isA() == AcDbSpline::desc())
            BuildSplineChain(static_cast<const AcDbSpline*>(*it), elements);
        else
            AppendOwned(elements, std::unique_ptr<CQndElement>(new CQndElement(it)));
    }
    return kResultOk;
}
