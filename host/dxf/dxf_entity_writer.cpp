#include "dxf/dxf_entity_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cwctype>
#include <map>
#include <memory>
#include <set>

#include "db/acdb.h"
#include "dxf/dxf_acis.h"
#include "dxf/dxf_fields.h"
#include "dxf/dxf_table.h"
#include "dxf/dxf_text.h"

namespace dxf
{

namespace
{

const double kPi = 3.14159265358979323846;

std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// World point to the coordinates of the normal's object coordinate system.
AcGePoint3d ToOcs(const AcGeVector3d& n, const AcGePoint3d& p)
{
    Ocs o(Vec{n.x, n.y, n.z});
    return AcGePoint3d(o.ax.x * p.x + o.ax.y * p.y + o.ax.z * p.z,
                       o.ay.x * p.x + o.ay.y * p.y + o.ay.z * p.z,
                       o.az.x * p.x + o.az.y * p.y + o.az.z * p.z);
}

void Normal(RecordWriter& w, const AcGeVector3d& n)
{
    if (n.x != 0 || n.y != 0 || n.z != 1)
        w.Point(210, n.x, n.y, n.z);
}

template <class Vertex, class Poly> std::vector<const Vertex*> VerticesOf(const Poly* pl)
{
    std::vector<const Vertex*> out;
    std::unique_ptr<AcDbObjectIterator> it(pl->vertexIterator());
    for (it->start(); !it->done(); it->step())
        if (const Vertex* v = Vertex::cast(it->entity()))
            out.push_back(v);
    return out;
}

} // namespace

const char* EntityWriter::CannotHold(const AcDbEntity* ent) const
{
    if (!m_Ctx.R12())
        return nullptr;
    if (AcDbHatch::cast(ent))
        return "hatches";
    if (AcDbEllipse::cast(ent))
        return "ellipses";
    if (AcDbSpline::cast(ent))
        return "splines";
    if (AcDbMline::cast(ent))
        return "multilines";
    if (AcDbMPolygon::cast(ent))
        return "multi-polygons";
    if (AcDbTable::cast(ent))
        return "tables";
    if (AcDbRegion::cast(ent))
        return "regions";
    return nullptr;
}

bool EntityWriter::CanWrite(const AcDbEntity* ent) const
{
    if (auto* sp = AcDbSpline::cast(ent))
    {
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        AcGePoint3dArray ctrl;
        AcGeDoubleArray knots, weights;
        double ctol = 0, ktol = 0;
        return sp->getNurbsData(degree, rational, closed, periodic, ctrl, knots, weights, ctol,
                                ktol) == Acad::eOk;
    }
    if (auto* region = AcDbRegion::cast(ent))
        return AcisRegion::CannotDescribe(region).empty();
    return AcDbPolyline::cast(ent) || AcDbMline::cast(ent) || AcDb2dPolyline::cast(ent) ||
           AcDb3dPolyline::cast(ent) || AcDbHatch::cast(ent) || AcDbLine::cast(ent) ||
           AcDbArc::cast(ent) || AcDbCircle::cast(ent) || AcDbEllipse::cast(ent) ||
           AcDbPoint::cast(ent) || AcDbBlockReference::cast(ent);
}

std::string EntityWriter::CannotWrite(const AcDbEntity* ent) const
{
    if (auto* region = AcDbRegion::cast(ent))
        return AcisRegion::CannotDescribe(region);
    return Narrow(ent->isA()->name());
}

size_t EntityWriter::ExtraHandles(const AcDbEntity* ent) const
{
    if (auto* pl = AcDbPolyline::cast(ent))
        return m_Ctx.R12() ? pl->numVerts() + 1 : 0;
    if (auto* pl = AcDb2dPolyline::cast(ent))
        return size_t(pl->numVertices()) + 1;
    if (auto* pl = AcDb3dPolyline::cast(ent))
        return size_t(pl->numVertices()) + 1;
    return 0;
}

void EntityWriter::Head(RecordWriter& w, const char* type, const AcDbEntity* ent,
                        AcDbObjectId owner, bool paper)
{
    const bool r12 = m_Ctx.R12();
    w.Str(0, type);
    if (m_Ctx.Handles())
        w.Str(5, m_Ctx.Handle(ent->objectId()));
    if (!r12)
    {
        if (const std::vector<AcDbObjectId>* groups = m_Ctx.Reactors(ent->objectId()))
        {
            w.Str(102, "{ACAD_REACTORS");
            for (AcDbObjectId g : *groups)
                w.Str(330, m_Ctx.Handle(g));
            w.Str(102, "}");
        }
        std::string o = m_Ctx.OwnerHandle(owner);
        if (!o.empty())
            w.Str(330, o);
        w.Str(100, "AcDbEntity");
    }
    if (paper)
        w.Int(67, 1);
    w.Str(8, m_Ctx.LayerName(ent->layerId()));
    Properties(w, ent, r12);
}

void EntityWriter::Properties(RecordWriter& w, const AcDbEntity* ent, bool r12) const
{
    ACHAR* lt = ent->linetype();
    if (lt)
    {
        std::wstring s(lt);
        acutDelBuffer(lt);
        std::string name = Narrow(s, m_Ctx.Utf8());
        if (!s.empty() && Upper(s) != L"BYLAYER" &&
            (Upper(s) == L"BYBLOCK" || m_Ctx.HasLinetype(name)))
            w.Str(6, name);
    }
    const AcCmColor c = ent->color();
    if (!c.isByLayer())
    {
        w.Int(62, c.colorIndex());
        if (c.isByColor() && !r12)
            w.Int(420, (long(c.red()) << 16) | (long(c.green()) << 8) | c.blue());
    }
    if (ent->linetypeScale() != 1.0)
        w.Real(48, ent->linetypeScale());
    if (ent->visibility() == AcDb::kInvisible)
        w.Int(60, 1);
}

std::string EntityWriter::CannotPatch(const AcDbEntity* ent, const RecordBuffer& b,
                                      const Range& r) const
{
    const std::string kind = Narrow(ent->isA()->name());
    if (auto* f = AcDbForeignEntity::cast(ent))
    {
        // The records say where the entity is: texts are placed anew in them
        // (the database holds only the maps their records can express, see
        // AcDbForeignEntity::setTextPlane). No other foreign kind comes from a
        // file, but one moved would be put back.
        if (f->numCurves() == 0 && (kind == "AcDbText" || kind == "AcDbMText"))
            return "";
        if (f->transformed().isEqualTo(AcGeMatrix3d::kIdentity))
            return "";
        return "moved " + kind;
    }
    auto* t = AcDbTable::cast(ent);
    if (!t)
        return "changes to " + kind;
    const TableLayout layout = ReadTableLayout(b, r);
    const bool grown = t->numRows() > layout.rows || t->numColumns() > layout.columns;
    if (layout.ok &&
        !(grown && (layout.heights.empty() || layout.widths.empty() || layout.cells.empty())))
        return "";
    // Cells the host cannot tell apart stay as they are: the grid must too.
    int rows = 0, cols = 0;
    for (size_t i = r.begin; i < r.end; ++i)
    {
        rows += b[i].code == 141;
        cols += b[i].code == 142;
    }
    bool merged = false;
    for (int i = 0; i < t->numRows() && !merged; ++i)
        for (int j = 0; j < t->numColumns() && !merged; ++j)
            merged = t->isMergedCell(i, j);
    if (rows != t->numRows() || cols != t->numColumns() || merged)
        return "tables with rows, columns or merged cells changed whose cells are unreadable";
    return "";
}

namespace
{

// Records of a text moved by a similarity: new values for its points, height,
// widths, direction and normal, by record index, and records that go after one.
struct TextMove
{
    std::map<size_t, double> values;
    std::set<size_t> dropped;
    std::map<size_t, std::vector<std::pair<int, AcGeVector3d>>> after; // points and vectors
    std::map<size_t, std::vector<std::pair<int, double>>> afterReal;
};

TextMove MoveText(const AcDbForeignEntity* f, const RecordBuffer& b, const Range& r)
{
    TextMove out;
    const AcGeMatrix3d& m = f->transformed();
    const bool mtext = std::wstring(f->isA()->name()) == L"AcDbMText";
    // The text's own groups: the first of each code after the entity part.
    std::map<int, size_t> at;
    bool inEntity = false;
    for (size_t i = r.begin + 1; i < r.end; ++i)
    {
        if (b[i].code == 100)
            inEntity = b.Trimmed(i) == "AcDbEntity";
        else if (!inEntity && !at.count(b[i].code))
            at[b[i].code] = i;
    }
    auto real = [&](int code, double fallback)
    { return at.count(code) ? b.Real(at[code]) : fallback; };
    auto point = [&](int code, double fx, double fy, double fz)
    { return AcGeVector3d(real(code, fx), real(code + 10, fy), real(code + 20, fz)); };
    AcGeVector3d n0 = point(210, 0, 0, 1);
    if (n0.length() == 0)
        n0 = AcGeVector3d::kZAxis;
    n0 = n0.normal();
    const Ocs o0(Vec{n0.x, n0.y, n0.z});
    auto axis = [](const Ocs& o, double radians)
    {
        return AcGeVector3d(o.ax.x * std::cos(radians) + o.ay.x * std::sin(radians),
                            o.ax.y * std::cos(radians) + o.ay.y * std::sin(radians),
                            o.ax.z * std::cos(radians) + o.ay.z * std::sin(radians));
    };
    // A line of text: its glyphs' axes per unit of height, the width factor
    // along its direction and the height leaning by the oblique angle. Their
    // images span the new plane, whose normal makes them turn left (a mirror
    // turns it round); the new direction, height, width factor and oblique
    // angle follow from them.
    const double lean = std::tan(real(51, 0) * kPi / 180);
    const double width = real(41, 1) > 0 ? real(41, 1) : 1.0;
    const AcGeVector3d dx0 = axis(o0, real(50, 0) * kPi / 180), dy0 = n0.crossProduct(dx0);
    const AcGeVector3d x1 = m * (dx0 * width), y1 = m * (dx0 * lean + dy0);
    AcGeVector3d n1 = (m * n0).normal();
    if (mtext && m.det() < 0)
        n1 = -n1;
    if (!mtext)
        n1 = x1.crossProduct(y1).normal();
    const Ocs o1(Vec{n1.x, n1.y, n1.z});
    auto wcs = [](const Ocs& o, const AcGeVector3d& p)
    {
        const Vec v = o.ToWcs(Vec{p.x, p.y, p.z});
        return AcGePoint3d(v.x, v.y, v.z);
    };
    auto ocs = [](const Ocs& o, const AcGePoint3d& p)
    {
        return AcGeVector3d(o.ax.x * p.x + o.ax.y * p.y + o.ax.z * p.z,
                            o.ay.x * p.x + o.ay.y * p.y + o.ay.z * p.z,
                            o.az.x * p.x + o.az.y * p.y + o.az.z * p.z);
    };
    auto set = [&](int code, double v)
    {
        if (at.count(code))
            out.values[at[code]] = v;
    };
    auto setPoint = [&](int code, const AcGeVector3d& v)
    {
        set(code, v.x);
        set(code + 10, v.y);
        set(code + 20, v.z);
    };
    const size_t anchor = at.count(30) ? at[30] : at.count(20) ? at[20] : r.begin;
    if (at.count(210))
        setPoint(210, n1);
    else if (!n1.isEqualTo(AcGeVector3d::kZAxis))
        out.after[anchor].emplace_back(210, n1);
    if (!mtext)
    {
        const AcGeVector3d dx1 = x1.normal(), dy1 = n1.crossProduct(dx1);
        const double tall = y1.dotProduct(dy1);
        // Points in the plane's own coordinates; angles in degrees.
        for (int code : {10, 11})
            if (at.count(code))
            {
                AcGePoint3d p = wcs(o0, point(code, 0, 0, 0));
                p.transformBy(m);
                setPoint(code, ocs(o1, p));
            }
        const AcGeVector3d local = ocs(o1, AcGePoint3d(dx1.x, dx1.y, dx1.z));
        const size_t afterHeight = at.count(40) ? at[40] : anchor;
        auto setOrAdd = [&](int code, double v, double fallback)
        {
            if (at.count(code))
                set(code, v);
            else if (std::fabs(v - fallback) > 1e-12 * std::max(1.0, std::fabs(v)))
                out.afterReal[afterHeight].emplace_back(code, v);
        };
        set(40, real(40, 0) * tall);
        // Thickness runs along the normal, which a mirror turns round.
        set(39, real(39, 0) * (m * n0).dotProduct(n1));
        setOrAdd(50, std::atan2(local.y, local.x) * 180 / kPi, 0);
        setOrAdd(41, x1.length() / tall, 1);
        setOrAdd(51, std::atan2(y1.dotProduct(dx1), tall) * 180 / kPi, 0);
        return out;
    }
    const double scale = (m * AcGeVector3d::kXAxis).length();
    for (int code : {40, 41, 46})
        set(code, real(code, 0) * scale);
    // A paragraph text: the insertion point in the world, its direction as a
    // vector (which then replaces an angle).
    if (at.count(10))
    {
        AcGePoint3d p(real(10, 0), real(20, 0), real(30, 0));
        p.transformBy(m);
        setPoint(10, p.asVector());
    }
    AcGeVector3d d0;
    if (at.count(11))
        d0 = point(11, 1, 0, 0);
    else
        d0 = axis(o0, real(50, 0)); // in radians here
    const AcGeVector3d d1 = (m * d0).normal();
    if (at.count(11))
        setPoint(11, d1);
    else
        out.after[anchor].emplace_back(11, d1);
    if (at.count(50))
        out.dropped.insert(at[50]);
    return out;
}

} // namespace

namespace
{

// A table's cells for the grid the database has: the file's cell where there
// was one, with the database's merges, else an empty text cell written as the
// file's cells are.
void TableCells(RecordWriter& w, const AcDbTable* t, const RecordBuffer& b,
                const TableLayout& layout)
{
    for (int row = 0; row < t->numRows(); ++row)
        for (int col = 0; col < t->numColumns(); ++col)
        {
            int r0 = row, r1 = row, c0 = col, c1 = col;
            const bool inMerge = t->isMergedCell(row, col, &r0, &r1, &c0, &c1);
            const bool covered = inMerge && (r0 != row || c0 != col);
            const long spanColumns = inMerge && !covered ? c1 - c0 + 1 : 1;
            const long spanRows = inMerge && !covered ? r1 - r0 + 1 : 1;
            if (row >= layout.rows || col >= layout.columns)
            {
                w.Int(171, 1).Int(172, 0).Int(173, covered).Int(174, 0);
                w.Int(175, spanColumns).Int(176, spanRows).Int(91, 0).Int(178, 0).Real(145, 0);
                if (layout.valueBlocks)
                {
                    w.Int(92, 0).Str(301, "CELL_VALUE").Int(93, 3).Int(90, 0).Int(91, 0);
                    w.Int(94, 0).Str(300, "").Str(302, "").Str(304, "ACVALUE_END");
                }
                continue;
            }
            const Range& cell =
                layout.cells[static_cast<size_t>(row) * layout.columns + col].records;
            // The merge groups outside the cell's value blocks, and where
            // missing ones go: after the flags, else after the type.
            size_t at173 = cell.end, at175 = cell.end, at176 = cell.end, anchor = cell.begin;
            bool inValue = false;
            for (size_t k = cell.begin; k < cell.end; ++k)
            {
                if (b.Is(k, 301, "CELL_VALUE"))
                    inValue = true;
                else if (b.Is(k, 304, "ACVALUE_END"))
                    inValue = false;
                else if (!inValue)
                {
                    size_t* at = b[k].code == 173   ? &at173
                                 : b[k].code == 175 ? &at175
                                 : b[k].code == 176 ? &at176
                                                    : nullptr;
                    if (at && *at == cell.end)
                        *at = k;
                    if (b[k].code == 172 && anchor == cell.begin)
                        anchor = k;
                }
            }
            const struct
            {
                int code;
                size_t at;
                long value, plain;
            } groups[] = {{173, at173, covered ? 1 : 0, 0},
                          {175, at175, spanColumns, 1},
                          {176, at176, spanRows, 1}};
            for (size_t k = cell.begin; k < cell.end; ++k)
            {
                const auto* g = std::find_if(std::begin(groups), std::end(groups),
                                             [&](const auto& x) { return x.at == k; });
                long v = 0;
                if (g != std::end(groups) && !(ParseInt(b.Value(k), v) && v == g->value))
                    w.Int(g->code, g->value);
                else
                    w.Raw(std::string_view(b.Text()).substr(b.Offset(k),
                                                            b.Offset(k + 1) - b.Offset(k)));
                if (k == anchor)
                    for (const auto& x : groups)
                        if (x.at == cell.end && x.value != x.plain)
                            w.Int(x.code, x.value);
            }
        }
}

} // namespace

void EntityWriter::Patch(RecordWriter& w, const AcDbEntity* ent, const RecordBuffer& b,
                         const Range& r)
{
    auto* table = AcDbTable::cast(ent);
    const TableLayout layout = table ? ReadTableLayout(b, r) : TableLayout();
    auto* foreign = AcDbForeignEntity::cast(ent);
    const TextMove move = foreign && !foreign->transformed().isEqualTo(AcGeMatrix3d::kIdentity)
                              ? MoveText(foreign, b, r)
                              : TextMove();
    // R12 records have no subclasses: all of them belong to the entity part.
    bool r12 = true;
    for (size_t i = r.begin; i < r.end && r12; ++i)
        r12 = !b.Is(i, 100, "AcDbEntity");
    bool inEntity = r12, propertiesDone = false, normalSeen = false;
    int rows = 0, cols = 0, place = 0, direction = 0;
    auto raw = [&](size_t i)
    { w.Raw(std::string_view(b.Text()).substr(b.Offset(i), b.Offset(i + 1) - b.Offset(i))); };
    // The groups the entity is in join the reactors its records name (or a
    // list of them after its handle); groups the session dropped leave it, and
    // a list left empty goes too.
    const std::vector<AcDbObjectId>* groups = r12 ? nullptr : m_Ctx.Reactors(ent->objectId());
    bool hasReactors = false, inReactors = false, head = true; // head: before the subclasses
    size_t kept = groups ? groups->size() : 0;
    for (size_t i = r.begin + 1; i < r.end && !r12 && b[i].code != 100; ++i)
    {
        if (b[i].code == 102)
        {
            inReactors = b.Trimmed(i) == "{ACAD_REACTORS";
            hasReactors = hasReactors || inReactors;
        }
        else if (inReactors && b[i].code == 330 && !m_Ctx.DroppedGroup(b.Trimmed(i)))
            ++kept;
    }
    inReactors = false;
    std::set<std::string> named;
    auto reactors = [&]
    {
        for (AcDbObjectId g : groups ? *groups : std::vector<AcDbObjectId>())
        {
            const std::string h = m_Ctx.Handle(g);
            if (named.insert(UpperAscii(h)).second)
                w.Str(330, h);
        }
    };
    auto properties = [&]
    {
        if (!propertiesDone)
        {
            w.Str(8, m_Ctx.LayerName(ent->layerId()));
            Properties(w, ent, r12);
        }
        propertiesDone = true;
    };
    for (size_t i = r.begin; i < r.end; ++i)
    {
        const int code = b[i].code;
        head = head && code != 100;
        if ((groups || hasReactors) && head && (code == 102 || code == 330 || code == 5))
        {
            const bool wasInReactors = inReactors;
            if (code == 102)
            {
                if (inReactors)
                    reactors();
                inReactors = b.Trimmed(i) == "{ACAD_REACTORS";
            }
            else if (code == 330 && inReactors)
            {
                if (m_Ctx.DroppedGroup(b.Trimmed(i)))
                    continue;
                named.insert(UpperAscii(std::string(b.Trimmed(i))));
            }
            if (kept > 0 || !(code == 102 && (inReactors || wasInReactors)))
                raw(i);
            if (code == 5 && !hasReactors && groups)
            {
                w.Str(102, "{ACAD_REACTORS");
                reactors();
                w.Str(102, "}");
            }
            continue;
        }
        if (code == 100)
        {
            if (inEntity && !r12)
                properties();
            inEntity = b.Trimmed(i) == "AcDbEntity";
            raw(i);
            continue;
        }
        if (inEntity)
        {
            switch (code)
            {
            case 8:
                properties();
                continue;
            case 6:
            case 62:
            case 420:
            case 48:
            case 60:
                continue;
            case 92:
            case 160:
            case 310:
                // A picture of the entity as it was.
                continue;
            }
        }
        if (table && !inEntity && layout.ok)
        {
            // The grid as the database has it: counts, sizes and cells.
            if (i == layout.rowsAt || i == layout.columnsAt)
            {
                const long want = i == layout.rowsAt ? table->numRows() : table->numColumns();
                if (b.Int(i) == want)
                    raw(i);
                else
                    w.Int(code, want);
                continue;
            }
            if (!layout.cells.empty() && i == layout.cellRecords.begin)
            {
                TableCells(w, table, b, layout);
                i = layout.cellRecords.end - 1;
                continue;
            }
            if (code == 141 || code == 142)
            {
                const std::vector<size_t>& own = code == 141 ? layout.heights : layout.widths;
                if (!std::binary_search(own.begin(), own.end(), i))
                {
                    raw(i);
                    continue;
                }
                int& n = code == 141 ? rows : cols;
                const int want = code == 141 ? table->numRows() : table->numColumns();
                auto size = [&](int k)
                { return code == 141 ? table->rowHeight(k) : table->columnWidth(k); };
                if (n < want)
                    w.Real(code, size(n++));
                // New rows and columns follow the last one of the file.
                if (i == own.back())
                    while (n < want)
                        w.Real(code, size(n++));
                continue;
            }
        }
        if (table && !inEntity)
        {
            const AcGePoint3d p = table->position();
            const AcGeVector3d d = table->direction(), n = table->normal();
            const double* value = nullptr;
            double x[3] = {p.x, p.y, p.z}, dx[3] = {d.x, d.y, d.z}, nx[3] = {n.x, n.y, n.z};
            if ((code == 10 || code == 20 || code == 30) && place < 3)
            {
                value = &x[code / 10 - 1];
                ++place;
            }
            else if ((code == 11 || code == 21 || code == 31) && direction < 3)
            {
                value = &dx[code / 10 - 1];
                ++direction;
            }
            else if (code == 210 || code == 220 || code == 230)
            {
                value = &nx[code / 10 - 21];
                normalSeen = true;
            }
            double size = 0;
            if (code == 141 && rows < table->numRows())
                size = table->rowHeight(rows++);
            else if (code == 142 && cols < table->numColumns())
                size = table->columnWidth(cols++);
            if (value)
                w.Real(code, *value);
            else if (code == 141 || code == 142)
                w.Real(code, size);
            else
                raw(i);
            // The file may leave a table on the world's plane unsaid.
            if (code == 30 && place == 3 && !normalSeen && !n.isEqualTo(AcGeVector3d::kZAxis))
            {
                bool later = false;
                for (size_t k = i + 1; k < r.end && !later; ++k)
                    later = b[k].code == 210;
                if (!later)
                    w.Point(210, n.x, n.y, n.z);
            }
            continue;
        }
        if (move.dropped.count(i))
            continue;
        auto value = move.values.find(i);
        if (value != move.values.end())
            w.Real(code, value->second);
        else
            raw(i);
        auto after = move.after.find(i);
        if (after != move.after.end())
            for (const auto& [c, v] : after->second)
                w.Point(c, v.x, v.y, v.z);
        auto afterReal = move.afterReal.find(i);
        if (afterReal != move.afterReal.end())
            for (const auto& [c, v] : afterReal->second)
                w.Real(c, v);
    }
    properties();
}

void EntityWriter::TableGraphics(RecordWriter& w, const AcDbTable* t, const RecordBuffer& b,
                                 const Range& r, const std::vector<Range>& old,
                                 const std::string& owner,
                                 const std::function<std::string()>& handle) const
{
    const AcGePoint3d origin = t->position();
    const AcGeVector3d n = t->normal(), d = t->direction();
    const AcGeVector3d down = -n.crossProduct(d).normal();
    auto local = [&](const AcGePoint3d& p)
    { return ToOcs(n, AcGePoint3d::kOrigin + (p - origin)); };
    auto head = [&](const char* type, const char* subclass)
    {
        w.Str(0, type).Str(5, handle()).Str(330, owner).Str(100, "AcDbEntity").Str(8, "0");
        w.Int(62, 0).Str(100, subclass); // drawn in the colour of the table
    };
    AcDbVoidPtrArray pieces;
    if (t->explode(pieces) == Acad::eOk)
        for (int i = 0; i < pieces.length(); ++i)
        {
            std::unique_ptr<AcDbEntity> e(static_cast<AcDbEntity*>(pieces[i]));
            auto* line = AcDbLine::cast(e.get());
            if (!line)
                continue;
            const AcGePoint3d a = local(line->startPoint()), z = local(line->endPoint());
            head("LINE", "AcDbLine");
            w.Point(10, a.x, a.y, a.z).Point(11, z.x, z.y, z.z);
        }
    // Heights of the old texts, by text and by how many had them.
    std::map<std::string, double> heightOf;
    std::map<double, int> heights;
    for (const Range& o : old)
    {
        if (b.Trimmed(o.begin) != "MTEXT")
            continue;
        std::string text;
        double height = 0;
        for (size_t i = o.begin + 1; i < o.end; ++i)
        {
            if (b[i].code == 3 || b[i].code == 1)
                text += std::string(b.Value(i));
            if (b[i].code == 40 && !ParseReal(b.Value(i), height))
                height = 0;
        }
        if (height > 0 && std::isfinite(height))
        {
            heightOf.emplace(text, height);
            ++heights[height];
        }
    }
    double usual = 0;
    int most = 0;
    for (const auto& [h, count] : heights)
        if (count > most)
            usual = h, most = count;
    const TableLayout layout = ReadTableLayout(b, r);
    const int rows = t->numRows(), cols = t->numColumns();
    std::vector<double> ys(rows + 1, 0.0), xs(cols + 1, 0.0);
    for (int i = 0; i < rows; ++i)
        ys[i + 1] = ys[i] + t->rowHeight(i);
    for (int j = 0; j < cols; ++j)
        xs[j + 1] = xs[j] + t->columnWidth(j);
    const AcGePoint3d dir = ToOcs(n, AcGePoint3d::kOrigin + d);
    for (int i = 0; i < rows && layout.ok; ++i)
        for (int j = 0; j < cols; ++j)
        {
            if (i >= layout.rows || j >= layout.columns)
                continue; // new cells are empty
            const std::string& text =
                layout.cells[static_cast<size_t>(i) * layout.columns + j].text;
            int r0 = i, r1 = i, c0 = j, c1 = j;
            if (text.empty() || (t->isMergedCell(i, j, &r0, &r1, &c0, &c1) && (r0 != i || c0 != j)))
                continue;
            const double x = (xs[c0] + xs[c1 + 1]) / 2, y = (ys[r0] + ys[r1 + 1]) / 2;
            const AcGePoint3d at = local(origin + d * x + down * y);
            auto known = heightOf.find(text);
            double height = known != heightOf.end() ? known->second : usual;
            if (height <= 0)
                height = (ys[r1 + 1] - ys[r0]) / 2;
            head("MTEXT", "AcDbMText");
            w.Point(10, at.x, at.y, at.z).Real(40, height).Real(41, xs[c1 + 1] - xs[c0]);
            w.Int(71, 5).Int(72, 5); // middle centre, left to right
            // The text in pieces of 250 characters, the last one in group 1.
            size_t from = 0;
            for (; text.size() - from > 250; from += 250)
                w.Str(3, std::string_view(text).substr(from, 250));
            w.Str(1, std::string_view(text).substr(from));
            if (std::fabs(dir.x - 1) > 1e-12 || std::fabs(dir.y) > 1e-12 ||
                std::fabs(dir.z) > 1e-12)
                w.Point(11, dir.x, dir.y, dir.z);
        }
}

void EntityWriter::Follower(RecordWriter& w, const char* type, const AcDbEntity* ent, size_t index,
                            const std::string& parent, const std::string& layer, bool paper)
{
    w.Str(0, type);
    if (m_Ctx.Handles())
        w.Str(5, m_Ctx.FollowerHandle(ent->objectId(), index));
    if (!m_Ctx.R12())
        w.Str(330, parent).Str(100, "AcDbEntity");
    if (paper)
        w.Int(67, 1);
    w.Str(8, layer);
}

void EntityWriter::Write(RecordWriter& w, const AcDbEntity* ent, AcDbObjectId owner, bool paper)
{
    const bool r12 = m_Ctx.R12();
    if (auto* pl = AcDbPolyline::cast(ent))
    {
        double cw = 0;
        bool constant = pl->getConstantWidth(cw) == Acad::eOk;
        if (r12)
        {
            // Old drawings have no lightweight polyline: the same as POLYLINE with vertices.
            Head(w, "POLYLINE", ent, owner, paper);
            w.Int(66, 1).Point(10, 0, 0, pl->elevation()).Int(70, pl->isClosed() ? 1 : 0);
            if (constant)
                w.Real(40, cw).Real(41, cw);
            Normal(w, pl->normal());
            const std::string layer = m_Ctx.LayerName(ent->layerId());
            const std::string self = m_Ctx.Handles() ? m_Ctx.Handle(ent->objectId()) : "";
            size_t follower = 0;
            for (unsigned i = 0; i < pl->numVerts(); ++i)
            {
                AcGePoint2d p;
                double b = 0, s = 0, e = 0;
                pl->getPointAt(i, p);
                pl->getBulgeAt(i, b);
                pl->getWidthsAt(i, s, e);
                Follower(w, "VERTEX", ent, follower++, self, layer, paper);
                w.Point(10, p.x, p.y, pl->elevation());
                if (s != 0 || e != 0)
                    w.Real(40, s).Real(41, e);
                if (b != 0)
                    w.Real(42, b);
            }
            Follower(w, "SEQEND", ent, follower, self, layer, paper);
            return;
        }
        Head(w, "LWPOLYLINE", ent, owner, paper);
        w.Str(100, "AcDbPolyline").Int(90, pl->numVerts()).Int(70, pl->isClosed() ? 1 : 0);
        if (constant)
            w.Real(43, cw);
        if (pl->elevation() != 0)
            w.Real(38, pl->elevation());
        if (pl->thickness() != 0)
            w.Real(39, pl->thickness());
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
        return;
    }
    if (auto* pl = AcDb2dPolyline::cast(ent))
    {
        Head(w, "POLYLINE", ent, owner, paper);
        if (!r12)
            w.Str(100, "AcDb2dPolyline");
        const AcDb::Poly2dType type = pl->polyType();
        long flags = (pl->isClosed() ? 1 : 0) | (type == AcDb::k2dFitCurvePoly ? 2 : 0) |
                     (type == AcDb::k2dQuadSplinePoly || type == AcDb::k2dCubicSplinePoly ? 4 : 0);
        w.Int(66, 1).Point(10, 0, 0, pl->elevation()).Int(70, flags);
        if (pl->defaultStartWidth() != 0 || pl->defaultEndWidth() != 0)
            w.Real(40, pl->defaultStartWidth()).Real(41, pl->defaultEndWidth());
        if (pl->thickness() != 0)
            w.Real(39, pl->thickness());
        if (type == AcDb::k2dQuadSplinePoly || type == AcDb::k2dCubicSplinePoly)
            w.Int(75, type == AcDb::k2dQuadSplinePoly ? 5 : 6);
        Normal(w, pl->normal());
        const std::string layer = m_Ctx.LayerName(ent->layerId());
        const std::string self = m_Ctx.Handles() ? m_Ctx.Handle(ent->objectId()) : "";
        size_t follower = 0;
        for (const AcDb2dVertex* v : VerticesOf<AcDb2dVertex>(pl))
        {
            Follower(w, "VERTEX", ent, follower++, self, layer, paper);
            if (!r12)
                w.Str(100, "AcDbVertex").Str(100, "AcDb2dVertex");
            AcGePoint3d p = v->position();
            w.Point(10, p.x, p.y, pl->elevation());
            if (v->startWidth() != 0 || v->endWidth() != 0)
                w.Real(40, v->startWidth()).Real(41, v->endWidth());
            if (v->bulge() != 0)
                w.Real(42, v->bulge());
            const AcDb::Vertex2dType vt = v->vertexType();
            w.Int(70, vt == AcDb::k2dSplineCtlVertex   ? 16
                      : vt == AcDb::k2dSplineFitVertex ? 8
                      : vt == AcDb::k2dCurveFitVertex  ? 1
                                                       : 0);
        }
        Follower(w, "SEQEND", ent, follower, self, layer, paper);
        return;
    }
    if (auto* pl = AcDb3dPolyline::cast(ent))
    {
        Head(w, "POLYLINE", ent, owner, paper);
        if (!r12)
            w.Str(100, "AcDb3dPolyline");
        w.Int(66, 1).Point(10, 0, 0, 0).Int(70, 8 | (pl->isClosed() ? 1 : 0));
        const std::string layer = m_Ctx.LayerName(ent->layerId());
        const std::string self = m_Ctx.Handles() ? m_Ctx.Handle(ent->objectId()) : "";
        size_t follower = 0;
        for (const AcDb3dPolylineVertex* v : VerticesOf<AcDb3dPolylineVertex>(pl))
        {
            Follower(w, "VERTEX", ent, follower++, self, layer, paper);
            if (!r12)
                w.Str(100, "AcDbVertex").Str(100, "AcDb3dPolylineVertex");
            AcGePoint3d p = v->position();
            w.Point(10, p.x, p.y, p.z).Int(70, v->vertexType() == AcDb::k3dControlVertex ? 48 : 32);
        }
        Follower(w, "SEQEND", ent, follower, self, layer, paper);
        return;
    }
    if (auto* ref = AcDbBlockReference::cast(ent))
    {
        Head(w, "INSERT", ent, owner, paper);
        if (!r12)
            w.Str(100, "AcDbBlockReference");
        w.Str(2, m_Ctx.BlockName(ref->blockTableRecord()));
        AcGePoint3d p = ToOcs(ref->normal(), ref->position());
        w.Point(10, p.x, p.y, p.z);
        AcGeScale3d s = ref->scaleFactors();
        if (s.sx != 1)
            w.Real(41, s.sx);
        if (s.sy != 1)
            w.Real(42, s.sy);
        if (s.sz != 1)
            w.Real(43, s.sz);
        if (ref->rotation() != 0)
            w.Real(50, ref->rotation() * 180 / kPi);
        Normal(w, ref->normal());
        return;
    }
    if (auto* h = AcDbHatch::cast(ent))
    {
        Head(w, "HATCH", ent, owner, paper);
        w.Str(100, "AcDbHatch").Point(10, 0, 0, h->elevation());
        AcGeVector3d n = h->normal();
        w.Point(210, n.x, n.y, n.z);
        std::string pattern = Narrow(h->patternName(), m_Ctx.Utf8());
        bool solid = pattern.empty() || UpperAscii(pattern) == "SOLID";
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
        return;
    }
    if (auto* l = AcDbLine::cast(ent))
    {
        Head(w, "LINE", ent, owner, paper);
        if (!r12)
            w.Str(100, "AcDbLine");
        if (l->thickness() != 0)
            w.Real(39, l->thickness());
        AcGePoint3d a = l->startPoint(), b = l->endPoint();
        w.Point(10, a.x, a.y, a.z).Point(11, b.x, b.y, b.z);
        Normal(w, l->normal());
        return;
    }
    if (auto* a = AcDbArc::cast(ent))
    {
        Head(w, "ARC", ent, owner, paper);
        if (!r12)
            w.Str(100, "AcDbCircle");
        if (a->thickness() != 0)
            w.Real(39, a->thickness());
        AcGePoint3d c = ToOcs(a->normal(), a->center());
        w.Point(10, c.x, c.y, c.z).Real(40, a->radius());
        if (!r12)
            w.Str(100, "AcDbArc");
        w.Real(50, a->startAngle() * 180 / kPi).Real(51, a->endAngle() * 180 / kPi);
        Normal(w, a->normal());
        return;
    }
    if (auto* c = AcDbCircle::cast(ent))
    {
        Head(w, "CIRCLE", ent, owner, paper);
        if (!r12)
            w.Str(100, "AcDbCircle");
        if (c->thickness() != 0)
            w.Real(39, c->thickness());
        AcGePoint3d p = ToOcs(c->normal(), c->center());
        w.Point(10, p.x, p.y, p.z).Real(40, c->radius());
        Normal(w, c->normal());
        return;
    }
    if (auto* el = AcDbEllipse::cast(ent))
    {
        Head(w, "ELLIPSE", ent, owner, paper);
        AcGePoint3d c = el->center();
        AcGeVector3d m = el->majorAxis(), n = el->normal();
        double p0 = 0, p1 = 0;
        el->getStartParam(p0);
        el->getEndParam(p1);
        w.Str(100, "AcDbEllipse").Point(10, c.x, c.y, c.z).Point(11, m.x, m.y, m.z);
        w.Point(210, n.x, n.y, n.z).Real(40, el->radiusRatio()).Real(41, p0).Real(42, p1);
        return;
    }
    if (auto* sp = AcDbSpline::cast(ent))
    {
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        AcGePoint3dArray ctrl;
        AcGeDoubleArray knots, weights;
        double ctol = 0, ktol = 0;
        sp->getNurbsData(degree, rational, closed, periodic, ctrl, knots, weights, ctol, ktol);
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
        return;
    }
    if (auto* ml = AcDbMline::cast(ent))
    {
        WriteMline(w, ml, owner, paper);
        return;
    }
    if (auto* region = AcDbRegion::cast(ent))
    {
        Head(w, "REGION", ent, owner, paper);
        w.Str(100, "AcDbModelerGeometry");
        if (m_Ctx.BinaryModelerData())
        {
            // The data goes into the drawing's data section under this handle.
            w.Int(290, 0).Str(2, "{00000000-0000-0000-0000-000000000000}");
            return;
        }
        w.Int(70, 1);
        for (const std::string& line : AcisRegion(region).Sat())
        {
            const std::string text = AcisRegion::Disguise(line);
            // Long lines go on in groups of 3.
            w.Str(1, text.substr(0, 255));
            for (size_t at = 255; at < text.size(); at += 255)
                w.Str(3, text.substr(at, 255));
        }
        return;
    }
    if (auto* p = AcDbPoint::cast(ent))
    {
        Head(w, "POINT", ent, owner, paper);
        if (!r12)
            w.Str(100, "AcDbPoint");
        AcGePoint3d q = p->position();
        w.Point(10, q.x, q.y, q.z);
        Normal(w, p->normal());
        return;
    }
}

// The format keeps, for every vertex, the direction of its segment, the unit
// mitre direction and each element's distance along the mitre, which a reader
// uses as they stand: they are worked out as the host's own explode does.
void EntityWriter::WriteMline(RecordWriter& w, const AcDbMline* ml, AcDbObjectId owner, bool paper)
{
    std::vector<AcGePoint3d> v;
    for (int i = 0; i < ml->numVertices(); ++i)
    {
        const AcGePoint3d p = ml->vertexAt(i);
        if (v.empty() || !p.isEqualTo(v.back()))
            v.push_back(p);
    }
    if (ml->closedMline() && v.size() > 2 && v.front().isEqualTo(v.back()))
        v.pop_back();
    const size_t n = v.size();
    const bool closed = ml->closedMline() && n > 2;
    const AcGeVector3d normal = ml->normal();

    // The elements' offsets, justified and scaled, as the multiline draws them.
    const std::vector<double> off = acdbHostMlineOffsets(*ml);
    std::string styleName = "Standard";
    AcDbMlineStyle* style = nullptr;
    if (!ml->style().isNull() && acdbOpenObject(style, ml->style(), AcDb::kForRead) == Acad::eOk)
    {
        styleName = Narrow(style->name(), m_Ctx.Utf8());
        style->close();
    }

    // Segment directions and mitres (scaled to reach a unit offset).
    // A direction for what has no segment: the plane's own x axis.
    const Vec ax = Ocs(Vec{normal.x, normal.y, normal.z}).ax;
    const AcGeVector3d fallback(ax.x, ax.y, ax.z);
    auto direction = [&](size_t i)
    {
        const AcGeVector3d d = (v[(i + 1) % n] - v[i]).orthoProject(normal);
        return d.length() > 0 ? d.normal() : fallback;
    };
    std::vector<AcGeVector3d> dir(n), miter(n);
    for (size_t i = 0; i < n; ++i)
    {
        const bool hasIn = closed || i > 0, hasOut = closed || i + 1 < n;
        const AcGeVector3d in =
            hasIn ? normal.crossProduct(direction((i + n - 1) % n)).normal() : AcGeVector3d();
        const AcGeVector3d out =
            hasOut ? normal.crossProduct(direction(i)).normal() : AcGeVector3d();
        dir[i] = hasOut ? direction(i) : hasIn ? direction((i + n - 1) % n) : fallback;
        if (!hasIn && !hasOut)
            miter[i] = normal.crossProduct(fallback).normal();
        else if (!hasIn)
            miter[i] = out;
        else if (!hasOut)
            miter[i] = in;
        else
        {
            const double c = 1.0 + in.dotProduct(out);
            miter[i] = c > 1e-9 ? (in + out) / c : out;
        }
    }

    Head(w, "MLINE", ml, owner, paper);
    w.Str(100, "AcDbMline").Str(2, styleName);
    const std::string styleHandle = m_Ctx.MlineStyleHandle(ml->style());
    if (!styleHandle.empty())
        w.Str(340, styleHandle);
    w.Real(40, ml->scale()).Int(70, ml->justification());
    w.Int(71, (n > 0 ? 1 : 0) | (closed ? 2 : 0)).Int(72, long(n)).Int(73, long(off.size()));
    const AcGePoint3d start = n > 0 ? v[0] : AcGePoint3d();
    w.Point(10, start.x, start.y, start.z).Point(210, normal.x, normal.y, normal.z);
    for (size_t i = 0; i < n; ++i)
    {
        const AcGeVector3d unit = miter[i].normal();
        w.Point(11, v[i].x, v[i].y, v[i].z);
        w.Point(12, dir[i].x, dir[i].y, dir[i].z).Point(13, unit.x, unit.y, unit.z);
        for (double o : off)
            w.Int(74, 2).Real(41, o * miter[i].length()).Real(41, 0.0).Int(75, 0);
    }
}

} // namespace dxf
