#include "render/drawing_picture.h"

#include <cmath>
#include <map>
#include <memory>

#include "db/acdb.h"

namespace render
{

namespace
{

const double kPi = 3.14159265358979323846;

Rgb FromAci(int aci)
{
    // White (7) is the foreground colour: black on the white paper.
    if (aci == 7 || aci < 1 || aci > 255)
        return Rgb{0, 0, 0};
    Adesk::UInt32 rgb = AcCmEntityColor::lookUpRGB(static_cast<Adesk::UInt8>(aci));
    return Rgb{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

struct LayerState
{
    Rgb color;
    bool shown = true;
};

class Collector
{
public:
    Collector(AcDbDatabase* db, Picture& pic) : m_Db(db), m_Pic(pic) {}

    void Run()
    {
        AcDbBlockTable* table = nullptr;
        if (m_Db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
            return;
        AcDbObjectId model;
        table->getAt(ACDB_MODEL_SPACE, model);
        table->close();
        Block(model, AcGeMatrix3d(), Rgb{0, 0, 0}, 0);
    }

private:
    const LayerState& Layer(AcDbObjectId id)
    {
        auto it = m_Layers.find(id.asOldId());
        if (it != m_Layers.end())
            return it->second;
        LayerState s;
        AcDbLayerTableRecord* l = nullptr;
        if (acdbOpenObject(l, id, AcDb::kForRead) == Acad::eOk)
        {
            s.shown = !l->isOff() && !l->isFrozen();
            AcCmColor c = l->color();
            s.color = c.isByColor() ? Rgb{c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0}
                                    : FromAci(c.colorIndex());
            l->close();
        }
        return m_Layers[id.asOldId()] = s;
    }

    Rgb Color(const AcDbEntity* e, const Rgb& byBlock)
    {
        AcCmColor c = e->color();
        if (c.isByLayer())
            return Layer(e->layerId()).color;
        if (c.isByBlock())
            return byBlock;
        if (c.isByColor())
            return Rgb{c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0};
        return FromAci(c.colorIndex());
    }

    void Block(AcDbObjectId recId, const AcGeMatrix3d& xf, const Rgb& byBlock, int depth)
    {
        // Nesting deeper than this is a cycle the reader let through; stop drawing it.
        if (depth > 32)
            return;
        AcDbBlockTableRecord* rec = nullptr;
        if (acdbOpenObject(rec, recId, AcDb::kForRead) != Acad::eOk)
            return;
        std::vector<AcDbObjectId> ids = rec->entityIds();
        rec->close();
        for (AcDbObjectId id : ids)
        {
            AcDbEntity* e = nullptr;
            if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk)
                continue;
            if (e->visibility() == AcDb::kVisible && Layer(e->layerId()).shown)
            {
                Rgb color = Color(e, byBlock);
                if (auto* ref = AcDbBlockReference::cast(e))
                {
                    AcGeMatrix3d inner = xf * ref->blockTransform();
                    AcDbObjectId blk = ref->blockTableRecord();
                    e->close();
                    Block(blk, inner, color, depth + 1);
                    continue;
                }
                if (xf.isEqualTo(AcGeMatrix3d()))
                {
                    Entity(e, color, xf);
                }
                else
                {
                    AcDbEntity* copy = nullptr;
                    if (e->getTransformedCopy(xf, copy) == Acad::eOk && copy)
                    {
                        Entity(copy, color, AcGeMatrix3d());
                        delete copy;
                    }
                    else
                    {
                        // Some maps a class cannot take (a polyline under an insert
                        // scaled differently in z): draw the samples mapped instead.
                        delete copy;
                        Entity(e, color, xf);
                    }
                }
            }
            e->close();
        }
    }

    static bool Flat(const AcGeVector3d& n) { return n.x == 0 && n.y == 0 && n.z > 0; }

    // Any curve as fine samples of its parameter range, mapped by xf.
    void Sampled(const AcDbCurve* c, const Rgb& color, int perUnit, int minimum,
                 const AcGeMatrix3d& xf, double width = 0)
    {
        double t0 = 0, t1 = 0;
        if (c->getStartParam(t0) != Acad::eOk || c->getEndParam(t1) != Acad::eOk || !(t1 > t0))
            return;
        int n = static_cast<int>(std::min(8192.0, std::max<double>(minimum, (t1 - t0) * perUnit)));
        Item it;
        it.color = color;
        it.width = width;
        for (int i = 0; i <= n; ++i)
        {
            AcGePoint3d p;
            if (c->getPointAtParam(t0 + (t1 - t0) * i / n, p) != Acad::eOk)
                continue;
            p.transformBy(xf);
            if (it.path.Empty())
                it.path.MoveTo(p.x, p.y);
            else
                it.path.LineTo(p.x, p.y);
        }
        if (c->isClosed())
            it.path.Close();
        m_Pic.Add(std::move(it));
    }

    // The entity drawn exactly when xf is the identity, else through samples.
    void Entity(const AcDbEntity* e, const Rgb& color, const AcGeMatrix3d& xf)
    {
        const bool plain = xf.isEqualTo(AcGeMatrix3d());
        if (!plain)
        {
            if (auto* c = AcDbCurve::cast(e))
            {
                double width = 0;
                if (auto* pl = AcDbPolyline::cast(e))
                    pl->getConstantWidth(width);
                return Sampled(c, color, 64, 256, xf, width);
            }
        }
        if (auto* l = AcDbLine::cast(e))
        {
            Item it;
            it.color = color;
            it.path.MoveTo(l->startPoint().x, l->startPoint().y);
            it.path.LineTo(l->endPoint().x, l->endPoint().y);
            m_Pic.Add(std::move(it));
        }
        else if (auto* a = AcDbArc::cast(e))
        {
            if (!Flat(a->normal()))
                return Sampled(a, color, 64, 128, xf);
            Item it;
            it.color = color;
            AcGePoint3d c = a->center();
            double r = a->radius();
            it.path.MoveTo(c.x + r * std::cos(a->startAngle()),
                           c.y + r * std::sin(a->startAngle()));
            it.path.ArcTo(c.x, c.y, r, a->startAngle(), a->endAngle(), true);
            m_Pic.Add(std::move(it));
        }
        else if (auto* ci = AcDbCircle::cast(e))
        {
            if (!Flat(ci->normal()))
                return Sampled(ci, color, 64, 256, xf);
            Item it;
            it.color = color;
            AcGePoint3d c = ci->center();
            it.path.MoveTo(c.x + ci->radius(), c.y);
            it.path.ArcTo(c.x, c.y, ci->radius(), 0, 2 * kPi - 1e-9, true);
            it.path.Close();
            m_Pic.Add(std::move(it));
        }
        else if (auto* pl = AcDbPolyline::cast(e))
        {
            double width = 0;
            if (pl->getConstantWidth(width) != Acad::eOk)
            {
                double s = 0, en = 0;
                width = 0;
                for (unsigned i = 0; i < pl->numVerts(); ++i)
                {
                    pl->getWidthsAt(i, s, en);
                    width = std::max(width, std::max(s, en));
                }
            }
            if (!Flat(pl->normal()))
                return Sampled(pl, color, 64, 16, xf, width);
            Item it;
            it.color = color;
            it.width = width;
            unsigned n = pl->numVerts();
            if (n == 0)
                return;
            AcGePoint2d first, prev;
            pl->getPointAt(0, first);
            it.path.MoveTo(first.x, first.y);
            prev = first;
            unsigned segs = pl->isClosed() ? n : n - 1;
            for (unsigned i = 0; i < segs; ++i)
            {
                AcGePoint2d next;
                pl->getPointAt((i + 1) % n, next);
                double b = 0;
                pl->getBulgeAt(i, b);
                it.path.BulgeTo(prev.x, prev.y, next.x, next.y, b);
                prev = next;
            }
            if (pl->isClosed())
                it.path.Close();
            m_Pic.Add(std::move(it));
        }
        else if (auto* h = AcDbHatch::cast(e))
        {
            Item it;
            it.color = color;
            it.fill = true;
            Loops(h, it.path, xf);
            m_Pic.Add(std::move(it));
        }
        else if (auto* c = AcDbCurve::cast(e))
        {
            // Splines, ellipses, 2-D and 3-D polylines: fine enough that no chord shows.
            bool poly = AcDb2dPolyline::cast(e) || AcDb3dPolyline::cast(e);
            Sampled(c, color, poly ? 32 : 256, poly ? 2 : 512, xf);
        }
    }

    // Loops of a hatch-like entity in its plane, lifted to the world and viewed from above.
    template <class T> void Loops(const T* h, Path& path, const AcGeMatrix3d& xf)
    {
        AcGeMatrix3d toWorld = xf * AcGeMatrix3d::planeToWorld(h->normal());
        double z = h->elevation();
        bool flat = Flat(h->normal()) && xf.isEqualTo(AcGeMatrix3d());
        for (int i = 0; i < h->numLoops(); ++i)
        {
            Adesk::Int32 type = 0;
            AcGePoint2dArray pts;
            AcGeDoubleArray bulges;
            if (h->getLoopAt(i, type, pts, bulges) != Acad::eOk || pts.length() < 2)
                continue;
            auto W = [&](double x, double y)
            {
                AcGePoint3d p(x, y, z);
                p.transformBy(toWorld);
                return p;
            };
            AcGePoint3d p0 = W(pts[0].x, pts[0].y);
            path.MoveTo(p0.x, p0.y);
            for (int k = 0; k + 1 < pts.length(); ++k)
            {
                double b = k < bulges.length() ? bulges[k] : 0.0;
                if (flat)
                {
                    path.BulgeTo(pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y, b);
                    continue;
                }
                // Off the world plane an arc is seen as an ellipse: sample it.
                const int steps = b == 0 ? 1 : 32;
                double theta = 4 * std::atan(b);
                double dx = pts[k + 1].x - pts[k].x, dy = pts[k + 1].y - pts[k].y;
                double chord = std::hypot(dx, dy);
                for (int s = 1; s <= steps; ++s)
                {
                    double f = static_cast<double>(s) / steps;
                    double x, y;
                    if (b == 0 || chord == 0)
                    {
                        x = pts[k].x + dx * f;
                        y = pts[k].y + dy * f;
                    }
                    else
                    {
                        double d = chord / 2 / std::tan(theta / 2);
                        double cx = (pts[k].x + pts[k + 1].x) / 2 - dy / chord * d;
                        double cy = (pts[k].y + pts[k + 1].y) / 2 + dx / chord * d;
                        double a0 = std::atan2(pts[k].y - cy, pts[k].x - cx);
                        double r = std::hypot(pts[k].x - cx, pts[k].y - cy);
                        x = cx + r * std::cos(a0 + theta * f);
                        y = cy + r * std::sin(a0 + theta * f);
                    }
                    AcGePoint3d p = W(x, y);
                    path.LineTo(p.x, p.y);
                }
            }
            path.Close();
        }
    }

    AcDbDatabase* m_Db;
    Picture& m_Pic;
    std::map<Adesk::IntDbId, LayerState> m_Layers;
};

} // namespace

void CollectDrawing(AcDbDatabase* db, Picture& pic)
{
    if (db)
        Collector(db, pic).Run();
}

bool WriteDrawingPng(AcDbDatabase* db, const std::string& file, int width, int height,
                     std::string& error)
{
    Picture pic;
    CollectDrawing(db, pic);
    return pic.WritePng(file, width, height, error);
}

} // namespace render
