// Marking of redundant fix points through a point grid at the smallest
// tolerance: each query returns only the few records that coincide with it.
#include "geometry/fix_point.h"

#include "geometry/fuzz_data.h"
#include "shell/cancel_poll.h"
#include "shell/result_codes.h"
#include "win.h"

#include <cmath>
#include <list>

namespace
{

bool IsFinitePoint(const AcGePoint2d& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

bool IsPointFixPoint(const FixPointPayload& payload)
{
    return (*boost::get<1>(payload))->m_Type == kPoint;
}

} // namespace

FixPoint MakeFixPoint(const AcGePoint2d& point, ElementList::const_iterator position)
{
    FixPoint record;
    record.m_Point = point;
    record.m_Payload = FixPointPayload(false, position);
    return record;
}

FixPointPayload* FixPointPayloadOf(FixPoint& record)
{
    return boost::any_cast<FixPointPayload>(&record.m_Payload);
}

bool IsRedundantFixPoint(const FixPoint& record)
{
    const FixPointPayload* payload = boost::any_cast<FixPointPayload>(&record.m_Payload);
    return payload != nullptr && boost::get<0>(*payload);
}

int MarkRedundantFixPoints(std::vector<FixPoint>& records)
{
    if (records.size() < 2)
        return kResultOk;

    // The grid moves the records into its own frame. Keeping the world points
    // lets them come back exactly (no rounding through the grid origin), and
    // intact even when a non-finite point has spoiled that origin.
    std::vector<AcGePoint2d> world;
    world.reserve(records.size());
    for (const FixPoint& record : records)
        world.push_back(record.m_Point);
    auto restore = [&records, &world]() {
        for (size_t i = 0; i < records.size() && i < world.size(); ++i)
            records[i].m_Point = world[i];
    };

    const double elementalFuzz = CFuzzData::m_ElementalFuzz;
    const double subFuzz = CFuzzData::m_SubFuzz;
    try
    {
        CQndPointGrid grid(records);
        std::vector<GridPoint> query(1);
        grid.SetQueryPoints(query);
        std::list<GridPointList> results;
        for (size_t i = 0; i < records.size(); ++i)
        {
            FixPoint& record = records[i];
            FixPointPayload* payload = FixPointPayloadOf(record);
            if (payload == nullptr)
                OutputDebugStringA("\nError 12-12");
            // A non-finite point is near nothing, not even itself; asking the
            // grid would only raise its no-hit warning.
            else if (!boost::get<0>(*payload) && IsFinitePoint(world[i]))
            {
                query[0].m_Point = record.m_Point;
                grid.QueryAll(results, elementalFuzz);
                const bool pointQuery = IsPointFixPoint(*payload);
                for (GridPoint* hit : results.front())
                {
                    if (hit->m_Payload.empty())
                    {
                        OutputDebugStringA("\nError 12-12");
                        continue;
                    }
                    FixPointPayload* other = FixPointPayloadOf(*hit);
                    if (other == nullptr)
                    {
                        OutputDebugStringA("\nError 12-11");
                        continue;
                    }
                    // The two ends of one element never mark each other.
                    if (boost::get<1>(*other) == boost::get<1>(*payload))
                        continue;
                    const bool pointHit = IsPointFixPoint(*other);
                    if (pointHit)
                        boost::get<0>(*other) = true;
                    else if (!pointQuery)
                    {
                        const size_t h = static_cast<size_t>(hit - records.data());
                        if (world[i].distanceTo(world[h]) < subFuzz)
                            boost::get<0>(*other) = true;
                    }
                }
            }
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
    restore();
    return kResultOk;
}
