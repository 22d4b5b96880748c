// Saving. In the version the drawing was read in, the input's records go out as
// they were, minus what the session erased, with what changed written from the
// database in place of its records, plus records for what the session created
// (entities in their blocks, blocks, layers, groups), with the handle seed moved
// past every handle given out. In another version the whole drawing is written
// from the database onto the host's template for that version, and records the
// database does not model are carried over, converted.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include "db/acdb.h"
#include "db/db_dictionary.h"
#include "db/db_symbol_table.h"
#include "dxf/dxf_acis.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_entity_writer.h"
#include "dxf/dxf_table.h"
#include "dxf/dxf_fields.h"
#include "dxf/dxf_template.inc"
#include "dxf/dxf_text.h"
#include "dxf/dxf_writer.h"

namespace dxf
{

namespace
{

// The frame of a drawing written in R12 when it was read in a newer version.
const char kR12Template[] = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n"
                            "  9\n$DWGCODEPAGE\n  3\nANSI_1252\n  0\nENDSEC\n"
                            "  0\nSECTION\n  2\nTABLES\n"
                            "  0\nTABLE\n  2\nLTYPE\n 70\n1\n"
                            "  0\nLTYPE\n  2\nCONTINUOUS\n 70\n0\n  3\nSolid line\n 72\n65\n"
                            " 73\n0\n 40\n0.0\n  0\nENDTAB\n"
                            "  0\nTABLE\n  2\nLAYER\n 70\n1\n"
                            "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n  0\nENDTAB\n"
                            "  0\nTABLE\n  2\nSTYLE\n 70\n1\n"
                            "  0\nSTYLE\n  2\nSTANDARD\n 70\n0\n 40\n0.0\n 41\n1.0\n 50\n0.0\n"
                            " 71\n0\n 42\n2.5\n  3\ntxt\n  4\n\n  0\nENDTAB\n"
                            "  0\nENDSEC\n"
                            "  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n"
                            "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n"
                            "  0\nEOF\n";

const struct
{
    const char* name;
    const char* code;
} kVersions[] = {{"R12", "AC1009"},  {"2000", "AC1015"}, {"2004", "AC1018"}, {"2007", "AC1021"},
                 {"2010", "AC1024"}, {"2013", "AC1027"}, {"2018", "AC1032"}};

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

bool IsSpace(const std::wstring& upperName)
{
    return upperName == L"*MODEL_SPACE" || upperName.rfind(L"*PAPER_SPACE", 0) == 0;
}

// Entity kinds of R12 files: records of other kinds cannot go into one.
bool IsR12Kind(std::string_view type)
{
    static const std::set<std::string_view> kinds = {
        "LINE",   "POINT",  "CIRCLE", "ARC",      "TRACE",     "SOLID",
        "TEXT",   "SHAPE",  "INSERT", "ATTDEF",   "ATTRIB",    "POLYLINE",
        "VERTEX", "SEQEND", "3DFACE", "VIEWPORT", "DIMENSION", "3DLINE"};
    return kinds.count(type) != 0;
}

// What the save will write: its version, whether it is spliced into the
// input's records or written whole onto a template, and what cannot go in.
struct Plan
{
    std::string version; // $ACADVER
    bool r12 = false;
    bool utf8 = true;
    bool rewrite = false;
    std::map<std::string, int> cannotHold;  // kinds the version has no place for
    std::map<std::string, int> cannotWrite; // classes no writer exists for
};

std::string Counted(const std::map<std::string, int>& m)
{
    std::string out;
    for (const auto& [what, n] : m)
        out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    return out;
}

class Exporter : public WriteContext
{
public:
    // `frame` is the document written over: the input itself, or a template
    // bound to the same database.
    Exporter(const Drawing& d, Plan& plan, const Document& frame, const Link& frameLink)
        : m_D(d), m_In(d.Doc()), m_InLink(d.Links()), m_Doc(frame), m_Link(frameLink), m_Plan(plan),
          m_Out(frame), m_Entities(*this)
    {
        m_NextFresh = std::max<unsigned long long>(
            std::max(m_Doc.MaxHandle(), m_Plan.rewrite ? m_In.MaxHandle() : 0) + 1,
            d.Database()->handseed().value());
        m_Handles = !m_Plan.r12 || (m_Doc.HasHandles() && !m_Plan.rewrite);
    }

    // Decides everything and finds what cannot be written; writes nothing yet.
    void Prepare()
    {
        AcDbDatabase* db = m_D.Database();
        CollectGroups(db);
        CollectDroppedGroups(db);
        if (m_Plan.rewrite)
            CollectUnmodeled();
        // Layers first: in a file of entities alone a new TABLES section goes
        // before a new BLOCKS section, both before the entities.
        Layers(db);
        Blocks(db);
        Groups(db);
        Dictionaries(db);
        ModelerData();
        if (m_Plan.rewrite)
            Tables();
        Version();
        HandleSeed();
    }

    void Write(std::ostream& out)
    {
        RecordWriter w(m_Doc.Buffer().Newline(), &out);
        m_Out.WriteTo(w);
        w.Flush();
    }

    // WriteContext
    bool R12() const override { return m_Plan.r12; }
    bool Utf8() const override { return m_Plan.utf8; }
    bool Handles() const override { return m_Handles; }
    std::string Handle(AcDbObjectId id) override { return H(id); }
    std::string FollowerHandle(AcDbObjectId parent, size_t index) override
    {
        if (!m_Plan.rewrite)
            if (const Origin* o = m_InLink.origins.Find(parent); o && !o->shared)
            {
                const RecordBuffer& b = m_In.Buffer();
                size_t k = 0;
                for (size_t i = o->range.begin + 1; i < o->range.end; ++i)
                {
                    if (b[i].code != 0)
                        continue;
                    if (k++ != index)
                        continue;
                    size_t end = i + 1;
                    while (end < o->range.end && b[end].code != 0)
                        ++end;
                    std::string_view h = m_In.Get(Range{i, end}, 5);
                    if (!h.empty())
                        return std::string(h);
                    break;
                }
            }
        return Fresh();
    }
    std::string OwnerHandle(AcDbObjectId owner) override
    {
        auto bh = m_Link.blockHandle.find(owner.asOldId());
        if (bh != m_Link.blockHandle.end())
            return bh->second;
        return m_Plan.r12 ? std::string() : H(owner);
    }
    std::string LayerName(AcDbObjectId id) override
    {
        auto it = m_LayerNames.find(id.asOldId());
        if (it != m_LayerNames.end())
            return it->second;
        AcDbLayerTableRecord* l = nullptr;
        std::string n = "0";
        if (acdbOpenObject(l, id, AcDb::kForRead) == Acad::eOk)
        {
            n = Narrow(l->nameRef(), m_Plan.utf8);
            l->close();
        }
        return m_LayerNames[id.asOldId()] = n;
    }
    std::string BlockName(AcDbObjectId id) override
    {
        AcDbBlockTableRecord* b = nullptr;
        std::string n;
        if (acdbOpenObject(b, id, AcDb::kForRead) == Acad::eOk)
        {
            n = Narrow(b->nameRef(), m_Plan.utf8);
            b->close();
        }
        // R12 names its spaces with a dollar.
        if (m_Plan.r12 && Upper(Widen(n)) == L"*MODEL_SPACE")
            return "$MODEL_SPACE";
        if (m_Plan.r12 && Upper(Widen(n)) == L"*PAPER_SPACE")
            return "$PAPER_SPACE";
        return n;
    }
    const std::vector<AcDbObjectId>* Reactors(AcDbObjectId id) override
    {
        auto r = m_Reactors.find(id.asOldId());
        return r == m_Reactors.end() ? nullptr : &r->second;
    }
    bool HasLinetype(const std::string& name) override
    {
        return m_Linetypes.count(Upper(Widen(name))) != 0 || LinetypeInFrame(name);
    }
    bool BinaryModelerData() const override { return m_Plan.version >= "AC1027"; }
    bool DroppedGroup(std::string_view handle) const override
    {
        return m_DroppedGroups.count(UpperAscii(std::string(handle))) != 0;
    }
    std::string MlineStyleHandle(AcDbObjectId style) override
    {
        if (!style.isNull() && !style.isErased())
            return H(style);
        for (const Range& r : m_Doc.Objects())
            if (m_Doc.Type(r) == "MLINESTYLE" &&
                UpperAscii(std::string(m_Doc.Get(r, 2))) == "STANDARD")
                return std::string(m_Doc.Get(r, 5));
        return "";
    }

private:
    bool IsNew(AcDbObjectId id) const
    {
        return id.asOldId() > m_Link.lastRead &&
               m_Link.bound.find(id.asOldId()) == m_Link.bound.end();
    }
    // A file object the session changed: written from the database instead.
    bool Changed(const AcDbObject* obj) const { return obj->changeStamp() > m_InLink.readChanges; }
    // The handle an object is written with: the frame's for what stands for
    // its records, the database's unless the frame uses it, then a fresh one.
    std::string H(AcDbObjectId id)
    {
        auto b = m_Link.bound.find(id.asOldId());
        if (b != m_Link.bound.end() && !b->second.empty())
            return b->second;
        unsigned long long h = id.handle().value();
        if (!IsNew(id) || h > m_Doc.MaxHandle())
        {
            m_Seed = std::max(m_Seed, h + 1);
            return HandleText(h);
        }
        auto it = m_Fresh.find(id.asOldId());
        if (it == m_Fresh.end())
            it = m_Fresh.emplace(id.asOldId(), m_NextFresh++).first;
        m_Seed = std::max(m_Seed, it->second + 1);
        return HandleText(it->second);
    }
    std::string Fresh()
    {
        unsigned long long h = m_NextFresh++;
        m_Seed = std::max(m_Seed, h + 1);
        return HandleText(h);
    }

    void CannotHold(const char* what) { ++m_Plan.cannotHold[what]; }

    // Every group of each entity, so that an entity written from the database
    // names all of them among its reactors; and the members that joined a
    // group whose records are written now (all members of a new group), which
    // must name it too.
    void CollectGroups(AcDbDatabase* db)
    {
        AcDbDictionary* dict = nullptr;
        if (db->getGroupDictionary(dict, AcDb::kForRead) != Acad::eOk)
            return;
        for (const auto& [name, gid] : dict->entries())
        {
            if (gid.isErased())
                continue;
            AcDbGroup* g = nullptr;
            if (acdbOpenObject(g, gid, AcDb::kForRead) != Acad::eOk)
                continue;
            const bool isNew = IsNew(gid);
            const bool written = isNew || Changed(g);
            // Members the file's group already had.
            std::set<unsigned long long> had;
            if (written && !isNew)
                if (const Origin* o = m_InLink.origins.Find(gid))
                {
                    Fields f(m_In, o->range);
                    for (size_t i = f.Find(340); i != Fields::npos; i = f.Find(340, i + 1))
                        had.insert(HandleValue(m_In.Buffer().Trimmed(i)));
                }
            AcDbObjectIdArray ids;
            g->allEntityIds(ids);
            for (int i = 0; i < ids.length(); ++i)
            {
                m_Reactors[ids[i].asOldId()].push_back(gid);
                if (written && !had.count(ids[i].handle().value()))
                    m_Joined[ids[i].asOldId()].push_back(gid);
            }
            g->close();
        }
        dict->close();
    }

    // Groups of the input that the session erased or took out of the group
    // dictionary.
    void CollectDroppedGroups(AcDbDatabase* db)
    {
        const Range& r = m_InLink.groupDict;
        const RecordBuffer& b = m_In.Buffer();
        for (size_t i = r.begin; i + 1 < r.end; ++i)
        {
            if (b[i].code != 3 || b[i + 1].code < 350 || b[i + 1].code > 360)
                continue;
            const std::string_view handle = b.Trimmed(i + 1);
            AcDbObjectId id;
            if (db->getAcDbObjectId(id, false, AcDbHandle(HandleValue(handle))) != Acad::eOk)
                continue;
            bool gone = id.isErased();
            AcDbObject* obj = nullptr;
            if (!gone && acdbOpenObject(obj, id, AcDb::kForRead) == Acad::eOk)
            {
                gone = obj->ownerId() != db->groupDictionaryId();
                obj->close();
            }
            if (gone)
                m_DroppedGroups.insert(UpperAscii(std::string(handle)));
        }
    }

    // An entity as it goes out: written from the database, or its input
    // records when the host has no writer for its class and it is unchanged.
    void Plan1(const AcDbEntity* ent, std::vector<AcDbObjectId>& written,
               std::vector<Range>& carried)
    {
        if (const char* kind = m_Entities.CannotHold(ent))
        {
            CannotHold(kind);
            return;
        }
        if (m_Entities.CanWrite(ent))
        {
            if (StyleUnwritten(ent))
                return;
            written.push_back(ent->objectId());
            Handle(ent->objectId());
            Reserve(m_Entities.ExtraHandles(ent));
            if (AcDbRegion::cast(ent) && BinaryModelerData())
                m_Regions.push_back(ent->objectId());
            return;
        }
        const Origin* o = m_InLink.origins.Find(ent->objectId());
        if (o && m_Plan.r12 && !IsR12Kind(m_In.Type(o->range)))
        {
            CannotHold("entities of kinds DXF R12 lacks");
            return;
        }
        // A new member of a group written now that the host keeps as its
        // records has them patched, to name the group among its reactors.
        if (o && !Changed(ent) &&
            (o->shared || !LacksReactor(ent->objectId(), *o) ||
             !m_Entities.CannotPatch(ent, m_In.Buffer(), o->range).empty()))
        {
            Carried(carried, o->range);
            return;
        }
        if (o && !o->shared)
        {
            const std::string why = m_Entities.CannotPatch(ent, m_In.Buffer(), o->range);
            if (why.empty())
            {
                Carried(carried, o->range);
                m_PatchedAt[o->range.begin] = ent->objectId();
            }
            else
                ++m_Plan.cannotWrite[why];
            return;
        }
        ++m_Plan.cannotWrite[m_Entities.CannotWrite(ent)];
    }

    bool StyleChanged(const AcDbEntity* ent) const
    {
        auto* ml = AcDbMline::cast(ent);
        AcDbObject* style = nullptr;
        if (!ml || ml->style().isNull() ||
            acdbOpenObject(style, ml->style(), AcDb::kForRead) != Acad::eOk)
            return false;
        const bool changed = Changed(style);
        style->close();
        return changed;
    }

    // A multiline names its style by handle: one the session made goes into
    // the file only from a dictionary, so one in none would be named in vain.
    bool StyleUnwritten(const AcDbEntity* ent)
    {
        auto* ml = AcDbMline::cast(ent);
        if (!ml || ml->style().isNull() || !NewToInput(ml->style()))
            return false;
        AcDbObject* style = nullptr;
        if (acdbOpenObject(style, ml->style(), AcDb::kForRead) != Acad::eOk)
            return false; // an erased style: the standard one is named
        const bool owned = !style->ownerId().isNull();
        style->close();
        if (!owned)
            ++m_Plan.cannotWrite["multilines in a new style of no dictionary"];
        return !owned;
    }

    // The modeller's data of the regions written, in the drawing's data
    // section: its records after those of the file, or a new section after
    // the objects.
    void ModelerData()
    {
        if (m_Regions.empty())
            return;
        const SectionChunk* data = m_Doc.Section("ACDSDATA");
        const SectionChunk* objects = m_Doc.Section("OBJECTS");
        auto records = [this](RecordWriter& w)
        {
            for (AcDbObjectId id : m_Regions)
            {
                AcDbRegion* region = nullptr;
                if (acdbOpenObject(region, id, AcDb::kForRead) != Acad::eOk)
                    continue;
                const std::string sab = AcisRegion(region).Sab();
                region->close();
                w.Str(0, "ACDSRECORD").Int(90, 1);
                w.Str(2, "AcDbDs::ID").Int(280, 10).Str(320, H(id));
                w.Str(2, "ASM_Data").Int(280, 15).Int(94, long(sab.size()));
                static const char kHex[] = "0123456789ABCDEF";
                for (size_t at = 0; at < sab.size(); at += 127)
                {
                    std::string hex;
                    for (size_t i = at; i < std::min(sab.size(), at + 127); ++i)
                    {
                        const auto b = static_cast<unsigned char>(sab[i]);
                        hex += kHex[b >> 4];
                        hex += kHex[b & 15];
                    }
                    w.Str(310, hex);
                }
            }
        };
        if (data)
        {
            // Records name the schema of the modeller's data by its number.
            bool asm_ = false;
            const RecordBuffer& b = m_Doc.Buffer();
            for (size_t i = data->range.begin; i + 1 < data->range.end && !asm_; ++i)
                asm_ = b.Is(i, 0, "ACDSSCHEMA") && b[i + 1].code == 90 && b.Int(i + 1) == 1 &&
                       i + 2 < data->range.end && b.Is(i + 2, 1, "AcDb3DSolid_ASM_Data");
            if (!asm_)
            {
                m_Plan.cannotWrite["regions (the drawing's data section has no schema for them)"] +=
                    int(m_Regions.size());
                return;
            }
            m_Out.InsertBefore(data->range.end - 1, records);
            return;
        }
        if (!objects)
        {
            m_Plan.cannotWrite["regions (the drawing has no OBJECTS section)"] +=
                int(m_Regions.size());
            return;
        }
        m_Out.InsertBefore(objects->range.end,
                           [records](RecordWriter& w)
                           {
                               w.Str(0, "SECTION").Str(2, "ACDSDATA").Int(70, 2).Int(71, 6);
                               DataSchemas(w);
                               records(w);
                               w.Str(0, "ENDSEC");
                           });
    }

    // The schemas a data section declares before its records: thumbnails (0),
    // the modeller's data (1) and the attributes their records carry (2 to 5).
    static void DataSchemas(RecordWriter& w)
    {
        const char* const kStores[] = {"AcDb_Thumbnail_Schema", "Thumbnail_Data",
                                       "AcDb3DSolid_ASM_Data", "ASM_Data"};
        for (int schema = 0; schema < 2; ++schema)
        {
            w.Str(0, "ACDSSCHEMA").Int(90, schema).Str(1, kStores[2 * schema]);
            w.Str(2, "AcDbDs::ID").Int(280, 10).Int(91, 8);
            w.Str(2, kStores[2 * schema + 1]).Int(280, 15).Int(91, 0);
            w.Str(101, "ACDSRECORD").Int(95, schema).Int(90, 2);
            w.Str(2, "AcDbDs::TreatedAsObjectData").Int(280, 1).Int(291, 1);
            w.Str(101, "ACDSRECORD").Int(95, schema).Int(90, 3);
            w.Str(2, "AcDbDs::Legacy").Int(280, 1).Int(291, 1);
            w.Str(101, "ACDSRECORD").Str(1, "AcDbDs::ID").Int(90, 4);
            w.Str(2, "AcDs:Indexable").Int(280, 1).Int(291, 1);
            w.Str(101, "ACDSRECORD").Str(1, "AcDbDs::ID").Int(90, 5);
            w.Str(2, "AcDbDs::HandleAttribute").Int(280, 7).Int(282, 1);
        }
        const char* const kAttributes[] = {"AcDbDs::TreatedAsObjectDataSchema",
                                           "AcDbDs::TreatedAsObjectData",
                                           "AcDbDs::LegacySchema",
                                           "AcDbDs::Legacy",
                                           "AcDbDs::IndexedPropertySchema",
                                           "AcDs:Indexable",
                                           "AcDbDs::HandleAttributeSchema",
                                           "AcDbDs::HandleAttribute"};
        for (int i = 0; i < 4; ++i)
        {
            w.Str(0, "ACDSSCHEMA").Int(90, 2 + i).Str(1, kAttributes[2 * i]);
            w.Str(2, kAttributes[2 * i + 1]).Int(280, i == 3 ? 7 : 1).Int(91, i == 3 ? 1 : 0);
            if (i == 3)
                w.Int(284, 1);
        }
    }

    // A changed entity the host keeps as its records: those records with the
    // database's values put in, converted when the file is of the other family.
    void Patched(RecordWriter& w, AcDbObjectId id, const Range& r, const std::string& owner,
                 bool paper)
    {
        AcDbEntity* ent = nullptr;
        if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk)
            return;
        if (m_Plan.r12 == m_In.IsR12())
        {
            m_Entities.Patch(w, ent, m_In.Buffer(), r);
            ent->close();
            return;
        }
        RecordWriter text(m_In.Buffer().Newline());
        m_Entities.Patch(text, ent, m_In.Buffer(), r);
        ent->close();
        text.Str(0, "EOF");
        RecordBuffer b;
        b.Parse(text.Take(), m_In.Name());
        Carry(w, b, Range{0, b.Size() - 1}, owner, paper);
    }

    void Carried(std::vector<Range>& carried, const Range& r)
    {
        carried.push_back(r);
        for (size_t i = r.begin; i < r.end; ++i)
            Reserve(m_In.Buffer()[i].code == 0 ? 1 : 0);
    }

    // Writes entities of a block: from the database and carried input records.
    Splicer::Producer EntitiesOf(std::vector<AcDbObjectId> ids, std::vector<Range> carried,
                                 AcDbObjectId owner, bool paper)
    {
        return [this, ids = std::move(ids), carried = std::move(carried), owner,
                paper](RecordWriter& w)
        {
            for (AcDbObjectId id : ids)
            {
                AcDbEntity* ent = nullptr;
                if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk)
                    continue;
                m_Entities.Write(w, ent, owner, paper);
                ent->close();
            }
            for (const Range& r : carried)
            {
                auto patched = m_PatchedAt.find(r.begin);
                if (patched != m_PatchedAt.end())
                    Patched(w, patched->second, r, OwnerHandle(owner), paper);
                else
                    Carry(w, m_In.Buffer(), r, OwnerHandle(owner), paper);
            }
        };
    }

    // A file entity written from the database in place of its records, its
    // handles counted for the seed.
    void Rewrite(const AcDbEntity* ent, const Origin& o, AcDbObjectId block, bool paper)
    {
        if (StyleUnwritten(ent))
            return;
        Handle(ent->objectId());
        Reserve(m_Entities.ExtraHandles(ent));
        m_Out.Replace(o.range, EntitiesOf({ent->objectId()}, {}, block, paper));
    }

    // The entity belongs to a group whose records are written now, and its own
    // records do not name that group among their reactors.
    // The entity's records miss a group it joined, or name one the session
    // dropped.
    bool LacksReactor(AcDbObjectId id, const Origin& o)
    {
        if (m_Plan.r12)
            return false;
        const RecordBuffer& b = m_In.Buffer();
        std::set<std::string> named;
        bool inReactors = false;
        for (size_t i = o.range.begin + 1; i < o.range.end && b[i].code != 0; ++i)
        {
            if (b[i].code == 102)
                inReactors = b.Trimmed(i) == "{ACAD_REACTORS";
            else if (inReactors && b[i].code == 330)
                named.insert(UpperAscii(std::string(b.Trimmed(i))));
        }
        for (const std::string& h : named)
            if (m_DroppedGroups.count(h))
                return true;
        auto joined = m_Joined.find(id.asOldId());
        if (joined == m_Joined.end())
            return false;
        for (AcDbObjectId gid : joined->second)
            if (!named.count(UpperAscii(H(gid))))
                return true;
        return false;
    }

    // Tables of the file the session changed, whose records are patched: the
    // graphics of their blocks are drawn anew. By the block's name, upper case.
    void CollectTableBlocks(AcDbBlockTable* table)
    {
        for (AcDbObjectId recId : table->recordIds())
        {
            AcDbBlockTableRecord* rec = nullptr;
            if (acdbOpenObject(rec, recId, AcDb::kForRead) != Acad::eOk)
                continue;
            const std::vector<AcDbObjectId> ents = rec->entityIds();
            rec->close();
            for (AcDbObjectId id : ents)
            {
                const Origin* o = m_InLink.origins.Find(id);
                if (IsNew(id) || id.isErased() || !o || o->shared ||
                    m_In.Type(o->range) != "ACAD_TABLE")
                    continue;
                AcDbEntity* ent = nullptr;
                if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk)
                    continue;
                if (AcDbTable::cast(ent) && Changed(ent) &&
                    m_Entities.CannotPatch(ent, m_In.Buffer(), o->range).empty())
                {
                    const std::string name = ReadTableLayout(m_In.Buffer(), o->range).blockName;
                    if (!name.empty())
                        m_TableBlocks[UpperAscii(name)] = id;
                }
                ent->close();
            }
        }
    }

    // The block of a changed table: its old graphics go, new ones are drawn.
    void RedrawTable(AcDbObjectId tableId, AcDbObjectId recId, const std::vector<Range>& old)
    {
        auto end = m_Link.blockEnd.find(recId.asOldId());
        const Origin* o = m_InLink.origins.Find(tableId);
        AcDbTable* t = nullptr;
        if (end == m_Link.blockEnd.end() || !o ||
            acdbOpenObject(t, tableId, AcDb::kForRead) != Acad::eOk)
            return;
        RecordWriter w(m_Doc.Buffer().Newline());
        m_Entities.TableGraphics(w, t, m_In.Buffer(), o->range, old, OwnerHandle(recId),
                                 [this] { return Fresh(); });
        t->close();
        m_Out.InsertBefore(end->second, w.Take());
    }

    void Blocks(AcDbDatabase* db)
    {
        AcDbBlockTable* table = nullptr;
        if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
            return;
        if (!m_Plan.rewrite)
            CollectTableBlocks(table);
        std::set<size_t> removed;
        // Cells of an array insert share their records: all are written when one changes.
        std::map<size_t, std::pair<Range, std::vector<AcDbObjectId>>> shared;
        std::set<size_t> sharedTouched;
        for (AcDbObjectId recId : table->recordIds())
        {
            AcDbBlockTableRecord* rec = nullptr;
            if (acdbOpenObject(rec, recId, AcDb::kForRead) != Acad::eOk)
                continue;
            const std::wstring name = rec->nameRef();
            const bool xref = rec->isFromExternalReference();
            std::wstring path;
            if (xref)
            {
                const ACHAR* p = nullptr;
                rec->pathName(p);
                path = p ? p : L"";
            }
            const AcGePoint3d origin = rec->origin();
            std::vector<AcDbObjectId> ents = rec->entityIds();
            rec->close();
            // What an external reference brought stays in its own file.
            if (name.find(L'|') != std::wstring::npos || recId.isErased())
                continue;
            const std::wstring upper = Upper(name);
            const bool paper = upper == L"*PAPER_SPACE";
            std::vector<AcDbObjectId> written;
            std::vector<Range> carried;
            auto drawn = m_TableBlocks.find(UpperAscii(Narrow(name)));
            std::vector<Range> oldGraphics;
            if (xref)
            {
                // The reference is kept; its content is the other file's.
                if (IsNew(recId))
                    NewBlock(recId, name, origin, path, written, carried);
                continue;
            }
            for (AcDbObjectId id : ents)
            {
                const Origin* o = m_Plan.rewrite ? nullptr : m_InLink.origins.Find(id);
                if (!IsNew(id))
                {
                    if (!o)
                        continue;
                    if (drawn != m_TableBlocks.end() && !o->shared)
                    {
                        if (removed.insert(o->range.begin).second)
                        {
                            if (!id.isErased())
                                oldGraphics.push_back(o->range);
                            m_Out.Replace(o->range, "");
                        }
                        continue;
                    }
                    if (o->shared)
                    {
                        auto& s = shared[o->range.begin];
                        s.first = o->range;
                        s.second.push_back(id);
                    }
                    if (id.isErased())
                    {
                        if (o->shared)
                            sharedTouched.insert(o->range.begin);
                        else if (removed.insert(o->range.begin).second)
                            m_Out.Replace(o->range, "");
                        continue;
                    }
                    AcDbEntity* ent = nullptr;
                    if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk)
                        continue;
                    if (Changed(ent))
                    {
                        if (o->shared)
                        {
                            sharedTouched.insert(o->range.begin);
                        }
                        else if (!m_Entities.CanWrite(ent))
                        {
                            // Its records with the database's values put in, if they can take them.
                            const std::string why =
                                m_Entities.CannotPatch(ent, m_In.Buffer(), o->range);
                            if (why.empty())
                                m_Out.Replace(o->range,
                                              [this, id, range = o->range](RecordWriter& w)
                                              { Patched(w, id, range, {}, false); });
                            else
                                ++m_Plan.cannotWrite[why];
                        }
                        else if (const char* kind = m_Entities.CannotHold(ent))
                        {
                            CannotHold(kind);
                        }
                        else
                        {
                            Rewrite(ent, *o, recId, paper);
                        }
                    }
                    else if (!o->shared && (LacksReactor(id, *o) || StyleChanged(ent)) &&
                             m_Entities.CanWrite(ent) && !m_Entities.CannotHold(ent))
                    {
                        // A new member of a group written now: its records name
                        // the group among their reactors. A multiline whose
                        // style changed: its records place the old elements.
                        Rewrite(ent, *o, recId, paper);
                    }
                    else if (!o->shared && LacksReactor(id, *o) &&
                             m_Entities.CannotPatch(ent, m_In.Buffer(), o->range).empty())
                    {
                        // The same for one the host keeps as its records.
                        m_Out.Replace(o->range, [this, id, range = o->range](RecordWriter& w)
                                      { Patched(w, id, range, {}, false); });
                    }
                    ent->close();
                    continue;
                }
                if (id.isErased())
                    continue;
                AcDbEntity* ent = nullptr;
                if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk)
                    continue;
                Plan1(ent, written, carried);
                ent->close();
            }
            if (drawn != m_TableBlocks.end())
                RedrawTable(drawn->second, recId, oldGraphics);
            auto unmodeled = m_Unmodeled.find(upper);
            if (unmodeled != m_Unmodeled.end())
                for (const Range& r : unmodeled->second)
                    Carried(carried, r);
            if (IsNew(recId) && !IsSpace(upper))
            {
                NewBlock(recId, name, origin, path, written, carried);
                continue;
            }
            if (written.empty() && carried.empty())
                continue;
            auto end = m_Link.blockEnd.find(recId.asOldId());
            if (end == m_Link.blockEnd.end())
            {
                // A layout the frame has no place for.
                if (m_Plan.r12)
                    CannotHold("entities of extra layouts");
                else
                    m_Plan.cannotWrite["entities of block " + Narrow(name)] +=
                        int(written.size() + carried.size());
                continue;
            }
            m_Out.InsertBefore(end->second, EntitiesOf(written, carried, recId, paper));
        }
        table->close();
        LooseBlocks();
        for (size_t begin : sharedTouched)
        {
            auto& [range, ids] = shared[begin];
            std::vector<AcDbObjectId> live;
            AcDbObjectId owner;
            for (AcDbObjectId id : ids)
                if (!id.isErased())
                {
                    live.push_back(id);
                    Handle(id);
                    AcDbEntity* ent = nullptr;
                    if (acdbOpenObject(ent, id, AcDb::kForRead) == Acad::eOk)
                    {
                        owner = ent->ownerId();
                        Reserve(m_Entities.ExtraHandles(ent));
                        ent->close();
                    }
                }
            m_Out.Replace(range, EntitiesOf(live, {}, owner, false));
        }
    }

    void NewBlock(AcDbObjectId recId, const std::wstring& name, const AcGePoint3d& origin,
                  const std::wstring& xrefPath, std::vector<AcDbObjectId> written,
                  std::vector<Range> carried)
    {
        const std::string n = Narrow(name, m_Plan.utf8);
        Reserve(2);
        const bool anonymous = !name.empty() && name[0] == L'*';
        const long flags = (anonymous ? 1 : 0) | (xrefPath.empty() ? 0 : 4);
        if (!m_Plan.r12)
        {
            if (!m_Link.blockRecordsEnd)
            {
                ++m_Plan.cannotWrite["blocks (the drawing has no block record table)"];
                return;
            }
            RecordWriter w(m_Doc.Buffer().Newline());
            w.Str(0, "BLOCK_RECORD").Str(5, H(recId)).Str(330, m_Link.blockRecordTableHandle);
            w.Str(100, "AcDbSymbolTableRecord").Str(100, "AcDbBlockTableRecord").Str(2, n);
            w.Int(70, 0);
            m_Out.InsertBefore(m_Link.blockRecordsEnd, w.Take());
        }
        auto make = EntitiesOf(std::move(written), std::move(carried), recId, false);
        auto block = [this, recId, n, flags, origin, xrefPath, make](RecordWriter& w)
        {
            std::string owner = m_Plan.r12 ? std::string() : H(recId);
            w.Str(0, "BLOCK");
            if (m_Handles)
                w.Str(5, Fresh());
            if (!m_Plan.r12)
                w.Str(330, owner).Str(100, "AcDbEntity");
            w.Str(8, "0");
            if (!m_Plan.r12)
                w.Str(100, "AcDbBlockBegin");
            w.Str(2, n).Int(70, flags).Point(10, origin.x, origin.y, origin.z).Str(3, n);
            w.Str(1, Narrow(xrefPath, m_Plan.utf8));
            make(w);
            w.Str(0, "ENDBLK");
            if (m_Handles)
                w.Str(5, Fresh());
            if (!m_Plan.r12)
                w.Str(330, owner).Str(100, "AcDbEntity");
            w.Str(8, "0");
            if (!m_Plan.r12)
                w.Str(100, "AcDbBlockEnd");
        };
        if (m_Link.blocksEnd)
        {
            m_Out.InsertBefore(m_Link.blocksEnd, block);
            return;
        }
        if (!m_Doc.Section("ENTITIES"))
        {
            ++m_Plan.cannotWrite["blocks (the drawing has no ENTITIES section)"];
            return;
        }
        m_LooseBlocks.push_back(block);
    }

    // A file of entities alone gets one BLOCKS section before them for all its
    // new blocks.
    void LooseBlocks()
    {
        const SectionChunk* ents = m_Doc.Section("ENTITIES");
        if (m_LooseBlocks.empty() || !ents)
            return;
        m_Out.InsertBefore(ents->range.begin,
                           [this](RecordWriter& w)
                           {
                               w.Str(0, "SECTION").Str(2, "BLOCKS");
                               for (const Splicer::Producer& block : m_LooseBlocks)
                                   block(w);
                               w.Str(0, "ENDSEC");
                           });
    }

    // Records of the input the database does not model (3-D faces, dimensions,
    // ...), by the upper-case name of the block they belong to.
    void CollectUnmodeled()
    {
        std::unordered_set<size_t> modeled;
        AcDbBlockTable* table = nullptr;
        if (m_D.Database()->getBlockTable(table, AcDb::kForRead) == Acad::eOk)
        {
            for (AcDbObjectId recId : table->recordIds())
            {
                AcDbBlockTableRecord* rec = nullptr;
                if (acdbOpenObject(rec, recId, AcDb::kForRead) != Acad::eOk)
                    continue;
                for (AcDbObjectId id : rec->entityIds())
                    if (const Origin* o = m_InLink.origins.Find(id))
                        modeled.insert(o->range.begin);
                rec->close();
            }
            table->close();
        }
        auto add = [&](const std::vector<EntityChunk>& list, std::wstring block, bool spaces)
        {
            for (const EntityChunk& e : list)
            {
                if (modeled.count(e.range.begin))
                    continue;
                std::wstring b = block;
                if (spaces)
                    b = Fields(m_In, e.head).Int(67) == 1 ? L"*PAPER_SPACE" : L"*MODEL_SPACE";
                m_Unmodeled[b].push_back(e.range);
            }
        };
        for (const BlockChunk& b : m_In.Blocks())
        {
            std::wstring name = Upper(Widen(b.name));
            if (name == L"$MODEL_SPACE")
                name = L"*MODEL_SPACE";
            if (name == L"$PAPER_SPACE")
                name = L"*PAPER_SPACE";
            add(b.entities, name, false);
        }
        add(m_In.Entities(), L"", true);
        for (const auto& [block, ranges] : m_Unmodeled)
            if (m_Plan.r12)
                for (const Range& r : ranges)
                    if (!IsR12Kind(m_In.Type(r)))
                        CannotHold("entities of kinds DXF R12 lacks");
    }

    // Input records carried into a file of the other family: newer files want
    // a handle, an owner and the entity marker; R12 takes none of those.
    void Carry(RecordWriter& w, const RecordBuffer& b, const Range& r, const std::string& owner,
               bool paper)
    {
        if (m_Plan.r12 == m_In.IsR12())
        {
            w.Raw(std::string_view(b.Text()).substr(b.Offset(r.begin),
                                                    b.Offset(r.end) - b.Offset(r.begin)));
            return;
        }
        std::string parent;
        bool inBraces = false;
        for (size_t i = r.begin; i < r.end; ++i)
        {
            const int code = b[i].code;
            if (code == 0)
            {
                std::string_view type = b.Trimmed(i);
                w.Str(0, type);
                if (!m_Plan.r12)
                {
                    std::string h = Fresh();
                    w.Str(5, h).Str(330, parent.empty() ? owner : parent).Str(100, "AcDbEntity");
                    if (paper)
                        w.Int(67, 1);
                    if (parent.empty())
                        parent = h; // followers belong to the first entity
                }
                continue;
            }
            if (code == 102)
            {
                inBraces = b.Trimmed(i).substr(0, 1) == "{";
                continue;
            }
            if (inBraces || code == 5 || code == 105)
                continue;
            if (m_Plan.r12 && ((code >= 100 && code < 210) || code >= 240))
                continue;
            if (!m_Plan.r12 &&
                (code == 67 || code == 330 || (code == 100 && b.Trimmed(i) == "AcDbEntity")))
                continue;
            w.Str(code, b.Value(i));
        }
    }

    bool LinetypeInFrame(const std::string& name) const
    {
        const TableChunk* t = m_Doc.Table("LTYPE");
        if (!t)
            return false;
        std::wstring u = Upper(Widen(name));
        for (const Range& r : t->entries)
            if (Upper(Widen(m_Doc.Get(r, 2))) == u)
                return true;
        return false;
    }

    // Linetypes and text styles of the input that the template lacks.
    void Tables()
    {
        static const struct
        {
            const char* table;
            const char* marker;
        } kinds[] = {{"LTYPE", "AcDbLinetypeTableRecord"}, {"STYLE", "AcDbTextStyleTableRecord"}};
        for (const auto& k : kinds)
        {
            const TableChunk* from = m_In.Table(k.table);
            const TableChunk* to = m_Doc.Table(k.table);
            if (!from || !to)
                continue;
            std::set<std::wstring> have;
            for (const Range& r : to->entries)
                have.insert(Upper(Widen(m_Doc.Get(r, 2))));
            std::vector<Range> add;
            for (const Range& r : from->entries)
            {
                std::wstring name = Upper(Widen(m_In.Get(r, 2)));
                if (name.empty() || name.find(L'|') != std::wstring::npos ||
                    !have.insert(name).second)
                    continue;
                add.push_back(r);
                Reserve(1);
                if (std::string(k.table) == "LTYPE")
                    m_Linetypes.insert(name);
            }
            if (add.empty())
                continue;
            const std::string tableHandle(m_Doc.Get(to->head, 5));
            const char* marker = k.marker;
            m_Out.InsertBefore(to->endtab,
                               [this, add, tableHandle, marker](RecordWriter& w)
                               {
                                   for (const Range& r : add)
                                       CarryTableEntry(w, r, tableHandle, marker);
                               });
        }
    }

    void CarryTableEntry(RecordWriter& w, const Range& r, const std::string& table,
                         const char* marker)
    {
        const RecordBuffer& b = m_In.Buffer();
        w.Str(0, b.Trimmed(r.begin));
        if (!m_Plan.r12)
            w.Str(5, Fresh()).Str(330, table).Str(100, "AcDbSymbolTableRecord").Str(100, marker);
        bool inBraces = false;
        for (size_t i = r.begin + 1; i < r.end; ++i)
        {
            const int code = b[i].code;
            if (code == 102)
            {
                inBraces = b.Trimmed(i).substr(0, 1) == "{";
                continue;
            }
            if (inBraces || code == 5 || code == 105 || code == 100 || code == 330 || code == 340 ||
                code == 360 || (m_Plan.r12 && code >= 100))
                continue;
            w.Str(code, b.Value(i));
        }
    }

    void Layers(AcDbDatabase* db)
    {
        AcDbLayerTable* table = nullptr;
        if (db->getLayerTable(table, AcDb::kForRead) != Acad::eOk)
            return;
        const TableChunk* t = m_Doc.Table("LAYER");
        std::vector<AcDbObjectId> added, named; // new layers; those entities name
        for (AcDbObjectId id : table->recordIds())
        {
            if (id.isErased())
                continue;
            AcDbLayerTableRecord* l = nullptr;
            if (acdbOpenObject(l, id, AcDb::kForRead) != Acad::eOk)
                continue;
            const bool xref = l->nameRef().find(L'|') != std::wstring::npos;
            const bool changed = Changed(l);
            const bool weighted = l->lineWeight() != AcDb::kLnWtByLwDefault;
            l->close();
            if (xref)
                continue;
            if (m_Plan.r12 && weighted)
                CannotHold("layer lineweights");
            if (IsNew(id))
            {
                added.push_back(id);
                H(id);
                continue;
            }
            if (!t)
            {
                named.push_back(id);
                continue;
            }
            // A layer standing for one of the template's is written with the
            // input's settings; one of the file keeps its records when it
            // changed, with the settings the database holds put in.
            const Origin* o = m_Plan.rewrite ? nullptr : m_InLink.origins.Find(id);
            if (o && changed)
            {
                const Range range = o->range;
                m_Out.Replace(range,
                              [this, id, range](RecordWriter& w) { ChangedLayer(w, id, range); });
                continue;
            }
            Range r;
            if (m_Plan.rewrite && t)
            {
                auto b = m_Link.bound.find(id.asOldId());
                for (const Range& e : t->entries)
                    if (b != m_Link.bound.end() && m_Doc.Get(e, 5) == b->second &&
                        (!b->second.empty() || m_Doc.Get(e, 2) == LayerName(id)))
                        r = e;
            }
            if (!r.empty())
                m_Out.Replace(r, [this, id](RecordWriter& w) { Layer(w, id); });
        }
        table->close();
        if (added.empty())
            return;
        // A file without a layer table names its layers on its entities only:
        // a new table lists them all.
        if (!t)
        {
            for (AcDbObjectId id : named)
                H(id);
            added.insert(added.begin(), named.begin(), named.end());
        }
        if (t)
        {
            m_Out.InsertBefore(t->endtab,
                               [this, added](RecordWriter& w)
                               {
                                   for (AcDbObjectId id : added)
                                       Layer(w, id);
                               });
            return;
        }
        // A file of entities alone gets a layer table in a TABLES section of its own.
        const SectionChunk* before = m_Doc.Section("BLOCKS");
        if (!before)
            before = m_Doc.Section("ENTITIES");
        if (!before || !m_Plan.r12)
        {
            ++m_Plan.cannotWrite["layers (the drawing has no layer table)"];
            return;
        }
        m_Out.InsertBefore(before->range.begin,
                           [this, added](RecordWriter& w)
                           {
                               w.Str(0, "SECTION").Str(2, "TABLES");
                               w.Str(0, "TABLE").Str(2, "LAYER").Int(70, long(added.size()));
                               for (AcDbObjectId id : added)
                                   Layer(w, id);
                               w.Str(0, "ENDTAB").Str(0, "ENDSEC");
                           });
    }

    void Layer(RecordWriter& w, AcDbObjectId id)
    {
        AcDbLayerTableRecord* l = nullptr;
        if (acdbOpenObject(l, id, AcDb::kForRead) != Acad::eOk)
            return;
        w.Str(0, "LAYER");
        if (m_Handles)
            w.Str(5, H(id));
        if (!m_Plan.r12)
        {
            if (!m_Link.layerTableHandle.empty())
                w.Str(330, m_Link.layerTableHandle);
            w.Str(100, "AcDbSymbolTableRecord").Str(100, "AcDbLayerTableRecord");
        }
        w.Str(2, Narrow(l->nameRef(), m_Plan.utf8));
        w.Int(70, (l->isFrozen() ? 1 : 0) | (l->isLocked() ? 4 : 0));
        AcCmColor c = l->color();
        int aci = c.colorIndex();
        if (aci < 1 || aci > 255)
            aci = 7;
        w.Int(62, l->isOff() ? -aci : aci);
        if (c.isByColor() && !m_Plan.r12)
            w.Int(420, (long(c.red()) << 16) | (long(c.green()) << 8) | c.blue());
        std::string lt = Narrow(l->linetypeName(), m_Plan.utf8);
        w.Str(6, HasLinetype(lt) ? lt : (m_Plan.r12 ? "CONTINUOUS" : "Continuous"));
        if (!m_Plan.r12)
        {
            if (!l->isPlottable())
                w.Int(290, 0);
            w.Int(370, l->lineWeight());
        }
        l->close();
    }

    // A layer of the file that changed: its records as they were (plot style,
    // material, extension data...) with the flags, colour, linetype, plot
    // setting and lineweight the database holds.
    void ChangedLayer(RecordWriter& w, AcDbObjectId id, const Range& r)
    {
        AcDbLayerTableRecord* l = nullptr;
        if (acdbOpenObject(l, id, AcDb::kForRead) != Acad::eOk)
            return;
        const bool frozen = l->isFrozen(), locked = l->isLocked(), off = l->isOff();
        const bool plottable = l->isPlottable();
        const long weight = l->lineWeight();
        const AcCmColor c = l->color();
        const std::string lt = Narrow(l->linetypeName(), m_Plan.utf8);
        l->close();
        int aci = c.colorIndex();
        if (aci < 1 || aci > 255)
            aci = 7;
        const bool rgb = c.isByColor() && !m_Plan.r12;
        const RecordBuffer& b = m_In.Buffer();
        auto raw = [&](size_t i)
        { w.Raw(std::string_view(b.Text()).substr(b.Offset(i), b.Offset(i + 1) - b.Offset(i))); };
        // Settings the file's records lack go before the extension data, or last.
        bool plotSeen = false, weightSeen = false;
        auto missing = [&]
        {
            if (!plotSeen && !plottable && !m_Plan.r12)
                w.Int(290, 0);
            if (!weightSeen && weight != AcDb::kLnWtByLwDefault && !m_Plan.r12)
                w.Int(370, weight);
            plotSeen = weightSeen = true;
        };
        for (size_t i = r.begin; i < r.end; ++i)
        {
            switch (b[i].code)
            {
            case 70:
                w.Int(70, (b.Int(i) & ~5L) | (frozen ? 1 : 0) | (locked ? 4 : 0));
                break;
            case 62:
                w.Int(62, off ? -aci : aci);
                if (rgb)
                    w.Int(420, (long(c.red()) << 16) | (long(c.green()) << 8) | c.blue());
                break;
            case 420:
                break; // written after the colour index when the colour is one
            case 6:
                w.Str(6, HasLinetype(lt) ? lt : std::string(b.Trimmed(i)));
                break;
            case 290:
                plotSeen = true;
                w.Int(290, plottable ? 1 : 0);
                break;
            case 370:
                weightSeen = true;
                if (b.Int(i) == weight)
                    raw(i);
                else
                    w.Int(370, weight);
                break;
            default:
                if (b[i].code >= 1000)
                    missing();
                raw(i);
            }
        }
        missing();
    }

    // The records standing for an object in the file being written: its own
    // when spliced into the input, the template's it is bound to when
    // rewritten; empty when the file has none.
    Range Placed(AcDbObjectId id) const
    {
        auto b = m_Link.bound.find(id.asOldId());
        if (b != m_Link.bound.end())
        {
            const Range* r = b->second.empty() ? nullptr : m_Doc.ByHandle(b->second);
            return r ? *r : Range{};
        }
        if (m_Plan.rewrite)
            return Range{};
        const Origin* o = m_InLink.origins.Find(id);
        return o ? o->range : Range{};
    }
    // Made by the session, not read from the input.
    bool NewToInput(AcDbObjectId id) const { return id.asOldId() > m_InLink.lastRead; }

    // What a dictionary's entry is, for messages: null for classes without a writer.
    static const char* ObjectKind(const AcDbObject* obj)
    {
        if (AcDbDictionary::cast(obj))
            return "dictionaries";
        if (AcDbMlineStyle::cast(obj))
            return "multiline styles";
        return nullptr;
    }

    // The dictionary, or something under it, holds what the session made.
    bool HoldsNew(AcDbObjectId id) const
    {
        if (NewToInput(id))
            return true;
        AcDbDictionary* d = nullptr;
        if (acdbOpenObject(d, id, AcDb::kForRead) != Acad::eOk)
            return false;
        const auto entries = d->entries();
        d->close();
        for (const auto& [key, child] : entries)
            if (!child.isErased() && HoldsNew(child))
                return true;
        return false;
    }

    // The root dictionary and everything under it that the session made or
    // changed: new entries go into their dictionary's records and their objects
    // at the end of the OBJECTS section; changed multiline styles of the file
    // are written in place of their records. Groups are the group dictionary's.
    void Dictionaries(AcDbDatabase* db)
    {
        const AcDbObjectId nod = db->namedObjectsDictionaryId();
        if (nod.isNull())
            return;
        Range root = m_Doc.Objects().empty() ? Range{} : m_Doc.Objects().front();
        Dictionary(db, nod, root);
        if (m_NewObjects.empty())
            return;
        if (m_Link.objectsEnd == 0)
        {
            m_Plan.cannotWrite["dictionaries (the drawing has no OBJECTS section)"] +=
                int(m_NewObjects.size());
            return;
        }
        m_Out.InsertBefore(m_Link.objectsEnd,
                           [this](RecordWriter& w)
                           {
                               for (const auto& [id, owner] : m_NewObjects)
                                   Object(w, id, owner);
                           });
    }

    void Dictionary(AcDbDatabase* db, AcDbObjectId dictId, const Range& records)
    {
        AcDbDictionary* dict = nullptr;
        if (acdbOpenObject(dict, dictId, AcDb::kForRead) != Acad::eOk)
            return;
        const auto entries = dict->entries();
        dict->close();
        DropGone(db, entries, records);
        // Keys the records have, of objects the database may not model.
        std::set<std::wstring> taken;
        const RecordBuffer& b = m_Doc.Buffer();
        for (size_t i = records.begin; i < records.end; ++i)
            if (b[i].code == 3)
                taken.insert(Upper(Widen(b.Trimmed(i))));
        RecordWriter added(b.Newline());
        for (const auto& [key, id] : entries)
        {
            if (id.isErased() || id == db->groupDictionaryId())
                continue;
            AcDbObject* obj = nullptr;
            if (acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk)
                continue;
            const bool isDict = AcDbDictionary::cast(obj) != nullptr;
            const bool changed = Changed(obj);
            const char* kind = ObjectKind(obj);
            const std::string className = Narrow(obj->isA()->name());
            obj->close();
            const Range placed = records.empty() ? Range{} : Placed(id);
            if (!placed.empty())
            {
                if (isDict)
                    Dictionary(db, id, placed);
                else if (kind && changed && !m_Plan.rewrite)
                {
                    H(id);
                    m_Out.Replace(placed, [this, id, dictId, placed](RecordWriter& w)
                                  { ChangedStyle(w, id, dictId, placed); });
                }
                continue;
            }
            // The input's own object that the file being written has no place for.
            if (!(isDict ? HoldsNew(id) : NewToInput(id)))
                continue;
            if (m_Plan.r12)
            {
                CannotHoldUnder(id);
                continue;
            }
            if (!Writable(id))
            {
                ++m_Plan.cannotWrite[className + " (dictionary entry " + Narrow(key, m_Plan.utf8) +
                                     ")"];
                continue;
            }
            if (records.empty() || taken.count(Upper(key)))
            {
                ++m_Plan.cannotWrite[records.empty()
                                         ? "dictionary " + Narrow(key, m_Plan.utf8)
                                         : "dictionary entry " + Narrow(key, m_Plan.utf8) +
                                               " (the drawing has an entry of that name)"];
                continue;
            }
            taken.insert(Upper(key));
            added.Str(3, Narrow(key, m_Plan.utf8)).Str(350, H(id));
            HandlesUnder(id);
            m_NewObjects.emplace_back(id, dictId);
        }
        if (!added.Text().empty())
            m_Out.InsertBefore(records.end, added.Take());
    }

    // Entries of a file's dictionary whose object the session erased or left
    // in no dictionary: the entry goes from the dictionary's records, and the
    // object's records with it. Entries of objects the database does not
    // model stay.
    template <class Entries>
    void DropGone(AcDbDatabase* db, const Entries& entries, const Range& records)
    {
        if (m_Plan.rewrite)
            return;
        std::set<Adesk::IntDbId> kept;
        for (const auto& [key, id] : entries)
            if (!id.isErased())
                kept.insert(id.asOldId());
        const RecordBuffer& b = m_Doc.Buffer();
        for (size_t i = records.begin; i + 1 < records.end; ++i)
        {
            if (b[i].code != 3 || b[i + 1].code < 350 || b[i + 1].code > 360)
                continue;
            AcDbObjectId id;
            const std::string_view handle = b.Trimmed(i + 1);
            if (db->getAcDbObjectId(id, false, AcDbHandle(HandleValue(handle))) != Acad::eOk ||
                kept.count(id.asOldId()))
                continue;
            // The database's object read from the entry's records.
            const Origin* o = m_InLink.origins.Find(id);
            const Range* r = m_Doc.ByHandle(handle);
            if (!o || !r || o->range.begin != r->begin)
                continue;
            // One put into another dictionary is that one's to write.
            AcDbObject* obj = nullptr;
            if (acdbOpenObject(obj, id, AcDb::kForRead) == Acad::eOk)
            {
                const bool elsewhere = !obj->ownerId().isNull();
                obj->close();
                if (elsewhere)
                    continue;
            }
            m_Out.Replace(Range{i, i + 2}, "");
            DropRecords(handle);
            ++i;
        }
    }

    // An object's records, and those of the objects it owns.
    void DropRecords(std::string_view handle)
    {
        const Range* r = m_Doc.ByHandle(handle);
        if (!r)
            return;
        m_Out.Replace(*r, "");
        const RecordBuffer& b = m_Doc.Buffer();
        for (size_t i = r->begin; i < r->end; ++i)
            if (b[i].code == 350 || b[i].code == 360)
                if (const Range* child = m_Doc.ByHandle(b.Trimmed(i)))
                    if (m_Doc.Get(*child, 330) == handle)
                        DropRecords(b.Trimmed(i));
    }

    // What the session made under an object the file has no place for, by kind.
    void CannotHoldUnder(AcDbObjectId id)
    {
        AcDbObject* obj = nullptr;
        if (acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk)
            return;
        const char* kind = ObjectKind(obj);
        AcDbDictionary* dict = AcDbDictionary::cast(obj);
        const auto entries = dict ? dict->entries() : decltype(dict->entries()){};
        obj->close();
        if (NewToInput(id))
        {
            CannotHold(kind ? kind : "objects");
            return;
        }
        for (const auto& [key, child] : entries)
            if (!child.isErased())
                CannotHoldUnder(child);
    }

    // Dictionaries of writable objects, and multiline styles.
    bool Writable(AcDbObjectId id) const
    {
        AcDbObject* obj = nullptr;
        if (acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk)
            return false;
        const bool style = AcDbMlineStyle::cast(obj) != nullptr;
        AcDbDictionary* dict = AcDbDictionary::cast(obj);
        const auto entries = dict ? dict->entries() : decltype(dict->entries()){};
        obj->close();
        if (!dict)
            return style;
        for (const auto& [key, child] : entries)
            if (!child.isErased() && !Writable(child))
                return false;
        return true;
    }

    // Handles of a new object and everything under it, given out before the
    // seed is written.
    void HandlesUnder(AcDbObjectId id)
    {
        H(id);
        AcDbDictionary* d = nullptr;
        if (acdbOpenObject(d, id, AcDb::kForRead) != Acad::eOk)
            return;
        const auto entries = d->entries();
        d->close();
        for (const auto& [key, child] : entries)
            if (!child.isErased())
                HandlesUnder(child);
    }

    // A dictionary with its entries, then the objects under it; a multiline
    // style with its elements.
    void Object(RecordWriter& w, AcDbObjectId id, AcDbObjectId owner, bool withChildren = true)
    {
        AcDbObject* obj = nullptr;
        if (acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk)
            return;
        const std::string ownerHandle = H(owner);
        if (auto* dict = AcDbDictionary::cast(obj))
        {
            const auto entries = dict->entries();
            obj->close();
            w.Str(0, "DICTIONARY").Str(5, H(id));
            w.Str(102, "{ACAD_REACTORS").Str(330, ownerHandle).Str(102, "}");
            w.Str(330, ownerHandle).Str(100, "AcDbDictionary").Int(281, 1);
            for (const auto& [key, child] : entries)
                if (!child.isErased())
                    w.Str(3, Narrow(key, m_Plan.utf8)).Str(350, H(child));
            if (withChildren)
                for (const auto& [key, child] : entries)
                    if (!child.isErased())
                        Object(w, child, id);
            return;
        }
        auto* style = AcDbMlineStyle::cast(obj);
        if (!style)
        {
            obj->close();
            return;
        }
        w.Str(0, "MLINESTYLE").Str(5, H(id));
        w.Str(102, "{ACAD_REACTORS").Str(330, ownerHandle).Str(102, "}");
        w.Str(330, ownerHandle).Str(100, "AcDbMlineStyle");
        w.Str(2, Narrow(style->name(), m_Plan.utf8)).Int(70, 0).Str(3, "").Int(62, 256);
        w.Real(51, 90.0).Real(52, 90.0).Int(71, style->numElements());
        for (int i = 0; i < style->numElements(); ++i)
        {
            double offset = 0;
            AcCmColor color;
            AcDbObjectId linetype;
            style->getElementAt(i, offset, color, linetype);
            w.Real(49, offset).Int(62, color.colorIndex()).Str(6, "BYLAYER");
        }
        obj->close();
    }

    // A multiline style of the file that changed: its records as they were
    // (description, fill, flags, angles, each element's colour and linetype,
    // extension data) with the name and elements the database holds. The
    // database keeps elements in descending order of offset, as the reader
    // added them; an element it still has keeps the records it was read from.
    void ChangedStyle(RecordWriter& w, AcDbObjectId id, AcDbObjectId owner, const Range& r)
    {
        struct Element
        {
            double offset;
            Adesk::UInt16 aci;
            AcDbObjectId linetype;
            size_t begin = 0, end = 0; // the file's records; empty for a new one
            Adesk::UInt16 readAci = 0; // the colour index taken from them
        };
        std::string name;
        std::vector<Element> now;
        {
            AcDbMlineStyle* style = nullptr;
            if (acdbOpenObject(style, id, AcDb::kForRead) != Acad::eOk)
                return;
            name = Narrow(style->name(), m_Plan.utf8);
            for (int i = 0; i < style->numElements(); ++i)
            {
                Element e{};
                AcCmColor color;
                style->getElementAt(i, e.offset, color, e.linetype);
                e.aci = color.colorIndex();
                now.push_back(e);
            }
            style->close();
        }
        const RecordBuffer& b = m_Doc.Buffer();
        // The file's elements: from each 49 up to the next or to the first
        // record that belongs to none (extension data after them).
        size_t count = r.end, first = r.end, rest = r.end;
        std::vector<Element> was;
        for (size_t i = r.begin; i < r.end; ++i)
        {
            const int code = b[i].code;
            if (count == r.end)
            {
                if (code == 71)
                    count = i;
                continue;
            }
            if (code == 49)
            {
                if (first == r.end)
                    first = i;
                Element e{b.Real(i), AcCmColor().colorIndex(), AcDbObjectId(), i, i + 1};
                // What the reader took: a colour index right after the offset.
                if (i + 1 < r.end && b[i + 1].code == 62 && b.Int(i + 1) >= 0 &&
                    b.Int(i + 1) <= 256)
                    e.aci = static_cast<Adesk::UInt16>(b.Int(i + 1));
                was.push_back(e);
                continue;
            }
            if (!was.empty() && was.back().end == i &&
                (code == 62 || code == 420 || code == 430 || code == 6))
            {
                ++was.back().end;
                continue;
            }
            if (first != r.end)
            {
                rest = i;
                break;
            }
        }
        if (count == r.end)
        {
            Object(w, id, owner, false);
            return;
        }
        if (first == r.end)
            first = rest = count + 1;
        std::stable_sort(was.begin(), was.end(),
                         [](const Element& a, const Element& c) { return a.offset > c.offset; });
        // The same number of elements: each is the file's at its place, which
        // the session may have moved or recoloured. Otherwise an element keeps
        // the records of one of the file's at the same offset and colour.
        std::vector<bool> used(was.size(), false);
        for (size_t k = 0; k < now.size(); ++k)
        {
            size_t match = was.size();
            if (now.size() == was.size())
                match = k;
            else
                for (size_t j = 0; j < was.size() && match == was.size(); ++j)
                    if (!used[j] && was[j].offset == now[k].offset && was[j].aci == now[k].aci)
                        match = j;
            if (match == was.size())
                continue;
            used[match] = true;
            now[k].begin = was[match].begin;
            now[k].end = was[match].end;
            now[k].readAci = was[match].aci;
        }
        auto raw = [&](size_t i)
        { w.Raw(std::string_view(b.Text()).substr(b.Offset(i), b.Offset(i + 1) - b.Offset(i))); };
        for (size_t i = r.begin; i < first; ++i)
        {
            if (b[i].code == 2 && b.Trimmed(i) != name)
                w.Str(2, name);
            else if (i == count)
                w.Int(71, long(now.size()));
            else
                raw(i);
        }
        for (const Element& e : now)
        {
            if (e.begin == e.end)
            {
                w.Real(49, e.offset).Int(62, e.aci).Str(6, "BYLAYER");
                continue;
            }
            const bool recoloured = e.aci != e.readAci;
            if (b.Real(e.begin) == e.offset)
                raw(e.begin);
            else
                w.Real(49, e.offset);
            if (recoloured)
                w.Int(62, e.aci);
            for (size_t i = e.begin + 1; i < e.end; ++i)
                if (!recoloured || (b[i].code != 62 && b[i].code != 420 && b[i].code != 430))
                    raw(i);
        }
        for (size_t i = rest; i < r.end; ++i)
            raw(i);
    }

    void Groups(AcDbDatabase* db)
    {
        AcDbDictionary* dict = nullptr;
        if (db->getGroupDictionary(dict, AcDb::kForRead) != Acad::eOk)
            return;
        // Keys the file's dictionary already has: the database may have renamed
        // the file's anonymous groups, so a new key could repeat one of them.
        std::set<std::string> taken;
        if (!m_Link.groupDict.empty())
        {
            Fields f(m_Doc, m_Link.groupDict);
            for (size_t i = f.Find(3); i != Fields::npos; i = f.Find(3, i + 1))
                taken.insert(std::string(m_Doc.Buffer().Trimmed(i)));
        }
        DropGone(db, dict->entries(), m_Link.groupDict);
        int anonymous = 0;
        std::string entries;
        std::vector<AcDbObjectId> added;
        for (const auto& [name, gid] : dict->entries())
        {
            if (gid.isErased())
                continue;
            AcDbGroup* g = nullptr;
            if (acdbOpenObject(g, gid, AcDb::kForRead) != Acad::eOk)
                continue;
            const bool changed = Changed(g);
            g->close();
            const bool isNew = IsNew(gid);
            if (!isNew && !changed)
                continue;
            if (m_Plan.r12)
            {
                CannotHold("groups");
                continue;
            }
            if (!isNew)
            {
                if (const Origin* o = m_InLink.origins.Find(gid))
                    m_Out.Replace(o->range, [this, id = gid](RecordWriter& w) { Group(w, id); });
                continue;
            }
            std::string key = Narrow(name, m_Plan.utf8);
            while (taken.count(key))
                key = "*A" + std::to_string(++anonymous);
            taken.insert(key);
            RecordWriter e(m_Doc.Buffer().Newline());
            e.Str(3, key).Str(350, H(gid));
            entries += e.Take();
            added.push_back(gid);
        }
        dict->close();
        if (added.empty())
            return;
        if (m_Link.groupDict.empty() || m_Link.objectsEnd == 0)
        {
            m_Plan.cannotWrite["groups (the drawing has no group dictionary)"] += int(added.size());
            return;
        }
        m_Out.InsertBefore(m_Link.groupDict.end, entries);
        m_Out.InsertBefore(m_Link.objectsEnd,
                           [this, added](RecordWriter& w)
                           {
                               for (AcDbObjectId gid : added)
                                   Group(w, gid);
                           });
    }

    void Group(RecordWriter& w, AcDbObjectId gid)
    {
        AcDbGroup* g = nullptr;
        if (acdbOpenObject(g, gid, AcDb::kForRead) != Acad::eOk)
            return;
        w.Str(0, "GROUP").Str(5, H(gid));
        w.Str(102, "{ACAD_REACTORS").Str(330, m_Link.groupDictHandle).Str(102, "}");
        w.Str(330, m_Link.groupDictHandle).Str(100, "AcDbGroup");
        w.Str(300, Narrow(g->description(), m_Plan.utf8)).Int(70, g->isAnonymous() ? 1 : 0);
        w.Int(71, g->isSelectable() ? 1 : 0);
        AcDbObjectIdArray ids;
        g->allEntityIds(ids);
        for (int i = 0; i < ids.length(); ++i)
            if (!ids[i].isErased())
                w.Str(340, H(ids[i]));
        g->close();
    }

    void Version()
    {
        const Range* r = m_Doc.HeaderVariable("$ACADVER");
        if (!r)
            return;
        for (size_t i = r->begin + 1; i < r->end; ++i)
            if (m_Doc.Buffer()[i].code == 1 && m_Doc.Buffer().Trimmed(i) != m_Plan.version)
            {
                RecordWriter w(m_Doc.Buffer().Newline());
                w.Str(1, m_Plan.version);
                m_Out.Replace(Range{i, i + 1}, w.Take());
            }
    }

    // Every handle the producers will give out is counted while preparing, so
    // the seed, which is written before them, lies above all of them.
    void HandleSeed()
    {
        const Range* r = m_Doc.HeaderVariable("$HANDSEED");
        if (!r)
            return;
        for (size_t i = r->begin + 1; i < r->end; ++i)
            if (m_Doc.Buffer()[i].code == 5)
            {
                // Only handles that go into the file count: objects the
                // database made for itself while reading are not written.
                // A damaged file's own seed may lie below its handles.
                unsigned long long seed = std::max(
                    std::max(m_Seed, m_Reserved ? m_NextFresh + m_Reserved : 0),
                    std::max(HandleValue(m_Doc.Buffer().Trimmed(i)), m_Doc.MaxHandle() + 1));
                RecordWriter w(m_Doc.Buffer().Newline());
                w.Str(5, HandleText(seed));
                m_Out.Replace(Range{i, i + 1}, w.Take());
            }
    }
    void Reserve(size_t n) { m_Reserved += n; }

private:
    const Drawing& m_D;
    const Document& m_In;
    const Link& m_InLink;
    const Document& m_Doc;
    const Link& m_Link;
    Plan& m_Plan;
    Splicer m_Out;
    EntityWriter m_Entities;
    bool m_Handles = true;
    std::map<Adesk::IntDbId, std::vector<AcDbObjectId>> m_Reactors;
    std::map<Adesk::IntDbId, std::vector<AcDbObjectId>> m_Joined;
    std::set<std::string> m_DroppedGroups; // handles, upper case
    std::vector<Splicer::Producer> m_LooseBlocks;
    std::map<Adesk::IntDbId, unsigned long long> m_Fresh;
    std::unordered_map<Adesk::IntDbId, std::string> m_LayerNames;
    std::map<std::wstring, std::vector<Range>> m_Unmodeled;
    std::map<std::string, AcDbObjectId> m_TableBlocks; // block name (upper case) -> table
    std::map<size_t, AcDbObjectId> m_PatchedAt; // changed entities carried, by their first record
    std::vector<std::pair<AcDbObjectId, AcDbObjectId>> m_NewObjects; // with their owners
    std::vector<AcDbObjectId> m_Regions; // whose modeller's data goes into the data section
    std::set<std::wstring> m_Linetypes;
    unsigned long long m_NextFresh = 1;
    unsigned long long m_Seed = 0; // above every handle written
    unsigned long long m_Reserved = 0;
};

} // namespace

std::string Drawing::VersionCode(std::string name)
{
    name = UpperAscii(name);
    for (const auto& v : kVersions)
        if (name == v.name || name == std::string("R") + v.name || name == v.code)
            return v.code;
    return "";
}

std::string Drawing::VersionName(const std::string& acadver)
{
    for (const auto& v : kVersions)
        if (acadver == v.code)
            return v.name;
    if (acadver == "AC1012")
        return "R13";
    if (acadver == "AC1014")
        return "R14";
    return acadver < "AC1015" ? "R12" : acadver;
}

void Drawing::Write(std::ostream& out, const std::string& version, const std::string& name) const
{
    m_Doc.Buffer().CheckText();
    Plan plan;
    plan.version = version.empty() ? m_Doc.Version() : version;
    auto prepare = [&](std::unique_ptr<Document>& frame, std::unique_ptr<Link>& link)
    {
        // R13 and R14 files are written the old way, as they always were.
        plan.r12 = plan.version < "AC1015";
        plan.utf8 = plan.version >= "AC1021";
        plan.rewrite = plan.r12 != m_Doc.IsR12();
        plan.cannotHold.clear();
        plan.cannotWrite.clear();
        frame.reset();
        link.reset();
        if (plan.rewrite)
        {
            frame.reset(new Document());
            frame->Parse(plan.r12 ? kR12Template : kDxfTemplate, "template");
            link.reset(new Link());
            BindToTemplate(*frame, m_Db, *link);
        }
    };
    std::unique_ptr<Document> frame;
    std::unique_ptr<Link> link;
    prepare(frame, link);
    auto exporter =
        std::make_unique<Exporter>(*this, plan, frame ? *frame : m_Doc, link ? *link : m_Link);
    exporter->Prepare();
    if (!plan.cannotHold.empty())
    {
        const std::string what = Counted(plan.cannotHold);
        if (!version.empty())
            throw Error{name + ": DXF " + VersionName(plan.version) + " cannot hold " + what +
                        "; nothing was written"};
        m_Warnings.push_back(name + ": DXF " + VersionName(plan.version) + " cannot hold " + what +
                             "; saved as DXF 2018");
        plan.version = "AC1032";
        exporter.reset();
        prepare(frame, link);
        exporter =
            std::make_unique<Exporter>(*this, plan, frame ? *frame : m_Doc, link ? *link : m_Link);
        exporter->Prepare();
    }
    if (!plan.cannotWrite.empty())
        throw Error{name + ": cannot write " + Counted(plan.cannotWrite) + "; nothing was written"};
    exporter->Write(out);
}

} // namespace dxf

namespace dxf
{

std::string Drawing::SaveText(const std::string& version) const
{
    std::ostringstream out;
    Write(out, version, m_Path.empty() ? std::string("drawing") : m_Path);
    return out.str();
}

void Drawing::Save(const std::string& path, const std::string& version) const
{
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path temp = target;
    temp += ".tmp" + std::to_string(::getpid());
    std::error_code ec;
    try
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw Error{path + ": cannot write the drawing (" + std::strerror(errno) + ")"};
        Write(out, version, path);
        out.close();
        if (!out)
            throw Error{path + ": cannot write the drawing"};
    }
    catch (...)
    {
        fs::remove(temp, ec);
        throw;
    }
    fs::rename(temp, target, ec);
    if (ec)
    {
        fs::remove(temp, ec);
        throw Error{path + ": cannot write the drawing (" + ec.message() + ")"};
    }
}

} // namespace dxf
