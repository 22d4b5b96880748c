// What must show: elements built from every drawing class, with and without
// non-finite values; which constructions consume ids; which elements stay
// linked; the boxes of arcs, splines and ellipses.
#include "geometry/element.h"
#include "geometry/element_split.h"
#include "geometry/element_passes.h"
#include "geometry/intersection_stage.h"
#include "geometry_support.h"
#include "services/app_context.h"
#include "support/drawing_builder.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <functional>
#include <list>
#include <memory>

namespace
{

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class ElementConstruction : public testing::Test
{
protected:
    void SetUp() override { UseMainTolerance(0.01); }

    std::unique_ptr<CQndElement> Build(AcRxObject* object)
    {
        return std::unique_ptr<CQndElement>(new CQndElement(m_Curves.Add(object)));
    }

    PreparedCurves m_Curves;
};

void ExpectBox(const CQndElement& e, double x1, double y1, double x2, double y2, double tol = 1e-9)
{
    EXPECT_NEAR(x1, e.m_BoxMin.x, tol);
    EXPECT_NEAR(y1, e.m_BoxMin.y, tol);
    EXPECT_NEAR(x2, e.m_BoxMax.x, tol);
    EXPECT_NEAR(y2, e.m_BoxMax.y, tol);
}

void ExpectInvertedBox(const CQndElement& e)
{
    EXPECT_EQ(DBL_MAX, e.m_BoxMin.x);
    EXPECT_EQ(DBL_MAX, e.m_BoxMin.y);
    EXPECT_EQ(-DBL_MAX, e.m_BoxMax.x);
    EXPECT_EQ(-DBL_MAX, e.m_BoxMax.y);
}

AcDbSpline* MakeSpline(int degree, const std::vector<AcGePoint3d>& points,
                       const std::vector<double>& knotValues)
{
    AcGePoint3dArray controlPoints;
    for (const AcGePoint3d& p : points)
        controlPoints.append(p);
    AcGeDoubleArray knots;
    for (double k : knotValues)
        knots.append(k);
    AcGeDoubleArray weights;
    return new AcDbSpline(degree, Adesk::kFalse, Adesk::kFalse, Adesk::kFalse, controlPoints, knots,
                          weights);
}

TEST_F(ElementConstruction, LineBecomesAnUnlinkedSegment)
{
    auto e = Build(MakeLine(0, 0, 3, 4));
    EXPECT_EQ(kLine, e->m_Type);
    EXPECT_FALSE(e->m_Invalid);
    EXPECT_TRUE(e->m_Source.empty());
    ASSERT_NE(nullptr, e->m_Curve);
    EXPECT_NEAR(5.0, e->m_Length, 1e-12);
    ExpectBox(*e, 0, 0, 3, 4);
    const AcGeInterval range = e->GetInterval();
    EXPECT_NEAR(CFuzzData::m_ElementalFuzz / 5 * (range.upperBound() - range.lowerBound()) * 0.45,
                e->m_ParamTol, 1e-18);
}

TEST_F(ElementConstruction, ArcBoxTakesTheAxisPointsOnTheArc)
{
    auto quarter = Build(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 0.0, kPi / 2));
    EXPECT_EQ(kArc, quarter->m_Type);
    EXPECT_FALSE(quarter->m_Source.empty());
    ExpectBox(*quarter, 0, 0, 1, 1);
    // The element's interval is the drawing arc's parameter range.
    EXPECT_NEAR(0.0, quarter->GetInterval().lowerBound(), 1e-12);
    EXPECT_NEAR(kPi / 2, quarter->GetInterval().upperBound(), 1e-12);
    EXPECT_NEAR(kPi / 2, quarter->m_Length, 1e-9);

    auto top = Build(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, kPi / 4, 3 * kPi / 4));
    const double h = std::sqrt(2.0) / 2;
    ExpectBox(*top, -h, h, h, 1);
}

TEST_F(ElementConstruction, CircleEllipseAndPoint)
{
    auto circle = Build(new AcDbCircle(AcGePoint3d(2, 3, 0), AcGeVector3d::kZAxis, 1.5));
    EXPECT_EQ(kCircle, circle->m_Type);
    EXPECT_FALSE(circle->m_Source.empty());
    ExpectBox(*circle, 0.5, 1.5, 3.5, 4.5);
    EXPECT_NEAR(3 * kPi, circle->m_Length, 1e-9);

    // Half an ellipse above its major axis, 4 by 2.
    auto ellipse = Build(new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis,
                                         AcGeVector3d(4, 0, 0), 0.5, 0.0, kPi));
    EXPECT_EQ(kEllipse, ellipse->m_Type);
    EXPECT_FALSE(ellipse->m_Source.empty());
    ASSERT_FALSE(ellipse->m_Samples.empty());
    EXPECT_EQ(ellipse->m_Samples.size(), ellipse->m_SampleTree.size());
    // The box is the box of the samples: the ends lie on the major axis and the
    // top sample at most one sample spacing below the apex.
    EXPECT_NEAR(-4.0, ellipse->m_BoxMin.x, 1e-9);
    EXPECT_NEAR(0.0, ellipse->m_BoxMin.y, 1e-9);
    EXPECT_NEAR(4.0, ellipse->m_BoxMax.x, 1e-9);
    EXPECT_LE(ellipse->m_BoxMax.y, 2.0 + 1e-12);
    EXPECT_GT(ellipse->m_BoxMax.y, 2.0 - 3 * CFuzzData::m_MainFuzz);

    auto point = Build(new AcDbPoint(AcGePoint3d(2, 3, 0)));
    EXPECT_EQ(kPoint, point->m_Type);
    EXPECT_FALSE(point->m_Source.empty());
    ASSERT_NE(nullptr, point->m_Point);
    EXPECT_EQ(AcGePoint2d(2, 3), *point->m_Point);
    EXPECT_EQ(nullptr, point->m_Curve);
    EXPECT_EQ(0.0, point->m_Length);
    ExpectBox(*point, 0, 0, 0, 0, 0.0);
    EXPECT_NE(0, point->m_Id);
}

TEST_F(ElementConstruction, SplinesBecomeLinesOrNurbs)
{
    // An S-shaped open spline shorter than the division length is a line
    // from its start to its end point, whatever its shape.
    auto shortS =
        Build(MakeSpline(3, {{0, 0, 0}, {0.005, 0.01, 0}, {0.01, -0.01, 0}, {0.015, 0, 0}},
                         {0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(kLine, shortS->m_Type);
    EXPECT_TRUE(shortS->m_Source.empty());
    EXPECT_NEAR(0.015, shortS->m_Length, 1e-12);

    // A long bent spline stays a linked NURBS with samples; its box is the box
    // of the samples, under the true apex y = 2.5.
    auto bent = Build(MakeSpline(2, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, {0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(kNurbs, bent->m_Type);
    EXPECT_FALSE(bent->m_Source.empty());
    ASSERT_GT(bent->m_Samples.size(), 100u);
    EXPECT_NEAR(0.0, bent->m_BoxMin.x, 1e-9);
    EXPECT_NEAR(10.0, bent->m_BoxMax.x, 1e-9);
    EXPECT_LE(bent->m_BoxMax.y, 2.5 + 1e-12);
    EXPECT_GT(bent->m_BoxMax.y, 2.5 - 0.01);

    // A closed spline is never a line; its samples stop short of the end.
    auto closed = Build(MakeSpline(1, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
                                   {0, 0, 1, 2, 3, 4, 4}));
    EXPECT_EQ(kNurbs, closed->m_Type);
    ASSERT_FALSE(closed->m_Samples.empty());
    EXPECT_EQ(0.0, closed->m_Samples.front().first);
    EXPECT_LT(closed->m_Samples.back().first, closed->GetInterval().upperBound());
    ExpectBox(*closed, 0, 0, 10, 10, 1e-9);
}

TEST_F(ElementConstruction, RationalSplineKeepsItsWeights)
{
    // A quarter of the unit circle as a rational quadratic.
    AcGePoint3dArray controlPoints;
    controlPoints.append(AcGePoint3d(1, 0, 0));
    controlPoints.append(AcGePoint3d(1, 1, 0));
    controlPoints.append(AcGePoint3d(0, 1, 0));
    AcGeDoubleArray knots;
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
        knots.append(k);
    AcGeDoubleArray weights;
    for (double w : {1.0, std::sqrt(0.5), 1.0})
        weights.append(w);
    auto e = Build(new AcDbSpline(2, Adesk::kTrue, Adesk::kFalse, Adesk::kFalse, controlPoints,
                                  knots, weights));
    ASSERT_EQ(kNurbs, e->m_Type);
    EXPECT_NEAR(kPi / 2, e->m_Length, 1e-6);
    std::deque<AcGePoint2d> samples;
    e->GetSamplePoints(samples);
    ASSERT_GT(samples.size(), 10u);
    for (const AcGePoint2d& p : samples)
        EXPECT_NEAR(1.0, p.distanceTo(AcGePoint2d(0, 0)), 1e-9);
}

// Nothing to build a curve from: the element is invalid and the first pass
// drops it, instead of a point element at the origin that would cut every
// curve passing near it.
TEST_F(ElementConstruction, ElementsWithoutCurveAreInvalidAndCutNothing)
{
    struct Case
    {
        const char* name;
        std::function<AcRxObject*()> make;
        int warnings;
    };
    const Case cases[] = {
        {"spline that cannot be converted", [] { return new AcDbSpline(); }, 1},
        {"class the element does not know",
         []
         {
             AcDbPolyline* polyline = new AcDbPolyline();
             polyline->addVertexAt(0, AcGePoint2d(0, 0));
             polyline->addVertexAt(1, AcGePoint2d(5, 0));
             return polyline;
         },
         0},
    };
    std::unique_ptr<CAppContext> context(new CAppContext);
    UseMainTolerance(0.01);
    for (const Case& c : cases)
    {
        ElementList list;
        HostOutput out = CaptureHostOutput(
            [&]
            {
                list.push_back(new CQndElement(m_Curves.Add(c.make())));
                list.push_back(new CQndElement(m_Curves.Add(MakeLine(-1, 1e-9, 1, 1e-9))));
            });
        EXPECT_EQ(c.warnings, CountOf(out.boxes, "Error 33-456")) << c.name;
        EXPECT_EQ(c.warnings, CountOf(out.boxes, "Error 33-488")) << c.name;
        const CQndElement& e = *list.front();
        EXPECT_TRUE(e.m_Invalid) << c.name;
        EXPECT_EQ(0, e.m_Id) << c.name;
        EXPECT_EQ(nullptr, e.m_Curve) << c.name;
        EXPECT_EQ(nullptr, e.m_Point) << c.name;
        // The line passes 1e-9 from the origin: it stays whole.
        SplitElementsAtIntersections(list);
        ASSERT_EQ(1u, list.size()) << c.name;
        EXPECT_EQ(kLine, list.front()->m_Type) << c.name;
        EXPECT_NEAR(2.0, list.front()->m_Length, 1e-12) << c.name;
        DeleteElements(list);
    }
}

TEST_F(ElementConstruction, NonFiniteValuesMakeInvalidElementsWithoutId)
{
    struct Case
    {
        const char* name;
        std::function<AcRxObject*()> make;
    };
    const Case cases[] = {
        {"line start x NaN", [] { return MakeLine(kNaN, 0, 1, 1); }},
        {"line end y infinite", [] { return MakeLine(0, 0, 1, kInf); }},
        {"arc radius infinite", [] { return new AcDbArc(AcGePoint3d(0, 0, 0), kInf, 0.0, 1.0); }},
        {"arc centre y NaN", [] { return new AcDbArc(AcGePoint3d(0, kNaN, 0), 1.0, 0.0, 1.0); }},
        {"circle centre x NaN",
         [] { return new AcDbCircle(AcGePoint3d(kNaN, 0, 0), AcGeVector3d::kZAxis, 1.0); }},
        {"ellipse centre NaN",
         []
         {
             return new AcDbEllipse(AcGePoint3d(kNaN, 0, 0), AcGeVector3d::kZAxis,
                                    AcGeVector3d(2, 0, 0), 0.5, 0.0, 2 * kPi);
         }},
        {"point y infinite", [] { return new AcDbPoint(AcGePoint3d(0, -kInf, 0)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int before = g_ElementCounter;
        auto e = Build(c.make());
        EXPECT_TRUE(e->m_Invalid);
        EXPECT_EQ(0, e->m_Id);
        EXPECT_EQ(before, g_ElementCounter);
        EXPECT_EQ(nullptr, e->m_Curve);
        EXPECT_EQ(nullptr, e->m_Point);
        EXPECT_FALSE(e->m_Source.empty());
        EXPECT_EQ(0.0, e->m_Length);
        ExpectBox(*e, 0, 0, 0, 0, 0.0);
    }
    // z is never tested.
    PreparedCurves curves;
    CQndElement high(curves.Add(new AcDbLine(AcGePoint3d(0, 0, kNaN), AcGePoint3d(1, 0, kNaN))));
    EXPECT_FALSE(high.m_Invalid);
}

TEST_F(ElementConstruction, IdsAreConsecutiveAndOnlySomeConstructionsConsumeOne)
{
    const int start = g_ElementCounter;
    auto a = Build(MakeLine(0, 0, 1, 0));
    auto b = Build(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    EXPECT_EQ(start + 1, a->m_Id);
    EXPECT_EQ(start + 2, b->m_Id);

    auto invalid = Build(MakeLine(kNaN, 0, 1, 0));
    CQndElement four(std::vector<AcGePoint2d>{{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    CQndElement one(std::vector<AcGePoint2d>{{0, 0}});
    CQndElement empty(std::vector<AcGePoint3d>{});
    EXPECT_EQ(start + 2, g_ElementCounter);
    EXPECT_EQ(0, four.m_Id);
    EXPECT_EQ(nullptr, four.m_Curve);
    ExpectInvertedBox(four);
    EXPECT_EQ(0.0, four.m_Length);
    EXPECT_EQ(0, empty.m_Id);
    ExpectBox(empty, 0, 0, 0, 0, 0.0);

    // An invalid curve-constructor element and a copy take one each.
    CQndElement badArc(new AcGeCircArc2d(AcGePoint2d(kNaN, 0), 1.0, 0.0, 1.0), kArc);
    EXPECT_EQ(start + 3, badArc.m_Id);
    EXPECT_TRUE(badArc.m_Invalid);
    EXPECT_NE(nullptr, badArc.m_Curve);
    EXPECT_EQ(0.0, badArc.m_Length);
    ExpectBox(badArc, 0, 0, 0, 0, 0.0);
    CQndElement copy(*a);
    EXPECT_EQ(start + 4, copy.m_Id);
    CQndElement point(AcGePoint2d(kNaN, 1));
    EXPECT_EQ(start + 5, point.m_Id);
    EXPECT_TRUE(point.m_Invalid);
}

TEST_F(ElementConstruction, CopyOfALinkedArcIsUnlinkedWithANewId)
{
    auto arc = Build(new AcDbArc(AcGePoint3d(1, 1, 0), 2.0, 0.0, kPi));
    arc->m_SplitParams.insert(1.0);
    CQndElement copy(*arc);
    EXPECT_TRUE(copy.m_Source.empty());
    EXPECT_FALSE(arc->m_Source.empty());
    EXPECT_GT(copy.m_Id, arc->m_Id);
    EXPECT_TRUE(copy.m_SplitParams.empty());
    EXPECT_EQ(kArc, copy.m_Type);
    ASSERT_NE(arc->m_Curve, copy.m_Curve);
    EXPECT_EQ(arc->m_Length, copy.m_Length);
    EXPECT_EQ(arc->m_ParamTol, copy.m_ParamTol);
    EXPECT_EQ(arc->m_BoxMin, copy.m_BoxMin);
    EXPECT_EQ(arc->m_BoxMax, copy.m_BoxMax);
}

TEST_F(ElementConstruction, CopyOfASampledElementOutlivesTheOriginal)
{
    auto bent = Build(MakeSpline(2, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, {0, 0, 0, 1, 1, 1}));
    std::unique_ptr<CQndElement> copy(new CQndElement(*bent));
    const std::deque<AcGePoint2d>::size_type count = bent->m_Samples.size();
    bent.reset();
    std::deque<AcGePoint2d> points;
    copy->GetSamplePoints(points);
    ASSERT_EQ(count, points.size());
    EXPECT_NEAR(0.0, points.front().x, 1e-9);
    EXPECT_NEAR(10.0, points.back().x, 1e-9);
    const ClosestPointResult hit = copy->GetClosestPoint(AcGePoint2d(5, 2.6));
    EXPECT_NEAR(5.0, hit.first.x, 1e-4);
    EXPECT_NEAR(2.5, hit.first.y, 1e-4);
}

TEST_F(ElementConstruction, PointsConstructors)
{
    CQndElement segment(std::vector<AcGePoint3d>{{0, 0, 7}, {4, 3, -2}});
    EXPECT_EQ(kLine, segment.m_Type);
    EXPECT_NEAR(5.0, segment.m_Length, 1e-12);
    ExpectBox(segment, 0, 0, 4, 3);

    CQndElement arc(std::vector<AcGePoint2d>{{1, 0}, {0, 1}, {-1, 0}});
    EXPECT_EQ(kArc, arc.m_Type);
    EXPECT_NE(0, arc.m_Id);
    EXPECT_NEAR(kPi, arc.m_Length, 1e-9);
    ExpectBox(arc, -1, 0, 1, 1);

    // Bad points still make a curve, an id, a box and a length; the element
    // is marked invalid.
    CQndElement bad(std::vector<AcGePoint2d>{{0, 0}, {kInf, 1}});
    EXPECT_TRUE(bad.m_Invalid);
    EXPECT_NE(nullptr, bad.m_Curve);
    EXPECT_NE(0, bad.m_Id);
}

TEST_F(ElementConstruction, ReleaseSourceUnlinksOnly)
{
    auto circle = Build(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    const AcGePoint2d boxMin = circle->m_BoxMin;
    circle->ReleaseSource();
    EXPECT_TRUE(circle->m_Source.empty());
    EXPECT_EQ(kCircle, circle->m_Type);
    EXPECT_EQ(boxMin, circle->m_BoxMin);
    EXPECT_TRUE(circle->IsClosed());
}

TEST_F(ElementConstruction, NullCurveListEntryGivesAnInvalidElement)
{
    PreparedCurves curves;
    curves.List().push_back(nullptr);
    const int before = g_ElementCounter;
    CQndElement e(curves.List().begin());
    EXPECT_TRUE(e.m_Invalid);
    EXPECT_EQ(before, g_ElementCounter);
    EXPECT_EQ(nullptr, e.m_Curve);
}

TEST(ElementsFromADrawing, PreparedCopiesOfModelSpaceCurves)
{
    // A 10 x 10 square with a rounded corner and a hole, drawn in the
    // database; the engine hands the geometry core private copies.
    tolvane_test::DrawingBuilder drawing;
    drawing.line(0, 0, 10, 0);
    drawing.line(10, 0, 10, 8);
    drawing.arc(AcGePoint3d(8, 8, 0), 2.0, 0.0, kPi / 2);
    drawing.line(8, 10, 0, 10);
    drawing.line(0, 10, 0, 0);
    drawing.circle(AcGePoint3d(5, 5, 0), 1.0);
    PreparedCurves curves;
    for (const AcDbObjectId& id : drawing.entities())
    {
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(entity, id, AcDb::kForRead));
        curves.Add(entity->clone());
        entity->close();
    }
    ASSERT_EQ(6u, curves.List().size());
    CSettingsData settings;
    settings.m_ToleranceMode = kToleranceAuto;
    CFuzzData fuzz(curves.List());
    ASSERT_EQ(kResultOk, fuzz.Calculate(curves.List(), settings));
    EXPECT_DOUBLE_EQ(10.0 / 1800, CFuzzData::m_MainFuzz);

    ElementList elements;
    for (CurveList::iterator it = curves.List().begin(); it != curves.List().end(); ++it)
        elements.push_back(new CQndElement(it));
    const ElementType types[] = {kLine, kLine, kArc, kLine, kLine, kCircle};
    int k = 0;
    AcGePoint2d low(DBL_MAX, DBL_MAX);
    AcGePoint2d high(-DBL_MAX, -DBL_MAX);
    double length = 0.0;
    for (CQndElement* e : elements)
    {
        EXPECT_EQ(types[k++], e->m_Type);
        EXPECT_FALSE(e->m_Invalid);
        low.set(std::min(low.x, e->m_BoxMin.x), std::min(low.y, e->m_BoxMin.y));
        high.set(std::max(high.x, e->m_BoxMax.x), std::max(high.y, e->m_BoxMax.y));
        length += e->m_Length;
    }
    EXPECT_NEAR(0.0, low.distanceTo(AcGePoint2d(0, 0)), 1e-12);
    EXPECT_NEAR(0.0, high.distanceTo(AcGePoint2d(10, 10)), 1e-12);
    EXPECT_NEAR(10 + 8 + kPi + 8 + 10 + 2 * kPi, length, 1e-9);
    // The arc and the circle stay linked to their prepared copies.
    EXPECT_FALSE((*std::next(elements.begin(), 2))->m_Source.empty());
    EXPECT_TRUE(elements.front()->m_Source.empty());
    for (CQndElement* e : elements)
        delete e;
}

// Equal bit for bit, NaN equal to NaN.
bool SameValue(double a, double b)
{
    return a == b ? std::signbit(a) == std::signbit(b) : std::isnan(a) && std::isnan(b);
}

bool SamePoint(const AcGePoint2d& a, const AcGePoint2d& b)
{
    return SameValue(a.x, b.x) && SameValue(a.y, b.y);
}

// The 2-D points constructor builds a segment on its own; the 3-D one goes
// through SetFromPoints, ComputeBox and ComputeLengthAndParamTol. Both must
// give the same element.
TEST_F(ElementConstruction, BothPointsConstructorsGiveTheSameSegment)
{
    const struct
    {
        AcGePoint2d a, b;
    } cases[] = {
        {{1, 2}, {7, -3}},   {{-4.25, 0.1}, {-4.25, 9}}, {{3, 3}, {3, 3}},
        {{0, 0}, {kInf, 1}}, {{kNaN, 0}, {1, 1}},        {{1e300, -1e300}, {-1e300, 1e300}},
    };
    for (const auto& c : cases)
    {
        const CQndElement flat(std::vector<AcGePoint2d>{c.a, c.b});
        const CQndElement lifted(
            std::vector<AcGePoint3d>{AcGePoint3d(c.a.x, c.a.y, 5), AcGePoint3d(c.b.x, c.b.y, -5)});
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y);
        EXPECT_EQ(kLine, flat.m_Type);
        EXPECT_EQ(lifted.m_Type, flat.m_Type);
        EXPECT_EQ(flat.m_Id + 1, lifted.m_Id);
        EXPECT_EQ(lifted.m_Invalid, flat.m_Invalid);
        EXPECT_EQ(!std::isfinite(c.a.x + c.a.y + c.b.x + c.b.y), flat.m_Invalid);
        EXPECT_TRUE(SamePoint(lifted.m_BoxMin, flat.m_BoxMin));
        EXPECT_TRUE(SamePoint(lifted.m_BoxMax, flat.m_BoxMax));
        EXPECT_TRUE(SameValue(lifted.m_Length, flat.m_Length));
        EXPECT_TRUE(SameValue(lifted.m_ParamTol, flat.m_ParamTol));
        ASSERT_NE(nullptr, flat.m_Curve);
        EXPECT_TRUE(SamePoint(lifted.GetStartPoint(), flat.GetStartPoint()));
        EXPECT_TRUE(SamePoint(lifted.GetEndPoint(), flat.GetEndPoint()));
        EXPECT_TRUE(flat.m_Samples.empty());
    }
}

// Pieces of a split line are segments from two points: they must run between
// the points of the parameters that SortAndThinParams keeps once the bounds
// are added, whichever way the parameters come in.
TEST_F(ElementConstruction, LinePiecesRunBetweenTheSortedAndThinnedParameters)
{
    const CQndElement line(std::vector<AcGePoint2d>{{1, 2}, {7, -3}});
    const double tol = line.m_ParamTol;
    ASSERT_GT(tol, 0.0);
    std::vector<double> many;
    for (int k = 40; k >= 1; --k)
        many.push_back(k / 41.0);
    const struct
    {
        const char* name;
        std::vector<double> params;
        bool asSet; // also through m_SplitParams
    } cases[] = {
        {"one", {0.5}, true},
        {"unsorted", {0.75, 0.25, 0.5}, true},
        {"near twin dropped", {0.3, 0.3 + tol / 2, 0.6}, true},
        {"twins", {0.5, 0.5}, true},
        {"near both ends: one whole piece", {tol / 3, 1 - tol / 3}, true},
        {"near the end: the one before gives way", {0.4, 1 - tol / 2}, true},
        {"only near the end", {1 - tol / 2}, true},
        {"at the bounds", {0.0, 1.0}, true},
        {"outside the interval", {1.5, -0.5, 0.5}, true},
        {"more than fit on the stack", many, true},
        {"not a number", {0.5, kNaN, 0.25}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::list<double> expected(c.params.begin(), c.params.end());
        expected.push_front(line.GetInterval().lowerBound());
        expected.push_back(line.GetInterval().upperBound());
        SortAndThinParams(expected, tol);
        std::vector<AcGePoint2d> points;
        for (double t : expected)
            points.push_back(line.GetPointAtParam(t));

        std::vector<ElementList> outputs(2);
        CQndElement byList(line);
        std::list<double> params(c.params.begin(), c.params.end());
        const int before = g_ElementCounter;
        ASSERT_EQ(kResultOk, byList.SplitAtParams(params, outputs[0]));
        EXPECT_TRUE(params.empty());
        if (!outputs[0].empty())
            EXPECT_EQ(before + 1, outputs[0].front()->m_Id);
        if (c.asSet)
        {
            CQndElement bySet(line);
            bySet.m_SplitParams.insert(c.params.begin(), c.params.end());
            ASSERT_EQ(kResultOk, bySet.SplitAtSplitParams(outputs[1]));
            EXPECT_TRUE(bySet.m_SplitParams.empty());
        }
        for (size_t o = 0; o < (c.asSet ? 2u : 1u); ++o)
        {
            ElementList& pieces = outputs[o];
            ASSERT_EQ(points.size() - 1, pieces.size());
            size_t i = 0;
            int previousId = 0;
            for (const CQndElement* piece : pieces)
            {
                EXPECT_EQ(kLine, piece->m_Type);
                EXPECT_GT(piece->m_Id, previousId);
                previousId = piece->m_Id;
                const AcGeLineSeg2d segment(points[i], points[i + 1]);
                EXPECT_TRUE(SamePoint(segment.startPoint(), piece->GetStartPoint()))
                    << o << " piece " << i;
                EXPECT_TRUE(SamePoint(segment.endPoint(), piece->GetEndPoint()))
                    << o << " piece " << i;
                ++i;
            }
            for (CQndElement* piece : pieces)
                delete piece;
        }
    }
}

} // namespace
