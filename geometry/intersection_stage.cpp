// The intersection stage and its search: point elements against curves, pairs
// of curves from the segment trees, then third curves passing near merged
// crossings; finally every element is split at the parameters collected.
#include "geometry/intersection_stage.h"

#include "geometry/element_passes.h"
#include "geometry/fuzz_data.h"
#include "shell/cancel_poll.h"
#include "shell/result_codes.h"

#include <algorithm>
#include <iterator>
#include <list>

namespace
{

ElementList::iterator ElementOf(const SegmentValue& value)
{
    return boost::get<0>(*value.second);
}

BoostBox GrownBox(const AcGePoint2d& low, const AcGePoint2d& high, double margin)
{
    return BoostBox(BoostPoint(low.x - margin, low.y - margin),
                    BoostPoint(high.x + margin, high.y + margin));
}

bool SameElement(const SegmentValue& a, const SegmentValue& b)
{
    return ElementOf(a) == ElementOf(b);
}

// One hit per element, in ascending element id: what the search walks.
void KeepOneHitPerElement(CandidateList& candidates)
{
    std::sort(candidates.begin(), candidates.end(), SegmentHitIdLess());
    candidates.erase(std::unique(candidates.begin(), candidates.end(), SameElement),
                     candidates.end());
}

// The elements with a segment in box, one hit each, by id.
void CollectCandidates(const SegmentTree& tree, const BoostBox& box, CandidateList& candidates)
{
    candidates.clear();
    tree.query(bgi::intersects(box), std::back_inserter(candidates));
    KeepOneHitPerElement(candidates);
}

// The split parameter of a closest-point result: the parameter it carries, or
// the parameter of its point when it carries none.
void InsertClosestParam(CQndElement& element, const ClosestPointResult& closest)
{
    if (closest.second.empty())
    {
        double param = 0.0;
        if (element.GetParamAtPoint(closest.first, param))
            element.m_SplitParams.insert(param);
        return;
    }
    const double* param = boost::any_cast<double>(&closest.second);
    if (param != nullptr)
        element.m_SplitParams.insert(*param);
}

// Splits target where it passes strictly within m_MainFuzz of point.
void SplitNearPoint(CQndElement& target, const AcGePoint2d& point)
{
    const ClosestPointResult closest = target.GetClosestPoint(point);
    if (IsPointNear(closest.first, point, CFuzzData::m_MainFuzz))
        InsertClosestParam(target, closest);
}

// The ends of an open element cut the other element where they come near it.
void SplitAtEndsOf(const CQndElement& source, CQndElement& target)
{
    if (source.IsClosed())
        return;
    std::deque<AcGePoint2d> ends;
    source.GetEndPoints(ends);
    for (const AcGePoint2d& end : ends)
        SplitNearPoint(target, end);
}

void TestPair(ElementList::iterator first, ElementList::iterator second,
              std::vector<GridPoint>& crossings)
{
    CQndElement& a = **first;
    CQndElement& b = **second;
    std::list<double> mine;
    std::list<double> theirs;
    const bool crossed = a.IntersectWith(b, mine, theirs);
    if (crossed)
    {
        if (mine.size() == theirs.size())
        {
            std::list<double>::const_iterator pb = theirs.begin();
            for (std::list<double>::const_iterator pa = mine.begin(); pa != mine.end(); ++pa, ++pb)
            {
                if (!a.IsParamInside(*pa) || !b.IsParamInside(*pb))
                    continue;
                a.m_SplitParams.insert(*pa);
                b.m_SplitParams.insert(*pb);
                ElementSet pair;
                pair.insert(first);
                pair.insert(second);
                crossings.push_back(GridPoint{a.GetPointAtParam(*pa), boost::any(pair)});
            }
        }
    }
    else if ((a.IsClosed() || b.IsClosed()) && a.m_Curve != nullptr && b.m_Curve != nullptr)
    {
        // A closed curve that only grazes the other one: both are cut at
        // their mutually closest points.
        AcGePoint2d onB;
        const AcGePoint2d onA = a.m_Curve->closestPointTo(*b.m_Curve, onB, AcGeContext::gTol);
        if (onA.distanceTo(onB) <= CFuzzData::m_MainFuzz)
        {
            double param = 0.0;
            if (a.GetParamAtPoint(onA, param))
                a.m_SplitParams.insert(param);
            if (b.GetParamAtPoint(onB, param))
                b.m_SplitParams.insert(param);
        }
    }
    SplitAtEndsOf(a, b);
    SplitAtEndsOf(b, a);
}

void PointPhase(ElementList& points, const SegmentTree& all)
{
    CandidateList candidates;
    for (CQndElement* point : points)
    {
        const AcGePoint2d at = point->m_Point != nullptr ? *point->m_Point : AcGePoint2d::kOrigin;
        CollectCandidates(all, GrownBox(at, at, CFuzzData::m_MainFuzz), candidates);
        for (const SegmentValue& hit : candidates)
            SplitNearPoint(**ElementOf(hit), at);
        candidates.clear();
        CancelPoll();
    }
}

// The groups give the order in which elements are taken; the queries go to
// one tree of the values of every element not yet taken, which holds what the
// group trees still hold but answers in one search instead of one per group.
void PairPhase(MainTreeList& trees, SegmentTree& remaining, const ElementEntryDeque& entries,
               std::vector<GridPoint>& crossings)
{
    CandidateList candidates;
    std::vector<SegmentValue> own;
    std::vector<bool> taken(entries.size(), false);
    while (!trees.empty())
    {
        const SegmentTree& tree = trees.front();
        for (const SegmentValue& first : tree)
        {
            const size_t index = static_cast<size_t>(first.second - entries.begin());
            if (taken[index])
                continue;
            taken[index] = true;
            const ElementList::iterator element = ElementOf(first);
            const CQndElement& a = **element;
            const BoostBox box = GrownBox(a.m_BoxMin, a.m_BoxMax, CFuzzData::m_MainFuzz);
            own.clear();
            candidates.clear();
            remaining.query(bgi::intersects(box), std::back_inserter(candidates));
            // The element's own segments leave the search with it.
            for (const SegmentValue& value : candidates)
                if (ElementOf(value) == element)
                    own.push_back(value);
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                            [element](const SegmentValue& value)
                                            { return ElementOf(value) == element; }),
                             candidates.end());
            KeepOneHitPerElement(candidates);
            for (const SegmentValue& hit : candidates)
                TestPair(element, ElementOf(hit), crossings);
            candidates.clear();
            // The value taken first goes in any case, so the element leaves
            // the search even should a segment miss its grown box.
            remaining.remove(first);
            for (const SegmentValue& value : own)
                remaining.remove(value);
        }
        trees.pop_front();
        CancelPoll();
    }
}

void CrossingPhase(std::vector<GridPoint>& crossings, const SegmentTree& all)
{
    MergeNearIntersectionPoints(crossings);
    CandidateList candidates;
    for (const GridPoint& crossing : crossings)
    {
        const ElementSet* members = boost::any_cast<ElementSet>(&crossing.m_Payload);
        if (members != nullptr)
        {
            const AcGePoint2d& at = crossing.m_Point;
            CollectCandidates(all, GrownBox(at, at, CFuzzData::m_MainFuzz), candidates);
            for (const SegmentValue& hit : candidates)
            {
                const ElementList::iterator element = ElementOf(hit);
                if (members->find(element) == members->end())
                    SplitNearPoint(**element, at);
            }
            candidates.clear();
        }
        CancelPoll();
    }
}

// Runs one phase; an int other than the cancel code only ends that phase.
template <class Phase> void RunPhase(Phase phase)
{
    try
    {
        phase();
    }
    catch (int code)
    {
        if (code == kCancelCode)
            throw;
    }
}

} // namespace

bool IsPointNear(const AcGePoint2d& a, const AcGePoint2d& b, const double& tol)
{
    return a.distanceTo(b) < tol;
}

int MergeNearIntersectionPoints(std::vector<GridPoint>& records)
{
    if (records.size() < 2)
        return kResultOk;
    CQndPointGrid grid(records);
    const AcGePoint2d origin = grid.m_Origin;
    try
    {
        std::vector<GridPoint> query(1);
        std::list<GridPointList> hits;
        for (GridPoint& record : records)
        {
            if (record.m_Payload.empty())
            {
                CancelPoll();
                continue;
            }
            query[0] = record;
            grid.SetQueryPoints(query);
            grid.QueryAll(hits, CFuzzData::m_ElementalFuzz);
            const GridPointList& near = hits.front();
            if (near.size() > 1)
            {
                ElementSet merged;
                for (GridPoint* other : near)
                {
                    ElementSet* members = boost::any_cast<ElementSet>(&other->m_Payload);
                    if (members != nullptr)
                        merged.insert(members->begin(), members->end());
                    other->m_Payload = boost::any();
                }
                record.m_Payload = merged;
            }
            hits.clear();
            CancelPoll();
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            records.clear();
            throw;
        }
    }
    // Back to world coordinates, also after a merge that stopped early.
    const AcGeMatrix2d back = AcGeMatrix2d::alignCoordSys(
        AcGePoint2d::kOrigin, AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, origin,
        AcGeVector2d::kXAxis, AcGeVector2d::kYAxis);
    for (GridPoint& record : records)
        record.m_Point.transformBy(back);
    grid.Clear();
    return kResultOk;
}

int IntersectElements(ElementList& elements)
{
    ElementList points;
    ExtractElementsByType(elements, kPoint, points);

    ElementList pieces;
    try
    {
        MainTreeList trees;
        ElementEntryDeque entries;
        std::vector<GridPoint> crossings;
        if (!elements.empty())
            BuildSegmentTrees(elements, trees, entries);
        // Every value of every group in one tree: the reference that the
        // point and crossing phases query, and the start of the pair phase's
        // tree of elements not yet taken.
        std::vector<SegmentValue> values;
        for (const SegmentTree& tree : trees)
            values.insert(values.end(), tree.begin(), tree.end());
        const SegmentTree all(values.begin(), values.end());
        SegmentTree remaining(values.begin(), values.end());
        values.clear();
        values.shrink_to_fit();
        RunPhase([&]() { PointPhase(points, all); });
        RunPhase([&]() { PairPhase(trees, remaining, entries, crossings); });
        RunPhase([&]() { CrossingPhase(crossings, all); });
        crossings.clear();
        trees.clear();
        remaining.clear();
        entries.clear();

        for (ElementList::iterator it = elements.begin(); it != elements.end();)
        {
            CQndElement* element = *it;
            if (element->SplitAtSplitParams(pieces) == kResultOk)
            {
                it = elements.erase(it);
                delete element;
            }
            else
                ++it;
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            DeleteElements(pieces);
            DeleteElements(points);
        }
        else
        {
            // Nothing made so far is dropped: pieces and points go back.
            elements.splice(elements.end(), pieces);
            elements.splice(elements.end(), points);
        }
        throw;
    }

    if (!pieces.empty())
    {
        RemoveInvalidElements(pieces);
        elements.splice(elements.end(), pieces);
    }
    elements.splice(elements.end(), points);
    return kResultOk;
}

int SplitElementsAtIntersections(ElementList& elements)
{
    try
    {
        RemoveInvalidElements(elements);
        CollapseTinyElements(elements);
        RemovePointsOnElements(elements);
        IntersectElements(elements);
        SplitElementsAtExtremePoints(elements);
        CollapseTinyElements(elements);
    }
    catch (int code)
    {
        if (code == kCancelCode)
            throw;
    }
    return kResultOk;
}
