// Database entities from the records of one DXF entity, for every kind the host
// models. Kinds it does not model give nothing; their records stay in the file.
#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "db/db_entity.h"
#include "dxf/dxf_document.h"

namespace dxf
{

struct EntityContext
{
    // The block table record of a block name (null id when there is none).
    std::function<AcDbObjectId(std::string_view)> block;
    // The multiline style of a handle (or, without one, of a name); null id when none.
    std::function<AcDbObjectId(std::string_view handle, std::string_view name)> mlineStyle;
};

// New entities (not resident, owned by the caller). An array insert gives one
// block reference per cell. Throws Error for bad values.
std::vector<AcDbEntity*> ReadEntity(const Document& doc, const EntityChunk& e, EntityContext& ctx);

// Colour, visibility and linetype of the records (the layer is set by the caller).
void ReadCommonProperties(const Document& doc, const Range& r, AcDbEntity* ent);

} // namespace dxf
