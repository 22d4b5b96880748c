// Construction, merging and edges of cluster hulls.
#include "geometry/convex_hull.h"

#include "services/result_codes.h"
#include "win.h"

#include <boost/geometry/geometries/multi_point.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

HullMap g_HullMap;
int g_HullCounter = 0;

namespace
{

// The outline turns right by at most pi - kHullTurnLimit at a vertex that stays.
const double kHullTurnLimit = 3.1;
// A hull whose extreme members lie this fraction of their distance off the
// line through them is a ring.
const double kRingThreshold = 0.05;

double SquaredDistance(const BoostPoint& a, const BoostPoint& b)
{
    const double dx = bg::get<0>(a) - bg::get<0>(b);
    const double dy = bg::get<1>(a) - bg::get<1>(b);
    return dx * dx + dy * dy;
}

AcGePoint2d ToAcGe(const BoostPoint& point)
{
    return AcGePoint2d(bg::get<0>(point), bg::get<1>(point));
}

// Links of the ring scan: the live members as a circle in key order.
struct RingLink
{
    size_t m_Next;
    size_t m_Previous;
};

// The centroid of a ring or polygon; false when it has no area to weigh.
template <typename Geometry> bool TryCentroid(const Geometry& geometry, BoostPoint& centre)
{
    const double area = bg::area(geometry);
    if (!(area != 0.0) || !std::isfinite(area))
        return false;
    try
    {
        bg::centroid(geometry, centre);
    }
    catch (const bg::exception&)
    {
        return false;
    }
    return std::isfinite(bg::get<0>(centre)) && std::isfinite(bg::get<1>(centre));
}

template <typename Points> void AppendLineElements(const Points& points, ElementList& out)
{
    std::vector<AcGePoint2d> ends(2);
    for (size_t i = 1; i < points.size(); ++i)
    {
        ends[0] = ToAcGe(points[i - 1]);
        ends[1] = ToAcGe(points[i]);
        out.push_back(new CQndElement(ends));
        out.back()->m_Bridge = true;
    }
}

} // namespace

bool HullIdLess::operator()(const HullRef& a, const HullRef& b) const
{
    return a->second->m_Id < b->second->m_Id;
}

bool MemberXLess(const FixPointValue& a, const FixPointValue& b)
{
    return bg::get<0>(a.first) < bg::get<0>(b.first);
}

bool MemberYLess(const FixPointValue& a, const FixPointValue& b)
{
    return bg::get<1>(a.first) < bg::get<1>(b.first);
}

bool IsHullTurn(const BoostPoint& a, const BoostPoint& b, const BoostPoint& c)
{
    const AcGeVector3d u(bg::get<0>(c) - bg::get<0>(b), bg::get<1>(c) - bg::get<1>(b), 0.0);
    const AcGeVector3d w(bg::get<0>(a) - bg::get<0>(b), bg::get<1>(a) - bg::get<1>(b), 0.0);
    if (u.crossProduct(w).z < 0.0)
        return w.angleTo(u, AcGeVector3d::kZAxis) >= kHullTurnLimit;
    return true;
}

void* CQndConvexHull::operator new(std::size_t size)
{
    void* memory = ::operator new(size);
    std::memset(memory, 0, size);
    return memory;
}

void CQndConvexHull::operator delete(void* memory) noexcept
{
    ::operator delete(memory);
}

CQndConvexHull::CQndConvexHull(ClusterMembers& members)
    : m_Absorbed(false), m_Centre(0.0, 0.0), m_Id(0), m_Kind(kHullChain)
{
    m_Id = ++g_HullCounter;
    int key = m_Id;
    m_MapPos = g_HullMap.insert(key, this).first;
    m_Absorber = m_MapPos;

    ClassifyCluster(members);
    if (m_Kind == kHullRing)
        m_RingOrder.reserve(members.size());
    else
        m_ChainOrder.reserve(members.size());
    for (const FixPointValue& member : members)
        InsertMember(member);
    // Stable, so that equal keys keep the members' order.
    if (m_Kind == kHullRing)
        std::stable_sort(m_RingOrder.begin(), m_RingOrder.end(),
                         [](const RingEntry& a, const RingEntry& b) { return a.m_Key < b.m_Key; });
    else
        std::stable_sort(m_ChainOrder.begin(), m_ChainOrder.end(),
                         [](const ChainEntry& a, const ChainEntry& b)
                         { return a.m_Key < b.m_Key; });
    if (m_Kind == kHullRing)
    {
        ScanRing();
        CollectRing();
        MergeTouchingRings();
    }
    else
        CollectChain();
}

CQndConvexHull::~CQndConvexHull() = default;

void CQndConvexHull::ClassifyCluster(const ClusterMembers& members)
{
    if (members.empty())
        return;
    const auto xRange = std::minmax_element(members.begin(), members.end(), MemberXLess);
    const auto yRange = std::minmax_element(members.begin(), members.end(), MemberYLess);
    const double dx2 = SquaredDistance(xRange.first->first, xRange.second->first);
    const double dy2 = SquaredDistance(yRange.first->first, yRange.second->first);

    ClusterMembers::const_iterator start = yRange.first;
    BoostSegment extremes(yRange.first->first, yRange.second->first);
    double length2 = dy2;
    if (dx2 > dy2)
    {
        start = xRange.first;
        extremes = BoostSegment(xRange.first->first, xRange.second->first);
        length2 = dx2;
    }
    const double threshold = kRingThreshold * std::sqrt(length2);

    m_Kind = kHullChain;
    for (const FixPointValue& member : members)
        if (bg::distance(member.first, extremes) > threshold)
        {
            m_Kind = kHullRing;
            break;
        }

    if (m_Kind == kHullChain)
    {
        m_Centre = start->first;
        return;
    }
    // Vectors rather than the deques of BoostPolygon: the same hull and the
    // same centroid, without a deque's buffers for every cluster.
    bg::model::multi_point<BoostPoint> points;
    points.reserve(members.size());
    for (const FixPointValue& member : members)
        points.push_back(member.first);
    bg::model::polygon<BoostPoint, false, true, std::vector, std::vector> hull;
    hull.outer().reserve(members.size() + 1);
    bg::convex_hull(points, hull);
    if (!TryCentroid(hull, m_Centre) && !hull.outer().empty())
        m_Centre = hull.outer().front();
}

void CQndConvexHull::InsertMember(const FixPointValue& member)
{
    const double distance2 = SquaredDistance(m_Centre, member.first);
    if (m_Kind == kHullRing)
    {
        const AcGeVector3d direction(bg::get<0>(member.first) - bg::get<0>(m_Centre),
                                     bg::get<1>(member.first) - bg::get<1>(m_Centre), 0.0);
        const double angle = AcGeVector3d::kXAxis.angleTo(direction, AcGeVector3d::kZAxis);
        m_RingOrder.push_back(RingEntry{std::make_pair(angle, distance2), member});
    }
    else
        m_ChainOrder.push_back(ChainEntry{distance2, member});
}

void CQndConvexHull::NoteTouchingHull(const HullSlot& slot)
{
    const HullRef* ref = slot.Hull();
    if (ref == nullptr)
        return;
    const CQndConvexHull* hull = (*ref)->second;
    if (hull->m_Kind != kHullRing)
        return;
    m_TouchingHulls.insert(hull->m_Absorbed ? hull->m_Absorber : *ref);
}

void CQndConvexHull::ScanRing()
{
    const size_t count = m_RingOrder.size();
    if (count < 2)
        return;
    // The farthest point is surely a vertex of the outline; the first of equals.
    size_t start = 0;
    for (size_t i = 1; i < count; ++i)
        if (m_RingOrder[i].m_Key.second > m_RingOrder[start].m_Key.second)
            start = i;

    // The members as a circle in key order; a member that leaves the outline
    // is unlinked and marked by linking it to itself past the end.
    static thread_local std::vector<RingLink> links;
    links.resize(count);
    for (size_t i = 0; i < count; ++i)
        links[i] = RingLink{i + 1 == count ? 0 : i + 1, i == 0 ? count - 1 : i - 1};
    const size_t gone = count;

    size_t a = start;
    size_t b = links[a].m_Next;
    size_t c = links[b].m_Next;
    while (b != start)
    {
        if (IsHullTurn(m_RingOrder[a].m_Member.first, m_RingOrder[b].m_Member.first,
                       m_RingOrder[c].m_Member.first))
        {
            a = links[a].m_Next;
            b = links[b].m_Next;
            c = links[c].m_Next;
            continue;
        }
        HullSlot& slot = *m_RingOrder[b].m_Member.second;
        if (slot.Hull() != nullptr)
            NoteTouchingHull(slot);
        else if (slot.empty())
            slot.SetInside();
        links[links[b].m_Previous].m_Next = links[b].m_Next;
        links[links[b].m_Next].m_Previous = links[b].m_Previous;
        links[b].m_Next = gone;
        if (a != start)
        {
            b = a;
            a = links[a].m_Previous;
        }
        else
        {
            b = c;
            c = links[c].m_Next;
        }
    }

    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (links[i].m_Next != gone)
            m_RingOrder[kept++] = m_RingOrder[i];
    m_RingOrder.resize(kept);
}

void CQndConvexHull::CollectRing()
{
    BoostRing& ring = m_Polygon.outer();
    for (const RingEntry& entry : m_RingOrder)
    {
        ring.push_back(entry.m_Member.first);
        HullSlot& slot = *entry.m_Member.second;
        NoteTouchingHull(slot);
        slot.SetHull(m_MapPos);
    }
    if (!ring.empty())
        ring.push_back(ring.front());
}

void CQndConvexHull::MergeTouchingRings()
{
    for (const HullRef& ref : m_TouchingHulls)
    {
        CQndConvexHull* other = ref->second;
        if (other == this)
            continue;
        try
        {
            BoostMultiPolygon united;
            bg::union_(m_Polygon, other->m_Polygon, united);
            if (united.size() != 1)
                continue;
            m_Polygon = std::move(united.front());
            m_AbsorbedHulls.insert(other->m_AbsorbedHulls.begin(), other->m_AbsorbedHulls.end());
            m_AbsorbedHulls.insert(ref);
            other->m_AbsorbedHulls.clear();
        }
        catch (const bg::exception& error)
        {
            OutputDebugStringA(error.what());
        }
    }
    for (const HullRef& ref : m_AbsorbedHulls)
    {
        ref->second->m_Absorbed = true;
        ref->second->m_Absorber = m_MapPos;
    }
    m_TouchingHulls.clear();
    std::vector<RingEntry>().swap(m_RingOrder);
}

void CQndConvexHull::CollectChain()
{
    // A chain never starts or ends at a fix point that a hull already holds.
    size_t first = 0;
    size_t last = m_ChainOrder.size();
    while (first < last && !m_ChainOrder[first].m_Member.second->empty())
        ++first;
    while (first < last && !m_ChainOrder[last - 1].m_Member.second->empty())
        --last;
    for (size_t i = first; i < last; ++i)
    {
        m_Chain.push_back(m_ChainOrder[i].m_Member.first);
        m_ChainOrder[i].m_Member.second->SetHull(m_MapPos);
    }
    std::vector<ChainEntry>().swap(m_ChainOrder);
}

int CQndConvexHull::AppendEdgeElements(ElementList& out) const
{
    if (m_Kind == kHullRing)
    {
        AppendLineElements(m_Polygon.outer(), out);
        for (const BoostRing& inner : m_Polygon.inners())
            AppendLineElements(inner, out);
    }
    else
        AppendLineElements(m_Chain, out);
    return kResultOk;
}

int CQndConvexHull::RemoveSmallInnerRings(const double& limit)
{
    if (m_Kind != kHullRing)
        return kResultOk;
    auto& inners = m_Polygon.inners();
    for (auto inner = inners.begin(); inner != inners.end();)
    {
        BoostPoint centre(0.0, 0.0);
        if (!TryCentroid(*inner, centre) && !inner->empty())
            centre = inner->front();
        double radius = 0.0;
        for (const BoostPoint& point : *inner)
            radius = std::max(radius, bg::distance(centre, point));
        if (radius <= limit)
            inner = inners.erase(inner);
        else
            ++inner;
    }
    return kResultOk;
}

BoostBox& CQndConvexHull::GetBoundingBox(BoostBox& box) const
{
    if (m_Kind == kHullRing)
        bg::envelope(m_Polygon, box);
    else
        bg::envelope(m_Chain, box);
    return box;
}
