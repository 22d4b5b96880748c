// The command line: what the host prints for the user (stdout here).
#pragma once

// printf-style, with a wide format: %s takes a wide string (const ACHAR*), as on the host.
int acutPrintf(const wchar_t* format, ...);

#include <cstdarg>
#include <string>
// Host side: the formatting of acutPrintf, and raw output to the command line.
std::wstring acHostFormatV(const wchar_t* format, va_list args);
void acHostWriteCommandLine(const std::wstring& text);
// Ends the line the applications left open (their messages start with a line
// feed rather than end with one), so that the host's own next line starts fresh.
void acHostEndCommandLine();
