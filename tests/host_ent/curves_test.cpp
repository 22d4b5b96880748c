// Curves against closed forms: parameters, points, lengths, parameter at
// distance, splits, projections, transforms and bad geometry.
#include "ent_test_util.h"

#include <functional>

namespace
{
const double kPi = 3.14159265358979323846;

// Quadratic Bézier (0,0) (1,2) (2,0) as a clamped spline of degree 2.
AcDbSpline* makeBezierSpline()
{
    return new AcDbSpline(
        2, false, false, false,
        points({AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 0), AcGePoint3d(2, 0, 0)}),
        params({0, 0, 0, 1, 1, 1}), AcGeDoubleArray());
}

// A quarter circle of radius 1 as a rational quadratic: weights 1, √2/2, 1.
AcDbSpline* makeRationalQuarter()
{
    return new AcDbSpline(
        2, true, false, false,
        points({AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(0, 1, 0)}),
        params({0, 0, 0, 1, 1, 1}), params({1, std::sqrt(0.5), 1}));
}

struct CurveCase
{
    const char* name;
    std::function<AcDbCurve*()> make;
    double startParam, endParam, length;
    AcGePoint3d start, end;
    double midParam;
    AcGePoint3d mid;
};

std::vector<CurveCase> curveCases()
{
    const double s3 = std::sqrt(3.0);
    return {
        {"line", [] { return new AcDbLine(AcGePoint3d(1, 1, 1), AcGePoint3d(4, 5, 1)); }, 0, 5, 5,
         AcGePoint3d(1, 1, 1), AcGePoint3d(4, 5, 1), 2.5, AcGePoint3d(2.5, 3, 1)},
        {"arc", [] { return new AcDbArc(AcGePoint3d(1, 1, 0), 2, 0, kPi / 2); }, 0, kPi / 2, kPi,
         AcGePoint3d(3, 1, 0), AcGePoint3d(1, 3, 0), kPi / 4,
         AcGePoint3d(1 + std::sqrt(2.0), 1 + std::sqrt(2.0), 0)},
        // An arc over the zero angle: its end parameter lies beyond 2π.
        {"arc over zero", [] { return new AcDbArc(AcGePoint3d(0, 0, 0), 1, 3 * kPi / 2, kPi / 2); },
         3 * kPi / 2, 5 * kPi / 2, kPi, AcGePoint3d(0, -1, 0), AcGePoint3d(0, 1, 0), 2 * kPi,
         AcGePoint3d(1, 0, 0)},
        {"circle", [] { return new AcDbCircle(AcGePoint3d(0, 0, 2), AcGeVector3d::kZAxis, 2); }, 0,
         2 * kPi, 4 * kPi, AcGePoint3d(2, 0, 2), AcGePoint3d(2, 0, 2), kPi, AcGePoint3d(-2, 0, 2)},
        // Ellipse of radii 2 and 1: perimeter 4·2·E(√3/2).
        {"ellipse",
         [] {
             return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis,
                                    AcGeVector3d(2, 0, 0), 0.5);
         },
         0, 2 * kPi, 9.688448220547675, AcGePoint3d(2, 0, 0), AcGePoint3d(2, 0, 0), kPi / 2,
         AcGePoint3d(0, 1, 0)},
        // Upper half, angles 0..π: the same as parameters on the axes.
        {"elliptical arc",
         []
         {
             return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis,
                                    AcGeVector3d(0, 2, 0), 0.5, 0, kPi);
         },
         0, kPi, 9.688448220547675 / 2, AcGePoint3d(0, 2, 0), AcGePoint3d(0, -2, 0), kPi / 3,
         AcGePoint3d(-s3 / 2, 1, 0)},
        // ∫ √(4 + (4 − 8t)²) dt over [0, 1].
        {"bezier spline", [] { return makeBezierSpline(); }, 0, 1,
         0.5 * (std::sqrt(20.0) + std::log((4 + std::sqrt(20.0)) / 2)), AcGePoint3d(0, 0, 0),
         AcGePoint3d(2, 0, 0), 0.5, AcGePoint3d(1, 1, 0)},
        {"rational spline", [] { return makeRationalQuarter(); }, 0, 1, kPi / 2,
         AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0), 0.5,
         AcGePoint3d(std::sqrt(0.5), std::sqrt(0.5), 0)},
    };
}
} // namespace

TEST(CurveClosedForms, ParametersPointsAndLengths)
{
    for (const CurveCase& c : curveCases())
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AcDbCurve> curve(c.make());
        double s = -1, e = -1;
        ASSERT_EQ(curve->getStartParam(s), Acad::eOk);
        ASSERT_EQ(curve->getEndParam(e), Acad::eOk);
        EXPECT_NEAR(s, c.startParam, 1e-12);
        EXPECT_NEAR(e, c.endParam, 1e-12);
        EXPECT_PT_NEAR(startOf(*curve), c.start, 1e-12);
        EXPECT_PT_NEAR(endOf(*curve), c.end, 1e-12);
        AcGePoint3d mid;
        ASSERT_EQ(curve->getPointAtParam(c.midParam, mid), Acad::eOk);
        EXPECT_PT_NEAR(mid, c.mid, 1e-12);
        EXPECT_NEAR(curveLength(*curve), c.length, 1e-9);

        // Parameter at distance and back, at a few fractions of the length.
        for (double f : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0})
        {
            double t = -100, d = -1;
            ASSERT_EQ(curve->getParamAtDist(f * c.length, t), Acad::eOk) << f;
            ASSERT_EQ(curve->getDistAtParam(t, d), Acad::eOk) << f;
            EXPECT_NEAR(d, f * c.length, 1e-8) << f;
            // The point there lies on the curve and gives its parameter back.
            AcGePoint3d p;
            ASSERT_EQ(curve->getPointAtParam(t, p), Acad::eOk);
            double back = -100;
            ASSERT_EQ(curve->getParamAtPoint(p, back), Acad::eOk) << f;
            AcGePoint3d q;
            ASSERT_EQ(curve->getPointAtParam(back, q), Acad::eOk);
            EXPECT_PT_NEAR(q, p, 1e-9);
        }
        // Beyond the end there is no parameter.
        double t = 0;
        EXPECT_NE(curve->getParamAtDist(c.length * 1.01 + 0.1, t), Acad::eOk);
        EXPECT_NE(curve->getDistAtParam(c.endParam + 1.0, t), Acad::eOk);
        // A point away from the curve has no parameter.
        EXPECT_EQ(curve->getParamAtPoint(AcGePoint3d(0.3, 0.2, 7), t), Acad::ePointNotOnEntity);
    }
}

TEST(CurveClosedForms, EllipseQuarterLengthEndsOnTheMinorAxis)
{
    // By symmetry a quarter of the perimeter from the major vertex reaches the minor vertex.
    AcDbEllipse e(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 0, 0), 0.2);
    const double len = curveLength(e);
    double t = 0;
    ASSERT_EQ(e.getParamAtDist(len / 4, t), Acad::eOk);
    EXPECT_NEAR(t, kPi / 2, 1e-9);
    // Start and end angles are polar angles, converted to parameters.
    AcDbEllipse arc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 0, 0), 0.5, kPi / 4,
                    kPi / 2);
    AcGePoint3d p = startOf(arc);
    EXPECT_NEAR(std::atan2(p.y, p.x), kPi / 4, 1e-12);
    EXPECT_NEAR(arc.startAngle(), kPi / 4, 1e-12);
    double sp = 0;
    arc.getStartParam(sp);
    EXPECT_NEAR(sp, std::atan(2.0), 1e-12); // tan t = tan(angle) / ratio
}

TEST(CurveClosedForms, ClosedAndPlanarFlags)
{
    std::unique_ptr<AcDbSpline> open(makeBezierSpline());
    AcDbCircle circle(AcGePoint3d(), AcGeVector3d::kZAxis, 1);
    AcDbArc arc(AcGePoint3d(), 1, 0, 1);
    EXPECT_TRUE(circle.isClosed());
    EXPECT_FALSE(arc.isClosed());
    EXPECT_FALSE(open->isClosed());
    AcDbSpline closed(points({AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(2, 2, 0),
                              AcGePoint3d(0, 2, 0), AcGePoint3d(0, 0, 0)}));
    ASSERT_FALSE(closed.isNull());
    EXPECT_TRUE(closed.isClosed());
    EXPECT_PT_NEAR(startOf(closed), endOf(closed), 1e-9);
}

TEST(CurveSplits, PiecesAreContiguousInParameterOrder)
{
    struct SplitCase
    {
        const char* name;
        std::function<AcDbCurve*()> make;
        std::vector<double> at; // fractions of the parameter range
        int pieces;
    };
    const std::vector<SplitCase> cases = {
        {"line",
         [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)); },
         {0.7, 0.2},
         3},
        {"arc over zero",
         [] { return new AcDbArc(AcGePoint3d(0, 0, 0), 1, 3 * kPi / 2, kPi / 2); },
         {0.25, 0.5, 0.75},
         4},
        {"circle",
         [] { return new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2); },
         {0.5},
         2},
        {"ellipse",
         []
         {
             return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis,
                                    AcGeVector3d(2, 0, 0), 0.5, 1.0, 0.5);
         },
         {0.3, 0.6},
         3},
        {"spline", [] { return makeBezierSpline(); }, {0.5}, 2},
        {"rational spline", [] { return makeRationalQuarter(); }, {0.1, 0.9}, 3},
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AcDbCurve> curve(c.make());
        double s = 0, e = 0;
        curve->getStartParam(s);
        curve->getEndParam(e);
        AcGeDoubleArray at;
        for (double f : c.at)
            at.append(s + f * (e - s));
        AcDbVoidPtrArray out;
        ASSERT_EQ(curve->getSplitCurves(at, out), Acad::eOk);
        auto pieces = own(out);
        ASSERT_EQ(static_cast<int>(pieces.size()), c.pieces);
        std::vector<double> sorted(c.at);
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        AcGePoint3d expectedStart = startOf(*curve);
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            AcDbCurve* piece = AcDbCurve::cast(pieces[i].get());
            ASSERT_NE(piece, nullptr);
            EXPECT_PT_NEAR(startOf(*piece), expectedStart, 1e-9);
            AcGePoint3d expectedEnd;
            curve->getPointAtParam(i < sorted.size() ? s + sorted[i] * (e - s) : e, expectedEnd);
            EXPECT_PT_NEAR(endOf(*piece), expectedEnd, 1e-9);
            expectedStart = endOf(*piece);
            total += curveLength(*piece);
        }
        EXPECT_NEAR(total, curveLength(*curve), 1e-8);
    }
}

TEST(CurveSplits, ParametersAtTheEndsOrOutsideAreNoSplit)
{
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0));
    AcDbVoidPtrArray out;
    EXPECT_EQ(line.getSplitCurves(params({}), out), Acad::eInvalidInput);
    EXPECT_EQ(line.getSplitCurves(params({0.0, 4.0, 9.0}), out), Acad::eInvalidInput);
    EXPECT_EQ(line.getSplitCurves(params({std::nan("")}), out), Acad::eInvalidInput);
    EXPECT_EQ(out.length(), 0);
    // Repeated parameters make one break.
    ASSERT_EQ(line.getSplitCurves(params({1.0, 1.0, 3.0}), out), Acad::eOk);
    EXPECT_EQ(own(out).size(), 3u);
    // Split at points on the curve.
    AcDbVoidPtrArray byPoints;
    ASSERT_EQ(line.getSplitCurves(points({AcGePoint3d(3, 0, 0), AcGePoint3d(1, 0, 0)}), byPoints),
              Acad::eOk);
    auto pieces = own(byPoints);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_PT_NEAR(endOf(*AcDbCurve::cast(pieces[0].get())), AcGePoint3d(1, 0, 0), 1e-12);
}

TEST(CurveProjection, TiltedCircleBecomesEllipse)
{
    // A circle of radius 2 whose plane is tilted 60° about the x axis.
    const double tilt = kPi / 3;
    const AcGeVector3d n(0, -std::sin(tilt), std::cos(tilt));
    AcDbCircle circle(AcGePoint3d(1, 2, 3), n, 2);
    AcDbCurve* proj = nullptr;
    ASSERT_EQ(
        circle.getOrthoProjectedCurve(AcGePlane(AcGePoint3d(0, 0, -1), AcGeVector3d::kZAxis), proj),
        Acad::eOk);
    std::unique_ptr<AcDbCurve> owned(proj);
    AcDbEllipse* e = AcDbEllipse::cast(proj);
    ASSERT_NE(e, nullptr);
    EXPECT_PT_NEAR(e->center(), AcGePoint3d(1, 2, -1), 1e-12);
    EXPECT_NEAR(e->majorRadius(), 2, 1e-12);
    EXPECT_NEAR(e->minorRadius(), 2 * std::cos(tilt), 1e-12);
    EXPECT_TRUE(e->majorAxis().isParallelTo(AcGeVector3d::kXAxis));
    EXPECT_TRUE(e->isClosed());
    // Every point of the circle, dropped onto the plane, is on the ellipse.
    for (double t = 0; t < 2 * kPi; t += 0.4)
    {
        AcGePoint3d p, q;
        circle.getPointAtParam(t, p);
        p.z = -1;
        double u = 0;
        EXPECT_EQ(e->getParamAtPoint(p, u), Acad::eOk) << t;
        e->getClosestPointTo(p, q);
        EXPECT_PT_NEAR(q, p, 1e-9);
    }
}

TEST(CurveProjection, CirclesAndArcsParallelToThePlaneMoveOntoItAndKeepTheirKind)
{
    const AcGePlane plane(AcGePoint3d(0, 0, -4), AcGeVector3d::kZAxis);
    std::vector<std::unique_ptr<AcDbCurve>> curves;
    curves.emplace_back(new AcDbCircle(AcGePoint3d(1, 2, 3), AcGeVector3d::kZAxis, 2));
    curves.emplace_back(new AcDbArc(AcGePoint3d(1, 2, 3), -AcGeVector3d::kZAxis, 2, 0.5, 2.0));
    for (auto& c : curves)
    {
        SCOPED_TRACE(c->isA()->name());
        AcDbCurve* proj = nullptr;
        ASSERT_EQ(c->getOrthoProjectedCurve(plane, proj), Acad::eOk);
        std::unique_ptr<AcDbCurve> owned(proj);
        EXPECT_EQ(proj->isA(), c->isA());
        for (double f = 0.0; f <= 1.0; f += 0.25)
        {
            double s = 0, e = 0, t = 0;
            c->getStartParam(s);
            c->getEndParam(e);
            t = s + f * (e - s);
            AcGePoint3d p, q;
            c->getPointAtParam(t, p);
            ASSERT_EQ(proj->getPointAtParam(t, q), Acad::eOk);
            EXPECT_PT_NEAR(q, AcGePoint3d(p.x, p.y, -4), 1e-12);
        }
    }
}

TEST(CurveProjection, ArcsSplinesAndLinesKeepTheirProjectedPoints)
{
    const AcGePlane plane(AcGePoint3d(0, 0, 5), AcGeVector3d(0.2, 0.1, 1));
    const double s2 = std::sqrt(0.5);
    std::vector<std::unique_ptr<AcDbCurve>> curves;
    curves.emplace_back(new AcDbArc(AcGePoint3d(1, 0, 0), AcGeVector3d(0, s2, s2), 3, 0.3, 2.5));
    curves.emplace_back(new AcDbEllipse(AcGePoint3d(0, 0, 1), AcGeVector3d(s2, 0, s2),
                                        AcGeVector3d(0, 4, 0), 0.3, 0.5, 4));
    curves.emplace_back(new AcDbSpline(3, false, false, false,
                                       points({AcGePoint3d(0, 0, 0), AcGePoint3d(1, 3, 2),
                                               AcGePoint3d(4, 3, -1), AcGePoint3d(5, 0, 4)}),
                                       params({0, 0, 0, 0, 2, 2, 2, 2}), AcGeDoubleArray()));
    curves.emplace_back(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 3)));
    for (auto& c : curves)
    {
        SCOPED_TRACE(c->isA()->name());
        AcDbCurve* proj = nullptr;
        ASSERT_EQ(c->getOrthoProjectedCurve(plane, proj), Acad::eOk);
        std::unique_ptr<AcDbCurve> owned(proj);
        EXPECT_PT_NEAR(startOf(*proj), plane.closestPointTo(startOf(*c)), 1e-9);
        EXPECT_PT_NEAR(endOf(*proj), plane.closestPointTo(endOf(*c)), 1e-9);
        double s = 0, e = 0;
        c->getStartParam(s);
        c->getEndParam(e);
        for (double f = 0.1; f < 1; f += 0.2)
        {
            AcGePoint3d p, q;
            c->getPointAtParam(s + f * (e - s), p);
            p = plane.closestPointTo(p);
            ASSERT_EQ(proj->getClosestPointTo(p, q), Acad::eOk);
            EXPECT_PT_NEAR(q, p, 1e-8);
        }
    }
}

TEST(CurveProjection, EdgeOnCurvesFail)
{
    const AcGePlane xy(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis);
    AcDbCurve* proj = reinterpret_cast<AcDbCurve*>(1);
    AcDbLine vertical(AcGePoint3d(1, 1, 0), AcGePoint3d(1, 1, 5));
    EXPECT_NE(vertical.getOrthoProjectedCurve(xy, proj), Acad::eOk);
    EXPECT_EQ(proj, nullptr);
    AcDbCircle upright(AcGePoint3d(), AcGeVector3d::kXAxis, 1);
    EXPECT_NE(upright.getOrthoProjectedCurve(xy, proj), Acad::eOk);
    EXPECT_EQ(proj, nullptr);
}

TEST(CurveTransforms, NonUniformScaleTurnsCirclesAndArcsIntoEllipses)
{
    AcGeMatrix3d stretch;
    stretch.entry[0][0] = 3;
    AcDbCircle circle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 1);
    EXPECT_EQ(circle.transformBy(stretch), Acad::eCannotScaleNonUniformly);
    EXPECT_NEAR(circle.radius(), 1, 0); // unchanged
    AcDbEntity* copy = nullptr;
    ASSERT_EQ(circle.getTransformedCopy(stretch, copy), Acad::eOk);
    std::unique_ptr<AcDbEntity> owned(copy);
    AcDbEllipse* e = AcDbEllipse::cast(copy);
    ASSERT_NE(e, nullptr);
    EXPECT_PT_NEAR(e->center(), AcGePoint3d(3, 1, 0), 1e-12);
    EXPECT_NEAR(e->majorRadius(), 3, 1e-12);
    EXPECT_NEAR(e->minorRadius(), 1, 1e-12);

    AcDbArc arc(AcGePoint3d(0, 0, 0), 1, 0, kPi / 2);
    ASSERT_EQ(arc.getTransformedCopy(stretch, copy), Acad::eOk);
    std::unique_ptr<AcDbEntity> owned2(copy);
    AcDbCurve* c = AcDbCurve::cast(copy);
    ASSERT_NE(AcDbEllipse::cast(copy), nullptr);
    EXPECT_PT_NEAR(startOf(*c), AcGePoint3d(3, 0, 0), 1e-12);
    EXPECT_PT_NEAR(endOf(*c), AcGePoint3d(0, 1, 0), 1e-12);
}

TEST(CurveTransforms, RotationAndMirrorKeepArcPoints)
{
    const AcGeMatrix3d rot =
        AcGeMatrix3d::rotation(0.7, AcGeVector3d(1, 2, 3), AcGePoint3d(1, 0, 0));
    const AcGeMatrix3d mirror =
        AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d(2, 0, 0), AcGeVector3d::kXAxis));
    const AcGeMatrix3d scale = AcGeMatrix3d::scaling(2.5, AcGePoint3d(1, 1, 1));
    const AcGeMatrix3d shear = []
    {
        AcGeMatrix3d m;
        m.entry[0][1] = 0.8;
        m.entry[2][0] = 0.3;
        return m;
    }();
    const std::vector<AcGeMatrix3d> similar = {rot, mirror, scale};
    for (size_t k = 0; k < similar.size(); ++k)
    {
        const AcGeMatrix3d& m = similar[k];
        AcDbArc arc(AcGePoint3d(1, 2, 0), 2, 0.2, 1.4);
        AcGePoint3d s = startOf(arc), e = endOf(arc), mid;
        arc.getPointAtParam(0.8, mid);
        ASSERT_EQ(arc.transformBy(m), Acad::eOk);
        // The same set of points: a mirror swaps the ends.
        const bool mirrored = k == 1;
        EXPECT_PT_NEAR(startOf(arc), m * (mirrored ? e : s), 1e-9);
        EXPECT_PT_NEAR(endOf(arc), m * (mirrored ? s : e), 1e-9);
        AcGePoint3d q;
        arc.getClosestPointTo(m * mid, q);
        EXPECT_PT_NEAR(q, m * mid, 1e-9);
    }
    // Ellipses and splines take any affine map.
    for (const AcGeMatrix3d& m : {rot, mirror, scale, shear})
    {
        AcDbEllipse ell(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 1, 0), 0.4, 0.3,
                        2.0);
        std::unique_ptr<AcDbSpline> spl(makeBezierSpline());
        for (AcDbCurve* c : std::vector<AcDbCurve*>{&ell, spl.get()})
        {
            AcGePoint3d s = startOf(*c), e = endOf(*c), mid;
            double t0, t1;
            c->getStartParam(t0);
            c->getEndParam(t1);
            c->getPointAtParam(0.4 * t0 + 0.6 * t1, mid);
            ASSERT_EQ(c->transformBy(m), Acad::eOk);
            EXPECT_PT_NEAR(startOf(*c), m * s, 1e-9);
            EXPECT_PT_NEAR(endOf(*c), m * e, 1e-9);
            AcGePoint3d q;
            c->getClosestPointTo(m * mid, q);
            EXPECT_PT_NEAR(q, m * mid, 1e-9);
        }
    }
}

TEST(CurveTransforms, ReversedNormalKeepsTheArcInPlace)
{
    // The normal alignment of the search: angles 2π − e + π and 2π − s + π with normal −Z.
    AcDbArc arc(AcGePoint3d(0, 0, 0), 1, 0, kPi / 2);
    arc.setStartAngle(kPi / 2);
    arc.setEndAngle(kPi);
    arc.setNormal(-AcGeVector3d::kZAxis);
    EXPECT_PT_NEAR(startOf(arc), AcGePoint3d(0, 1, 0), 1e-12);
    EXPECT_PT_NEAR(endOf(arc), AcGePoint3d(1, 0, 0), 1e-12);
    AcGePoint3d mid;
    arc.getPointAtParam(3 * kPi / 4, mid);
    EXPECT_PT_NEAR(mid, AcGePoint3d(std::sqrt(0.5), std::sqrt(0.5), 0), 1e-12);
}

TEST(CurvePlanes, PlanarityOfEachKind)
{
    AcGePlane plane;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 1));
    ASSERT_EQ(line.getPlane(plane, planarity), Acad::eOk);
    EXPECT_EQ(planarity, AcDb::kLinear);
    EXPECT_TRUE(plane.isOn(AcGePoint3d(1, 0, 1)));

    const AcGeVector3d n = AcGeVector3d(1, 1, 1).normal();
    AcDbCircle circle(AcGePoint3d(1, 2, 3), n, 1);
    ASSERT_EQ(circle.getPlane(plane, planarity), Acad::eOk);
    EXPECT_EQ(planarity, AcDb::kPlanar);
    EXPECT_TRUE(plane.normal().isParallelTo(n));

    // A spline on a tilted plane, and one that twists out of every plane.
    std::unique_ptr<AcDbSpline> tilted(makeBezierSpline());
    tilted->transformBy(AcGeMatrix3d::rotation(0.5, AcGeVector3d::kXAxis));
    ASSERT_EQ(tilted->getPlane(plane, planarity), Acad::eOk);
    EXPECT_EQ(planarity, AcDb::kPlanar);
    EXPECT_TRUE(plane.normal().isParallelTo(AcGeVector3d(0, -std::sin(0.5), std::cos(0.5))));
    EXPECT_TRUE(tilted->isPlanar());
    AcDbSpline twisted(3, false, false, false,
                       points({AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0),
                               AcGePoint3d(1, 1, 1)}),
                       params({0, 0, 0, 0, 1, 1, 1, 1}), AcGeDoubleArray());
    EXPECT_NE(twisted.getPlane(plane, planarity), Acad::eOk);
    EXPECT_EQ(planarity, AcDb::kNonPlanar);
    EXPECT_FALSE(twisted.isPlanar());
}

TEST(CurveExtents, ArcsAndSplinesReachTheirExtremes)
{
    AcDbExtents ext;
    AcDbArc arc(AcGePoint3d(0, 0, 0), 1, kPi / 4, 3 * kPi / 4);
    ASSERT_EQ(arc.getGeomExtents(ext), Acad::eOk);
    EXPECT_PT_NEAR(ext.minPoint(), AcGePoint3d(-std::sqrt(0.5), std::sqrt(0.5), 0), 1e-12);
    EXPECT_PT_NEAR(ext.maxPoint(), AcGePoint3d(std::sqrt(0.5), 1, 0), 1e-12);
    std::unique_ptr<AcDbSpline> spl(makeBezierSpline());
    ASSERT_EQ(spl->getGeomExtents(ext), Acad::eOk);
    EXPECT_NEAR(ext.maxPoint().y, 1.0, 1e-9); // the curve's top, not the control point's
    EXPECT_NEAR(ext.maxPoint().x, 2.0, 1e-9);
}

TEST(CurveSplines, NurbsDataRoundTripsAndFitPointsAreInterpolated)
{
    std::unique_ptr<AcDbSpline> spl(makeRationalQuarter());
    int degree = 0;
    bool rational = false, closed = true, periodic = true;
    AcGePoint3dArray cps;
    AcGeDoubleArray knots, weights;
    double ctol = -1, ktol = -1;
    ASSERT_EQ(
        spl->getNurbsData(degree, rational, closed, periodic, cps, knots, weights, ctol, ktol),
        Acad::eOk);
    EXPECT_EQ(degree, 2);
    EXPECT_TRUE(rational);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(periodic);
    EXPECT_EQ(cps.length(), 3);
    EXPECT_EQ(knots.length(), 6);
    ASSERT_EQ(weights.length(), 3);
    EXPECT_NEAR(weights[1], std::sqrt(0.5), 1e-15);

    const AcGePoint3dArray fit = points(
        {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0.5), AcGePoint3d(3, 0, 1), AcGePoint3d(4, 2, 0)});
    AcDbSpline byFit(fit);
    ASSERT_FALSE(byFit.isNull());
    EXPECT_TRUE(byFit.hasFitData());
    for (const AcGePoint3d& p : fit)
    {
        double t = 0;
        EXPECT_EQ(byFit.getParamAtPoint(p, t), Acad::eOk);
    }
}

TEST(CurveSplines, PeriodicShortFormClosesTheCurve)
{
    // Six control points of a hexagon, uniform periodic knots (one per point plus one).
    AcGePoint3dArray cps;
    for (int i = 0; i < 6; ++i)
        cps.append(AcGePoint3d(std::cos(i * kPi / 3), std::sin(i * kPi / 3), 0));
    AcDbSpline spl(3, false, true, true, cps, params({0, 1, 2, 3, 4, 5, 6}), AcGeDoubleArray());
    ASSERT_FALSE(spl.isNull());
    EXPECT_TRUE(spl.isClosed());
    EXPECT_PT_NEAR(startOf(spl), endOf(spl), 1e-12);
    // Symmetric: every point at the same distance from the centre at knots.
    AcGePoint3d a, b;
    double s = 0;
    spl.getStartParam(s);
    spl.getPointAtParam(s, a);
    spl.getPointAtParam(s + 1, b);
    EXPECT_NEAR(a.asVector().length(), b.asVector().length(), 1e-12);
}

TEST(CurveBadGeometry, NeverCrashesAndReportsFailure)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    double d = 0;
    AcGePoint3d p;
    AcDbVoidPtrArray out;
    AcDbCurve* proj = nullptr;
    const AcGePlane xy;

    std::vector<std::unique_ptr<AcDbCurve>> bad;
    bad.emplace_back(new AcDbLine(AcGePoint3d(nan, 0, 0), AcGePoint3d(1, 1, 0)));
    bad.emplace_back(new AcDbLine(AcGePoint3d(inf, 0, 0), AcGePoint3d(1, 1, 0)));
    bad.emplace_back(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 0));
    bad.emplace_back(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, nan));
    bad.emplace_back(new AcDbArc(AcGePoint3d(0, nan, 0), 1, 0, 1));
    bad.emplace_back(new AcDbArc(AcGePoint3d(0, 0, 0), 0, 0, 1));
    bad.emplace_back(
        new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(0, 0, 0), 0.5));
    bad.emplace_back(
        new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(1, 0, 0), nan));
    // Knots that decrease, a knot vector of the wrong size, all knots equal.
    bad.emplace_back(
        new AcDbSpline(2, false, false, false,
                       points({AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(2, 0, 0)}),
                       params({0, 0, 1, 0.5, 1, 1}), AcGeDoubleArray()));
    bad.emplace_back(
        new AcDbSpline(2, false, false, false,
                       points({AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(2, 0, 0)}),
                       params({0, 0, 1, 1}), AcGeDoubleArray()));
    bad.emplace_back(
        new AcDbSpline(2, false, false, false,
                       points({AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(2, 0, 0)}),
                       params({1, 1, 1, 1, 1, 1}), AcGeDoubleArray()));
    bad.emplace_back(
        new AcDbSpline(2, true, false, false,
                       points({AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(2, 0, 0)}),
                       params({0, 0, 0, 1, 1, 1}), params({1, -1, 1})));
    bad.emplace_back(
        new AcDbSpline(2, false, false, false,
                       points({AcGePoint3d(0, 0, 0), AcGePoint3d(nan, 1, 0), AcGePoint3d(2, 0, 0)}),
                       params({0, 0, 0, 1, 1, 1}), AcGeDoubleArray()));
    for (size_t i = 0; i < bad.size(); ++i)
    {
        SCOPED_TRACE(i);
        AcDbCurve* c = bad[i].get();
        EXPECT_NE(c->getDistAtParam(0.5, d), Acad::eOk);
        EXPECT_NE(c->getParamAtDist(0.5, d), Acad::eOk);
        EXPECT_NE(c->getParamAtPoint(AcGePoint3d(1, 1, 0), d), Acad::eOk);
        EXPECT_NE(c->getSplitCurves(params({0.5}), out), Acad::eOk);
        EXPECT_NE(c->getOrthoProjectedCurve(xy, proj), Acad::eOk);
        EXPECT_EQ(proj, nullptr);
        AcDbExtents ext;
        EXPECT_NE(c->getGeomExtents(ext), Acad::eOk);
        if (AcDbSpline* s = AcDbSpline::cast(c))
        {
            EXPECT_TRUE(s->isNull());
            EXPECT_NE(s->getStartPoint(p), Acad::eOk);
        }
    }
    EXPECT_EQ(out.length(), 0);

    // A line with a non-finite end still reports the value, with a failure.
    AcDbLine nanLine(AcGePoint3d(nan, 2, 0), AcGePoint3d(1, 1, 0));
    EXPECT_NE(nanLine.getStartPoint(p), Acad::eOk);
    EXPECT_TRUE(std::isnan(p.x));
    // A zero-length line is a valid curve of length 0 that cannot be split.
    AcDbLine dot(AcGePoint3d(1, 1, 0), AcGePoint3d(1, 1, 0));
    EXPECT_NEAR(curveLength(dot), 0.0, 0);
    EXPECT_NE(dot.getSplitCurves(params({0.0}), out), Acad::eOk);
    // Setters refuse what would make the curve invalid.
    AcDbCircle circle(AcGePoint3d(), AcGeVector3d::kZAxis, 1);
    EXPECT_EQ(circle.setRadius(-1), Acad::eInvalidInput);
    EXPECT_EQ(circle.setRadius(nan), Acad::eInvalidInput);
    EXPECT_EQ(circle.setNormal(AcGeVector3d()), Acad::eInvalidInput);
    EXPECT_EQ(circle.radius(), 1.0);
    // Transforms with non-finite entries are refused.
    AcGeMatrix3d m;
    m.entry[0][3] = nan;
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    EXPECT_NE(line.transformBy(m), Acad::eOk);
    EXPECT_PT_NEAR(line.startPoint(), AcGePoint3d(0, 0, 0), 0);
}

TEST(CurveProjection, AlongADirection)
{
    const AcGePlane xy(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis);
    const AcGeVector3d dir(1, 0, 1);
    // x − d ((x − o)·n) / (d·n): the point dropped along dir onto z = 0.
    auto drop = [&](const AcGePoint3d& p) { return AcGePoint3d(p.x - p.z, p.y, 0); };
    AcDbCircle flat(AcGePoint3d(0, 0, 5), AcGeVector3d::kZAxis, 2);
    AcDbCurve* proj = nullptr;
    ASSERT_EQ(flat.getProjectedCurve(xy, dir, proj), Acad::eOk);
    std::unique_ptr<AcDbCurve> c1(proj);
    ASSERT_NE(AcDbCircle::cast(proj), nullptr);
    EXPECT_PT_NEAR(AcDbCircle::cast(proj)->center(), AcGePoint3d(-5, 0, 0), 1e-12);

    std::vector<std::unique_ptr<AcDbCurve>> curves;
    curves.emplace_back(new AcDbCircle(AcGePoint3d(1, 1, 1), AcGeVector3d(0, 1, 1), 1));
    curves.emplace_back(new AcDbArc(AcGePoint3d(1, 1, 1), AcGeVector3d(1, 2, 2), 1, 0.5, 2));
    curves.emplace_back(makeBezierSpline());
    curves.back()->transformBy(AcGeMatrix3d::rotation(0.3, AcGeVector3d::kYAxis));
    AcDbPolyline* pl = new AcDbPolyline();
    pl->addVertexAt(0, AcGePoint2d(0, 0), 0.5);
    pl->addVertexAt(1, AcGePoint2d(2, 0));
    pl->addVertexAt(2, AcGePoint2d(2, 2));
    pl->setElevation(3);
    curves.emplace_back(pl);
    for (auto& c : curves)
    {
        SCOPED_TRACE(c->isA()->name());
        ASSERT_EQ(c->getProjectedCurve(xy, dir, proj), Acad::eOk);
        std::unique_ptr<AcDbCurve> owned(proj);
        double s = 0, e = 0;
        c->getStartParam(s);
        c->getEndParam(e);
        for (double f = 0; f <= 1.0; f += 0.125)
        {
            AcGePoint3d p, q;
            c->getPointAtParam(s + f * (e - s), p);
            ASSERT_EQ(proj->getClosestPointTo(drop(p), q), Acad::eOk);
            EXPECT_PT_NEAR(q, drop(p), 1e-9);
        }
    }
    // A direction within the plane projects nowhere.
    EXPECT_EQ(flat.getProjectedCurve(xy, AcGeVector3d::kXAxis, proj), Acad::eInvalidInput);
    EXPECT_EQ(proj, nullptr);
}
