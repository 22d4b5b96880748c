#include "shell/boundary_command.h"

#include <cstring>
#include <exception>
#include <string>

#include <boost/format.hpp>

#include "arx.h"
#include "engine/div_data.h"
#include "services/app_context.h"
#include "services/message_box.h"
#include "services/module_info.h"
#include "services/settings_data.h"
#include "services/zero_filled.h"
#include "ui/main_dlg.h"

namespace
{
// Saves the live settings at the end of a run. A file that cannot be written
// is reported and the run still ends normally: the settings of this run are
// only lost for the next one, never the drawing or the host.
void SaveRunSettings()
{
    try
    {
        SaveSettings(g_AppContext, CSettingsData(*g_Settings));
    }
    catch (const std::exception& e)
    {
        ShowWarning((boost::wformat(L"The settings cannot be saved to \"%s\" (%s).") %
                     g_AppContext->m_SettingsFilePath %
                     std::wstring(e.what(), e.what() + std::strlen(e.what())))
                        .str());
    }
}
} // namespace

void BoundaryCommand()
{
    CAppContext* context = NewZeroFilled<CAppContext>();

    const std::wstring notice = GetAppMessageText(kMsgNotice);
    std::wstring version, languageName;
    GetModuleFileVersion(version, languageName);
    const std::wstring productName = GetAppMessageText(kMsgProductName);
    acutPrintf(L"\n%s v. %s started...", productName.c_str(), version.c_str());
    acutPrintf(L"\n%s", notice.c_str());

    // The engine of this run, published in g_pDivData; it takes the implied
    // selection, if any.
    CDivData* engine = NewZeroFilled<CDivData>();

    // One dialog object serves the whole run; each showing is a new window.
    CMainDlg* dialog = NewZeroFilled<CMainDlg>();
    for (;;)
    {
        const INT_PTR result = dialog->DoModal(GetActiveWindow());
        if (result == kResultSelectObjects)
            engine->SelectObjects();
        else if (result == kResultPickPoint)
            engine->PickInternalPoints();
        else
        {
            // 1 and 2 end the run. Anything else comes from a show that failed
            // and would fail again: it ends the run as well, with a word.
            if (result != IDOK && result != IDCANCEL)
                ShowWarning(L"Error 129-1");
            break;
        }
    }

    SaveRunSettings();

    // Teardown order: the dialog (its threads are joined), the engine, the context.
    delete dialog;
    DeleteZeroFilled(engine);
    g_pDivData = NULL;
    DeleteZeroFilled(context);
}
