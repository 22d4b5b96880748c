// Helpers of the intersection tests: the shared run context with the
// tolerances of a search of main tolerance 0.01 and element lists
// (support/element_fixture.h), the passes a search runs on them and the faces
// the graph walk then finds.
#pragma once
#include "support/element_fixture.h"

#include <string>
#include <vector>

// Every test runs inside a command run's context, with the tolerances a
// search of main tolerance 0.01 derives, boundary optimisation off and
// cancellation cleared.
class IntersectTest : public SearchRunTest
{
protected:
    IntersectTest() : SearchRunTest(0.01) {}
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
