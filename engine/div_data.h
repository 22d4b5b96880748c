// The engine of one command run: the prepared source curves of the current
// selection, the element lists of the geometry core, the closed loops of the
// last search, the work plane, the output layer and space, and the two worker
// threads that run the search (START) and the creation of all boundaries
// (BUILD ALL). The command run creates it and publishes it in g_pDivData.
#pragma once
#include "arx.h"
#include "engine/closed_loop.h"
#include "geometry/curve_list.h"
#include "geometry/element.h"

#include <boost/bimap.hpp>
#include <boost/bimap/multiset_of.hpp>
#include <boost/bimap/set_of.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <string>

class AcDbBlockReference;
class AcDbBlockTableRecord;

// The engine state that the main dialog reads after joining a worker.
enum DivState : int16_t
{
    kDivEmpty = 0,    // nothing to process
    kDivSelected = 1, // source curves collected
    kDivFound = 2,    // closed loops found
    kDivFinished = 3  // point picking ended with no loop left
};

// Prepared curves by the id of the selected object they came from. The left
// view is ordered by source id and keeps the pieces of one source in their
// order of insertion; the right view is unique by curve. The curves are never
// database-resident and belong to the map: whoever removes a relation deletes
// its curve.
typedef boost::bimap<boost::bimaps::multiset_of<AcDbObjectId>, boost::bimaps::set_of<AcDbEntity*>>
    EntityMap;

// References to relations of the map: the search's candidate, on-plane and
// group lists. A relation whose curve is replaced keeps its place.
typedef std::list<EntityMap::left_iterator> MapEntryList;

// Entities handed between the steps of collection, in order.
typedef std::list<AcDbEntity*> EntityList;

// The most curves one selection may give once its composite objects and block
// references are exploded. Every curve costs a run about 1.8 KB at its peak
// (the map's copy, its elements and their pieces, the trees, the graph nodes
// and the output; a million curves of squares took 1.8 GB through the search
// and BUILD ALL): two million of them need some 3.7 GB, which a 64-bit
// workstation running the host still has. A 32-bit host process has 2 GB of
// address space at most, much of it the host's own: there half a million
// curves is the most.
#if defined(_WIN64) || defined(__LP64__)
const unsigned long long kMaxSelectionCurves = 2000000;
#else
const unsigned long long kMaxSelectionCurves = 500000;
#endif

// Created on zero-filled storage (its own operator new).
class CDivData
{
public:
    CDivData();
    ~CDivData();

    CDivData(const CDivData&) = delete;
    CDivData& operator=(const CDivData&) = delete;

    // Every member a constructor leaves alone starts as zero, however the
    // engine is created.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;
    // Construction on storage the caller zero-filled (NewZeroFilled).
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // Prompts for a new selection and collects it; the previous selection,
    // its elements and its loops are gone whatever the user answers.
    int SelectObjects();
    // Deletes every prepared curve and empties the map.
    int ResetMainMap();
    // Deletes the loops, then the elements they refer to.
    void ClearSearchResults();

    // The search, the creation of all boundaries and point picking.
    int FindBoundaries();
    int CreateAllBoundaries();
    int PickInternalPoints();

    // Curve collection: turns a selection set into prepared curves.
    int CollectSelection(const ads_name selection, EntityMap* map);
    int DecomposeEntity(AcDbEntity* entity, EntityList& pieces);
    int DecomposeAndCopy(AcDbEntity* entity, EntityList& pieces);
    int DecomposeBlockReference(AcDbBlockReference* reference, EntityList& pieces, int& counter);
    int ExplodeBlockReference(AcDbEntity* entity, EntityList& pieces);
    // How many curves collecting the selection would make (saturating), found
    // without exploding any block reference. Above kMaxSelectionCurves
    // CollectSelection refuses the selection with one message.
    unsigned long long CountSelectionCurves(const ads_name selection) const;

    // Read by the main dialog after it joined a worker.
    std::atomic<DivState> m_State;
    // Ascending area after a search; PICK POINT marks loops created, BUILD ALL
    // consumes them.
    std::list<CQndClosedLoop> m_Loops;
    boost::thread m_FindThread;
    boost::thread m_CreateThread;
    // Busy flag of the dialog's animation: set by the animation thread,
    // cleared by the workers when their work is done.
    std::atomic<bool> m_Running;
    EntityMap m_MainMap;
    ads_name m_Selection;
    // Distinct source objects of the current selection, as the dialog shows them.
    std::atomic<int> m_SourceCount;
    // The block table record that holds the first selected object; output goes there.
    AcDbObjectId m_OwnerBlockId;
    AcDbObjectId m_LayerId;
    AcGePlane m_WorkPlane;
    ElementList m_Elements;
    ElementList m_ClosedElements;
    // Classes of missing applications and vertical products, exploded on
    // collection; compared without regard to case.
    std::deque<std::wstring> m_ExplodeClasses;

private:
    void RecordOwnerBlock(const ads_name selection);
    int CollectExternalReference(AcDbBlockReference* reference, AcDbBlockTableRecord* block,
                                 EntityMap* map, int& counter);
    int DecomposeEntityAt(AcDbEntity* entity, EntityList& pieces, int depth);
    int ExplodeBlockReferenceAt(AcDbEntity* entity, EntityList& pieces, int depth);
};

extern CDivData* g_pDivData;

// Worker threads. Each runs its engine operation, waits 100 ms so that the
// dialog's animation shows the end, clears the busy flag and writes the state.
void FindBoundariesThreadProc(CDivData* engine);
void CreateAllThreadProc(CDivData* engine);
// Start a worker for g_pDivData at the highest priority; the main dialog's
// worker joins it. A thread that cannot be started throws
// boost::thread_resource_error to the caller.
int StartFindBoundaries();
int StartCreateAll();

// The two halves of the worker protocol that both workers share: starting a
// thread over `proc` into `slot` (a thread still attached there is detached)
// at the highest priority, with `priorityTrace` traced when the priority
// cannot be raised; and ending a worker's turn.
void StartEngineWorker(boost::thread& slot, void (*proc)(CDivData*), const char* priorityTrace);
void FinishEngineWorker(CDivData* engine, DivState state);
