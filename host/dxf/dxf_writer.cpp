#include "dxf/dxf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace dxf
{

namespace
{
// FormatReal's text written from `at` on (40 characters are room enough);
// the end of the text.
char* FormatRealAt(double v, char* at)
{
    if (!std::isfinite(v))
        v = 0.0; // a DXF reader cannot take inf or nan
    if (v == 0.0)
    {
        std::memcpy(at, "0.0", 3);
        return at + 3;
    }
    char* end = std::to_chars(at, at + 36, v).ptr;
    if (std::find_if(at, end, [](char c) { return c == '.' || c == 'e'; }) == end)
    {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}
} // namespace

std::string FormatReal(double v)
{
    char buf[40];
    return std::string(buf, FormatRealAt(v, buf));
}

void RecordWriter::Flush()
{
    if (!m_Out || m_Text.empty())
        return;
    m_Out->write(m_Text.data(), static_cast<std::streamsize>(m_Text.size()));
    m_Text.clear();
}

void RecordWriter::Code(int code)
{
    Spill();
    // printf's "%3d": right-aligned in three places.
    char buf[16];
    char* end = std::to_chars(buf, buf + sizeof buf, code).ptr;
    for (std::ptrdiff_t pad = 3 - (end - buf); pad > 0; --pad)
        m_Text += ' ';
    m_Text.append(buf, end);
    m_Text.append(m_Newline, m_NewlineSize);
}

RecordWriter& RecordWriter::Raw(std::string_view bytes)
{
    if (m_Out && bytes.size() >= (1u << 16))
    {
        Flush();
        m_Out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return *this;
    }
    Spill();
    m_Text.append(bytes);
    return *this;
}

RecordWriter& RecordWriter::Str(int code, std::string_view value)
{
    Code(code);
    // A value is one line; a line break inside would shift every following group.
    const size_t start = m_Text.size();
    m_Text.append(value.data(), value.size());
    for (size_t i = start; i < m_Text.size(); ++i)
        if (m_Text[i] == '\n' || m_Text[i] == '\r')
            m_Text[i] = ' ';
    m_Text.append(m_Newline, m_NewlineSize);
    return *this;
}

RecordWriter& RecordWriter::Int(int code, long value)
{
    char buf[24];
    return Str(code, std::string_view(buf, std::to_chars(buf, buf + sizeof buf, value).ptr - buf));
}

RecordWriter& RecordWriter::Real(int code, double value)
{
    char buf[40];
    return Str(code, std::string_view(buf, FormatRealAt(value, buf) - buf));
}

RecordWriter& RecordWriter::Point(int code, double x, double y, double z)
{
    Real(code, x);
    Real(code + 10, y);
    return Real(code + 20, z);
}

RecordWriter& RecordWriter::Point2(int code, double x, double y)
{
    Real(code, x);
    return Real(code + 10, y);
}

void Splicer::InsertBefore(size_t index, std::string text)
{
    size_t at = m_Doc.Buffer().Offset(index);
    m_Edits.push_back(Edit{at, at, std::move(text), nullptr, m_Edits.size()});
}

void Splicer::InsertBefore(size_t index, Producer make)
{
    size_t at = m_Doc.Buffer().Offset(index);
    m_Edits.push_back(Edit{at, at, std::string(), std::move(make), m_Edits.size()});
}

void Splicer::Replace(const Range& r, std::string text)
{
    m_Edits.push_back(Edit{m_Doc.Buffer().Offset(r.begin), m_Doc.Buffer().Offset(r.end),
                           std::move(text), nullptr, m_Edits.size()});
}

void Splicer::Replace(const Range& r, Producer make)
{
    m_Edits.push_back(Edit{m_Doc.Buffer().Offset(r.begin), m_Doc.Buffer().Offset(r.end),
                           std::string(), std::move(make), m_Edits.size()});
}

void Splicer::WriteTo(RecordWriter& out) const
{
    std::vector<const Edit*> edits;
    edits.reserve(m_Edits.size());
    for (const Edit& e : m_Edits)
        edits.push_back(&e);
    // Insertions at one place keep the order they were made in; a replacement of
    // a range comes after insertions before it.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit* a, const Edit* b)
                     {
                         if (a->from != b->from)
                             return a->from < b->from;
                         return (a->to - a->from) < (b->to - b->from);
                     });
    const std::string_view src = m_Doc.Buffer().Text();
    const size_t end = m_Doc.Buffer().Offset(m_Doc.Buffer().Size());
    size_t pos = 0;
    for (const Edit* e : edits)
    {
        if (e->from < pos)
            continue; // overlaps an earlier replacement: it already went
        out.Raw(std::string_view(src).substr(pos, e->from - pos));
        if (e->make)
            e->make(out);
        else
            out.Raw(e->text);
        pos = e->to;
    }
    out.Raw(std::string_view(src).substr(pos, end - pos));
}

} // namespace dxf
