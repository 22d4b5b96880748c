// Script input of the host program: every prompt of the host (selection,
// points, modal loops) takes the next script line where a person would type.
// Host-side only (C++17); the plug-in never includes it.
#pragma once
#include <string>
#include <vector>

// Appends lines to the end of the script. Thread-safe.
void acHostAppendScriptLines(const std::vector<std::wstring>& lines);

// Takes the next line into `line`; false when the script is exhausted (then
// `line` is left empty). Thread-safe: each line is handed out once.
bool acHostNextScriptLine(std::wstring& line);

// Puts a line back so that the next call returns it again (a prompt that saw
// a line it does not handle leaves it for the one that does).
void acHostPushBackScriptLine(const std::wstring& line);

// Number of lines still waiting.
size_t acHostPendingScriptLines();

// Drops every waiting line (after an error the rest of the script is not run).
void acHostClearScript();
