// Creating the boundaries of a search: all loops at once (BUILD ALL, on the
// engine's worker) or the loops under points the user picks (PICK POINT, on
// the command thread). Both dress the objects of a loop the same way and map
// them back onto the work plane before they reach the drawing.
#include "engine/div_data.h"

#include "arx.h"
#include "engine/database_services.h"
#include "engine/loop_output.h"
#include "engine/work_plane.h"
#include "geometry/element_pool.h"
#include "geometry/parallel.h"
#include "geometry/phase_clock.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "services/message_ids.h"
#include "services/result_codes.h"
#include "services/settings_data.h"

#include <boost/format.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include <cstdint>
#include <ctime>
#include <deque>
#include <list>
#include <string>
#include <vector>

namespace
{
typedef boost::random::uniform_int_distribution<int> ColorDraw;

// BUILD ALL makes the objects of this many loops at a time, so that a batch's
// loops are freed while the next is made, in chunks of at least
// kCreateChunk loops per thread.
const size_t kCreateBatch = 8192;
const size_t kCreateChunk = 64;

// Seeded with the time in seconds: runs started in the same second draw the
// same colours.
boost::random::mt19937 MakeColorGenerator()
{
    return boost::random::mt19937(static_cast<uint32_t>(std::time(NULL)));
}

AcCmColor ChooseLoopColor(boost::random::mt19937& generator)
{
    AcCmColor color;
    const int mode = g_Settings != NULL ? int(g_Settings->m_ColorMode) : -1;
    if (mode == kColorCurrent)
    {
        AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
        if (db != NULL)
            color = db->cecolor();
    }
    else if (mode == kColorFavorite)
        color = GetFavoriteColor();
    else if (mode == kColorRandom)
    {
        ColorDraw draw(0, 255);
        const int d1 = draw(generator);
        const int d2 = draw(generator);
        const int d3 = draw(generator);
        color.setRGB(static_cast<Adesk::UInt8>(d3), static_cast<Adesk::UInt8>(d2),
                     static_cast<Adesk::UInt8>(d1));
    }
    return color;
}

// Colour, layer and (for a polyline) normal and width, then back onto the
// work plane by `toPlane`, the caller's GetXYToPlaneTransform(g_WorkPlane).
void DressEntity(AcDbEntity* entity, const AcCmColor& color, AcDbObjectId layerId,
                 const AcGeMatrix3d& toPlane)
{
    if (AcDbPolyline* polyline = AcDbPolyline::cast(entity))
    {
        polyline->setNormal(AcGeVector3d(0.0, 0.0, 1.0));
        polyline->setColor(color, true);
        polyline->setConstantWidth(g_Settings != NULL ? g_Settings->m_PolylineWidth : 0.0);
        polyline->setLayer(layerId, true, false);
    }
    else
    {
        entity->setColor(color, true);
        entity->setLayer(layerId, true, false);
    }
    TransformFromXY(entity, toPlane);
}

void DeleteEntities(OutputEntityList& entities)
{
    for (OutputEntityList::iterator it = entities.begin(); it != entities.end(); ++it)
        delete *it;
    entities.clear();
}

// An entity that did not reach the drawing stays ours.
AcDbObjectId AppendOrDelete(AcDbObjectId blockId, AcDbEntity* entity)
{
    AcDbObjectId id;
    AppendToBlock(id, blockId, entity);
    if (id.isNull() && entity->objectId().isNull())
        delete entity;
    return id;
}

bool IsHatchOutput()
{
    return g_Settings != NULL && g_Settings->m_OutputKind == kOutputSolidFill;
}

bool IsGrouping()
{
    return g_Settings != NULL && g_Settings->m_GroupPolylines > 0;
}

std::wstring Text(int id)
{
    return GetAppMessageText(id);
}
} // namespace

int CDivData::CreateAllBoundaries()
{
    // The batches' worker threads stay between them until the run ends.
    const KeepEngineWorkers keepWorkers;
    CPhaseClock clock;
    boost::random::mt19937 generator = MakeColorGenerator();
    const AcGeMatrix3d toPlane = GetXYToPlaneTransform(g_WorkPlane);
    OutputEntityList loose;
    std::deque<OutputEntityList> groups;
    std::vector<CQndClosedLoop*> batch;
    std::vector<AcCmColor> colors;
    std::vector<OutputEntityList> made;
    // A few batches' pages are not worth the time it takes to give them back.
    const bool trim = m_Loops.size() > 4 * kCreateBatch;
    try
    {
        // The loops are taken from the back of the list in batches: their
        // colours are drawn in that order first, their objects are made on
        // every core, then they go to the lists in the same order and the
        // batch's loops are freed before the next batch is made.
        while (!m_Loops.empty())
        {
            batch.clear();
            colors.clear();
            size_t taken = 0;
            for (std::list<CQndClosedLoop>::reverse_iterator it = m_Loops.rbegin();
                 it != m_Loops.rend() && taken < kCreateBatch; ++it, ++taken)
            {
                if (it->m_Created)
                    continue;
                batch.push_back(&*it);
                colors.push_back(ChooseLoopColor(generator));
            }
            made.assign(batch.size(), OutputEntityList());
            ParallelChunks(batch.size(), kCreateChunk,
                           [&](size_t begin, size_t end, size_t)
                           {
                               for (size_t i = begin; i < end; ++i)
                               {
                                   CQndClosedLoop& loop = *batch[i];
                                   CreateLoopEntities(loop, made[i]);
                                   for (AcDbEntity* entity : made[i])
                                       DressEntity(entity, colors[i], m_LayerId, toPlane);
                                   // Nothing reads the loop's steps and outline
                                   // again: they go here, on the workers, not
                                   // one by one when the batch leaves the list.
                                   LoopChain().swap(loop.m_Chain);
                                   LoopRing().swap(loop.m_Polygon.outer());
                               }
                           });
            for (OutputEntityList& entities : made)
            {
                if (entities.size() > 1 && IsGrouping())
                {
                    groups.push_back(OutputEntityList());
                    groups.back().swap(entities);
                }
                else
                    loose.splice(loose.end(), entities);
            }
            for (size_t i = 0; i < taken; ++i)
                m_Loops.pop_back();
            // The batch's loops are freed on the workers and here, in heaps
            // other than the ones the next batch's objects come from: their
            // pages go back so that the run does not hold both.
            if (trim)
                element_pool::GiveBackFreeMemory();
        }
    }
    catch (...)
    {
        // Cancelled, a stray int, or a failure of the library or the host (an
        // allocation, say): the worker must not end by an exception, and
        // nothing made so far reaches the drawing.
        for (OutputEntityList& entities : made)
            DeleteEntities(entities);
        DeleteEntities(loose);
        for (std::deque<OutputEntityList>::iterator it = groups.begin(); it != groups.end(); ++it)
            DeleteEntities(*it);
        groups.clear();
        m_Loops.clear();
        return kResultOk;
    }
    // Every loop is made: the elements their steps named are of no further
    // use, and go before the objects join the drawing.
    ClearSearchResults();
    if (trim)
        element_pool::GiveBackFreeMemory();
    clock.EndPhase("create");

    try
    {
        // Each entity leaves the list as it goes to the drawing, so that a
        // failure part way deletes only what the drawing has not taken.
        while (!loose.empty())
        {
            AcDbEntity* entity = loose.front();
            loose.pop_front();
            AppendOrDelete(m_OwnerBlockId, entity);
        }
        while (!groups.empty())
        {
            AcDbObjectIdArray ids;
            OutputEntityList& group = groups.back();
            while (!group.empty())
            {
                AcDbEntity* entity = group.front();
                group.pop_front();
                ids.append(AppendOrDelete(m_OwnerBlockId, entity));
            }
            MakeAnonymousGroup(ids);
            groups.pop_back();
        }
        clock.EndPhase("append");
    }
    catch (...)
    {
        DeleteEntities(loose);
        for (std::deque<OutputEntityList>::iterator it = groups.begin(); it != groups.end(); ++it)
            DeleteEntities(*it);
        groups.clear();
    }
    return kResultOk;
}

int CDivData::PickInternalPoints()
{
    boost::random::mt19937 generator = MakeColorGenerator();
    const AcGeMatrix3d toPlane = GetXYToPlaneTransform(g_WorkPlane);

    resbuf snapMode;
    const bool haveSnap = acedGetVar(_T("SNAPMODE"), &snapMode) == RTNORM;
    const bool snapWasOn = haveSnap && snapMode.resval.rint != 0;
    if (snapWasOn)
    {
        resbuf off;
        off.rbnext = NULL;
        off.restype = RTSHORT;
        off.resval.rint = 0;
        acedSetVar(_T("SNAPMODE"), &off);
    }
    resbuf osMode;
    const bool haveOsnap = acedGetVar(_T("OSMODE"), &osMode) == RTNORM;
    // Switched off only when it can be put back afterwards.
    if (haveOsnap)
    {
        resbuf off;
        off.rbnext = NULL;
        off.restype = RTSHORT;
        off.resval.rint = 0;
        acedSetVar(_T("OSMODE"), &off);
    }

    const std::wstring prompt = Text(kMsgPickInternalPoint);
    for (;;)
    {
        ads_point picked;
        if (acedGetPoint(NULL, prompt.c_str(), picked) != RTNORM)
            break;
        ads_point world;
        acdbUcs2Wcs(picked, world, false);
        AcGePoint3d point(world[0], world[1], world[2]);
        TransformPointToXY(point);
        const BoostPoint query(point.x, point.y);

        std::list<CQndClosedLoop>::iterator loop = m_Loops.begin();
        for (; loop != m_Loops.end(); ++loop)
            if (bg::within(query, loop->m_Polygon))
                break;
        if (loop == m_Loops.end())
        {
            acutPrintf(_T("\n%s\n"), Text(kMsgNoBoundary).c_str());
            continue;
        }
        if (loop->m_Created)
        {
            acutPrintf(_T("\n%s\n"),
                       Text(IsHatchOutput() ? kMsgSolidExists : kMsgPolylineExists).c_str());
            continue;
        }

        int islandCount = 0;
        const AcCmColor color = ChooseLoopColor(generator);
        OutputEntityList objects;
        CreateLoopEntities(*loop, objects);
        std::list<double> areas;
        AcDbObjectIdArray ids;
        for (OutputEntityList::iterator it = objects.begin(); it != objects.end(); ++it)
        {
            AcDbEntity* entity = *it;
            DressEntity(entity, color, m_LayerId, toPlane);
            if (AcDbHatch* hatch = AcDbHatch::cast(entity))
            {
                islandCount = hatch->numLoops() - 1;
                AppendOrDelete(m_OwnerBlockId, hatch);
            }
            else
            {
                double area = 0.0;
                if (AcDbPolyline* polyline = AcDbPolyline::cast(entity))
                    polyline->getArea(area);
                areas.push_back(area);
                const AcDbObjectId id = AppendOrDelete(m_OwnerBlockId, entity);
                if (!id.isNull())
                    ids.append(id);
            }
        }
        loop->m_Created = true;
        if (!IsHatchOutput() && ids.length() >= 2)
        {
            islandCount = ids.length() - 1;
            if (IsGrouping())
                MakeAnonymousGroup(ids);
        }

        std::wstring report;
        if (IsHatchOutput())
            report = boost::str(boost::wformat(L"\n%s\n%s %d") % Text(kMsgSolidCreated) %
                                Text(kMsgIslandCount) % islandCount);
        else
        {
            // A loop without any polyline reports the area 0.
            double area = 0.0;
            if (!areas.empty())
            {
                area = areas.front();
                for (std::list<double>::iterator it = ++areas.begin(); it != areas.end(); ++it)
                    area -= *it;
            }
            report =
                boost::str(boost::wformat(L"\n%s\n%s %f\n%s %d\n") % Text(kMsgPolylineCreated) %
                           Text(kMsgArea) % area % Text(kMsgIslandCount) % islandCount);
        }
        acutPrintf(_T("%s"), report.c_str());
    }

    if (haveOsnap)
        acedSetVar(_T("OSMODE"), &osMode);
    if (snapWasOn)
        acedSetVar(_T("SNAPMODE"), &snapMode);
    m_State = m_Loops.empty() ? kDivFinished : kDivFound;
    return kResultOk;
}
