// HTML Help: opening a topic of a compiled help file. Here it prints the topic
// and gives a help window that the caller may place.
#pragma once
#include "win/wintypes.h"

#define HH_DISPLAY_TOPIC 0x0000
#define HH_CLOSE_ALL 0x0012

HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);
#define HtmlHelp HtmlHelpW
