// The context of one command run: the message table in the host's language,
// the step counter of the cancel poll and the settings file paths. Its
// constructor also prepares the process-wide values the dialogs and the engine
// read (plane tolerance, background brushes, help file name, live settings).
#pragma once
#include <list>
#include <map>
#include <string>

#include "arx.h"
#include "services/message_ids.h"
#include "win.h"

class AcGeTol;

class CAppContext
{
public:
    CAppContext();
    ~CAppContext();

    void SetMessageText(int id, std::wstring text);
    std::wstring GetMessageText(int id) const;
    void LoadSettings();

    std::map<int, std::wstring>* m_Messages;
    int m_StepCounter;
    std::wstring m_SettingsFileName;
    std::wstring m_SettingsFilePath;
    std::wstring m_SettingsFolder;
    std::list<std::wstring> m_SettingsPaths;

private:
    CAppContext(const CAppContext&);
    CAppContext& operator=(const CAppContext&);
};

// The text of a message id in the run's language; "" for an unknown id.
std::wstring GetAppMessageText(int id);

extern CAppContext* g_AppContext;
extern AcGeTol g_PlaneTol;
extern HBRUSH g_LightBackBrush;
extern HBRUSH g_DarkBackBrush;
extern std::wstring g_HelpFileName;
extern const std::wstring g_ProductName;
