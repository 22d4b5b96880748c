// The engine's changes and queries of the host's working database: appending
// an entity to a block table record under the document lock, anonymous groups,
// and the output layer (listing, creating, finding without regard to case and
// making usable). Each call takes what it needs itself and leaves nothing
// open, so the engine's worker threads can call them.
#pragma once
#include "arx.h"

#include <list>
#include <string>
#include <utility>

// (layer id, layer name) in the order of the layer table.
typedef std::list<std::pair<AcDbObjectId, std::wstring>> LayerList;

// Appends the entity to the block table record under the document lock and
// writes and returns its new id, or the null id when nothing was appended (a
// refused lock does nothing and shows nothing). An entity that did not reach
// the drawing (its objectId() is still null) stays the caller's, who deletes it.
AcDbObjectId AppendToBlock(AcDbObjectId& id, AcDbObjectId blockId, AcDbEntity* entity);

// Gathers the ids into a new anonymous group. Returns kResultOk.
int MakeAnonymousGroup(const AcDbObjectIdArray& ids);

// eOk, or the first failing host status (with the layers read so far).
Acad::ErrorStatus ListLayers(LayerList& out);
// A new layer of that name; eOk, or the status of opening the layer table.
Acad::ErrorStatus CreateLayer(const std::wstring& name, AcDbObjectId& id);
// The layer whose name equals `name` without regard to case, made usable, or a
// new one. Returns kResultOk.
int FindOrCreateLayer(const std::wstring& name, AcDbObjectId& id);
// Turns the layer on, thaws, unlocks and unhides it under the document lock.
// Returns kResultOk.
int MakeLayerUsable(AcDbObjectId id);
