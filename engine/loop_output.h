// The drawing objects of one loop, made in the XY image of the work plane and
// not yet in the drawing: one solid hatch with a hole per island outline, or
// closed polylines for the outline and each island outline. Colour, layer,
// width, the way back onto the work plane and the append are the caller's.
#pragma once
#include "arx.h"
#include "engine/closed_loop.h"

#include <list>

typedef std::list<AcDbEntity*> OutputEntityList;

// Appends the loop's objects to out; the caller owns them. kResultOk.
int CreateLoopEntities(CQndClosedLoop& loop, OutputEntityList& out);
// The vertices of a walked chain, each with the bulge of the segment it
// starts, appended to out. Runs the cancel poll; on kCancelCode out is emptied.
int ChainToPolylineVertices(LoopChain& chain, VertexList& out);
int CreateSolidHatch(CQndClosedLoop& loop, const VertexList& outline, OutputEntityList& out);
int CreateClosedPolyline(const VertexList& vertices, OutputEntityList& out);
