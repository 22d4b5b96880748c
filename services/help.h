// Opening the compiled help file beside the module, and files or web
// addresses with the shell.
#pragma once
#include <string>

int ShowHelp(std::wstring topic);
int ShellOpen(std::wstring fileOrAddress);
