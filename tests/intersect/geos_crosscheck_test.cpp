// Cross-check against a trusted peer: random sets of line segments go through
// the passes of a search and the graph walk, and through GEOS's noding and
// polygonize; the faces (count, areas, their sum) must agree.
#include "intersect_support.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <random>
#include <set>

namespace
{
class GeosCrossCheckTest : public IntersectTest
{
};

struct Segment
{
    double x1, y1, x2, y2;
};

// Segments of random direction and length in [minLength, maxLength] whose
// start points are spread over a square of the given side.
std::vector<Segment> RandomSegments(unsigned seed, int count, double side, double minLength,
                                    double maxLength)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> position(0.0, side);
    std::uniform_real_distribution<double> length(minLength, maxLength);
    std::uniform_real_distribution<double> angle(0.0, 2 * kPi);
    std::vector<Segment> segments;
    for (int i = 0; i < count; ++i)
    {
        const double x = position(random);
        const double y = position(random);
        const double l = length(random);
        const double a = angle(random);
        segments.push_back(Segment{x, y, x + l * std::cos(a), y + l * std::sin(a)});
    }
    return segments;
}

void GeosMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

double RingArea(GEOSContextHandle_t context, const GEOSGeometry* ring)
{
    GEOSGeometry* polygon =
        GEOSGeom_createPolygon_r(context, GEOSGeom_clone_r(context, ring), nullptr, 0);
    double area = 0.0;
    GEOSArea_r(context, polygon, &area);
    GEOSGeom_destroy_r(context, polygon);
    return area;
}

// One face of the peer: the area inside its outer ring, and that area less
// its holes.
struct PeerFace
{
    double shell;
    double net;
    int holes;
};

struct PeerResult
{
    size_t pieces = 0; // segments of the noded linework
    double length = 0.0;
    std::vector<PeerFace> faces;
};

// GEOS's noding and polygonize of the segments.
PeerResult GeosFaces(const std::vector<Segment>& segments)
{
    PeerResult result;
    GEOSContextHandle_t context = GEOS_init_r();
    GEOSContext_setNoticeHandler_r(context, GeosMessage);
    GEOSContext_setErrorHandler_r(context, GeosMessage);
    std::vector<GEOSGeometry*> lines;
    for (const Segment& s : segments)
    {
        GEOSCoordSequence* coords = GEOSCoordSeq_create_r(context, 2, 2);
        GEOSCoordSeq_setXY_r(context, coords, 0, s.x1, s.y1);
        GEOSCoordSeq_setXY_r(context, coords, 1, s.x2, s.y2);
        lines.push_back(GEOSGeom_createLineString_r(context, coords));
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(context, GEOS_MULTILINESTRING, lines.data(),
                                                    static_cast<unsigned>(lines.size()));
    GEOSGeometry* noded = GEOSUnaryUnion_r(context, all);

    for (int i = 0; i < GEOSGetNumGeometries_r(context, noded); ++i)
    {
        const GEOSGeometry* line = GEOSGetGeometryN_r(context, noded, i);
        unsigned size = 0;
        GEOSCoordSeq_getSize_r(context, GEOSGeom_getCoordSeq_r(context, line), &size);
        result.pieces += size - 1;
        double length = 0.0;
        GEOSLength_r(context, line, &length);
        result.length += length;
    }

    const GEOSGeometry* input[] = {noded};
    GEOSGeometry* polygons = GEOSPolygonize_r(context, input, 1);
    for (int i = 0; i < GEOSGetNumGeometries_r(context, polygons); ++i)
    {
        const GEOSGeometry* face = GEOSGetGeometryN_r(context, polygons, i);
        PeerFace areas{RingArea(context, GEOSGetExteriorRing_r(context, face)), 0.0,
                       GEOSGetNumInteriorRings_r(context, face)};
        GEOSArea_r(context, face, &areas.net);
        result.faces.push_back(areas);
    }
    GEOSGeom_destroy_r(context, polygons);
    GEOSGeom_destroy_r(context, noded);
    GEOSGeom_destroy_r(context, all);
    GEOS_finish_r(context);
    return result;
}

struct EngineResult
{
    size_t pieces = 0;
    double length = 0.0;
    Faces faces;
};

EngineResult EngineFaces(const std::vector<Segment>& segments)
{
    Elements e;
    for (const Segment& s : segments)
        e.Line(s.x1, s.y1, s.x2, s.y2);
    Elements closedOwner;
    RunSearchPasses(e.m_List, closedOwner.m_List);
    EngineResult result;
    result.pieces = static_cast<size_t>(CountType(e.m_List, kLine));
    result.length = TotalLength(e.m_List);
    result.faces = FindFaces(e.m_List, closedOwner.m_List);
    return result;
}

// Pairs every face of the peer that has no hole with an engine face of the
// same area; returns how many found none and leaves the engine areas that
// were not paired in left.
int UnmatchedFaces(const std::vector<double>& engine, const std::vector<PeerFace>& peer,
                   std::multiset<double>& left)
{
    left = std::multiset<double>(engine.begin(), engine.end());
    int unmatched = 0;
    for (const PeerFace& face : peer)
    {
        if (face.holes > 0)
            continue;
        const double tol = 1e-9 * std::max(1.0, face.shell);
        std::multiset<double>::iterator it = left.lower_bound(face.shell - tol);
        if (it == left.end() || *it > face.shell + tol)
            ++unmatched;
        else
            left.erase(it);
    }
    return unmatched;
}
} // namespace

// With a main tolerance far below the spacing of the random crossings, the
// noding must be the peer's, face for face.
TEST_F(GeosCrossCheckTest, RandomSegmentsGiveTheFacesGeosFinds)
{
    UseMainTolerance(1e-6);
    struct Case
    {
        unsigned seed;
        int count;
        double side;
    };
    for (const Case& c : {Case{1, 200, 100}, Case{2, 2000, 600}, Case{3, 20000, 2000}})
    {
        const std::vector<Segment> segments = RandomSegments(c.seed, c.count, c.side, 10, 60);
        const PeerResult peer = GeosFaces(segments);
        const EngineResult engine = EngineFaces(segments);
        // The noding: the same pieces, of the same total length.
        EXPECT_EQ(engine.pieces, peer.pieces) << c.count;
        EXPECT_NEAR(engine.length, peer.length, 1e-9 * peer.length) << c.count;
        // The faces: as many, each face without holes of the same area.
        const Faces& faces = engine.faces;
        ASSERT_GT(peer.faces.size(), 10u) << c.count;
        EXPECT_TRUE(faces.graphEmptied) << c.count;
        EXPECT_EQ(faces.areas.size(), peer.faces.size()) << c.count;
        std::multiset<double> left;
        EXPECT_EQ(UnmatchedFaces(faces.areas, peer.faces, left), 0) << c.count;
        // A face with holes is walked round those holes that hang on its
        // outer ring (the node graph's rule), so its area lies between the
        // peer's area without and with all holes.
        double shells = 0.0;
        double nets = 0.0;
        int withHoles = 0;
        for (const PeerFace& face : peer.faces)
            if (face.holes > 0)
            {
                shells += face.shell;
                nets += face.net;
                ++withHoles;
            }
        double rest = 0.0;
        for (double area : left)
            rest += area;
        EXPECT_EQ(static_cast<int>(left.size()), withHoles) << c.count;
        EXPECT_LE(rest, shells * (1 + 1e-9)) << c.count;
        EXPECT_GE(rest, nets * (1 - 1e-9)) << c.count;
        std::printf("%d segments: %zu pieces (GEOS %zu); %zu faces (GEOS %zu), %d with holes "
                    "of total area %.3f (GEOS %.3f less all holes, %.3f outer rings)\n",
                    c.count, engine.pieces, peer.pieces, faces.areas.size(), peer.faces.size(),
                    withHoles, rest, nets, shells);
    }
}
