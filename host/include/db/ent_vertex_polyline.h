// What the 2-D and 3-D polylines share: the vertex entities they own, their kind
// (simple or fitted) and whether they close.
#pragma once
#include <memory>
#include <vector>

#include "db/db_curve.h"
#include "db/ent_object_iterator.h"

template <class Vertex, class Kind> class AcDbVertexPolyline : public AcDbCurve
{
public:
    // The polyline takes ownership of the vertex.
    Acad::ErrorStatus appendVertex(Vertex* vertex)
    {
        if (!assertWriteEnabled())
            return Acad::eNotOpenForWrite;
        if (vertex == nullptr)
            return Acad::eNullEntityPointer;
        m_Vertices.emplace_back(vertex);
        return Acad::eOk;
    }
    Acad::ErrorStatus appendVertex(AcDbObjectId& id, Vertex* vertex)
    {
        id = AcDbObjectId();
        return appendVertex(vertex);
    }
    // A new iterator over the vertices, control vertices included; the caller deletes it.
    AcDbObjectIterator* vertexIterator() const
    {
        std::vector<AcDbEntity*> v;
        v.reserve(m_Vertices.size());
        for (const auto& p : m_Vertices)
            v.push_back(p.get());
        return new AcDbObjectIterator(v);
    }
    int numVertices() const { return static_cast<int>(m_Vertices.size()); }

    Kind polyType() const { return m_Type; }
    Acad::ErrorStatus setPolyType(Kind type) { return setField(m_Type, type); }
    Acad::ErrorStatus makeClosed() { return setField(m_Closed, true); }
    Acad::ErrorStatus makeOpen() { return setField(m_Closed, false); }
    bool isClosed() const override { return m_Closed; }

protected:
    AcDbVertexPolyline() = default;
    AcDbVertexPolyline(Kind type, bool closed) : m_Type(type), m_Closed(closed) {}
    // Copies every vertex.
    AcDbVertexPolyline(const AcDbVertexPolyline& other)
        : AcDbCurve(other), m_Type(other.m_Type), m_Closed(other.m_Closed)
    {
        m_Vertices.reserve(other.m_Vertices.size());
        for (const auto& v : other.m_Vertices)
            m_Vertices.emplace_back(new Vertex(*v));
    }
    AcDbVertexPolyline& operator=(const AcDbVertexPolyline&) = delete;

    Kind m_Type = Kind();
    std::vector<std::unique_ptr<Vertex>> m_Vertices;
    bool m_Closed = false;
};
