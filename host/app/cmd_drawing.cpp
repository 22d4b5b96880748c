// The host program's drawing commands: the opener of the drawing named on the
// command line, SAVEAS file.dxf [version], PNG file.png [width height] and SETVAR.
#include <memory>
#include <sstream>
#include <string>

#include "app/host_commands.h"
#include "db/acdb.h"
#include "dxf/dxf_drawing.h"
#include "ed/ed_functions.h"
#include "render/drawing_picture.h"
#include "rx/command_line.h"
#include "rx/host_text.h"

namespace
{

const int kExitFailure = 1;

std::unique_ptr<dxf::Drawing>& Current()
{
    static std::unique_ptr<dxf::Drawing> s_Drawing;
    return s_Drawing;
}

void Say(const std::string& text)
{
    acHostWriteCommandLine(acHostFromUtf8(text) + L"\n");
}

// The first word of a line, or the whole line in double quotes.
std::wstring TakeWord(std::wstring& rest)
{
    size_t b = rest.find_first_not_of(L" \t");
    if (b == std::wstring::npos)
    {
        rest.clear();
        return L"";
    }
    std::wstring word;
    size_t e;
    if (rest[b] == L'"')
    {
        e = rest.find(L'"', b + 1);
        word = rest.substr(b + 1, e == std::wstring::npos ? std::wstring::npos : e - b - 1);
        e = e == std::wstring::npos ? rest.size() : e + 1;
    }
    else
    {
        e = rest.find_first_of(L" \t", b);
        if (e == std::wstring::npos)
            e = rest.size();
        word = rest.substr(b, e - b);
    }
    rest = rest.substr(e);
    return word;
}

int OpenDrawing(const std::wstring& path)
{
    try
    {
        std::unique_ptr<dxf::Drawing> d = dxf::Drawing::Open(acHostToUtf8(path));
        for (const std::string& w : d->Warnings())
            Say(w);
        acdbHostApplicationServices()->setWorkingDatabase(d->Database());
        Current() = std::move(d);
        return 0;
    }
    catch (const dxf::Error& e)
    {
        Say(e.message);
        return kExitFailure;
    }
}

// The drawing SAVEAS writes: the opened one, or the host's own empty drawing
// on the DXF template.
dxf::Drawing* Target()
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (Current() && Current()->Database() == db)
        return Current().get();
    static std::unique_ptr<dxf::Drawing> s_Adopted;
    if (!s_Adopted || s_Adopted->Database() != db)
        s_Adopted = dxf::Drawing::Adopt(db);
    return s_Adopted.get();
}

// SAVEAS file.dxf [R12|2000|2004|2007|2010|2013|2018]. Every warning of the
// save is shown; "Saved" only when the whole drawing went into the file.
int SaveAs(const std::wstring& line)
{
    std::wstring rest = line;
    std::wstring file = TakeWord(rest);
    std::wstring versionName = TakeWord(rest);
    if (file.empty() || !TakeWord(rest).empty())
    {
        Say("SAVEAS needs a file name and an optional version: SAVEAS file.dxf "
            "[R12|2000|2004|2007|2010|2013|2018]");
        return kExitFailure;
    }
    std::string version;
    if (!versionName.empty())
    {
        version = dxf::Drawing::VersionCode(acHostToUtf8(versionName));
        if (version.empty())
        {
            Say("SAVEAS: unknown DXF version \"" + acHostToUtf8(versionName) +
                "\"; use R12, 2000, 2004, 2007, 2010, 2013 or 2018");
            return kExitFailure;
        }
    }
    dxf::Drawing* d = Target();
    size_t before = d->Warnings().size();
    auto sayWarnings = [&]
    {
        for (size_t i = before; i < d->Warnings().size(); ++i)
            Say(d->Warnings()[i]);
    };
    try
    {
        d->Save(acHostToUtf8(file), version);
        sayWarnings();
        Say("Saved " + acHostToUtf8(file) + ".");
        return 0;
    }
    catch (const dxf::Error& e)
    {
        sayWarnings();
        Say(e.message);
        return kExitFailure;
    }
}

int Png(const std::wstring& line)
{
    std::wstring rest = line;
    std::wstring file = TakeWord(rest);
    std::wstring ws = TakeWord(rest), hs = TakeWord(rest);
    if (file.empty() || (!ws.empty() && hs.empty()) || !TakeWord(rest).empty())
    {
        Say("PNG needs a file name and an optional size: PNG file.png [width height]");
        return kExitFailure;
    }
    int w = 1024, h = 768;
    if (!ws.empty())
    {
        try
        {
            size_t a = 0, b = 0;
            w = std::stoi(ws, &a);
            h = std::stoi(hs, &b);
            if (a != ws.size() || b != hs.size())
                throw std::invalid_argument("size");
        }
        catch (const std::exception&)
        {
            Say("PNG: the size must be two whole numbers, not \"" + acHostToUtf8(ws) + " " +
                acHostToUtf8(hs) + "\"");
            return kExitFailure;
        }
    }
    std::string error;
    if (!render::WriteDrawingPng(acdbHostApplicationServices()->workingDatabase(),
                                 acHostToUtf8(file), w, h, error))
    {
        Say(error);
        return kExitFailure;
    }
    Say("Wrote " + acHostToUtf8(file) + ".");
    return 0;
}

int SetVar(const std::wstring& line)
{
    std::wstring rest = line;
    std::wstring name = TakeWord(rest);
    std::wstring value = TakeWord(rest);
    if (name.empty() || value.empty())
    {
        Say("SETVAR needs a name and a value: SETVAR name value");
        return kExitFailure;
    }
    if (acedHostSetVarFromText(name.c_str(), value.c_str()) != RTNORM)
    {
        Say("SETVAR: cannot set " + acHostToUtf8(name) + " to \"" + acHostToUtf8(value) + "\"");
        return kExitFailure;
    }
    return 0;
}

HostDrawingOpenerRegistrar s_Opener(OpenDrawing);
HostCommandRegistrar s_SaveAs(L"SAVEAS", SaveAs);
HostCommandRegistrar s_Png(L"PNG", Png);
HostCommandRegistrar s_SetVar(L"SETVAR", SetVar);

} // namespace
