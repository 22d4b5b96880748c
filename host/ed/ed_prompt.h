// The editor's side of a prompt: the question on the command line, the
// answer from the host program's script. Host-side only.
#pragma once
#include <string>

#include "rx/adesk.h"

enum class EdAnswer
{
    Text,  // a line with something on it
    Enter, // an empty line
    Cancel // ESC, or the script ran out
};

// Writes the prompt, takes the next script line (trimmed) and echoes it.
EdAnswer edAsk(const ACHAR* prompt, std::wstring& line);
// Gives a line back to the script for whoever waits next.
void edLeaveInScript(const std::wstring& line);
// "x,y" or "x,y,z" with finite numbers; z is 0 when absent.
bool edParsePoint(const std::wstring& text, double point[3]);
