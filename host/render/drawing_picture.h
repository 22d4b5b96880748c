// The plan view of a drawing's model space: curves in their colours, block
// references expanded, polylines with their width, hatches filled with holes.
#pragma once
#include <string>

#include "render/picture.h"

class AcDbDatabase;

namespace render
{

// Adds every visible entity of model space (on layers that are on and thawed).
void CollectDrawing(AcDbDatabase* db, Picture& pic);

// CollectDrawing and Picture::WritePng; false with a message naming the file.
bool WriteDrawingPng(AcDbDatabase* db, const std::string& file, int width, int height,
                     std::string& error);

} // namespace render
