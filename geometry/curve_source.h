// The link of an element to the prepared drawing curve it was made from. While
// it is linked, an element asks that curve for the point at a parameter, the
// parameter of a point, its middle and end points, whether it is closed, and
// to be split; it asks through CCurveSource, which the engine's curve adapter
// implements over the host's curves. Geometry reads no drawing curve itself.
#pragma once
#include "arx.h"
#include "geometry/curve_list.h"
#include "geometry/element_pool.h"

#include <list>

class CQndElement;

// The element list of geometry/element.h.
typedef std::list<CQndElement*, element_pool::NodeAllocator<CQndElement*>> ElementList;

class CCurveSource
{
public:
    // Every query answers false, writing nothing, when the entry at curve is
    // not a curve; otherwise as the drawing curve answers.
    virtual bool GetPointAtParam(CurveList::iterator curve, double param,
                                 AcGePoint2d& point) const = 0;
    virtual bool GetParamAtPoint(CurveList::iterator curve, const AcGePoint2d& point,
                                 double& param) const = 0;
    // The point halfway along the curve (byLength) or at the middle parameter;
    // the origin when the curve cannot give it.
    virtual bool GetMidPoint(CurveList::iterator curve, bool byLength,
                             AcGePoint2d& point) const = 0;
    // Start and end point; the origin for one the curve cannot give.
    virtual bool GetEndPoints(CurveList::iterator curve, AcGePoint2d& start,
                              AcGePoint2d& end) const = 0;
    virtual bool IsClosed(CurveList::iterator curve) const = 0;
    // Elements of the pieces of the curve split at params (ascending; the
    // curve's own ends are dropped first), unlinked, appended to out. kResultOk
    // when the curve was split, else kResultNone.
    virtual int Split(CurveList::iterator curve, std::list<double>& params,
                      ElementList& out) const = 0;

protected:
    ~CCurveSource() = default;
};

// An element's link: the reader of its drawing curve and the curve's place in
// the CurveList; empty (no reader) for an element that is not linked.
struct CCurveLink
{
    const CCurveSource* m_Reader = nullptr;
    CurveList::iterator m_Curve{};

    CCurveLink() = default;
    CCurveLink(const CCurveSource& reader, CurveList::iterator curve)
        : m_Reader(&reader), m_Curve(curve)
    {
    }
    bool empty() const { return m_Reader == nullptr; }
};
