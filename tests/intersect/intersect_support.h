// Helpers of the intersection tests: a run context with the tolerances of a
// search, element lists built one element per call (owned by the test), the
// passes a search runs on them and the faces the graph walk then finds.
#pragma once
#include "support/search_run.h"
#include "arx.h"
#include "geometry/element.h"
#include "geometry/fuzz_data.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

const double kPi = 3.14159265358979323846;


// Every test runs inside a command run's context, with the tolerances a
// search of main tolerance 0.01 derives and cancellation cleared.
class IntersectTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CAppContext* m_Context = nullptr;
};

// An element list that owns its elements.
class Elements
{
public:
    Elements() = default;
    Elements(const Elements&) = delete;
    Elements& operator=(const Elements&) = delete;
    ~Elements();

    CQndElement* Line(double x1, double y1, double x2, double y2);
    // Counter-clockwise arc of a circle between two angles.
    CQndElement* ArcOf(const AcGePoint2d& center, double radius, double from, double to);
    CQndElement* Circle(const AcGePoint2d& center, double radius);
    CQndElement* Ellipse(const AcGePoint2d& center, double major, double minor);
    // A clamped cubic spline of these control points.
    CQndElement* Spline(const std::vector<AcGePoint2d>& controlPoints);
    CQndElement* Point(double x, double y);
    CQndElement* Add(CQndElement* element);
    void Polygon(const std::vector<AcGePoint2d>& corners);

    ElementList m_List;
};

// Drawing curves owned by the test, reached by elements through a CurveList.
class PreparedCurves
{
public:
    PreparedCurves() = default;
    PreparedCurves(const PreparedCurves&) = delete;
    PreparedCurves& operator=(const PreparedCurves&) = delete;
    ~PreparedCurves();
    CurveList::iterator Add(AcRxObject* object);
    CurveList m_Curves;
};

// The passes of a search between element building and the graph walk, with
// the duplicate removal of the cleaning stage standing in for that stage:
// split at intersections, closed elements aside, coincident closed removed,
// open twins removed, links released.
void RunSearchPasses(ElementList& elements, ElementList& closed);

struct Faces
{
    std::vector<double> areas; // ascending
    double total = 0.0;
    int walks = 0;
    bool graphEmptied = false;
};
// The loops a search makes: one per closed element, then the faces of the
// walk over the open elements.
Faces FindFaces(const ElementList& elements, const ElementList& closed);

// Element type counts and the summed length of a list.
int CountType(const ElementList& elements, ElementType type);
double TotalLength(const ElementList& elements);
// True when some element of the list has an end within tol of p.
bool HasEndNear(const ElementList& elements, const AcGePoint2d& p, double tol);
std::string Describe(const ElementList& elements);
