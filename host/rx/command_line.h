// The command line: what the host prints for the user (stdout here).
#pragma once

// printf-style, with a wide format: %s takes a wide string (const ACHAR*), as on the host.
int acutPrintf(const wchar_t* format, ...);
