#include "dxf/dxf_document.h"

#include <algorithm>
#include <cstdio>

namespace dxf
{

unsigned long long HandleValue(std::string_view s)
{
    s = Trim(s);
    if (s.empty() || s.size() > 16)
        return 0;
    unsigned long long v = 0;
    for (char c : s)
    {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return 0;
        v = v * 16 + static_cast<unsigned>(d);
    }
    return v;
}

std::string HandleText(unsigned long long h)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", h);
    return buf;
}

void Document::Load(const std::string& path)
{
    m_Buf.Load(path);
    Structure();
}

void Document::Parse(std::string text, const std::string& name)
{
    m_Buf.Parse(std::move(text), name);
    Structure();
}

const SectionChunk* Document::Section(std::string_view name) const
{
    for (const SectionChunk& s : m_Sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

const Range* Document::HeaderVariable(std::string_view name) const
{
    auto it = m_Header.find(name);
    return it == m_Header.end() ? nullptr : &it->second;
}

const TableChunk* Document::Table(std::string_view name) const
{
    for (const TableChunk& t : m_Tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

size_t Document::Find(const Range& r, int code) const
{
    for (size_t i = r.begin; i < r.end; ++i)
        if (m_Buf[i].code == code)
            return i;
    return r.end;
}

std::string_view Document::Get(const Range& r, int code, std::string_view fallback) const
{
    size_t i = Find(r, code);
    return i < r.end ? m_Buf.Trimmed(i) : fallback;
}

const Range* Document::ByHandle(std::string_view handle) const
{
    unsigned long long h = HandleValue(handle);
    if (h == 0)
        return nullptr;
    auto it =
        std::lower_bound(m_Handles.begin(), m_Handles.end(), h,
                         [](const HandleEntry& e, unsigned long long v) { return e.handle < v; });
    return it == m_Handles.end() || it->handle != h ? nullptr : &it->range;
}

void Document::IndexHandles(const Range& r)
{
    // The handle is among the first groups; DIMSTYLE keeps it in 105.
    for (size_t i = r.begin + 1; i < r.end && i < r.begin + 4; ++i)
    {
        int c = m_Buf[i].code;
        if (c == 5 || c == 105)
        {
            unsigned long long v = HandleValue(m_Buf.Trimmed(i));
            if (v > m_MaxHandle)
                m_MaxHandle = v;
            if (v != 0)
                m_Handles.push_back(HandleEntry{v, r});
            m_HasHandles = true;
            return;
        }
    }
}

// Index of the next "0" record at or after i, bounded by end.
static size_t NextZero(const RecordBuffer& b, size_t i, size_t end)
{
    while (i < end && b[i].code != 0)
        ++i;
    return i;
}

void Document::Structure()
{
    const RecordBuffer& b = m_Buf;
    const size_t n = b.Size(); // the last record is "0 EOF"
    m_Sections.clear();
    m_Header.clear();
    m_Tables.clear();
    m_Blocks.clear();
    m_Entities.clear();
    m_Objects.clear();
    m_Handles.clear();
    m_MaxHandle = 0;
    m_HasHandles = false;
    size_t i = 0;
    while (i + 1 < n)
    {
        if (b[i].code == 999)
        { // comment
            ++i;
            continue;
        }
        if (!b.Is(i, 0, "SECTION"))
            throw Error{b.Where(i) + "expected SECTION, found '" +
                        std::string(b.Trimmed(i).substr(0, 40)) + "'"};
        if (b[i + 1].code != 2)
            throw Error{b.Where(i + 1) + "SECTION without a name"};
        SectionChunk s;
        s.name = std::string(b.Trimmed(i + 1));
        size_t j = i + 2;
        while (j < n - 1 && !b.Is(j, 0, "ENDSEC"))
        {
            if (b.Is(j, 0, "SECTION") || b.Is(j, 0, "EOF"))
                throw Error{b.Where(j) + "section " + s.name + " has no ENDSEC"};
            ++j;
        }
        if (j >= n - 1)
            throw Error{b.Where(i) + "section " + s.name + " has no ENDSEC"};
        s.range = Range{i, j + 1};
        m_Sections.push_back(s);
        i = j + 1;
    }
    for (const SectionChunk& s : m_Sections)
    {
        if (s.name == "HEADER")
        {
            ParseHeader(s);
        }
        else if (s.name == "TABLES")
        {
            ParseTables(s);
        }
        else if (s.name == "BLOCKS")
        {
            ParseBlocks(s);
        }
        else if (s.name == "ENTITIES")
        {
            size_t k = s.range.begin + 2;
            m_Entities = ParseEntityList(k, s.range.end - 1, false);
        }
        else if (s.name == "OBJECTS")
        {
            size_t k = NextZero(b, s.range.begin + 2, s.range.end - 1);
            while (k < s.range.end - 1)
            {
                size_t e = NextZero(b, k + 1, s.range.end - 1);
                m_Objects.push_back(Range{k, e});
                IndexHandles(m_Objects.back());
                k = e;
            }
        }
    }
    std::stable_sort(m_Handles.begin(), m_Handles.end(),
                     [](const HandleEntry& a, const HandleEntry& b)
                     { return a.handle < b.handle; });
    const Range* ver = HeaderVariable("$ACADVER");
    m_Version = "AC1009";
    if (ver)
    {
        for (size_t k = ver->begin + 1; k < ver->end; ++k)
            if (b[k].code == 1)
                m_Version = std::string(b.Trimmed(k));
    }
    if (const Range* seed = HeaderVariable("$HANDSEED"))
    {
        for (size_t k = seed->begin + 1; k < seed->end; ++k)
            if (b[k].code == 5)
            {
                // The seed is the next free handle, so the highest used is one less.
                unsigned long long v = HandleValue(b.Trimmed(k));
                if (v > 0 && v - 1 > m_MaxHandle)
                    m_MaxHandle = v - 1;
            }
    }
}

void Document::ParseHeader(const SectionChunk& s)
{
    const RecordBuffer& b = m_Buf;
    size_t i = s.range.begin + 2;
    const size_t end = s.range.end - 1;
    while (i < end)
    {
        if (b[i].code != 9)
        {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < end && b[j].code != 9)
            ++j;
        m_Header.emplace(std::string(b.Trimmed(i)), Range{i, j});
        i = j;
    }
}

void Document::ParseTables(const SectionChunk& s)
{
    const RecordBuffer& b = m_Buf;
    const size_t end = s.range.end - 1;
    size_t i = NextZero(b, s.range.begin + 2, end);
    while (i < end)
    {
        if (!b.Is(i, 0, "TABLE"))
            throw Error{b.Where(i) + "expected TABLE, found '" +
                        std::string(b.Trimmed(i).substr(0, 40)) + "'"};
        TableChunk t;
        size_t k = NextZero(b, i + 1, end);
        t.head = Range{i, k};
        t.name = std::string(Get(t.head, 2));
        IndexHandles(t.head);
        while (k < end && !b.Is(k, 0, "ENDTAB"))
        {
            if (b.Is(k, 0, "TABLE"))
                throw Error{b.Where(i) + "table " + t.name + " has no ENDTAB"};
            size_t e = NextZero(b, k + 1, end);
            t.entries.push_back(Range{k, e});
            IndexHandles(t.entries.back());
            k = e;
        }
        if (k >= end)
            throw Error{b.Where(i) + "table " + t.name + " has no ENDTAB"};
        t.endtab = k;
        m_Tables.push_back(std::move(t));
        i = NextZero(b, k + 1, end);
    }
}

std::vector<EntityChunk> Document::ParseEntityList(size_t& i, size_t end, bool inBlock)
{
    const RecordBuffer& b = m_Buf;
    std::vector<EntityChunk> out;
    i = NextZero(b, i, end);
    while (i < end)
    {
        std::string_view type = b.Trimmed(i);
        if (inBlock && type == "ENDBLK")
            return out;
        if (type == "BLOCK" || type == "ENDBLK" || type == "SECTION" || type == "ENDSEC")
            throw Error{b.Where(i) + "unexpected " + std::string(type)};
        EntityChunk c;
        size_t e = NextZero(b, i + 1, end);
        c.head = Range{i, e};
        IndexHandles(c.head);
        // Followers (vertices, attributes) belong to their entity up to SEQEND.
        while (e < end)
        {
            std::string_view t = b.Trimmed(e);
            if (t != "VERTEX" && t != "ATTRIB" && t != "SEQEND")
                break;
            size_t f = NextZero(b, e + 1, end);
            IndexHandles(Range{e, f});
            e = f;
            if (t == "SEQEND")
                break;
        }
        c.range = Range{i, e};
        out.push_back(c);
        i = e;
    }
    if (inBlock)
        throw Error{b.Where(i < b.Size() ? i : b.Size() - 1) + "block has no ENDBLK"};
    return out;
}

void Document::ParseBlocks(const SectionChunk& s)
{
    const RecordBuffer& b = m_Buf;
    const size_t end = s.range.end - 1;
    size_t i = NextZero(b, s.range.begin + 2, end);
    while (i < end)
    {
        if (!b.Is(i, 0, "BLOCK"))
            throw Error{b.Where(i) + "expected BLOCK, found '" +
                        std::string(b.Trimmed(i).substr(0, 40)) + "'"};
        BlockChunk blk;
        size_t k = NextZero(b, i + 1, end);
        blk.begin = Range{i, k};
        blk.name = std::string(Get(blk.begin, 2));
        IndexHandles(blk.begin);
        blk.entities = ParseEntityList(k, end, true);
        size_t e = NextZero(b, k + 1, end);
        blk.end = Range{k, e};
        IndexHandles(blk.end);
        m_Blocks.push_back(std::move(blk));
        i = e;
    }
}

} // namespace dxf
