// Construction, destruction, box, length and parameter tolerance of curve
// elements. The construction from drawing curves, with the conversion of
// drawing splines and ellipses to AcGe curves, is the engine's curve adapter.
#include "geometry/element.h"

#include "geometry/element_pool.h"
#include "geometry/fuzz_data.h"
#include "services/result_codes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

std::atomic<int32_t> g_ElementCounter{0};

namespace
{
// The block open on this thread, if any.
ElementIdBlock*& OpenIdBlock()
{
    static thread_local ElementIdBlock* block = nullptr;
    return block;
}
} // namespace

int32_t NextElementId()
{
    ElementIdBlock* const block = OpenIdBlock();
    if (block != nullptr)
        return block->m_Base + ++block->m_Taken;
    return ++g_ElementCounter;
}

ElementIdBlock::ElementIdBlock(int32_t base) : m_Base(base), m_Outer(OpenIdBlock())
{
    OpenIdBlock() = this;
}

ElementIdBlock::~ElementIdBlock()
{
    OpenIdBlock() = m_Outer;
}

namespace
{

const double kIntervalTol = 1e-12;

// ComputeLengthAndParamTol for a segment, called without virtual dispatch.
void LineLengthAndParamTol(const AcGeLineSeg2d& line, double& length, double& paramTol)
{
    const double lower = line.lowerParam();
    const double upper = line.upperParam();
    length = line.length(lower, upper, g_ElementalTol.equalPoint());
    paramTol = CFuzzData::m_ElementalFuzz / length * (upper - lower) * 0.45;
}

void SetInvertedBox(AcGePoint2d& boxMin, AcGePoint2d& boxMax)
{
    boxMin.set(DBL_MAX, DBL_MAX);
    boxMax.set(-DBL_MAX, -DBL_MAX);
}

void ExtendBox(AcGePoint2d& boxMin, AcGePoint2d& boxMax, const AcGePoint2d& p)
{
    if (p.x < boxMin.x)
        boxMin.x = p.x;
    if (p.y < boxMin.y)
        boxMin.y = p.y;
    if (p.x > boxMax.x)
        boxMax.x = p.x;
    if (p.y > boxMax.y)
        boxMax.y = p.y;
}

// The box of a segment's end points, as ComputeBox makes it from GetEndPoints.
void SetLineBox(const AcGeLineSeg2d& line, AcGePoint2d& boxMin, AcGePoint2d& boxMax)
{
    SetInvertedBox(boxMin, boxMax);
    ExtendBox(boxMin, boxMax, line.evalPoint(line.lowerParam()));
    ExtendBox(boxMin, boxMax, line.evalPoint(line.upperParam()));
}

} // namespace

const SampleTree& SampleTreeHolder::Tree() const
{
    static const SampleTree empty;
    return m_Tree ? *m_Tree : empty;
}

SplitParamSet& SplitParamSet::operator=(const SplitParamSet& other)
{
    if (this != &other)
    {
        SplitParamSet copy(other);
        std::swap(m_Block, copy.m_Block);
    }
    return *this;
}

SplitParamSet& SplitParamSet::operator=(std::initializer_list<double> values)
{
    SplitParamSet copy(values);
    std::swap(m_Block, copy.m_Block);
    return *this;
}

void SplitParamSet::clear()
{
    delete[] m_Block;
    m_Block = nullptr;
}

void SplitParamSet::SetSize(size_t size)
{
    BlockHeader header = Header();
    header.size = static_cast<uint32_t>(size);
    std::memcpy(m_Block, &header, sizeof(header));
}

void SplitParamSet::Reserve(size_t capacity)
{
    const BlockHeader old = m_Block ? Header() : BlockHeader{0, 0};
    if (capacity <= old.capacity)
        return;
    // One slot of the block is the header.
    if (capacity > UINT32_MAX - 1)
        throw std::length_error("SplitParamSet");
    size_t grown = old.capacity < 4 ? 4 : size_t(old.capacity) * 2;
    if (grown > UINT32_MAX - 1)
        grown = UINT32_MAX - 1;
    if (grown < capacity)
        grown = capacity;
    double* block = new double[grown + 1];
    if (m_Block)
        std::copy(m_Block + 1, m_Block + 1 + old.size, block + 1);
    const BlockHeader header = {old.size, static_cast<uint32_t>(grown)};
    std::memcpy(block, &header, sizeof(header));
    delete[] m_Block;
    m_Block = block;
}

std::pair<SplitParamSet::const_iterator, bool> SplitParamSet::insert(double value)
{
    const size_t count = size();
    const double* const first = begin();
    const double* const at = count > 0 ? std::lower_bound(first, first + count, value) : first;
    if (at != first + count && !(value < *at))
        return std::make_pair(at, false);
    const size_t offset = static_cast<size_t>(at - first);
    Reserve(count + 1);
    double* const data = Values();
    double* const place = data + offset;
    std::copy_backward(place, data + count, data + count + 1);
    *place = value;
    SetSize(count + 1);
    return std::make_pair(place, true);
}

void SplitParamSet::InsertMany(const double* values, size_t count)
{
    if (count == 0)
        return;
    if (count == 1)
    {
        insert(values[0]);
        return;
    }
    auto equivalent = [](double a, double b) { return !(a < b) && !(b < a); };
    // A stable sort keeps values that compare equal in their order, so that
    // the first of them stays, as it does when they are inserted one by one.
    std::vector<double> added(values, values + count);
    std::stable_sort(added.begin(), added.end());
    added.erase(std::unique(added.begin(), added.end(), equivalent), added.end());
    if (empty())
    {
        Reserve(added.size());
        std::copy(added.begin(), added.end(), Values());
        SetSize(added.size());
        return;
    }
    // std::merge takes the set's own value first of two that compare equal.
    std::vector<double> merged(size() + added.size());
    merged.erase(std::unique(merged.begin(),
                             std::merge(begin(), end(), added.begin(), added.end(), merged.begin()),
                             equivalent),
                 merged.end());
    Reserve(merged.size());
    std::copy(merged.begin(), merged.end(), Values());
    SetSize(merged.size());
}

static_assert(sizeof(CQndElement) <= element_pool::kElementSlotSize, "an element fits a pool slot");
static_assert(alignof(CQndElement) <= 8, "pool slots are aligned to 8");

void* CQndElement::operator new(size_t size)
{
    if (size > element_pool::kElementSlotSize)
        throw std::bad_alloc();
    return element_pool::Take(element_pool::kElementSlots);
}

void CQndElement::operator delete(void* element) noexcept
{
    element_pool::Give(element_pool::kElementSlots, element);
}

bool CQndElement::TestValidity(double value)
{
    if (!std::isfinite(value))
        m_Invalid = true;
    return !m_Invalid;
}

CQndElement::CQndElement(AcGeCurve2d* curve, ElementType type)
{
    m_Curve = curve;
    m_Type = type;
    m_Id = NextElementId();
    if (curve == nullptr)
    {
        m_Invalid = true;
        return;
    }
    switch (type)
    {
    case kArc:
    {
        const AcGeCircArc2d* arc = static_cast<const AcGeCircArc2d*>(curve);
        const AcGePoint2d centre = arc->center();
        TestValidity(arc->startAng());
        TestValidity(arc->endAng());
        TestValidity(arc->radius());
        TestValidity(centre.x);
        TestValidity(centre.y);
        break;
    }
    case kCircle:
    {
        const AcGeCircArc2d* circle = static_cast<const AcGeCircArc2d*>(curve);
        const AcGePoint2d centre = circle->center();
        TestValidity(circle->radius());
        TestValidity(centre.x);
        TestValidity(centre.y);
        break;
    }
    case kEllipse:
    {
        const AcGeEllipArc2d* ellipse = static_cast<const AcGeEllipArc2d*>(curve);
        const AcGeVector2d minor = ellipse->minorAxis();
        const AcGeVector2d major = ellipse->majorAxis();
        const AcGePoint2d centre = ellipse->center();
        TestValidity(minor.x);
        TestValidity(minor.y);
        TestValidity(major.x);
        TestValidity(major.y);
        TestValidity(centre.x);
        TestValidity(centre.y);
        break;
    }
    default:
    {
        AcGeInterval interval(kIntervalTol);
        curve->getInterval(interval);
        const AcGePoint2d upper = curve->evalPoint(interval.upperBound());
        const AcGePoint2d lower = curve->evalPoint(interval.lowerBound());
        TestValidity(upper.x);
        TestValidity(upper.y);
        TestValidity(lower.x);
        TestValidity(lower.y);
        break;
    }
    }
    if (m_Invalid)
        return;
    FinishConstruction();
}

CQndElement::CQndElement(const std::vector<AcGePoint3d>& points)
{
    if (points.empty())
        return;
    std::vector<AcGePoint2d> flat;
    flat.reserve(points.size());
    for (const AcGePoint3d& p : points)
        flat.push_back(AcGePoint2d(p.x, p.y));
    SetFromPoints(flat);
    ComputeBox();
    ComputeLengthAndParamTol(m_Curve, m_Length, m_ParamTol);
}

CQndElement::CQndElement(const std::vector<AcGePoint2d>& points)
{
    if (points.empty())
        return;
    if (points.size() == 2)
    {
        MakeLine(points[0], points[1]);
        return;
    }
    SetFromPoints(points);
    ComputeBox();
    ComputeLengthAndParamTol(m_Curve, m_Length, m_ParamTol);
}

CQndElement::CQndElement(const AcGePoint2d& start, const AcGePoint2d& end)
{
    MakeLine(start, end);
}

void CQndElement::MakeLine(const AcGePoint2d& start, const AcGePoint2d& end)
{
    // SetFromPoints, ComputeBox and ComputeLengthAndParamTol for two points,
    // without asking the new segment what it is.
    m_Invalid = !std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) ||
                !std::isfinite(end.y);
    AcGeLineSeg2d* line = NewLineSegment(AcGeLineSeg2d(start, end));
    m_Curve = line;
    m_Type = kLine;
    m_Id = NextElementId();
    SetLineBox(*line, m_BoxMin, m_BoxMax);
    LineLengthAndParamTol(*line, m_Length, m_ParamTol);
}

CQndElement::CQndElement(const AcGePoint2d& point)
{
    m_Point = new AcGePoint2d(point);
    m_Type = kPoint;
    m_Id = NextElementId();
    m_Invalid = !std::isfinite(point.x) || !std::isfinite(point.y);
    if (!m_Invalid)
    {
        ComputeBox();
        ComputeLengthAndParamTol(m_Curve, m_Length, m_ParamTol);
    }
}

CQndElement::CQndElement(const CQndElement& other)
{
    switch (other.m_Type)
    {
    case kLine:
    case kArc:
    case kCircle:
    case kNurbs:
    case kEllipse:
        if (const AcGeLineSeg2d* line = other.LineSegment())
            m_Curve = NewLineSegment(*line);
        else if (other.m_Curve != nullptr)
            m_Curve = static_cast<AcGeCurve2d*>(other.m_Curve->copy());
        break;
    case kPoint:
        if (other.m_Point != nullptr)
            m_Point = new AcGePoint2d(*other.m_Point);
        break;
    }
    m_Type = other.m_Type;
    m_Invalid = other.m_Invalid;
    m_Bridge = other.m_Bridge;
    m_BoxMin = other.m_BoxMin;
    m_BoxMax = other.m_BoxMax;
    m_Length = other.m_Length;
    m_ParamTol = other.m_ParamTol;
    // The copy gets samples of its own: shared tree values would dangle as soon
    // as the original is deleted.
    if (!other.m_Samples.empty() && m_Curve != nullptr)
    {
        std::set<double> params;
        for (const ElementSample& sample : other.m_Samples)
            params.insert(sample.first);
        BuildSamples(params);
    }
    m_Id = NextElementId();
}

CQndElement::~CQndElement()
{
    DeleteCurve();
    delete m_Point;
    // Most elements have no samples: the empty containers need no clearing.
    if (!m_SampleTree.empty())
        m_SampleTree.clear();
    if (!m_Samples.empty())
        m_Samples.clear();
    m_Source = CCurveLink();
    m_SplitParams.clear();
}

AcGeLineSeg2d* CQndElement::NewLineSegment(const AcGeLineSeg2d& line)
{
    return new (&m_LineStorage) AcGeLineSeg2d(line);
}

void CQndElement::DeleteCurve()
{
    AcGeCurve2d* inPlace = reinterpret_cast<AcGeLineSeg2d*>(&m_LineStorage);
    if (m_Curve == inPlace)
        m_Curve->~AcGeCurve2d();
    else
        delete m_Curve;
    m_Curve = nullptr;
}

void CQndElement::FinishConstruction()
{
    ComputeLengthAndParamTol(m_Curve, m_Length, m_ParamTol);
    if (m_Curve != nullptr && (m_Type == kNurbs || m_Type == kEllipse))
    {
        std::set<double> params;
        double step = 3 * CFuzzData::m_MainFuzz;
        GetDivisionParams(step, params);
        if (m_Type == kEllipse)
            RemoveCollinearParams(params);
        BuildSamples(params);
    }
    ComputeBox();
}

void CQndElement::SetFromPoints(const std::vector<AcGePoint2d>& points)
{
    m_Invalid = false;
    for (const AcGePoint2d& p : points)
    {
        TestValidity(p.x);
        TestValidity(p.y);
    }
    if (points.size() == 2)
    {
        DeleteCurve();
        m_Curve = NewLineSegment(AcGeLineSeg2d(points[0], points[1]));
        m_Type = kLine;
    }
    else if (points.size() == 3)
    {
        DeleteCurve();
        m_Curve = new AcGeCircArc2d(points[0], points[1], points[2]);
        m_Type = kArc;
    }
    else
        return;
    m_Id = NextElementId();
}

void CQndElement::ReleaseSource()
{
    m_Source = CCurveLink();
}

int CQndElement::ComputeBox()
{
    switch (m_Type)
    {
    case kLine:
    {
        AcGePoint2d ends[2];
        int count = 0;
        GetEndPoints(ends, count);
        SetInvertedBox(m_BoxMin, m_BoxMax);
        for (int i = 0; i < count; ++i)
            ExtendBox(m_BoxMin, m_BoxMax, ends[i]);
        break;
    }
    case kArc:
    {
        AcGePoint2d ends[2];
        int count = 0;
        GetEndPoints(ends, count);
        SetInvertedBox(m_BoxMin, m_BoxMax);
        for (int i = 0; i < count; ++i)
            ExtendBox(m_BoxMin, m_BoxMax, ends[i]);
        if (m_Curve != nullptr)
        {
            const AcGeCircArc2d* arc = static_cast<const AcGeCircArc2d*>(m_Curve);
            const AcGePoint2d c = arc->center();
            const double r = arc->radius();
            const AcGePoint2d axisPoints[4] = {AcGePoint2d(c.x - r, c.y), AcGePoint2d(c.x + r, c.y),
                                               AcGePoint2d(c.x, c.y - r),
                                               AcGePoint2d(c.x, c.y + r)};
            // An arc element always holds a circular arc; asked directly, its
            // final class answers without virtual calls.
            const bool circular = CircularArc() != nullptr;
            for (const AcGePoint2d& p : axisPoints)
                if (circular ? arc->isOn(p, g_ElementalTol) : m_Curve->isOn(p, g_ElementalTol))
                    ExtendBox(m_BoxMin, m_BoxMax, p);
        }
        break;
    }
    case kCircle:
        if (m_Curve != nullptr)
        {
            const AcGeCircArc2d* circle = static_cast<const AcGeCircArc2d*>(m_Curve);
            const AcGePoint2d c = circle->center();
            const double r = circle->radius();
            m_BoxMin.set(c.x - r, c.y - r);
            m_BoxMax.set(c.x + r, c.y + r);
        }
        break;
    case kNurbs:
    case kEllipse:
        if (!m_Samples.empty())
        {
            if (m_SampleTree.empty())
                SetInvertedBox(m_BoxMin, m_BoxMax);
            else
            {
                const BoostBox bounds = m_SampleTree.bounds();
                m_BoxMin.set(bounds.min_corner().get<0>(), bounds.min_corner().get<1>());
                m_BoxMax.set(bounds.max_corner().get<0>(), bounds.max_corner().get<1>());
            }
        }
        break;
    default:
        break;
    }
    return kResultOk;
}

int ComputeLengthAndParamTol(const AcGeCurve2d* curve, double& length, double& paramTol)
{
    length = 0.0;
    paramTol = 0.0;
    if (curve == nullptr)
        return kResultOk;
    if (curve->type() == AcGe::kLineSeg2d)
    {
        LineLengthAndParamTol(*static_cast<const AcGeLineSeg2d*>(curve), length, paramTol);
        return kResultOk;
    }
    AcGeInterval interval(kIntervalTol);
    curve->getInterval(interval);
    const double lower = interval.lowerBound();
    const double upper = interval.upperBound();
    length = curve->length(lower, upper, g_ElementalTol.equalPoint());
    paramTol = CFuzzData::m_ElementalFuzz / length * (upper - lower) * 0.45;
    return kResultOk;
}
