#include "services/app_context.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/format.hpp>

#include "services/cancel_poll.h"
#include "services/message_box.h"
#include "services/message_table.h"
#include "services/module_info.h"
#include "services/settings_data.h"

CAppContext* g_AppContext = nullptr;
AcGeTol g_PlaneTol;
HBRUSH g_LightBackBrush = nullptr;
HBRUSH g_DarkBackBrush = nullptr;
std::wstring g_HelpFileName = L"Tolvane.chm";
const std::wstring g_ProductName = L"Tolvane";
std::atomic<bool> g_AbortRequested{false};

int*& WorkerStepCounter()
{
    static thread_local int* counter = nullptr;
    return counter;
}

namespace
{
// Contexts alive now, oldest first. A context may be made while another lives
// (the tests do, and a nested run would): g_AppContext is always the newest live
// one, and the brushes are shared by all of them and freed with the last.
std::vector<CAppContext*>& LiveContexts()
{
    static std::vector<CAppContext*> contexts;
    return contexts;
}

// The settings file is named after the module, so the two bitnesses, whose
// files differ in layout, never read each other's file.
const wchar_t* const kSettingsBaseName = sizeof(void*) == 8 ? L"Tolvane22X64" : L"Tolvane22X86";
} // namespace

CAppContext::CAppContext()
    : m_Messages(nullptr), m_StepCounter(0), m_SettingsFileName(), m_SettingsFilePath(),
      m_SettingsFolder(), m_SettingsPaths()
{
    if (LiveContexts().empty())
    {
        g_LightBackBrush = CreateSolidBrush(RGB(220, 231, 231));
        g_DarkBackBrush = CreateSolidBrush(RGB(210, 221, 221));
    }
    LiveContexts().push_back(this);
    g_AppContext = this;
    g_PlaneTol.setEqualPoint(0.001);
    g_PlaneTol.setEqualVector(0.001);
    const int locale = static_cast<int>(acrxProductLocale());

    m_Messages = new std::map<int, std::wstring>;
    std::size_t count = 0;
    const MessageEntry* table = GetMessageTable(locale, count);
    for (std::size_t i = 0; i < count; ++i)
        SetMessageText(table[i].id, table[i].text);
    g_HelpFileName = GetMessageText(kMsgHelpFile);

    m_SettingsFileName = (boost::wformat(L"%s.DAT") % kSettingsBaseName).str();
    m_SettingsFolder = GetSettingsFolder();
    // Without a usable folder the run goes on with the default settings and
    // nothing is read or written (an empty folder would put the file at the root).
    bool folderReady = false;
    if (!m_SettingsFolder.empty())
    {
        try
        {
            // All missing levels: here the application-data folder itself may not exist yet.
            if (!boost::filesystem::exists(m_SettingsFolder))
                boost::filesystem::create_directories(m_SettingsFolder);
            folderReady = boost::filesystem::is_directory(m_SettingsFolder);
            if (!folderReady)
                ShowWarning((boost::wformat(L"The settings folder \"%s\" cannot be created; the "
                                            L"default settings are used.") %
                             m_SettingsFolder)
                                .str());
        }
        catch (const boost::filesystem::filesystem_error& e)
        {
            const std::string reason = e.code().message();
            ShowWarning((boost::wformat(L"The settings folder \"%s\" cannot be created (%s); the "
                                        L"default settings are used.") %
                         m_SettingsFolder % std::wstring(reason.begin(), reason.end()))
                            .str());
        }
    }
    m_SettingsFilePath =
        (boost::wformat(L"%s%c%s") % m_SettingsFolder % kPathSeparator % m_SettingsFileName).str();
    if (folderReady)
        m_SettingsPaths.push_back(m_SettingsFilePath);

    // The record of the previous run is not used any more once this one replaces it.
    delete g_Settings;
    g_Settings = new CSettingsData();
    LoadSettings();
}

CAppContext::~CAppContext()
{
    delete m_Messages;
    m_Messages = nullptr;
    auto& live = LiveContexts();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    g_AppContext = live.empty() ? nullptr : live.back();
    if (live.empty())
    {
        DeleteObject(g_LightBackBrush);
        DeleteObject(g_DarkBackBrush);
        g_LightBackBrush = nullptr;
        g_DarkBackBrush = nullptr;
    }
}

void CAppContext::SetMessageText(int id, std::wstring text)
{
    m_Messages->insert(std::make_pair(id, std::move(text)));
}

std::wstring CAppContext::GetMessageText(int id) const
{
    if (!m_Messages)
        return std::wstring();
    auto it = m_Messages->find(id);
    return it == m_Messages->end() ? std::wstring() : it->second;
}

std::wstring GetAppMessageText(int id)
{
    return g_AppContext ? g_AppContext->GetMessageText(id) : std::wstring();
}
