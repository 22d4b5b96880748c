// Shared set-up of the shell tests: a private application-data folder and the
// host's locale for one test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "rx/host_session.h"

class ScopedAppData
{
public:
    ScopedAppData()
    {
        m_Dir = boost::filesystem::temp_directory_path() /
                boost::filesystem::unique_path("tolvane-shell-%%%%-%%%%-%%%%");
        boost::filesystem::create_directories(m_Dir);
        const char* old = std::getenv("APPDATA");
        m_Had = old != nullptr;
        if (old)
            m_Old = old;
        setenv("APPDATA", m_Dir.string().c_str(), 1);
    }
    ~ScopedAppData()
    {
        if (m_Had)
            setenv("APPDATA", m_Old.c_str(), 1);
        else
            unsetenv("APPDATA");
        boost::system::error_code ignored;
        boost::filesystem::remove_all(m_Dir, ignored);
    }
    const boost::filesystem::path& Dir() const { return m_Dir; }
    boost::filesystem::path SettingsFile() const
    {
        return m_Dir / "Tolvane" / (sizeof(void*) == 8 ? "Tolvane22X64.DAT" : "Tolvane22X86.DAT");
    }

private:
    boost::filesystem::path m_Dir;
    std::string m_Old;
    bool m_Had = false;
};

inline std::vector<unsigned char> ReadBytes(const boost::filesystem::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const boost::filesystem::path& file, const std::vector<unsigned char>& bytes)
{
    boost::filesystem::create_directories(file.parent_path());
    std::ofstream out(file.string(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class ScopedLocale
{
public:
    explicit ScopedLocale(unsigned long lcid) { acHostSetProductLocale(lcid); }
    ~ScopedLocale() { acHostSetProductLocale(1033); }
};
