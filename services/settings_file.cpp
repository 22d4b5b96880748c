// The settings file: its layout (serialize), saving, loading and its folder.
#include <fstream>

#include <boost/archive/archive_exception.hpp>
#include <boost/filesystem.hpp>
#include <boost/format.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/version.hpp>

#include "services/app_context.h"
#include "services/message_box.h"
#include "services/module_info.h"
#include "services/settings_archive.h"
#include "services/settings_data.h"

BOOST_CLASS_VERSION(CSettingsData, 8)
BOOST_CLASS_TRACKING(CSettingsData, boost::serialization::track_never)

namespace
{
const wchar_t kSettingsFolderName[] = L"Tolvane";

// A field stored with a fixed width whatever its C++ type (the enumerations
// would otherwise go out as int).
template <class Stored, class Archive, class Field> void Fixed(Archive& ar, Field& field)
{
    Stored value = static_cast<Stored>(field);
    ar& value;
    if (Archive::is_loading::value)
        field = static_cast<Field>(value);
}
// The class version of the record being read.
unsigned FileClassVersion(CSettingsIArchive& ar, unsigned)
{
    return ar.FileClassVersion();
}
template <class Archive> unsigned FileClassVersion(Archive&, unsigned version)
{
    return version;
}
} // namespace

template <class Archive> void CSettingsData::serialize(Archive& ar, const unsigned int version)
{
    if (Archive::is_loading::value)
    {
        m_WrongVersion = false;
        if (FileClassVersion(ar, version) != kSettingsClassVersion)
        {
            m_WrongVersion = true;
            return;
        }
    }
    ar& g_SettingsFileMark;
    ar& m_CustomTolerance;
    ar& m_PolylineWidth;
    Fixed<std::uint8_t>(ar, m_ColorMode);
    Fixed<std::uint8_t>(ar, m_LayerMode);
    Fixed<std::int32_t>(ar, m_FavoriteColor);
    Fixed<std::int32_t>(ar, m_ToleranceMode);
    Fixed<std::int32_t>(ar, m_IslandDetection);
    Fixed<std::int32_t>(ar, m_GroupPolylines);
    Fixed<std::int32_t>(ar, m_OptimizeBoundary);
    Fixed<std::int32_t>(ar, m_OutputKind);
    ar& m_Reserved1;
    ar& m_Reserved2;
    ar& m_FavoriteLayer;
    Fixed<std::int32_t>(ar, m_SplineMode);
}

template void CSettingsData::serialize(CSettingsOArchive&, const unsigned int);
template void CSettingsData::serialize(CSettingsIArchive&, const unsigned int);

void SaveSettings(CAppContext* context, CSettingsData settings)
{
    // Written as "not above the minimum" so that a NaN is replaced too.
    settings.ReplaceNonFiniteValues();
    if (!(settings.m_CustomTolerance > kMinCustomTolerance))
        settings.m_CustomTolerance = kMinCustomTolerance;
    for (const std::wstring& path : context->m_SettingsPaths)
    {
        // Written beside the file and then moved over it, so that a failed
        // write leaves the previous settings file as it was.
        const boost::filesystem::path target(path);
        boost::filesystem::path written = target;
        written += ".new";
        bool created = false;
        try
        {
            std::ofstream file(written.string(),
                               std::ios::binary | std::ios::out | std::ios::trunc);
            created = file.is_open();
            {
                CSettingsOArchive archive(file);
                const CSettingsData& record = settings;
                archive << record;
            }
            file.close();
            if (!file)
                boost::serialization::throw_exception(boost::archive::archive_exception(
                    boost::archive::archive_exception::output_stream_error));
            boost::filesystem::rename(written, target);
        }
        catch (...)
        {
            boost::system::error_code ignored;
            if (created)
                boost::filesystem::remove(written, ignored);
            throw;
        }
    }
}

void CAppContext::LoadSettings()
{
    for (auto it = m_SettingsPaths.rbegin(); it != m_SettingsPaths.rend(); ++it)
    {
        try
        {
            boost::system::error_code error;
            const boost::filesystem::file_status status = boost::filesystem::status(*it, error);
            if (status.type() == boost::filesystem::status_error ||
                status.type() == boost::filesystem::file_not_found)
                continue;
            std::ifstream file(boost::filesystem::path(*it).string(), std::ios::binary);
            if (!file.is_open())
                continue;
            {
                CSettingsIArchive archive(file);
                archive >> *g_Settings;
            }
            file.close();
            if (g_Settings->m_WrongVersion)
            {
                OutputDebugStringA("\nWrong file Version");
                continue;
            }
            g_Settings->ReplaceNonFiniteValues();
            return;
        }
        catch (const boost::archive::archive_exception&)
        {
            // Damaged or foreign file: the next path, and the defaults if none is left.
        }
        catch (...)
        {
        }
    }
}

std::wstring GetSettingsFolder()
{
    wchar_t buffer[MAX_PATH];
    const DWORD n = ExpandEnvironmentStringsW(L"%APPDATA%", buffer, MAX_PATH);
    if (n == 0)
    {
        ShowWarning(L"Error 447-2-2");
        return std::wstring();
    }
    if (n > MAX_PATH)
    {
        // The expansion did not fit the buffer: a longer one gives the real folder.
        std::wstring longer(n, L'\0');
        if (ExpandEnvironmentStringsW(L"%APPDATA%", &longer[0], n) != n)
        {
            ShowWarning(L"Error 447-2-2");
            return std::wstring();
        }
        longer.resize(n - 1);
        return (boost::wformat(L"%s%c%s") % longer % kPathSeparator % kSettingsFolderName).str();
    }
    return (boost::wformat(L"%s%c%s") % buffer % kPathSeparator % kSettingsFolderName).str();
}
