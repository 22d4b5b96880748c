// The structure of a DXF drawing over its records: sections, tables and their
// entries, blocks, entities and objects, each a range of record indices. Nothing
// is copied out of the records, so the drawing can be written back unchanged.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/dxf_records.h"

namespace dxf
{

// Records [begin, end) of one entry.
struct Range
{
    size_t begin = 0;
    size_t end = 0;
    bool empty() const { return begin >= end; }
};

// An entity with its trailing VERTEX/ATTRIB records and SEQEND, when it has any.
struct EntityChunk
{
    Range range;
    Range head; // the entity's own records, without followers
};

struct TableChunk
{
    std::string name; // LAYER, LTYPE, BLOCK_RECORD, ...
    Range head;       // "0 TABLE" up to the first entry
    std::vector<Range> entries;
    size_t endtab = 0; // index of "0 ENDTAB"
};

struct BlockChunk
{
    Range begin; // the BLOCK entity
    std::vector<EntityChunk> entities;
    Range end; // the ENDBLK entity
    std::string name;
};

struct SectionChunk
{
    std::string name;
    Range range; // "0 SECTION" to "0 ENDSEC" inclusive
};

class Document
{
public:
    Document() = default;
    // Handles are views into the records' text; a copy would point into another buffer.
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Reads and checks the file's structure; throws Error (with file and line).
    void Load(const std::string& path);
    void Parse(std::string text, const std::string& name);

    const RecordBuffer& Buffer() const { return m_Buf; }
    const std::string& Name() const { return m_Buf.Name(); }

    // $ACADVER as written, "AC1009" when absent (R12 and older omit nothing
    // else that matters here).
    const std::string& Version() const { return m_Version; }
    bool IsR12() const { return m_Version < "AC1015"; }
    bool HasHandles() const { return m_HasHandles; }

    const std::vector<SectionChunk>& Sections() const { return m_Sections; }
    const SectionChunk* Section(std::string_view name) const;
    // Header variable records: the "9 $NAME" record and the values after it.
    const Range* HeaderVariable(std::string_view name) const;
    const std::vector<TableChunk>& Tables() const { return m_Tables; }
    const TableChunk* Table(std::string_view name) const;
    const std::vector<BlockChunk>& Blocks() const { return m_Blocks; }
    const std::vector<EntityChunk>& Entities() const { return m_Entities; }
    const std::vector<Range>& Objects() const { return m_Objects; }

    // First record with `code` in `r` (index), or r.end.
    size_t Find(const Range& r, int code) const;
    std::string_view Get(const Range& r, int code, std::string_view fallback = {}) const;
    std::string_view Type(const Range& r) const { return m_Buf.Trimmed(r.begin); }

    // Entity or object by handle (upper case hex as written), or nullptr.
    const Range* ByHandle(std::string_view handle) const;
    // Highest handle used anywhere and the header's $HANDSEED, as numbers.
    unsigned long long MaxHandle() const { return m_MaxHandle; }

private:
    void Structure();
    void ParseHeader(const SectionChunk& s);
    void ParseTables(const SectionChunk& s);
    void ParseBlocks(const SectionChunk& s);
    std::vector<EntityChunk> ParseEntityList(size_t& i, size_t end, bool inBlock);
    void IndexHandles(const Range& r);

    RecordBuffer m_Buf;
    std::string m_Version;
    bool m_HasHandles = false;
    std::vector<SectionChunk> m_Sections;
    std::map<std::string, Range, std::less<>> m_Header;
    std::vector<TableChunk> m_Tables;
    std::vector<BlockChunk> m_Blocks;
    std::vector<EntityChunk> m_Entities;
    std::vector<Range> m_Objects;
    // Sorted by handle once the structure is read; the first of duplicates wins.
    struct HandleEntry
    {
        unsigned long long handle;
        Range range;
    };
    std::vector<HandleEntry> m_Handles;
    unsigned long long m_MaxHandle = 0;
};

// Parses a hexadecimal handle; 0 when it is not one.
unsigned long long HandleValue(std::string_view s);
std::string HandleText(unsigned long long h);

} // namespace dxf
