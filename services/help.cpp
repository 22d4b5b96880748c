#include "services/help.h"

#include <boost/filesystem.hpp>
#include <boost/format.hpp>

#include "services/app_context.h"
#include "services/message_box.h"
#include "services/module_info.h"
#include "services/result_codes.h"
#include "win.h"

int ShowHelp(std::wstring topic)
{
    const std::wstring path = (boost::wformat(L"%s%s") % GetModuleFolder() % g_HelpFileName).str();
    boost::system::error_code error;
    const auto type = boost::filesystem::status(path, error).type();
    if (type != boost::filesystem::status_error && type != boost::filesystem::file_not_found)
    {
        const std::wstring target = (boost::wformat(L"%s::/%s") % path % topic).str();
        HWND help = HtmlHelpW(NULL, target.c_str(), HH_DISPLAY_TOPIC, 0);
        RECT desktop = {0, 0, 0, 0};
        GetWindowRect(GetDesktopWindow(), &desktop);
        LONG w = desktop.right - desktop.right / 3;
        if (w < 800)
            w = desktop.right;
        LONG h = desktop.bottom - desktop.bottom / 3;
        if (h < 600)
            h = desktop.bottom;
        SetWindowPos(help, NULL, (desktop.right - w) / 2, (desktop.bottom - h) / 2, w, h,
                     SWP_SHOWWINDOW);
    }
    else
        ShowWarning(GetAppMessageText(kMsgHelpNotFound));
    return kResultOk;
}

int ShellOpen(std::wstring fileOrAddress)
{
    SHELLEXECUTEINFOW info;
    std::memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = fileOrAddress.c_str();
    info.lpParameters = NULL;
    info.hwnd = NULL;
    info.nShow = SW_SHOWMAXIMIZED;
    ShellExecuteExW(&info);
    return kResultOk;
}
