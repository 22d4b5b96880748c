// The planar graph of element ends that the loop walk runs on. A node is a
// cluster of end points linked by steps shorter than m_SubFuzz; an edge is an
// element whose two ends lie on two different nodes. Node ids follow the
// x-then-y order of the points, so the lowest id is always the leftmost node.
#pragma once
#include "arx.h"
#include "geometry/element.h"
#include "geometry/prefetch.h"

#include <boost/any.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class NodeMap;

// The node whose set holds an entry: what a NodeMap::iterator names, or
// nothing. Held in place, so that copying an entry, as every walk step does,
// allocates nothing.
class NodeRef
{
public:
    NodeRef() : m_Storage(nullptr), m_Index(0) {}
    // From a NodeMap::iterator (or const_iterator).
    template <class Iterator>
    NodeRef(const Iterator& node,
            typename std::enable_if<Iterator::kIsNodeMapIterator>::type* = nullptr)
        : m_Storage(node.m_Storage), m_Index(node.m_Index)
    {
    }
    bool empty() const { return m_Storage == nullptr; }
    bool operator==(const NodeRef& other) const
    {
        return m_Storage == other.m_Storage && m_Index == other.m_Index;
    }
    bool operator!=(const NodeRef& other) const { return !(*this == other); }

private:
    friend class NodeMap;
    const void* m_Storage;
    size_t m_Index;
};

// One edge entry, held in the set of one node. Read as a walk step, the entry
// held by node X for element E is the step from X to m_NeighbourId along E.
class CQndBoundaryNode
{
public:
    CQndBoundaryNode() : m_Element(), m_NeighbourId(-1), m_NeighbourEnd(0) {}

    // The element's start point (end 0) or end point (end 1), z = 0.
    AcGePoint3d GetPoint(short end) const;
    // The chord from the element's point at end into the element.
    AcGeVector3d GetDirection(short end) const;

    // The node whose set holds this entry.
    NodeRef m_NodeRef;
    ElementList::const_iterator m_Element;
    // The two small fields share one word: an entry takes 32 bytes, in the
    // node sets and in every walked step.
    int m_NeighbourId;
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
// this entry's element takes on, per turning rule. A walk step reads these
// side by side instead of the entry's element; the entry at the same position
// gives element, neighbour and end. Valid until the node's set changes.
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
    // The entry's element is a line or an arc.
    bool m_LineOrArc;
};

// The records of one node: a stretch of a block that the map handed out when
// it built the node, or an array of the node's own once the records outgrow
// that stretch (or for a node made outside a map). Records are plain values.
template <class T> class NodeRun
{
public:
    NodeRun() : m_Capacity(0), m_Owned(false) {}
    NodeRun(const NodeRun& other) : NodeRun() { Append(other.begin(), other.end()); }
    NodeRun(NodeRun&& other) : NodeRun() { Take(other); }
    NodeRun& operator=(const NodeRun& other)
    {
        if (this != &other)
        {
            clear();
            Append(other.begin(), other.end());
        }
        return *this;
    }
    NodeRun& operator=(NodeRun&& other)
    {
        if (this != &other)
        {
            Free();
            Take(other);
        }
        return *this;
    }
    ~NodeRun() { Free(); }

    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    void clear() { m_Size = 0; }
    void reserve(size_t count)
    {
        if (count > m_Capacity)
            Grow(count);
    }
    void push_back(const T& value)
    {
        if (m_Size == m_Capacity)
            Grow(m_Capacity < 2 ? 4 : 2 * size_t(m_Capacity));
        m_Data[m_Size++] = value;
    }
    // Inserts before position i.
    void InsertAt(size_t i, const T& value)
    {
        if (m_Size == m_Capacity)
            Grow(m_Capacity < 2 ? 4 : 2 * size_t(m_Capacity));
        std::copy_backward(m_Data + i, m_Data + m_Size, m_Data + m_Size + 1);
        m_Data[i] = value;
        ++m_Size;
    }
    void EraseAt(size_t i)
    {
        std::copy(m_Data + i + 1, m_Data + m_Size, m_Data + i);
        --m_Size;
    }
    // Empties the run and gives its storage back: an own array is freed, a
    // stretch of a block let go.
    void Release() { Free(); }
    // Holds size records at data, with room for capacity; the storage stays
    // its owner's.
    void Lend(T* data, size_t size, size_t capacity)
    {
        Free();
        m_Data = data;
        m_Size = static_cast<uint32_t>(size);
        m_Capacity = static_cast<uint32_t>(capacity);
    }

private:
    void Append(const T* first, const T* last)
    {
        reserve(m_Size + static_cast<size_t>(last - first));
        m_Size +=
            static_cast<uint32_t>(std::copy(first, last, m_Data + m_Size) - (m_Data + m_Size));
    }
    void Grow(size_t capacity)
    {
        T* fresh = new T[capacity];
        std::copy(m_Data, m_Data + m_Size, fresh);
        if (m_Owned)
            delete[] m_Data;
        m_Data = fresh;
        m_Capacity = static_cast<uint32_t>(capacity);
        m_Owned = true;
    }
    void Take(NodeRun& other)
    {
        m_Data = other.m_Data;
        m_Size = other.m_Size;
        m_Capacity = other.m_Capacity;
        m_Owned = other.m_Owned;
        other.m_Data = nullptr;
        other.m_Size = other.m_Capacity = 0;
        other.m_Owned = false;
    }
    void Free()
    {
        if (m_Owned)
            delete[] m_Data;
        m_Data = nullptr;
        m_Size = m_Capacity = 0;
        m_Owned = false;
    }

    // Two words: a map holds two runs per node id.
    T* m_Data = nullptr;
    uint32_t m_Size = 0;
    uint32_t m_Capacity : 31;
    uint32_t m_Owned : 1;
};

// The edges of one node: a flat array in ascending element id, one entry per
// element, with the interface of an ordered set. Every change moves the
// node's version and tells the graph that holds the set.
class NodeEdgeSet
{
public:
    typedef CQndBoundaryNode value_type;
    typedef const CQndBoundaryNode* const_iterator;
    // As in an ordered set, entries are not changed in place.
    typedef const_iterator iterator;

    NodeEdgeSet() {}
    // A copy takes the entries only, into an array of its own; the copy
    // belongs to no graph until a map places it.
    NodeEdgeSet(const NodeEdgeSet& other) : m_Entries(other.m_Entries) {}
    NodeEdgeSet(NodeEdgeSet&& other)
        : m_Entries(std::move(other.m_Entries)), m_HalfEdges(std::move(other.m_HalfEdges)),
          m_Block(other.m_Block)
    {
        other.m_Block = -1;
        other.Changed();
    }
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
            m_HalfEdges = std::move(other.m_HalfEdges);
            m_Block = other.m_Block;
            other.m_Block = -1;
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
        if (HasWalkIds())
            return begin() + (LowerBoundId(ElementIdOf(key)) - m_HalfEdges.begin());
        return std::lower_bound(m_Entries.begin(), m_Entries.end(), key, IterSetNodeComp());
    }
    const_iterator find(const CQndBoundaryNode& key) const
    {
        if (HasWalkIds())
            return FindElementId(ElementIdOf(key));
        const_iterator it = lower_bound(key);
        return it != end() && !IterSetNodeComp()(key, *it) ? it : end();
    }
    // The entry of the element with this id, or end().
    const_iterator FindElementId(int32_t id) const
    {
        // The walk's record holds the element ids side by side: the search
        // reads none of the entries' elements.
        if (HasWalkIds())
        {
            const WalkHalfEdge* at = LowerBoundId(id);
            return at != m_HalfEdges.end() && at->m_ElementId == id
                       ? begin() + (at - m_HalfEdges.begin())
                       : end();
        }
        const_iterator it = std::lower_bound(m_Entries.begin(), m_Entries.end(), id,
                                             [](const CQndBoundaryNode& e, int32_t value)
                                             { return ElementIdOf(e) < value; });
        return it != end() && ElementIdOf(*it) == id ? it : end();
    }
    // The entry of this very element, or end(). Compares the entries'
    // element positions only: no element is read.
    const_iterator FindElement(ElementList::const_iterator element) const
    {
        for (const_iterator it = begin(); it != end(); ++it)
            if (it->m_Element == element)
                return it;
        return end();
    }
    // The element id of the entry at position, from the walk's record when
    // it has one.
    int32_t ElementIdAt(const_iterator position) const
    {
        return HasWalkIds() ? m_HalfEdges[static_cast<size_t>(position - begin())].m_ElementId
                            : ElementIdOf(*position);
    }
    std::pair<iterator, bool> insert(const CQndBoundaryNode& entry)
    {
        const_iterator at = lower_bound(entry);
        if (at != end() && !IterSetNodeComp()(entry, *at))
            return std::make_pair(at, false);
        const size_t index = static_cast<size_t>(at - begin());
        m_Entries.InsertAt(index, entry);
        Changed();
        return std::make_pair(begin() + index, true);
    }
    // Appends at once when the entry belongs at the end, as when a set is
    // built in element id order.
    iterator emplace_hint(const_iterator, const CQndBoundaryNode& entry)
    {
        if (m_Entries.empty() || IterSetNodeComp()(m_Entries.back(), entry))
        {
            m_Entries.push_back(entry);
            Changed();
            return end() - 1;
        }
        return insert(entry).first;
    }
    iterator erase(const_iterator position)
    {
        const size_t index = static_cast<size_t>(position - begin());
        // The walk's record loses the same entry and keeps the directions
        // of the others; the steps it kept are chosen anew.
        const bool keepHalfEdges = m_HalfEdges.size() == m_Entries.size();
        m_Entries.EraseAt(index);
        if (keepHalfEdges)
        {
            m_HalfEdges.EraseAt(index);
            for (WalkHalfEdge& half : m_HalfEdges)
            {
                half.m_NextFace = WalkHalfEdge::kUnknown;
                half.m_NextOutline = WalkHalfEdge::kUnknown;
                half.m_ArrivingNotFirst = false;
            }
            Noted();
        }
        else
            Changed();
        return begin() + index;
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
    // Empties the set and gives its storage back, as when the map erases
    // the node.
    void Release()
    {
        clear();
        m_Entries.Release();
        m_HalfEdges.Release();
    }

    // The walk's record of each entry, in entry order; empty until the walk
    // or the map's build fills it. An erase takes the erased entry's record
    // out and leaves the choices of steps unknown; every other change
    // empties it.
    NodeRun<WalkHalfEdge>& HalfEdges() const { return m_HalfEdges; }
    uint32_t Version() const { return m_Version; }
    // Asks for the first entry and its walk record ahead of their reading.
    void Prefetch() const
    {
        if (m_Entries.empty())
            return;
        PrefetchLine(m_Entries.begin());
        if (!m_HalfEdges.empty())
            PrefetchLine(m_HalfEdges.begin());
    }

private:
    friend class NodeMap;
    friend class NodeMapFill;
    static int32_t ElementIdOf(const CQndBoundaryNode& entry) { return (*entry.m_Element)->m_Id; }
    bool HasWalkIds() const { return !m_Entries.empty() && m_HalfEdges.size() == m_Entries.size(); }
    const WalkHalfEdge* LowerBoundId(int32_t id) const
    {
        const NodeRun<WalkHalfEdge>& half = m_HalfEdges;
        return std::lower_bound(half.begin(), half.end(), id,
                                [](const WalkHalfEdge& h, int32_t value)
                                { return h.m_ElementId < value; });
    }
    void Changed()
    {
        m_HalfEdges.clear();
        Noted();
    }
    // A change after which the walk's record has been brought up to date.
    void Noted()
    {
        ++m_Version;
        if (m_State)
            m_State->NoteChange(m_Id);
    }

    NodeRun<CQndBoundaryNode> m_Entries;
    mutable NodeRun<WalkHalfEdge> m_HalfEdges;
    NodeGraphState* m_State = nullptr;
    int m_Id = -1;
    uint32_t m_Version = 0;
    // The map's block that lends this node its storage, or -1.
    int32_t m_Block = -1;
    // Whether the map holds this node: a copy of the map's own flag beside
    // the entries, for the look-up by id.
    bool m_InMap = false;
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
    // The entries and walk records of a run of node ids, made in one go when
    // the map is built; freed once every node of the run has left the map.
    // A block's entries are taken as bare storage on the thread that builds
    // the map and made by the worker that fills them in, so that the pages
    // are first written on the workers; they need no destruction.
    struct FreeEntries
    {
        void operator()(CQndBoundaryNode* entries) const { ::operator delete(entries); }
    };
    struct Block
    {
        std::unique_ptr<CQndBoundaryNode[], FreeEntries> m_Entries;
        std::unique_ptr<WalkHalfEdge[]> m_HalfEdges;
        size_t m_Live = 0;
    };
    struct Storage
    {
        std::vector<value_type> m_Nodes;
        std::vector<Block> m_Blocks;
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
        static const bool kIsNodeMapIterator = true;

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
        friend class ::NodeRef;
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
    // Every node id lies below this.
    size_t IdLimit() const { return m_Storage->m_Nodes.size(); }
    // The set of a live node, or null; constant time.
    const NodeEdgeSet* FindSet(int id) const
    {
        const Storage& storage = *m_Storage;
        if (id < 0 || static_cast<size_t>(id) >= storage.m_Nodes.size())
            return nullptr;
        const NodeEdgeSet& set = storage.m_Nodes[static_cast<size_t>(id)].second;
        return set.m_InMap ? &set : nullptr;
    }

    // Asks for the node's record ahead of a look-up by id.
    void Prefetch(int id) const
    {
        const Storage& storage = *m_Storage;
        if (id >= 0 && static_cast<size_t>(id) < storage.m_Nodes.size())
            PrefetchLine(&storage.m_Nodes[static_cast<size_t>(id)]);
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

    // The node a non-empty reference names.
    static iterator Named(const NodeRef& ref)
    {
        return iterator(static_cast<Storage*>(const_cast<void*>(ref.m_Storage)), ref.m_Index);
    }

private:
    friend class NodeMapFill;
    static iterator At(Storage* storage, size_t index) { return iterator(storage, index); }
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

// The steps of one walk with their order keys (0.0, 1.0, 2.0, ... in walk
// order), at most one step per element and one per key. The steps lie in one
// array in key order: `right` views them by key, each as (key, step), and
// `left` by ascending element id, each as (step, key).
class LoopChain
{
public:
    typedef std::pair<float, CQndBoundaryNode> Relation;
    typedef std::vector<Relation> Relations;

    // A step and its key, as inserted.
    struct value_type
    {
        value_type(const CQndBoundaryNode& step, float key) : left(step), right(key) {}
        CQndBoundaryNode left;
        float right;
    };

    class right_map
    {
    public:
        typedef Relation value_type;
        typedef Relations::iterator iterator;
        typedef Relations::const_iterator const_iterator;
        typedef Relations::reverse_iterator reverse_iterator;
        typedef Relations::const_reverse_iterator const_reverse_iterator;

        iterator begin() { return m_Relations.begin(); }
        iterator end() { return m_Relations.end(); }
        const_iterator begin() const { return m_Relations.begin(); }
        const_iterator end() const { return m_Relations.end(); }
        reverse_iterator rbegin() { return m_Relations.rbegin(); }
        reverse_iterator rend() { return m_Relations.rend(); }
        const_reverse_iterator rbegin() const { return m_Relations.rbegin(); }
        const_reverse_iterator rend() const { return m_Relations.rend(); }
        size_t size() const { return m_Relations.size(); }
        bool empty() const { return m_Relations.empty(); }
        iterator find(float key)
        {
            iterator it = LowerBound(m_Relations.begin(), m_Relations.end(), key);
            return it != m_Relations.end() && it->first == key ? it : m_Relations.end();
        }
        const_iterator find(float key) const
        {
            const_iterator it = LowerBound(m_Relations.begin(), m_Relations.end(), key);
            return it != m_Relations.end() && it->first == key ? it : m_Relations.end();
        }
        // Moves the steps after position down: iterators past it change.
        iterator erase(const_iterator position) { return m_Relations.erase(position); }

    private:
        friend class LoopChain;
        // Known to hold: every step's element is a line or an arc. Taking
        // steps away keeps it; adding one forgets it.
        bool m_LinesAndArcs = false;
        template <class It> static It LowerBound(It first, It last, float key)
        {
            return std::lower_bound(first, last, key,
                                    [](const Relation& r, float k) { return r.first < k; });
        }
        Relations m_Relations;
    };

    // A step and its key, as the element view shows them.
    struct left_value
    {
        CQndBoundaryNode first;
        float second;
    };

    // Visits the steps by ascending element id; the order is taken when the
    // iterator is made, and holds while the chain does not change.
    class left_const_iterator
    {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef left_value value_type;
        typedef std::ptrdiff_t difference_type;
        typedef const left_value* pointer;
        typedef const left_value& reference;

        left_const_iterator() : m_Relations(nullptr), m_Position(0) {}
        reference operator*() const
        {
            const Relation& r = (*m_Relations)[(*m_Order)[m_Position]];
            m_Current.first = r.second;
            m_Current.second = r.first;
            return m_Current;
        }
        pointer operator->() const { return &**this; }
        left_const_iterator& operator++()
        {
            ++m_Position;
            return *this;
        }
        left_const_iterator operator++(int)
        {
            left_const_iterator old = *this;
            ++m_Position;
            return old;
        }
        bool operator==(const left_const_iterator& other) const
        {
            return m_Relations == other.m_Relations && m_Position == other.m_Position;
        }
        bool operator!=(const left_const_iterator& other) const { return !(*this == other); }

    private:
        friend class LoopChain;
        left_const_iterator(const Relations* relations,
                            std::shared_ptr<const std::vector<uint32_t>> order, size_t position)
            : m_Relations(relations), m_Order(std::move(order)), m_Position(position)
        {
        }
        const Relations* m_Relations;
        std::shared_ptr<const std::vector<uint32_t>> m_Order;
        size_t m_Position;
        mutable left_value m_Current;
    };
    typedef left_const_iterator left_iterator;

    class left_map
    {
    public:
        typedef left_const_iterator const_iterator;
        typedef left_const_iterator iterator;

        const_iterator begin() const
        {
            return const_iterator(m_Relations, ElementOrder(*m_Relations), 0);
        }
        const_iterator end() const
        {
            return const_iterator(m_Relations, nullptr, m_Relations->size());
        }
        size_t size() const { return m_Relations->size(); }
        bool empty() const { return m_Relations->empty(); }
        // The step of the element of step, or end().
        const_iterator find(const CQndBoundaryNode& step) const
        {
            std::shared_ptr<const std::vector<uint32_t>> order = ElementOrder(*m_Relations);
            const Relations& relations = *m_Relations;
            std::vector<uint32_t>::const_iterator at =
                std::lower_bound(order->begin(), order->end(), step,
                                 [&relations](uint32_t i, const CQndBoundaryNode& s)
                                 { return IterSetNodeComp()(relations[i].second, s); });
            if (at == order->end() || IterSetNodeComp()(step, relations[*at].second))
                return end();
            const size_t position = static_cast<size_t>(at - order->begin());
            return const_iterator(m_Relations, std::move(order), position);
        }

    private:
        friend class LoopChain;
        explicit left_map(const Relations* relations) : m_Relations(relations) {}
        static std::shared_ptr<const std::vector<uint32_t>> ElementOrder(const Relations& relations)
        {
            std::shared_ptr<std::vector<uint32_t>> order =
                std::make_shared<std::vector<uint32_t>>();
            order->reserve(relations.size());
            for (uint32_t i = 0; i < relations.size(); ++i)
                order->push_back(i);
            std::sort(order->begin(), order->end(),
                      [&relations](uint32_t a, uint32_t b)
                      { return IterSetNodeComp()(relations[a].second, relations[b].second); });
            return order;
        }
        const Relations* m_Relations;
    };

    typedef right_map::iterator right_iterator;
    typedef right_map::const_iterator right_const_iterator;

    LoopChain() : left(&right.m_Relations) {}
    LoopChain(const LoopChain& other) : right(other.right), left(&right.m_Relations) {}
    LoopChain(LoopChain&& other) : right(std::move(other.right)), left(&right.m_Relations) {}
    LoopChain& operator=(const LoopChain& other)
    {
        right.m_Relations = other.right.m_Relations;
        right.m_LinesAndArcs = other.right.m_LinesAndArcs;
        return *this;
    }
    LoopChain& operator=(LoopChain&& other)
    {
        right.m_Relations = std::move(other.right.m_Relations);
        right.m_LinesAndArcs = other.right.m_LinesAndArcs;
        other.right.m_Relations.clear();
        other.right.m_LinesAndArcs = false;
        return *this;
    }

    size_t size() const { return right.m_Relations.size(); }
    bool empty() const { return right.m_Relations.empty(); }
    // The steps in key order.
    const Relations& Steps() const { return right.m_Relations; }
    // Keeps the array's room for the next walk.
    void clear()
    {
        right.m_Relations.clear();
        right.m_LinesAndArcs = false;
    }
    void swap(LoopChain& other)
    {
        right.m_Relations.swap(other.right.m_Relations);
        std::swap(right.m_LinesAndArcs, other.right.m_LinesAndArcs);
    }
    void reserve(size_t count) { right.m_Relations.reserve(count); }
    // What the walk that made the steps knows of their elements: true when
    // every one is a line or an arc, false when that is not known. Steps
    // changed in place through right's iterators must keep it true.
    bool KnownLinesAndArcsOnly() const { return right.m_LinesAndArcs; }
    void NoteLinesAndArcsOnly() { right.m_LinesAndArcs = true; }

    // Fails when the step's element or the key is already in the chain.
    std::pair<right_iterator, bool> insert(const value_type& relation)
    {
        Relations& relations = right.m_Relations;
        for (right_iterator it = relations.begin(); it != relations.end(); ++it)
            if (!IterSetNodeComp()(it->second, relation.left) &&
                !IterSetNodeComp()(relation.left, it->second))
                return std::make_pair(it, false);
        right_iterator at =
            right_map::LowerBound(relations.begin(), relations.end(), relation.right);
        if (at != relations.end() && at->first == relation.right)
            return std::make_pair(at, false);
        right.m_LinesAndArcs = false;
        return std::make_pair(relations.insert(at, Relation(relation.right, relation.left)), true);
    }
    // Appends a step whose element is not in the chain, with a key above
    // every key of the chain.
    void Append(const CQndBoundaryNode& step, float key)
    {
        right.m_Relations.push_back(Relation(key, step));
        right.m_LinesAndArcs = false;
    }
    // Takes the steps of from over in an array of their own size; from is
    // left empty. It keeps its room unless that was the steps' own size: then
    // the array itself changes hands.
    void TakeStepsOf(LoopChain& from)
    {
        Relations& steps = from.right.m_Relations;
        right.m_LinesAndArcs = from.right.m_LinesAndArcs;
        from.right.m_LinesAndArcs = false;
        if (steps.capacity() == steps.size())
        {
            Relations().swap(right.m_Relations);
            right.m_Relations.swap(steps);
            return;
        }
        Relations(steps.begin(), steps.end()).swap(right.m_Relations);
        from.clear();
    }
    // Removes the steps for which remove(index in key order) holds.
    template <class Predicate> void RemoveSteps(Predicate remove)
    {
        Relations& relations = right.m_Relations;
        size_t kept = 0;
        for (size_t i = 0; i < relations.size(); ++i)
            if (!remove(i))
            {
                if (kept != i)
                    relations[kept] = std::move(relations[i]);
                ++kept;
            }
        relations.erase(relations.begin() + static_cast<std::ptrdiff_t>(kept), relations.end());
    }

    right_map right;
    left_map left;
};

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

// The node a reference names; false when it is empty.
inline bool GetNodeRef(const NodeRef& ref, NodeMap::iterator& node)
{
    if (ref.empty())
        return false;
    node = NodeMap::Named(ref);
    return true;
}
// The node a NodeMap::iterator or a NodeRef held in an any names; false when
// the any holds anything else.
bool GetNodeRef(const boost::any& ref, NodeMap::iterator& node);
