// Element building in both spline modes, and the chord chain of splines.
#include "engine_support.h"

#include "engine/element_building.h"
#include "geometry/fuzz_data.h"
#include "support/worker_count.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
class ElementBuildingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The tolerances of a search with main tolerance 0.001.
        CSettingsData settings;
        settings.m_ToleranceMode = kToleranceCustom;
        settings.m_CustomTolerance = 0.001;
        CurveList none;
        CFuzzData fuzz(none);
        fuzz.Calculate(none, settings);
    }
    void TearDown() override
    {
        for (CQndElement* element : m_Elements)
            delete element;
        for (AcRxObject* curve : m_Curves)
            delete curve;
        EngineTest::TearDown();
    }

    std::vector<CQndElement*> Build(SplineMode mode)
    {
        g_Settings->m_SplineMode = mode;
        ElementList list;
        EXPECT_EQ(100, BuildElements(m_Curves, list));
        std::vector<CQndElement*> built(list.begin(), list.end());
        m_Elements.insert(m_Elements.end(), built.begin(), built.end());
        return built;
    }

    CurveList m_Curves;
    std::vector<CQndElement*> m_Elements;
};

AcGePoint2d StartOf(const CQndElement* element)
{
    if (element->m_Type == kLine)
        return static_cast<const AcGeLineSeg2d*>(element->m_Curve)->startPoint();
    return static_cast<const AcGeCircArc2d*>(element->m_Curve)->startPoint();
}

AcGePoint2d EndOf(const CQndElement* element)
{
    if (element->m_Type == kLine)
        return static_cast<const AcGeLineSeg2d*>(element->m_Curve)->endPoint();
    return static_cast<const AcGeCircArc2d*>(element->m_Curve)->endPoint();
}

AcDbSpline* NewSpline(const std::vector<AcGePoint3d>& points)
{
    AcGePoint3dArray fit;
    for (const AcGePoint3d& point : points)
        fit.append(point);
    return new AcDbSpline(fit, 4, 0.0);
}

AcGePoint2d Flat(const AcGePoint3d& point)
{
    return AcGePoint2d(point.x, point.y);
}
} // namespace

TEST_F(ElementBuildingTest, SampleChainsBecomeLinesAndCounterclockwiseArcs)
{
    struct Case
    {
        const char* what;
        std::list<AcGePoint2d> points;
        std::vector<ElementType> types;
        AcGePoint2d firstStart;
    };
    const Case cases[] = {
        {"five points on a line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {kLine}, {0, 0}},
        {"equal chords turning left", {{0, 0}, {1, 0}, {1, 1}}, {kArc}, {0, 0}},
        {"equal chords turning right: handed over reversed",
         {{0, 0}, {1, 0}, {1, -1}},
         {kArc},
         {1, -1}},
        {"chords 1 and 2.6", {{0, 0}, {1, 0}, {1, 2.6}}, {kLine, kLine}, {0, 0}},
        {"chords 1 and 2.5", {{0, 0}, {1, 0}, {1, 2.5}}, {kArc}, {0, 0}},
        {"chords 2.6 and 1", {{0, 0}, {2.6, 0}, {2.6, 1}}, {kLine, kLine}, {0, 0}},
        {"an arc and the last chord", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {kArc, kLine}, {0, 0}},
        {"a straight run before a bend", {{0, 0}, {1, 0}, {2, 0}, {2, 1}}, {kArc}, {0, 0}},
        {"two points", {{0, 0}, {3, 4}}, {kLine}, {0, 0}},
        {"one point", {{2, 2}}, {}, {0, 0}},
        {"no point", {}, {}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::list<AcGePoint2d> points = c.points;
        ElementList built;
        EXPECT_EQ(100, BuildSampleChain(points, built));
        std::vector<ElementType> types;
        for (CQndElement* element : built)
        {
            types.push_back(element->m_Type);
            EXPECT_FALSE(element->IsLinked());
        }
        EXPECT_EQ(c.types, types);
        if (!built.empty())
        {
            EXPECT_TRUE(StartOf(built.front()).isEqualTo(c.firstStart));
        }
        for (CQndElement* element : built)
            delete element;
    }
}

TEST_F(ElementBuildingTest, StandardModeTurnsASplineIntoAJoinedChain)
{
    m_Curves.push_back(NewLine(0, -1, 4, -1));
    m_Curves.push_back(NewSpline({{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}, {3, -0.5, 0}, {4, 0, 0}}));
    const AcDbSpline* spline = static_cast<AcDbSpline*>(m_Curves.back());
    AcGePoint3d start, end;
    spline->getStartPoint(start);
    spline->getEndPoint(end);

    const std::vector<CQndElement*> built = Build(kSplineStandard);
    ASSERT_GT(built.size(), 3u);
    EXPECT_EQ(kLine, built[0]->m_Type);
    const std::vector<CQndElement*> chain(built.begin() + 1, built.end());
    // Arcs are handed over counterclockwise, so the spline's ends may lie at
    // either end of the first and the last piece.
    EXPECT_TRUE(StartOf(chain.front()).isEqualTo(Flat(start)) ||
                EndOf(chain.front()).isEqualTo(Flat(start)));
    EXPECT_TRUE(StartOf(chain.back()).isEqualTo(Flat(end)) ||
                EndOf(chain.back()).isEqualTo(Flat(end)));
    for (size_t i = 0; i < chain.size(); ++i)
    {
        EXPECT_FALSE(chain[i]->IsLinked());
        EXPECT_TRUE(chain[i]->m_Type == kLine || chain[i]->m_Type == kArc);
        EXPECT_FALSE(chain[i]->m_Invalid);
        // Pieces meet end to end, whichever way each runs.
        if (i + 1 < chain.size())
        {
            const AcGePoint2d a[2] = {StartOf(chain[i]), EndOf(chain[i])};
            const AcGePoint2d b[2] = {StartOf(chain[i + 1]), EndOf(chain[i + 1])};
            EXPECT_TRUE(a[0].isEqualTo(b[0]) || a[0].isEqualTo(b[1]) || a[1].isEqualTo(b[0]) ||
                        a[1].isEqualTo(b[1]))
                << "piece " << i;
        }
    }
}

TEST_F(ElementBuildingTest, AcceleratedModeKeepsOneElementPerSpline)
{
    m_Curves.push_back(NewSpline({{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}, {3, -0.5, 0}, {4, 0, 0}}));
    m_Curves.push_back(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 0.0, kPi / 2));
    const std::vector<CQndElement*> built = Build(kSplineAccelerated);
    ASSERT_EQ(2u, built.size());
    EXPECT_EQ(kNurbs, built[0]->m_Type);
    EXPECT_TRUE(built[0]->IsLinked());
    EXPECT_EQ(kArc, built[1]->m_Type);
}

TEST_F(ElementBuildingTest, ClosedSplineChainEndsWhereItStarts)
{
    AcDbSpline* closed = NewSpline({{0, 0, 0}, {2, -1, 0}, {4, 0, 0}, {2, 1, 0}, {0, 0, 0}});
    m_Curves.push_back(closed);
    ASSERT_TRUE(closed->isClosed());
    AcGePoint3d start;
    closed->getStartPoint(start);
    const std::vector<CQndElement*> built = Build(kSplineStandard);
    ASSERT_GT(built.size(), 2u);
    // Arcs may be handed over reversed, so either end of the first and last
    // piece may carry the start point.
    const AcGePoint2d origin = Flat(start);
    EXPECT_TRUE(StartOf(built.front()).isEqualTo(origin) || EndOf(built.front()).isEqualTo(origin));
    EXPECT_TRUE(StartOf(built.back()).isEqualTo(origin) || EndOf(built.back()).isEqualTo(origin));
}

TEST_F(ElementBuildingTest, CurveOfADerivedSplineClassIsNoSplineChain)
{
    m_Curves.push_back(new DerivedSpline(WavePoints()));
    const std::vector<CQndElement*> built = Build(kSplineStandard);
    ASSERT_EQ(1u, built.size());
    EXPECT_TRUE(built[0]->IsLinked());
}

TEST_F(ElementBuildingTest, EmptyListGivesNothing)
{
    EXPECT_TRUE(Build(kSplineStandard).empty());
}

// The search reads the ends of its lines once, when it maps them into XY, and
// builds their elements from those ends: each element, its id, box, length
// and parameter tolerance included, is the one the line itself gives, and the
// curves that are no lines, and lines whose points are not finite, are still
// built from their curves, listed in order for their elements to link to.
// Few curves are built on the calling thread, many on the workers.
TEST_F(ElementBuildingTest, LinesBuiltFromTheirReadEndsAreTheElementsOfTheLines)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        int copies;
        int workers;
    };
    const Case cases[] = {{"few curves, one thread", 1, 1}, {"many curves, workers", 2000, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CurveList curves;
        for (int copy = 0; copy < c.copies; ++copy)
        {
            const double shift = copy * 0.37;
            curves.push_back(NewLine(shift, 0.1, shift + 0.7, 0.3));
            curves.push_back(NewLine(shift, 5, shift, 5));  // no length
            curves.push_back(NewLine(shift, -2, shift, 9)); // vertical
            curves.push_back(NewLine(-1e99, shift, 1e99, -shift));
            curves.push_back(NewLine(shift, 1.0 / 3.0, -0.0, 2.0 / 3.0));
            curves.push_back(NewLine(shift, 0, nan, 1));
            curves.push_back(new AcDbArc(AcGePoint3d(shift, 1, 0), 0.5, 0.0, kPi));
            curves.push_back(new AcDbCircle(AcGePoint3d(shift, 3, 0), AcGeVector3d::kZAxis, 0.25));
            curves.push_back(new AcDbPoint(AcGePoint3d(shift, 7, 0)));
            curves.push_back(nullptr);
        }
        const std::vector<AcRxObject*> ordered(curves.begin(), curves.end());
        std::vector<CQndLineEnds> ends;
        std::vector<AcRxObject*> withoutEnds;
        for (AcRxObject* curve : ordered)
        {
            ends.push_back(ReadLineEnds(curve));
            if (std::isnan(ends.back().m_Start.x))
                withoutEnds.push_back(curve);
        }
        size_t withEnds = 0;
        for (const CQndLineEnds& end : ends)
            withEnds += std::isnan(end.m_Start.x) ? 0 : 1;
        // The five lines of finite points of every copy.
        EXPECT_EQ(size_t(5 * c.copies), withEnds);

        WorkerCount count(c.workers);
        ElementList fromCurves;
        ElementList fromEnds;
        g_ElementCounter = 0;
        BuildElements(curves, fromCurves);
        CurveList linked;
        g_ElementCounter = 0;
        BuildElements(ordered, ends.data(), linked, fromEnds);
        EXPECT_EQ(withoutEnds, std::vector<AcRxObject*>(linked.begin(), linked.end()));
        ASSERT_EQ(fromCurves.size(), fromEnds.size());
        size_t i = 0;
        for (ElementList::const_iterator a = fromCurves.begin(), b = fromEnds.begin();
             a != fromCurves.end(); ++a, ++b, ++i)
        {
            const CQndElement& x = **a;
            const CQndElement& y = **b;
            SCOPED_TRACE(i);
            ASSERT_EQ(x.m_Type, y.m_Type);
            EXPECT_EQ(x.m_Invalid, y.m_Invalid);
            EXPECT_EQ(x.m_Id, y.m_Id);
            EXPECT_EQ(x.IsLinked(), y.IsLinked());
            EXPECT_EQ(x.m_Curve == nullptr, y.m_Curve == nullptr);
            if (x.m_Invalid)
                continue;
            // Bit for bit, a zero's sign included.
            const double xs[] = {x.m_BoxMin.x,        x.m_BoxMin.y,     x.m_BoxMax.x,
                                 x.m_BoxMax.y,        x.m_Length,       x.m_ParamTol,
                                 x.GetStartPoint().x, x.GetEndPoint().y};
            const double ys[] = {y.m_BoxMin.x,        y.m_BoxMin.y,     y.m_BoxMax.x,
                                 y.m_BoxMax.y,        y.m_Length,       y.m_ParamTol,
                                 y.GetStartPoint().x, y.GetEndPoint().y};
            EXPECT_EQ(0, std::memcmp(xs, ys, sizeof(xs)));
        }
        // All but the null entry give an element, the line of a point that is
        // not a number an invalid one.
        EXPECT_EQ(size_t(9 * c.copies), fromEnds.size());
        for (CQndElement* element : fromCurves)
            delete element;
        for (CQndElement* element : fromEnds)
            delete element;
        for (AcRxObject* curve : curves)
            delete curve;
    }
}
