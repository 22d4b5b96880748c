// Writing DXF: records formatted one group at a time, and the saved drawing as
// the original bytes with insertions, replacements and removals spliced in, so
// everything not touched stays exactly as it was read.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "dxf/dxf_document.h"

namespace dxf
{

class RecordWriter
{
public:
    explicit RecordWriter(const char* newline = "\n") : m_Newline(newline) {}
    RecordWriter& Str(int code, std::string_view value);
    RecordWriter& Int(int code, long value);
    RecordWriter& Real(int code, double value);
    // Codes 10/20/30 (or 11/21/31, ...): x, y and, unless `flat`, z.
    RecordWriter& Point(int code, double x, double y, double z);
    RecordWriter& Point2(int code, double x, double y);
    const std::string& Text() const { return m_Text; }
    std::string Take() { return std::move(m_Text); }

private:
    void Code(int code);
    const char* m_Newline;
    std::string m_Text;
};

// Shortest text that reads back as the same double, always with a decimal point
// or exponent so that readers take it as a real.
std::string FormatReal(double v);

class Splicer
{
public:
    explicit Splicer(const Document& doc) : m_Doc(doc) {}
    // Text to put before record `index` (Size() of the buffer: before the end).
    void InsertBefore(size_t index, std::string text);
    // Records [r.begin, r.end) are replaced by `text` (empty: removed).
    void Replace(const Range& r, std::string text);
    // The original drawing with every edit applied, up to and including EOF.
    std::string Result() const;

private:
    struct Edit
    {
        size_t from; // byte offsets in the original
        size_t to;
        std::string text;
        size_t order;
    };
    const Document& m_Doc;
    std::vector<Edit> m_Edits;
};

} // namespace dxf
