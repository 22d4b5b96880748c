#include "dxf/dxf_records.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dxf
{

std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

bool ParseReal(std::string_view s, double& out)
{
    s = Trim(s);
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseInt(std::string_view s, long& out)
{
    s = Trim(s);
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size())
        return true;
    // Some writers put integers as reals ("1.0"); accept a whole number.
    double d;
    if (!ParseReal(s, d) || d != static_cast<double>(static_cast<long>(d)))
        return false;
    out = static_cast<long>(d);
    return true;
}

std::string_view RecordBuffer::Trimmed(size_t i) const
{
    return Trim(Value(i));
}

double RecordBuffer::Real(size_t i) const
{
    double d = 0.0;
    if (!ParseReal(Value(i), d))
        throw Error{WhereValue(i) + "invalid number '" + std::string(Trimmed(i)) + "'"};
    return d;
}

long RecordBuffer::Int(size_t i) const
{
    long v = 0;
    if (!ParseInt(Value(i), v))
        throw Error{WhereValue(i) + "invalid integer '" + std::string(Trimmed(i)) + "'"};
    return v;
}

std::string RecordBuffer::Where(size_t i) const
{
    return m_Name + ":" + std::to_string(LineOf(i)) + ": ";
}

std::string RecordBuffer::WhereValue(size_t i) const
{
    return m_Name + ":" + std::to_string(LineOf(i) + 1) + ": ";
}

void RecordBuffer::Load(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Error{path + ": cannot open the drawing (" + std::strerror(errno) + ")"};
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        throw Error{path + ": cannot read the drawing"};
    }
    const unsigned long long size = static_cast<unsigned long long>(info.st_size);
    if (size >= std::numeric_limits<uint32_t>::max())
    {
        ::close(fd);
        throw Error{path + ": the drawing is larger than 4 GB"};
    }
    if (size == 0)
    {
        ::close(fd);
        Parse(std::string(), path);
        return;
    }
    void* const map = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED)
    {
        ::close(fd);
        throw Error{path + ": cannot read the drawing"};
    }
    const size_t length = static_cast<size_t>(size);
    // The file stays open beside its mapping, so that a save can ask whether
    // it was written to since.
    m_Mapped.reset(map,
                   [length, fd](void* p)
                   {
                       ::munmap(p, length);
                       ::close(fd);
                   });
    m_File = fd;
    m_FileSize = info.st_size;
    m_FileModified = info.st_mtim;
    m_Text.clear();
    m_Text.shrink_to_fit();
    m_Size = length;
    ParseText(path);
}

void RecordBuffer::CheckText() const
{
    if (!m_Mapped)
        return;
    // A file replaced by another (a save writes a new file and renames it)
    // leaves this one as it was; only a write into the file itself moves its
    // size or its time of change.
    struct stat info;
    if (::fstat(m_File, &info) != 0 || info.st_size != m_FileSize ||
        info.st_mtim.tv_sec != m_FileModified.tv_sec ||
        info.st_mtim.tv_nsec != m_FileModified.tv_nsec)
        throw Error{m_Name + ": the file was changed by another program after the drawing was "
                             "opened; the drawing cannot be written from it. Open it again."};
}

void RecordBuffer::ReleasePages() const
{
    if (m_Mapped)
        ::madvise(m_Mapped.get(), m_Size, MADV_DONTNEED);
}

void RecordBuffer::Parse(std::string text, const std::string& name)
{
    m_Mapped.reset();
    m_File = -1;
    m_Text = std::move(text);
    m_Size = m_Text.size();
    ParseText(name);
}

void RecordBuffer::ParseText(const std::string& name)
{
    m_Name = name;
    m_Records.clear();
    m_End = 0;
    const std::string_view t = Text();
    static const char kBinary[] = "AutoCAD Binary DXF";
    if (t.compare(0, sizeof kBinary - 1, kBinary) == 0)
        throw Error{name + ": binary DXF is not supported; save the drawing as ASCII DXF"};
    if (t.size() >= 6 && t.compare(0, 4, "AC10") == 0 && t.find('\0', 0) < 256)
        throw Error{name + ": this is a DWG file; only ASCII DXF drawings can be opened"};
    if (t.find_first_not_of(" \t\r\n") == std::string::npos)
        throw Error{name + ": the drawing is empty"};
    size_t nul = t.find('\0');
    if (nul != std::string::npos && nul < 4096)
        throw Error{name + ": not an ASCII DXF file (binary data)"};

    size_t pos = 0;
    if (t.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    m_Crlf = false;
    {
        size_t nl = t.find('\n', pos);
        m_Crlf = nl != std::string::npos && nl > 0 && t[nl - 1] == '\r';
    }
    // One record per two lines: reserving exactly avoids a doubling copy.
    m_Records.reserve(
        static_cast<size_t>(std::count(t.begin() + static_cast<long>(pos), t.end(), '\n')) / 2 + 1);
    const size_t n = t.size();
    while (true)
    {
        const size_t line = LineOf(m_Records.size());
        if (pos >= n)
            throw Error{name + ":" + std::to_string(line) + ": the drawing is truncated (no EOF)"};
        size_t start = pos;
        size_t nl = t.find('\n', pos);
        if (nl == std::string::npos)
            throw Error{name + ":" + std::to_string(line) +
                        ": the drawing is truncated (group code without value)"};
        std::string_view codeText = Trim(std::string_view(t).substr(pos, nl - pos));
        int code = 0;
        auto r = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
        if (codeText.empty() || r.ec != std::errc() || r.ptr != codeText.data() + codeText.size() ||
            code < 0 || code > 1071)
        {
            std::string shown(codeText.substr(0, 40));
            for (char& c : shown)
                if (static_cast<unsigned char>(c) < 32)
                    c = '?';
            throw Error{name + ":" + std::to_string(line) + ": invalid group code '" + shown + "'"};
        }
        pos = nl + 1;
        size_t vnl = t.find('\n', pos);
        size_t vend = vnl == std::string::npos ? n : vnl;
        size_t len = vend - pos;
        if (len > 0 && t[pos + len - 1] == '\r')
            --len;
        if (vnl == std::string::npos && pos >= n)
            throw Error{name + ":" + std::to_string(line) +
                        ": the drawing is truncated (group code without value)"};
        if (len > kMaxValueLength)
            throw Error{name + ":" + std::to_string(line + 1) + ": a value longer than 2 MB"};
        Record rec;
        rec.start = static_cast<uint32_t>(start);
        rec.value = static_cast<uint32_t>(pos);
        rec.code = static_cast<uint32_t>(code);
        rec.length = static_cast<uint32_t>(len);
        m_Records.push_back(rec);
        pos = vnl == std::string::npos ? n : vnl + 1;
        if (code == 0 && Trim(std::string_view(t).substr(m_Records.back().value, len)) == "EOF")
        {
            m_End = pos;
            return;
        }
    }
}

} // namespace dxf
