// tolvane-host: the stand-in for the CAD host application.
//
//   tolvane-host [--plugin FILE] [--locale LCID] [--script FILE | -c 'LINE;LINE;...'] [DRAWING.dxf]
//
// Loads the plug-in, opens the drawing, runs the script line by line as a
// person would type it, unloads the plug-in and exits 0; the first failing
// line ends the run with its own message and a non-zero exit.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/host_commands.h"
#include "rx/acrx.h"
#include "rx/host_script.h"
#include "rx/host_session.h"
#include "rx/host_text.h"
#include "win/host_windows.h"

namespace
{
const int kExitUsage = 2;
const int kExitFailure = 1;

void Say(const std::wstring& text)
{
    acHostEndCommandLine();
    acHostWriteCommandLine(text + L"\n");
}

int Usage(const std::string& why)
{
    std::fprintf(stderr, "tolvane-host: %s\n", why.c_str());
    std::fprintf(stderr, "usage: tolvane-host [--plugin FILE] [--locale LCID] [--script FILE | -c "
                         "'LINE;LINE;...'] [DRAWING.dxf]\n");
    return kExitUsage;
}

std::string ProgramFolder()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return ".";
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.find_last_of('/'));
}

std::wstring Trim(const std::wstring& s)
{
    const auto first = s.find_first_not_of(L" \t\r");
    if (first == std::wstring::npos)
        return std::wstring();
    return s.substr(first, s.find_last_not_of(L" \t\r") - first + 1);
}

std::vector<std::wstring> SplitInline(const std::string& text)
{
    std::vector<std::wstring> lines;
    std::wstring all = acHostFromUtf8(text), line;
    for (wchar_t c : all)
    {
        if (c == L';' || c == L'\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else
            line += c;
    }
    lines.push_back(line);
    return lines;
}

bool ReadScript(const std::string& file, std::vector<std::wstring>& lines)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(acHostFromUtf8(line));
    }
    return !in.bad();
}

bool ParseLocale(const std::string& text, unsigned long& lcid)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (*end || value == 0 || value > 0xFFFF)
        return false;
    lcid = value;
    return true;
}

// Host commands of the program itself for loading and unloading applications.
HostCommandRegistrar s_arxLoad(L"ARXLOAD",
                               [](const std::wstring& rest)
                               {
                                   if (rest.empty())
                                   {
                                       Say(L"ARXLOAD needs the file of the application to load.");
                                       return kExitFailure;
                                   }
                                   return acHostLoadApplication(rest) ? 0 : kExitFailure;
                               });

HostCommandRegistrar s_arxUnload(L"ARXUNLOAD",
                                 [](const std::wstring& rest) {
                                     return acHostUnloadApplication(rest, false) ? 0 : kExitFailure;
                                 });

// Runs the script until it ends, QUIT or a failing line; returns the exit status.
int RunScript()
{
    std::wstring raw;
    while (acHostNextScriptLine(raw))
    {
        const std::wstring line = Trim(raw);
        // Enter, a cancel or a wait at the command prompt does nothing: no
        // command is running and no dialog is open.
        if (line.empty() || acHostEqualNoCase(line, L"ESC") || acHostEqualNoCase(line, L"WAIT"))
            continue;
        Say(L"Command: " + line);
        const auto space = line.find_first_of(L" \t");
        const std::wstring name = line.substr(0, space);
        const std::wstring rest = space == std::wstring::npos ? L"" : Trim(line.substr(space));
        if (acHostEqualNoCase(name, L"QUIT") || acHostEqualNoCase(name, L"_QUIT"))
            return 0;
        try
        {
            if (const HostCommandHandler* handler = acHostFindCommand(name))
            {
                const int status = (*handler)(rest);
                if (status != 0)
                    return status;
                continue;
            }
            // What follows the name answers the command's first prompt, as in a script file.
            if (!rest.empty())
                acHostPushBackScriptLine(rest);
            if (!acHostInvokeCommand(name))
            {
                Say(L"Unknown command \"" + name + L"\".");
                return kExitFailure;
            }
        }
        catch (const std::exception& e)
        {
            Say(L"Command \"" + name + L"\" failed: " + acHostFromUtf8(e.what()));
            return kExitFailure;
        }
        catch (...)
        {
            Say(L"Command \"" + name + L"\" failed with an unexpected exception.");
            return kExitFailure;
        }
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Blocks of 16 MB and more come from the system and go back to it when
    // freed, as a large program's allocator is set up: left to itself glibc
    // raises this threshold (and the heaps' trim threshold with it) with
    // every such block freed, after which a plug-in's big tables are carved
    // from the heaps of its worker threads, which keep the pages long after
    // the tables are gone.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    std::string plugin = ProgramFolder() + "/" + TOLVANE_DEFAULT_MODULE;
    std::string drawing;
    std::vector<std::wstring> script;
    bool haveScript = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--plugin" || arg == "--locale" || arg == "--script" || arg == "-c")
        {
            if (!hasValue)
                return Usage(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--plugin")
                plugin = value;
            else if (arg == "--locale")
            {
                unsigned long lcid = 0;
                if (!ParseLocale(value, lcid))
                    return Usage("--locale needs a language id such as 1033 or 1049, not \"" +
                                 value + "\"");
                acHostSetProductLocale(lcid);
            }
            else
            {
                if (haveScript)
                    return Usage("give one script (--script or -c)");
                haveScript = true;
                if (arg == "-c")
                    script = SplitInline(value);
                else if (!ReadScript(value, script))
                {
                    std::fprintf(stderr, "tolvane-host: cannot read the script \"%s\"\n",
                                 value.c_str());
                    return kExitFailure;
                }
            }
        }
        else if (arg == "-h" || arg == "--help")
        {
            Usage("runs the plug-in in the host");
            return 0;
        }
        else if (!arg.empty() && arg[0] == '-')
            return Usage("unknown option " + arg);
        else if (drawing.empty())
            drawing = arg;
        else
            return Usage("give one drawing, not \"" + drawing + "\" and \"" + arg + "\"");
    }

    if (!drawing.empty())
    {
        struct stat st;
        if (stat(drawing.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        {
            Say(L"Cannot open the drawing \"" + acHostFromUtf8(drawing) + L"\": no such file.");
            return kExitFailure;
        }
        const HostDrawingOpener* open = acHostDrawingOpener();
        if (!open)
        {
            Say(L"Cannot open the drawing \"" + acHostFromUtf8(drawing) +
                L"\": this host reads no drawing files.");
            return kExitFailure;
        }
        if (const int status = (*open)(acHostFromUtf8(drawing)))
            return status;
    }

    if (!acHostLoadApplication(acHostFromUtf8(plugin)))
        return kExitFailure;
    acHostAppendScriptLines(script);
    // Open dialogs take their lines from the script too; a failing dialog line
    // cancels them and the run ends non-zero.
    acHostEnableDialogScript(true);
    int status = RunScript();
    if (status == 0 && acHostDialogScriptFailed())
        status = kExitFailure;
    acHostClearScript();
    acHostUnloadAllApplications();
    acHostEndCommandLine();
    return status;
}
