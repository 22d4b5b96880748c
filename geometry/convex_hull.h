// The cluster hull: the outline drawn around a cluster of nearby element ends.
// Ends strung out along a line make a chain (an open polyline through them in
// order), ends spread out in two dimensions make a ring (a closed outline
// around them). A ring sharing ends with an older ring whose outline overlaps
// it takes that ring over. The hull's edges later become the line elements
// that bridge the gaps. Every hull lives in the registry g_HullMap, which owns
// it.
#pragma once
#include "geometry/element.h"
#include "geometry/geometry_types.h"

#include <boost/any.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/ptr_container/ptr_map.hpp>

#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <utility>
#include <vector>

class CQndConvexHull;

typedef boost::ptr_map<int, CQndConvexHull> HullMap;
// A hull reference: the hull's position in g_HullMap.
typedef HullMap::iterator HullRef;

// What a fix point belongs to: nothing yet (empty), the inside of a ring
// or the hull whose vertex it is (a HullRef). Held in place rather than in a
// boost::any, so that writing a slot never allocates: a large plan writes
// hundreds of thousands of them.
class HullSlot
{
public:
    HullSlot() : m_State(kEmpty) {}

    bool empty() const { return m_State == kEmpty; }
    bool IsInside() const { return m_State == kInside; }
    // The hull whose vertex the fix point is, or null.
    const HullRef* Hull() const { return m_State == kVertex ? &m_Hull : nullptr; }

    void SetInside() { m_State = kInside; }
    void SetHull(const HullRef& hull)
    {
        m_State = kVertex;
        m_Hull = hull;
    }

private:
    enum State
    {
        kEmpty,
        kInside,
        kVertex
    };
    State m_State;
    HullRef m_Hull;
};
typedef std::deque<HullSlot> HullSlotDeque;
// The address of a slot in its HullSlotDeque. Unlike a deque iterator it
// stays valid while further slots are appended at the end.
typedef HullSlot* HullSlotRef;
// A fix point's position and its slot; two values name the same fix point
// exactly when their slot references are equal.
typedef std::pair<BoostPoint, HullSlotRef> FixPointValue;
// The fix points of one cluster; the hull reads their points and reads and
// writes their slots.
typedef std::vector<FixPointValue> ClusterMembers;

typedef bg::model::linestring<BoostPoint> BoostChain;
typedef bg::model::multi_polygon<BoostPolygon> BoostMultiPolygon;

// Owns every hull still registered; erasing an entry destroys its hull.
extern HullMap g_HullMap;
// Raised by every hull constructor, never reset: the first hull has id 1.
extern int g_HullCounter;

// Orders hull references by the id of the hulls they name.
struct HullIdLess
{
    bool operator()(const HullRef& a, const HullRef& b) const;
};
typedef std::set<HullRef, HullIdLess> HullRefSet;

const int kHullChain = 0;
const int kHullRing = 1;

class CQndConvexHull
{
public:
    // Builds the hull of at least two members, at least one of them with an
    // empty slot, writes the slots of the members it uses and registers the
    // hull in g_HullMap, which owns it from then on.
    explicit CQndConvexHull(ClusterMembers& members);
    // Frees the containers only; neither the registry nor any slot is touched.
    ~CQndConvexHull();

    CQndConvexHull(const CQndConvexHull&) = delete;
    CQndConvexHull& operator=(const CQndConvexHull&) = delete;

    // Hulls are made on zero-filled storage.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;

    // One new line element per edge, appended to out. 100.
    int AppendEdgeElements(ElementList& out) const;
    // Erases the inner rings of a ring that fit within limit of their centre. 100.
    int RemoveSmallInnerRings(const double& limit);
    // The envelope of the ring outline or of the chain; box is filled and returned.
    BoostBox& GetBoundingBox(BoostBox& box) const;

    // Hull processing: crossings of an element with a ring outline (the
    // element's parameters into params, the points into the outline), the
    // touch test of two hulls and the closest vertices of two hulls.
    int IntersectElement(const CQndElement& element, std::list<double>& params);
    bool Touches(const CQndConvexHull& other) const;
    int FindClosestPoints(const CQndConvexHull& other, std::deque<AcGePoint2d>& out) const;

    HullRefSet m_AbsorbedHulls;
    bool m_Absorbed;
    BoostPolygon m_Polygon;
    BoostChain m_Chain;
    BoostPoint m_Centre;
    // The members of a ring by (angle about the centre, squared distance),
    // of a chain by squared distance from its start; equal keys keep the
    // members' order. Both are emptied once the outline is made.
    struct RingEntry
    {
        std::pair<double, double> m_Key;
        FixPointValue m_Member;
    };
    struct ChainEntry
    {
        double m_Key;
        FixPointValue m_Member;
    };
    std::vector<RingEntry> m_RingOrder;
    std::vector<ChainEntry> m_ChainOrder;
    int m_Id;
    HullRef m_MapPos;
    HullRef m_Absorber;
    int m_Kind;
    HullRefSet m_TouchingHulls;

private:
    void ClassifyCluster(const ClusterMembers& members);
    void InsertMember(const FixPointValue& member);
    void ScanRing();
    void CollectRing();
    void MergeTouchingRings();
    void CollectChain();
    // The ring hull named by a slot, followed to its absorber; added to
    // m_TouchingHulls.
    void NoteTouchingHull(const HullSlot& slot);
};

// The turn test of the ring scan: b stays on the ring when the path a, b, c
// turns left, runs straight or turns right by less than pi - 3.1.
bool IsHullTurn(const BoostPoint& a, const BoostPoint& b, const BoostPoint& c);
bool MemberXLess(const FixPointValue& a, const FixPointValue& b);
bool MemberYLess(const FixPointValue& a, const FixPointValue& b);
