#include "db/ent_mline.h"

#include <algorithm>
#include <cmath>

#include "db/ent_line.h"
#include "db/ent_ocs.h"

using namespace entgeom;

ACRX_DXF_DEFINE_MEMBERS(AcDbMlineStyle, AcDbObject, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0,
                        MLINESTYLE, "AutoCAD");
ACRX_DXF_DEFINE_MEMBERS(AcDbMline, AcDbEntity, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, 0, MLINE,
                        "AutoCAD");

AcDbMlineStyle::AcDbMlineStyle() = default;
AcDbMlineStyle::~AcDbMlineStyle() = default;
AcRxObject* AcDbMlineStyle::clone() const
{
    return new AcDbMlineStyle(*this);
}

void AcDbMlineStyle::initMlineStyle()
{
    m_Name = ACRX_T("STANDARD");
    m_Elements.clear();
    AcCmColor byLayer;
    int index = 0;
    addElement(index, 0.5, byLayer, AcDbObjectId());
    addElement(index, -0.5, byLayer, AcDbObjectId());
}

Acad::ErrorStatus AcDbMlineStyle::setName(const ACHAR* name)
{
    return setField(m_Name, name, name != nullptr && *name != 0);
}

Acad::ErrorStatus AcDbMlineStyle::addElement(int& elementIndex, double offset,
                                             const AcCmColor& color, AcDbObjectId linetypeId, bool)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!isFinite(offset))
        return Acad::eInvalidInput;
    auto at = std::find_if(m_Elements.begin(), m_Elements.end(),
                           [&](const Element& e) { return e.offset < offset; });
    elementIndex = static_cast<int>(at - m_Elements.begin());
    m_Elements.insert(at, Element{offset, color, linetypeId});
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMlineStyle::getElementAt(int elem, double& offset, AcCmColor& color,
                                               AcDbObjectId& linetypeId) const
{
    if (elem < 0 || elem >= numElements())
        return Acad::eInvalidIndex;
    offset = m_Elements[elem].offset;
    color = m_Elements[elem].color;
    linetypeId = m_Elements[elem].linetype;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMlineStyle::removeElementAt(int elem)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (elem < 0 || elem >= numElements())
        return Acad::eInvalidIndex;
    m_Elements.erase(m_Elements.begin() + elem);
    return Acad::eOk;
}

AcDbMline::AcDbMline() = default;
AcDbMline::~AcDbMline() = default;
AcRxObject* AcDbMline::clone() const
{
    return new AcDbMline(*this);
}

Acad::ErrorStatus AcDbMline::setStyle(const AcDbObjectId& styleId)
{
    return setField(m_Style, styleId);
}

Acad::ErrorStatus AcDbMline::setJustification(Mline::MlineJustification justification)
{
    return setField(m_Justification, justification);
}

Acad::ErrorStatus AcDbMline::setScale(double scale)
{
    return setField(m_Scale, scale, isFinite(scale));
}

Acad::ErrorStatus AcDbMline::setNormal(const AcGeVector3d& normal)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    const AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    m_Normal = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::setClosedMline(bool closed)
{
    return setField(m_Closed, closed);
}

Acad::ErrorStatus AcDbMline::appendSeg(const AcGePoint3d& newVertex)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    m_Vertices.push_back(newVertex);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::removeLastSeg(AcGePoint3d& lastVertex)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (m_Vertices.empty())
        return Acad::eInvalidIndex;
    lastVertex = m_Vertices.back();
    m_Vertices.pop_back();
    return Acad::eOk;
}

AcGePoint3d AcDbMline::vertexAt(int index) const
{
    return (index >= 0 && index < numVertices()) ? m_Vertices[index] : AcGePoint3d();
}

Acad::ErrorStatus AcDbMline::moveVertexAt(int index, const AcGePoint3d& newPosition)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (index < 0 || index >= numVertices())
        return Acad::eInvalidIndex;
    m_Vertices[index] = newPosition;
    return Acad::eOk;
}

std::vector<double> acdbHostMlineOffsets(const AcDbMline& mline)
{
    std::vector<double> off;
    AcDbMlineStyle* style = nullptr;
    if (!mline.style().isNull() &&
        acdbOpenObject(style, mline.style(), AcDb::kForRead) == Acad::eOk)
    {
        for (int i = 0; i < style->numElements(); ++i)
        {
            double o = 0.0;
            AcCmColor c;
            AcDbObjectId lt;
            style->getElementAt(i, o, c, lt);
            off.push_back(o);
        }
        style->close();
    }
    else
        off = {0.5, -0.5};
    if (off.empty())
        return off;
    // The justification puts the vertices on the top, middle or bottom line.
    const double shift =
        mline.justification() == Mline::kTop      ? *std::max_element(off.begin(), off.end())
        : mline.justification() == Mline::kBottom ? *std::min_element(off.begin(), off.end())
                                                  : 0.0;
    for (double& o : off)
        o = (o - shift) * mline.scale();
    return off;
}

Acad::ErrorStatus AcDbMline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    if (m_Vertices.empty() || !isFinite(m_Vertices[0]))
        return Acad::eDegenerateGeometry;
    plane = AcGePlane(m_Vertices[0], m_Normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::transformBy(const AcGeMatrix3d& xform)
{
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    double scale = 0.0;
    if (!isAffine(xform))
        return Acad::eInvalidInput;
    if (!isSimilarity(xform, scale))
        return Acad::eCannotScaleNonUniformly;
    for (AcGePoint3d& v : m_Vertices)
        v.transformBy(xform);
    m_Normal = (xform * m_Normal).normal();
    // A mirror swaps the sides: the offsets follow the normal, so flip it back.
    if (isMirror(xform))
        m_Scale = -m_Scale;
    m_Scale *= scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::explode(AcDbVoidPtrArray& entitySet) const
{
    // The distinct vertices, projected into the plane's directions.
    std::vector<AcGePoint3d> v;
    for (const AcGePoint3d& p : m_Vertices)
    {
        if (!isFinite(p))
            return Acad::eInvalidInput;
        if (v.empty() || !p.isEqualTo(v.back()))
            v.push_back(p);
    }
    if (m_Closed && v.size() > 2 && v.front().isEqualTo(v.back()))
        v.pop_back();
    const size_t n = v.size();
    if (n < 2)
        return Acad::eDegenerateGeometry;
    const bool closed = m_Closed && n > 2;
    const size_t segs = closed ? n : n - 1;
    auto leftOf = [&](size_t i) { // left normal of segment i
        const AcGeVector3d d = (v[(i + 1) % n] - v[i]).orthoProject(m_Normal).normal();
        return m_Normal.crossProduct(d).normal();
    };
    // The direction from each vertex to its offset points (scaled to unit offset).
    std::vector<AcGeVector3d> miter(n);
    for (size_t i = 0; i < n; ++i)
    {
        const bool hasIn = closed || i > 0, hasOut = closed || i + 1 < n;
        const AcGeVector3d in = hasIn ? leftOf((i + n - 1) % n) : AcGeVector3d();
        const AcGeVector3d out = hasOut ? leftOf(i % n) : AcGeVector3d();
        if (!hasIn)
            miter[i] = out;
        else if (!hasOut)
            miter[i] = in;
        else
        {
            const double c = 1.0 + in.dotProduct(out);
            // A reversal has no mitre: the outgoing side is taken.
            miter[i] = c > 1e-9 ? (in + out) / c : out;
        }
    }
    const std::vector<double> off = acdbHostMlineOffsets(*this);
    for (double o : off)
        for (size_t s = 0; s < segs; ++s)
        {
            const size_t a = s, b = (s + 1) % n;
            AcDbLine* line = new AcDbLine(v[a] + miter[a] * o, v[b] + miter[b] * o);
            line->setNormal(m_Normal);
            line->setPropertiesFrom(this);
            entitySet.append(line);
        }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::getGeomExtents(AcDbExtents& extents) const
{
    AcDbVoidPtrArray lines;
    const Acad::ErrorStatus es = explode(lines);
    if (es != Acad::eOk)
        return es;
    extents = AcDbExtents();
    for (int i = 0; i < lines.length(); ++i)
    {
        AcDbEntity* e = static_cast<AcDbEntity*>(lines[i]);
        AcDbExtents x;
        if (e->getGeomExtents(x) == Acad::eOk)
            extents.addExt(x);
        delete e;
    }
    return Acad::eOk;
}
