// Commands of the host program itself (SELECT, SAVEAS, PNG, SETVAR, QUIT, ...),
// typed like any command name. Each lives in its own file host/app/cmd_*.cpp
// and registers itself with a static registrar object:
//
//     static HostCommandRegistrar s_saveAs(L"SAVEAS", [](const std::wstring& rest) { ... });
//
// Names are matched case-insensitively. A handler gets the rest of the line
// after the name (leading blanks removed) and returns the exit status of the
// line: 0 goes on with the script, anything else stops it and becomes the
// program's exit status (the handler prints its own one-line message first).
#pragma once
#include <functional>
#include <string>

using HostCommandHandler = std::function<int(const std::wstring& rest)>;

struct HostCommandRegistrar
{
    HostCommandRegistrar(const wchar_t* name, HostCommandHandler handler);
};

// Opens the drawing named on the command line before the script runs; returns
// the exit status as a command does (0: opened). Registered by the drawing
// files component; without one, naming a drawing is an error.
using HostDrawingOpener = std::function<int(const std::wstring& path)>;

struct HostDrawingOpenerRegistrar
{
    explicit HostDrawingOpenerRegistrar(HostDrawingOpener opener);
};

// Lookup used by the program's command loop (and tests).
const HostCommandHandler* acHostFindCommand(const std::wstring& name);
const HostDrawingOpener* acHostDrawingOpener();
