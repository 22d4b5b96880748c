// Host-side only (C++17): the system's control classes ("Button", "Static",
// "Edit", "tooltips_class32") and the colour dialog. The window layer
// registers them once, before the first window is created.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "win/windows.h"

void acHostRegisterSystemClasses();

// The tools that tooltip controls hold for `owner` (the tools whose window is
// `owner`): each tool's text and its rectangle in owner's client coordinates.
// A tool whose text comes from a callback is left out.
std::vector<std::pair<std::wstring, RECT>> acHostToolTipTools(HWND owner);
