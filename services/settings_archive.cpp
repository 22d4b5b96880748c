#include "services/settings_archive.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/basic_archive.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>
#include <boost/archive/impl/basic_binary_oarchive.ipp>
#include <boost/archive/impl/basic_binary_oprimitive.ipp>

namespace boost
{
namespace archive
{
template class basic_binary_oprimitive<CSettingsOArchive, char, std::char_traits<char>>;
template class basic_binary_oarchive<CSettingsOArchive>;
template class binary_oarchive_impl<CSettingsOArchive, char, std::char_traits<char>>;
template class detail::archive_serializer_map<CSettingsOArchive>;
template class basic_binary_iprimitive<CSettingsIArchive, char, std::char_traits<char>>;
template class basic_binary_iarchive<CSettingsIArchive>;
template class binary_iarchive_impl<CSettingsIArchive, char, std::char_traits<char>>;
template class detail::archive_serializer_map<CSettingsIArchive>;
} // namespace archive
} // namespace boost

namespace
{
const unsigned kNoHeader = boost::archive::no_header;
// Strings longer than this are read piece by piece, so that a damaged count
// fails at the end of the file instead of asking for a huge buffer first.
const std::size_t kReadChunkUnits = 4096;
} // namespace

CSettingsOArchive::CSettingsOArchive(std::ostream& os) : base(os, kNoHeader)
{
    const std::string signature(boost::archive::BOOST_ARCHIVE_SIGNATURE());
    const std::size_t count = signature.size();
    save_binary(&count, sizeof(count));
    save_binary(signature.data(), signature.size());
    const std::uint16_t libraryVersion = kSettingsArchiveLibraryVersion;
    save_binary(&libraryVersion, sizeof(libraryVersion));
    const unsigned char sizes[4] = {sizeof(int), kSettingsArchiveLongSize, sizeof(float),
                                    sizeof(double)};
    save_binary(sizes, sizeof(sizes));
    const std::int32_t one = 1;
    save_binary(&one, sizeof(one));
}

void CSettingsOArchive::save(const std::wstring& text)
{
    std::vector<std::uint16_t> units;
    units.reserve(text.size());
    for (wchar_t wc : text)
    {
        // Through a 32-bit integer: the whole code unit, never only its low byte.
        std::uint32_t c = static_cast<std::uint32_t>(static_cast<std::int32_t>(wc));
        // A lone surrogate (read from a file) goes back as it came.
        if (c > 0x10FFFF)
            c = 0xFFFD;
        if (c >= 0x10000)
        {
            c -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 | (c >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 | (c & 0x3FF)));
        }
        else
            units.push_back(static_cast<std::uint16_t>(c));
    }
    const std::size_t count = units.size();
    save_binary(&count, sizeof(count));
    if (count)
        save_binary(units.data(), count * sizeof(std::uint16_t));
}

CSettingsIArchive::CSettingsIArchive(std::istream& is) : base(is, kNoHeader)
{
    ReadHeader();
}

void CSettingsIArchive::ReadHeader()
{
    using boost::archive::archive_exception;
    std::size_t count = 0;
    load_binary(&count, sizeof(count));
    const std::string expected(boost::archive::BOOST_ARCHIVE_SIGNATURE());
    if (count != expected.size())
        boost::serialization::throw_exception(
            archive_exception(archive_exception::invalid_signature));
    std::string signature(count, '\0');
    load_binary(&signature[0], count);
    if (signature != expected)
        boost::serialization::throw_exception(
            archive_exception(archive_exception::invalid_signature));

    // The library version as Boost writes it: one byte, then a zero byte from version 6 on.
    std::uint8_t low = 0;
    load_binary(&low, 1);
    unsigned version = low;
    if (version >= 6)
    {
        std::uint8_t high = 0;
        load_binary(&high, 1);
        if (high != 0)
            boost::serialization::throw_exception(
                archive_exception(archive_exception::unsupported_version));
    }
    if (version == 0 || boost::archive::BOOST_ARCHIVE_VERSION() <
                            boost::serialization::library_version_type(version))
        boost::serialization::throw_exception(
            archive_exception(archive_exception::unsupported_version));
    set_library_version(boost::serialization::library_version_type(version));

    unsigned char sizes[4];
    load_binary(sizes, sizeof(sizes));
    std::int32_t one = 0;
    load_binary(&one, sizeof(one));
    const bool longOk = sizes[1] == kSettingsArchiveLongSize || sizes[1] == sizeof(long);
    if (sizes[0] != sizeof(int) || !longOk || sizes[2] != sizeof(float) ||
        sizes[3] != sizeof(double) || one != 1)
        boost::serialization::throw_exception(
            archive_exception(archive_exception::incompatible_native_format));
}

void CSettingsIArchive::load(std::wstring& text)
{
    std::size_t count = 0;
    load_binary(&count, sizeof(count));
    std::vector<std::uint16_t> units;
    while (units.size() < count)
    {
        const std::size_t n = std::min(kReadChunkUnits, count - units.size());
        const std::size_t at = units.size();
        units.resize(at + n);
        load_binary(&units[at], n * sizeof(std::uint16_t));
    }
    std::wstring out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        std::uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF && sizeof(wchar_t) > 2)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out += static_cast<wchar_t>(c);
    }
    text.swap(out);
}

void CSettingsIArchive::load_override(boost::archive::version_type& t)
{
    base::load_override(t);
    m_FileClassVersion = static_cast<unsigned>(t);
    t = boost::archive::version_type(0);
}
