// The in-place passes over element lists: tiny, invalid, closed and typed
// elements, extreme-point splits, collapse to points and point elements lying
// on element ends.
#include "geometry/element_passes.h"

#include "geometry/fuzz_data.h"
#include "shell/cancel_poll.h"
#include "shell/result_codes.h"

#include <iterator>
#include <vector>

namespace
{

// Moves every element of from to the end of to, keeping their order.
void AppendAll(ElementList& to, ElementList& from)
{
    to.splice(to.end(), from);
}

EndRecordPayload& PayloadOf(GridPoint& record)
{
    return *boost::any_cast<EndRecordPayload>(&record.m_Payload);
}

} // namespace

int RemoveTinyElements(ElementList& elements)
{
    if (elements.empty())
        return kResultNone;
    int removed = 0;
    for (ElementList::iterator it = elements.begin(); it != elements.end();)
    {
        CQndElement* element = *it;
        if (element->m_Type != kPoint && element->m_Length <= CFuzzData::m_ElementalFuzz)
        {
            it = elements.erase(it);
            delete element;
            ++removed;
        }
        else
            ++it;
    }
    return removed;
}

int MoveClosedElements(ElementList& source, ElementList& target)
{
    for (ElementList::iterator it = source.begin(); it != source.end();)
    {
        ElementList::iterator next = std::next(it);
        if ((*it)->IsClosed())
            target.splice(target.end(), source, it);
        it = next;
    }
    return kResultOk;
}

int SplitElementsAtExtremePoints(ElementList& elements)
{
    ElementList pieces;
    try
    {
        for (ElementList::iterator it = elements.begin(); it != elements.end();)
        {
            CQndElement* element = *it;
            if (element->SplitAtExtremePoint(pieces))
            {
                it = elements.erase(it);
                delete element;
            }
            else
                ++it;
            CancelPoll();
        }
    }
    catch (int code)
    {
        DeleteElements(pieces);
        if (code == kCancelCode)
            throw;
        return kResultOk;
    }
    if (!pieces.empty())
    {
        RemoveInvalidElements(pieces);
        AppendAll(elements, pieces);
    }
    return kResultOk;
}

int RemoveInvalidElements(ElementList& elements)
{
    if (elements.empty())
        return kResultNone;
    try
    {
        for (ElementList::iterator it = elements.begin(); it != elements.end();)
        {
            CQndElement* element = *it;
            if (element->m_Invalid)
            {
                it = elements.erase(it);
                delete element;
            }
            else
                ++it;
            CancelPoll();
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
            throw;
    }
    return kResultOk;
}

int ExtractElementsByType(ElementList& source, const short& type, ElementList& target)
{
    if (source.empty())
        return kResultNone;
    try
    {
        for (ElementList::iterator it = source.begin(); it != source.end();)
        {
            ElementList::iterator next = std::next(it);
            if ((*it)->m_Type == type)
                target.splice(target.end(), source, it);
            it = next;
            CancelPoll();
        }
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            DeleteElements(target);
            throw;
        }
    }
    return kResultOk;
}

int DeleteElements(ElementList& elements)
{
    while (!elements.empty())
    {
        CQndElement* element = elements.back();
        elements.pop_back();
        delete element;
    }
    return kResultOk;
}

int CollapseTinyElements(ElementList& elements)
{
    ElementList made;
    int count = 0;
    std::list<AcGePoint2d> points;
    for (ElementList::iterator it = elements.begin(); it != elements.end();)
    {
        CQndElement* element = *it;
        element->GetCollapsePoints(points);
        if (points.empty())
        {
            ++it;
            continue;
        }
        it = elements.erase(it);
        delete element;
        for (const AcGePoint2d& point : points)
        {
            made.push_back(new CQndElement(point));
            ++count;
        }
    }
    if (!made.empty())
    {
        RemoveInvalidElements(made);
        AppendAll(elements, made);
    }
    return count;
}

int RemovePointsOnElements(ElementList& elements)
{
    EndRecordSet marked;
    CollectPointsNearEnds(elements, 3.0 * CFuzzData::m_ElementalFuzz, marked);
    for (const EndRecordPayload& entry : marked)
    {
        ElementList::iterator position = boost::get<0>(entry);
        CQndElement* element = *position;
        if (element->m_Type != kPoint)
            continue;
        elements.erase(position);
        delete element;
    }
    return kResultOk;
}

int CollectPointsNearEnds(ElementList& elements, const double& distance, EndRecordSet& out)
{
    // Point elements behind the curves, so that curve ends query first.
    ElementList pointElements;
    ExtractElementsByType(elements, kPoint, pointElements);
    AppendAll(elements, pointElements);

    size_t count = 0;
    for (const CQndElement* element : elements)
        count += element->m_Type == kPoint ? 1 : 2;
    if (count == 0)
        return 0;

    std::vector<EndRecord> records;
    records.reserve(count);
    std::deque<AcGePoint2d> ends;
    for (ElementList::iterator it = elements.begin(); it != elements.end(); ++it)
    {
        const CQndElement* element = *it;
        if (element->m_Type == kPoint)
        {
            if (element->m_Point != nullptr)
                records.push_back(EndRecord{*element->m_Point, EndRecordPayload(it, 4, false)});
            continue;
        }
        if (element->m_Type == kCircle)
            continue;
        element->GetEndPoints(ends);
        if (ends.empty())
            continue;
        records.push_back(EndRecord{ends.front(), EndRecordPayload(it, 1, false)});
        records.push_back(EndRecord{ends.back(), EndRecordPayload(it, 2, false)});
    }

    try
    {
        CQndPointGrid grid(records);
        std::vector<GridPoint> query(1);
        std::list<GridPointList> hits;
        for (EndRecord& record : records)
        {
            EndRecordPayload& payload = PayloadOf(record);
            if (!boost::get<2>(payload))
            {
                query[0] = record;
                grid.SetQueryPoints(query);
                grid.QueryAll(hits, distance);
                const ElementList::iterator own = boost::get<0>(payload);
                for (GridPoint* hit : hits.front())
                {
                    EndRecordPayload& other = PayloadOf(*hit);
                    if (boost::get<0>(other) != own)
                        boost::get<2>(other) = true;
                }
                hits.clear();
            }
            CancelPoll();
        }
        grid.Clear();
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            records.clear();
            out.clear();
            throw;
        }
    }

    for (EndRecord& record : records)
    {
        const EndRecordPayload& payload = PayloadOf(record);
        if (boost::get<2>(payload))
            out.insert(payload);
    }
    return static_cast<int>(count - out.size());
}
