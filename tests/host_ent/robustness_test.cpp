// Hostile numbers in every coordinate: every query, split, projection,
// transform and explode of every class answers without fault. Results are not
// checked here beyond their shape; the closed-form tests check the values.
#include "ent_test_util.h"

#include <random>

namespace
{
class Hostile
{
public:
    explicit Hostile(unsigned seed) : m_Rng(seed) {}

    double value()
    {
        static const double pool[] = {0.0,    1.0,  -1.0,         1e-300,   1e300,
                                      -1e300, 1e-9, std::nan(""), HUGE_VAL, -HUGE_VAL};
        std::uniform_int_distribution<int> pick(0, 19);
        const int k = pick(m_Rng);
        if (k < 10)
            return pool[k];
        return std::uniform_real_distribution<double>(-10, 10)(m_Rng);
    }
    AcGePoint3d point() { return AcGePoint3d(value(), value(), value()); }
    AcGeVector3d vector() { return AcGeVector3d(value(), value(), value()); }
    int count(int max) { return std::uniform_int_distribution<int>(0, max)(m_Rng); }

private:
    std::mt19937 m_Rng;
};

std::vector<std::unique_ptr<AcDbEntity>> hostileEntities(Hostile& h)
{
    std::vector<std::unique_ptr<AcDbEntity>> v;
    v.emplace_back(new AcDbLine(h.point(), h.point()));
    v.emplace_back(new AcDbCircle(h.point(), h.vector(), h.value()));
    v.emplace_back(new AcDbArc(h.point(), h.vector(), h.value(), h.value(), h.value()));
    v.emplace_back(
        new AcDbEllipse(h.point(), h.vector(), h.vector(), h.value(), h.value(), h.value()));
    AcGePoint3dArray pts;
    AcGeDoubleArray knots, weights, bulges;
    const int n = h.count(6);
    for (int i = 0; i < n; ++i)
    {
        pts.append(h.point());
        weights.append(h.value());
        bulges.append(h.value());
    }
    for (int i = 0; i < h.count(12); ++i)
        knots.append(h.value());
    v.emplace_back(new AcDbSpline(h.count(4), h.count(1) == 1, h.count(1) == 1, h.count(1) == 1,
                                  pts, knots, weights));
    v.emplace_back(new AcDbSpline(pts));
    AcDbPolyline* lw = new AcDbPolyline();
    for (int i = 0; i < n; ++i)
        lw->addVertexAt(i, AcGePoint2d(pts[i].x, pts[i].y), bulges[i]);
    lw->setClosed(h.count(1) == 1);
    lw->setNormal(h.vector());
    lw->setElevation(h.value());
    v.emplace_back(lw);
    v.emplace_back(
        new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, h.value(), h.count(1) == 1, 0, 0, &bulges));
    v.emplace_back(new AcDb3dPolyline(AcDb::k3dSimplePoly, pts, h.count(1) == 1));
    v.emplace_back(new AcDbPoint(h.point()));
    AcDbHatch* hatch = new AcDbHatch();
    AcGePoint2dArray pts2;
    for (const AcGePoint3d& p : pts)
        pts2.append(AcGePoint2d(p.x, p.y));
    hatch->appendLoop(AcDbHatch::kExternal, pts2, bulges);
    v.emplace_back(hatch);
    AcDbMPolygon* mp = new AcDbMPolygon();
    mp->appendMPolygonLoop(pts2, bulges);
    v.emplace_back(mp);
    AcDbMline* ml = new AcDbMline();
    for (const AcGePoint3d& p : pts)
        ml->appendSeg(p);
    ml->setScale(h.value());
    v.emplace_back(ml);
    AcDbTable* t = new AcDbTable();
    t->setPosition(h.point());
    t->setSize(h.count(3), h.count(3));
    t->setRowHeight(h.value());
    v.emplace_back(t);
    AcDbVoidPtrArray curves, regions;
    for (size_t i = 0; i < 4 && i < v.size(); ++i)
        curves.append(v[i].get());
    AcDbRegion::createFromCurves(curves, regions);
    for (auto& r : own(regions))
        v.push_back(std::move(r));
    v.emplace_back(new AcDbBlockReference(h.point(), AcDbObjectId()));
    return v;
}
} // namespace

TEST(EntityRobustness, HostileNumbersNeverFault)
{
    Hostile h(20261212);
    int answered = 0;
    for (int round = 0; round < 1000; ++round)
    {
        auto entities = hostileEntities(h);
        for (const auto& e : entities)
        {
            AcGePlane plane;
            AcDb::Planarity planarity;
            AcDbExtents ext;
            AcDbVoidPtrArray out;
            e->getPlane(plane, planarity);
            e->getGeomExtents(ext);
            e->explode(out);
            own(out);
            std::unique_ptr<AcDbEntity> copy(static_cast<AcDbEntity*>(e->clone()));
            ASSERT_NE(copy, nullptr) << e->isA()->name();
            AcGeMatrix3d m;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    m.entry[r][c] = h.count(2) == 0 ? h.value() : m.entry[r][c];
            copy->transformBy(m);
            AcDbEntity* mapped = nullptr;
            if (e->getTransformedCopy(m, mapped) == Acad::eOk)
                delete mapped;
            AcDbCurve* c = AcDbCurve::cast(e.get());
            if (c == nullptr)
                continue;
            double s = 0, t = 0, d = 0;
            AcGePoint3d p;
            AcGeVector3d v;
            const bool ok = c->getStartParam(s) == Acad::eOk && c->getEndParam(t) == Acad::eOk;
            answered += ok;
            for (double q : {s, t, 0.5 * (s + t), h.value()})
            {
                c->getPointAtParam(q, p);
                c->getDistAtParam(q, d);
                c->getParamAtDist(q, d);
                c->getFirstDeriv(q, v);
                c->getSecondDeriv(q, v);
            }
            c->getStartPoint(p);
            c->getEndPoint(p);
            c->getParamAtPoint(h.point(), d);
            c->getClosestPointTo(h.point(), p);
            c->getArea(d);
            AcDbVoidPtrArray pieces;
            c->getSplitCurves(params({h.value(), 0.5 * (s + t), h.value()}), pieces);
            own(pieces);
            AcDbCurve* proj = nullptr;
            if (c->getOrthoProjectedCurve(AcGePlane(h.point(), h.vector()), proj) == Acad::eOk)
                delete proj;
            c->isClosed();
            c->isPlanar();
        }
    }
    // Not everything was refused: finite draws make working curves too.
    EXPECT_GT(answered, 100);
}
