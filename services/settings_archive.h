// Binary archives of the settings file. They are Boost binary archives with
// two differences that keep the file the same on every platform the plug-in
// runs on: the header is written as library version 15 with a 4-byte long,
// and wide strings are stored as UTF-16LE code units (wchar_t is wider here).
// Loading accepts our header and the one the installed Boost writes.
#pragma once
#include <istream>
#include <ostream>
#include <string>

#include <boost/archive/binary_iarchive_impl.hpp>
#include <boost/archive/binary_oarchive_impl.hpp>
#include <boost/archive/detail/register_archive.hpp>

// Archive library version and size of long written in the header.
const unsigned kSettingsArchiveLibraryVersion = 15;
const unsigned kSettingsArchiveLongSize = 4;

class CSettingsOArchive
    : public boost::archive::binary_oarchive_impl<CSettingsOArchive, char, std::char_traits<char>>
{
    typedef boost::archive::binary_oarchive_impl<CSettingsOArchive, char, std::char_traits<char>>
        base;

public:
    // Writes the header at once.
    explicit CSettingsOArchive(std::ostream& os);

    using base::save;
    void save(const std::wstring& text);

    friend class boost::archive::save_access;
};

class CSettingsIArchive
    : public boost::archive::binary_iarchive_impl<CSettingsIArchive, char, std::char_traits<char>>
{
    typedef boost::archive::binary_iarchive_impl<CSettingsIArchive, char, std::char_traits<char>>
        base;

public:
    // Reads and checks the header; throws boost::archive::archive_exception
    // (invalid_signature, unsupported_version, incompatible_native_format or
    // input_stream_error) when it is not one this archive reads.
    explicit CSettingsIArchive(std::istream& is);

    using base::load;
    void load(std::wstring& text);

    // The class version as the file has it. Boost refuses a version newer
    // than the class's own before the record sees it, so Boost is handed 0
    // and the record's serialize asks for the real one here.
    unsigned FileClassVersion() const { return m_FileClassVersion; }
    template <class T> void load_override(T& t) { base::load_override(t); }
    void load_override(boost::archive::version_type& t);

    friend class boost::archive::load_access;

private:
    void ReadHeader();
    unsigned m_FileClassVersion = 0;
};
