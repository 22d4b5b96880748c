// The plug-in module's own file: its version information and its folder.
#pragma once
#include <string>

#include "win.h"

// The module's instance handle, set by the entry point when the module is loaded; the
// resources (skins, icons, pictures) and the version information are read through it.
extern HINSTANCE g_ModuleInstance;

// Appends the FileVersion text and the language name of the module's version
// information; appends nothing when it cannot be read.
void GetModuleFileVersion(std::wstring& version, std::wstring& languageName);

// The module's folder with its trailing separator.
std::wstring GetModuleFolder();

// Separator of path pieces on this platform ('\\' on Windows).
#ifdef _WIN32
const wchar_t kPathSeparator = L'\\';
#else
const wchar_t kPathSeparator = L'/';
#endif
