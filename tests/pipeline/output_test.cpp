// The objects of one loop: polyline vertices and bulges of walked faces,
// merged arcs, circles, hatch loops and the order of outline and islands.
#include "pipeline_support.h"

#include "engine/loop_output.h"
#include "services/settings_data.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
class OutputTest : public PipelineTest
{
protected:
    CDivData& Search()
    {
        m_Engine.reset(new CDivData);
        SelectAll(*m_Engine);
        FindOnWorker(*m_Engine);
        return *m_Engine;
    }
    // The objects of the largest loop, owned by the test.
    OutputEntityList LargestLoopObjects()
    {
        OutputEntityList out;
        EXPECT_FALSE(m_Engine->m_Loops.empty());
        if (!m_Engine->m_Loops.empty())
        {
            EXPECT_EQ(kResultOk, CreateLoopEntities(m_Engine->m_Loops.back(), out));
        }
        m_Made.insert(m_Made.end(), out.begin(), out.end());
        return out;
    }
    void TearDown() override
    {
        for (AcDbEntity* entity : m_Made)
            delete entity;
        m_Engine.reset();
        PipelineTest::TearDown();
    }
    std::unique_ptr<CDivData> m_Engine;
    std::vector<AcDbEntity*> m_Made;
};

struct Vertex
{
    double x, y, bulge;
};

std::vector<Vertex> VerticesOf(AcDbEntity* entity)
{
    std::vector<Vertex> vertices;
    AcDbPolyline* polyline = AcDbPolyline::cast(entity);
    EXPECT_NE(nullptr, polyline);
    if (polyline == nullptr)
        return vertices;
    EXPECT_TRUE(polyline->isClosed());
    for (unsigned int i = 0; i < polyline->numVerts(); ++i)
    {
        AcGePoint2d p;
        double bulge = 0.0;
        polyline->getPointAt(i, p);
        polyline->getBulgeAt(i, bulge);
        vertices.push_back({p.x, p.y, bulge});
    }
    return vertices;
}

const Vertex* Find(const std::vector<Vertex>& vertices, double x, double y)
{
    for (const Vertex& v : vertices)
        if (std::fabs(v.x - x) < 1e-9 && std::fabs(v.y - y) < 1e-9)
            return &v;
    return nullptr;
}
} // namespace

TEST_F(OutputTest, FaceOfAUnitSquareRunsClockwise)
{
    AddSquare(0, 0, 1);
    Search();
    OutputEntityList out = LargestLoopObjects();
    ASSERT_EQ(1u, out.size());
    const std::vector<Vertex> vertices = VerticesOf(out.front());
    ASSERT_EQ(4u, vertices.size());
    const double clockwise[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    size_t start = 0;
    while (start < 4 &&
           !(vertices[0].x == clockwise[start][0] && vertices[0].y == clockwise[start][1]))
        ++start;
    ASSERT_LT(start, 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(clockwise[(start + i) % 4][0], vertices[i].x) << i;
        EXPECT_EQ(clockwise[(start + i) % 4][1], vertices[i].y) << i;
        EXPECT_EQ(0.0, vertices[i].bulge);
    }
}

TEST_F(OutputTest, ArcBulgeFollowsTheWalkAgainstOrAlongTheArc)
{
    // The half disc above a diameter is walked against its arc; the rectangle
    // with a half-circle notch runs along it.
    struct Case
    {
        bool notch;
        double x, y, bulge, area;
    } cases[] = {{false, -1, 0, -1.0, kPi / 2}, {true, 1, 0, 1.0, 4.0 - kPi / 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.notch);
        m_Engine.reset();
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        Append(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 0.0, kPi));
        if (c.notch)
        {
            Append(NewLine(-1, 0, -1, 2));
            Append(NewLine(-1, 2, 1, 2));
            Append(NewLine(1, 2, 1, 0));
        }
        else
            Append(NewLine(-1, 0, 1, 0));
        Search();
        ASSERT_EQ(1u, m_Engine->m_Loops.size());
        OutputEntityList out = LargestLoopObjects();
        ASSERT_EQ(1u, out.size());
        const std::vector<Vertex> vertices = VerticesOf(out.front());
        const Vertex* arcStart = Find(vertices, c.x, c.y);
        ASSERT_NE(nullptr, arcStart);
        EXPECT_NEAR(c.bulge, arcStart->bulge, 1e-12);
        double area = 0.0;
        AcDbPolyline::cast(out.front())->getArea(area);
        EXPECT_NEAR(c.area, area, 1e-9);
    }
}

TEST_F(OutputTest, MergedArcsGiveOneBulgeOverBoth)
{
    // A quarter disc whose arc is drawn as two arcs of 45 degrees.
    Append(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 0.0, kPi / 4));
    Append(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, kPi / 4, kPi / 2));
    Append(NewLine(0, 0, 1, 0));
    Append(NewLine(0, 1, 0, 0));
    for (int optimize : {1, 0})
    {
        SCOPED_TRACE(optimize);
        g_Settings->m_OptimizeBoundary = optimize;
        Search();
        OutputEntityList out = LargestLoopObjects();
        ASSERT_EQ(1u, out.size());
        const std::vector<Vertex> vertices = VerticesOf(out.front());
        std::vector<double> bulges;
        for (const Vertex& v : vertices)
            if (v.bulge != 0.0)
                bulges.push_back(std::fabs(v.bulge));
        if (optimize)
            EXPECT_EQ(std::vector<double>({std::tan(kPi / 8)}).size(), bulges.size());
        else
            EXPECT_EQ(2u, bulges.size());
        for (double bulge : bulges)
            EXPECT_NEAR(optimize ? std::tan(kPi / 8) : std::tan(kPi / 16), bulge, 1e-9);
        double area = 0.0;
        AcDbPolyline::cast(out.front())->getArea(area);
        EXPECT_NEAR(kPi / 4, area, 1e-9);
    }
}

TEST_F(OutputTest, CircleGivesTwoHalfCirclesAndAHatchLoopOfThree)
{
    Append(new AcDbCircle(AcGePoint3d(3, 4, 0), AcGeVector3d::kZAxis, 2.0));
    Search();
    OutputEntityList out = LargestLoopObjects();
    ASSERT_EQ(1u, out.size());
    const std::vector<Vertex> vertices = VerticesOf(out.front());
    ASSERT_EQ(2u, vertices.size());
    // The two ends of the horizontal diameter, in the XY image of the work plane.
    const AcGePoint2d centre = m_Engine->m_Loops.back().m_InteriorPoint;
    EXPECT_NE(nullptr, Find(vertices, centre.x - 2, centre.y));
    EXPECT_NE(nullptr, Find(vertices, centre.x + 2, centre.y));
    EXPECT_EQ(1.0, vertices[0].bulge);
    EXPECT_EQ(1.0, vertices[1].bulge);

    g_Settings->m_OutputKind = kOutputSolidFill;
    out = LargestLoopObjects();
    ASSERT_EQ(1u, out.size());
    AcDbHatch* hatch = AcDbHatch::cast(out.front());
    ASSERT_NE(nullptr, hatch);
    EXPECT_TRUE(hatch->isSolidFill());
    EXPECT_FALSE(hatch->associative());
    ASSERT_EQ(1, hatch->numLoops());
    Adesk::Int32 type = 0;
    AcGePoint2dArray points;
    AcGeDoubleArray bulges;
    ASSERT_EQ(Acad::eOk, hatch->getLoopAt(0, type, points, bulges));
    EXPECT_TRUE(type & AcDbHatch::kExternal);
    // The host keeps the closing repetition of the first vertex implicit.
    EXPECT_EQ(2, points.length());
    EXPECT_EQ(1.0, bulges[0]);
    double area = 0.0;
    hatch->getArea(area);
    EXPECT_NEAR(4.0 * kPi, area, 0.01);
}

TEST_F(OutputTest, OutlineComesFirstThenEachIsland)
{
    AddSquare(0, 0, 10);
    AddSquare(1, 1, 2);
    AddSquare(6, 6, 3);
    Search();
    OutputEntityList out = LargestLoopObjects();
    ASSERT_EQ(3u, out.size());
    double areas[3];
    int i = 0;
    for (AcDbEntity* entity : out)
        AcDbPolyline::cast(entity)->getArea(areas[i++]);
    EXPECT_NEAR(100.0, areas[0], 1e-9);
    EXPECT_NEAR(13.0, areas[1] + areas[2], 1e-9);

    g_Settings->m_OutputKind = kOutputSolidFill;
    out = LargestLoopObjects();
    ASSERT_EQ(1u, out.size());
    AcDbHatch* hatch = AcDbHatch::cast(out.front());
    ASSERT_EQ(3, hatch->numLoops());
    EXPECT_TRUE(hatch->loopTypeAt(0) & AcDbHatch::kExternal);
    EXPECT_FALSE(hatch->loopTypeAt(1) & AcDbHatch::kExternal);
    EXPECT_FALSE(hatch->loopTypeAt(2) & AcDbHatch::kExternal);
}

TEST_F(OutputTest, EmptyVertexListsMakeNothing)
{
    OutputEntityList out;
    EXPECT_EQ(kResultOk, CreateClosedPolyline(VertexList(), out));
    LoopChain chain;
    VertexList vertices;
    EXPECT_EQ(kResultOk, ChainToPolylineVertices(chain, vertices));
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(out.empty());
}

TEST_F(OutputTest, SampledLineAndArcStepsGiveTheChainsVerticesInBothKinds)
{
    // A half ellipse closed by its major axis (sampled steps and a line), and
    // a half disc (an arc step); each loop's polyline and hatch outline are
    // the vertices and bulges its walked chain gives.
    Append(new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 0, 0), 0.5,
                           0.0, kPi));
    Append(NewLine(-3, 0, 3, 0));
    Append(new AcDbArc(AcGePoint3d(10, 0, 0), 1.0, 0.0, kPi));
    Append(NewLine(9, 0, 11, 0));
    Search();
    ASSERT_EQ(2u, m_Engine->m_Loops.size());
    size_t most = 0;
    for (CQndClosedLoop& loop : m_Engine->m_Loops)
    {
        ASSERT_GE(loop.m_Chain.size(), 2u);
        VertexList expected;
        ASSERT_EQ(kResultOk, ChainToPolylineVertices(loop.m_Chain, expected));
        ASSERT_GE(expected.size(), 2u);
        most = std::max(most, expected.size());
        for (OutputKind kind : {kOutputPolyline, kOutputSolidFill})
        {
            SCOPED_TRACE(kind);
            g_Settings->m_OutputKind = kind;
            OutputEntityList out;
            ASSERT_EQ(kResultOk, CreateLoopEntities(loop, out));
            m_Made.insert(m_Made.end(), out.begin(), out.end());
            ASSERT_EQ(1u, out.size());
            std::vector<Vertex> made;
            if (kind == kOutputPolyline)
                made = VerticesOf(out.front());
            else
            {
                AcDbHatch* hatch = AcDbHatch::cast(out.front());
                ASSERT_NE(nullptr, hatch);
                Adesk::Int32 type = 0;
                AcGePoint2dArray points;
                AcGeDoubleArray bulges;
                ASSERT_EQ(Acad::eOk, hatch->getLoopAt(0, type, points, bulges));
                for (int i = 0; i < points.length(); ++i)
                    made.push_back({points[i].x, points[i].y, bulges[i]});
            }
            ASSERT_EQ(expected.size(), made.size());
            size_t i = 0;
            for (const AcGePoint3d& v : expected)
            {
                EXPECT_EQ(v.x, made[i].x) << i;
                EXPECT_EQ(v.y, made[i].y) << i;
                EXPECT_EQ(v.z, made[i].bulge) << i;
                ++i;
            }
        }
    }
    // The ellipse is sampled: many more vertices than its loop has steps.
    EXPECT_GT(most, 4u);
}
