#include "dxf/dxf_entity_writer.h"

#include <cctype>
#include <cmath>
#include <cwctype>
#include <memory>

#include "db/acdb.h"
#include "dxf/dxf_fields.h"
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
    return AcDbPolyline::cast(ent) || AcDb2dPolyline::cast(ent) || AcDb3dPolyline::cast(ent) ||
           AcDbHatch::cast(ent) || AcDbLine::cast(ent) || AcDbArc::cast(ent) ||
           AcDbCircle::cast(ent) || AcDbEllipse::cast(ent) || AcDbPoint::cast(ent) ||
           AcDbBlockReference::cast(ent);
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

void EntityWriter::Color(RecordWriter& w, const AcCmColor& c) const
{
    if (c.isByLayer())
        return;
    w.Int(62, c.colorIndex());
    if (c.isByColor() && !m_Ctx.R12())
        w.Int(420, (long(c.red()) << 16) | (long(c.green()) << 8) | c.blue());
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
    Color(w, ent->color());
    if (ent->linetypeScale() != 1.0)
        w.Real(48, ent->linetypeScale());
    if (ent->visibility() == AcDb::kInvisible)
        w.Int(60, 1);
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

} // namespace dxf
