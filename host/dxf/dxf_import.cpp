// Building the database from a drawing's records: tables, layers, blocks with
// their entities, external references from disk, groups; and the link that lets
// saving write the original records back.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_map>

#include "db/acdb.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_entity_reader.h"
#include "dxf/dxf_fields.h"
#include "dxf/dxf_template.inc"
#include "dxf/dxf_text.h"

namespace dxf
{

namespace fs = std::filesystem;

namespace
{

std::string Upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// R12 names its spaces differently.
std::string SpaceName(std::string_view name)
{
    std::string u = Upper(name);
    if (u == "$MODEL_SPACE")
        return "*Model_Space";
    if (u == "$PAPER_SPACE")
        return "*Paper_Space";
    return std::string(name);
}

bool IsModelSpace(std::string_view name)
{
    return Upper(name) == "*MODEL_SPACE";
}
bool IsPaperSpace(std::string_view name)
{
    return Upper(name).rfind("*PAPER_SPACE", 0) == 0;
}

} // namespace

// Reads one document into a database. For an external reference the same class
// reads the other drawing's model space into one block, its layers and blocks
// named "XREF|name".
class Importer
{
public:
    Importer(Drawing& d, std::vector<std::string>& xrefStack)
        : m_D(d), m_Doc(d.m_Doc), m_Db(d.m_Db), m_Link(d.m_Link), m_Stack(xrefStack)
    {
    }

    void Run()
    {
        CheckBlockCycles();
        MakeTables();
        ReadMlineStyles();
        ReadLayers();
        ReadBlocks();
        MakeModelSpaceCurrent();
        ReadEntities();
        ReadGroups();
        ResolveXrefs();
        m_Link.readChanges = acdbHostChangeCount();
    }

    // The tables were registered before any block record existed, so the
    // database could not pick its current space then; prompts select from it.
    void MakeModelSpaceCurrent()
    {
        AcDbBlockTable* blocks = nullptr;
        if (acdbOpenObject(blocks, m_BlockTable, AcDb::kForRead) != Acad::eOk)
            return;
        AcDbObjectId modelSpace;
        blocks->getAt(ACDB_MODEL_SPACE, modelSpace);
        blocks->close();
        if (!modelSpace.isNull())
            m_Db->setCurrentSpaceId(modelSpace);
    }

    // Reads `m_Doc` (an external reference) into the block `target` of `host`.
    void RunAsXref(Importer& host, AcDbObjectId target, const std::string& prefix)
    {
        CheckBlockCycles();
        m_Host = &host;
        m_Prefix = prefix;
        m_Db = host.m_Db;
        m_LayerTable = host.m_LayerTable;
        m_BlockTable = host.m_BlockTable;
        m_XrefTarget = target;
        ReadLayers();
        ReadBlocks();
        ReadEntities();
        ResolveXrefs();
    }

private:
    // A block that inserts itself, directly or through other blocks, would make
    // every walk over the drawing endless.
    void CheckBlockCycles()
    {
        std::unordered_map<std::string, std::vector<std::pair<std::string, size_t>>> uses;
        for (const BlockChunk& b : m_Doc.Blocks())
            for (const EntityChunk& e : b.entities)
                if (m_Doc.Type(e.head) == "INSERT")
                    uses[Upper(b.name)].emplace_back(Upper(m_Doc.Get(e.head, 2)), e.head.begin);
        std::unordered_map<std::string, int> state; // 1 on the path, 2 done
        std::vector<std::string> path;
        std::function<void(const std::string&)> visit = [&](const std::string& name)
        {
            state[name] = 1;
            path.push_back(name);
            for (const auto& [child, at] : uses[name])
            {
                if (state[child] == 1)
                {
                    std::string cycle;
                    auto it = std::find(path.begin(), path.end(), child);
                    for (; it != path.end(); ++it)
                        cycle += *it + " -> ";
                    throw Error{m_Doc.Buffer().Where(at) + "block " + child +
                                " references itself (" + cycle + child + ")"};
                }
                if (state[child] == 0)
                    visit(child);
            }
            path.pop_back();
            state[name] = 2;
        };
        for (const BlockChunk& b : m_Doc.Blocks())
            if (state[Upper(b.name)] == 0)
                visit(Upper(b.name));
    }

    // Everything made while reading came from the file (or an external
    // reference); ids above the last of them are the session's.
    void Note(AcDbObjectId id)
    {
        Importer* root = this;
        while (root->m_Host)
            root = root->m_Host;
        root->m_Link.lastRead = std::max(root->m_Link.lastRead, id.asOldId());
    }

    template <class T> AcDbObjectId AddOwnerless(T* obj, std::string_view handle)
    {
        if (!handle.empty())
            obj->setHandleForAdd(AcDbHandle(HandleValue(handle)));
        AcDbObjectId id;
        if (m_Db->addAcDbObject(id, obj) != Acad::eOk)
        {
            delete obj;
            throw Error{m_Doc.Name() + ": the database refused a table"};
        }
        obj->close();
        Note(id);
        return id;
    }

    void MakeTables()
    {
        // Handles the session gives out start above every handle of the file,
        // including those of records the database does not model.
        if (m_Doc.MaxHandle() > 0)
        {
            AcDbObjectId reserved;
            m_Db->getAcDbObjectId(reserved, true, AcDbHandle(m_Doc.MaxHandle()));
        }
        const TableChunk* blockTable = m_Doc.Table("BLOCK_RECORD");
        const TableChunk* layerTable = m_Doc.Table("LAYER");
        m_BlockTable =
            AddOwnerless(new AcDbBlockTable(), blockTable ? m_Doc.Get(blockTable->head, 5) : "");
        m_LayerTable =
            AddOwnerless(new AcDbLayerTable(), layerTable ? m_Doc.Get(layerTable->head, 5) : "");
        if (layerTable)
            m_Link.layerTableHandle = std::string(m_Doc.Get(layerTable->head, 5));
        // The root dictionary is the first object; the group dictionary is its
        // ACAD_GROUP entry, the multiline styles' its ACAD_MLINESTYLE entry.
        std::string_view rootHandle, groupHandle, mlineHandle;
        if (!m_Doc.Objects().empty())
        {
            const Range& root = m_Doc.Objects().front();
            rootHandle = m_Doc.Get(root, 5);
            Fields f(m_Doc, root);
            for (size_t i = f.Find(3); i != Fields::npos; i = f.Find(3, i + 1))
                if (i + 1 < root.end && m_Doc.Buffer()[i + 1].code >= 350)
                {
                    if (m_Doc.Buffer().Trimmed(i) == "ACAD_GROUP")
                        groupHandle = m_Doc.Buffer().Trimmed(i + 1);
                    if (m_Doc.Buffer().Trimmed(i) == "ACAD_MLINESTYLE")
                        mlineHandle = m_Doc.Buffer().Trimmed(i + 1);
                }
        }
        m_NamedDict = AddOwnerless(new AcDbDictionary(), rootHandle);
        if (!rootHandle.empty())
            m_Link.origins.Set(m_NamedDict, Origin{m_Doc.Objects().front(), false});
        m_GroupDict = AddOwnerless(new AcDbDictionary(), groupHandle);
        const Range* mlineDict = mlineHandle.empty() ? nullptr : m_Doc.ByHandle(mlineHandle);
        if (mlineDict && m_Doc.Type(*mlineDict) != "DICTIONARY")
            mlineDict = nullptr;
        m_MlineDict = AddOwnerless(new AcDbDictionary(), mlineDict ? mlineHandle : "");
        if (mlineDict)
            m_Link.origins.Set(m_MlineDict, Origin{*mlineDict, false});
        // In the root dictionary, as the host's own drawings have them.
        AcDbDictionary* nod = nullptr;
        if (acdbOpenObject(nod, m_NamedDict, AcDb::kForWrite) == Acad::eOk)
        {
            for (const auto& [key, id] : {std::make_pair(ACDB_GROUP_DICTIONARY, m_GroupDict),
                                          std::make_pair(L"ACAD_MLINESTYLE", m_MlineDict)})
            {
                AcDbDictionary* d = nullptr;
                AcDbObjectId entry;
                if (acdbOpenObject(d, id, AcDb::kForWrite) != Acad::eOk)
                    continue;
                nod->setAt(key, d, entry);
                d->close();
            }
            nod->close();
        }
        if (const Range* g = groupHandle.empty() ? nullptr : m_Doc.ByHandle(groupHandle))
        {
            m_Link.groupDict = *g;
            m_Link.groupDictHandle = std::string(groupHandle);
        }
        if (const SectionChunk* s = m_Doc.Section("OBJECTS"))
            m_Link.objectsEnd = s->range.end - 1;
        if (blockTable)
        {
            m_Link.blockRecordsEnd = blockTable->endtab;
            m_Link.blockRecordTableHandle = std::string(m_Doc.Get(blockTable->head, 5));
        }
        if (const SectionChunk* s = m_Doc.Section("BLOCKS"))
            m_Link.blocksEnd = s->range.end - 1;
        m_Db->setTableIds(m_BlockTable, m_LayerTable, m_NamedDict, m_GroupDict);
    }

    void ReadLayers()
    {
        const TableChunk* t = m_Doc.Table("LAYER");
        AcDbLayerTable* table = nullptr;
        if (acdbOpenObject(table, m_LayerTable, AcDb::kForWrite) != Acad::eOk)
            throw Error{m_Doc.Name() + ": cannot open the layer table"};
        if (t)
        {
            for (const Range& r : t->entries)
            {
                if (m_Doc.Type(r) != "LAYER")
                    continue;
                Fields f(m_Doc, r);
                std::wstring name = Widen(m_Prefix) + Widen(f.Str(2));
                if (name.empty() || table->has(name.c_str()))
                    continue; // damaged or duplicate: kept in the file only
                auto* rec = new AcDbLayerTableRecord();
                if (rec->setName(name.c_str()) != Acad::eOk)
                {
                    delete rec;
                    continue;
                }
                long flags = f.Int(70);
                long color = f.Int(62, 7);
                rec->setIsFrozen((flags & 1) != 0);
                rec->setIsLocked((flags & 4) != 0);
                rec->setIsOff(color < 0);
                AcCmColor c;
                long aci = std::labs(color);
                c.setColorIndex(static_cast<Adesk::UInt16>(aci >= 1 && aci <= 255 ? aci : 7));
                if (f.Has(420))
                {
                    unsigned long rgb = static_cast<unsigned long>(f.Int(420));
                    c.setRGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
                }
                rec->setColor(c);
                if (f.Has(6))
                    rec->setLinetypeName(Widen(f.Str(6)).c_str());
                if (f.Has(290))
                    rec->setIsPlottable(f.Int(290) != 0);
                // A width the format does not know is left to the file's records.
                if (f.Has(370))
                    rec->setLineWeight(static_cast<AcDb::LineWeight>(f.Int(370)));
                if (m_Prefix.empty())
                    rec->setHandleForAdd(AcDbHandle(HandleValue(f.Str(5))));
                AcDbObjectId id;
                if (table->add(id, rec) != Acad::eOk)
                {
                    delete rec;
                    continue;
                }
                rec->close();
                Note(id);
                if (m_Prefix.empty())
                    m_Link.origins.Set(id, Origin{r, false});
            }
        }
        // Layer "0" is always there.
        if (!table->has(L"0") && m_Prefix.empty())
        {
            auto* rec = new AcDbLayerTableRecord();
            rec->setName(L"0");
            AcDbObjectId id;
            if (table->add(id, rec) == Acad::eOk)
            {
                rec->close();
                Note(id);
            }
            else
            {
                delete rec;
            }
        }
        table->close();
    }

    AcDbObjectId LayerId(std::string_view name)
    {
        std::wstring w = name.empty() ? std::wstring(L"0") : Widen(name);
        if (!m_Prefix.empty() && w != L"0")
            w = Widen(m_Prefix) + w;
        auto it = m_Layers.find(w);
        if (it != m_Layers.end())
            return it->second;
        AcDbLayerTable* table = nullptr;
        AcDbObjectId id;
        if (acdbOpenObject(table, m_LayerTable, AcDb::kForWrite) != Acad::eOk)
            return id;
        if (table->getAt(w.c_str(), id) != Acad::eOk)
        {
            // An entity on a layer the table lacks: the layer is made, as the host would.
            auto* rec = new AcDbLayerTableRecord();
            if (rec->setName(w.c_str()) == Acad::eOk && table->add(id, rec) == Acad::eOk)
            {
                rec->close();
                Note(id);
            }
            else
            {
                delete rec;
            }
        }
        table->close();
        m_Layers[w] = id;
        return id;
    }

    void ReadBlocks()
    {
        // Handles of the block records by name (DXF 2000 and newer).
        std::unordered_map<std::string, std::string_view> recordHandles;
        if (const TableChunk* t = m_Doc.Table("BLOCK_RECORD"))
            for (const Range& r : t->entries)
                recordHandles[Upper(m_Doc.Get(r, 2))] = m_Doc.Get(r, 5);
        AcDbBlockTable* table = nullptr;
        if (acdbOpenObject(table, m_BlockTable, AcDb::kForWrite) != Acad::eOk)
            throw Error{m_Doc.Name() + ": cannot open the block table"};
        const SectionChunk* ents = m_Doc.Section("ENTITIES");
        size_t entitiesEnd = ents ? ents->range.end - 1 : 0;
        auto add = [&](const std::string& name, const BlockChunk* b) -> AcDbObjectId
        {
            std::wstring wname = Widen(name);
            AcDbObjectId id;
            if (table->getAt(wname.c_str(), id) == Acad::eOk)
                return id;
            auto* rec = new AcDbBlockTableRecord();
            if (rec->setName(wname.c_str()) != Acad::eOk)
            {
                delete rec;
                return id;
            }
            if (b)
            {
                Fields f(m_Doc, b->begin);
                Vec o = f.Point(10);
                rec->setOrigin(AcGePoint3d(o.x, o.y, o.z));
                long flags = f.Int(70);
                std::string_view path = f.Str(1);
                if ((flags & 4) && !path.empty())
                    rec->setPathName(Widen(path).c_str());
            }
            auto h =
                recordHandles.find(Upper(m_Prefix.empty() ? name : name.substr(m_Prefix.size())));
            if (m_Prefix.empty() && h != recordHandles.end())
                rec->setHandleForAdd(AcDbHandle(HandleValue(h->second)));
            if (table->add(id, rec) != Acad::eOk)
            {
                delete rec;
                return id;
            }
            rec->close();
            Note(id);
            if (m_Prefix.empty())
            {
                if (h != recordHandles.end())
                    m_Link.blockHandle[id.asOldId()] = std::string(h->second);
                // The spaces' entities live in ENTITIES; other layouts and blocks end at ENDBLK.
                if (b && !IsModelSpace(name) && Upper(name) != "*PAPER_SPACE")
                    m_Link.blockEnd[id.asOldId()] = b->end.begin;
                else if (entitiesEnd)
                    m_Link.blockEnd[id.asOldId()] = entitiesEnd;
            }
            return id;
        };
        if (m_Prefix.empty())
        {
            m_ModelSpace = add("*Model_Space", FindBlock("*Model_Space"));
            m_PaperSpace = add("*Paper_Space", FindBlock("*Paper_Space"));
        }
        for (const BlockChunk& b : m_Doc.Blocks())
        {
            std::string name = SpaceName(b.name);
            if (!m_Prefix.empty())
            {
                if (IsModelSpace(name) || IsPaperSpace(name))
                    continue; // an xref brings its model space only
                name = m_Prefix + name;
            }
            AcDbObjectId id = add(name, &b);
            m_Blocks[Upper(b.name)] = id;
        }
        table->close();
    }

    const BlockChunk* FindBlock(std::string_view name)
    {
        for (const BlockChunk& b : m_Doc.Blocks())
            if (Upper(SpaceName(b.name)) == Upper(name))
                return &b;
        return nullptr;
    }

    AcDbObjectId BlockId(std::string_view name)
    {
        auto it = m_Blocks.find(Upper(name));
        return it == m_Blocks.end() ? AcDbObjectId() : it->second;
    }

    // Multiline styles of the OBJECTS section, made on first use.
    AcDbObjectId MlineStyle(std::string_view handle, std::string_view name)
    {
        const Range* r = handle.empty() ? nullptr : m_Doc.ByHandle(handle);
        if (!r || m_Doc.Type(*r) != "MLINESTYLE")
        {
            r = nullptr;
            for (const Range& o : m_Doc.Objects())
                if (m_Doc.Type(o) == "MLINESTYLE" && Upper(m_Doc.Get(o, 2)) == Upper(name))
                    r = &o;
        }
        if (!r)
            return AcDbObjectId();
        auto it = m_MlineStyles.find(r->begin);
        if (it != m_MlineStyles.end())
            return it->second;
        Fields f(m_Doc, *r);
        auto* style = new AcDbMlineStyle();
        style->setName(Widen(f.Str(2, "STANDARD")).c_str());
        const RecordBuffer& b = m_Doc.Buffer();
        for (size_t i = f.Find(49); i != Fields::npos; i = f.Find(49, i + 1))
        {
            AcCmColor color;
            if (i + 1 < r->end && b[i + 1].code == 62)
            {
                long aci = b.Int(i + 1);
                if (aci >= 0 && aci <= 256)
                    color.setColorIndex(static_cast<Adesk::UInt16>(aci));
            }
            int index = 0;
            style->addElement(index, f.Checked(i), color, AcDbObjectId(), false);
        }
        AcDbObjectId id = AddOwnerless(style, m_Prefix.empty() ? f.Str(5) : std::string_view());
        if (m_Prefix.empty())
            m_Link.origins.Set(id, Origin{*r, false});
        m_MlineStyles[r->begin] = id;
        return id;
    }

    // The file's multiline styles, under their keys in the style dictionary.
    void ReadMlineStyles()
    {
        const Origin* o = m_Link.origins.Find(m_MlineDict);
        AcDbDictionary* dict = nullptr;
        if (!o || acdbOpenObject(dict, m_MlineDict, AcDb::kForWrite) != Acad::eOk)
            return;
        // A copy: the styles' origins go into the same table.
        const Range range = o->range;
        const RecordBuffer& b = m_Doc.Buffer();
        for (size_t i = range.begin; i + 1 < range.end; ++i)
        {
            if (b[i].code != 3 || b[i + 1].code < 350)
                continue;
            const Range* r = m_Doc.ByHandle(b.Trimmed(i + 1));
            if (!r || m_Doc.Type(*r) != "MLINESTYLE")
                continue;
            AcDbObjectId id = MlineStyle(b.Trimmed(i + 1), m_Doc.Get(*r, 2));
            AcDbMlineStyle* style = nullptr;
            if (id.isNull() || acdbOpenObject(style, id, AcDb::kForWrite) != Acad::eOk)
                continue;
            AcDbObjectId entry;
            if (!dict->has(id))
                dict->setAt(Widen(b.Trimmed(i)).c_str(), style, entry);
            style->close();
        }
        dict->close();
    }

    void Append(AcDbObjectId blockId, const EntityChunk& e, bool shared,
                std::vector<AcDbEntity*>& ents)
    {
        AcDbBlockTableRecord* rec = nullptr;
        if (acdbOpenObject(rec, blockId, AcDb::kForWrite) != Acad::eOk)
        {
            for (AcDbEntity* x : ents)
                delete x;
            return;
        }
        Fields f(m_Doc, e.head);
        AcDbObjectId layer = LayerId(f.Str(8, "0"));
        for (AcDbEntity* ent : ents)
        {
            ReadCommonProperties(m_Doc, e.head, ent);
            if (!layer.isNull())
                ent->setLayer(layer, true, true);
            // Handles stay those of the file, so references into it keep working.
            if (m_Prefix.empty() && ents.size() == 1)
                ent->setHandleForAdd(AcDbHandle(HandleValue(f.Str(5))));
            AcDbObjectId id;
            if (rec->appendAcDbEntity(id, ent) != Acad::eOk)
            {
                delete ent;
                continue;
            }
            ent->close();
            Note(id);
            if (m_Prefix.empty())
                m_Link.origins.Set(id, Origin{e.range, shared || ents.size() > 1});
        }
        rec->close();
    }

    void ReadList(const std::vector<EntityChunk>& list, AcDbObjectId defaultBlock, bool topLevel)
    {
        EntityContext ctx;
        ctx.block = [this](std::string_view n) { return BlockId(n); };
        ctx.mlineStyle = [this](std::string_view h, std::string_view n)
        { return MlineStyle(h, n); };
        for (const EntityChunk& e : list)
        {
            AcDbObjectId target = defaultBlock;
            if (topLevel)
            {
                Fields f(m_Doc, e.head);
                bool paper = f.Int(67) == 1;
                if (paper)
                {
                    if (!m_Prefix.empty())
                        continue; // an xref's paper space is not shown
                    target = m_PaperSpace;
                }
                // Entities of other layouts name their layout's block record as owner.
                if (m_Prefix.empty() && paper)
                {
                    std::string_view owner = f.Str(330);
                    if (const Range* r = owner.empty() ? nullptr : m_Doc.ByHandle(owner))
                        if (m_Doc.Type(*r) == "BLOCK_RECORD")
                        {
                            AcDbObjectId id = BlockId(m_Doc.Get(*r, 2));
                            if (!id.isNull())
                                target = id;
                        }
                }
            }
            std::vector<AcDbEntity*> ents = ReadEntity(m_Doc, e, ctx);
            if (!ents.empty())
                Append(target, e, false, ents);
        }
    }

    void ReadEntities()
    {
        AcDbObjectId model = m_Prefix.empty() ? m_ModelSpace : m_XrefTarget;
        for (const BlockChunk& b : m_Doc.Blocks())
        {
            std::string name = SpaceName(b.name);
            if (IsModelSpace(name) || IsPaperSpace(name))
            {
                // Entities written inside the space blocks (some writers do) belong to that space.
                if (!m_Prefix.empty() && !IsModelSpace(name))
                    continue;
                ReadList(b.entities, IsModelSpace(name) ? model : BlockId(b.name), false);
                continue;
            }
            ReadList(b.entities, BlockId(b.name), false);
        }
        ReadList(m_Doc.Entities(), model, true);
    }

    void ReadGroups()
    {
        if (m_Link.groupDict.empty())
            return;
        AcDbDictionary* dict = nullptr;
        if (acdbOpenObject(dict, m_GroupDict, AcDb::kForWrite) != Acad::eOk)
            return;
        Fields d(m_Doc, m_Link.groupDict);
        for (size_t i = d.Find(3); i != Fields::npos; i = d.Find(3, i + 1))
        {
            if (i + 1 >= m_Link.groupDict.end)
                break;
            std::string_view name = m_Doc.Buffer().Trimmed(i);
            const Range* r = m_Doc.ByHandle(m_Doc.Buffer().Trimmed(i + 1));
            if (!r || m_Doc.Type(*r) != "GROUP")
                continue;
            Fields f(m_Doc, *r);
            auto* g = new AcDbGroup(Widen(f.Text(300)).c_str(), f.Int(71, 1) != 0);
            g->setHandleForAdd(AcDbHandle(HandleValue(f.Str(5))));
            AcDbObjectId gid;
            if (dict->setAt(Widen(name).c_str(), g, gid) != Acad::eOk)
            {
                delete g;
                continue;
            }
            if (f.Int(70) & 1)
                g->setAnonymous();
            for (size_t k = f.Find(340); k != Fields::npos; k = f.Find(340, k + 1))
            {
                AcDbObjectId id;
                if (m_Db->getAcDbObjectId(
                        id, false, AcDbHandle(HandleValue(m_Doc.Buffer().Trimmed(k)))) == Acad::eOk)
                    g->append(id);
            }
            g->close();
            Note(gid);
            m_Link.origins.Set(gid, Origin{*r, false});
        }
        dict->close();
    }

    void ResolveXrefs()
    {
        for (const BlockChunk& b : m_Doc.Blocks())
        {
            Fields f(m_Doc, b.begin);
            if (!(f.Int(70) & 4) || f.Str(1).empty())
                continue;
            std::string ref(f.Str(1));
            std::replace(ref.begin(), ref.end(), '\\', '/');
            fs::path base = fs::path(m_Doc.Name()).parent_path();
            fs::path found;
            for (const fs::path& p : {fs::path(ref), base / ref, base / fs::path(ref).filename()})
            {
                std::error_code ec;
                if (fs::is_regular_file(p, ec))
                {
                    found = p;
                    break;
                }
            }
            AcDbObjectId target = BlockId(b.name);
            if (found.empty())
            {
                m_D.m_Warnings.push_back(m_Doc.Buffer().Where(b.begin.begin) +
                                         "external reference " + b.name + ": cannot find " + ref +
                                         "; it is left out");
                SetResolved(target, false);
                continue;
            }
            std::error_code ec;
            std::string canon = fs::weakly_canonical(found, ec).string();
            if (std::find(m_Stack.begin(), m_Stack.end(), canon) != m_Stack.end())
                throw Error{m_Doc.Buffer().Where(b.begin.begin) + "external reference " + b.name +
                            " (" + ref + ") leads back to a drawing that references it"};
            std::unique_ptr<Drawing> other(new Drawing());
            try
            {
                other->m_Doc.Load(found.string());
            }
            catch (const Error& e)
            {
                // A damaged reference is left out like a missing one; the drawing itself is fine.
                m_D.m_Warnings.push_back(m_Doc.Buffer().Where(b.begin.begin) +
                                         "external reference " + b.name +
                                         " is left out: " + e.message);
                SetResolved(target, false);
                continue;
            }
            m_Stack.push_back(canon);
            Importer sub(*other, m_Stack);
            sub.RunAsXref(*this, target, m_Prefix + b.name + "|");
            m_Stack.pop_back();
            SetResolved(target, true);
            for (std::string& w : other->m_Warnings)
                m_D.m_Warnings.push_back(w);
        }
    }

    void SetResolved(AcDbObjectId id, bool resolved)
    {
        AcDbBlockTableRecord* rec = nullptr;
        if (acdbOpenObject(rec, id, AcDb::kForWrite) == Acad::eOk)
        {
            rec->setIsResolved(resolved);
            rec->close();
        }
    }

    Drawing& m_D;
    const Document& m_Doc;
    AcDbDatabase* m_Db;
    Link& m_Link;
    std::vector<std::string>& m_Stack;
    Importer* m_Host = nullptr;
    std::string m_Prefix;
    AcDbObjectId m_XrefTarget;
    AcDbObjectId m_BlockTable, m_LayerTable, m_NamedDict, m_GroupDict, m_MlineDict, m_ModelSpace,
        m_PaperSpace;
    std::unordered_map<std::string, AcDbObjectId> m_Blocks; // by upper-case file name
    std::map<std::wstring, AcDbObjectId> m_Layers;
    std::map<size_t, AcDbObjectId> m_MlineStyles; // by the style's first record
};

Drawing::Drawing() = default;

Drawing::~Drawing()
{
    if (m_OwnsDb && acdbHostApplicationServices()->workingDatabase() == m_Db)
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    if (m_OwnsDb)
        delete m_Db;
}

static std::unique_ptr<Drawing> Build(std::unique_ptr<Drawing> d, const std::string& canon)
{
    std::vector<std::string> stack{canon};
    Importer imp(*d, stack);
    imp.Run();
    return d;
}

std::unique_ptr<Drawing> Drawing::Open(const std::string& path)
{
    std::unique_ptr<Drawing> d(new Drawing());
    d->m_Path = path;
    d->m_Doc.Load(path);
    d->m_Db = new AcDbDatabase(false);
    std::error_code ec;
    d = Build(std::move(d), fs::weakly_canonical(fs::path(path), ec).string());
    // Everything is read: the text is wanted again only when the drawing is
    // saved, and until then its pages are the system's.
    d->m_Doc.Buffer().ReleasePages();
    return d;
}

std::unique_ptr<Drawing> Drawing::New()
{
    std::unique_ptr<Drawing> d(new Drawing());
    d->m_Doc.Parse(kDxfTemplate, "new drawing");
    d->m_Db = new AcDbDatabase(false);
    return Build(std::move(d), "");
}

std::unique_ptr<Drawing> Drawing::Adopt(AcDbDatabase* db)
{
    std::unique_ptr<Drawing> d(new Drawing());
    d->m_Doc.Parse(kDxfTemplate, "new drawing");
    d->m_Db = db;
    d->m_OwnsDb = false;
    BindToTemplate(d->m_Doc, db, d->m_Link);
    return d;
}

static void BindDictionary(const Document& doc, AcDbObjectId id, const Range& records, Link& link)
{
    link.bound[id.asOldId()] = std::string(doc.Get(records, 5));
    AcDbDictionary* dict = nullptr;
    if (acdbOpenObject(dict, id, AcDb::kForRead) != Acad::eOk)
        return;
    const auto entries = dict->entries();
    dict->close();
    const RecordBuffer& b = doc.Buffer();
    for (const auto& [key, child] : entries)
    {
        if (child.isErased())
            continue;
        const Range* r = nullptr;
        for (size_t i = records.begin; i + 1 < records.end && !r; ++i)
            if (b[i].code == 3 && b[i + 1].code >= 350 && Upper(b.Trimmed(i)) == Upper(Narrow(key)))
                r = doc.ByHandle(b.Trimmed(i + 1));
        if (!r)
            continue;
        AcDbObject* obj = nullptr;
        if (acdbOpenObject(obj, child, AcDb::kForRead) != Acad::eOk)
            continue;
        const bool isDict = AcDbDictionary::cast(obj) != nullptr;
        const bool isStyle = AcDbMlineStyle::cast(obj) != nullptr;
        obj->close();
        if (isDict && doc.Type(*r) == "DICTIONARY")
            BindDictionary(doc, child, *r, link);
        else if (isStyle && doc.Type(*r) == "MLINESTYLE")
            link.bound[child.asOldId()] = std::string(doc.Get(*r, 5));
    }
}

void BindToTemplate(const Document& doc, AcDbDatabase* db, Link& link)
{
    link.readChanges = acdbHostChangeCount();
    if (const TableChunk* t = doc.Table("LAYER"))
        link.layerTableHandle = std::string(doc.Get(t->head, 5));
    if (const SectionChunk* s = doc.Section("OBJECTS"))
        link.objectsEnd = s->range.end - 1;
    if (const TableChunk* t = doc.Table("BLOCK_RECORD"))
    {
        link.blockRecordsEnd = t->endtab;
        link.blockRecordTableHandle = std::string(doc.Get(t->head, 5));
    }
    if (const SectionChunk* s = doc.Section("BLOCKS"))
        link.blocksEnd = s->range.end - 1;
    const SectionChunk* ents = doc.Section("ENTITIES");
    // Block records of the template by name; an old template has none, its
    // spaces are the ENTITIES section alone.
    std::unordered_map<std::string, std::string> records;
    if (const TableChunk* t = doc.Table("BLOCK_RECORD"))
        for (const Range& r : t->entries)
            records[Upper(doc.Get(r, 2))] = std::string(doc.Get(r, 5));
    AcDbBlockTable* blocks = nullptr;
    if (db->getBlockTable(blocks, AcDb::kForRead) == Acad::eOk)
    {
        for (AcDbObjectId id : blocks->recordIds())
        {
            AcDbBlockTableRecord* rec = nullptr;
            if (acdbOpenObject(rec, id, AcDb::kForRead) != Acad::eOk)
                continue;
            std::string name = Upper(Narrow(rec->nameRef()));
            rec->close();
            if (!ents || (name != "*MODEL_SPACE" && name != "*PAPER_SPACE"))
                continue;
            auto it = records.find(name);
            if (it == records.end() && doc.Table("BLOCK_RECORD"))
                continue;
            std::string handle = it == records.end() ? std::string() : it->second;
            link.bound[id.asOldId()] = handle;
            if (!handle.empty())
                link.blockHandle[id.asOldId()] = handle;
            link.blockEnd[id.asOldId()] = ents->range.end - 1;
        }
        blocks->close();
    }
    std::unordered_map<std::string, std::string> layers;
    if (const TableChunk* t = doc.Table("LAYER"))
        for (const Range& r : t->entries)
            layers[Upper(doc.Get(r, 2))] = std::string(doc.Get(r, 5));
    AcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, AcDb::kForRead) == Acad::eOk)
    {
        for (AcDbObjectId id : table->recordIds())
        {
            AcDbLayerTableRecord* rec = nullptr;
            if (acdbOpenObject(rec, id, AcDb::kForRead) != Acad::eOk)
                continue;
            auto it = layers.find(Upper(Narrow(rec->nameRef())));
            rec->close();
            if (it != layers.end())
                link.bound[id.asOldId()] = it->second;
        }
        table->close();
    }
    // The root dictionary, and the dictionaries and multiline styles under it,
    // stand for the template's of the same keys.
    if (!doc.Objects().empty())
        BindDictionary(doc, db->namedObjectsDictionaryId(), doc.Objects().front(), link);
    // The template's group dictionary is the root dictionary's ACAD_GROUP entry.
    if (!doc.Objects().empty())
    {
        Fields f(doc, doc.Objects().front());
        for (size_t i = f.Find(3); i != Fields::npos; i = f.Find(3, i + 1))
            if (doc.Buffer().Trimmed(i) == "ACAD_GROUP" && i + 1 < doc.Objects().front().end)
                if (const Range* g = doc.ByHandle(doc.Buffer().Trimmed(i + 1)))
                {
                    link.groupDict = *g;
                    link.groupDictHandle = std::string(doc.Buffer().Trimmed(i + 1));
                    link.bound[db->groupDictionaryId().asOldId()] = link.groupDictHandle;
                }
    }
}

} // namespace dxf
