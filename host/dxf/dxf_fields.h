// Reading the groups of one entity or object: first values by code, points,
// and walks over repeated groups in file order. Bad numbers throw Error naming
// the file and line.
#pragma once
#include <cmath>
#include <string>
#include <string_view>

#include "dxf/dxf_document.h"

namespace dxf
{

struct Vec
{
    double x = 0, y = 0, z = 0;
};

class Fields
{
public:
    Fields(const Document& doc, const Range& r) : m_Buf(doc.Buffer()), m_Range(r) {}

    const RecordBuffer& Buf() const { return m_Buf; }
    const Range& Span() const { return m_Range; }
    size_t Find(int code, size_t from = 0) const
    {
        for (size_t i = from ? from : m_Range.begin + 1; i < m_Range.end; ++i)
            if (m_Buf[i].code == code)
                return i;
        return npos;
    }
    bool Has(int code) const { return Find(code) != npos; }
    std::string_view Str(int code, std::string_view fallback = {}) const
    {
        size_t i = Find(code);
        return i == npos ? fallback : m_Buf.Trimmed(i);
    }
    // Text values keep their blanks (TEXT contents).
    std::string_view Text(int code) const
    {
        size_t i = Find(code);
        return i == npos ? std::string_view() : m_Buf.Value(i);
    }
    double Real(int code, double fallback = 0.0) const
    {
        size_t i = Find(code);
        return i == npos ? fallback : Checked(i);
    }
    long Int(int code, long fallback = 0) const
    {
        size_t i = Find(code);
        return i == npos ? fallback : m_Buf.Int(i);
    }
    Vec Point(int code, Vec fallback = {}) const
    {
        Vec v = fallback;
        v.x = Real(code, fallback.x);
        v.y = Real(code + 10, fallback.y);
        v.z = Real(code + 20, fallback.z);
        return v;
    }
    // A value that must be a finite number.
    double Checked(size_t i) const
    {
        double d = m_Buf.Real(i);
        if (!std::isfinite(d))
            throw Error{m_Buf.WhereValue(i) + "number out of range"};
        return d;
    }
    // The point whose x is record i (y and z follow when present).
    Vec PointAt(size_t i) const
    {
        Vec v;
        v.x = Checked(i);
        int code = m_Buf[i].code;
        if (i + 1 < m_Range.end && m_Buf[i + 1].code == code + 10)
        {
            v.y = Checked(i + 1);
            if (i + 2 < m_Range.end && m_Buf[i + 2].code == code + 20)
                v.z = Checked(i + 2);
        }
        return v;
    }
    std::string Where(size_t i = npos) const { return m_Buf.Where(i == npos ? m_Range.begin : i); }

    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    const RecordBuffer& m_Buf;
    Range m_Range;
};

// The object coordinate system of an extrusion direction, by the format's
// arbitrary axis rule.
struct Ocs
{
    Vec ax, ay, az;
    explicit Ocs(Vec n);
    Vec ToWcs(Vec p) const
    {
        return Vec{ax.x * p.x + ay.x * p.y + az.x * p.z, ax.y * p.x + ay.y * p.y + az.y * p.z,
                   ax.z * p.x + ay.z * p.y + az.z * p.z};
    }
    bool IsWorld() const { return az.z == 1.0 && az.x == 0.0 && az.y == 0.0; }
};

} // namespace dxf
