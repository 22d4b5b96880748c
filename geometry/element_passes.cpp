// The in-place passes over element lists: tiny, invalid, closed and typed
// elements, extreme-point splits, collapse to points and point elements lying
// on element ends.
#include "geometry/element_passes.h"

#include "geometry/fuzz_data.h"
#include "services/cancel_poll.h"
#include "services/owned_append.h"
#include "services/result_codes.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace
{

// Moves every element of from to the end of to, keeping their order.
void AppendAll(ElementList& to, ElementList& from)
{
    to.splice(to.end(), from);
}

const char kStartEnd = 1;
const char kEndEnd = 2;
const char kPointEnd = 4;

// An end record's element, kind and mark. They live beside the grid points,
// which carry no payload: nothing to allocate per record or copy per query.
struct EndMark
{
    ElementList::iterator m_Element;
    char m_Kind;
    bool m_Marked;
};

// The ends a curve element gives as end records, start first: none for a
// circle or an element without ends. Returns how many (0 or 2).
int CurveEndRecords(const CQndElement& element, AcGePoint2d (&ends)[2])
{
    if (element.m_Type == kCircle)
        return 0;
    int count = 0;
    element.GetEndPoints(ends, count);
    if (count == 0)
        return 0;
    if (count == 1)
        ends[1] = ends[0];
    return 2;
}

// Puts the point elements behind the curves, makes one record per curve end
// and point element and marks the records lying within distance of an end or
// point of another element; marks is filled in record order. The number of
// records the list allows for (two per curve, one per point element).
size_t MarkPointsNearEnds(ElementList& elements, const double& distance,
                          std::vector<EndMark>& marks)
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

    std::vector<GridPoint> records;
    records.reserve(count);
    marks.reserve(count);
    AcGePoint2d ends[2];
    for (ElementList::iterator it = elements.begin(); it != elements.end(); ++it)
    {
        const CQndElement* element = *it;
        if (element->m_Type == kPoint)
        {
            if (element->m_Point != nullptr)
            {
                records.push_back(GridPoint{*element->m_Point, boost::any()});
                marks.push_back(EndMark{it, kPointEnd, false});
            }
            continue;
        }
        if (CurveEndRecords(*element, ends) == 0)
            continue;
        records.push_back(GridPoint{ends[0], boost::any()});
        marks.push_back(EndMark{it, kStartEnd, false});
        records.push_back(GridPoint{ends[1], boost::any()});
        marks.push_back(EndMark{it, kEndEnd, false});
    }

    try
    {
        CQndPointGrid grid(records);
        std::vector<GridPoint*> near;
        for (size_t r = 0; r < records.size(); ++r)
        {
            // A marked record skips its query: a cluster of coincident ends
            // costs one.
            if (!marks[r].m_Marked)
            {
                grid.CollectNear(records[r].m_Point, distance, near);
                const ElementList::iterator own = marks[r].m_Element;
                for (const GridPoint* hit : near)
                {
                    EndMark& other = marks[static_cast<size_t>(hit - records.data())];
                    if (other.m_Element != own)
                        other.m_Marked = true;
                }
            }
            CancelPoll();
        }
        grid.Clear();
    }
    catch (int code)
    {
        if (code == kCancelCode)
        {
            marks.clear();
            throw;
        }
    }
    return count;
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
        // Its polls can cancel too, while the pieces are still only ours.
        if (!pieces.empty())
            RemoveInvalidElements(pieces);
    }
    catch (int code)
    {
        DeleteElements(pieces);
        if (code == kCancelCode)
            throw;
        return kResultOk;
    }
    AppendAll(elements, pieces);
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
    try
    {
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
                AppendOwned(made, std::unique_ptr<CQndElement>(new CQndElement(point)));
                ++count;
            }
        }
        if (!made.empty())
            RemoveInvalidElements(made);
    }
    catch (...)
    {
        // A cancel or a failed allocation: what was made here is freed, the
        // caller frees the rest of the list.
        DeleteElements(made);
        throw;
    }
    AppendAll(elements, made);
    return count;
}

int RemovePointsOnElements(ElementList& elements)
{
    // Only point elements are removed here. Without any there is nothing to
    // find, and of the search only its cancel polls remain: one per element
    // while the point elements are taken out, one per end record.
    if (std::none_of(elements.begin(), elements.end(),
                     [](const CQndElement* element) { return element->m_Type == kPoint; }))
    {
        size_t records = 0;
        AcGePoint2d ends[2];
        for (const CQndElement* element : elements)
            records += static_cast<size_t>(CurveEndRecords(*element, ends));
        for (size_t i = 0; i < elements.size() + records; ++i)
            CancelPoll();
        return kResultOk;
    }
    std::vector<EndMark> marks;
    MarkPointsNearEnds(elements, 3.0 * CFuzzData::m_ElementalFuzz, marks);
    // A point element has one record, of the point kind. Taken in record
    // order rather than by id: the list ends up the same.
    for (const EndMark& mark : marks)
    {
        if (!mark.m_Marked || mark.m_Kind != kPointEnd)
            continue;
        CQndElement* element = *mark.m_Element;
        elements.erase(mark.m_Element);
        delete element;
    }
    return kResultOk;
}

int CollectPointsNearEnds(ElementList& elements, const double& distance, EndRecordSet& out)
{
    std::vector<EndMark> marks;
    size_t count = 0;
    try
    {
        count = MarkPointsNearEnds(elements, distance, marks);
    }
    catch (int)
    {
        out.clear();
        throw;
    }
    for (const EndMark& mark : marks)
        if (mark.m_Marked)
            out.insert(EndRecordPayload(mark.m_Element, mark.m_Kind, true));
    return static_cast<int>(count - out.size());
}
