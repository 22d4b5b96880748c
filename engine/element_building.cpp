// Element building. Splines in the standard mode are cut into chords and
// approximated by lines and arcs, whose intersections and samples are cheap;
// in the accelerated mode a spline keeps one exact NURBS element.
#include "engine/element_building.h"

#include "arx.h"
#include "engine/curve_adapter.h"
#include "geometry/element_passes.h"
#include "geometry/fuzz_data.h"
#include "geometry/parallel.h"
#include "services/owned_append.h"
#include "services/result_codes.h"
#include "services/settings_data.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <utility>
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

namespace
{
// Fewer curves than this are not worth starting a worker for.
const std::size_t kCurvesPerWorker = 8192;

bool HasEnds(const CQndLineEnds& ends)
{
    return !std::isnan(ends.m_Start.x);
}

// The element of a line from its ends: the one the line itself gives, as the
// ends are finite.
void BuildLineElement(const CQndLineEnds& ends, ElementList& elements)
{
    AppendOwned(elements, std::unique_ptr<CQndElement>(new CQndElement(ends.m_Start, ends.m_End)));
}

void BuildCurveElements(CurveList::iterator it, bool accelerated, ElementList& elements)
{
    if (*it == NULL)
        return;
    if (!accelerated && (*it)->isA() == AcDbSpline::desc())
        BuildSplineChain(static_cast<const AcDbSpline*>(*it), elements);
    else
        AppendOwned(elements, std::unique_ptr<CQndElement>(new CQndElement(it)));
}

// A curve the workers may build: nothing, or one element of a line, arc,
// circle or point, made without a message or a trace.
bool IsPlainCurve(const AcRxObject* curve)
{
    if (curve == NULL)
        return true;
    const AcRxClass* kind = curve->isA();
    return kind == AcDbLine::desc() || kind == AcDbArc::desc() || kind == AcDbCircle::desc() ||
           kind == AcDbPoint::desc();
}

// The elements of one worker's run of curves. The other curves of the run
// are built afterwards on the calling thread, in order, each in place of a
// null entry; ids are given once all are made.
struct BuiltRun
{
    ElementList m_Elements;
    std::vector<std::pair<std::size_t, ElementList::iterator>> m_Later;
    // The ids its elements took.
    int32_t m_Ids = 0;
};

void DeleteRuns(std::vector<BuiltRun>& runs)
{
    for (BuiltRun& run : runs)
        DeleteElements(run.m_Elements);
}

// BuildElements on the workers. Every element made takes one id, in the order
// the curves come, and an element not made takes none (its id stays 0): the
// ids are given again in list order, from the counter on, which are the ids
// one thread gives.
// The curves are those of items, except where ends holds the ends of a line.
void BuildElementsOnWorkers(const std::vector<CurveList::iterator>& items, const CQndLineEnds* ends,
                            bool accelerated, ElementList& elements)
{
    std::vector<BuiltRun> runs(MaxParallelChunks());
    try
    {
        const std::size_t used = ParallelChunks(
            items.size(), kCurvesPerWorker,
            [&](std::size_t begin, std::size_t end, std::size_t chunk)
            {
                BuiltRun& run = runs[chunk];
                // Ids in the run's own order, replaced below.
                ElementIdBlock ids(0);
                for (std::size_t i = begin; i < end; ++i)
                {
                    if (ends != nullptr && HasEnds(ends[i]))
                        BuildLineElement(ends[i], run.m_Elements);
                    else if (IsPlainCurve(*items[i]))
                        BuildCurveElements(items[i], accelerated, run.m_Elements);
                    else
                    {
                        run.m_Elements.push_back(NULL);
                        run.m_Later.push_back(std::make_pair(i, --run.m_Elements.end()));
                    }
                }
                run.m_Ids = ids.m_Taken;
            });
        for (std::size_t chunk = 0; chunk < used; ++chunk)
        {
            BuiltRun& run = runs[chunk];
            for (const std::pair<std::size_t, ElementList::iterator>& later : run.m_Later)
            {
                ElementList made;
                {
                    ElementIdBlock ids(0);
                    try
                    {
                        BuildCurveElements(items[later.first], accelerated, made);
                    }
                    catch (...)
                    {
                        DeleteElements(made);
                        throw;
                    }
                    run.m_Ids += ids.m_Taken;
                }
                run.m_Elements.splice(later.second, made);
                run.m_Elements.erase(later.second);
            }
            run.m_Later.clear();
        }
        // Each run's first id: the counter and the elements of the runs before.
        std::vector<int32_t> firstIds(used + 1);
        firstIds[0] = g_ElementCounter.load();
        for (std::size_t chunk = 0; chunk < used; ++chunk)
            firstIds[chunk + 1] = firstIds[chunk] + runs[chunk].m_Ids;
        ParallelChunks(used, 1,
                       [&](std::size_t begin, std::size_t end, std::size_t)
                       {
                           for (std::size_t chunk = begin; chunk < end; ++chunk)
                           {
                               int32_t id = firstIds[chunk];
                               for (CQndElement* element : runs[chunk].m_Elements)
                                   if (element->m_Id != 0)
                                       element->m_Id = ++id;
                           }
                       });
        g_ElementCounter.store(firstIds[used]);
        for (std::size_t chunk = 0; chunk < used; ++chunk)
            elements.splice(elements.end(), runs[chunk].m_Elements);
    }
    catch (...)
    {
        DeleteRuns(runs);
        throw;
    }
}
} // namespace

CQndLineEnds ReadLineEnds(const AcRxObject* curve)
{
    CQndLineEnds ends;
    if (curve != NULL && curve->isA() == AcDbLine::desc())
    {
        const AcDbLine* line = static_cast<const AcDbLine*>(curve);
        const AcGePoint3d start = line->startPoint();
        const AcGePoint3d end = line->endPoint();
        if (std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(end.x) &&
            std::isfinite(end.y))
        {
            ends.m_Start.set(start.x, start.y);
            ends.m_End.set(end.x, end.y);
            return ends;
        }
    }
    ends.m_Start.x = std::numeric_limits<double>::quiet_NaN();
    return ends;
}

namespace
{
// BuildElements of the curves of items, except where ends (when given) holds
// the ends of a line.
void BuildElementsOf(const std::vector<CurveList::iterator>& items, const CQndLineEnds* ends,
                     ElementList& elements)
{
    const bool accelerated = g_Settings != NULL && g_Settings->m_SplineMode == kSplineAccelerated;
    if (items.size() >= 2 * kCurvesPerWorker && WorkersAtHand())
    {
        BuildElementsOnWorkers(items, ends, accelerated, elements);
        return;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        if (ends != nullptr && HasEnds(ends[i]))
            BuildLineElement(ends[i], elements);
        else
            BuildCurveElements(items[i], accelerated, elements);
    }
}
} // namespace

int BuildElements(CurveList& curves, ElementList& elements)
{
    std::vector<CurveList::iterator> items;
    items.reserve(curves.size());
    for (CurveList::iterator it = curves.begin(); it != curves.end(); ++it)
        items.push_back(it);
    BuildElementsOf(items, nullptr, elements);
    return kResultOk;
}

int BuildElements(const std::vector<AcRxObject*>& curves, const CQndLineEnds* ends,
                  CurveList& linked, ElementList& elements)
{
    // The place of a line with its ends stays unset: it is not read.
    std::vector<CurveList::iterator> items(curves.size());
    for (std::size_t i = 0; i < curves.size(); ++i)
        if (!HasEnds(ends[i]))
            items[i] = linked.insert(linked.end(), curves[i]);
    BuildElementsOf(items, ends, elements);
    return kResultOk;
}
