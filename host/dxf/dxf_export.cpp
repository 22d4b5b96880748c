// Saving: the input's records as they were, minus what the session erased, plus
// records for what it created (entities in their blocks, layers, groups), with
// the handle seed moved past every handle given out.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

#include "db/acdb.h"
#include "db/db_dictionary.h"
#include "db/db_symbol_table.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_fields.h"
#include "dxf/dxf_text.h"
#include "dxf/dxf_writer.h"

namespace dxf
{

namespace
{

const double kPi = 3.14159265358979323846;

class Exporter
{
public:
    Exporter(const Drawing& d) : m_D(d), m_Doc(d.Doc()), m_Link(d.Links()), m_Out(d.Doc())
    {
        m_Utf8 = m_Doc.Version() >= "AC1021";
        m_R12 = m_Doc.IsR12();
        m_Handles = m_Doc.HasHandles() || !m_R12;
        m_NextFresh =
            std::max<unsigned long long>(m_Doc.MaxHandle() + 1, d.Database()->handseed().value());
        m_Seed = m_NextFresh;
    }

    std::string Run()
    {
        AcDbDatabase* db = m_D.Database();
        CollectGroups(db);
        Blocks(db);
        Layers(db);
        Groups(db);
        HandleSeed(db);
        return m_Out.Result();
    }

private:
    bool IsNew(AcDbObjectId id) const
    {
        return id.asOldId() > m_Link.lastRead &&
               m_Link.bound.find(id.asOldId()) == m_Link.bound.end();
    }
    // The handle an object is written with: the file's for what came from it
    // (or stands for its records), the database's for new objects unless that
    // one is taken in the file (an adopted database), then a fresh one.
    std::string H(AcDbObjectId id)
    {
        auto b = m_Link.bound.find(id.asOldId());
        if (b != m_Link.bound.end())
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
    RecordWriter W() const { return RecordWriter(m_Doc.Buffer().Newline()); }

    // Groups made in this session, so that their new members carry the reactor.
    void CollectGroups(AcDbDatabase* db)
    {
        AcDbDictionary* dict = nullptr;
        if (db->getGroupDictionary(dict, AcDb::kForRead) != Acad::eOk)
            return;
        for (const auto& [name, gid] : dict->entries())
        {
            if (!IsNew(gid) || gid.isErased())
                continue;
            AcDbGroup* g = nullptr;
            if (acdbOpenObject(g, gid, AcDb::kForRead) != Acad::eOk)
                continue;
            AcDbObjectIdArray ids;
            g->allEntityIds(ids);
            for (int i = 0; i < ids.length(); ++i)
                m_Reactors[ids[i].asOldId()].push_back(gid);
            g->close();
        }
        dict->close();
    }

    void Blocks(AcDbDatabase* db)
    {
        AcDbBlockTable* table = nullptr;
        if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
            return;
        std::set<size_t> removed;
        for (AcDbObjectId recId : table->recordIds())
        {
            AcDbBlockTableRecord* rec = nullptr;
            if (acdbOpenObject(rec, recId, AcDb::kForRead) != Acad::eOk)
                continue;
            std::wstring name = rec->nameRef();
            std::vector<AcDbObjectId> ents = rec->entityIds();
            rec->close();
            bool paper = name.size() >= 12 && (name.compare(0, 12, L"*Paper_Space") == 0 ||
                                               name.compare(0, 12, L"*PAPER_SPACE") == 0);
            std::string text;
            for (AcDbObjectId id : ents)
            {
                if (!IsNew(id))
                {
                    const Origin* o = m_Link.origins.Find(id);
                    if (id.isErased() && o && !o->shared && removed.insert(o->range.begin).second)
                        m_Out.Replace(o->range, "");
                    continue;
                }
                if (id.isErased())
                    continue;
                AcDbEntity* ent = nullptr;
                if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk)
                    continue;
                text += Entity(ent, recId, paper && Upper(name) == L"*PAPER_SPACE");
                ent->close();
            }
            if (text.empty())
                continue;
            auto end = m_Link.blockEnd.find(recId.asOldId());
            if (end == m_Link.blockEnd.end())
            {
                m_Skipped.push_back("entities of block " + Narrow(name));
                continue;
            }
            m_Out.InsertBefore(end->second, text);
        }
        table->close();
    }

    static std::wstring Upper(std::wstring s)
    {
        for (wchar_t& c : s)
            c = static_cast<wchar_t>(std::towupper(c));
        return s;
    }

    std::string LayerName(AcDbObjectId id) const
    {
        AcDbLayerTableRecord* l = nullptr;
        if (acdbOpenObject(l, id, AcDb::kForRead) != Acad::eOk)
            return "0";
        std::string n = Narrow(l->nameRef(), m_Utf8);
        l->close();
        return n;
    }

    void Color(RecordWriter& w, const AcCmColor& c) const
    {
        if (c.isByLayer())
            return;
        w.Int(62, c.colorIndex());
        if (c.isByColor() && !m_R12)
            w.Int(420, (long(c.red()) << 16) | (long(c.green()) << 8) | c.blue());
    }

    void Head(RecordWriter& w, const char* type, const AcDbEntity* ent, AcDbObjectId owner,
              bool paper)
    {
        w.Str(0, type);
        if (m_Handles)
            w.Str(5, H(ent->objectId()));
        if (!m_R12)
        {
            auto r = m_Reactors.find(ent->objectId().asOldId());
            if (r != m_Reactors.end())
            {
                w.Str(102, "{ACAD_REACTORS");
                for (AcDbObjectId g : r->second)
                    w.Str(330, H(g));
                w.Str(102, "}");
            }
            auto bh = m_Link.blockHandle.find(owner.asOldId());
            if (bh != m_Link.blockHandle.end())
                w.Str(330, bh->second);
            else if (!IsNew(owner))
                w.Str(330, H(owner));
            w.Str(100, "AcDbEntity");
        }
        if (paper)
            w.Int(67, 1);
        w.Str(8, LayerName(ent->layerId()));
        ACHAR* lt = ent->linetype();
        if (lt)
        {
            std::wstring s(lt);
            acutDelBuffer(lt);
            if (!s.empty() && Upper(s) != L"BYLAYER")
                w.Str(6, Narrow(s, m_Utf8));
        }
        Color(w, ent->color());
        if (ent->visibility() == AcDb::kInvisible)
            w.Int(60, 1);
    }

    void Normal(RecordWriter& w, const AcGeVector3d& n) const
    {
        if (n.x != 0 || n.y != 0 || n.z != 1)
            w.Point(210, n.x, n.y, n.z);
    }

    std::string Entity(AcDbEntity* ent, AcDbObjectId owner, bool paper)
    {
        RecordWriter w = W();
        if (auto* pl = AcDbPolyline::cast(ent))
        {
            double cw = 0;
            bool constant = pl->getConstantWidth(cw) == Acad::eOk;
            if (m_R12)
            {
                // Old drawings have no lightweight polyline: the same as POLYLINE with vertices.
                Head(w, "POLYLINE", ent, owner, paper);
                w.Int(66, 1).Point(10, 0, 0, pl->elevation()).Int(70, pl->isClosed() ? 1 : 0);
                if (constant)
                    w.Real(40, cw).Real(41, cw);
                Normal(w, pl->normal());
                for (unsigned i = 0; i < pl->numVerts(); ++i)
                {
                    AcGePoint2d p;
                    double b = 0, s = 0, e = 0;
                    pl->getPointAt(i, p);
                    pl->getBulgeAt(i, b);
                    pl->getWidthsAt(i, s, e);
                    w.Str(0, "VERTEX")
                        .Str(8, LayerName(ent->layerId()))
                        .Point(10, p.x, p.y, pl->elevation());
                    if (s != 0 || e != 0)
                        w.Real(40, s).Real(41, e);
                    if (b != 0)
                        w.Real(42, b);
                }
                w.Str(0, "SEQEND").Str(8, LayerName(ent->layerId()));
                return w.Take();
            }
            Head(w, "LWPOLYLINE", ent, owner, paper);
            w.Str(100, "AcDbPolyline").Int(90, pl->numVerts()).Int(70, pl->isClosed() ? 1 : 0);
            if (constant)
                w.Real(43, cw);
            if (pl->elevation() != 0)
                w.Real(38, pl->elevation());
            for (unsigned i = 0; i < pl->numVerts(); ++i)
            {
                AcGePoint2d p;
                double b = 0, s = 0, e = 0;
                pl->getPointAt(i, p);
                pl->getBulgeAt(i, b);
                pl->getWidthsAt(i, s, e);
                w.Point2(10, p.x, p.y);
                if (!constant && (s != 0 || e != 0))
                    w.Real(40, s).Real(41, e);
                if (b != 0)
                    w.Real(42, b);
            }
            Normal(w, pl->normal());
            return w.Take();
        }
        if (auto* h = AcDbHatch::cast(ent))
        {
            if (m_R12)
            {
                m_Skipped.push_back("a hatch (DXF R12 has none)");
                return "";
            }
            Head(w, "HATCH", ent, owner, paper);
            w.Str(100, "AcDbHatch").Point(10, 0, 0, h->elevation());
            AcGeVector3d n = h->normal();
            w.Point(210, n.x, n.y, n.z);
            std::string pattern = Narrow(h->patternName(), m_Utf8);
            bool solid = pattern == "SOLID";
            w.Str(2, pattern.empty() ? "SOLID" : pattern).Int(70, solid ? 1 : 0).Int(71, 0);
            w.Int(91, h->numLoops());
            for (int i = 0; i < h->numLoops(); ++i)
            {
                Adesk::Int32 type = 0;
                AcGePoint2dArray pts;
                AcGeDoubleArray bulges;
                h->getLoopAt(i, type, pts, bulges);
                // Written as closed polyline paths; the repeated closing vertex is dropped.
                int n2 = pts.length();
                if (n2 > 1 && pts[0].isEqualTo(pts[n2 - 1]))
                    --n2;
                bool anyBulge = false;
                for (int k = 0; k < bulges.length(); ++k)
                    anyBulge |= bulges[k] != 0;
                w.Int(92, (type & ~0x2) | 0x2).Int(72, anyBulge ? 1 : 0).Int(73, 1).Int(93, n2);
                for (int k = 0; k < n2; ++k)
                {
                    w.Point2(10, pts[k].x, pts[k].y);
                    if (anyBulge)
                        w.Real(42, k < bulges.length() ? bulges[k] : 0.0);
                }
                w.Int(97, 0);
            }
            w.Int(75, h->hatchStyle()).Int(76, h->patternType());
            if (!solid)
                w.Real(52, 0.0).Real(41, 1.0).Int(77, 0).Int(78, 0);
            w.Int(98, 0);
            return w.Take();
        }
        if (auto* l = AcDbLine::cast(ent))
        {
            Head(w, "LINE", ent, owner, paper);
            if (!m_R12)
                w.Str(100, "AcDbLine");
            AcGePoint3d a = l->startPoint(), b = l->endPoint();
            w.Point(10, a.x, a.y, a.z).Point(11, b.x, b.y, b.z);
            Normal(w, l->normal());
            return w.Take();
        }
        if (auto* a = AcDbArc::cast(ent))
        {
            Head(w, "ARC", ent, owner, paper);
            if (!m_R12)
                w.Str(100, "AcDbCircle");
            AcGePoint3d c = Ocs(a->normal(), a->center());
            w.Point(10, c.x, c.y, c.z).Real(40, a->radius());
            if (!m_R12)
                w.Str(100, "AcDbArc");
            w.Real(50, a->startAngle() * 180 / kPi).Real(51, a->endAngle() * 180 / kPi);
            Normal(w, a->normal());
            return w.Take();
        }
        if (auto* c = AcDbCircle::cast(ent))
        {
            Head(w, "CIRCLE", ent, owner, paper);
            if (!m_R12)
                w.Str(100, "AcDbCircle");
            AcGePoint3d p = Ocs(c->normal(), c->center());
            w.Point(10, p.x, p.y, p.z).Real(40, c->radius());
            Normal(w, c->normal());
            return w.Take();
        }
        if (auto* el = AcDbEllipse::cast(ent))
        {
            if (m_R12)
            {
                m_Skipped.push_back("an ellipse (DXF R12 has none)");
                return "";
            }
            Head(w, "ELLIPSE", ent, owner, paper);
            AcGePoint3d c = el->center();
            AcGeVector3d m = el->majorAxis(), n = el->normal();
            double p0 = 0, p1 = 0;
            el->getStartParam(p0);
            el->getEndParam(p1);
            w.Str(100, "AcDbEllipse").Point(10, c.x, c.y, c.z).Point(11, m.x, m.y, m.z);
            w.Point(210, n.x, n.y, n.z).Real(40, el->radiusRatio()).Real(41, p0).Real(42, p1);
            return w.Take();
        }
        if (auto* sp = AcDbSpline::cast(ent))
        {
            int degree = 0;
            bool rational = false, closed = false, periodic = false;
            AcGePoint3dArray ctrl;
            AcGeDoubleArray knots, weights;
            double ctol = 0, ktol = 0;
            if (m_R12 || sp->getNurbsData(degree, rational, closed, periodic, ctrl, knots, weights,
                                          ctol, ktol) != Acad::eOk)
            {
                m_Skipped.push_back(m_R12 ? "a spline (DXF R12 has none)"
                                          : "a spline without control data");
                return "";
            }
            Head(w, "SPLINE", ent, owner, paper);
            w.Str(100, "AcDbSpline");
            // Flags: closed 1, periodic 2, rational 4, planar 8.
            w.Int(70, (closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0) |
                          (sp->isPlanar() ? 8 : 0));
            w.Int(71, degree).Int(72, knots.length()).Int(73, ctrl.length()).Int(74, 0);
            w.Real(42, ktol > 0 ? ktol : 1e-10).Real(43, ctol > 0 ? ctol : 1e-10);
            for (int i = 0; i < knots.length(); ++i)
                w.Real(40, knots[i]);
            if (rational)
                for (int i = 0; i < weights.length(); ++i)
                    w.Real(41, weights[i]);
            for (int i = 0; i < ctrl.length(); ++i)
                w.Point(10, ctrl[i].x, ctrl[i].y, ctrl[i].z);
            return w.Take();
        }
        if (auto* p = AcDbPoint::cast(ent))
        {
            Head(w, "POINT", ent, owner, paper);
            if (!m_R12)
                w.Str(100, "AcDbPoint");
            AcGePoint3d q = p->position();
            w.Point(10, q.x, q.y, q.z);
            return w.Take();
        }
        m_Skipped.push_back(std::string("an entity of class ") + Narrow(ent->isA()->name()));
        return "";
    }

    // World point to the coordinates of the normal's object coordinate system.
    static AcGePoint3d Ocs(const AcGeVector3d& n, const AcGePoint3d& p)
    {
        dxf::Ocs o(Vec{n.x, n.y, n.z});
        return AcGePoint3d(o.ax.x * p.x + o.ax.y * p.y + o.ax.z * p.z,
                           o.ay.x * p.x + o.ay.y * p.y + o.ay.z * p.z,
                           o.az.x * p.x + o.az.y * p.y + o.az.z * p.z);
    }

    bool HasLinetype(const std::string& name) const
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

    void Layers(AcDbDatabase* db)
    {
        AcDbLayerTable* table = nullptr;
        if (db->getLayerTable(table, AcDb::kForRead) != Acad::eOk)
            return;
        const TableChunk* t = m_Doc.Table("LAYER");
        std::string text;
        for (AcDbObjectId id : table->recordIds())
        {
            if (!IsNew(id) || id.isErased())
                continue;
            AcDbLayerTableRecord* l = nullptr;
            if (acdbOpenObject(l, id, AcDb::kForRead) != Acad::eOk)
                continue;
            RecordWriter w = W();
            w.Str(0, "LAYER");
            if (m_Handles)
                w.Str(5, H(id));
            if (!m_R12)
            {
                if (!m_Link.layerTableHandle.empty())
                    w.Str(330, m_Link.layerTableHandle);
                w.Str(100, "AcDbSymbolTableRecord").Str(100, "AcDbLayerTableRecord");
            }
            w.Str(2, Narrow(l->nameRef(), m_Utf8));
            w.Int(70, (l->isFrozen() ? 1 : 0) | (l->isLocked() ? 4 : 0));
            AcCmColor c = l->color();
            int aci = c.colorIndex();
            if (aci < 1 || aci > 255)
                aci = 7;
            w.Int(62, l->isOff() ? -aci : aci);
            if (c.isByColor() && !m_R12)
                w.Int(420, (long(c.red()) << 16) | (long(c.green()) << 8) | c.blue());
            std::string lt = Narrow(l->linetypeName(), m_Utf8);
            w.Str(6, HasLinetype(lt) ? lt : "Continuous");
            if (!m_R12)
            {
                if (!l->isPlottable())
                    w.Int(290, 0);
                w.Int(370, -3);
            }
            l->close();
            text += w.Take();
        }
        table->close();
        if (text.empty())
            return;
        if (!t)
        {
            m_Skipped.push_back("new layers (the drawing has no layer table)");
            return;
        }
        m_Out.InsertBefore(t->endtab, text);
    }

    void Groups(AcDbDatabase* db)
    {
        AcDbDictionary* dict = nullptr;
        if (db->getGroupDictionary(dict, AcDb::kForRead) != Acad::eOk)
            return;
        std::string entries, objects;
        // Keys the file's dictionary already has: the database may have renamed
        // the file's anonymous groups, so a new key could repeat one of them.
        std::set<std::string> taken;
        if (!m_Link.groupDict.empty())
        {
            Fields f(m_Doc, m_Link.groupDict);
            for (size_t i = f.Find(3); i != Fields::npos; i = f.Find(3, i + 1))
                taken.insert(std::string(m_Doc.Buffer().Trimmed(i)));
        }
        int anonymous = 0;
        for (const auto& [name, gid] : dict->entries())
        {
            if (!IsNew(gid) || gid.isErased())
                continue;
            AcDbGroup* g = nullptr;
            if (acdbOpenObject(g, gid, AcDb::kForRead) != Acad::eOk)
                continue;
            std::string key = Narrow(name, m_Utf8);
            while (taken.count(key))
                key = "*A" + std::to_string(++anonymous);
            taken.insert(key);
            RecordWriter e = W();
            e.Str(3, key).Str(350, H(gid));
            entries += e.Take();
            RecordWriter w = W();
            w.Str(0, "GROUP").Str(5, H(gid));
            w.Str(102, "{ACAD_REACTORS").Str(330, m_Link.groupDictHandle).Str(102, "}");
            w.Str(330, m_Link.groupDictHandle).Str(100, "AcDbGroup");
            w.Str(300, Narrow(g->description(), m_Utf8)).Int(70, g->isAnonymous() ? 1 : 0);
            w.Int(71, g->isSelectable() ? 1 : 0);
            AcDbObjectIdArray ids;
            g->allEntityIds(ids);
            for (int i = 0; i < ids.length(); ++i)
                if (!ids[i].isErased())
                    w.Str(340, H(ids[i]));
            g->close();
            objects += w.Take();
        }
        dict->close();
        if (entries.empty())
            return;
        if (m_R12 || m_Link.groupDict.empty() || m_Link.objectsEnd == 0)
        {
            m_Skipped.push_back("groups (the drawing has no group dictionary)");
            return;
        }
        m_Out.InsertBefore(m_Link.groupDict.end, entries);
        m_Out.InsertBefore(m_Link.objectsEnd, objects);
    }

    void HandleSeed(AcDbDatabase* db)
    {
        const Range* r = m_Doc.HeaderVariable("$HANDSEED");
        if (!r)
            return;
        for (size_t i = r->begin + 1; i < r->end; ++i)
            if (m_Doc.Buffer()[i].code == 5)
            {
                unsigned long long seed = std::max<unsigned long long>(
                    std::max<unsigned long long>(db->handseed().value(), m_Seed),
                    HandleValue(m_Doc.Buffer().Trimmed(i)));
                RecordWriter w = W();
                w.Str(5, HandleText(seed));
                m_Out.Replace(Range{i, i + 1}, w.Take());
            }
    }

public:
    std::vector<std::string> m_Skipped;

private:
    const Drawing& m_D;
    const Document& m_Doc;
    const Link& m_Link;
    Splicer m_Out;
    bool m_Utf8 = true;
    bool m_R12 = false;
    bool m_Handles = true;
    std::map<Adesk::IntDbId, std::vector<AcDbObjectId>> m_Reactors;
    std::map<Adesk::IntDbId, unsigned long long> m_Fresh;
    unsigned long long m_NextFresh = 1;
    unsigned long long m_Seed = 1;
};

} // namespace

std::string Drawing::SaveText() const
{
    Exporter e(*this);
    std::string text = e.Run();
    for (const std::string& s : e.m_Skipped)
        m_Warnings.push_back(m_Path + ": not saved: " + s);
    return text;
}

void Drawing::Save(const std::string& path) const
{
    std::string text = SaveText();
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path temp = target;
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw Error{path + ": cannot write the drawing (" + std::strerror(errno) + ")"};
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out)
        {
            std::error_code ec;
            fs::remove(temp, ec);
            throw Error{path + ": cannot write the drawing"};
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec)
    {
        fs::remove(temp, ec);
        throw Error{path + ": cannot write the drawing (" + ec.message() + ")"};
    }
}

} // namespace dxf
