// Host-side controls of the session: what the host program sets up and asks.
// Host-side only (C++17); the plug-in never includes it.
#pragma once
#include <functional>
#include <string>

// What acrxProductLocale answers (1033 unless set).
void acHostSetProductLocale(unsigned long lcid);

// Runs the command a person typed (global name with its underscore or local
// name, case-insensitive). False when no loaded application defines it.
bool acHostInvokeCommand(const std::wstring& name);

// Called before a command that does not use the pick-first set runs, so that
// the editor can clear it.
void acHostSetPickfirstClearer(std::function<void()> clear);

// Loads an application module as the host does: map it, DllMain process attach,
// interface version check, kInitAppMsg. Prints one line and returns false on failure.
bool acHostLoadApplication(const std::wstring& path);
// Unloads one application (by path or file name; empty: the last loaded):
// kUnloadAppMsg, DllMain process detach, unmap. A locked application stays
// unless `force` is set (the host ending).
bool acHostUnloadApplication(const std::wstring& nameOrPath, bool force);
// Unloads every application, last loaded first (the host ending).
void acHostUnloadAllApplications();
