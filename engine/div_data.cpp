// The engine object: construction with the implied selection, prompted
// selection, clearing of the prepared curves, destruction and the two worker
// threads.
#include "engine/div_data.h"

#include "arx.h"
#include "geometry/element_passes.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "services/message_ids.h"
#include "services/result_codes.h"
#include "win.h"

#include <boost/bind/bind.hpp>
#include <boost/chrono.hpp>
#include <cstring>

CDivData* g_pDivData = NULL;

namespace
{
// boost::thread's native handle is the thread's HANDLE on the host platform.
HANDLE ThreadHandle(boost::thread& thread)
{
    return (HANDLE)(thread.native_handle());
}
} // namespace

void* CDivData::operator new(std::size_t size)
{
    void* memory = ::operator new(size);
    std::memset(memory, 0, size);
    return memory;
}

void CDivData::operator delete(void* memory) noexcept
{
    ::operator delete(memory);
}

CDivData::CDivData() : m_State(kDivEmpty), m_Running(false), m_SourceCount(0), m_WorkPlane()
{
    m_ExplodeClasses.push_back(L"AeccDbLotLine");
    m_ExplodeClasses.push_back(L"AeccDbFeatureLine");
    m_ExplodeClasses.push_back(L"AeccDbAlignment");
    m_ExplodeClasses.push_back(L"AeccDbSurfaceTin");
    m_ExplodeClasses.push_back(L"AcmPartList");
    m_ExplodeClasses.push_back(L"AmgStdPart");
    m_ExplodeClasses.push_back(L"AcDbZombieEntity");

    g_pDivData = this;
    g_AbortRequested = false;

    if (acedSSGet(_T("_I"), NULL, NULL, NULL, m_Selection) == RTNORM)
    {
        RecordOwnerBlock(m_Selection);
        CollectSelection(m_Selection, &m_MainMap);
        acedSSFree(m_Selection);
        // The pick-first set and its grips have done their job.
        acedSSSetFirst(NULL, NULL);
    }
    m_State = m_MainMap.empty() ? kDivEmpty : kDivSelected;
}

CDivData::~CDivData()
{
    ClearSearchResults();
    ResetMainMap();
    // The main dialog has joined both workers before the run ends.
    if (m_CreateThread.joinable())
        m_CreateThread.detach();
    if (m_FindThread.joinable())
        m_FindThread.detach();
}

void CDivData::ClearSearchResults()
{
    m_Loops.clear();
    DeleteElements(m_Elements);
    DeleteElements(m_ClosedElements);
}

void CDivData::RecordOwnerBlock(const ads_name selection)
{
    ads_name first;
    if (acedSSName(selection, 0, first) != RTNORM)
        return;
    AcDbObjectId id;
    if (acdbGetObjectId(id, first) != Acad::eOk)
        return;
    AcDbObject* object = NULL;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk || object == NULL)
        return;
    if (AcDbEntity* entity = AcDbEntity::cast(object))
        m_OwnerBlockId = entity->blockId();
    object->close();
}

int CDivData::SelectObjects()
{
    // Loops first: they refer to the elements.
    ClearSearchResults();
    ResetMainMap();

    const std::wstring prompt = GetAppMessageText(kMsgSelectObjects);
    const ACHAR* prompts[2] = {prompt.c_str(), _T("")};
    ads_name set;
    if (acedSSGet(_T(":$"), prompts, NULL, NULL, set) == RTNORM)
    {
        RecordOwnerBlock(set);
        CollectSelection(set, &m_MainMap);
        acedSSFree(set);
    }
    m_State = m_MainMap.empty() ? kDivEmpty : kDivSelected;
    return kResultOk;
}

int CDivData::ResetMainMap()
{
    for (EntityMap::left_iterator it = m_MainMap.left.begin(); it != m_MainMap.left.end(); ++it)
        delete it->second;
    m_MainMap.clear();
    return kResultOk;
}

void FinishEngineWorker(CDivData* engine, DivState state)
{
    boost::this_thread::sleep_for(boost::chrono::milliseconds(100));
    engine->m_Running = false;
    engine->m_State = state;
}

// A worker never ends by an exception: one that reaches its top (an
// allocation failing where no step catches it) ends the run with nothing.
void FindBoundariesThreadProc(CDivData* engine)
{
    try
    {
        engine->FindBoundaries();
    }
    catch (...)
    {
        OutputDebugStringA("\nSearch worker failed");
        engine->ClearSearchResults();
        engine->ResetMainMap();
    }
    FinishEngineWorker(engine, engine->m_Loops.empty() ? kDivEmpty : kDivFound);
}

void CreateAllThreadProc(CDivData* engine)
{
    try
    {
        engine->CreateAllBoundaries();
    }
    catch (...)
    {
        OutputDebugStringA("\nBuild worker failed");
        engine->m_Loops.clear();
    }
    FinishEngineWorker(engine, kDivEmpty);
}

void StartEngineWorker(boost::thread& slot, void (*proc)(CDivData*), const char* priorityTrace)
{
    boost::thread worker(boost::bind(proc, g_pDivData));
    if (slot.joinable())
        slot.detach();
    slot = boost::move(worker);
    if (!SetThreadPriority(ThreadHandle(slot), THREAD_PRIORITY_HIGHEST))
        OutputDebugStringA(priorityTrace);
}

int StartFindBoundaries()
{
    StartEngineWorker(g_pDivData->m_FindThread, FindBoundariesThreadProc, "\nTHREAD_ERROR 1");
    return kResultOk;
}

int StartCreateAll()
{
    StartEngineWorker(g_pDivData->m_CreateThread, CreateAllThreadProc, "\nTHREAD_ERROR 2");
    return kResultOk;
}
