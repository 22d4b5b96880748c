// One 2-D curve element of the boundary search: a line segment, circular arc,
// circle, point, NURBS curve or elliptical arc on the XY plane, with its id,
// box, length, parameter tolerance, split parameters and, for NURBS and
// elliptical arcs, a row of samples indexed by an R*-tree. While an element is
// linked (m_Source names a CurveList entry and its reader) several queries ask
// the prepared drawing curve, through CCurveSource, instead of the AcGe copy.
#pragma once
#include "arx.h"
#include "geometry/curve_list.h"
#include "geometry/curve_source.h"
#include "geometry/element_pool.h"
#include "geometry/geometry_types.h"

#include <boost/any.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

enum ElementType : int16_t
{
    kLine = 0,
    kArc = 1,
    kCircle = 2,
    kPoint = 3,
    kNurbs = 4,
    kEllipse = 5
};

class CQndElement;

// Owns its elements (DeleteElements empties one). Its nodes come from the
// element pool.
typedef std::list<CQndElement*, element_pool::NodeAllocator<CQndElement*>> ElementList;

// A sample: its curve parameter and, in the any, the SampleTree::const_iterator
// of the tree value that carries its point.
typedef std::pair<double, boost::any> ElementSample;

// An element's samples in a row on the heap, reached through one pointer: an
// element without samples (all but NURBS and elliptical ones) carries only
// that null pointer. The row is filled before tree values name its samples
// and does not grow afterwards; swap moves the samples, and the iterators
// that name them, together.
class SampleRow
{
public:
    typedef std::vector<ElementSample> Row;
    typedef ElementSample value_type;
    typedef Row::iterator iterator;
    typedef Row::const_iterator const_iterator;
    typedef Row::size_type size_type;

    SampleRow() = default;
    SampleRow(const SampleRow& other) : m_Row(other.m_Row ? new Row(*other.m_Row) : nullptr) {}
    SampleRow& operator=(const SampleRow& other)
    {
        SampleRow copy(other);
        swap(copy);
        return *this;
    }

    iterator begin() { return m_Row ? m_Row->begin() : iterator(); }
    iterator end() { return m_Row ? m_Row->end() : iterator(); }
    const_iterator begin() const { return m_Row ? m_Row->cbegin() : const_iterator(); }
    const_iterator end() const { return m_Row ? m_Row->cend() : const_iterator(); }
    size_type size() const { return m_Row ? m_Row->size() : 0; }
    bool empty() const { return !m_Row || m_Row->empty(); }
    ElementSample& operator[](size_type i) { return (*m_Row)[i]; }
    const ElementSample& operator[](size_type i) const { return (*m_Row)[i]; }
    ElementSample& front() { return m_Row->front(); }
    const ElementSample& front() const { return m_Row->front(); }
    ElementSample& back() { return m_Row->back(); }
    const ElementSample& back() const { return m_Row->back(); }

    void push_back(const ElementSample& sample)
    {
        if (!m_Row)
            m_Row.reset(new Row);
        m_Row->push_back(sample);
    }
    void reserve(size_type count)
    {
        if (!m_Row)
            m_Row.reset(new Row);
        m_Row->reserve(count);
    }
    void clear() { m_Row.reset(); }
    void swap(SampleRow& other) { m_Row.swap(other.m_Row); }

private:
    std::unique_ptr<Row> m_Row;
};

typedef SampleRow SampleDeque;
typedef std::pair<BoostPoint, SampleDeque::iterator> SampleValue;
typedef bgi::rtree<SampleValue, bgi::rstar<16, 4, 4, 32>> SampleTree;

// An element's sample tree on the heap, reached through one pointer, with the
// tree's own interface for what elements ask of it: an element without samples
// carries only that null pointer. Assigning a tree moves it to the heap;
// iterators into it stay valid until the holder is cleared or assigned again.
class SampleTreeHolder
{
public:
    typedef SampleTree::const_iterator const_iterator;
    typedef SampleTree::size_type size_type;
    typedef SampleTree::bounds_type bounds_type;

    SampleTreeHolder() = default;
    SampleTreeHolder(const SampleTreeHolder&) = delete;
    SampleTreeHolder& operator=(const SampleTreeHolder&) = delete;
    SampleTreeHolder& operator=(SampleTree&& tree)
    {
        if (tree.empty())
            m_Tree.reset();
        else
            m_Tree.reset(new SampleTree(std::move(tree)));
        return *this;
    }

    bool empty() const { return !m_Tree || m_Tree->empty(); }
    size_type size() const { return m_Tree ? m_Tree->size() : 0; }
    void clear() { m_Tree.reset(); }
    bounds_type bounds() const { return Tree().bounds(); }
    const_iterator begin() const { return Tree().begin(); }
    const_iterator end() const { return Tree().end(); }
    template <class Predicates, class OutIterator>
    size_type query(const Predicates& predicates, OutIterator out) const
    {
        return m_Tree ? m_Tree->query(predicates, out) : 0;
    }

private:
    const SampleTree& Tree() const;

    std::unique_ptr<SampleTree> m_Tree;
};

// Closest point and, for sampled NURBS elements, its curve parameter (double).
typedef std::pair<AcGePoint2d, boost::any> ClosestPointResult;
// Points with a caller's payload (RemoveCollinearPoints).
typedef std::list<std::pair<AcGePoint2d, boost::any>> PayloadPointList;

// An element's split parameters: ascending doubles, each kept once, with the
// meaning and the insertion rules of a std::set<double> (of values that
// compare equal, such as 0 and -0, the one inserted first stays), held in one
// block of the heap that is taken only when the first parameter comes. The
// set itself is that block's pointer: the block's first slot holds the count
// and the capacity, the values follow it.
class SplitParamSet
{
public:
    typedef double value_type;
    typedef const double* const_iterator;
    typedef const_iterator iterator;
    typedef size_t size_type;

    SplitParamSet() = default;
    SplitParamSet(std::initializer_list<double> values) { insert(values.begin(), values.end()); }
    SplitParamSet(const SplitParamSet& other) { insert(other.begin(), other.end()); }
    SplitParamSet& operator=(const SplitParamSet& other);
    SplitParamSet& operator=(std::initializer_list<double> values);
    ~SplitParamSet() { delete[] m_Block; }

    const_iterator begin() const { return m_Block ? m_Block + 1 : nullptr; }
    const_iterator end() const { return m_Block ? m_Block + 1 + Header().size : nullptr; }
    size_type size() const { return m_Block ? Header().size : 0; }
    bool empty() const { return size() == 0; }
    // Empties the set and gives its block back.
    void clear();

    std::pair<const_iterator, bool> insert(double value);
    template <class Iterator> void insert(Iterator first, Iterator last)
    {
        for (; first != last; ++first)
            insert(static_cast<double>(*first));
    }
    // Inserts count values as inserting them one by one in their order
    // does, sorting them once instead of moving the set's tail for each.
    void InsertMany(const double* values, size_t count);

private:
    struct BlockHeader
    {
        uint32_t size;
        uint32_t capacity;
    };
    static_assert(sizeof(BlockHeader) == sizeof(double), "the header takes one slot");

    BlockHeader Header() const
    {
        BlockHeader header;
        std::memcpy(&header, m_Block, sizeof(header));
        return header;
    }
    void SetSize(size_t size);
    double* Values() { return m_Block + 1; }
    void Reserve(size_t capacity);

    // Null while the set has never held a value.
    double* m_Block = nullptr;
};

// Process-wide element id counter; ids start at 1 and are never reused. Any
// thread may take ids from it.
extern std::atomic<int32_t> g_ElementCounter;

// The id for an element being made on this thread: the next of
// g_ElementCounter, or, while an ElementIdBlock is open on the thread, the
// block's next id.
int32_t NextElementId();

// While open on a thread, the elements made there get the ids m_Base + 1,
// m_Base + 2, ... without touching g_ElementCounter. A parallel phase opens
// one per item on its workers, all with the counter's value as the base, so
// each item's elements are newer than every element from before and ordered
// among themselves as they were made. Once the items are done the caller
// moves each item's ids up by the ids the items before it took (m_Taken
// summed up in item order) and the counter by all of them, so that every
// element has the id a single thread would have given it.
class ElementIdBlock
{
public:
    explicit ElementIdBlock(int32_t base);
    ~ElementIdBlock();
    ElementIdBlock(const ElementIdBlock&) = delete;
    ElementIdBlock& operator=(const ElementIdBlock&) = delete;

    const int32_t m_Base;
    // The ids handed out so far.
    int32_t m_Taken = 0;

private:
    ElementIdBlock* m_Outer;
};

class CQndElement
{
public:
    // From a prepared drawing curve; the element starts linked to it. The
    // engine's curve adapter builds it (engine/curve_adapter.cpp).
    explicit CQndElement(CurveList::iterator source);
    // Takes ownership of curve.
    CQndElement(AcGeCurve2d* curve, ElementType type);
    // Two points: a line segment; three points: an arc through them.
    explicit CQndElement(const std::vector<AcGePoint3d>& points);
    explicit CQndElement(const std::vector<AcGePoint2d>& points);
    // A point element.
    explicit CQndElement(const AcGePoint2d& point);
    // A line segment from two points, as the points constructor makes it; of
    // finite points, the element the drawing line between them gives.
    CQndElement(const AcGePoint2d& start, const AcGePoint2d& end);
    // A working copy with its own id, unlinked.
    CQndElement(const CQndElement& other);
    ~CQndElement();

    CQndElement& operator=(const CQndElement&) = delete;

    // Elements live in the element pool (geometry/element_pool.h).
    static void* operator new(size_t size);
    static void operator delete(void* element) noexcept;

    // Orders ElementList positions (and element pointers) by m_Id.
    struct ElementComparator2;

    // Construction helpers.
    void SetFromPoints(const std::vector<AcGePoint2d>& points);
    void ReleaseSource();
    int ComputeBox();

    // Queries.
    AcGePoint2d GetPointAtParam(double param) const;
    bool GetParamAtPoint(const AcGePoint2d& point, double& param) const;
    AcGePoint2d GetStartPoint() const;
    AcGePoint2d GetEndPoint() const;
    AcGePoint2d GetMidPoint() const;
    int GetEndPoints(std::deque<AcGePoint2d>& out) const;
    // What GetEndPoints gives, without a container: count (0, 1 or 2) points
    // are written to ends, start first; the result is that of GetEndPoints.
    int GetEndPoints(AcGePoint2d (&ends)[2], int& count) const;
    AcGeInterval GetInterval() const;
    bool IsClosed() const;
    bool IsParamInside(double param) const;
    double GetBulge() const;
    bool IntersectWith(const CQndElement& other, std::list<double>& mine,
                       std::list<double>& theirs) const;
    // The same parameters appended to vectors, which a caller can reuse
    // from one pair to the next instead of allocating a node per parameter.
    bool IntersectWith(const CQndElement& other, std::vector<double>& mine,
                       std::vector<double>& theirs) const;
    ClosestPointResult GetClosestPoint(const AcGePoint2d& query) const;
    int GetExtremePoints(std::list<AcGePoint3d>& out) const;
    int GetSamplePoints(std::deque<AcGePoint2d>& out) const;

    // Division and sampling.
    int GetDivisionParams(double& length, std::set<double>& out) const;
    int GetDivisionPoints(double length, std::map<double, AcGePoint3d>& out) const;
    int GetEqualStepPoints(int count, std::list<AcGePoint2d>& out) const;
    int GetEvenDivisionPoints(double step, std::list<AcGePoint2d>& out) const;
    int RemoveCollinearParams(std::set<double>& params) const;
    void BuildSamples(const std::set<double>& params);

    // Splitting.
    int SplitAtParams(std::list<double>& params, ElementList& out);
    int SplitAtSplitParams(ElementList& out);
    bool SplitAtExtremePoint(ElementList& out);
    int GetCollapsePoints(std::list<AcGePoint2d>& out) const;

    // Chords for the segment trees.
    int GetChordSegments(std::deque<BoostSegment>& out) const;
    void SetBoxFromSegments(const std::deque<BoostSegment>& segments);

    bool IsLinked() const { return !m_Source.empty(); }

    // The members the passes read of every element come first, with the
    // segment of a line element right after them, so that they share the
    // fewest cache lines; the small fields are packed together.
    ElementType m_Type = kLine;
    bool m_Invalid = false;
    // A hull edge or a bridge: closes a gap, bounds no area of its own.
    bool m_Bridge = false;
    int32_t m_Id = 0;
    AcGeCurve2d* m_Curve = nullptr;
    AcGePoint2d* m_Point = nullptr;
    // The drawing curve while linked; empty after ReleaseSource.
    CCurveLink m_Source;
    AcGePoint2d m_BoxMin;
    AcGePoint2d m_BoxMax;
    double m_Length = 0.0;
    double m_ParamTol = 0.0;

private:
    // Room for the segment of a line element, so that the commonest element
    // takes one allocation instead of two; m_Curve points here while it
    // holds one (see NewLineSegment, DeleteCurve).
    typedef std::aligned_storage<sizeof(AcGeLineSeg2d), alignof(AcGeLineSeg2d)>::type LineStorage;
    LineStorage m_LineStorage;

public:
    SplitParamSet m_SplitParams;
    SampleDeque m_Samples;
    SampleTreeHolder m_SampleTree;

private:
    AcGeLineSeg2d* NewLineSegment(const AcGeLineSeg2d& line);
    void DeleteCurve();

    void MakeLine(const AcGePoint2d& start, const AcGePoint2d& end);
    void FinishConstruction();
    bool TestValidity(double value);
    // The curve as a line segment or circular arc when it is one, else null:
    // the hot queries call these final classes directly.
    const AcGeLineSeg2d* LineSegment() const;
    const AcGeCircArc2d* CircularArc() const;
    template <class Sink> bool Intersect(const CQndElement& other, Sink sink) const;
    template <class Params> int SplitLineAt(const Params& params, ElementList& out);
};

inline const AcGeLineSeg2d* CQndElement::LineSegment() const
{
    if (m_Type != kLine || m_Curve == nullptr || m_Curve->type() != AcGe::kLineSeg2d)
        return nullptr;
    return static_cast<const AcGeLineSeg2d*>(m_Curve);
}

inline const AcGeCircArc2d* CQndElement::CircularArc() const
{
    if ((m_Type != kArc && m_Type != kCircle) || m_Curve == nullptr ||
        m_Curve->type() != AcGe::kCircArc2d)
        return nullptr;
    return static_cast<const AcGeCircArc2d*>(m_Curve);
}

struct CQndElement::ElementComparator2
{
    bool operator()(const ElementList::iterator& a, const ElementList::iterator& b) const
    {
        return (*a)->m_Id < (*b)->m_Id;
    }
    bool operator()(const ElementList::const_iterator& a,
                    const ElementList::const_iterator& b) const
    {
        return (*a)->m_Id < (*b)->m_Id;
    }
    bool operator()(const CQndElement* a, const CQndElement* b) const { return a->m_Id < b->m_Id; }
};

// Free operations on elements and drawing curves.
int ComputeLengthAndParamTol(const AcGeCurve2d* curve, double& length, double& paramTol);
int GetCircleDivisionPoints(const CQndElement& element, std::map<int, AcGePoint3d>& out);
int RemoveCollinearPoints(PayloadPointList& points);
