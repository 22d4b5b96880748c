// Text helpers of the host stand-in: wide strings (UTF-32 here) to and from UTF-8.
#pragma once
#include <string>

std::string acHostToUtf8(const std::wstring& text);
std::wstring acHostFromUtf8(const std::string& text);
// ASCII upper case (command names and keywords of the host are ASCII).
std::wstring acHostUpper(std::wstring text);
bool acHostEqualNoCase(const std::wstring& a, const std::wstring& b);
