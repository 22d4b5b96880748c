// Randomised planar graphs whose faces are known by construction: a jittered
// lattice cut into triangles, walls removed at random (merging the triangles
// on both sides into one face, or a triangle into the outside), plus dangling
// lines, free pieces, tiny self-referencing lines and small closed islands.
// The search's walk must find every bounded face exactly once, with the area
// of its outer outline, and empty the graph without a warning.
#include "graph_support.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>
#include <boost/random/uniform_real_distribution.hpp>

#include <map>
#include <numeric>
#include <queue>
#include <set>

namespace
{
class RandomPlanarTest : public GraphTest
{
};

struct Triangle
{
    int v[3];
    double area;
};

// Where an element came from: a wall between two triangles (-1 the outside)
// given as the triangle left and right of start->end, or an island.
struct Origin
{
    int left = -1;
    int right = -1;
    int island = -1;
};

class UnionFind
{
public:
    explicit UnionFind(int n) : m_Parent(n) { std::iota(m_Parent.begin(), m_Parent.end(), 0); }
    int Find(int a) { return m_Parent[a] == a ? a : m_Parent[a] = Find(m_Parent[a]); }
    void Join(int a, int b) { m_Parent[Find(a)] = Find(b); }

private:
    std::vector<int> m_Parent;
};

double Cross(const AcGePoint2d& o, const AcGePoint2d& a, const AcGePoint2d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

struct Expected
{
    double area;
    int found = 0;
};

class RandomGraph
{
public:
    RandomGraph(unsigned seed, Elements& e) : m_Rng(seed), m_E(e) { Build(); }

    // Checks one peel against the construction; returns the number of faces.
    size_t Check(const FaceWalk& peel, const std::string& label);

private:
    double Uniform(double a, double b)
    {
        return boost::random::uniform_real_distribution<double>(a, b)(m_Rng);
    }
    int Pick(int a, int b) { return boost::random::uniform_int_distribution<int>(a, b)(m_Rng); }
    void Build();
    void AddWall(int a, int b, int left, int right);
    double FilledArea(int root);

    boost::random::mt19937 m_Rng;
    Elements& m_E;
    std::vector<AcGePoint2d> m_Vertices;
    std::vector<bool> m_Hull;
    std::vector<Triangle> m_Triangles;
    std::vector<std::vector<int>> m_TrianglesAt; // per vertex
    std::map<const CQndElement*, Origin> m_Origins;
    std::vector<double> m_IslandAreas;
    std::vector<int> m_Face; // root per triangle, outside root at index T
    int m_OutsideRoot = -1;
};

void RandomGraph::AddWall(int a, int b, int left, int right)
{
    // Walls run either way round, so that walks meet both directions.
    if (Pick(0, 1))
    {
        std::swap(a, b);
        std::swap(left, right);
    }
    const AcGePoint2d& p = m_Vertices[a];
    const AcGePoint2d& q = m_Vertices[b];
    Origin origin;
    origin.left = left;
    origin.right = right;
    m_Origins[m_E.Line(p.x, p.y, q.x, q.y)] = origin;
}

void RandomGraph::Build()
{
    const int w = Pick(1, 9), h = Pick(1, 9);
    const double jitter = 0.2;
    for (int i = 0; i <= w; ++i)
        for (int j = 0; j <= h; ++j)
        {
            m_Vertices.push_back(
                AcGePoint2d(i + Uniform(-jitter, jitter), j + Uniform(-jitter, jitter)));
            m_Hull.push_back(i == 0 || j == 0 || i == w || j == h);
        }
    auto id = [h](int i, int j) { return i * (h + 1) + j; };
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j)
        {
            int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            Triangle t1, t2;
            if (Pick(0, 1))
            {
                t1 = Triangle{{a, b, c}, 0};
                t2 = Triangle{{a, c, d}, 0};
            }
            else
            {
                t1 = Triangle{{a, b, d}, 0};
                t2 = Triangle{{b, c, d}, 0};
            }
            for (Triangle t : {t1, t2})
            {
                t.area = 0.5 * Cross(m_Vertices[t.v[0]], m_Vertices[t.v[1]], m_Vertices[t.v[2]]);
                ASSERT_GT(t.area, 0.0);
                m_Triangles.push_back(t);
            }
        }
    const int count = static_cast<int>(m_Triangles.size());
    m_TrianglesAt.assign(m_Vertices.size(), std::vector<int>());
    // Each directed edge (a, b) of a counter-clockwise triangle has it on the left.
    std::map<std::pair<int, int>, int> leftOf;
    for (int t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k)
        {
            leftOf[std::make_pair(m_Triangles[t].v[k], m_Triangles[t].v[(k + 1) % 3])] = t;
            m_TrianglesAt[m_Triangles[t].v[k]].push_back(t);
        }

    UnionFind faces(count + 1);
    const int outside = count;
    const double removal = Uniform(0.05, 0.55);
    for (const auto& edge : leftOf)
    {
        int a = edge.first.first, b = edge.first.second;
        auto twin = leftOf.find(std::make_pair(b, a));
        if (twin != leftOf.end() && a > b)
            continue; // an inner wall, taken from its other side
        int left = edge.second;
        int right = twin == leftOf.end() ? outside : twin->second;
        if (Uniform(0, 1) < removal)
            faces.Join(left, right);
        else
            AddWall(a, b, left, right == outside ? -1 : right);
    }
    m_Face.resize(count + 1);
    for (int t = 0; t <= count; ++t)
        m_Face[t] = faces.Find(t);
    m_OutsideRoot = m_Face[outside];

    // Decorations inside triangles, at most one per triangle, none touching a wall.
    for (int t = 0; t < count; ++t)
    {
        const Triangle& tri = m_Triangles[t];
        AcGePoint2d c(
            (m_Vertices[tri.v[0]].x + m_Vertices[tri.v[1]].x + m_Vertices[tri.v[2]].x) / 3,
            (m_Vertices[tri.v[0]].y + m_Vertices[tri.v[1]].y + m_Vertices[tri.v[2]].y) / 3);
        const double r = Uniform(0, 1);
        const double s = 0.04;
        if (r < 0.10) // dangling line from a corner to the centre
        {
            const AcGePoint2d& v = m_Vertices[tri.v[Pick(0, 2)]];
            m_E.Line(v.x, v.y, c.x, c.y);
        }
        else if (r < 0.15) // free piece: a little tree
        {
            m_E.Line(c.x - s, c.y, c.x, c.y);
            m_E.Line(c.x, c.y, c.x + s, c.y + s);
            m_E.Line(c.x, c.y, c.x + s, c.y - s);
        }
        else if (r < 0.20) // closed island
        {
            Origin origin;
            origin.island = static_cast<int>(m_IslandAreas.size());
            AcGePoint2d p(c.x - s, c.y - s), q(c.x + s, c.y - s), u(c.x, c.y + s);
            m_Origins[m_E.Line(p.x, p.y, q.x, q.y)] = origin;
            m_Origins[m_E.Line(q.x, q.y, u.x, u.y)] = origin;
            m_Origins[m_E.Line(u.x, u.y, p.x, p.y)] = origin;
            m_IslandAreas.push_back(0.5 * Cross(p, q, u));
        }
        else if (r < 0.23) // a line shorter than the clustering distance, at a corner
        {
            const AcGePoint2d& v = m_Vertices[tri.v[0]];
            const double tiny = CFuzzData::m_ElementalFuzz * 0.25;
            m_E.Line(v.x, v.y, v.x + tiny, v.y + tiny);
        }
    }
    // A tree far to the right, touching nothing.
    m_E.Line(w + 5, 0, w + 6, 1);
    m_E.Line(w + 6, 1, w + 7, 0);
    m_E.Line(w + 6, 1, w + 6, 3);
}

// The area inside the outer outline of a face: its triangles and every other
// triangle that cannot reach the outside without crossing the face, where
// touching at a corner counts as reaching (the outline runs round such a
// pocket through that corner).
double RandomGraph::FilledArea(int root)
{
    const int count = static_cast<int>(m_Triangles.size());
    std::vector<bool> reached(count, false);
    std::vector<bool> open(m_Vertices.size(), false);
    std::queue<int> vertices;
    for (size_t v = 0; v < m_Vertices.size(); ++v)
        if (m_Hull[v])
        {
            open[v] = true;
            vertices.push(static_cast<int>(v));
        }
    while (!vertices.empty())
    {
        int v = vertices.front();
        vertices.pop();
        for (int t : m_TrianglesAt[v])
        {
            if (reached[t] || m_Face[t] == root)
                continue;
            reached[t] = true;
            for (int k = 0; k < 3; ++k)
                if (!open[m_Triangles[t].v[k]])
                {
                    open[m_Triangles[t].v[k]] = true;
                    vertices.push(m_Triangles[t].v[k]);
                }
        }
    }
    double area = 0.0;
    for (int t = 0; t < count; ++t)
        if (m_Face[t] == root || !reached[t])
            area += m_Triangles[t].area;
    return area;
}

size_t RandomGraph::Check(const FaceWalk& peel, const std::string& label)
{
    std::map<int, Expected> faces;
    for (size_t t = 0; t < m_Triangles.size(); ++t)
        if (m_Face[t] != m_OutsideRoot && faces.count(m_Face[t]) == 0)
            faces[m_Face[t]].area = FilledArea(m_Face[t]);
    std::vector<int> islandsFound(m_IslandAreas.size(), 0);

    for (const CQndClosedLoop& loop : peel.loops)
    {
        // Every step of a face loop has that face on its right (the walk is
        // clockwise); every step of an island loop belongs to that island.
        std::set<int> sides;
        std::set<int> islands;
        for (LoopChain::right_const_iterator it = loop.m_Chain.right.begin();
             it != loop.m_Chain.right.end(); ++it)
        {
            const CQndBoundaryNode& step = it->second;
            auto origin = m_Origins.find(*step.m_Element);
            if (origin == m_Origins.end())
            {
                ADD_FAILURE() << label << ": a loop runs along a decoration " << StepText(step);
                continue;
            }
            if (origin->second.island >= 0)
            {
                islands.insert(origin->second.island);
                continue;
            }
            // Walking start->end when the arrival is the element's end.
            int right = step.m_NeighbourEnd == 1 ? origin->second.right : origin->second.left;
            sides.insert(right < 0 ? m_OutsideRoot : m_Face[right]);
        }
        if (!islands.empty())
        {
            EXPECT_TRUE(sides.empty() && islands.size() == 1) << label;
            int island = *islands.begin();
            ++islandsFound[island];
            EXPECT_NEAR(loop.m_Area, m_IslandAreas[island], 1e-12) << label;
            continue;
        }
        if (sides.size() != 1)
        {
            ADD_FAILURE() << label << ": a loop with " << sides.size() << " faces on its right";
            continue;
        }
        int root = *sides.begin();
        auto face = faces.find(root);
        if (face == faces.end())
        {
            ADD_FAILURE() << label << ": the outside walked as a loop";
            continue;
        }
        ++face->second.found;
        EXPECT_NEAR(loop.m_Area, face->second.area, 1e-9) << label << " face " << root;
    }
    for (const auto& face : faces)
        EXPECT_EQ(face.second.found, 1)
            << label << " face " << face.first << " of area " << face.second.area;
    for (size_t i = 0; i < islandsFound.size(); ++i)
        EXPECT_EQ(islandsFound[i], 1) << label << " island " << i;

    // Sum check: the loops cover the union of the bounded faces once, plus
    // what the outer outlines enclose a second time.
    double loops = 0.0, expected = 0.0;
    for (const CQndClosedLoop& loop : peel.loops)
        loops += loop.m_Area;
    for (const auto& face : faces)
        expected += face.second.area;
    for (double a : m_IslandAreas)
        expected += a;
    EXPECT_NEAR(loops, expected, 1e-8) << label;
    return faces.size();
}
} // namespace

TEST_F(RandomPlanarTest, EveryBoundedFaceOnceAndTheGraphEmpties)
{
    size_t faces = 0, loops = 0;
    int trimmed = 0;
    for (unsigned seed = 1; seed <= 300; ++seed)
    {
        Elements e;
        RandomGraph graph(seed, e);
        if (HasFatalFailure())
            return;
        FaceWalk peel;
        HostOutput out = CaptureHostOutput([&] { peel = WalkFaces(e.m_List); });
        const std::string label = "seed " + std::to_string(seed);
        EXPECT_TRUE(peel.graphEmpty) << label;
        EXPECT_EQ(out.boxes, "") << label;
        faces += graph.Check(peel, label);
        loops += peel.loops.size();
        trimmed += peel.trimmedWalks;
        if (HasFailure())
            return;
    }
    // The generator is worth its name only when it makes real work.
    EXPECT_GT(faces, 1000u);
    EXPECT_GT(trimmed, 0) << "no walk ever met a bar inside a face";
    RecordProperty("faces", static_cast<int>(faces));
    RecordProperty("trimmed", trimmed);
}
