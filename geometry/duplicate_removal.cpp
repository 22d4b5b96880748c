// Duplicate and coincident element removal. Candidates come from a point grid
// over mid points or samples; the exact test runs only on grid hits.
#include "geometry/duplicate_removal.h"

#include "geometry/fuzz_data.h"
#include "shell/cancel_poll.h"
#include "shell/result_codes.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace
{

const int kClosedSampleCount = 5;

bool EndPointLess(const AcGePoint2d& a, const AcGePoint2d& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

std::deque<AcGePoint2d> SortedEnds(const CQndElement& element)
{
    std::deque<AcGePoint2d> ends;
    element.GetEndPoints(ends);
    std::sort(ends.begin(), ends.end(), EndPointLess);
    return ends;
}

MidRecordPayload& MidPayloadOf(GridPoint& record)
{
    return *boost::any_cast<MidRecordPayload>(&record.m_Payload);
}

ElementList::iterator SampleElementOf(const GridPoint& record)
{
    return *boost::any_cast<ElementList::iterator>(&record.m_Payload);
}

// Removes the elements whose records are marked, in record order.
void RemoveMarked(ElementList& elements, std::vector<MidRecord>& records)
{
    for (MidRecord& record : records)
    {
        MidRecordPayload& payload = MidPayloadOf(record);
        if (!boost::get<1>(payload))
            continue;
        CQndElement* element = *boost::get<0>(payload);
        elements.erase(boost::get<0>(payload));
        delete element;
    }
}

} // namespace

int RemoveDuplicateElements(ElementList& elements, const double& tol)
{
    const size_t sizeBefore = elements.size();
    size_t count = 0;
    for (const CQndElement* element : elements)
        if (element->m_Type != kPoint)
            ++count;
    if (count == 0)
        return 0;

    std::vector<MidRecord> records;
    records.reserve(count);
    for (ElementList::iterator it = elements.begin(); it != elements.end(); ++it)
        if ((*it)->m_Type != kPoint)
            records.push_back(MidRecord{(*it)->GetMidPoint(), MidRecordPayload(it, false)});

    try
    {
        CQndPointGrid grid(records);
        std::vector<GridPoint> query(1);
        std::list<GridPointList> hits;
        for (MidRecord& record : records)
        {
            MidRecordPayload& payload = MidPayloadOf(record);
            if (!boost::get<1>(payload))
            {
                query[0] = record;
                grid.SetQueryPoints(query);
                grid.QueryAll(hits, tol);
                const ElementList::iterator own = boost::get<0>(payload);
                const std::deque<AcGePoint2d> mine = SortedEnds(**own);
                for (GridPoint* hit : hits.front())
                {
                    MidRecordPayload& other = MidPayloadOf(*hit);
                    if (boost::get<0>(other) == own)
                        continue;
                    const std::deque<AcGePoint2d> theirs = SortedEnds(**boost::get<0>(other));
                    if (mine.empty() || theirs.empty())
                        continue;
                    if (mine.front().distanceTo(theirs.front()) < tol &&
                        mine.back().distanceTo(theirs.back()) < tol)
                        boost::get<1>(other) = true;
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
            RemoveMarked(elements, records);
            throw;
        }
        return 0;
    }
    RemoveMarked(elements, records);
    return static_cast<int>(sizeBefore - elements.size());
}

int RemoveCoincidentClosedElements(ElementList& elements)
{
    if (elements.empty())
        return 0;
    size_t closedCount = 0;
    for (const CQndElement* element : elements)
        if (element->IsClosed())
            ++closedCount;
    if (closedCount == 0)
        return 0;

    std::vector<SampleRecord> records;
    records.reserve(closedCount * kClosedSampleCount);
    std::list<AcGePoint2d> samples;
    for (ElementList::iterator it = elements.begin(); it != elements.end(); ++it)
    {
        if (!(*it)->IsClosed())
            continue;
        samples.clear();
        (*it)->GetEqualStepPoints(kClosedSampleCount, samples);
        if (!samples.empty())
            samples.pop_back();
        for (const AcGePoint2d& point : samples)
            records.push_back(SampleRecord{point, boost::any(it)});
    }

    typedef std::set<ElementList::iterator, CQndElement::ElementComparator2> MarkedSet;
    MarkedSet marked;
    try
    {
        CQndPointGrid grid(records);
        std::vector<GridPoint> query(1);
        std::list<GridPointList> hits;
        // Hits per other element, in ascending id.
        std::map<ElementList::iterator, int, CQndElement::ElementComparator2> hitCounts;
        size_t runStart = 0;
        while (runStart < records.size())
        {
            const ElementList::iterator own = SampleElementOf(records[runStart]);
            size_t runEnd = runStart;
            while (runEnd < records.size() && SampleElementOf(records[runEnd]) == own)
                ++runEnd;
            if (marked.find(own) == marked.end())
            {
                for (size_t i = runStart; i < runEnd; ++i)
                {
                    query[0] = records[i];
                    grid.SetQueryPoints(query);
                    grid.QueryAll(hits, CFuzzData::m_ElementalFuzz);
                    for (GridPoint* hit : hits.front())
                    {
                        const ElementList::iterator other = SampleElementOf(*hit);
                        if (other != own)
                            ++hitCounts[other];
                    }
                    hits.clear();
                }
                const int runLength = static_cast<int>(runEnd - runStart);
                for (const auto& entry : hitCounts)
                    if (entry.second == runLength)
                        marked.insert(entry.first);
                hitCounts.clear();
            }
            CancelPoll();
            runStart = runEnd;
        }
        grid.Clear();
    }
    catch (int code)
    {
        if (code == kCancelCode)
            throw;
        return 0;
    }

    const int removed = static_cast<int>(marked.size());
    for (ElementList::iterator position : marked)
    {
        CQndElement* element = *position;
        elements.erase(position);
        delete element;
    }
    return removed;
}
