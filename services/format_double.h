// Short decimal text of a number: at most nine decimals, no trailing zeros.
#pragma once
#include <cstddef>
#include <string>

std::wstring FormatDouble(double value);

// printf-style text cut to at most kMaxFormattedLength characters and always
// terminated: a number printed in full (1e308 with %f has 309 digits) can
// neither overrun a buffer nor leave the text without its end.
const size_t kMaxFormattedLength = 1024;
std::wstring FormatText(const wchar_t* format, ...);
std::string FormatText(const char* format, ...);
