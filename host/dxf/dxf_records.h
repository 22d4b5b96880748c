// The group-code stream of an ASCII DXF file. Every record stays a view into the
// file's own bytes, so what is not understood can be written back byte for byte.
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dxf
{

// One group: the code line and the value line after it. `start` is the byte
// offset of the code line; a record always spans two lines, so record i starts
// on line 2 * i + 1. Packed into 12 bytes: large drawings hold millions.
struct Record
{
    uint32_t start;
    uint32_t value;
    uint32_t code : 11;   // 0 to 1071
    uint32_t length : 21; // values up to 2 MB
};
constexpr size_t kMaxValueLength = (1u << 21) - 1;

// Thrown for input that cannot be read. The message names the file and, where
// it applies, the line.
struct Error
{
    std::string message;
};

class RecordBuffer
{
public:
    // Reads the whole file; throws Error for a missing, empty, binary (DXF or DWG),
    // truncated or malformed file. Bytes after "0 EOF" are ignored.
    void Load(const std::string& path);
    // The same for text already in memory; `name` is used in messages.
    void Parse(std::string text, const std::string& name);

    std::string_view Text() const { return std::string_view(Data(), m_Size); }
    const std::string& Name() const { return m_Name; }
    const std::vector<Record>& Records() const { return m_Records; }
    size_t Size() const { return m_Records.size(); }
    const Record& operator[](size_t i) const { return m_Records[i]; }

    std::string_view Value(size_t i) const
    {
        const Record& r = m_Records[i];
        return std::string_view(Data() + r.value, r.length);
    }
    // The value without surrounding blanks (names, numbers, handles).
    std::string_view Trimmed(size_t i) const;
    double Real(size_t i) const;
    long Int(size_t i) const;
    bool Is(size_t i, int code, std::string_view value) const
    {
        return m_Records[i].code == code && Trimmed(i) == value;
    }
    // Byte offset where record i begins; Size() gives the offset after the last
    // record ("0 EOF" included).
    size_t Offset(size_t i) const { return i < m_Records.size() ? m_Records[i].start : m_End; }
    static size_t LineOf(size_t i) { return 2 * i + 1; }
    // "file:line: what" for messages about record i.
    std::string Where(size_t i) const;
    // The same for a bad value: the line after the group code.
    std::string WhereValue(size_t i) const;
    // The line ending the file uses, so that added records look like their neighbours.
    const char* Newline() const { return m_Crlf ? "\r\n" : "\n"; }

    // A drawing read from a file keeps its text as a read-only mapping of the
    // file, so that its pages can go back to the system once the drawing is
    // open (they are read from the file again when it is saved).
    void ReleasePages() const;
    // Throws Error when the file the text is mapped from was written to since
    // it was read: the text read is gone with it, and writing the drawing
    // from it would mix two files. Text parsed from memory always passes.
    void CheckText() const;

private:
    void ParseText(const std::string& name);
    const char* Data() const
    {
        return m_Mapped ? static_cast<const char*>(m_Mapped.get()) : m_Text.data();
    }

    std::string m_Name;
    // The text: the file's mapping, or, for text parsed from memory, a copy.
    std::shared_ptr<void> m_Mapped;
    // The mapped file, open while the mapping lives, and its size and time of
    // change when it was read.
    int m_File = -1;
    long long m_FileSize = 0;
    struct timespec m_FileModified = {};
    std::string m_Text;
    size_t m_Size = 0;
    std::vector<Record> m_Records;
    size_t m_End = 0;
    bool m_Crlf = false;
};

// Number parsing shared with the importer: leading/trailing blanks allowed,
// anything else makes the value invalid.
bool ParseReal(std::string_view s, double& out);
bool ParseInt(std::string_view s, long& out);
std::string_view Trim(std::string_view s);

} // namespace dxf
