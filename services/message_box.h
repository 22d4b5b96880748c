// Modal message boxes owned by the host's main window; the caption is the
// product name and "Message" in the run's language. Any thread may call them.
#pragma once
#include <string>

void ShowWarning(std::wstring text);
void ShowDebugWarning(std::wstring text);
void ShowWarningById(int id);
void ShowInfo(std::wstring text);
