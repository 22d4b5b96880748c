// The work plane: planes of curves, on-plane tests, group planes, removal of
// non-planar curves, normal alignment and the transforms to and from XY.
#include "engine_support.h"

#include "engine/work_plane.h"

#include <cmath>
#include <memory>

namespace
{
class WorkPlaneTest : public EngineTest
{
protected:
    void TearDown() override
    {
        g_WorkPlane = AcGePlane(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1));
        for (AcDbEntity* entity : m_Owned)
            delete entity;
        EngineTest::TearDown();
    }

    // Curves in a map as the search holds them, and the list of its entries.
    template <class T> T* Add(T* curve)
    {
        m_Owned.push_back(curve);
        m_Entries.push_back(m_Map.left.insert(
            m_Map.left.end(), EntityMap::left_value_type(AcDbObjectId::kNull, curve)));
        return curve;
    }

    std::vector<AcDbEntity*> m_Owned;
    EntityMap m_Map;
    MapEntryList m_Entries;
};

const AcGeTol kTight = []
{
    AcGeTol tol;
    tol.setEqualPoint(1e-9);
    tol.setEqualVector(1e-9);
    return tol;
}();

::testing::AssertionResult SamePoint(const AcGePoint3d& expected, const AcGePoint3d& actual)
{
    if (expected.isEqualTo(actual, kTight))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ") got ("
           << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

::testing::AssertionResult SameVector(const AcGeVector3d& expected, const AcGeVector3d& actual)
{
    return SamePoint(AcGePoint3d::kOrigin + expected, AcGePoint3d::kOrigin + actual);
}

AcGePlane Plane(const AcGePoint3d& origin, const AcGeVector3d& normal)
{
    return AcGePlane(origin, normal);
}
} // namespace

TEST_F(WorkPlaneTest, LinePlaneHoldsTheLineAndIsClosestToHorizontal)
{
    struct Case
    {
        const char* what;
        AcGePoint3d start, end;
        AcGeVector3d normal;
    };
    const double r = 1.0 / std::sqrt(2.0);
    const Case cases[] = {
        {"flat", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"rising", {0, 0, 0}, {1, 0, 1}, {-r, 0, r}},
        {"falling keeps an upward normal", {0, 0, 1}, {1, 0, 0}, {r, 0, r}},
        {"vertical", {2, 3, 0}, {2, 3, 4}, {1, 0, 0}},
        {"no length", {2, 3, 1}, {2, 3, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AcDbLine* line = Add(new AcDbLine(c.start, c.end));
        AcGePlane plane;
        EXPECT_EQ(100, GetCurvePlane(line, plane));
        EXPECT_TRUE(SameVector(c.normal, plane.normal()));
        EXPECT_TRUE(plane.isOn(c.start, kTight));
        EXPECT_TRUE(plane.isOn(c.end, kTight));
        EXPECT_TRUE(IsCurveOnPlane(line, plane));
    }
}

TEST_F(WorkPlaneTest, PlanesOfRoundCurvesPolylinesAndSplines)
{
    const AcGeVector3d tilted = AcGeVector3d(0, 1, 1).normal();
    AcDbCircle* circle = Add(new AcDbCircle(AcGePoint3d(1, 2, 3), tilted, 2.0));
    AcGePlane plane;
    GetCurvePlane(circle, plane);
    EXPECT_TRUE(SameVector(tilted, plane.normal()));
    EXPECT_TRUE(plane.isOn(AcGePoint3d(1, 2, 3), kTight));

    // A polyline at elevation 5: its plane passes through (0, 0, 5), the foot of
    // the world origin, whatever its first vertex.
    AcDbPolyline* polyline = Add(NewPolyline({{7, 8}, {9, 8}, {9, 10}}));
    polyline->setElevation(5.0);
    GetCurvePlane(polyline, plane);
    AcGePoint3d origin;
    AcGeVector3d u, v;
    plane.getCoordSystem(origin, u, v);
    EXPECT_TRUE(SamePoint(AcGePoint3d(0, 0, 5), origin));
    EXPECT_TRUE(SameVector(AcGeVector3d::kZAxis, plane.normal()));

    // A planar spline lying in z = 2.
    AcGePoint3dArray fit;
    fit.append(AcGePoint3d(0, 0, 2));
    fit.append(AcGePoint3d(1, 1, 2));
    fit.append(AcGePoint3d(2, 0, 2));
    fit.append(AcGePoint3d(3, 1, 2));
    AcDbSpline* spline = Add(new AcDbSpline(fit, 3, 0.0));
    GetCurvePlane(spline, plane);
    plane.getCoordSystem(origin, u, v);
    EXPECT_TRUE(SamePoint(AcGePoint3d(0, 0, 2), origin));
    EXPECT_TRUE(plane.normal().isParallelTo(AcGeVector3d::kZAxis, kTight));
}

TEST_F(WorkPlaneTest, PlaneOfSomethingThatIsNoEntityIsTheXYPlaneWithAWarning)
{
    AcGePlane plane(AcGePoint3d(1, 1, 1), AcGeVector3d(1, 0, 0));
    GetCurvePlane(nullptr, plane);
    EXPECT_EQ(std::vector<std::wstring>{L"PointerObject error #1111"}, TakeWarnings());
    EXPECT_TRUE(SameVector(AcGeVector3d::kZAxis, plane.normal()));
    EXPECT_TRUE(plane.isOn(AcGePoint3d::kOrigin, kTight));
}

TEST_F(WorkPlaneTest, OnPlaneTestLooksAtThreePointsWithinTheTolerance)
{
    const AcGePlane xy = Plane(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis);
    struct Case
    {
        const char* what;
        AcDbEntity* curve;
        bool on;
    };
    AcGePoint3dArray vertices;
    for (int i = 0; i < 5; ++i)
        vertices.append(AcGePoint3d(i, 0, i % 2 == 1 ? 3.0 : 0.0));
    const Case cases[] = {
        {"within 0.001", Add(NewLine(0, 0, 0.0009, 4, 0, -0.0009)), true},
        {"beyond 0.001", Add(NewLine(0, 0, 0, 4, 0, 0.002)), false},
        {"peaks between the tested points",
         Add(new AcDb3dPolyline(AcDb::k3dSimplePoly, vertices, false)), true},
        {"arc above the plane", Add(new AcDbArc(AcGePoint3d(0, 0, 1), 1.0, 0.0, kPi)), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.on, IsCurveOnPlane(c.curve, xy));
    }
}

TEST_F(WorkPlaneTest, ArcAlignedToTheReversedNormalKeepsItsPoints)
{
    AcDbArc* arc = Add(new AcDbArc(AcGePoint3d(1, 1, 0), 2.0, 0.0, kPi / 2));
    AcGePoint3d start, end;
    arc->getStartPoint(start);
    arc->getEndPoint(end);

    EXPECT_EQ(100, AlignCurveNormal(arc, -AcGeVector3d::kZAxis));
    EXPECT_NEAR(kPi / 2, arc->startAngle(), 1e-12);
    EXPECT_NEAR(kPi, arc->endAngle(), 1e-12);
    EXPECT_TRUE(SameVector(-AcGeVector3d::kZAxis, arc->normal()));
    AcGePoint3d newStart, newEnd;
    arc->getStartPoint(newStart);
    arc->getEndPoint(newEnd);
    EXPECT_TRUE(SamePoint(end, newStart));
    EXPECT_TRUE(SamePoint(start, newEnd));
}

TEST_F(WorkPlaneTest, NormalsAlreadyAlignedWithinTheToleranceStayUntouched)
{
    const AcGeVector3d nearlyUp = AcGeVector3d(0.0005, 0, 1).normal();
    AcDbCircle* circle = Add(new AcDbCircle(AcGePoint3d(0, 0, 0), nearlyUp, 1.0));
    AlignCurveNormal(circle, AcGeVector3d::kZAxis);
    EXPECT_TRUE(SameVector(nearlyUp, circle->normal()));

    AcDbCircle* down = Add(new AcDbCircle(AcGePoint3d(0, 0, 0), -AcGeVector3d::kZAxis, 1.0));
    AlignCurveNormal(down, AcGeVector3d::kZAxis);
    EXPECT_TRUE(SameVector(AcGeVector3d::kZAxis, down->normal()));

    AcDbLine* line = Add(NewLine(0, 0, 1, 0));
    line->setNormal(-AcGeVector3d::kZAxis);
    AlignCurveNormal(line, AcGeVector3d::kZAxis);
    EXPECT_TRUE(SameVector(AcGeVector3d::kZAxis, line->normal()));
}

TEST_F(WorkPlaneTest, GroupPlaneOfALineFollowsItsFirstCompanionOffTheLine)
{
    // Second curve on the line's extension, third in the plane x = z.
    Add(NewLine(0, 0, 0, 1, 0, 1));
    Add(NewLine(2, 0, 2, 3, 0, 3));
    Add(NewLine(0, 1, 0, 1, 1, 1));
    AcGePlane plane;
    EXPECT_EQ(100, GetGroupPlane(m_Entries, plane));
    const double r = 1.0 / std::sqrt(2.0);
    EXPECT_TRUE(plane.normal().isParallelTo(AcGeVector3d(-r, 0, r), kTight));
    EXPECT_TRUE(plane.isOn(AcGePoint3d(1, 1, 1), kTight));

    // Only curves on the line's extension: the line's own plane.
    MapEntryList collinear(m_Entries.begin(), std::next(m_Entries.begin(), 2));
    GetGroupPlane(collinear, plane);
    EXPECT_TRUE(SameVector(AcGeVector3d(-r, 0, r), plane.normal()));

    // Not a line first: the plane of the first curve; empty: the XY plane.
    MapEntryList circleFirst;
    Add(new AcDbCircle(AcGePoint3d(0, 0, 7), AcGeVector3d::kXAxis, 1.0));
    circleFirst.push_back(m_Entries.back());
    circleFirst.push_back(m_Entries.front());
    GetGroupPlane(circleFirst, plane);
    EXPECT_TRUE(SameVector(AcGeVector3d::kXAxis, plane.normal()));
    GetGroupPlane(MapEntryList(), plane);
    EXPECT_TRUE(SameVector(AcGeVector3d::kZAxis, plane.normal()));
}

TEST_F(WorkPlaneTest, NonPlanarCurvesLeaveTheListButStayInTheMap)
{
    EXPECT_EQ(101, DropNonPlanarCurves(m_Entries));

    AcGePoint3dArray fit;
    fit.append(AcGePoint3d(0, 0, 0));
    fit.append(AcGePoint3d(1, 1, 1));
    fit.append(AcGePoint3d(2, 0, 3));
    fit.append(AcGePoint3d(3, 2, 0));
    AcDbLine* line = Add(NewLine(0, 0, 0, 1, 1, 1));
    AcDbSpline* twisted = Add(new AcDbSpline(fit, 3, 0.0));
    AcDbCircle* circle = Add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    EXPECT_EQ(100, DropNonPlanarCurves(m_Entries));
    std::vector<AcDbEntity*> left;
    for (auto entry : m_Entries)
        left.push_back(entry->second);
    EXPECT_EQ((std::vector<AcDbEntity*>{line, circle}), left);
    EXPECT_EQ(3u, m_Map.size());
    (void)twisted;
}

TEST_F(WorkPlaneTest, PointsAndEntitiesRoundTripThroughATiltedWorkPlane)
{
    const AcGePlane tilted(AcGePoint3d(3, -2, 5), AcGeVector3d(1, 2, 2).normal());
    g_WorkPlane = tilted;

    // A point of the plane lands on XY, and back again.
    const AcGePoint3d onPlane = AcGePoint3d(3, -2, 5) + AcGeVector3d(2, -1, 0) * 1.5;
    AcGePoint3d point = onPlane;
    EXPECT_EQ(100, TransformPointToXY(point));
    EXPECT_NEAR(0.0, point.z, 1e-9);
    EXPECT_NEAR(onPlane.distanceTo(AcGePoint3d(3, -2, 5)), point.asVector().length(), 1e-9);
    point.transformBy(GetXYToPlaneTransform(tilted));
    EXPECT_TRUE(SamePoint(onPlane, point));

    // A line of the plane goes to XY keeping its length, and back onto the plane.
    const AcGePoint3d a = onPlane;
    const AcGePoint3d b = AcGePoint3d(3, -2, 5) + AcGeVector3d(0, 1, -1) * 4.0;
    AcDbLine* line = Add(new AcDbLine(a, b));
    EXPECT_EQ(100, TransformCurveToXY(line, tilted));
    EXPECT_NEAR(0.0, line->startPoint().z, 1e-9);
    EXPECT_NEAR(0.0, line->endPoint().z, 1e-9);
    EXPECT_NEAR(a.distanceTo(b), line->startPoint().distanceTo(line->endPoint()), 1e-9);
    EXPECT_EQ(100, TransformFromXY(line));
    EXPECT_TRUE(SamePoint(a, line->startPoint()));
    EXPECT_TRUE(SamePoint(b, line->endPoint()));

    // The whole on-plane list at once.
    AcDbCircle* circle = Add(new AcDbCircle(AcGePoint3d(3, -2, 5), tilted.normal(), 2.0));
    EXPECT_EQ(100, TransformCurvesToXY(m_Entries, tilted));
    EXPECT_TRUE(SameVector(AcGeVector3d::kZAxis, circle->normal()));
    EXPECT_TRUE(SamePoint(AcGePoint3d::kOrigin, circle->center()));
}

TEST_F(WorkPlaneTest, OutputMovesOntoWorkPlanesThatAreOnlyShiftedOrTurned)
{
    // The XY plane itself leaves the output where it is; a plane parallel to
    // it, or through the origin but turned, still moves it.
    struct Case
    {
        const char* name;
        AcGePlane plane;
        AcGePoint3d start, end;
    } cases[] = {
        {"XY", Plane(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1)), AcGePoint3d(1, 2, 0),
         AcGePoint3d(4, 6, 0)},
        {"raised", Plane(AcGePoint3d(0, 0, 5), AcGeVector3d(0, 0, 1)), AcGePoint3d(1, 2, 5),
         AcGePoint3d(4, 6, 5)},
        // Facing down, its first axis is the world's -X by the arbitrary-axis rule.
        {"upside down", Plane(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, -1)), AcGePoint3d(-1, 2, 0),
         AcGePoint3d(-4, 6, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_WorkPlane = c.plane;
        std::unique_ptr<AcDbLine> line(NewLine(1, 2, 0, 4, 6, 0));
        EXPECT_EQ(100, TransformFromXY(line.get(), GetXYToPlaneTransform(g_WorkPlane)));
        EXPECT_TRUE(SamePoint(c.start, line->startPoint()));
        EXPECT_TRUE(SamePoint(c.end, line->endPoint()));
    }
}

TEST_F(WorkPlaneTest, TransformsOfWhatIsNoEntity)
{
    EXPECT_EQ(100, TransformCurveToXY(nullptr, g_WorkPlane));
    EXPECT_EQ(100, TransformFromXY(nullptr));
    EXPECT_EQ(std::vector<std::wstring>{L"Error 402-50"}, TakeWarnings());
}
