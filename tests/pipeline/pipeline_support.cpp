#include "pipeline_support.h"

#include "services/cancel_poll.h"
#include "services/settings_data.h"

#include <algorithm>

void PipelineTest::SetUp()
{
    EngineTest::SetUp();
    ASSERT_NE(nullptr, g_Settings);
    g_Settings->m_ColorMode = kColorCurrent;
    g_Settings->m_LayerMode = kLayerCurrent;
    g_Settings->m_PolylineWidth = 0.0;
    g_Settings->m_IslandDetection = 1;
    g_Settings->m_GroupPolylines = 1;
    g_Settings->m_OptimizeBoundary = 1;
    g_Settings->m_OutputKind = kOutputPolyline;
    g_Settings->m_ToleranceMode = kToleranceAuto;
    g_AbortRequested = false;
}

std::vector<AcDbObjectId> AddSquare(double x, double y, double side, double z, AcDbObjectId space)
{
    const double xs[4] = {x, x + side, x + side, x};
    const double ys[4] = {y, y, y + side, y + side};
    std::vector<AcDbObjectId> ids;
    ids.reserve(4);
    for (int i = 0; i < 4; ++i)
        ids.push_back(Append(NewLine(xs[i], ys[i], z, xs[(i + 1) % 4], ys[(i + 1) % 4], z), space));
    return ids;
}

void SelectAll(CDivData& engine)
{
    Answer({L"ALL", L""});
    engine.SelectObjects();
}

void FindOnWorker(CDivData& engine)
{
    ASSERT_EQ(&engine, g_pDivData);
    StartFindBoundaries();
    engine.m_FindThread.join();
}

void CreateAllOnWorker(CDivData& engine)
{
    ASSERT_EQ(&engine, g_pDivData);
    StartCreateAll();
    engine.m_CreateThread.join();
}

std::vector<OutputObject> NewObjects(const std::vector<AcDbObjectId>& before, AcDbObjectId space)
{
    if (space.isNull())
        space = ModelSpaceId();
    std::vector<OutputObject> objects;
    for (const AcDbObjectId& id : EntitiesOf(space))
    {
        if (std::find(before.begin(), before.end(), id) != before.end())
            continue;
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
            continue;
        OutputObject object;
        object.id = id;
        object.layer = entity->layerId();
        object.color = entity->color();
        if (AcDbHatch* hatch = AcDbHatch::cast(entity))
        {
            object.hatch = true;
            hatch->getArea(object.area);
            object.loops = hatch->numLoops();
            object.normal = hatch->normal();
            objects.push_back(object);
        }
        else if (AcDbPolyline* polyline = AcDbPolyline::cast(entity))
        {
            polyline->getArea(object.area);
            polyline->getConstantWidth(object.width);
            object.normal = polyline->normal();
            for (unsigned int i = 0; i < polyline->numVerts(); ++i)
            {
                AcGePoint3d point;
                double bulge = 0.0;
                polyline->getPointAt(i, point);
                polyline->getBulgeAt(i, bulge);
                object.vertices.push_back(point);
                object.bulges.push_back(bulge);
            }
            objects.push_back(object);
        }
        entity->close();
    }
    return objects;
}

std::vector<std::vector<AcDbObjectId>> Groups()
{
    std::vector<std::vector<AcDbObjectId>> groups;
    AcDbDictionary* dictionary = nullptr;
    if (acdbHostApplicationServices()->workingDatabase()->getGroupDictionary(
            dictionary, AcDb::kForRead) != Acad::eOk)
        return groups;
    AcDbDictionaryIterator* it = dictionary->newIterator();
    for (; !it->done(); it->next())
    {
        AcDbObject* object = nullptr;
        if (it->getObject(object, AcDb::kForRead) != Acad::eOk)
            continue;
        if (AcDbGroup* group = AcDbGroup::cast(object))
        {
            AcDbObjectIdArray ids;
            group->allEntityIds(ids);
            groups.push_back(std::vector<AcDbObjectId>());
            for (int i = 0; i < ids.length(); ++i)
                groups.back().push_back(ids[i]);
        }
        object->close();
    }
    delete it;
    dictionary->close();
    return groups;
}

std::vector<double> SortedAreas(const std::vector<OutputObject>& objects)
{
    std::vector<double> areas;
    areas.reserve(objects.size());
    for (const OutputObject& object : objects)
        areas.push_back(object.area);
    std::sort(areas.begin(), areas.end());
    return areas;
}
