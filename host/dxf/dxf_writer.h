// Writing DXF: records formatted one group at a time, and the saved drawing as
// the original bytes with insertions, replacements and removals spliced in, so
// everything not touched stays exactly as it was read.
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/dxf_document.h"

namespace dxf
{

// Groups formatted into a buffer that goes to `out` whenever it grows large,
// so a drawing of any size is written without its whole text in memory.
// Without `out` the text stays in the buffer (Text(), Take()).
class RecordWriter
{
public:
    explicit RecordWriter(const char* newline = "\n", std::ostream* out = nullptr)
        : m_Newline(newline), m_NewlineSize(std::char_traits<char>::length(newline)), m_Out(out)
    {
    }
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;
    ~RecordWriter() { Flush(); }

    RecordWriter& Str(int code, std::string_view value);
    RecordWriter& Int(int code, long value);
    RecordWriter& Real(int code, double value);
    // Codes 10/20/30 (or 11/21/31, ...): x, y and, unless `flat`, z.
    RecordWriter& Point(int code, double x, double y, double z);
    RecordWriter& Point2(int code, double x, double y);
    // Bytes written as they are (records of the input).
    RecordWriter& Raw(std::string_view bytes);
    const char* Newline() const { return m_Newline; }
    const std::string& Text() const { return m_Text; }
    std::string Take() { return std::move(m_Text); }
    void Flush();

private:
    void Code(int code);
    void Spill()
    {
        if (m_Out && m_Text.size() >= (1u << 16))
            Flush();
    }
    const char* m_Newline;
    size_t m_NewlineSize;
    std::ostream* m_Out;
    std::string m_Text;
};

// Shortest text that reads back as the same double, always with a decimal point
// or exponent so that readers take it as a real.
std::string FormatReal(double v);

// The original drawing with edits: records removed or replaced, and text put
// before records. An edit's text is made by a function when the result is
// written, so insertions of any size are streamed too.
class Splicer
{
public:
    using Producer = std::function<void(RecordWriter&)>;
    explicit Splicer(const Document& doc) : m_Doc(doc) {}
    // Text to put before record `index` (Size() of the buffer: before the end).
    void InsertBefore(size_t index, std::string text);
    void InsertBefore(size_t index, Producer make);
    // Records [r.begin, r.end) are replaced by `text` (empty: removed).
    void Replace(const Range& r, std::string text);
    void Replace(const Range& r, Producer make);
    // The original drawing with every edit applied, up to and including EOF.
    void WriteTo(RecordWriter& out) const;
    std::string Result() const
    {
        RecordWriter w(m_Doc.Buffer().Newline());
        WriteTo(w);
        return w.Take();
    }

private:
    struct Edit
    {
        size_t from; // byte offsets in the original
        size_t to;
        std::string text;
        Producer make;
        size_t order;
    };
    const Document& m_Doc;
    std::vector<Edit> m_Edits;
};

} // namespace dxf
