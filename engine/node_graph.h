// The planar graph of element ends that the loop walk runs on. A node is a
// cluster of end points linked by steps shorter than m_SubFuzz; an edge is an
// element whose two ends lie on two different nodes. Node ids follow the
// x-then-y order of the points, so the lowest id is always the leftmost node.
#pragma once
#include "arx.h"
#include "geometry/element.h"

#include <boost/any.hpp>
#include <boost/bimap.hpp>
#include <boost/bimap/set_of.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// One edge entry, held in the set of one node. Read as a walk step, the entry
// held by node X for element E is the step from X to m_NeighbourId along E.
class CQndBoundaryNode
{
public:
    CQndBoundaryNode() : m_NeighbourId(-1), m_Element(), m_NeighbourEnd(0) {}

    // The element's start point (end 0) or end point (end 1), z = 0.
    AcGePoint3d GetPoint(short end) const;
    // The chord from the element's point at end into the element.
    AcGeVector3d GetDirection(short end) const;

    // NodeMap::iterator of the node whose set holds this entry.
    boost::any m_NodeRef;
    int m_NeighbourId;
    ElementList::const_iterator m_Element;
    // The element's end at the neighbour node: 0 start, 1 end.
    short m_NeighbourEnd;
};

// One entry per element in a node's set, ascending element id.
struct IterSetNodeComp
{
    bool operator()(const CQndBoundaryNode& a, const CQndBoundaryNode& b) const
    {
        return (*a.m_Element)->m_Id < (*b.m_Element)->m_Id;
    }
};

// What a graph knows of its own changes: a counter that every change to a node
// or a node set moves on, the ids of the nodes changed while the walk asks for
// them, and the walk's cache, which lives and dies with the graph.
struct NodeGraphState
{
    // Beyond this many changed nodes a kept walk is not worth patching.
    static const size_t kMaxLoggedChanges = 4096;

    uint64_t m_Changes = 0;
    bool m_Logging = false;
    bool m_LogOverflow = false;
    std::vector<int> m_ChangedNodes;
    // Owned by the graph, made and read by the loop walk only.
    std::shared_ptr<void> m_WalkCache;

    void NoteChange(int id)
    {
        ++m_Changes;
        if (!m_Logging)
            return;
        if (m_ChangedNodes.size() < kMaxLoggedChanges)
            m_ChangedNodes.push_back(id);
        else
            m_LogOverflow = true;
    }
};

// What the walk keeps of one entry of a node: the direction in which the
// entry leaves the node, its element id, and the step a walk arriving along
// this entry's element takes on, per turning rule. Valid until the node's set
// changes.
struct WalkHalfEdge
{
    static const int32_t kUnknown = -2;
    // No step to take: only the arriving element is there.
    static const int32_t kNone = -1;

    double m_LeavingX;
    double m_LeavingY;
    int32_t m_ElementId;
    int32_t m_NextFace;
    int32_t m_NextOutline;
    // The arriving element is not the first of the face order at this node.
    bool m_ArrivingNotFirst;
};

// The edges of one node: a flat array in ascending element id, one entry per
// element, with the interface of an ordered set. Every change moves the
// node's version and tells the graph that holds the set.
class NodeEdgeSet
{
public:
    typedef CQndBoundaryNode value_type;
    typedef std::vector<CQndBoundaryNode>::const_iterator const_iterator;
    // As in an ordered set, entries are not changed in place.
    typedef const_iterator iterator;

    NodeEdgeSet() {}
    // A copy takes the entries only; the copy belongs to no graph until a
    // map places it.
    NodeEdgeSet(const NodeEdgeSet& other) : m_Entries(other.m_Entries) {}
    NodeEdgeSet(NodeEdgeSet&& other) : m_Entries(std::move(other.m_Entries)) { other.Changed(); }
    NodeEdgeSet& operator=(const NodeEdgeSet& other)
    {
        if (this != &other)
        {
            m_Entries = other.m_Entries;
            Changed();
        }
        return *this;
    }
    NodeEdgeSet& operator=(NodeEdgeSet&& other)
    {
        if (this != &other)
        {
            m_Entries = std::move(other.m_Entries);
            other.m_Entries.clear();
            other.Changed();
            Changed();
        }
        return *this;
    }

    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }
    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    size_t count(const CQndBoundaryNode& key) const { return find(key) != end() ? 1 : 0; }

    const_iterator lower_bound(const CQndBoundaryNode& key) const
    {
        return std::lower_bound(m_Entries.begin(), m_Entries.end(), key, IterSetNodeComp());
    }
    const_iterator find(const CQndBoundaryNode& key) const
    {
        const_iterator it = lower_bound(key);
        return it != end() && !IterSetNodeComp()(key, *it) ? it : end();
    }
    std::pair<iterator, bool> insert(const CQndBoundaryNode& entry)
    {
        return insert(CQndBoundaryNode(entry));
    }
    std::pair<iterator, bool> insert(CQndBoundaryNode&& entry)
    {
        const_iterator at = lower_bound(entry);
        if (at != end() && !IterSetNodeComp()(entry, *at))
            return std::make_pair(at, false);
        const size_t index = static_cast<size_t>(at - begin());
        m_Entries.insert(m_Entries.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
        Changed();
        return std::make_pair(begin() + static_cast<std::ptrdiff_t>(index), true);
    }
    // Appends at once when the entry belongs at the end, as when a set is
    // built in element id order.
    iterator emplace_hint(const_iterator, CQndBoundaryNode&& entry)
    {
        if (m_Entries.empty() || IterSetNodeComp()(m_Entries.back(), entry))
        {
            m_Entries.push_back(std::move(entry));
            Changed();
            return end() - 1;
        }
        return insert(std::move(entry)).first;
    }
    iterator erase(const_iterator position)
    {
        const size_t index = static_cast<size_t>(position - begin());
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(index));
        Changed();
        return begin() + static_cast<std::ptrdiff_t>(index);
    }
    size_t erase(const CQndBoundaryNode& key)
    {
        const_iterator it = find(key);
        if (it == end())
            return 0;
        erase(it);
        return 1;
    }
    void clear()
    {
        if (m_Entries.empty())
            return;
        m_Entries.clear();
        Changed();
    }

    // The walk's record of each entry, in entry order; empty until the walk
    // fills it and emptied by every change.
    std::vector<WalkHalfEdge>& HalfEdges() const { return m_HalfEdges; }
    uint32_t Version() const { return m_Version; }

private:
    friend class NodeMap;
    void Changed()
    {
        ++m_Version;
        m_HalfEdges.clear();
        if (m_State)
            m_State->NoteChange(m_Id);
    }

    std::vector<CQndBoundaryNode> m_Entries;
    mutable std::vector<WalkHalfEdge> m_HalfEdges;
    NodeGraphState* m_State = nullptr;
    int m_Id = -1;
    uint32_t m_Version = 0;
};

// The nodes of a graph by id, in ascending id, with the interface of an
// ordered map. Node ids index a flat array; an erased node leaves a gap. The
// nodes live in storage of their own, so iterators (and the entries that hold
// them) stay valid when the map is moved or grows.
class NodeMap
{
public:
    typedef int key_type;
    typedef NodeEdgeSet mapped_type;
    typedef std::pair<const int, NodeEdgeSet> value_type;

private:
    struct Storage
    {
        std::vector<value_type> m_Nodes;
        std::vector<char> m_Live;
        size_t m_Size = 0;
        // No live node below this index.
        size_t m_Lowest = 0;
        NodeGraphState m_State;
    };
    static const size_t kEnd = static_cast<size_t>(-1);

public:
    template <bool Const> class Iterator
    {
    public:
        typedef std::bidirectional_iterator_tag iterator_category;
        typedef NodeMap::value_type value_type;
        typedef std::ptrdiff_t difference_type;
        typedef typename std::conditional<Const, const value_type*, value_type*>::type pointer;
        typedef typename std::conditional<Const, const value_type&, value_type&>::type reference;

        Iterator() {}
        // An iterator converts to a const one.
        template <bool Other, class = typename std::enable_if<Const || !Other>::type>
        Iterator(const Iterator<Other>& other) : m_Storage(other.m_Storage), m_Index(other.m_Index)
        {
        }
        reference operator*() const { return m_Storage->m_Nodes[m_Index]; }
        pointer operator->() const { return &m_Storage->m_Nodes[m_Index]; }
        Iterator& operator++()
        {
            m_Index = NextLive(m_Storage, m_Index + 1);
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++*this;
            return old;
        }
        Iterator& operator--()
        {
            size_t i = m_Index == kEnd ? m_Storage->m_Nodes.size() : m_Index;
            while (i > 0 && !m_Storage->m_Live[--i])
            {
            }
            m_Index = i;
            return *this;
        }
        template <bool Other> bool operator==(const Iterator<Other>& other) const
        {
            return m_Index == other.m_Index && m_Storage == other.m_Storage;
        }
        template <bool Other> bool operator!=(const Iterator<Other>& other) const
        {
            return !(*this == other);
        }

    private:
        friend class NodeMap;
        template <bool> friend class Iterator;
        Iterator(Storage* storage, size_t index) : m_Storage(storage), m_Index(index) {}
        Storage* m_Storage = nullptr;
        size_t m_Index = kEnd;
    };
    typedef Iterator<false> iterator;
    typedef Iterator<true> const_iterator;

    NodeMap() : m_Storage(new Storage) {}
    NodeMap(const NodeMap&) = delete;
    NodeMap& operator=(const NodeMap&) = delete;
    NodeMap(NodeMap&& other) : m_Storage(new Storage) { swap(other); }
    NodeMap& operator=(NodeMap&& other)
    {
        if (this != &other)
        {
            NodeMap gone(std::move(other));
            swap(gone);
        }
        return *this;
    }

    void swap(NodeMap& other) { m_Storage.swap(other.m_Storage); }

    iterator begin() { return iterator(m_Storage.get(), Lowest()); }
    iterator end() { return iterator(m_Storage.get(), kEnd); }
    const_iterator begin() const { return const_iterator(m_Storage.get(), Lowest()); }
    const_iterator end() const { return const_iterator(m_Storage.get(), kEnd); }
    size_t size() const { return m_Storage->m_Size; }
    bool empty() const { return m_Storage->m_Size == 0; }

    iterator find(int id) { return iterator(m_Storage.get(), IndexOf(id)); }
    const_iterator find(int id) const { return const_iterator(m_Storage.get(), IndexOf(id)); }
    size_t count(int id) const { return IndexOf(id) == kEnd ? 0 : 1; }
    // The set of a live node, or null; constant time.
    const NodeEdgeSet* FindSet(int id) const
    {
        const size_t index = IndexOf(id);
        return index == kEnd ? nullptr : &m_Storage->m_Nodes[index].second;
    }

    std::pair<iterator, bool> insert(const value_type& node)
    {
        return emplace(node.first, NodeEdgeSet(node.second));
    }
    std::pair<iterator, bool> emplace(int id, NodeEdgeSet&& set);
    iterator emplace_hint(const_iterator, int id, NodeEdgeSet&& set)
    {
        return emplace(id, std::move(set)).first;
    }
    iterator erase(const_iterator position);
    size_t erase(int id);
    void clear();
    // Room for the ids below count.
    void reserve(size_t count);

    // The graph's change counter and change record, and the walk's cache.
    NodeGraphState& State() const { return m_Storage->m_State; }

private:
    static size_t NextLive(const Storage* storage, size_t index)
    {
        const size_t n = storage->m_Nodes.size();
        while (index < n && !storage->m_Live[index])
            ++index;
        return index < n ? index : kEnd;
    }
    size_t Lowest() const
    {
        Storage& storage = *m_Storage;
        storage.m_Lowest =
            storage.m_Size == 0 ? storage.m_Nodes.size() : NextLive(&storage, storage.m_Lowest);
        return storage.m_Size == 0 ? kEnd : storage.m_Lowest;
    }
    size_t IndexOf(int id) const
    {
        const Storage& storage = *m_Storage;
        if (id < 0 || static_cast<size_t>(id) >= storage.m_Nodes.size() ||
            !storage.m_Live[static_cast<size_t>(id)])
            return kEnd;
        return static_cast<size_t>(id);
    }

    std::unique_ptr<Storage> m_Storage;
};

// The steps of one walk: left view one step per element, right view the order
// keys 0.0, 1.0, 2.0, ... of the walk.
typedef boost::bimap<boost::bimaps::set_of<CQndBoundaryNode, IterSetNodeComp>,
                     boost::bimaps::set_of<float>>
    LoopChain;

enum WalkMode : int
{
    kWalkOutline = 1,
    kWalkFace = 2
};

// Points in x, then y order; also for records that begin with a point.
struct PointLess
{
    bool operator()(const AcGePoint2d& a, const AcGePoint2d& b) const
    {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
    bool operator()(const AcGePoint3d& a, const AcGePoint3d& b) const
    {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
    template <class Record> bool operator()(const Record& a, const Record& b) const
    {
        return (*this)(a.m_Point, b.m_Point);
    }
};

// The map of the elements' ends, pruned of self references and dangling
// chains. The elements must outlive the map and stay unchanged while it lives.
// Entries name their node by an iterator of this map, which stays valid when
// the map is moved; a map is never copied.
NodeMap BuildNodeMap(const ElementList& elements);
int DropSelfReferences(NodeMap& nodes);
int ClearNodeMap(NodeMap& nodes);
void DestroyNodeMap(NodeMap& nodes);

// The node a NodeMap::iterator held in an any names; false when the any holds
// anything else.
bool GetNodeRef(const boost::any& ref, NodeMap::iterator& node);
