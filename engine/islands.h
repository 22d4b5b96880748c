// Which loops of a search lie inside which: the direct islands of every loop,
// and the outer outlines of each group of touching islands, which the output
// leaves out of the loop's area.
#pragma once
#include "engine/closed_loop.h"

// Sorts the loops by ascending area and, with island detection on, gives each
// loop its direct islands. kResultNone for an empty list or detection off.
int DetectIslands(std::list<CQndClosedLoop>& loops);
// The same, and withIslands lists the loops given islands, in list order:
// those BuildAllIslandOutlines has work for, without a visit to every loop.
int DetectIslands(std::list<CQndClosedLoop>& loops, std::vector<CQndClosedLoop*>& withIslands);

// Fills the loop's m_IslandOutlines: one outline per closed-element island and
// one outer outline per group of touching islands. Lets kCancelCode through.
int BuildIslandOutlines(CQndClosedLoop& loop);

// BuildIslandOutlines for every loop of the list that has islands, the loops
// shared out over the engine's workers. The outlines, the ids of the elements
// made on the way and the warnings shown (in list order) are those of calling
// BuildIslandOutlines loop by loop. Lets kCancelCode through.
int BuildAllIslandOutlines(std::list<CQndClosedLoop>& loops);
// The same for the loops listed, in their order, all of them with islands.
int BuildAllIslandOutlines(const std::vector<CQndClosedLoop*>& withIslands);
